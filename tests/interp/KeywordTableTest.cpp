/*
 * Tests keyword tables, which turn an abbreviated word into the index of a keyword in its list.
 * Three data tables drive most of the checks: kShapes for the contents of the built-in tables,
 * kLookups for Find and kIndexLookups for FindOrIndex. The remaining tests build small
 * CKeywordTable objects from local word lists to check sorting, length limits and empty words.
 * Results are positions in the original list, so reordering or inserting keywords changes the
 * expected numbers here as well as the meaning of the index for callers.
 */
#include "base/text/KeywordTable.h"
#include "base/text/KeywordTables.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

// Expected size and end words of one built-in table. Checking both ends catches a list that was
// shifted, cut short or extended, without repeating all its words here.
struct TableShape {
    KeywordTableId id;
    int count;
    const wchar_t* first;
    const wchar_t* last;
};

// Needs one row for each KeywordTableId before Count. The last word is looked up at count - 1, so
// a keyword appended to a list changes both the count and the last word of its row.
const TableShape kShapes[] = {
    { KeywordTableId::EvalFunctions, 30, L"RAND", L"CENT" },
    { KeywordTableId::DdeConvAttributes, 4, L"SERVICE", L"ADVISE" },
    { KeywordTableId::MenuAttributes, 14, L"MODE", L"EDITING" },
    { KeywordTableId::DisplayAttributes, 16, L"MODE", L"FOREGROUND" },
    { KeywordTableId::TableEntryAttributes, 3, L"TAGGED", L"VUSERDEFAULT" },
    { KeywordTableId::FileAttributes, 22, L"PATH", L"UNCDIRECTORY" },
    { KeywordTableId::BinaryFileAttributes, 5, L"DATA", L"NWRITTEN" },
    { KeywordTableId::GraphAttributes, 14, L"FUNCTIONS", L"ENABLEREDRAW" },
    { KeywordTableId::InstanceAttributes, 12, L"CLASS", L"ISA" },
    { KeywordTableId::IpAttributes, 11, L"LADDR", L"EMSG" },
    { KeywordTableId::SpuAttributes, 14, L"MODE", L"LASTERROR" },
    { KeywordTableId::TableAttributes, 22, L"IO", L"TAGGED" },
    { KeywordTableId::ValueAttributes, 11, L"INPUT", L"NCOL" },
    { KeywordTableId::WaveAttributes, 18, L"TYPE", L"MODE" },
    { KeywordTableId::XmlAttributes, 16, L"XROOT", L"XPOS" },
    { KeywordTableId::InterpreterCommands, 7, L"SHIFT", L"SHELL" },
    { KeywordTableId::CursorRangeModes, 3, L"Range", L"None" },
    { KeywordTableId::CursorEnableModes, 4, L"Off", L"Both" },
    { KeywordTableId::CursorKinds, 11, L"Cross", L"CrossSquare" },
    { KeywordTableId::DrawStyles, 5, L"Lines", L"None" },
    { KeywordTableId::DrawSymbols, 6, L"None", L"Diamond" },
    { KeywordTableId::FrameModes, 4, L"Off", L"Both" },
    { KeywordTableId::LineStyles, 3, L"Solid", L"Dot" },
    { KeywordTableId::PlayCursorStyles, 6, L"VBar", L"Crosshair" },
    { KeywordTableId::ScaleLabelColumns, 5, L"label", L"minorgrid" },
    { KeywordTableId::GraphSubOperations, 7, L"Get", L"Deactivate" },
    { KeywordTableId::XLabelPositions, 4, L"Off", L"Both" },
    { KeywordTableId::YLabelPositions, 4, L"Off", L"Both" },
    { KeywordTableId::ZLabelPositions, 4, L"Off", L"Both" },
    { KeywordTableId::Colors, 141, L"ALICEBLUE", L"YELLOWGREEN" },
    { KeywordTableId::MenuControlProperties, 4, L"TITLE", L"INPUT" },
    { KeywordTableId::DialogControlTypes, 13, L"STATIC", L"TREEVIEW" },
    { KeywordTableId::DcomCommands, 3, L"INVOKEMETHOD", L"GETDATA" },
    { KeywordTableId::DdeConvCommands, 5, L"POKE", L"EXECUTE" },
    { KeywordTableId::DdeFormats, 4, L"TEXT", L"UNICODETEXT" },
    { KeywordTableId::ValueCommands, 3, L"TIMER", L"OUTPUT" },
    { KeywordTableId::DisplayCommands, 18, L"Height", L"DeletePopup" },
    { KeywordTableId::DisplayTemplates, 6, L"QORDefault", L"Viewer" },
    { KeywordTableId::MenuStartEdit, 1, L"STARTEDIT", L"STARTEDIT" },
    { KeywordTableId::FileCommands, 29, L"STATUS", L"SAMENAME" },
    { KeywordTableId::GraphCommands, 27, L"X", L"MarkerMap" },
    { KeywordTableId::GraphTypes, 10, L"XYPlot", L"Signal" },
    { KeywordTableId::IpCommands, 6, L"CONNECT", L"CLOSE" },
    { KeywordTableId::InstanceCommands, 2, L"LOCK", L"UNLOCK" },
    { KeywordTableId::ListKeywords, 19, L"TABLE", L"SOURCECODE" },
    { KeywordTableId::LoadKeywords, 2, L"SOUNDFILE", L"SOURCECODE" },
    { KeywordTableId::LabelVisibility, 3, L"public_", L"private_" },
    { KeywordTableId::MsgKeywords, 11, L"LOOP", L"QUEUE" },
    { KeywordTableId::NameTypes, 6, L"ITEM", L"UNC" },
    { KeywordTableId::NewKeywords, 13, L"TABLE", L"DIALOG" },
    { KeywordTableId::OnOff, 2, L"Off", L"On" },
    { KeywordTableId::SpuCommands, 3, L"EXIT", L"RUN" },
    { KeywordTableId::SpuStates, 7, L"EXIT", L"WAITING" },
    { KeywordTableId::SortDirections, 2, L"Ascending", L"Descending" },
    { KeywordTableId::ConstantCategories, 42, L"LOAD", L"COMMANDS" },
    { KeywordTableId::TableCommands, 10, L"DEFINE", L"CLIPBOARD" },
    { KeywordTableId::WaveCommands, 11, L"COPY", L"END" },
    { KeywordTableId::MenuCommands, 8, L"TITLE", L"FOCUS" },
    { KeywordTableId::WindowStates, 4, L"NOWINDOW", L"ENABLED" },
    { KeywordTableId::ShowStates, 4, L"MINIMIZED", L"SHOW" },
};

