// Result codes of shell operations, commands and item commands: their message texts, the
// warning (soft) variant, the translation of system errors into codes, and the switch that
// gates the internal-error boxes.
//
// A result code is an int: 0 is success, the low 15 bits are the code proper and bit 0x8000
// marks the soft variant, which reads like the code in its low bits but is not an error.
// Everything here except the runtime-error switch is constant and may be called from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qor {

inline constexpr int kWarningBit = 0x8000;
inline constexpr int kCodeMask = 0x7fff;
// The result codes the code base names, by their message texts (ErrorMessages.cpp holds the
// full texts). Codes are ints throughout: an enumerator converts to int wherever a code goes,
// and Soft gives the warning variant. A code missing here is added here, never defined locally.
enum ErrorCode : int {
    kOutOfMemory = 1, // general memory allocation error
    kTooFewArguments = 2, // too few arguments
    kTooManyArguments = 3, // too many arguments
    kInvalidArgument = 4, // invalid argument
    kInvalidOption = 5, // invalid option
    kMissingOption = 6, // missing option
    kNotExecuted = 7, // command error - not/partially executed
    kUnknownMacro = 8, // unknown macro
    kSystemCallError = 9, // system call failed
    kUnknownLabel = 10, // unknown label
    kConditionSyntax = 12, // syntax error in condition
    kShellBusy = 14, // shell is already processing a command
    kShellCancelled = 15, // shell cancelled (exit 0)
    kEmptyExpression = 16, // empty expression
    kEndOfExpressionExpected = 17, // end of expression expected
    kSubtractionFailed = 20, // subtraction does not compute
    kNegationFailed = 25, // negation does not compute
    kInternalParserError = 26, // internal parser error
    kBarExpected = 27, // "|" expected
    kBracketExpected = 28, // closed bracket expected
    kIncompatibleTypes = 30, // assignment of incompatible types
    kNameExpected = 31, // name expected (illformed name)
    kUnknownFunction = 32, // unknown, missing or illformed function name
    kFunctionFailed = 33, // eval function failed
    kUnexpectedEnd = 34, // unexpected end of expression
    kFirstNotLValue = 36, // first argument must be an l-value
    kArgumentNotLValue = 44, // argument must be an l-value
    kConstantExpected = 45, // constant expected
    kFileNotFound = 46, // file not found
    kAccessDenied = 47, // Access denied. The file may be write-protected, you may have insufficient privileges, or 
    kIoError = 48, // device not ready
    kSharingViolation = 49, // sharing violation
    kUnexpectedEndOfFile = 50, // unexpected end of file
    kFileExists = 51, // file already exists
    kOpenFailed = 52, // open failed
    kDiskFull = 53, // short on disk space
    kInvalidFileName = 54, // invalid filename
    kCannotCreateFileNoReason = 56, // cannot create file (no reason given)
    kNoSuchField = 57, // no such field in table
    kFieldTypeNotPossible = 58, // operation not possible for this type of table field
    kNotForThisSignal = 61, // operation is not valid on this kind of signal
    kNullBuffer = 62, // an internal buffer happens to be NULL - please report this bug
    kNoDataStream = 63, // wave item has no data-stream
    kBadArgument1 = 64, // first argument or sub-command is invalid
    kBadArgument2 = 65, // second argument is invalid
    kBadArgument3 = 66, // third argument is invalid
    kBadArgument4 = 67, // fourth argument is invalid
    kBadArgument5 = 68, // fifth argument is invalid
    kBadArgument6 = 69, // sixth argument is invalid
    kBadArgument7 = 70, // seventh argument is invalid
    kBadArgument8 = 71, // eighth argument is invalid
    kBadArgument9 = 72, // ninth argument is invalid
    kNotASoundFile = 94, // cannot attach soundfile (the file is no sound file of ours)
    kBadSequenceSetup = 95, // cannot setup sequence (bad arguments?)
    kTypeMismatch = 96, // type mismatch (expecting different type)
    kNotXmlItem = 97, // XML file expected
    kNoSourceCode = 98, // no source code specified
    kSourceNotLoaded = 99, // source code not loaded
    kSpuBuildFailed = 100, // step 1 of SPU initialization failed (see #SPULASTERROR)
    kSpuPrepareFailed = 101, // step 2 of SPU initialization failed (see #SPULASTERROR)
    kFileTooLarge = 107, // file size exceeding word size
    kNoSoundFile = 108, // no soundfile selected
    kOptionArgumentMissing = 110, // an option lacks its mandatory argument
    kBadOptionArgument = 111, // an option has been supplied with a bad argument
    kBadFieldType = 112, // bad table field type
    kBadRepeat = 113, // bad table field repetition count
    kBadFieldDefinition = 114, // bad table field definition (e.g. redefinition)
    kTableOrNumberExpected = 115, // table item or number expected
    kMissingFormat = 116, // missing or empty format string
    kLonelyPercent = 117, // format string contains a lonely percent sign
    kFormatDots = 118, // numeric format contains more than one dot
    kFormatModifiers = 119, // numeric format with more than one "l" modifier
    kBadFormatCharacter = 120, // format string contains a bad format character
    kFormatWithoutArguments = 121, // format string without arguments
    kBadTimeFormatLength = 123, // time format with a length that is not a number
    kValidationFailed = 124, // XML validation failed
    kInsertionFailed = 125, // XML insertion of sub-document failed
    kCannotAddElement = 127, // XML error on adding element
    kCannotAddData = 128, // XML error on adding data for element
    kNoFirst = 129, // XML error on locating first element
    kNoLast = 130, // XML error on locating last element
    kCannotSetAttribute = 131, // XML error on setting attribute
    kNoCurrentElement = 132, // XML file position is unset
    kCannotSetParentAttribute = 133, // XML error on setting parent attribute
    kCannotSetData = 134, // XML error on setting data
    kCannotGetData = 135, // XML error on getting data
    kNoNext = 136, // XML error on positioning to next element
    kCannotSetRoot = 137, // XML error on accessing root element
    kCannotSetRootAttribute = 138, // XML error on getting/setting attributes of root element
    kRootAttributesInvalid = 139, // XML error, required attributes are missing
    kCannotDeleteNode = 140, // XML error on deleting a node
    kDocTypeLine = 141, // XML error on setting document type
    kCannotRemoveSubDoc = 142, // XML error on removing sub-document
    kCannotExtractSubDoc = 143, // XML error on extracting sub-document
    kBadTableIndex = 151, // bad or missing table index expression
    kNumberExpected = 152, // numerical expression expected
    kEntryOutOfRange = 153, // table index out of range
    kIntegerExpected = 154, // integer expression expected
    kNumericFieldExpected = 155, // numerical field expected
    kBadPreprocessorConstant = 156, // illformed or missing preprocessor constant
    kNotSupported = 157, // not (yet) supported
    kColonExpected = 161, // colon expected
    kInvalidNumber = 163, // invalid/uninitialized number object
    kRowsMismatch = 164, // number of table rows does not match signal
    kColumnsMismatch = 165, // number of columns does not match number of channels
    kWaveOutOfRange = 150, // out of range on accessing wave item
    kChannelsMismatch = 166, // number of channels does not match
    kNoWritableBuffer = 167, // no appropriate SFIO buffer (probably the wave item is read-only)
    kAssignmentFailed = 174, // assignment failed
    kBadWaveSource = 177, // invalid assignment source for wave-item
    kBadFieldFormat = 178, // bad table field format
    kAssignToItself = 179, // assigning an item to itself
    kInvalidStart = 189, // invalid segment start address
    kInvalidEnd = 190, // invalid segment end address
    kCannotTruncate = 193, // unable to truncate file
    kNotFound = 194, // no such entry (find operation unsuccessful)
    kNotXmlBinaryTextSection = 195, // XML, binary, text, or section file expected
    kNotSectionOrBinary = 196, // binary or section file expected
    kMissingName = 197, // position argument is unset
    kBadSampleRate = 200, // bad or unsupported sampling rate
    kCannotAttachSoundFile = 204, // cannot attach soundfile
    kStackOverflow = 211, // stack overflow - probably too deep or infinite recursion
    kParseException = 212, // parse cycle aborted due to an exception
    kCommaExpected = 213, // comma separating arguments expected
    kSoundFileExpected = 214, // name or index of soundfile expected
    kFieldBeyondWidth = 216, // table width does not match (index exceeding table width)
    kNotOpenForReading = 217, // file is not open for reading
    kNotOpenForWriting = 218, // file is not open for writing
    kNotOpen = 219, // file is not open at all (no handle)
    kNotSectionOrText = 220, // section or text file expected
    kNoName = 221, // neither name nor type supplied
    kNoItem = 222, // NULL item supplied for binary file record
    kBadRecordIndex = 223, // bad record index for binary file
    kNoSuchRecord = 224, // no such record in binary file
    kHeaderCorrupted = 226, // record header corrupted in binary file
    kDataTruncated = 228, // record data truncated in binary file
    kOnlyBinaryFiles = 229, // operation is only applicable to binary files
    kCannotWriteKind = 230, // can only write table, value, and number objects to binary file
    kBinaryWriteError = 231, // write error in binary file
    kBinaryLoadError = 233, // unspecified error on loading binary file
    kTextLoadError = 234, // unspecified error on loading text file
    kSectionLoadError = 235, // unspecified error on loading section file
    kTextWriteError = 236, // unspecified error on writing text file
    kSectionWriteError = 237, // unspecified error on writing section file
    kNoExpression = 238, // no expression supplied (this may indicate an internal error that sh...
    kNoSuchVariable = 240, // there is no such environment variable
    kNoSuchDirectory = 241, // there is no such directory
    kPathTooLong = 242, // too long for a path
    kBadSegment = 243, // bad segment address
    kTooManyTempFiles = 244, // too many temporary files in one directory
    kInvalidDriveLetter = 245, // invalid drive letter
    kSystemCallFailed = 247, // system call failed for no apparent reason
    kBadSizeUnit = 253, // bad unit ("kbytes", "mbytes", or "gbytes" expected)
    kIneffectiveStatement = 259, // ineffective statement (maybe a mis-spelled macro name or statement)
    kWordIndexOutOfRange = 260, // word index out of range
    kUnsupportedItemType = 261, // SET called on unsupported item type
    kCannotGrow = 264, // cannot grow table
    kNameInUse = 265, // cannot create unique name (please consult the QOr support
    kDdeTableConversionFailed = 268, // converting table for DDE failed
    kDdePokeFailed = 269, // cannot poke data to DDE service item
    kDdeRequestFailed = 270, // DDE request failed
    kDdeAdviseStartFailed = 271, // DDE advise loop start failure
    kDdeAdviseStopFailed = 272, // DDE advise loop stop failure
    kDdeExecuteFailed = 273, // DDE execute failed
    kCannotDelete = 275, // cannot delete file (no reason given)
    kCannotRename = 276, // cannot rename file (no reason given)
    kCannotCopy = 277, // cannot copy file (no reason given)
    kUnexpectedException = 278, // unexpected exception (if in doubt, consult the QOr support)
    kBadPath = 279, // bad path
    kNothingFound = 280, // the FIND command did not manage to find the file
    kNoOtherFound = 281, // the FIND command did not find another file
    kCannotLoadXml = 282, // cannot load XML file
    kCannotSaveXml = 283, // cannot save XML file (no reason given)
    kCannotDropPosition = 284, // cannot delete XML position (no reason given)
    kCannotRestorePosition = 285, // cannot restore XML position (no reason given)
    kCannotGotoPosition = 286, // cannot goto XML position (no reason given)
    kCannotAddFile = 287, // cannot add XML sub-document (no reason given)
    kCannotAddNode = 288, // cannot add XML node (no reason given)
    kCannotFormat = 289, // cannot format iref (probably there is an ID-less element in the IREF path)
    kIrefNotFound = 290, // iref not found
    kNoSuchFileItem = 291, // no such file item (maybe you are referring to a file item already deleted)
    kNoSuchElement = 297, // no such XML element found
    kBadGain = 298, // bad gain
    kNotAnExpression = 299, // string is not an expression
    kOperandExpected = 300, // terminal node or open bracket expected
    kIneffectiveDelete = 301, // ineffective DELETE statement
    kEmptyTarget = 303, // empty assignment target
    kDifferentPositions = 304, // file positions differ
    kDriveNotAvailable = 305, // drive is not available
    kIllFormedSegment = 306, // ill-formed segment expression
    kCannotUnloadSoundFile = 307, // cannot unload soundfile (no reason given)
    kNoSuchClass = 312, // no such class (note that the "::" operator must be combined with th...
    kBadClassName = 313, // the "::" operator must be preceded by a class and followed by a mem...
    kNoSuchMember = 314, // class has no such member function
    kCannotCreateFile = 318, // warning - cannot create file
    kCannotPost = 319, // cannot post SPU message (no reason given)
    kCannotAllocateFile = 320, // cannot allocate file (no reason given)
    kNoDisplayThread = 324, // failed to start display thread - please report this
    kNoRows = 325, // there are now rows in this table
    kSlaveInitFailed = 326, // cannot initialize slave SFIO
    kCannotUnloadSource = 329, // cannot unload sourcecode (no reason given)
    kNoObject = 331, // cannot allocate item (no reason given)
    kNoSuchShell = 332, // no such shell
    kLogicalNotFailed = 333, // logical NOT does not compute
    kItemProtected = 343, // trying to delete a protected item
    kSpuStillActive = 344, // SPU unit still active
    kCannotDeleteWave = 345, // cannot delete wave item (no reason given)
    kCannotDisconnect = 346, // cannot delete conversation (no reason given)
    kNoSuchItem = 347, // no such item
    kItemLockedElsewhere = 348, // item is locked by someone else
    kLeadingOrTrailing = 352, // at least one of /Leading and /Trailing must be used
    kNoFieldLeft = 353, // trying to add more fields than defined
    kNegativeFieldIndex = 354, // negative field index
    kFieldRedefined = 355, // redefining table field
    kNonNumericParameterField = 356, // trying to define non-numeric field for parameter table
    kClipboardFailed = 358, // clipboard access failed (no reason given)
    kCannotAddEntry = 359, // cannot add table entry (no reason given)
    kNoEntryWithIndex = 360, // no entry with this index
    kEntryAccessFailed = 361, // accessing table entry failed (no reason given)
    kEntryLost = 362, // internal error: entry got lost
    kCannotDeleteEntry = 363, // cannot delete table entry
    kNoSuchHelpFile = 365, // no such helpfile
    kOsCommandFailed = 366, // OS command failed
    kNoValueTable = 367, // there is no value table for this field
    kLoadFailed = 377, // load failed (no reason given)
    kCannotRenameField = 380, // cannot rename field (no reason given)
    kBadFieldName = 381, // ill-formed or empty table field name
    kWriteProtected = 388, // file or location is write protected or hidden
    kIllFormedCellMessage = 391, // passing an ill-formed cell message
    kSpellTooLarge = 393, // integer is too large for spelling
    kPathNotFound = 410, // path not found
    kConnectedOutputs = 405, // there are connected outputs
    kSpuNotInExitMode = 406, // SPU is not in mode EXIT
    kBadSpuMode = 407, // bad spu mode indicating an internal error
    kSpuRunFailed = 408, // SPU run failed (no reason given)
    kInvalidDrive = 413, // invalid drive
    kNoSuchSection = 418, // no such section in section file
    kEmptySectionFile = 419, // empty section file
    kMissingLabelOrMacro = 420, // missing target label or macro
    kBadArgumentIndex = 422, // bad argument index
    kMissingArgument = 423, // missing macro argument
    kEmptyLabel = 424, // empty label
    kOptionNotAllowed = 426, // this command does not support this option
    kRegexGeneralFailure = 437, // general failure in regular expression
    kSimpleTable = 438, // simple table does not support this operation
    kTableExpected = 440, // table item expected
    kBadByteOrderMark = 441, // unsupported byte order mark
    kNonNumericArgument = 442, // supplying a non-numeric value for a numerical format
    kSoundFileActive = 443, // the sound file is active
    kInvalidSubCommand = 454, // invalid sub-command
    kFieldCountMismatch = 456, // field number mismatch
    kUnknownSocketId = 444, // unknown socket id
    kSfioTransferFailed = 445, // SFIO transfer failed (no reason given)
    kSequenceNotSetUp = 446, // sequence has not been properly set up
    kNoSequenceItem = 447, // there is no sequence item for this sequence
    kSequencePrepareFailed = 448, // prepare stage in sequence failed
    kWaveStartFailed = 450, // failed to start wave (no reason given)
    kWaveAlreadyStarted = 451, // wave already started (stream and/or device assigned
    kNoWaveDevice = 452, // no device assigned to wave
    kCannotStartWaveDevice = 453, // cannot start wave device
    kEmptyFieldDelimiter = 458, // field delimiter is empty or unset
    kDelimiterIsDecimalSymbol = 460, // delimiter contains decimal symbol
    kSpuCreateException = 461, // failed to create SPU: an exception has occurred (see #SPULASTERROR)
    kPreprocessorError = 462, // preprocessor error in text file
    kDifferentFiles = 464, // file names denote different files
    kInaccessible = 465, // trying to invoke an inaccessible entity
    kNotAClass = 466, // treating a non-class entity as a class
    kBadInputCount = 469, // the specified number of inputs is invalid
    kBadFileAssociation = 473, // bad or missing Windows file association
    kUnsupportedContentType = 479, // The specified content-type is unsupported
    kNoSuchOutput = 60, // no such output or type of output not applicable in this context
    kDcomInvokeFailed = 263, // invoking DCOM method failed
    kDcomCommandFailed = 266, // DCOM command failed without an apparent reason
    kDcomGetFailed = 267, // cannot get DCOM variable
};

