// The descriptions of the built-in commands, one row per command word of CommandTable.cpp.
// A command added to the table gets its row here; the reference test fails without it.
#include "interp/commands/CommandHelp.h"

#include <array>

namespace qor {

namespace {

// One row ties a command word to its one-line description and its argument help. The pointers
// refer to string literals, which live as long as the program, so a row owns nothing and copying
// it copies no text.
struct SCommandHelpRow {
    // The key of both lookup functions at the end of the file. It is compared character by
    // character, so it has to be spelled exactly as it is looked up, in capitals. It must not be
    // null, because the comparison reads it up to its terminating NUL.
    const wchar_t* word;
    // One sentence for the reader of a command list; details of arguments, options and codes
    // belong in help, so that a change to them leaves this text alone.
    const wchar_t* text;
    // Three texts in this order: the call forms separated by |, the arguments with the options,
    // and the result codes. In the last two each entry reads name: text, and a line feed separates
    // the entries. name[unit]=default adds a unit and a default value; braces list the accepted
    // words as WORD: meaning, separated by semicolons. A null text means that there is nothing to
    // list.
    SArgumentHelp help {};
};

// clang-format off
constexpr SArgumentHelp kLoadHelp {
    L"LOAD SOUNDFILE path [rate channels type header] /R /C /L | LOAD SOUNDFILE name-or-index /I | "
    L"LOAD SOUNDFILE table /D | LOAD SOURCECODE source... /S /N /Z /C /D=name | LOAD SOURCECODE name path /M",
    L"keyword: what is loaded {SOUNDFILE: a sound file, opened and made the current sound file; "
    L"SOURCECODE: source files or TABLE items of macro code}\n"
    L"path: SOUNDFILE, the sound file; a file already open is only made current\n"
    L"rate[Hz]: SOUNDFILE, the sample rate of a raw file or of a file made with /C; given with the next three\n"
    L"channels: SOUNDFILE, the number of channels, at least 1\n"
    L"type: SOUNDFILE, the name of the sample type\n"
    L"header: SOUNDFILE, the header size in bytes of a raw file to open; with /C the file format "
    L"{WAVE: a WAVE file; QO5: a QO5 file}\n"
    L"source: SOURCECODE, a source file name or a TABLE item whose field 0 holds the code\n"
    L"/I: SOUNDFILE, makes an open sound file current, named or by its index from 0\n"
    L"/D: SOUNDFILE, reads the segments and marks of the current sound file into a directory table; "
    L"SOURCECODE, /D=name defines the preprocessor constant name\n"
    L"/N: SOURCECODE, loads without log messages\n"
    L"/S: SOUNDFILE, as /I; SOURCECODE and SOUNDFILE /D, failures are warnings\n"
    L"/T: accepted; no effect\n"
    L"/M: SOURCECODE, adds the file path to the library under name instead of loading\n"
    L"/L: SOUNDFILE, failures are warnings\n"
    L"/R: SOUNDFILE, opens the file for reading only\n"
    L"/W: accepted; no effect\n"
    L"/C: SOUNDFILE, creates a new file; needs rate, channels, type and format; SOURCECODE, skips sources "
    L"already loaded\n"
    L"/Z: SOURCECODE, the code belongs to no shell",
    L"2: no word after the keyword, or /M without name and path, or /C without all five file arguments\n"
    L"5: SOUNDFILE /D: the table is missing or not a directory table\n"
    L"7: SOUNDFILE /D: the segments could not be read\n"
    L"50: warning: the sound file holds fewer frames than its header announces; it is open\n"
    L"52: the sound file was opened but could not be made current\n"
    L"56: the sound file could not be created\n"
    L"64: the kind is not known, or the sound library is not present\n"
    L"65: rate is no number or below 1\n"
    L"66: channels is no number or below 1\n"
    L"67: type is not a sample type\n"
    L"68: header is no size, or /C with a format other than WAVE or QO5\n"
    L"156: a /D constant name is not an identifier\n"
    L"204: SOUNDFILE /D: no current sound file\n"
    L"214: SOUNDFILE /I: no open sound file of that name or index\n"
    L"247: the sound file could not be opened\n"
    L"377: a source could not be loaded, or /M failed; sources loaded before stay loaded; a source whose "
    L"code is in use (a macro of it running) is not loaded again, and the version in use stays"
};

// The options depend on the kind: /U, /O, /N and /F belong to SOURCECODE, /S to both. With /U the
// sources are chosen by being unused and the names do not count, which is why that form is written
// with *; /O narrows the choice to this shell.
constexpr SArgumentHelp kUnloadHelp {
    L"UNLOAD SOUNDFILE name... /S | UNLOAD SOURCECODE name... /F /N /S | UNLOAD SOURCECODE * /U /O /N",
    L"keyword: what is unloaded {SOUNDFILE: open sound files; SOURCECODE: loaded source files}\n"
    L"name: the sound file or the source file; the following names likewise\n"
    L"/U: SOURCECODE, unloads every unused source outside the system library instead of the names\n"
    L"/O: SOURCECODE with /U, only the sources of this shell\n"
    L"/N: SOURCECODE, unloads without log messages\n"
    L"/F: SOURCECODE, forces the unload\n"
    L"/S: failures are warnings",
    L"2: no word after the keyword\n"
    L"64: the kind is not known, or the sound library is not present\n"
    L"307: a sound file is not open or is active\n"
    L"329: a source is not loaded or could not be unloaded"
};

// The line "passed to the kind's NEW" marks an option that has its meaning only in the help of the
// kind. Letter case matters for /U: u protects the new item, U makes it the guardian of the
// others. With /Z no item is made; NEW KIND name source gives an existing one a second name, so
// the codes 15, 96 and 332 concern the source.
constexpr SArgumentHelp kNewHelp {
    L"NEW KIND name args... /options | NEW KIND name source [shell] /Z",
    L"KIND: the item kind, one of the kinds' keywords; each kind's NEW help gives its arguments and options\n"
    L"name: the name of the new item; * makes one of the kind's prefix, # and a number; the name is left in #NEW\n"
    L"source: with /Z, the item to share\n"
    L"shell=this shell: with /Z, the shell that owns source; = for this shell\n"
    L"/U: lower-case u protects the item; upper-case U makes it the guardian of the shell's other items\n"
    L"/S: passed to the kind's NEW\n"
    L"/Z: shares an existing item of the kind under the new name instead of making one\n"
    L"/E: passed to the kind's NEW\n"
    L"/D: passed to the kind's NEW\n"
    L"/P: passed to the kind's NEW\n"
    L"/C: passed to the kind's NEW\n"
    L"/A: passed to the kind's NEW\n"
    L"/T: passed to the kind's NEW\n"
    L"/R: passed to the kind's NEW\n"
    L"/L: failures of NEW TABLE are warnings; passed to the kind's NEW\n"
    L"/I: failures are warnings, except for NEW TABLE; passed to the kind's NEW\n"
    L"/N: passed to the kind's NEW\n"
    L"/F: passed to the kind's NEW\n"
    L"/B: passed to the kind's NEW\n"
    L"/Y: passed to the kind's NEW\n"
    L"/X: passed to the kind's NEW\n"
    L"/W: passed to the kind's NEW\n"
    L"/V: passed to the kind's NEW\n"
    L"/O: passed to the kind's NEW\n"
    L"/M: passed to the kind's NEW\n"
    L"/J: passed to the kind's NEW\n"
    L"/Q: passed to the kind's NEW\n"
    L"/G: the item is temporary\n"
    L"/8: passed to the kind's NEW\n"
    L"/2: passed to the kind's NEW\n"
    L"/4: passed to the kind's NEW",
    L"1: the item could not be registered\n"
    L"2: too few words\n"
    L"5: /U while the shell already has a guardian or guarded items\n"
    L"15: /Z: no shell of that name\n"
    L"64: the kind is not known\n"
    L"96: /Z: the kind cannot be shared\n"
    L"265: an item of that name exists already\n"
    L"331: the kind's NEW made no item and gave no code\n"
    L"332: /Z: the shell has no item of that name and kind\n"
    L"426: an option the kind does not take"
};

// Code 347 does not mean that nothing was deleted, because the names after the missing one are
// still handled. /V adds one step: when the variable X holds T1, DELETE X /V deletes the item T1
// and then empties X. /U works in lower case only, matching the u of NEW that protects an item.
constexpr SArgumentHelp kDeleteHelp {
    L"DELETE name... /V /S /U",
    L"name: an item of the shell; the following names likewise\n"
    L"/V: each word names a variable that holds the item name; the variable is emptied after the delete\n"
    L"/S: failures are warnings\n"
    L"/U: removes the protection of each item before deleting it (lower-case u only)",
    L"7: an item was not deleted and no other code was given\n"
    L"301: /S: an item was not deleted\n"
    L"347: no item of a name; the other names are still deleted"
};

// kMessageHelp takes its arguments and codes from this object, but writes out the call forms again
// with its own word. A sub-command added here therefore needs a second entry there. One letter can
// mean different things, as /A does for MENU and for BEEP, so the option lines name the
// sub-command they belong to.
constexpr SArgumentHelp kMsgHelp {
    L"MSG LOOP /N | MSG MAIN [state show x y width height title] | MSG MENU /S | MSG MENU /D | "
    L"MSG MENU title entry... /A | MSG MENU title table /A /T | MSG DESKTOP | MSG EXIT shell | "
    L"MSG RUN shell statement... | MSG LOGFILE [path] | MSG BEEP [frequency duration] /A /E /H /Q /O | "
    L"MSG DEBUG word [arg] | MSG NOMAIN | MSG QUEUE [table]",
    L"keyword: the sub-command {LOOP: waits for the next event text, in #MSG; MAIN: sets and gives the "
    L"main window's state, place and title; MENU: builds, clears or adds a popup menu of the main window; "
    L"DESKTOP: gives the desktop's size, origin, monitor count and monitor rectangles; EXIT: asks shells "
    L"to exit; RUN: posts a statement to shells; LOGFILE: sets or ends the log file of the main window; "
    L"BEEP: sounds a beep or a tone; DEBUG: debugger switches; NOMAIN: hides the main window; QUEUE: takes "
    L"the queued event texts into a table}\n"
    L"state: MAIN, the window state word, * leaves it\n"
    L"show: MAIN, the show state word\n"
    L"x[pixels]: MAIN, the left edge; y, width and height follow, each only when it is a number\n"
    L"title: MAIN, the window title, the 8th word; MENU, the popup title\n"
    L"entry: MENU /A, the menu entries; with /T a TABLE item whose field 0 gives them\n"
    L"shell: EXIT and RUN, the target shell {*: every other shell; =: this shell}\n"
    L"statement: RUN, the words of the statement to run\n"
    L"path=*: LOGFILE, the log file; * or none ends logging to a file\n"
    L"frequency[Hz]=1000: BEEP, the tone, played when 37 to 32767\n"
    L"duration[ms]=500: BEEP, the length of the tone\n"
    L"word: DEBUG {RTERROR: program check on or off by the next word; INIT: starts tracing in this or the "
    L"named shell; NO: forbids debugging; OFF: ends debug mode; ON: debug mode; STEP: a debugger step}\n"
    L"table: QUEUE, a plain TABLE item that receives the texts\n"
    L"/N: LOOP, polls: returns at once when no event is queued\n"
    L"/A: MENU, adds a popup menu; BEEP, the asterisk sound, upper case only\n"
    L"/S: MENU, builds the menu; DEBUG INIT, breaks at once\n"
    L"/D: MENU, clears the menu\n"
    L"/T: MENU /A, the entries come from a table\n"
    L"/E: BEEP, the exclamation sound, upper case only\n"
    L"/H: BEEP, the hand sound, upper case only\n"
    L"/Q: BEEP, the question sound, upper case only\n"
    L"/O: BEEP, the OK sound, upper case only",
    L"2: a sub-command without its arguments\n"
    L"6: MENU without /A, /S or /D\n"
    L"9: the beep could not be sounded\n"
    L"15: EXIT or RUN: no shell of that name\n"
    L"64: the sub-command is not known\n"
    L"65: MAIN: not a window state; DEBUG: not a debug word\n"
    L"66: MENU /T: no such table; DEBUG RTERROR: not on or off; DEBUG INIT: no such shell\n"
    L"426: an option the sub-command does not take"
};
// The codes of a format text, shared by FORMAT, WRITE and WRITELOG.
#define QOR_FORMAT_ERRORS                                                                                \
    L"117: a % at the end of the format\n"                                                               \
    L"118: a conversion with two dots\n"                                                                 \
    L"119: a conversion with two length letters\n"                                                       \
    L"120: an unknown conversion letter\n"                                                               \
    L"121: more conversions than values\n"                                                               \
    L"123: a %h value that is no finite number or a width that is no integer\n"                          \
    L"442: a %d, %x, %X, %f or %g value that is no number"

// How a command joins its words into one text.
#define QOR_JOINED L"joined with one blank between two plain words and none before or after a quoted word"

// A macro and not a constant, because the compiler joins neighbouring texts only when each of them
// is a literal. It ends without a line feed: FORMAT uses it as the last piece, while WRITE and
// WRITELOG add L"\n" before their option lines. As an example of %h, 3725 seconds are shown as
// 1:02:05.
#define QOR_FORMAT_TEXT                                                                                  \
    L"format: the format text; an empty one gives an empty text {%s: text; %d: integer; %x: hex, lower "  \
    L"case; %X: hex, upper case; %f: fixed-point number; %g: number; %h: seconds as h:mm:ss, %-h leaves " \
    L"out zero hours, a dot adds milliseconds; %t: eight blanks; %T: a tab; %n: a line feed; %%: a "      \
    L"percent sign}\n"                                                                                    \
    L"value: the values of the conversions, in order; the following values likewise"

// All words form one expression, so INT 2 + 3 is a single expression of three words. Two failures
// are told apart here, missing words (2) and unreadable words (442); INTCHECK reports both as 299.
constexpr SArgumentHelp kIntHelp {
    L"INT expression",
    L"expression: the words, joined, read as a simple numeric expression",
    L"2: no words\n"
    L"442: the words are no number or expression"
};

// The codes are those of INT; the difference lies in the result. The argument 2.5 stays 2.5 here,
// while INT gives a whole number.
constexpr SArgumentHelp kNumHelp {
    L"NUM expression",
    L"expression: the words, joined, read as a simple numeric expression; the result keeps its fraction",
    L"2: no words\n"
    L"442: the words are no number or expression"
};

// A caller has to test for one code only: 299 covers the missing words as well, for which INT
// gives 2. A valid text gives its whole number, so the check and the conversion are one call.
constexpr SArgumentHelp kIntCheckHelp {
    L"INTCHECK expression",
    L"expression: the words, joined, read as a simple numeric expression; the result is whole",
    L"299: no words, or the words are no number or expression"
};

// The remark of INTCHECK that the result is whole is absent on purpose of the contents: here the
// value may carry a fraction, as with NUM. The single code 299 is the same for both commands.
constexpr SArgumentHelp kNumCheckHelp {
    L"NUMCHECK expression",
    L"expression: the words, joined, read as a simple numeric expression",
    L"299: no words, or the words are no number or expression"
};

// The result need not be a number: a scalar comes back as its value, everything else as the name
// of a new number item, so a caller has to expect a name. For the power, a base of -8 with
// exponent 2 gives 64, but with exponent 0.5 it gives NaN. Code 34 stands as an example for the
// evaluator's own codes.
constexpr SArgumentHelp kEvalHelp {
    L"EVAL expression",
    L"expression: the words, joined, an expression of the evaluator; a scalar result is given as its number, "
    L"any other result as the name of a new number item; ^ and ?^ give NaN for a negative base with an "
    L"exponent that is not whole",
    L"1: out of storage\n"
    L"7: the expression gave no result and no code\n"
    L"34: the expression ends early (one of the evaluator's codes)"
};

// Lack of storage keeps its own code 1, so it is not taken for a text that is no expression. The
// evaluator's detailed codes, such as the 34 listed under EVAL, have no line here; an expression
// without a result is 299.
constexpr SArgumentHelp kEvalCheckHelp {
    L"EVALCHECK expression",
    L"expression: the words, joined, an expression of the evaluator",
    L"1: out of storage\n"
    L"299: the expression gave no result"
};

// Both long texts come from the shared macros, so a conversion is described once for FORMAT, WRITE
// and WRITELOG. Code 2 means that the format itself is missing; a format such as %d %d with a
// single value is 121, more conversions than values.
constexpr SArgumentHelp kFormatHelp {
    L"FORMAT format value...",
    QOR_FORMAT_TEXT,
    L"2: no format\n"
    QOR_FORMAT_ERRORS
};

// CmdWrite takes the first word as the file name and hands the others to BuildText, so with /F the
// format is the second word of the command. Every /N is counted: /N /N writes two line breaks
// after the text. /C is looked at only on the WRITELOG path, hence its line without effect.
constexpr SArgumentHelp kWriteHelp {
    L"WRITE file word... /N | WRITE file format value... /F /N",
    L"file: a FILE item opened for text\n"
    L"word: the words written, " QOR_JOINED L"\n"
    QOR_FORMAT_TEXT L"\n"
    L"/F: the words are a format text and its values\n"
    L"/C: accepted; no effect\n"
    L"/N: writes a line break after the text; each /N one more",
    L"2: no file, or /F without a format\n"
    L"7: no FILE item of that name\n"
    QOR_FORMAT_ERRORS
};

// There is no file word, so the words start with the text, or with the format under /F. Without /F
// a call without words is accepted, which leaves 2 to the missing format. WriteLogLines clears
// first, posts the text next and adds the empty lines last, the order in which the options are
// described.
constexpr SArgumentHelp kWriteLogHelp {
    L"WRITELOG word... /C /N | WRITELOG format value... /F /C /N",
    L"word: the words posted as a line of the log, " QOR_JOINED L"\n"
    QOR_FORMAT_TEXT L"\n"
    L"/F: the words are a format text and its values\n"
    L"/C: clears the log first\n"
    L"/N: posts an empty line after the text; each /N one more",
    L"2: /F without a format\n"
    QOR_FORMAT_ERRORS
};

// Shared by the four SYSTEM commands; the first word selects a program or one of the sub-commands
// in the braces. The line for arg is left out, because there the commands that wait differ from
// those that do not. Each user adds L"\n" and then the fitting one of the two ARG macros.
#define QOR_SYSTEM_ARGUMENTS                                                                             \
    L"program: the program, searched on the PATH; when it cannot be started the words run as one line "  \
    L"of the command interpreter, each word quoted; with no words the command interpreter itself runs "   \
    L"{EDIT: EDIT file, opens the file with $VISUAL, else $EDITOR, else the desktop's program; OPEN: OPEN " \
    L"file arg..., runs an executable file with the args, else opens the document with the desktop's "   \
    L"program; HELP: HELP action-or-file [topic] [helpfile], shows the help; MKDIR: MKDIR folder, makes "  \
    L"the folder and the folders above it; RMDIR: RMDIR folder, removes an empty folder}\n"              \
    L"action: HELP, a word below, or else a help file or folder under ROOT/help with topic a page of "     \
    L"the folder; a folder shows its index.html or index.md; without a desktop opener the log gives the "  \
    L"page's path and the result is 0 {INDEX: shows the help file, by default ROOT/help/HELPFILE, or the "  \
    L"helpfile given as 4th word; SEARCH: as INDEX; KEYWORD: as INDEX; CLOSE: does nothing}"

// The last argument line and the codes shared by SYSTEM, SYSTEMX, SYSTEMCALL and SYSTEMCALLX.
#define QOR_SYSTEM_WAIT_ARG                                                                              \
    L"arg: the program's arguments; the variable XRC receives the exit code"

// For SYSTEMX and SYSTEMCALLX, in place of QOR_SYSTEM_WAIT_ARG. A program that is still running
// has no exit code yet, so XRC holds its process id. A reader of XRC has to know which of the two
// cases applies, as both values are plain numbers.
#define QOR_SYSTEM_START_ARG                                                                             \
    L"arg: the program's arguments; the variable XRC receives the started program's process id, or the " \
    L"exit code of a line run by the command interpreter"

// Every line ends with a line feed, the last one too, so the folder codes can follow directly
// without a separator. A code added here must keep that ending, or it would run into 279.
#define QOR_SYSTEM_START_ERRORS                                                                          \
    L"1: out of storage\n"                                                                               \
    L"9: the program and the command interpreter could not be started\n"                                 \
    L"46: EDIT: the file does not exist\n"

// A piece of its own, so that each command can put its line for 366 between 365 and 410 and the
// list stays in ascending order. SYSTEM and SYSTEMX use this version, in which both codes are
// errors.
#define QOR_SYSTEM_FOLDER_ERRORS                                                                         \
    L"279: MKDIR or RMDIR failed\n"                                                                      \
    L"365: HELP: no such help file\n"

// The same two codes marked as warnings, for SYSTEMCALL and SYSTEMCALLX. The numbers do not
// change, so a new meaning for 279 or 365 has to be written in both macros.
#define QOR_SYSTEM_FOLDER_WARNINGS                                                                       \
    L"279: warning: MKDIR or RMDIR failed\n"                                                             \
    L"365: warning: HELP: no such help file\n"

// The last piece of all four code lists, and therefore without a line feed after 473. Placed
// earlier, it would run into the code that follows it.
#define QOR_SYSTEM_EDIT_ERRORS                                                                           \
    L"410: EDIT: the folder of the file does not exist\n"                                                \
    L"473: EDIT: no editor or desktop program could be started"

// The pieces join into one list with the codes 1, 9, 46, 279, 365, 366, 410 and 473. Only the line
// for 366 is written here. Since SYSTEM waits, a program that ends with 3 gives the code 366 and
// leaves 3 in XRC.
constexpr SArgumentHelp kSystemHelp {
    L"SYSTEM [program arg...] | SYSTEM EDIT file | SYSTEM OPEN file [arg...] | "
    L"SYSTEM HELP action [topic] [helpfile] | SYSTEM MKDIR folder | SYSTEM RMDIR folder",
    QOR_SYSTEM_ARGUMENTS L"\n"
    QOR_SYSTEM_WAIT_ARG,
    QOR_SYSTEM_START_ERRORS
    QOR_SYSTEM_FOLDER_ERRORS
    L"366: the program ended with an exit code other than 0\n"
    QOR_SYSTEM_EDIT_ERRORS
};

// The line for 366 is narrower than in SYSTEM: a program started directly is not waited for, so
// its exit code cannot be reported. It remains for a line that the command interpreter had to run.
constexpr SArgumentHelp kSystemXHelp {
    L"SYSTEMX [program arg...] | SYSTEMX EDIT file | SYSTEMX OPEN file [arg...] | "
    L"SYSTEMX HELP action [topic] [helpfile] | SYSTEMX MKDIR folder | SYSTEMX RMDIR folder",
    QOR_SYSTEM_ARGUMENTS L"\n"
    QOR_SYSTEM_START_ARG,
    QOR_SYSTEM_START_ERRORS
    QOR_SYSTEM_FOLDER_ERRORS
    L"366: the program ran through the command interpreter and ended with an exit code other than 0\n"
    QOR_SYSTEM_EDIT_ERRORS
};

// Follows SYSTEM piece by piece, but 279, 365 and 366 are marked as warnings. The codes for a
// program that could not be started and for EDIT come from the same macros as in SYSTEM and are
// not marked.
constexpr SArgumentHelp kSystemCallHelp {
    L"SYSTEMCALL [program arg...] | SYSTEMCALL EDIT file | SYSTEMCALL OPEN file [arg...] | "
    L"SYSTEMCALL HELP action [topic] [helpfile] | SYSTEMCALL MKDIR folder | SYSTEMCALL RMDIR folder",
    QOR_SYSTEM_ARGUMENTS L"\n"
    QOR_SYSTEM_WAIT_ARG,
    QOR_SYSTEM_START_ERRORS
    QOR_SYSTEM_FOLDER_WARNINGS
    L"366: warning: the program ended with an exit code other than 0\n"
    QOR_SYSTEM_EDIT_ERRORS
};

// Joins both variations: the argument line and the narrower 366 of SYSTEMX with the folder
// warnings of SYSTEMCALL. The macros keep the shared parts alike; the call forms and the line for
// 366 have to be changed by hand in each of the four objects.
constexpr SArgumentHelp kSystemCallXHelp {
    L"SYSTEMCALLX [program arg...] | SYSTEMCALLX EDIT file | SYSTEMCALLX OPEN file [arg...] | "
    L"SYSTEMCALLX HELP action [topic] [helpfile] | SYSTEMCALLX MKDIR folder | SYSTEMCALLX RMDIR folder",
    QOR_SYSTEM_ARGUMENTS L"\n"
    QOR_SYSTEM_START_ARG,
    QOR_SYSTEM_START_ERRORS
    QOR_SYSTEM_FOLDER_WARNINGS
    L"366: warning: the program ran through the command interpreter and ended with an exit code other than 0\n"
    QOR_SYSTEM_EDIT_ERRORS
};

// The words are positional, so filter can be given only after table, field and clear, as in LIST
// MACROCODE T 0 off on. DIALOG and MENU both list MENU items. A table is required for the item
// kinds, with 264 when it is missing; the other keywords have no such condition in the code list.
constexpr SArgumentHelp kListHelp {
    L"LIST keyword [table [field [clear [filter]]]]",
    L"keyword: what is listed; the result is the count {TABLE: TABLE items; FILE: FILE items; MENU: MENU "
    L"items; VALUE: VALUE items; SPU: SPU items; DISPLAY: DISPLAY items; GRAPH: GRAPH items; WAVE: WAVE "
    L"items; INSTANCE: INSTANCE items; DDECONV: DDECONV items; IP: IP items; DCOM: DCOM items; DIALOG: "
    L"MENU items; SHELL: the running shells; MACROCODE: the compiled macros; SPUCODE: the compiled SPU "
    L"code; SOUNDFILE: the open sound files; CLASS: the classes, each with its parent class; SOURCECODE: "
    L"the loaded sources as owner shell, 1 for the system library else 0, and name}\n"
    L"table: a TABLE item that receives one entry per name\n"
    L"field=0: the field of an extended table that receives the names\n"
    L"clear=off: on deletes the table's entries first, only the tagged ones while the table is ranged\n"
    L"filter=off: on leaves out local code of other sources than the calling macro's",
    L"64: the keyword is not known\n"
    L"65: the field is not a field of the table\n"
    L"264: an item kind listed without a table, or the table cannot grow"
};
// The option decides what the words are: alone an index, with /V variables to fill, with /R or /N
// new argument texts. ARG A B /V /I=1 puts argument 1 into A and argument 2 into B and gives 2
// when both exist. With /S the words go in pairs, so ARG A 0 B 1 /V /S names two variables.
constexpr SArgumentHelp kArgHelp {
    L"ARG | ARG index | ARG name... /V [/I=index] [/D] | ARG name default... /V /S [/I=index] | "
    L"ARG word... /R [/I=index] [/V] | ARG word... /N [/I=index] [/V] | ARG option [default] /T | "
    L"ARG option [default] /G | ARG ... /O",
    L"index: alone, the 0-based index of the macro argument to give; without words the argument count is given\n"
    L"name: /V, the variables that receive the arguments from index on; the result is how many received one\n"
    L"default: /S, the value a name's variable gets first; /T and /G, the value given when the option is "
    L"missing\n"
    L"word: /R and /N, the new argument texts; the result is their count\n"
    L"option: /T and /G, the name of a parsed option; it matches over the shorter length, any case\n"
    L"/R: replaces the arguments from index on; the argument count stays\n"
    L"/V: with /R or /N, the words name variables whose values are used; alone, assigns the arguments to "
    L"the variables named\n"
    L"/I: /I=index, the first argument index, 0 or more\n"
    L"/N: inserts the words as new arguments at index\n"
    L"/S: with /V, each name is followed by its default value\n"
    L"/D: with /V, the variables are emptied first\n"
    L"/O: first parses the macro's /name and /name=value options out of its arguments, once per call\n"
    L"/T: gives the option's value, 1 for an option without value, 0 or default when missing\n"
    L"/G: gives the option's value, empty or default when missing",
    L"8: not inside a macro\n"
    L"422: the /I index is empty, no integer or negative"
};

// A null code text, because CmdLength returns 0 on every path and takes a missing word as an empty
// text. Further words are not measured: LENGTH ab cd gives 2.
constexpr SArgumentHelp kLengthHelp {
    L"LENGTH [text]",
    L"text: the first argument; the number of its characters is given, 0 without one",
    nullptr
};

// Blanks put in by the joining count as well, so the two plain words ab and cd give 5. No blank is
// put beside a quoted word, so the number depends on how the words were written and not only on
// their letters.
constexpr SArgumentHelp kLineLengthHelp {
    L"LINELENGTH [word...]",
    L"word: the words, " QOR_JOINED L"; the number of characters of the line is given",
    nullptr
};

// CmdSubstr checks in this order: is there a text, is start an integer, is count an integer, is
// start negative. SUBSTR abc -1 x therefore fails on the count before the sign of start is looked
// at. For the positive case, SUBSTR abcdef 2 3 gives cde; a count that is too large is cut and is
// no error.
constexpr SArgumentHelp kSubstrHelp {
    L"SUBSTR text [start [count]]",
    L"text: the text\n"
    L"start=0: the 0-based position of the first character\n"
    L"count=length of text: the number of characters; a negative count takes -count characters that end "
    L"start characters before the end of the text",
    L"2: no text\n"
    L"65: start is no integer\n"
    L"66: count is no integer\n"
    L"151: start is negative"
};

// No codes: a missing word gives an empty result, and further words are ignored without a report.
// A text with blanks is converted whole only when it arrives as one argument.
constexpr SArgumentHelp kLowerHelp { L"LOWER text", L"text: the first argument", nullptr };
// CmdUpper returns 0 on every path, as CmdLower does, so the code text is null here too.
constexpr SArgumentHelp kUpperHelp { L"UPPER text", L"text: the first argument", nullptr };
// REVERSE abc def gives cba, because the second word is not read.
constexpr SArgumentHelp kReverseHelp { L"REVERSE text", L"text: the first argument", nullptr };

// /L and /T choose the sides, /B and /C the characters: TRIM xxabx /L /C=x gives abx. /B and /C
// add up, and with neither the texts come back unchanged. CmdTrim checks the sides before the
// words, so TRIM alone gives 352 and not 2.
constexpr SArgumentHelp kTrimHelp {
    L"TRIM word... /L /T [/B] [/C=chars] [/V] [/S]",
    L"word: the texts, each trimmed; the results are joined by blanks\n"
    L"/L: removes leading characters of the set\n"
    L"/T: removes trailing characters of the set\n"
    L"/B: the set holds blank, tab, carriage return and line feed\n"
    L"/V: the words name variables whose values are trimmed\n"
    L"/S: failures are warnings\n"
    L"/C: /C=chars adds the characters chars to the set",
    L"2: no words\n"
    L"352: neither /L nor /T"
};

// QUOTE a b gives one quoted text, QUOTE a b /E gives two with a blank between them. When both
// options are given, /R decides, because CmdQuote tests it first. Code 26 belongs to /R alone; the
// other two forms return 0.
constexpr SArgumentHelp kQuoteHelp {
    L"QUOTE word... [/E] [/R]",
    L"word: the words, " QOR_JOINED L", quoted as one text\n"
    L"/R: gives the joined words as a normalised command text instead, without quotes\n"
    L"/E: quotes each word by itself",
    L"26: /R: the text could not be normalised"
};
// KEYWORD TA FILE TABLE gives 1, because TA begins TABLE; with /F the same call gives -1. KEYWORD
// 1 FILE TABLE also gives 1, this time as an index, and KEYWORD 2 FILE TABLE gives -1, as 2 is not
// below the entry count. No match is a result and not a code, so the code text is null.
constexpr SArgumentHelp kKeywordHelp {
    L"KEYWORD word entry... [/F] [/C]",
    L"word: the word searched for; without /F an integer that begins no entry is taken as an index below "
    L"the entry count\n"
    L"entry: the list; the result is the 0-based index of the first entry that word begins, any case; -1 "
    L"when none or when fewer than two words are given\n"
    L"/F: the entry must equal word, any case; numbers are not indices\n"
    L"/C: with /F, case counts",
    nullptr
};

// The index counts the words behind it, so WORD 1 a b c gives b. WORD 5 a b and WORD x a b both
// give an empty text and code 0, so a caller cannot tell a wrong index from an empty word; TOKEN
// with /S can report it.
constexpr SArgumentHelp kWordHelp {
    L"WORD index word...",
    L"index: the 0-based index of the word given; empty when out of range or no integer\n"
    L"word: the words",
    L"2: no index"
};

// With /D=, the text a,,b has the tokens a and b; asking for token 2 gives an empty text and code
// 0, even with /S. That is why the line for 260 is limited to calls without /D. CmdWord serves
// this command too and treats an empty /D as if it were not given.
constexpr SArgumentHelp kTokenHelp {
    L"TOKEN index word... [/D=delimiters] [/S]",
    L"index: the 0-based index of the token or word given\n"
    L"word: the words; with /D they are " QOR_JOINED L", and cut at the delimiters\n"
    L"/D: /D=delimiters, the delimiter characters; runs of them count as one, leading ones are skipped; "
    L"without /D the words are the tokens\n"
    L"/S: gives codes when index is no integer or out of range, else the result is empty",
    L"2: no index\n"
    L"64: /S: index is no integer\n"
    L"260: /S: without /D, index is out of range"
};

// WORDS alone gives 0, and no call fails, hence the null code text. The arguments are counted, not
// the blanks in them, so an argument that contains blanks counts once.
constexpr SArgumentHelp kWordsHelp {
    L"WORDS [word...]",
    L"word: the words counted",
    nullptr
};

// The pairs work on the result of the pair before: TRANSLATE abc a b b c makes bbc first and then
// ccc. The pairs start after the first word, or after the second with /T, which needs at least
// four words. When /V and /T are both given, CmdTranslate takes the first word as a variable. The
// source is copied, so only the result shows the change.
constexpr SArgumentHelp kTranslateHelp {
    L"TRANSLATE text from to... | TRANSLATE variable from to... /V | TRANSLATE table entry from to... /T",
    L"text: the text to change; the changed text is given\n"
    L"variable: /V, the variable whose value is changed\n"
    L"table: /T, a TABLE item\n"
    L"entry: /T, the index of the entry among the addressable entries, tagged only while ranged\n"
    L"from: a text replaced, each occurrence from the left; an empty from changes nothing\n"
    L"to: the replacement; further from and to pairs follow, applied in order\n"
    L"/V: the first word names a variable; the variable is not changed\n"
    L"/T: the first two words name a table entry; the entry is not changed",
    L"2: no text, or from and to not in pairs\n"
    L"64: /T: no TABLE item of that name\n"
    L"65: /T: entry is no integer or out of range"
};

// The set comes first and the text second, the reverse of SUBSTR and TRANSLATE. STRCHR ab xbya
// gives 1, the position of b, and with /R it gives 3, the position of a. Finding nothing is the
// result -1 with code 0; only a missing word or an empty set gives a code.
constexpr SArgumentHelp kStrchrHelp {
    L"STRCHR chars text [/L] [/R] [/V] [/S]",
    L"chars: the set of characters searched for\n"
    L"text: the text searched; the result is the 0-based position, -1 when none\n"
    L"/L: the first character of the set from the left; the default\n"
    L"/R: the last character of the set; of /L and /R the first given decides\n"
    L"/S: failures are warnings\n"
    L"/V: text names a variable whose value is searched",
    L"2: fewer than two words\n"
    L"65: chars is empty"
};

// The number of words selects the result: none gives the mount points, a path its device, a path
// with a unit the sizes as well. The units are decimal and not powers of 1024, so 5000000 bytes
// are 5 MBYTES. The sizes follow the device after a ; and are separated by blanks.
constexpr SArgumentHelp kDriveHelp {
    L"DRIVE | DRIVE path [unit] /S",
    L"path: a path on the file system; the result is its device, or path, and with unit ; total free "
    L"available sizes; without a path, the mount points, separated by blanks\n"
    L"unit=0: the size unit, a prefix of a word or its index {KBYTES: thousands of bytes; MBYTES: millions "
    L"of bytes; GBYTES: thousands of millions of bytes}\n"
    L"/S: a failure of the file system is given as 305",
    L"1: out of storage\n"
    L"245: path begins with neither / nor a letter\n"
    L"247: the file system could not be read; or a code of the system's error\n"
    L"253: unit is not a size unit\n"
    L"305: /S: the file system is not available"
};

// Only the presence of the argument counts, not its text. The minutes start on 3 January 1970, so
// midnight at the start of 4 January 1970 is 1440. They follow local time, so the same moment
// gives different numbers in different time zones.
constexpr SArgumentHelp kTimeHelp {
    L"TIME [any]",
    L"any: with it, the result is the minutes since 3 January 1970, local time; without, the local date "
    L"and time as yyyy.mm.dd  hh.mm.ss",
    nullptr
};

// The result is that of TIME, so both texts have to change together. The additional effect,
// setting the timer stamp from which TGET counts, is told in the row of TSET in kCommandHelp.
constexpr SArgumentHelp kTsetHelp {
    L"TSET [any]",
    L"any: with it, the result is the minutes since 3 January 1970, local time; without, the local date "
    L"and time as yyyy.mm.dd  hh.mm.ss",
    nullptr
};

// Counts from the last TSET: after 1600 milliseconds TGET gives 2 and TGET /M gives 1600. Short
// times need /M, because below half a second the rounded seconds are 0.
constexpr SArgumentHelp kTgetHelp {
    L"TGET [/M]",
    L"/M: in milliseconds; without it in seconds, rounded",
    nullptr
};

// The result: the process id as 8 hex digits;computer;user;system name and release, * for a name
// that cannot be found.
constexpr SArgumentHelp kSysinfoHelp { L"SYSINFO", nullptr, nullptr };
// The current folder belongs to the process, so a change made in one shell is seen by all shells
// of it, and relative paths used elsewhere change their meaning. PWD without a word only reads the
// folder and cannot give 241.
constexpr SArgumentHelp kPwdHelp {
    L"PWD [folder]",
    L"folder: the folder made current for the whole process; the result is the current folder, without a "
    L"trailing /",
    L"241: the folder could not be made current"
};

// A folder word has a lasting effect: it becomes the current folder, so use * to leave that alone.
// start counts only with random 0 and has to fit the digits; 3 digits allow 0 to 999. The name is
// free at the moment of the search, but no file is made, so another program can still take it.
constexpr SArgumentHelp kUniqueHelp {
    L"UNIQUE [folder [extension [random [digits [start]]]]]",
    L"folder=*: the folder searched, made the current folder; * leaves the current folder\n"
    L"extension=*: the extension of the name; * compares the name without any extension\n"
    L"random=1: 1 draws random hex numbers; 0 counts decimal numbers up from start\n"
    L"digits=8: the number of digits of the name, 1 to 8\n"
    L"start=0: with random 0, the first number tried",
    L"64: the folder could not be made current\n"
    L"66: random is no integer\n"
    L"67: digits is no integer or not 1 to 8\n"
    L"68: start is no integer or out of range of the digits\n"
    L"244: no free name was found"
};

// An invalid name is not a failure: the code is 0 and the result is empty, so a caller has to test
// the result text. The words are positional, so a repair needs the kind before it, as in NAME text
// ITEM 1.
constexpr SArgumentHelp kNameHelp {
    L"NAME text [kind [repair]]",
    L"text: the name checked; the result is the name, repaired with repair 1, or empty when it is not valid\n"
    L"kind=ITEM: the kind of name, a word or its index {ITEM: an item name; TABLEFIELD: a field of a table; "
    L"SEGMENT: a segment name; XMLATTRIBUTE: an XML attribute name; XMLID: an XML id; UNC: a path, "
    L"given as its universal name}\n"
    L"repair=0: 1 repairs the name into a valid one",
    L"2: no text\n"
    L"65: kind is not a kind of name"
};

// The order of the two searches matters where names differ only in case. With both Path and PATH
// set, ENV PATH gives the second one; ENV path matches neither exactly and falls back to the
// search without case.
constexpr SArgumentHelp kEnvHelp {
    L"ENV name",
    L"name: the environment variable; an exact match first, else one without regard to case",
    L"1: out of storage\n"
    L"2: no name\n"
    L"240: no such environment variable"
};

// One word serves two forms, a table to fill or a code to explain; 350 means that it was neither.
// The table form deletes the old entries first, so the table should hold nothing that is still
// needed.
constexpr SArgumentHelp kEmsgHelp {
    L"EMSG code | EMSG table",
    L"code: the result code; the result is error or warning, the code and its text\n"
    L"table: a TABLE item that receives one entry per code from 0 on, its old entries deleted first; the "
    L"result is the table name",
    L"1: out of storage\n"
    L"2: no word\n"
    L"264: the table cannot grow\n"
    L"350: the word is neither a table nor an integer"
};

// The word is the name of a variable and not the statement itself. The text runs as the next
// statement of the calling macro, which is why there has to be one (code 8). A text that does not
// compile has no code in the list: the message in the result is the sign of it.
constexpr SArgumentHelp kInterpretHelp {
    L"INTERPRET variable",
    L"variable: the variable whose text runs as the next statement of the macro; empty text does "
    L"nothing; a text that does not compile gives the compiler's message as result",
    L"8: not inside a macro"
};
// Used by READ, READVAR, READSTR and READTAB, which differ only in where the text comes from. For
// the text a,b c d the targets X "," Y Z give X = a, because a separator follows it, Y = b as the
// next word and Z = c d as the rest; the result is 3. There is no line feed at the end, so READTAB
// adds one before its own options.
#define QOR_READ_PATTERN                                                                                 \
    L"target: the pattern, variable names and quoted separators; a name followed by a separator takes "  \
    L"the text up to it, a name without one takes the next word, the last name takes the rest; an empty " \
    L"quoted separator stands for a blank; the result and #READ are the number of variables set\n"       \
    L"/N: the whole text goes into the one target\n"                                                     \
    L"/T: keeps leading and trailing blanks of the values\n"                                             \
    L"/D: empties the target variables first\n"                                                          \
    L"/R: /R=c, words are separated by the character c instead of blanks; ` without c\n"                  \
    L"/E: /E=c, the character c makes the next one part of the value; ` without c\n"                      \
    L"/S: failures are warnings"

// Ends without a line feed, as READVAR and READSTR use it as their whole list; READ and READTAB
// add L"\n" and their own codes. Code 3 belongs to /N, which takes exactly one target, while the
// other forms accept several.
#define QOR_READ_ERRORS                                                                                  \
    L"2: no source, or /N without a target\n"                                                            \
    L"3: /N with more than one target"

// Every call takes the next line of the file, so the result depends on the calls made before. Code
// 377 says that no line could be read, which is how a loop over a file finds its end.
constexpr SArgumentHelp kReadHelp {
    L"READ file target... [/N] [/T] [/D] [/R=c] [/E=c] [/S]",
    L"file: a FILE item; its next line is split\n"
    QOR_READ_PATTERN,
    QOR_READ_ERRORS L"\n"
    L"64: no FILE item of that name\n"
    L"377: no line could be read"
};

// The source is named and not given: READVAR X A B splits the value of X, whereas READSTR X A B
// would split the letter X itself. The command adds no codes to the shared ones.
constexpr SArgumentHelp kReadVarHelp {
    L"READVAR variable target... [/N] [/T] [/D] [/R=c] [/E=c] [/S]",
    L"variable: the variable whose value is split\n"
    QOR_READ_PATTERN,
    QOR_READ_ERRORS
};

// Only the first word is the source; every word after it belongs to the pattern. A text with
// blanks therefore has to be one quoted word: READSTR "a b" X Y puts a into X and b into Y.
constexpr SArgumentHelp kReadStrHelp {
    L"READSTR text target... [/N] [/T] [/D] [/R=c] [/E=c] [/S]",
    L"text: the text split\n"
    QOR_READ_PATTERN,
    QOR_READ_ERRORS
};

// The options move the start of the pattern: it follows table and entry, with /F table, entry and
// field, and with /C table and field. With /C the second word is thus a field and not an entry.
// The entry number counts the addressable entries, which are fewer while the table is ranged.
constexpr SArgumentHelp kReadTabHelp {
    L"READTAB table entry target... | READTAB table entry field target... /F | READTAB table field target... /C",
    L"table: a TABLE item\n"
    L"entry: the index of the entry among the addressable entries; its whole text is split\n"
    L"field: /F, the field of the entry whose cell is split; /C, the field whose definition is split\n"
    QOR_READ_PATTERN L"\n"
    L"/F: splits one cell of the entry\n"
    L"/C: splits the definition of a field",
    QOR_READ_ERRORS L"\n"
    L"57: no such field\n"
    L"64: no TABLE item of that name\n"
    L"65: entry is no integer or out of range"
};

// The command takes exactly eight words, the variable with the event text and seven receivers, so
// 2 means fewer and 3 more. The text is taken by the length in front of it and not by a separator,
// so it may contain the characters that part the numbers.
constexpr SArgumentHelp kParseCellHelp {
    L"PARSECELLMESSAGE message entry field code length text number rest",
    L"message: the variable holding the cell event text\n"
    L"entry: receives the first number\n"
    L"field: receives the second number\n"
    L"code: receives the third number\n"
    L"length: receives the length of the text\n"
    L"text: receives the text of that length\n"
    L"number: receives the number after the text\n"
    L"rest: receives the rest of the event text",
    L"2: fewer than eight words\n"
    L"3: more than eight words\n"
    L"391: the text does not have the layout"
};
// The form follows from the number of words: one, three or seven. The codes 65 and 66 name the
// place of the word, so their meaning changes with the form: the second word is a rate in one and
// the XML item in the other. At a rate of 1000 Hz a length of 5000 samples is a signal of 5
// seconds.
constexpr SArgumentHelp kSegmentHelp {
    L"SEGMENT range [/S] | SEGMENT range rate length [/S] | "
    L"SEGMENT range xmlfile rateattribute tag nameattribute beginattribute lengthattribute [/S]",
    L"range: the range text; alone, against the current sound file; the result is begin, end and length in "
    L"samples\n"
    L"rate[Hz]: the sample rate the range is read at, above 0\n"
    L"length[samples]: the length of the whole signal, above 0\n"
    L"xmlfile: an XML FILE item; its current element holds the rate\n"
    L"rateattribute: the attribute of the current element that holds the rate\n"
    L"tag: the tag of the elements one level down that name segments\n"
    L"nameattribute: the attribute that holds a segment's name\n"
    L"beginattribute[samples]: the attribute that holds a segment's begin\n"
    L"lengthattribute[samples]: the attribute that holds a segment's length\n"
    L"/S: an ill-formed range gives 306",
    L"2: fewer than seven words in the XML form\n"
    L"3: more than seven words\n"
    L"64: the range could not be read\n"
    L"65: rate is no number above 0, or xmlfile is no XML FILE item\n"
    L"66: length is no integer above 0, or the rate attribute is no number above 0\n"
    L"204: no current sound file could be attached\n"
    L"243: the range is not a range of the current sound file\n"
    L"306: /S: the range is ill-formed"
};

// The sound file itself is changed: what lies outside the range is cut off. For a range of no
// length at frame 500 the first 500 frames are kept, so the result is 500 and not 0.
constexpr SArgumentHelp kSfTruncateHelp {
    L"SFTRUNCATE range",
    L"range: the range of the current sound file that is kept; a range of no length keeps the start up to "
    L"its end; the result is the new frame count",
    L"2: no range\n"
    L"64: the range could not be read\n"
    L"193: the file could not be truncated\n"
    L"204: no current sound file could be attached"
};

// Shared by the dialog and the command without a dialog, which read the same 13 words by position;
// option4 comes after size, not after option3. A word that is no number can hold a place:
// PRINTSETTINGS * * * 0 sets the orientation to portrait and leaves the three options before it.
// width and height count only for the custom sizes 3 to 5.
#define QOR_PRINT_SETTINGS                                                                               \
    L"option1=1: the first print option, an integer\n"                                                   \
    L"option2=1: the second print option, an integer\n"                                                  \
    L"option3=1: the third print option, an integer\n"                                                   \
    L"orientation=1: the orientation {0: portrait; 1: landscape}\n"                                      \
    L"size=0: the size of the printout {0: full page; 1: half page; 2: quarter page; 3: custom width; "   \
    L"4: custom height; 5: custom width and height}\n"                                                   \
    L"option4=2: the fourth print option, an integer\n"                                                  \
    L"left[cm]=1: the left margin\n"                                                                     \
    L"right[cm]=1: the right margin\n"                                                                   \
    L"top[cm]=1: the top margin\n"                                                                       \
    L"bottom[cm]=1: the bottom margin\n"                                                                 \
    L"width[cm]=20: the custom width\n"                                                                  \
    L"height[cm]=15: the custom height\n"                                                                \
    L"printer: the printer; empty for the default printer, a name ending in .pdf writes a PDF file; a "  \
    L"word that is no number leaves a number setting; the result is the 13 settings"

// Code 1 covers both a cancelled dialog and one that cannot be shown, so a caller cannot tell them
// apart; in both cases the settings stay as they were. The call form and the shared text have to
// list the settings in the same order.
constexpr SArgumentHelp kPrintDialogHelp {
    L"PRINTDIALOG [option1 option2 option3 orientation size option4 left right top bottom width height printer]",
    QOR_PRINT_SETTINGS,
    L"1: the dialog was cancelled or cannot be shown; the settings stay"
};

// A null code text: a word that is no number leaves its setting instead of failing, so a wrong
// word shows only in the result, which gives all 13 settings. Compare that result with the words
// to see what was taken.
constexpr SArgumentHelp kPrintSettingsHelp {
    L"PRINTSETTINGS [option1 option2 option3 orientation size option4 left right top bottom width height "
    L"printer]",
    QOR_PRINT_SETTINGS,
    nullptr
};

// The code tells which word is wrong: 64 for the first number and one more for each later one, so
// the 30th gives 93. From the 31st on it is always 4 and the place is lost. /S turns failures into
// warnings, /T leaves out 0 and 1, and /N puts the words in brackets after the number.
constexpr SArgumentHelp kSpellHelp {
    L"SPELL number... [/V] [/S] [/T] [/A] [/Z] [/N]",
    L"number: a whole number of 0 or more, spelled as e.g. one hundred twenty-three; the words of the "
    L"numbers are joined by blanks\n"
    L"/V: the words name variables that hold the numbers\n"
    L"/S: failures are warnings\n"
    L"/T: leaves out numbers below 2\n"
    L"/A: appends a blank to the result\n"
    L"/Z: spells 0 as no\n"
    L"/N: gives each number followed by its words in brackets",
    L"4: the 31st or a later number is no integer\n"
    L"64: the first number is no integer; 65 the second, and so on up to the 30th\n"
    L"393: a number is negative"
};
// start is excluded, so a loop passes the entry found last as the next start and ends at 194. An
// empty pattern is not a match for everything: it finds the non-empty cells only. To set case,
// tagged has to be given as well, since the words are positional.
constexpr SArgumentHelp kFindHelp {
    L"FIND table start field [pattern [tagged [case]]]",
    L"table: a TABLE item\n"
    L"start: the entry after which the search begins; * or empty from the first entry\n"
    L"field: the field searched; tables that are not extended have field 0 only\n"
    L"pattern: a wildcard pattern with * and ?; empty matches every non-empty cell; the result is the "
    L"entry found\n"
    L"tagged=off: on searches tagged entries only\n"
    L"case=off: on makes case count",
    L"64: no TABLE item of that name\n"
    L"65: start is no integer\n"
    L"66: field is not a field of the table\n"
    L"194: no entry matches"
};

// Two kinds look alike and run in opposite directions: with the cell ab and the pattern cabd,
// substring matches because the cell occurs in the pattern, and xsubstring does not. The codes
// differ from those of FIND: a missing table is 440 and not 64, a wrong field 57 and not 66. /T
// changes the tags of the table, except with find, where it only limits the search.
constexpr SArgumentHelp kQueryHelp {
    L"QUERY table start field [pattern] [/M=kind] [/I] [/T] | QUERY table start condition... /M=find [/T]",
    L"table: a TABLE item\n"
    L"start: the entry after which the search begins; * or empty from the first entry\n"
    L"field: the field searched; tables that are not extended have field 0 only\n"
    L"pattern: the pattern; the result is the entry found; 0 and no result for a table without entries\n"
    L"condition: /M=find, the words field, field:op or field:op:value, joined by combiner words; the "
    L"result is the first entry that satisfies them\n"
    L"/M: /M=kind, how the pattern matches, a prefix of a word {wildcard: * and ?, the default; substring: "
    L"the cell occurs in the pattern; full: the cell equals the pattern; regular: an extended regular "
    L"expression; regexp: as regular; xwildcard: the cell, as a wildcard pattern, matches the pattern; "
    L"xsubstring: the pattern occurs in the cell; find: conditions}\n"
    L"/I: case does not count\n"
    L"/T: tags the matching entries after start and untags the others, giving their count; with find, "
    L"searches tagged entries only\n"
    L"/N: accepted; no effect\n"
    L"/A: accepted; no effect",
    L"3: more than four words without /M=find\n"
    L"5: /M names no kind\n"
    L"57: field is not a field of the table\n"
    L"65: start is no integer\n"
    L"194: no entry matches, or the conditions are malformed\n"
    L"440: no TABLE item of that name"
};

// clear and indices together decide what happens. TAGS T on 1,3 leaves only the entries 1 and 3
// tagged; with off they are added to the tags already there. The result is a count when indices
// are given and a list of indices when not. Even a call that only asks makes the table not ranged.
constexpr SArgumentHelp kTagsHelp {
    L"TAGS table clear [indices]",
    L"table: a TABLE item; it is made not ranged\n"
    L"clear: on clears every tag; without indices after the tagged entries are given, with indices before "
    L"they are tagged\n"
    L"indices: the entry indices to tag, separated by blanks, commas or semicolons; the result is how many "
    L"were tagged; without them, the result is the tagged entries' indices joined by commas",
    L"64: no TABLE item of that name"
};

// CmdPosition returns 0 on every path, hence the null code text: an empty result is the only sign
// of a failure. An integer is not kept as a name, so POSITION file 7 stores the element under a
// new name, and the result has to be used from then on.
constexpr SArgumentHelp kPositionHelp {
    L"POSITION file [name]",
    L"file: an XML FILE item; its current element is stored; the result is the position's name, empty "
    L"when the file is no XML FILE item or nothing was stored\n"
    L"name=*: the name of the position; * or an integer makes a new name",
    nullptr
};

// Without /F the command moves the current element, with /F it only reads and goes back to the
// element that was current. With /F the number of words decides: up to two for one position, three
// or four for a table. With three, the references replace the position names in their field.
// CmdIref counts the file as the first argument, so 65 to 67 mean the words after it.
constexpr SArgumentHelp kIrefHelp {
    L"IREF file reference [/A=attribute] [/B=base] [/N] [/D] [/I] | IREF file [position] /F [/A] [/B] [/D] "
    L"[/I] | IREF file table positionfield [referencefield] /F [/T] [/D]",
    L"file: an XML FILE item\n"
    L"reference: selects the element of an internal reference, or else of a position name; the result is "
    L"0 or the code; * or empty does nothing\n"
    L"position: /F, the position whose element's reference is given; * or none, the current element\n"
    L"table: /F, a TABLE item whose entries hold position names\n"
    L"positionfield: the field of the position names\n"
    L"referencefield=positionfield: the field that receives the references; the result is how many were "
    L"written\n"
    L"/B: /B=base, the element the references are relative to\n"
    L"/F: formats references of positions instead of selecting\n"
    L"/A: /A=attribute, the identifying attribute, ID by default\n"
    L"/T: /F with a table, only the tagged entries\n"
    L"/S: accepted; no effect\n"
    L"/I: failures of the file and of formatting are warnings\n"
    L"/D: drops the positions used\n"
    L"/N: selecting, case does not count",
    L"2: no file, or no reference without /F\n"
    L"3: five or more words with /F\n"
    L"64: file is no XML FILE item\n"
    L"65: /F: no such position\n"
    L"66: no table or no such position field\n"
    L"67: no such reference field\n"
    L"289: the reference could not be formatted\n"
    L"290: the reference and the position name select no element\n"
    L"291: no FILE item of that name"
};
// Each option asks one question, and a name that is unknown gives an empty text or 0, so there are
// no codes. Without an option an item comes before code of the same name; /I and /C ask for one of
// the two alone. With /T the word is no name to look up but the place where the list of frames
// stops.
constexpr SArgumentHelp kCheckitHelp {
    L"CHECKIT name [/E | /I | /C | /V | /F | /S] | CHECKIT limit /T",
    L"name: the name asked about; without an option, the item's kind, else the code's type, else empty\n"
    L"limit: /T, the number of frames, or the name of the macro at which the stack stops\n"
    L"/E: 1 when name runs as a command: an item that runs as one, a macro the caller may call, or a "
    L"built-in command; else 0\n"
    L"/I: the kind of the item of that name, empty when none\n"
    L"/C: the type of the macro, else of the SPU code, of that name\n"
    L"/V: 1 when the code of that name may be called from the calling macro, else 0\n"
    L"/F: the source file of the code of that name\n"
    L"/S: the style of the code of that name\n"
    L"/T: the shell's name and, innermost first, ; macro:line of each frame of the call stack",
    nullptr
};

// Two kinds of word share one place, an item name or a store; a store can be shortened, so G
// stands for GLOBAL. MACRO and INSTANCE need a running macro or a current instance, and their
// absence gives the same 64 as an unknown word.
constexpr SArgumentHelp kAttributesHelp {
    L"ATTRIBUTES item | ATTRIBUTES store",
    L"item: an item; the result is its kind's attribute keywords, each after !, and names it adds\n"
    L"store: a variable store, a prefix of a word or its index; the result is its variable names {GLOBAL: "
    L"the global variables; SHELL: the shell's variables; MACRO: the current macro's local variables; "
    L"INSTANCE: the members of the current instance}",
    L"64: neither an item nor a store, or no macro or instance for MACRO or INSTANCE"
};

// An unknown category is no error: it gives the category words, so a misspelled one looks like a
// successful call. The result changes its kind with the table, from the words themselves to their
// count. To name a table for the category words, * has to stand in the first place.
constexpr SArgumentHelp kQorConstantsHelp {
    L"QORCONSTANTS [category [table]]",
    L"category=*: the category, a word or its index; * or an unknown word gives the category words "
    L"{LOAD: LOAD's kinds; NEW: the item kinds; LIST: LIST's kinds; MSG: MSG's sub-commands; SPUMODE: SPU "
    L"states; WINDOWMODE: window states; COLORS: colours; WINDOWSTYLE: show states; ICONS: display "
    L"templates; WINDOWCOMMANDS: MENU sub-commands; DIALOGCONTROLS: dialog control types; DIALOGCOMMAND: "
    L"dialog control properties; VALUE: VALUE sub-commands; WAVE: WAVE sub-commands; TABLE: TABLE "
    L"sub-commands; FILE: FILE sub-commands; IP: IP sub-commands; INSTANCE: INSTANCE sub-commands; "
    L"DDECONV: DDECONV sub-commands; DDEFORMATS: DDE formats; SWITCH: off and on; SORTDIR: sort "
    L"directions; DISPLAY: DISPLAY sub-commands; GRAPHTYPE: graph types; GRAPH: GRAPH sub-commands; "
    L"XLABELMODE: label positions; YLABELMODE: label positions; ZLABELMODE: z label positions; GRIDMODE: "
    L"frame modes; SCALETYPE: scale label columns; CURSORMODE: cursor modes; CURSORSTYLE: cursor kinds; "
    L"PLAYCURSORSTYLE: play cursor styles; DRAWSTYLE: draw styles; DRAWSYMBOL: draw symbols; LINESTYLE: "
    L"line styles; FONTS: installed fonts; DCOM: DCOM sub-commands; NAMETYPES: NAME's kinds; BITMAPS: "
    L"picture names; BUTTONS: toolbar button names; COMMANDS: the command words}\n"
    L"table: a TABLE item that receives one word per entry, its old entries deleted first; the result "
    L"is then the entry count, else the words separated by blanks",
    L"264: the table cannot grow"
};

// Without /S the command returns before the request is done, and the tag is what links the later
// event to it. /S means waiting here, not a softer failure as in TRIM or STRCHR. In a PUT table
// the param cell is looked at first, so an entry with both param and file becomes a form field and
// its file is not sent.
constexpr SArgumentHelp kRestHelp {
    L"REST tag GET url [file] [/S] | REST tag PUT url multipart/form-data table [/S]",
    L"tag: the tag of the request, passed back with its RESTRESULT or RESTEXCEPTION event\n"
    L"method: the second word {GET: fetches url; PUT: uploads the parts of table}\n"
    L"url: the address\n"
    L"file: GET, the file that receives the body byte for byte; without it the body comes with the event "
    L"as text, and a body that is not text (by its content type or character set, a NUL, bytes that are "
    L"not UTF-8) gives RESTEXCEPTION\n"
    L"table: PUT, a TABLE item of three fields name, param and file; a non-empty param makes a form field, "
    L"else a non-empty file a file part\n"
    L"/S: waits for the request; its event arrives before the command returns",
    L"1: out of storage\n"
    L"2: fewer than three words, or PUT with fewer than five\n"
    L"9: the request could not be started\n"
    L"46: PUT: a file part is a folder\n"
    L"52: PUT: a file part cannot be opened\n"
    L"64: tag is empty\n"
    L"66: url is not a valid address\n"
    L"67: GET: file cannot be written\n"
    L"68: PUT: no TABLE item of that name\n"
    L"113: PUT: the table does not have three fields\n"
    L"157: the communication layer is not present\n"
    L"381: PUT: the table lacks a field name, param or file\n"
    L"454: the method is neither GET nor PUT\n"
    L"479: PUT: the content type is not multipart/form-data"
};

// MESSAGE is MSG by another name: the same arguments and codes.
constexpr SArgumentHelp kMessageHelp {
    L"MESSAGE LOOP /N | MESSAGE MAIN [state show x y width height title] | MESSAGE MENU /S | MESSAGE MENU /D | "
    L"MESSAGE MENU title entry... /A | MESSAGE MENU title table /A /T | MESSAGE DESKTOP | MESSAGE EXIT shell | "
    L"MESSAGE RUN shell statement... | MESSAGE LOGFILE [path] | MESSAGE BEEP [frequency duration] /A /E /H /Q /O | "
    L"MESSAGE DEBUG word [arg] | MESSAGE NOMAIN | MESSAGE QUEUE [table]",
    kMsgHelp.arguments,
    kMsgHelp.errors
};

// PARSECELLMSG is PARSECELLMESSAGE by another name.
constexpr SArgumentHelp kParseCellMsgHelp {
    L"PARSECELLMSG message entry field code length text number rest",
    kParseCellHelp.arguments,
    kParseCellHelp.errors
};

// The size is written out and has to grow with each row. Too many rows do not compile, but with
// too few the last elements would have a null word, which the lookups below would then read. The
// rows are in no sorted order, so the lookups go through them from the start; MESSAGE and
// PARSECELLMSG have rows of their own beside the commands they repeat.
constexpr std::array<SCommandHelpRow, 66> kCommandHelp = { {
    { L"INT", L"Evaluates the words as an integer expression and gives the whole-number result.", kIntHelp },
    { L"NUM", L"Evaluates the words as a numeric expression and gives the result as a number.", kNumHelp },
    { L"READVAR", L"Splits the value of a variable into target variables by a pattern of names and separators.",
      kReadVarHelp },
    { L"READSTR", L"Splits a literal text into target variables by a pattern of names and separators.", kReadStrHelp },
    { L"READTAB", L"Splits an entry, a cell or a field definition of a TABLE item into target variables.",
      kReadTabHelp },
    { L"NEW", L"Creates an item of the kind the first word names (TABLE, FILE, VALUE, SPU, DISPLAY, WAVE, ...) and gives its name.",
      kNewHelp },
    { L"DELETE", L"Deletes items of the shell by name (or by the names variables hold, with /V).", kDeleteHelp },
    { L"MSG", L"Runs a message sub-command: the message loop, the main window, log file, beep, queue, exit and others.",
      kMsgHelp },
    { L"FORMAT", L"Formats values with a printf-style format text.", kFormatHelp },
    { L"LENGTH", L"Gives the number of characters of its first argument.", kLengthHelp },
    { L"SUBSTR", L"Gives the part of a text from a start position (0-based) for a number of characters.", kSubstrHelp },
    { L"LOWER", L"Gives the text in lower case.", kLowerHelp },
    { L"UPPER", L"Gives the text in upper case.", kUpperHelp },
    { L"PWD", L"Gives the current folder, or changes it to the folder named.", kPwdHelp },
    { L"KEYWORD", L"Gives the position of the first word of a list that begins with a word (/F: equals it); -1 when none.",
      kKeywordHelp },
    { L"SEGMENT", L"Cuts a range of the current sound file into segments by length or by the marks of an XML file.",
      kSegmentHelp },
    { L"WORD", L"Gives the word at an index of the words that follow.", kWordHelp },
    { L"FIND", L"Searches a field of a TABLE item from a start entry for a pattern and gives the entry found.",
      kFindHelp },
    { L"POSITION", L"Stores the current element of an XML file item under a name and gives the name.", kPositionHelp },
    { L"LIST", L"Lists the items of a kind, the shells, compiled code, sound files, classes or sources into a table or text.",
      kListHelp },
    { L"WORDS", L"Gives the number of words of its arguments.", kWordsHelp },
    { L"TAGS", L"Lists the tagged entries of a TABLE item, or tags entries by their indices, clearing the tags first when asked.",
      kTagsHelp },
    { L"DRIVE", L"Reports the file system that holds a path, with its sizes; alone, lists the mount points.",
      kDriveHelp },
    { L"READ", L"Reads the next line of a FILE item and splits it into target variables.", kReadHelp },
    { L"WRITE", L"Appends its words, or values by a format text, to a text FILE item.", kWriteHelp },
    { L"WRITELOG", L"Appends its words, or values by a format text, as a line to the log of the main window.",
      kWriteLogHelp },
    { L"LOAD", L"Loads a sound file (opening it as the current sound file) or a source file of macros.", kLoadHelp },
    { L"UNLOAD", L"Closes a sound file or unloads the macros of a source file.", kUnloadHelp },
    { L"SYSTEM", L"Runs a program and waits for it, or runs a sub-command: EDIT, OPEN, HELP, MKDIR, RMDIR.",
      kSystemHelp },
    { L"SYSTEMX", L"As SYSTEM, but starts the program without waiting for it.", kSystemXHelp },
    { L"TIME", L"Gives the local date and time; with any argument, the minutes since 3 January 1970, local time.",
      kTimeHelp },
    { L"TSET", L"As TIME, and sets the shell's timer stamp first.", kTsetHelp },
    { L"TGET", L"Gives the seconds since the last TSET; /M in milliseconds.", kTgetHelp },
    { L"UNIQUE", L"Gives a file name that does not exist yet in a folder.", kUniqueHelp },
    { L"MESSAGE", L"The same as MSG.", kMessageHelp },
    { L"SYSINFO", L"Gives the process id, the computer and user names and the operating system's name and release.",
      kSysinfoHelp },
    { L"TRANSLATE", L"Replaces texts in a text, a variable or a table entry by pairs of from and to texts.",
      kTranslateHelp },
    { L"SFTRUNCATE", L"Truncates the current sound file to a range.", kSfTruncateHelp },
    { L"PRINTDIALOG", L"Shows the print dialog of graphs (printer or PDF file, orientation, margins).",
      kPrintDialogHelp },
    { L"QORCONSTANTS", L"Lists the keywords of a category of the language (item kinds, commands, colours, ...).",
      kQorConstantsHelp },
    { L"PRINTSETTINGS", L"Gives or sets the print settings of graphs without a dialog.", kPrintSettingsHelp },
    { L"ENV", L"Gives the value of an environment variable of the process.", kEnvHelp },
    { L"REVERSE", L"Gives the text with its characters in reverse order.", kReverseHelp },
    { L"EVAL", L"Evaluates a numeric expression of the evaluator (matrices, built-in functions, items).", kEvalHelp },
    { L"INTERPRET", L"Runs the text of a variable as a statement.", kInterpretHelp },
    { L"IREF", L"Translates between element positions of an XML file item and their internal references.", kIrefHelp },
    { L"NAME", L"Checks whether a text is a valid name of a kind, or repairs it into one.", kNameHelp },
    { L"EMSG", L"Gives the message text of a result code, or fills a TABLE item with every code and its text.",
      kEmsgHelp },
    { L"INTCHECK", L"As INT; words that are no expression give 299 (\"string is not an expression\").", kIntCheckHelp },
    { L"NUMCHECK", L"As NUM; words that are no expression give 299 (\"string is not an expression\").", kNumCheckHelp },
    { L"EVALCHECK", L"As EVAL; an expression without result gives 299 (\"string is not an expression\").",
      kEvalCheckHelp },
    { L"LINELENGTH", L"Gives the length of all its arguments joined into one line.", kLineLengthHelp },
    { L"ARG", L"Reads the arguments of a macro call into variables, with options, defaults and checks.", kArgHelp },
    { L"TOKEN", L"Gives the token at an index of a text split at delimiter characters.", kTokenHelp },
    { L"QUOTE", L"Gives its words quoted as one text, or each word quoted (/E).", kQuoteHelp },
    { L"TRIM", L"Gives the words with leading and trailing blanks or chosen characters removed.", kTrimHelp },
    { L"SYSTEMCALL", L"As SYSTEM, with its failures reported as warnings.", kSystemCallHelp },
    { L"SYSTEMCALLX", L"As SYSTEMX, with its failures reported as warnings.", kSystemCallXHelp },
    { L"PARSECELLMESSAGE", L"Takes the text of a table-cell event apart into seven variables.", kParseCellHelp },
    { L"PARSECELLMSG", L"The same as PARSECELLMESSAGE.", kParseCellMsgHelp },
    { L"SPELL", L"Spells whole numbers in English words.", kSpellHelp },
    { L"STRCHR", L"Gives the position of the first (or, with /R, last) character of a set in a text; -1 when none.",
      kStrchrHelp },
    { L"QUERY", L"Searches a TABLE item by a pattern or by conditions on its fields.", kQueryHelp },
    { L"ATTRIBUTES", L"Lists the attribute keywords of an item, or the variables of the global, shell, macro or instance store.",
      kAttributesHelp },
    { L"CHECKIT", L"Tells whether and what a name is (item, command, variable, macro), or gives the macro call stack.",
      kCheckitHelp },
    { L"REST", L"Sends an HTTP request (GET into a file or variable, PUT of a table as multipart form) and reports its result.",
      kRestHelp },
} };
// clang-format on

#undef QOR_FORMAT_ERRORS
#undef QOR_FORMAT_TEXT
#undef QOR_JOINED
#undef QOR_SYSTEM_ARGUMENTS
#undef QOR_SYSTEM_WAIT_ARG
#undef QOR_SYSTEM_START_ARG
#undef QOR_SYSTEM_START_ERRORS
#undef QOR_SYSTEM_FOLDER_ERRORS
#undef QOR_SYSTEM_FOLDER_WARNINGS
#undef QOR_SYSTEM_EDIT_ERRORS
#undef QOR_READ_PATTERN
#undef QOR_READ_ERRORS
#undef QOR_PRINT_SETTINGS

} // namespace

// Gives a pointer to a literal of the table, which stays valid for the whole run and must not be
// freed. The word has to match a row exactly: msg or MS does not find MSG, so shortening or a
// change of case has to be dealt with before the call.
const wchar_t* GetCommandDescription(std::wstring_view word)
{
    // The comparison makes a view of row.word each time and so needs its terminating NUL; word
    // itself is a view and need not have one. A word that stood in two rows would give the first.
    for (const SCommandHelpRow& row : kCommandHelp)
        if (word == row.word)
            return row.text;
    // Null is the answer for an unknown word and for an empty one, so a caller has to test it
    // before use.
    return nullptr;
}

// Searches as GetCommandDescription does, but gives the address of the help inside the row, which
// is valid because kCommandHelp has static storage. Not null means that the command is known, not
// that it has arguments: for SYSINFO the help is found, and its argument and code texts are null.
const SArgumentHelp* GetCommandArgumentHelp(std::wstring_view word)
{
    // The loop variable has to be a reference: with a copy of the row, the address returned below
    // would point to an object that is gone after the call.
    for (const SCommandHelpRow& row : kCommandHelp)
        if (word == row.word)
            return &row.help;
    // Reached for the same words for which GetCommandDescription gives null, since both search the
    // same rows by the same comparison.
    return nullptr;
}

} // namespace qor
