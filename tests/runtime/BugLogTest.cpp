/*
 * Checks how an internal fault is reported: a text with time, script position, shell pointer and
 * stack trace is appended to a log file that only its owner can read, and then shown in a message
 * box. The fixture replaces the prompt with a headless one, so the tests can read back what the
 * user would have seen. Further tests cover the report's layout and the stack trace by themselves.
 * The last one goes the whole way from an XML item used without its lock to the log in the user's
 * state folder.
 */
#include "base/codes/BugLog.h"
#include "platform/stacktrace/StackTrace.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/UserPrompt.h"
#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ShellFile.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;

// Overlapping matches count, because the search resumes one character after the last hit: "aa" is
// found twice in "aaa".
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The prompt and the umask belong to the whole process, so TearDown puts both back. The prompt
// must be uninstalled there, since m_prompt dies with the fixture.
class BugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsValid());
        m_prompt.ForceAnswer(PromptAnswer::Ok);
        m_previous = UserPrompt::Install(&m_prompt);
        // With no umask to hide it, the file's mode shows exactly what it was created with.
        m_oldMask = umask(0);
    }
    void TearDown() override
    {
        umask(m_oldMask);
        UserPrompt::Install(m_previous);
    }

    fs::path LogPath() const { return m_dir.Dir() / "qor_xml_bug_log.txt"; }

    test::CScratchFolder m_dir { "buglog" };
    HeadlessPrompt m_prompt;
    UserPrompt* m_previous = nullptr;
    mode_t m_oldMask = 0;
};

TEST_F(BugLogTest, AppendsReportWithStackTraceToAPrivateFile)
{
    const BugLogSource source { L"/home/u/scripts/tags.qor", 7, reinterpret_cast<const void*>(0x1a2b) };
    EXPECT_TRUE(WriteBugLog(source, L"XML document used while unlocked", LogPath().wstring()));

    struct stat info { };
    ASSERT_EQ(stat(LogPath().c_str(), &info), 0);
    // The mode must be exactly 0600. As the umask is 0, any wider mode passed at creation would
    // show here.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string log = ReadFile(LogPath());
    // The time varies, so only its shape is matched, and 0+ accepts whatever zero padding the
    // pointer has. match_continuous ties the match to the start of the log.
    const std::regex head(
        "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} File: /home/u/scripts/tags\\.qor Line: 7 "
        "Shell ID: 0+1A2B XML document used while unlocked\\. Please contact the QOr "
        "development team now if possible\nsStack:start\n");
    EXPECT_TRUE(std::regex_search(log, head, std::regex_constants::match_continuous)) << log;
    const std::string tail = "\nsStack:end";
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    // The first frame named is the caller of the trace, the log writer itself.
    const std::size_t stackStart = log.find("sStack:start\n") + 13;
    // "sStack:start\n" is 13 characters long, so stackStart is the first character of the trace,
    // and the name compared is 16 characters long.
    EXPECT_EQ(log.substr(stackStart, 16), "qor::WriteBugLog") << log;

    ASSERT_EQ(m_prompt.AskedCount(), 1);
    const PromptRequest box = m_prompt.LastRequest();
    const std::wstring report = FromUtf8(log);
    EXPECT_EQ(box.text, L"XMLBugLog! " + report + L" -> msg. logged to file qor_xml_bug_log.txt");
    EXPECT_EQ(box.buttons, PromptButtons::Ok);
    EXPECT_EQ(box.icon, PromptIcon::Error);
    EXPECT_TRUE(box.systemModal);
}

TEST_F(BugLogTest, SecondReportIsAppended)
{
    const BugLogSource source { L"a.qor", 1, nullptr };
    WriteBugLog(source, L"first", LogPath().wstring());
    WriteBugLog(source, L"second", LogPath().wstring());
    const std::string log = ReadFile(LogPath());
    EXPECT_EQ(CountOf(log, "sStack:end"), 2u);
    EXPECT_LT(log.find(" first. Please"), log.find(" second. Please"));
}