TEST(KeywordTablesTest, EveryTableHasItsWordsInListOrder)
{
    // A new id without a row here fails at once, because the number of rows no longer equals
    // Count.
    ASSERT_EQ(std::size(kShapes), static_cast<std::size_t>(KeywordTableId::Count));
    for (const TableShape& shape : kShapes) {
        const CKeywordTable& table = GetKeywordTable(shape.id);
        SCOPED_TRACE(static_cast<int>(shape.id));
        EXPECT_EQ(table.GetCount(), shape.count);
        EXPECT_EQ(table.GetKeyword(0), shape.first);
        EXPECT_EQ(table.GetKeyword(shape.count - 1), shape.last);
        // The index just past the end gives an empty string, not an error, so callers can read
        // names by index without a range check of their own.
        EXPECT_EQ(table.GetKeyword(shape.count), L"");
    }
}

// A whole keyword always selects itself: no shorter keyword can begin with it, and keywords
// of its own length that begin with it are the keyword itself.
TEST(KeywordTablesTest, EveryKeywordFindsItself)
{
    for (int t = 0; t < static_cast<int>(KeywordTableId::Count); ++t) {
        const CKeywordTable& table = GetKeywordTable(static_cast<KeywordTableId>(t));
        for (int i = 0; i < table.GetCount(); ++i) {
            const std::wstring word(table.GetKeyword(i));
            // Word 6 of GraphTypes is the one exception: it finds 7. Under the shortest-prefix
            // rule that is possible only when words 6 and 7 are equal apart from case, and the tie
            // then goes to 7. Word 7 itself finds 7 like any other word.
            const int expected
                = static_cast<KeywordTableId>(t) == KeywordTableId::GraphTypes && i == 6 ? 7 : i;
            EXPECT_EQ(table.Find(word), expected) << "table " << t << " word " << i;
        }
    }
}

// One lookup and its answer. With n above 0 only the first n characters of the word count; 0 takes
// the whole word. An expected value of -1 means that no keyword matches.
struct LookupCase {
    KeywordTableId id;
    const wchar_t* word;
    int n;
    int expected;
};

