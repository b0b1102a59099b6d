// The built-in command table: its 66 rows, the sub-keyword choice of the first argument, the
// registry built from the rows, and the rows whose handlers this build does not have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/shell/CommandRegistry.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

// Gives the command record of a table row. The index isn't checked and must lie in 0 to 65; it
// follows the order that the first test pins down.
const tCOMMAND_EX& Row(int index)
{
    return *GetShellCommandTable()[static_cast<std::size_t>(index)].command;
}

// Makes a null pointer printable and comparable, since a std::wstring must not be built from one.
// A missing column thus also differs from an empty text.
std::wstring Text(const wchar_t* text)
{
    return text ? text : L"<none>";
}

// The order matters beyond this test: the others name rows by number, so a word inserted in the
// middle shifts the rows after it and their indexes must follow.
TEST(CommandTableTest, HoldsTheSixtySixWordsInTableOrder)
{
    const std::vector<std::wstring> expected = { L"INT", L"NUM", L"READVAR", L"READSTR", L"READTAB", L"NEW",
        L"DELETE", L"MSG", L"FORMAT", L"LENGTH", L"SUBSTR", L"LOWER", L"UPPER", L"PWD", L"KEYWORD",
        L"SEGMENT", L"WORD", L"FIND", L"POSITION", L"LIST", L"WORDS", L"TAGS", L"DRIVE", L"READ", L"WRITE",
        L"WRITELOG", L"LOAD", L"UNLOAD", L"SYSTEM", L"SYSTEMX", L"TIME", L"TSET", L"TGET", L"UNIQUE",
        L"MESSAGE", L"SYSINFO", L"TRANSLATE", L"SFTRUNCATE", L"PRINTDIALOG", L"QORCONSTANTS",
        L"PRINTSETTINGS", L"ENV", L"REVERSE", L"EVAL", L"INTERPRET", L"IREF", L"NAME", L"EMSG", L"INTCHECK",
        L"NUMCHECK", L"EVALCHECK", L"LINELENGTH", L"ARG", L"TOKEN", L"QUOTE", L"TRIM", L"SYSTEMCALL",
        L"SYSTEMCALLX", L"PARSECELLMESSAGE", L"PARSECELLMSG", L"SPELL", L"STRCHR", L"QUERY", L"ATTRIBUTES",
        L"CHECKIT", L"REST" };
    const auto table = GetShellCommandTable();
    // Must stop the test on a mismatch, as the loop uses the same index for the expected words.
    ASSERT_EQ(table.size(), 66u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(std::wstring(table[i].name), expected[i]) << i;
        ASSERT_NE(table[i].command, nullptr) << i;
        EXPECT_EQ(std::wstring(GetShellCommandName(table[i].command)), expected[i]) << i;
    }
    // A record that isn't in the table has an empty name, not a null one, so callers can build a
    // string from it directly.
    const tCOMMAND_EX stranger {};
    EXPECT_EQ(std::wstring(GetShellCommandName(&stranger)), L"");
}

// The expected columns of one row. Null in the last three stands for a column the row leaves
// unset.
struct SRowCase {
    int index;
    bool parseOptions;
    int minArguments;
    int variant;
    bool hasSubKeywords;
    KeywordTableId subKeywords;
    const wchar_t* resultVariable;
    const wchar_t* defaultResult;
    const wchar_t* optionLetters;
};

TEST(CommandTableTest, RowsCarryTheirColumns)
{
    // Fills the sub-keyword column of rows that have none. The loop compares that column just
    // where hasSubKeywords is set, so the filler is never checked against the row.
    constexpr KeywordTableId none = KeywordTableId::Count;
    const SRowCase cases[] = {
        { 1, false, 1, 1, false, none, nullptr, nullptr, nullptr }, // NUM
        { 3, true, 2, 2, false, none, L"#READ", L"0", L"sSntedNTEDrR" }, // READSTR
        { 4, true, 3, 3, false, none, L"#READ", L"0", L"sfcSFCntedNTEDrR" }, // READTAB
        { 5, true, 2, 0, true, KeywordTableId::NewKeywords, L"#NEW", L"*",
            L"uszedpcatrlinflbyxwvomjqgUSZEDPCATRLINFLBYXWVOMJQG824" }, // NEW
        { 6, true, 1, 0, false, none, L"RC", nullptr, L"vVsSu" }, // DELETE
        { 7, true, 1, 0, true, KeywordTableId::MsgKeywords, L"#MSG", L"*", L"nNaAsSdDtTSAEHQO" }, // MSG
        { 19, false, 1, 0, true, KeywordTableId::ListKeywords, nullptr, nullptr, nullptr }, // LIST
        { 25, true, 0, 1, false, none, L"RC", nullptr, L"fFcCnN" }, // WRITELOG
        { 26, true, 2, 0, true, KeywordTableId::LoadKeywords, L"RC", nullptr,
            L"idnstmlrwczIDNSTMLRWCZ" }, // LOAD
        { 27, true, 2, 0, true, KeywordTableId::LoadKeywords, L"RC", nullptr, L"uUoOnNfFsS" }, // UNLOAD
        { 29, false, 0, 1, false, none, L"RC", nullptr, nullptr }, // SYSTEMX
        { 34, true, 1, 0, true, KeywordTableId::MsgKeywords, L"#MSG", L"*", L"nNaAsSdDtTSAEHQO" }, // MESSAGE
        { 38, false, 0, 1, false, none, nullptr, nullptr, nullptr }, // PRINTDIALOG
        { 44, true, 1, 0, false, none, nullptr, nullptr, nullptr }, // INTERPRET: any option passes
        { 48, false, 0, 2, false, none, nullptr, nullptr, nullptr }, // INTCHECK
        { 50, false, 0, 1, false, none, nullptr, nullptr, nullptr }, // EVALCHECK
        { 57, false, 0, 3, false, none, L"RC", nullptr, nullptr }, // SYSTEMCALLX
        { 59, false, 8, 4, false, none, nullptr, nullptr, L"sSntedNTEDrR" }, // PARSECELLMSG: letters unused
        { 64, true, 1, 0, false, none, nullptr, nullptr, L"EeIiCcVvFfSsTt" }, // CHECKIT
        { 65, true, 0, 0, false, none, nullptr, nullptr, L"sS" }, // REST
    };
    for (const SRowCase& c : cases) {
        const tCOMMAND_EX& row = Row(c.index);
        EXPECT_EQ(row.parseOptions, c.parseOptions) << c.index;
        EXPECT_EQ(row.minArguments, c.minArguments) << c.index;
        EXPECT_EQ(row.variant, c.variant) << c.index;
        EXPECT_EQ(row.hasSubKeywords, c.hasSubKeywords) << c.index;
        if (c.hasSubKeywords) {
            EXPECT_EQ(row.subKeywords, c.subKeywords) << c.index;
        }
        EXPECT_EQ(Text(row.resultVariable), Text(c.resultVariable)) << c.index;
        EXPECT_EQ(Text(row.defaultResult), Text(c.defaultResult)) << c.index;
        EXPECT_EQ(Text(row.optionLetters), Text(c.optionLetters)) << c.index;
    }
}

