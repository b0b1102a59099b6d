// The debugger's breakpoint list with its relocation off lines without code, and the settings
// file "QOr.DBg" byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/debug/DebugBreakpoints.h"
#include "interp/debug/DebugSettings.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

// The breakpoint list is one instance shared by the whole process, so it is emptied before a test,
// against leftovers, and again after it, so that nothing stays behind for later tests.
class DebugBreakpointsTest : public ::testing::Test {
protected:
    void SetUp() override { CDebugBreakpoints::Instance().RemoveAll(); }
    void TearDown() override { CDebugBreakpoints::Instance().RemoveAll(); }
    CDebugBreakpoints& list = CDebugBreakpoints::Instance();
};

// A label alone is no code, but a statement after it makes the line count, as it does after a
// closed block comment. The colon inside the string of x := 'a:' must not be taken for the end of
// a label.
TEST(DebugCodeLinesTest, LinesWithoutCode)
{
    struct Case {
        const wchar_t* line;
        bool code;
    };
    const Case cases[] = {
        { L"", false },
        { L"   \t", false },
        { L"!include 'x.qor'", false },
        { L"[MACRO main]", false },
        { L"  // a comment", false },
        { L"label:", false },
        { L"  next_1:  ", false },
        { L"label: WRITELOG x", true },
        { L"#a := 1", true },
        { L"x := 'a:'", true },
        { L"/* block */ WRITELOG x", true },
    };
    std::vector<std::wstring> lines;
    for (const Case& c : cases)
        lines.emplace_back(c.line);
    const std::vector<bool> code = ClassifyCodeLines(lines);
    ASSERT_EQ(code.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(code[i], cases[i].code)
            << "line \"" << std::string(lines[i].begin(), lines[i].end()) << "\"";
}

TEST(DebugCodeLinesTest, BlockCommentsSpanLines)
{
    const std::vector<bool> code = ClassifyCodeLines(
        { L"#a := 1 /* begins", L"WRITELOG inside", L"ends */", L"ends */ #b := 2", L"WRITELOG after" });
    EXPECT_EQ(code, (std::vector<bool> { true, false, false, true, true }));
}

TEST_F(DebugBreakpointsTest, SetSwitchRemove)
{
    list.Set(L"/s/a.qor", 10, kBreakpointActive);
    EXPECT_TRUE(list.HasActive());
    EXPECT_FALSE(list.BreaksAt(L"/S/A.QOR", 10)) << "a path differing in case names another file";
    EXPECT_FALSE(list.BreaksAt(L"/s/a.qor", 9));
    EXPECT_TRUE(list.Switch(L"/s/a.qor", 10));
    EXPECT_EQ(list.Find(L"/s/a.qor", 10), kBreakpointInactive);
    EXPECT_FALSE(list.BreaksAt(L"/s/a.qor", 10)) << "an inactive breakpoint does not stop";
    EXPECT_FALSE(list.HasActive());
    EXPECT_TRUE(list.Switch(L"/s/a.qor", 10));
    EXPECT_EQ(list.Find(L"/s/a.qor", 10), kBreakpointActive);
    EXPECT_FALSE(list.Switch(L"/s/a.qor", 11));
    list.Remove(L"/s/a.qor", 10);
    EXPECT_EQ(list.Find(L"/s/a.qor", 10), 0u);
    EXPECT_FALSE(list.HasActive());
}

TEST_F(DebugBreakpointsTest, RelocationToTheNextLineWithCode)
{
    const std::vector<std::wstring> source = {
        L"[MACRO main]", // 0
        L"// comment", // 1
        L"", // 2
        L"#a := 1", // 3
        L"label:", // 4
        L"#b := 2", // 5
        L"lab: #c := 3", // 6
    };
    list.Set(L"/s/a.qor", 1, kBreakpointActive);
    list.Set(L"/s/a.qor", 4, kBreakpointInactive);
    list.Set(L"/s/a.qor", 5, kBreakpointActive);
    list.Set(L"/s/a.qor", 6, kBreakpointActive);
    list.Set(L"/s/b.qor", 1, kBreakpointActive);
    EXPECT_TRUE(list.Relocate(L"/s/a.qor", source));
    EXPECT_EQ(list.Find(L"/s/a.qor", 1), 0u);
    EXPECT_EQ(list.Find(L"/s/a.qor", 3), kBreakpointActive) << "from the comment over the empty line";
    EXPECT_EQ(list.Find(L"/s/a.qor", 4), 0u);
    EXPECT_EQ(list.Find(L"/s/a.qor", 5), kBreakpointActive) << "the label's breakpoint merged into the next";
    EXPECT_EQ(list.Find(L"/s/a.qor", 6), kBreakpointActive) << "a label with a statement keeps it";
    EXPECT_EQ(list.Find(L"/s/b.qor", 1), kBreakpointActive) << "another source is left alone";
    EXPECT_EQ(list.Snapshot().size(), 4u);
    // The breakpoints now sit on lines with code, so a second pass returns false: the result tells
    // whether anything moved.
    EXPECT_FALSE(list.Relocate(L"/s/a.qor", source)) << "nothing left to move";
}

SDebugSettings SampleSettings()
{
    SDebugSettings s;
    s.breakOnError = true;
    s.breakOnWarning = false;
    s.breakAtEnd = true;
    s.floatingTrace = false;
    s.liveTrace = true;
    s.view = 6;
    s.debuggerPlacement = { 10, 20, 640, 480 };
    s.tracePlacement = { -5, 7, 300, 200 };
    // A value packs the line number and the state flag into one number. The second path has a
    // character above U+FFFF, which takes two units in UTF-16.
    s.breakpoints = { { L"/s/a.qor", 10 | kBreakpointActive },
        { L"/s/\u00e9\U0001F600.qor", 3 | kBreakpointInactive } };
    return s;
}

TEST(DebugSettingsTest, SixtyBytesWithoutBreakpoints)
{
    SDebugSettings s;
    s.breakOnWarning = true;
    s.view = 3;
    s.debuggerPlacement = { 1, 2, 3, 4 };
    const std::string bytes = EncodeDebugSettings(s);
    ASSERT_EQ(bytes.size(), 60u);
    // The parts are 4, 4, 12, 4, 16, 16 and 4 bytes, 60 together: view lies at offset 20,
    // debuggerPlacement at 24, tracePlacement at 40 and the closing 0 at 56, low byte first. The
    // literals contain zero bytes, so they need an explicit length, or std::string would end at
    // the first zero.
    const std::string expected = std::string("\xBD\x01\x01\xDB", 4) + std::string("\x02\0\0\0", 4)
        + std::string(12, '\0') + std::string("\x03\0\0\0", 4)
        + std::string("\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0", 16) + std::string(16, '\0')
        + std::string(4, '\0');
    EXPECT_EQ(bytes, expected);
}

TEST(DebugSettingsTest, BreakpointRecordLayout)
{
    SDebugSettings s;
    // The value 0x3000A is stored low byte first as 0A 00 03 00. The record starts at offset 56,
    // where a file without breakpoints has its closing 0.
    s.breakpoints = { { L"/a", 0x3000A } };
    const std::string bytes = EncodeDebugSettings(s);
    // size = 2 * 2 characters + 4, the value, the path in UTF-16LE, then the closing 0.
    EXPECT_EQ(bytes.substr(56), std::string("\x08\0\0\0\x0A\0\x03\0/\0a\0\0\0\0\0", 16));
}

TEST(DebugSettingsTest, RoundTripThroughTheFile)
{
    test::CScratchFolder folder;
    const SDebugSettings s = SampleSettings();
    const std::wstring path = DebugSettingsPath(folder.Path());
    EXPECT_EQ(path, folder.File("QOr.DBg")) << "a writable program folder holds the file";
    ASSERT_TRUE(SaveDebugSettings(path, s));
    SDebugSettings read;
    std::wstring reason;
    ASSERT_TRUE(LoadDebugSettings(path, read, reason)) << std::string(reason.begin(), reason.end());
    EXPECT_EQ(read.breakOnError, true);
    EXPECT_EQ(read.breakOnWarning, false);
    EXPECT_EQ(read.breakAtEnd, true);
    EXPECT_EQ(read.floatingTrace, false);
    EXPECT_EQ(read.liveTrace, true);
    EXPECT_EQ(read.view, 6);
    EXPECT_EQ(read.debuggerPlacement.width, 640);
    EXPECT_EQ(read.tracePlacement.left, -5);
    ASSERT_EQ(read.breakpoints.size(), 2u);
    EXPECT_EQ(read.breakpoints[1].path, s.breakpoints[1].path) << "a character outside the basic plane";
    EXPECT_EQ(read.breakpoints[1].value, s.breakpoints[1].value);
}

TEST(DebugSettingsTest, TruncatedOrForeignFilesAreRefused)
{
    const std::string whole = EncodeDebugSettings(SampleSettings());
    // The view 99 differs from the sample's 6, so a decoder that stored some fields before it
    // failed would be noticed.
    SDebugSettings kept = SampleSettings();
    kept.view = 99;
    std::wstring reason;
    // Every proper prefix of a valid file is refused without reading past its end.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        SDebugSettings s = kept;
        EXPECT_FALSE(DecodeDebugSettings(std::string_view(whole).substr(0, n), s, reason)) << n << " bytes";
        EXPECT_EQ(s.view, 99) << "settings untouched";
    }
    std::string foreign = whole;
    foreign[0] = 'X';
    EXPECT_FALSE(DecodeDebugSettings(foreign, kept, reason));
    EXPECT_EQ(reason, L"not a debugger settings file");
    // Offsets 56 and 59 are the low and high byte of the first record's size. The path /s/a.qor
    // gives 2 * 8 + 4 = 20; the changes make it 0x7F00007F, still positive as a signed 32-bit
    // number.
    std::string huge = whole;
    huge[56] = '\x7F';
    huge[59] = '\x7F';
    EXPECT_FALSE(DecodeDebugSettings(huge, kept, reason)) << "a record larger than the file";
}

} // namespace
} // namespace qor
