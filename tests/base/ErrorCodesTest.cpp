/*
 * Tests the numeric error codes: their texts, their division into warnings and errors, and the
 * mappings from Windows errors, errno values and file exception causes. Bit 0x8000 marks a code as
 * soft, which makes it a warning but leaves its text the same. The last part tests the box for
 * internal errors, which depends on a switch that outlives a single test. A headless prompt
 * answers in the user's place there and counts the questions.
 */
#include "base/codes/ErrorCodes.h"

#include <cerrno>
#include <cwchar>
#include <gtest/gtest.h>

#include "platform/UserPrompt.h"

namespace qor {
namespace {

// The texts in this file are compared character by character, so their spelling must match the
// table exactly.
const wchar_t* const kCodeZeroText
    = L"The error code 0 does not indicate an error having occured. Usually, it even "
      L"indicates an error not having occured.";
// The answer for codes outside the table, whose last entry is 479.
const wchar_t* const kUnknownText = L"Unknown or invalid numerical error code.";

struct TextRow {
    int code;
    const wchar_t* text;
};

TEST(ErrorCodesTest, MessageTextsByCode)
{
    // The rows take in both ends of the table, codes beyond it, and codes with higher bits set.
    // Only the low 15 bits choose the text: 0x10000 + 47 reads as 47, and -1 leaves 0x7fff, which
    // is unknown.
    const TextRow rows[] = {
        { 0, kCodeZeroText },
        { 1, L"general memory allocation error" },
        { 27, L"\"|\" expected" },
        { 35, L"dot expression expected (\"*\", \"/\" or \"%\")" },
        { 91, L"twenty-eigth argument is invalid" },
        { 265, L"cannot create unique name (please consult the QOr support)" },
        { 325, L"there are now rows in this table" },
        { 392,
            L"namespace for automatically generated segment names is exhausted for your chosen index length "
            L"(e.g. if you chose an index length of 2, you can generate at most 100 segments with names "
            L"ranging from \"prefix.00\" to \"prefix.99\")." },
        { 401, L"ZFileDecode failed - bad or currupt file" },
        { 445, L"SFIO transfer failed (no reason given)" },
        { 479, L"The specified content-type is unsupported" },
        { 480, kUnknownText },
        { 0x7fff, kUnknownText },
        { -1, kUnknownText },
        // The soft variant reads like the code in its low 15 bits.
        { 0x8000, kCodeZeroText },
        { 0x8000 + 46, L"file not found" },
        { 0x8000 + 479, L"The specified content-type is unsupported" },
        { 0x8000 + 480, kUnknownText },
        { 0x10000 + 47,
            L"Access denied. The file may be write-protected, you may have insufficient privileges, or "
            L"another "
            L"application may be accessing the file while we need exclusive access." },
    };
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_STREQ(GetErrorMessageText(row.code), row.text);
        // Starts with other content to show that the call replaces the string instead of adding to
        // it.
        std::wstring text = L"old";
        EXPECT_EQ(GetErrorText(row.code, text), row.text);
        EXPECT_EQ(text, row.text);
    }
}

TEST(ErrorCodesTest, EveryTableCodeHasItsOwnText)
{
    // Guards against gaps in the table: a code without an entry would give an empty text or one of
    // the two general ones. Two codes with the same text would not be noticed.
    for (int code = 1; code <= 479; ++code) {
        SCOPED_TRACE(code);
        const wchar_t* text = GetErrorMessageText(code);
        ASSERT_NE(text, nullptr);
        EXPECT_GT(std::wcslen(text), 0u);
        EXPECT_STRNE(text, kUnknownText);
        EXPECT_STRNE(text, kCodeZeroText);
    }
}

struct ClassRow {
    int code;
    bool warning;
};

TEST(ErrorCodesTest, WarningClassification)
{
    // A code is a warning either because it is one of certain numbers or because its soft bit is
    // set. So 130 is an error, while 0x8000 + 130 is a warning. An unknown code such as 480 counts
    // as an error until it is marked soft.
    const ClassRow rows[] = {
        { 0, true },
        { 129, true },
        { 136, true },
        { 194, true },
        { 280, true },
        { 281, true },
        { 290, true },
        { 292, true },
        { 297, true },
        { 299, true },
        { 301, true },
        { 304, true },
        { 305, true },
        { 306, true },
        { 318, true },
        { 456, true },
        { 464, true },
        { 1, false },
        { 46, false },
        { 128, false },
        { 130, false },
        { 195, false },
        { 300, false },
        { 457, false },
        { 479, false },
        { 480, false },
        { 0x8000, true },
        { 0x8000 + 46, true },
        { 0x8000 + 130, true },
        { 0x8000 + 480, true },
    };
    for (const ClassRow& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(IsWarningCode(row.code), row.warning);
        // The two functions must be exact opposites, so that no code is both or neither.
        EXPECT_EQ(IsErrorCode(row.code), !row.warning);
    }
}

// defaultCode is what the caller wants back for an error number that is not listed.
struct MapRow {
    unsigned error;
    bool soft;
    int defaultCode;
    int code;
};

TEST(ErrorCodesTest, SoftMarksOnlyNonzeroCodes)
{
    // Zero means no error and must stay zero, or a success would turn into a nonzero code.
    EXPECT_EQ(Soft(0), 0);
    EXPECT_EQ(Soft(kNoSuchItem), 347 | 0x8000);
    // With false as second argument the code comes back unmarked, so callers can pass a flag on
    // without testing it.
    EXPECT_EQ(Soft(kNoSuchItem, false), 347);
    // Marking twice equals marking once: the bit is set, not added. Adding 0x8000 again would
    // carry out of that bit.
    EXPECT_EQ(Soft(Soft(kNotFound)), 194 | 0x8000);
    EXPECT_TRUE(IsWarningCode(Soft(kTooFewArguments)));
    EXPECT_FALSE(IsErrorCode(Soft(kTooFewArguments)));
    EXPECT_TRUE(IsErrorCode(kTooFewArguments));
    // The names read as their texts.
    EXPECT_STREQ(GetErrorMessageText(kNoSuchItem), L"no such item");
    EXPECT_STREQ(GetErrorMessageText(kNotSupported), L"not (yet) supported");
    EXPECT_STREQ(GetErrorMessageText(kBadArgument1), L"first argument or sub-command is invalid");
}

TEST(ErrorCodesTest, MapWin32Error)
{
    // The soft mark is applied after the lookup and so also to the default: 9999 with default 247
    // gives 0x8000 + 247. Error 0 has no special meaning here and gives the default as well, in
    // its row 358.
    const MapRow rows[] = {
        { 2, false, 247, 46 }, { 3, false, 247, 410 }, { 5, false, 247, 47 }, { 15, false, 247, 413 },
        { 19, false, 247, 388 }, { 20, false, 247, 414 }, { 21, false, 247, 48 }, { 32, false, 247, 49 },
        { 33, false, 247, 387 }, { 36, false, 247, 386 }, { 38, false, 247, 50 }, { 50, false, 247, 251 },
        { 53, false, 247, 411 }, { 55, false, 247, 412 }, { 65, false, 247, 390 }, { 80, false, 247, 51 },
        { 110, false, 247, 52 }, { 112, false, 247, 53 }, { 123, false, 247, 54 }, { 160, false, 247, 4 },
        { 167, false, 247, 389 }, { 170, false, 247, 55 }, { 234, false, 247, 250 },
        { 1200, false, 247, 248 }, { 1201, false, 247, 249 }, { 1203, false, 247, 415 },
        { 1222, false, 247, 252 }, { 2250, false, 247, 416 }, { 2, true, 247, 0x8000 + 46 },
        { 9999, false, 247, 247 }, { 9999, true, 247, 0x8000 + 247 }, { 0, false, 358, 358 },
        { 4, false, 56, 56 }, // ERROR_TOO_MANY_OPEN_FILES is not among the listed numbers
    };
    for (const MapRow& row : rows) {
        SCOPED_TRACE(row.error);
        EXPECT_EQ(MapWin32Error(row.error, row.soft, row.defaultCode), row.code);
    }
}

// These rows hold no default; the errno test passes 56 for all of them.
struct ErrnoRow {
    int error;
    bool soft;
    int code;
};

TEST(ErrorCodesTest, MapErrnoLikeTheCorrespondingWindowsError)
{
    // The codes agree with those of the matching Windows errors in the test above: ENOENT gives 46
    // like error 2, ENOTDIR 410 like error 3, and EACCES and EPERM both 47 like error 5.
    const ErrnoRow rows[] = {
        { ENOENT, false, 46 },
        { ENOTDIR, false, 410 },
        { EACCES, false, 47 },
        { EPERM, false, 47 },
        { EROFS, false, 388 },
        { ENOMEDIUM, false, 48 },
        { ETXTBSY, false, 49 },
        { ENOTSUP, false, 251 },
        { ENODEV, false, 412 },
        { EEXIST, false, 51 },
        { ENOSPC, false, 53 },
        { EDQUOT, false, 53 },
        { ENOLCK, false, 389 },
        { EBUSY, false, 55 },
        { ENETDOWN, false, 252 },
        { ENOTCONN, false, 416 },
        { ENOENT, true, 0x8000 + 46 },
        // No listed Windows error stands for these: the caller's default.
        { EMFILE, false, 56 },
        { ENOMEM, false, 56 },
        { EINVAL, false, 56 },
        { 0, false, 56 },
        { EMFILE, true, 0x8000 + 56 },
    };
    for (const ErrnoRow& row : rows) {
        SCOPED_TRACE(row.error);
        // 56 is none of the listed results, so a row that gives it can only have come from the
        // default.
        EXPECT_EQ(MapErrno(row.error, row.soft, 56), row.code);
    }
}

struct CauseRow {
    FileExceptionCause cause;
    int code;
};

TEST(ErrorCodesTest, MapFileExceptionCause)
{
    using C = FileExceptionCause;
    // Several causes share a code, so the cause cannot be recovered from it: 48 stands for too
    // many open files, a bad seek and a hardware error alike. Causes without a code of their own
    // give 278.
    const CauseRow rows[] = {
        { C::none, 278 },
        { C::genericException, 278 },
        { C::fileNotFound, 46 },
        { C::badPath, 279 },
        { C::tooManyOpenFiles, 48 },
        { C::accessDenied, 47 },
        { C::invalidFile, 278 },
        { C::removeCurrentDir, 278 },
        { C::directoryFull, 53 },
        { C::badSeek, 48 },
        { C::hardIO, 48 },
        { C::sharingViolation, 49 },
        { C::lockViolation, 387 },
        { C::diskFull, 53 },
        { C::endOfFile, 50 },
    };
    for (const CauseRow& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.cause));
        EXPECT_EQ(MapFileExceptionCause(row.cause), row.code);
    }
}

