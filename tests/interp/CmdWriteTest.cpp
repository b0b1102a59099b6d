// WRITE and WRITELOG: lines in the main window's log, the checks of WRITE's file item, and
// the failures that write nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/items/ShellFile.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using Lines = std::vector<std::wstring>;

class CmdWriteTest : public test::CommandTest {
protected:
    int WriteLog(const std::wstring& line) { return Call(CmdWrite, line, 1); }
    int Write(const std::wstring& line) { return Call(CmdWrite, line, 0); }
};

TEST_F(CmdWriteTest, WriteLogPostsTheWordsAsOneLine)
{
    EXPECT_EQ(WriteLog(L"hello   world 42"), 0);
    EXPECT_EQ(window.Log(), (Lines { L"hello world 42" }));
}

TEST_F(CmdWriteTest, WriteLogFormatsWithF)
{
    EXPECT_EQ(WriteLog(L"/F '%d items' 3"), 0);
    EXPECT_EQ(WriteLog(L"/f '%5.2f|%s' 2.126 x"), 0);
    EXPECT_EQ(window.Log(), (Lines { L"3 items", L" 2.13|x" }));
}

TEST_F(CmdWriteTest, EachNAddsAnEmptyLine)
{
    EXPECT_EQ(WriteLog(L"/N text /n"), 0);
    EXPECT_EQ(window.Log(), (Lines { L"text", L"", L"" }));
}

TEST_F(CmdWriteTest, WriteLogWithCClearsFirst)
{
    EXPECT_EQ(WriteLog(L"/C"), 0);
    EXPECT_EQ(window.Log(), (Lines { L"<clear>", L"" }));
}

struct SFailureCase {
    const wchar_t* line;
    int code;
};

TEST_F(CmdWriteTest, FormatFailuresWriteNothing)
{
    const SFailureCase cases[] = {
        { L"/F", 2 }, // no format
        { L"/F %d", 121 }, // no value left
        { L"/F %d x", 442 }, // not a number
        { L"/F %q 1", 120 }, // no such conversion
    };
    for (const SFailureCase& c : cases)
        EXPECT_EQ(WriteLog(c.line), c.code) << std::wstring(c.line);
    EXPECT_TRUE(window.Log().empty());
}

TEST_F(CmdWriteTest, WriteNeedsAFileItem)
{
    AddPlainTable(L"tbl", { L"x" });
    EXPECT_EQ(Write(L""), 2);
    EXPECT_EQ(Write(L"tbl a b"), 7);
    EXPECT_EQ(Write(L"nothing a b"), 7);
    EXPECT_TRUE(window.Log().empty());
}

TEST_F(CmdWriteTest, WriteToAFileItemThatIsNoTextFileFails)
{
    // A FILE item of the kind FILE holds no open text file.
    OnShell([](CShell& s) {
        int made = 0;
        s.AddItem(L"f", static_cast<CShellItem*>(new CShellFile(&s, CShellFile::KIND_FILE, {}, made)),
            MakeItemWord(ITEM_FILE, 0));
    });
    EXPECT_EQ(Write(L"f a b /N /N"), 7);
    // The text is built before the write, so its faults come first.
    EXPECT_EQ(Write(L"f /F"), 2);
    EXPECT_EQ(Write(L"f /F %d"), 121);
}

} // namespace
} // namespace qor