// The warning variant of a code when soft is set (0 stays 0).
constexpr int Soft(int code, bool soft = true)
{
    return soft && code != 0 ? code | kWarningBit : code;
}

// Codes 1 to kErrorMessageCount have texts of their own.
inline constexpr int kErrorMessageCount = 479;

// The message table (ErrorMessages.cpp): entry i is the text of code i + 1.
extern const std::array<const wchar_t*, kErrorMessageCount> kErrorMessages;
extern const wchar_t* const kSuccessMessage;
extern const wchar_t* const kUnknownCodeMessage;

// The text of the code's low 15 bits; never null, and the caller must not free it.
const wchar_t* GetErrorMessageText(int code);
// Assigns the code's text to text and returns it.
std::wstring& GetErrorText(int code, std::wstring& text);

// True for 0, for any code with bit 0x8000 set, and for the fixed set of codes that count
// as warnings on their own (a search that found nothing, a statement without effect).
bool IsWarningCode(int code);
// A statement fails (program-check box, debugger break on error) only when this is true.
bool IsErrorCode(int code);

// The code for a Windows error number; unlisted numbers give defaultCode. With soft set the
// result carries bit 0x8000, the default included. System calls here report errno values;
// MapErrno maps those.
int MapWin32Error(std::uint32_t win32Error, bool soft, int defaultCode);
// The same for an errno value: each errno that corresponds to one of the Windows errors
// listed for MapWin32Error gives that error's code; every other value gives defaultCode.
int MapErrno(int error, bool soft, int defaultCode);

// Causes of a file exception, numbered as scripts and logs have always seen them.
enum class FileExceptionCause {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
};

// The code for the cause of a file exception.
int MapFileExceptionCause(FileExceptionCause cause);
// The cause a failed file operation reports for its errno value, so that the file layer can
// raise its exceptions with the causes callers expect.
FileExceptionCause FileExceptionCauseFromErrno(int error);

// The process-wide switch of the internal-error boxes: off at start, and nothing in the
// script language turns it on. Any thread may read or clear it.
bool ReportRuntimeErrors();
void SetReportRuntimeErrors(bool on);

// Reports an internal consistency error. While the switch is on, shows text (which ends with
// kRuntimeErrorSuppressSentence) in a system-modal Yes/No error box; the answer No turns the
// switch off. Returns true when the box was shown. The calling thread waits for the answer.
bool ReportRuntimeError(const std::wstring& text);
// The same box shown whatever the switch says (an item destroyed while locked); No still
// turns the switch off.
void ShowRuntimeErrorBox(const std::wstring& text);

// The last sentence of every internal-error text that offers to stop further reports.
inline constexpr const wchar_t* kRuntimeErrorSuppressSentence
    = L"Answering \"No\" will suppress future runtime error reporting.";

} // namespace qor