TEST(ErrorCodesTest, FileExceptionCodesFromErrno)
{
    // This way goes through two steps, errno to cause and cause to code, and differs from MapErrno
    // in places. ENOTDIR gives 279 here and 410 there, ENOLCK 387 instead of 389, and EMFILE has a
    // code here where MapErrno falls back on the default. The two are not interchangeable.
    const ErrnoRow rows[] = {
        { ENOENT, false, 46 },
        { ENOTDIR, false, 279 },
        { EMFILE, false, 48 },
        { EACCES, false, 47 },
        { EIO, false, 48 },
        { ENOSPC, false, 53 },
        { ETXTBSY, false, 49 },
        { EWOULDBLOCK, false, 49 },
        { ENOLCK, false, 387 },
        { EINVAL, false, 278 },
    };
    for (const ErrnoRow& row : rows) {
        SCOPED_TRACE(row.error);
        EXPECT_EQ(MapFileExceptionCause(FileExceptionCauseFromErrno(row.error)), row.code);
    }
}

// Routes the boxes to a headless prompt with a fixed answer and leaves the switch off.
class RuntimeErrorReportTest : public ::testing::Test {
protected:
    // Install hands back the prompt that was active, which TearDown needs to restore it.
    void SetUp() override { m_previous = UserPrompt::Install(&m_prompt); }
    void TearDown() override
    {
        // The switch keeps its value between tests, and SwitchOffShowsNothing expects to find it
        // off. Resetting it here makes the tests independent of their order.
        SetReportRuntimeErrors(false);
        UserPrompt::Install(m_previous);
    }