// Words that share a handler are told apart by the variant column of their rows: WRITELOG carries
// 1 there.
TEST(CommandTableTest, OneHandlerServesItsFamilyOfWords)
{
    EXPECT_EQ(Row(24).handler, &CmdWrite); // WRITE
    EXPECT_EQ(Row(25).handler, &CmdWrite); // WRITELOG
    EXPECT_EQ(Row(7).handler, &CmdMsg); // MSG
    EXPECT_EQ(Row(34).handler, &CmdMsg); // MESSAGE
    EXPECT_EQ(Row(26).handler, &CmdLoad);
    EXPECT_EQ(Row(27).handler, &CmdUnload);
}

struct SKeywordCase {
    int row;
    const wchar_t* word;
    int index;
};

// A word selects the keyword it begins, in either case. Of several the shortest wins, wherever it
// stands: DI gives DIALOG at 12, not DISPLAY at 5. Equal lengths go by list order, so M gives MAIN
// before MENU. Digits select by index, with leading zeros allowed, and an index past the end gives
// -1, as do an empty word and one that begins no keyword.
TEST(CommandTableTest, FirstArgumentSelectsTheSubKeyword)
{
    const SKeywordCase cases[] = {
        { 5, L"T", 0 }, // NEW: the shortest keyword beginning with T is TABLE
        { 5, L"DI", 12 }, // DIALOG (six letters) before DISPLAY (seven)
        { 5, L"dis", 5 }, { 5, L"3", 3 }, // by index: VALUE
        { 5, L"13", -1 }, // thirteen keywords, 0 to 12
        { 5, L"000000003", 3 }, // longer than every keyword: only an index
        { 5, L"instances", -1 }, { 5, L"*T", -1 }, { 5, L"", -1 },
        { 7, L"M", 1 }, // MSG: MAIN and MENU are as long; the list order decides
        { 7, L"me", 2 }, { 7, L"D", 8 }, // DEBUG before DESKTOP
        { 7, L"q", 10 }, { 19, L"S", 4 }, // LIST: SPU
        { 19, L"18", 18 }, // SOURCECODE
        { 26, L"SO", 0 }, // LOAD: SOUNDFILE before SOURCECODE
        { 26, L"sour", 1 }, { 26, L"2", -1 }, { 24, L"T", -1 }, // WRITE has no sub-keywords
    };
    for (const SKeywordCase& c : cases)
        EXPECT_EQ(SelectCommandKeyword(Row(c.row), c.word), c.index) << c.row << " " << std::wstring(c.word);
}

// Unlike sub-keywords, command words can't be shortened: WRIT finds nothing, though WRITE and
// WRITELOG both begin with it. Case doesn't matter. The comparison is by address, so a lookup must
// return the table's own record and not a copy.
TEST(CommandTableTest, EnvironmentRegistersTheRowsForWholeWordLookup)
{
    // Declared before the environment, which gets its address, so that the window is destroyed
    // after it.
    test::CRecordingMainWindow window;
    InstallShellCommandTable();
    CShellEnv env(&window);
    EXPECT_EQ(FindShellCommand(L"writelog"), &Row(25));
    EXPECT_EQ(FindShellCommand(L"WRITE"), &Row(24));
    EXPECT_EQ(FindShellCommand(L"Message"), &Row(34));
    EXPECT_EQ(FindShellCommand(L"REST"), &Row(65));
    EXPECT_EQ(FindShellCommand(L"WRIT"), nullptr);
    EXPECT_EQ(FindShellCommand(L"WRITELOGS"), nullptr);
}

} // namespace
} // namespace qor