TEST_F(BugLogTest, UnopenableFileLosesTheReportButTheUserIsStillTold)
{
    const fs::path missing = m_dir.Dir() / "no-such-folder" / "qor_xml_bug_log.txt";
    // The result is true although nothing could be written, so a caller cannot learn from it
    // whether the log holds the report.
    EXPECT_TRUE(WriteBugLog(BugLogSource {}, L"lost", missing.wstring()));
    EXPECT_FALSE(fs::exists(missing));
    ASSERT_EQ(m_prompt.AskedCount(), 1);
    EXPECT_NE(m_prompt.LastRequest().text.find(L" lost. Please contact"), std::wstring::npos);
}

TEST(BugLogFormatTest, ReportLayout)
{
    // The pointer is printed as 16 upper-case hex digits. The frames already end in a newline and
    // the end mark brings its own, hence the blank line before "sStack:end".
    const BugLogSource source { L"lib.qor", 42, reinterpret_cast<const void*>(0xff) };
    EXPECT_EQ(FormatBugReport(L"2024-01-02 03:04:05", source, L"bad tree", L"f\ng\n"),
        L"2024-01-02 03:04:05 File: lib.qor Line: 42 Shell ID: 00000000000000FF bad tree. Please contact "
        L"the QOr development team now if possible\nsStack:start\nf\ng\n\nsStack:end");
}

// Must stay a real call: if it were inlined, its name could be absent from the trace that the test
// searches.
[[gnu::noinline]] bool TraceFromHelper(std::string& text)
{
    const bool ok = CaptureStackTrace(text);
    asm volatile(""); // keeps the call from becoming a tail call that would hide this frame
    return ok;
}

// Nests depth + 1 frames of itself, so a depth of 40 gives 41 frames, well over the limit of 25.
[[gnu::noinline]] bool TraceFromDepth(int depth, std::string& text)
{
    const bool ok = depth == 0 ? CaptureStackTrace(text) : TraceFromDepth(depth - 1, text);
    asm volatile("");
    return ok;
}

TEST(CaptureStackTraceTest, AppendsCallerFramesWithoutItsOwn)
{
    std::string text = "kept\n";
    ASSERT_TRUE(TraceFromHelper(text));
    EXPECT_EQ(text.rfind("kept\n", 0), 0u);
    EXPECT_NE(text.find("TraceFromHelper"), std::string::npos) << text;
    // The qualified name with its parenthesis is searched because the bare name also occurs in
    // this test suite's own name, which may appear among the frames.
    EXPECT_EQ(text.find("qor::CaptureStackTrace("), std::string::npos) << text;
}

TEST(CaptureStackTraceTest, AtMostTwentyFiveFrames)
{
    std::string text;
    ASSERT_TRUE(TraceFromDepth(40, text));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25) << text;
}

TEST_F(BugLogTest, AnXmlItemUsedWithoutItsLockIsReportedInTheStateFolder)
{
    const char* previous = getenv("XDG_STATE_HOME");
    // Copied before setenv, which may invalidate the pointer getenv gave. Afterwards previous only
    // tells whether the variable was set, so that an unset one is removed again and not left
    // empty.
    const std::string saved = previous ? previous : "";
    setenv("XDG_STATE_HOME", m_dir.Dir().c_str(), 1);
    int code = 0;
    CShellFilePtr file(new CShellFile(nullptr, CShellFile::KIND_XML, L"", code));
    ASSERT_TRUE(file->GetDocument()->SetDoc(std::wstring(L"<r>") + std::wstring(400, L'x') + L"</r>"));
    // Navigation still works and is reported.
    EXPECT_TRUE(file->XMLNext(L"r", 1));
    const fs::path log = m_dir.Dir() / "qor" / "qor_xml_bug_log.txt";
    const std::string text = ReadFile(log);
    EXPECT_NE(
        text.find(
            "currently unlocked, but is about to be changed (m_lockCount: 0 in function CShellFile::XMLNext"),
        std::string::npos)
        << text;
    struct stat info { };
    ASSERT_EQ(stat(log.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(m_prompt.LastRequest().buttons, PromptButtons::Ok);
    // With the lock held nothing more is written.
    file->Lock();
    // The call succeeds as before, but with the lock held the log must stay byte for byte the
    // same.
    EXPECT_TRUE(file->XMLFirst(L"r", 1));
    file->Unlock();
    EXPECT_EQ(ReadFile(log), text);
    if (previous)
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

} // namespace
} // namespace qor