    HeadlessPrompt m_prompt;
    UserPrompt* m_previous = nullptr;
};

const wchar_t* const kBoxText
    = L"Internal error: CShellItem T1 decomposing while locked. Answering \"No\" will suppress future "
      L"runtime error reporting.";

TEST_F(RuntimeErrorReportTest, SwitchOffShowsNothing)
{
    // Off from the start: nothing has turned it on yet.
    EXPECT_FALSE(ReportRuntimeErrors());
    // Yes is the answer that keeps reporting on, so the false results below come from the switch
    // and not from the answer.
    m_prompt.ForceAnswer(PromptAnswer::Yes);
    EXPECT_FALSE(ReportRuntimeError(kBoxText));
    EXPECT_EQ(m_prompt.AskedCount(), 0);
    EXPECT_FALSE(ReportRuntimeErrors());
}

TEST_F(RuntimeErrorReportTest, YesKeepsReporting)
{
    m_prompt.ForceAnswer(PromptAnswer::Yes);
    SetReportRuntimeErrors(true);
    EXPECT_TRUE(ReportRuntimeError(kBoxText));
    // This check ends the test on failure, so the request is read only after a question was really
    // asked.
    ASSERT_EQ(m_prompt.AskedCount(), 1);
    const PromptRequest request = m_prompt.LastRequest();
    EXPECT_EQ(request.text, kBoxText);
    EXPECT_EQ(request.buttons, PromptButtons::YesNo);
    EXPECT_EQ(request.icon, PromptIcon::Error);
    EXPECT_TRUE(request.systemModal);
    // Yes leaves the switch on, so the second report asks again and the count goes from 1 to 2.
    EXPECT_TRUE(ReportRuntimeErrors());
    EXPECT_TRUE(ReportRuntimeError(kBoxText));
    EXPECT_EQ(m_prompt.AskedCount(), 2);
}