// The word must be a prefix of the keyword, not the other way round: DELETEELEMENT finds 17, but
// one more letter gives -1. With n = 3 the same long word is read as DEL and finds 1. Case is
// ignored. More letters can move the answer: in NewKeywords "D" finds 11, "DI" finds 12 and "dis"
// finds 5. In OnOff "O" finds On at 1, because On is shorter than Off although it stands later in
// the list.
const LookupCase kLookups[] = {
    // Shortest keyword wins; among equal lengths the build's sort order.
    { KeywordTableId::FileCommands, L"COPY", 0, 3 },
    { KeywordTableId::FileCommands, L"C", 0, 3 },
    { KeywordTableId::FileCommands, L"DEL", 0, 1 },
    { KeywordTableId::FileCommands, L"deletee", 0, 17 },
    { KeywordTableId::FileCommands, L"add", 0, 13 },
    { KeywordTableId::FileCommands, L"S", 0, 7 },
    { KeywordTableId::FileCommands, L"DELETEELEMENT", 0, 17 },
    { KeywordTableId::FileCommands, L"DELETEELEMENTS", 0, -1 },
    { KeywordTableId::FileCommands, L"DELETEELEMENTS", 3, 1 },
    { KeywordTableId::FileCommands, L"COPYX", 4, 3 },
    { KeywordTableId::FileCommands, L"COPYX", 0, -1 },
    { KeywordTableId::MsgKeywords, L"M", 0, 1 },
    { KeywordTableId::MsgKeywords, L"ME", 0, 2 },
    { KeywordTableId::MsgKeywords, L"L", 0, 0 },
    { KeywordTableId::MsgKeywords, L"D", 0, 8 },
    { KeywordTableId::MsgKeywords, L"des", 0, 3 },
    { KeywordTableId::MsgKeywords, L"RUNX", 0, -1 },
    { KeywordTableId::GraphTypes, L"Parameter", 0, 7 },
    { KeywordTableId::GraphTypes, L"p", 0, 7 },
    { KeywordTableId::GraphTypes, L"W", 0, 8 },
    { KeywordTableId::GraphTypes, L"wat", 0, 4 },
    { KeywordTableId::GraphTypes, L"S", 0, 9 },
    { KeywordTableId::GraphTypes, L"Sp", 0, 2 },
    { KeywordTableId::GraphTypes, L"3", 0, 5 },
    { KeywordTableId::NewKeywords, L"D", 0, 11 },
    { KeywordTableId::NewKeywords, L"DI", 0, 12 },
    { KeywordTableId::NewKeywords, L"dis", 0, 5 },
    { KeywordTableId::NewKeywords, L"I", 0, 10 },
    { KeywordTableId::NewKeywords, L"IN", 0, 8 },
    { KeywordTableId::OnOff, L"O", 0, 1 },
    { KeywordTableId::OnOff, L"of", 0, 0 },
    { KeywordTableId::EvalFunctions, L"ISERR", 0, 24 },
    { KeywordTableId::EvalFunctions, L"isw", 0, 27 },
    { KeywordTableId::EvalFunctions, L"SI", 0, 3 },
    { KeywordTableId::EvalFunctions, L"L", 0, 11 },
    { KeywordTableId::Colors, L"B", 0, 9 },
    { KeywordTableId::Colors, L"r", 0, 114 },
    { KeywordTableId::Colors, L"DARK", 0, 31 },
    { KeywordTableId::Colors, L"LightG", 0, 68 },
    { KeywordTableId::LabelVisibility, L"PRO", 0, 1 },
    { KeywordTableId::CursorEnableModes, L"2", 0, 2 },
    // Words that can never select a keyword.
    { KeywordTableId::FileCommands, L"*", 0, -1 },
    { KeywordTableId::FileCommands, L"*COPY", 0, -1 },
    { KeywordTableId::FileCommands, L"", 0, -1 },
    { KeywordTableId::Colors, L"*", 0, -1 },
    { KeywordTableId::Colors, L"", 0, -1 },
    { KeywordTableId::GraphCommands, L"XX", 0, -1 },
};

TEST(KeywordTableTest, FindSelectsTheShortestKeywordOfWhichTheWordIsAPrefix)
{
    for (const LookupCase& c : kLookups) {
        EXPECT_EQ(GetKeywordTable(c.id).Find(c.word, c.n), c.expected)
            << "table " << static_cast<int>(c.id) << " word " << testing::PrintToString(std::wstring(c.word));
    }
}

// The word is tried as a keyword first and then evaluated as a number. "1+1" gives index 2, while
// "1.5" is no whole index and gives -1. NewKeywords has 13 words, so 12 is the last valid index
// and 13 and -1 are refused. "3XYZ" with n = 1 is read as "3". In GraphTypes "3" gives 5, not 3,
// because a keyword begins with that digit.
const LookupCase kIndexLookups[] = {
    { KeywordTableId::NewKeywords, L"2", 0, 2 },
    { KeywordTableId::NewKeywords, L"12", 0, 12 },
    { KeywordTableId::NewKeywords, L"13", 0, -1 },
    { KeywordTableId::NewKeywords, L"-1", 0, -1 },
    { KeywordTableId::NewKeywords, L"1+1", 0, 2 },
    { KeywordTableId::NewKeywords, L"1.5", 0, -1 },
    { KeywordTableId::NewKeywords, L"dcom", 0, 11 },
    { KeywordTableId::NewKeywords, L"XYZ", 0, -1 },
    { KeywordTableId::NewKeywords, L"*", 0, -1 },
    { KeywordTableId::NewKeywords, L"", 0, -1 },
    { KeywordTableId::NewKeywords, L"3XYZ", 1, 3 },
    // A keyword that is a digit wins over the index of that number.
    { KeywordTableId::CursorEnableModes, L"1", 0, 1 },
    { KeywordTableId::CursorEnableModes, L"3", 0, 3 },
    { KeywordTableId::CursorEnableModes, L"4", 0, -1 },
    { KeywordTableId::GraphTypes, L"3", 0, 5 },
};