TEST_F(RuntimeErrorReportTest, NoSuppressesFurtherReports)
{
    m_prompt.ForceAnswer(PromptAnswer::No);
    SetReportRuntimeErrors(true);
    // The result tells that the box was shown, not what was answered: No still gives true here.
    // The answer acts on the next call, which returns false without asking, so the count stays at
    // 1.
    EXPECT_TRUE(ReportRuntimeError(kBoxText));
    EXPECT_FALSE(ReportRuntimeErrors());
    EXPECT_FALSE(ReportRuntimeError(kBoxText));
    EXPECT_EQ(m_prompt.AskedCount(), 1);
}

TEST_F(RuntimeErrorReportTest, UnconditionalBoxShowsWithSwitchOffAndNoStillClearsIt)
{
    m_prompt.ForceAnswer(PromptAnswer::No);
    SetReportRuntimeErrors(false);
    // This function does not consult the switch before asking, but the answer No works on it all
    // the same.
    ShowRuntimeErrorBox(kBoxText);
    EXPECT_EQ(m_prompt.AskedCount(), 1);
    EXPECT_EQ(m_prompt.LastRequest().buttons, PromptButtons::YesNo);
    EXPECT_FALSE(ReportRuntimeErrors());

    // In the first half the switch was off already, so the No could not be seen to do anything.
    // Turning it on first shows that the answer clears it.
    SetReportRuntimeErrors(true);
    ShowRuntimeErrorBox(kBoxText);
    EXPECT_EQ(m_prompt.AskedCount(), 2);
    EXPECT_FALSE(ReportRuntimeErrors());
}

TEST(RuntimeErrorSwitchTest, SuppressSentenceEndsTheBoxTexts)
{
    // The box texts must tell the user what No does, and kBoxText above ends with this same
    // sentence. A change to the constant has to be made there as well.
    EXPECT_STREQ(
        kRuntimeErrorSuppressSentence, L"Answering \"No\" will suppress future runtime error reporting.");
}

} // namespace
} // namespace qor