TEST(KeywordTableTest, FindOrIndexFallsBackToTheIndexNumber)
{
    for (const LookupCase& c : kIndexLookups) {
        EXPECT_EQ(GetKeywordTable(c.id).FindOrIndex(c.word, c.n, true), c.expected)
            << "table " << static_cast<int>(c.id) << " word " << testing::PrintToString(std::wstring(c.word));
    }
    // With false as the last argument the number is no longer accepted, but keywords are still
    // found as before.
    EXPECT_EQ(GetKeywordTable(KeywordTableId::NewKeywords).FindOrIndex(L"2", 0, false), -1);
    EXPECT_EQ(GetKeywordTable(KeywordTableId::NewKeywords).FindOrIndex(L"dcom", 0, false), 11);
}

// Equal lengths are not kept in list order by the exchange sort: {"AB", "AC", "X"} sorts as
// X, AC, AB, so "A" selects "AC".
TEST(KeywordTableTest, TieBreakFollowsTheExchangeSort)
{
    // The list ends at the null pointer. The first pass leaves AB before AC, as their lengths are
    // equal, then exchanges AB with the shorter X, which moves AB behind AC.
    const wchar_t* const words[] = { L"AB", L"AC", L"X", nullptr };
    CKeywordTable table(words);
    EXPECT_EQ(table.Find(L"A"), 1);
    EXPECT_EQ(table.Find(L"AB"), 0);
    // X sorts first, yet the answer is 2: Find gives the place in the list, not in the sorted
    // order.
    EXPECT_EQ(table.Find(L"x"), 2);
}

TEST(KeywordTableTest, UnusableWordListsGiveAnEmptyTable)
{
    // 127 characters is the longest keyword accepted; with 128 the whole list is refused,
    // including the valid "A" before the long word.
    const std::wstring longWord(128, L'A');
    const std::wstring longestWord(127, L'B');
    const wchar_t* const none[] = { nullptr };
    const wchar_t* const onlyEmpty[] = { L"", nullptr };
    const wchar_t* const tooLong[] = { L"A", longWord.c_str(), nullptr };
    const wchar_t* const longest[] = { L"A", longestWord.c_str(), nullptr };

    // The cases are no list at all, a list with only its end mark, a list with only an empty word,
    // and a list with a word that is too long. The cast gives the null pointer the same type as
    // the arrays, which the braced list needs to deduce its element type.
    for (const wchar_t* const* list :
        { static_cast<const wchar_t* const*>(nullptr), none, onlyEmpty, tooLong }) {
        CKeywordTable table(list);
        EXPECT_EQ(table.GetCount(), 0);
        EXPECT_EQ(table.Find(L"A"), -1);
        // Index 0 is refused too, since an empty table has no valid index.
        EXPECT_EQ(table.FindOrIndex(L"0", 0, true), -1);
    }
    CKeywordTable table(longest);
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.Find(L"B"), 1);
    // The word has 128 characters here, one more than the keyword, so it is not a prefix of it.
    EXPECT_EQ(table.Find(longestWord + L"B"), -1);
}

// An empty word beside a usable one keeps its place in the list, so ONE stays at index 1 and the
// count is 2. No word selects the empty keyword, not even an empty one; only its index number
// reaches it.
TEST(KeywordTableTest, EmptyKeywordIsNeverSelected)
{
    const wchar_t* const words[] = { L"", L"ONE", nullptr };
    CKeywordTable table(words);
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.Find(L"O"), 1);
    EXPECT_EQ(table.Find(L""), -1);
    EXPECT_EQ(table.FindOrIndex(L"0", 0, true), 0);
}

// The states are read by number, so their order in the list is part of their meaning. A negative
// index gives an empty string, just as one past the end does.
TEST(KeywordTablesTest, SpuStateNamesAreReadByIndex)
{
    const CKeywordTable& states = GetKeywordTable(KeywordTableId::SpuStates);
    EXPECT_EQ(states.GetKeyword(3), L"TERMINATING");
    EXPECT_EQ(states.GetKeyword(6), L"WAITING");
    EXPECT_EQ(states.GetKeyword(-1), L"");
}

} // namespace
} // namespace qor
