// Finding, querying, selecting and sorting the entries of table items.
#include "runtime/items/ShellTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/text/TextUtils.h"
#include "platform/Collation.h"
#include "runtime/items/ShellTableSort.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

// One field of a test table. Its position in the list passed to MakeTable becomes the field index
// that the tests search, select and sort by.
struct SFieldSpec {
    int type;
    const wchar_t* name;
};

// An extended table of the given fields and one entry per row of cell texts ("" = empty).
CShellTablePtr MakeTable(std::vector<SFieldSpec> fields, const std::vector<std::vector<std::wstring>>& rows)
{
    // The second argument is one more than the fields to define, so the index after the last
    // defined field can still be addressed as an undefined one.
    // FindEntryStartTaggedOnlyAndRangedView does so with field 1 of a one-field text table.
    CShellTablePtr table(new CShellTable(nullptr, static_cast<int>(fields.size()) + 1, 0, 0, 0));
    for (std::size_t f = 0; f < fields.size(); ++f)
        EXPECT_TRUE(table->DefineField(false, nullptr, static_cast<int>(f), fields[f].type, fields[f].name));
    // Without rows nothing is appended, and the table has fields but no entries. That is enough
    // for the tests that merely parse conditions.
    if (!rows.empty()) {
        EXPECT_TRUE(table->AppendEntries(nullptr, static_cast<int>(rows.size())));
    }
    for (std::size_t e = 0; e < rows.size(); ++e)
        for (std::size_t f = 0; f < rows[e].size(); ++f) {
            // An empty text is skipped instead of stored, so the cell stays as AppendEntries left
            // it. A row may also be shorter than the field list: the rows of
            // SelectEntriesNarrowsTheSelection fill F and leave G, H and N empty.
            if (!rows[e][f].empty()) {
                EXPECT_TRUE(table->SetCell(static_cast<int>(e), static_cast<int>(f), rows[e][f]));
            }
        }
    return table;
}

// A one-field STRING table.
CShellTablePtr MakeTextTable(const std::vector<std::wstring>& cells)
{
    std::vector<std::vector<std::wstring>> rows;
    // Each text becomes a row with a single cell, so the index of a text in the argument is also
    // its entry index in the expected lists.
    for (const std::wstring& cell : cells)
        rows.push_back({ cell });
    return MakeTable({ { TFIELD_STRING, L"S" } }, rows);
}

// The texts of one field in entry order, which after a sort shows the new order. The string is
// created anew for each entry, so a cell for which GetText writes nothing cannot repeat the text
// of the entry before it.
std::vector<std::wstring> Column(const CShellTable& table, int field)
{
    std::vector<std::wstring> texts;
    for (int e = 0; e < table.CountEntries(false); ++e) {
        std::wstring text;
        table.GetText(e, field, text);
        texts.push_back(text);
    }
    return texts;
}

// The loop runs to CountEntries(false), which still counts entries hidden by a ranged view.
// GetNumEntries would not do here: SelectEntriesScansEveryEntryAndFailsWithoutChange reads tags up
// to entry 3 while the view shows three entries.
std::vector<int> TaggedEntries(const CShellTable& table)
{
    std::vector<int> tagged;
    for (int e = 0; e < table.CountEntries(false); ++e)
        if (table.IsTagged(e))
            tagged.push_back(e);
    return tagged;
}

// Clears the tags first, so none set earlier survive. The tests call this before they switch the
// ranged view on.
void TagOnly(CShellTable& table, std::initializer_list<int> entries)
{
    table.TagEntries(0);
    for (int e : entries)
        table.SetTag(e, 1);
}

// Every entry FindEntry reaches from the start, in order.
std::vector<int> FindAll(const CShellTable& table, int field, const std::wstring& pattern, bool caseSensitive,
    int kind, bool taggedOnly = false)
{
    std::vector<int> found;
    // FindEntry starts after the index it is given and writes back the one it found, so the same
    // variable drives the loop. For "a*" without case on kTexts it goes from -1 to 0, 3, 5 and 7
    // before the call fails. An invalid pattern fails at once and gives an empty list.
    for (int entry = -1; table.FindEntry(entry, taggedOnly, field, pattern, caseSensitive, kind);)
        found.push_back(entry);
    return found;
}

// --- FindEntry and QueryEntries ------------------------------------------------------------

const std::vector<std::wstring> kTexts = { L"abcdef", L"cde", L"CDE", L"ABCDEF", L"", L"a*", L"b*", L"abc" };

TEST(TableSearchTest, MatchKindsOnTextCells)
{
    CShellTablePtr table = MakeTextTable(kTexts);
    struct Case {
        int kind;
        const wchar_t* pattern;
        bool caseSensitive;
        std::vector<int> expected;
    };
    // MATCH_SUBSTRING finds cells that lie inside the pattern: "abcdef" gives entries 0, 1 and 7,
    // the cells abcdef, cde and abc. MATCH_XSUBSTRING is the reverse, so "cde" gives 0 and 1, the
    // cells that contain it. The empty cell 4 is in no expected list, although an empty text is
    // part of any pattern.
    const Case cases[] = {
        { CShellTable::MATCH_SUBSTRING, L"abcdef", true, { 0, 1, 7 } },
        { CShellTable::MATCH_SUBSTRING, L"abcdef", false, { 0, 1, 2, 3, 7 } },
        { CShellTable::MATCH_XSUBSTRING, L"cde", true, { 0, 1 } },
        { CShellTable::MATCH_XSUBSTRING, L"cde", false, { 0, 1, 2, 3 } },
        { CShellTable::MATCH_FULL, L"abc", true, { 7 } },
        { CShellTable::MATCH_FULL, L"ABC", true, {} },
        { CShellTable::MATCH_FULL, L"ABC", false, { 7 } },
        { CShellTable::MATCH_WILDCARD, L"a*", true, { 0, 5, 7 } },
        { CShellTable::MATCH_WILDCARD, L"a*", false, { 0, 3, 5, 7 } },
        { CShellTable::MATCH_WILDCARD, L"?de", true, { 1 } },
        // The cells are the patterns: "a*" and the literal "abc" match "abc".
        { CShellTable::MATCH_XWILDCARD, L"abc", true, { 5, 7 } },
        { CShellTable::MATCH_XWILDCARD, L"ABC", true, {} },
        { CShellTable::MATCH_XWILDCARD, L"ABC", false, { 5, 7 } },
        { CShellTable::MATCH_XWILDCARD, L"bcd", true, { 6 } },
        { CShellTable::MATCH_REGULAR, L"^c", true, { 1 } },
        { CShellTable::MATCH_REGULAR, L"^c", false, { 1, 2 } },
        { CShellTable::MATCH_REGULAR, L"d.f$", false, { 0, 3 } },
        { CShellTable::MATCH_REGULAR, L"^(a|b)\\*$", true, { 5, 6 } },
        // Unknown kinds search as wildcards.
        { 9, L"a*", true, { 0, 5, 7 } },
        { -3, L"*E", true, { 2 } },
        // An empty pattern finds every non-empty cell, whatever the kind.
        { CShellTable::MATCH_FULL, L"", true, { 0, 1, 2, 3, 5, 6, 7 } },
        { CShellTable::MATCH_REGULAR, L"", false, { 0, 1, 2, 3, 5, 6, 7 } },
    };
    // The message narrows the pattern character by character, which is enough because the patterns
    // are plain ASCII.
    for (const Case& c : cases)
        EXPECT_EQ(FindAll(*table, 0, c.pattern, c.caseSensitive, c.kind), c.expected)
            << "kind " << c.kind << " pattern " << std::string(c.pattern, c.pattern + std::wcslen(c.pattern))
            << " case " << c.caseSensitive;
}

// For numeric fields the pattern is an expression whose value is compared with the cell, so "1+2"
// finds the cells holding 3. Entry 2 is empty in both fields and is never found, not even by the
// empty pattern.
TEST(TableSearchTest, NumericCellsCompareWithThePatternsValue)
{
    CShellTablePtr table = MakeTable({ { TFIELD_INTEGER, L"I" }, { TFIELD_NUMBER, L"N" } },
        { { L"3", L"2.5" }, { L"-2", L"3" }, { L"", L"" }, { L"7", L"-0.25" }, { L"3", L"3.5" } });
    struct Case {
        int field;
        const wchar_t* pattern;
        std::vector<int> expected;
    };
    // The same pattern can differ by field type: "3.9" becomes 3 for the INTEGER field, while
    // "3.4" on the NUMBER field matches neither 3 nor 3.5. Division keeps its fraction, so "5/2"
    // finds the cell 2.5 and "-1/4" the cell -0.25.
    const Case cases[] = {
        { 0, L"3", { 0, 4 } },
        { 0, L"3.9", { 0, 4 } }, // truncated toward zero
        { 0, L"-2.7", { 1 } },
        { 0, L"1+2", { 0, 4 } },
        { 0, L"", { 0, 1, 3, 4 } },
        { 0, L"4", {} },
        { 1, L"5/2", { 0 } },
        { 1, L"3", { 1 } },
        { 1, L"3.4", {} },
        { 1, L"-1/4", { 3 } },
        { 1, L"", { 0, 1, 3, 4 } },
    };
    // The expected list is the same for the three kinds, so the kind must have no influence on
    // numeric cells. MATCH_REGULAR in particular must not compile "1+2" as an expression over
    // text.
    for (const Case& c : cases)
        for (int kind : { CShellTable::MATCH_WILDCARD, CShellTable::MATCH_FULL, CShellTable::MATCH_REGULAR })
            EXPECT_EQ(FindAll(*table, c.field, c.pattern, false, kind), c.expected)
                << c.field << " " << std::string(c.pattern, c.pattern + std::wcslen(c.pattern));
}

// An invalid pattern is a different failure from finding nothing: FindEntry leaves the index alone
// instead of setting it to the entry count, and QueryEntries leaves the tags alone instead of
// clearing those of the entries that do not match.
TEST(TableSearchTest, InvalidPatternsFindNothingAndLeaveTheIndex)
{
    CShellTablePtr table
        = MakeTable({ { TFIELD_NAME, L"N" }, { TFIELD_INTEGER, L"I" }, { TFIELD_STRING, L"S" } },
            { { L"alpha", L"1", L"(x" }, { L"beta", L"2", L"y" } });
    struct Case {
        int field;
        const wchar_t* pattern;
        int kind;
    };
    // The cell "(x" of entry 0 has the same text as the last pattern. A search that fell back to
    // comparing plain text when the expression does not compile would therefore find it.
    const Case cases[] = {
        { 0, L"al pha", CShellTable::MATCH_WILDCARD }, // no valid name
        { 0, L"(al)", CShellTable::MATCH_REGULAR }, // a NAME pattern must be a name, whatever the kind
        { 1, L"one", CShellTable::MATCH_WILDCARD }, // does not evaluate
        { 2, L"(x", CShellTable::MATCH_REGULAR }, // does not compile
    };
    for (const Case& c : cases) {
        int entry = -1;
        EXPECT_FALSE(table->FindEntry(entry, false, c.field, c.pattern, true, c.kind)) << c.field;
        EXPECT_EQ(entry, -1) << c.field;
        // Both entries are tagged beforehand because a query that wrongly ran with no match would
        // untag them. With no tags set, that would go unnoticed.
        table->TagEntries(1);
        EXPECT_EQ(table->QueryEntries(-1, false, c.field, c.pattern, true, c.kind), 0) << c.field;
        EXPECT_EQ(TaggedEntries(*table), (std::vector<int> { 0, 1 })) << c.field;
    }
    // A valid name pattern with wildcards is searched.
    EXPECT_EQ(FindAll(*table, 0, L"b*", true, CShellTable::MATCH_WILDCARD), (std::vector<int> { 1 }));
    // The regular expression of a STRING field may be anything that compiles.
    EXPECT_EQ(FindAll(*table, 2, L"\\(", true, CShellTable::MATCH_REGULAR), (std::vector<int> { 0 }));
}

TEST(TableSearchTest, FindEntryStartTaggedOnlyAndRangedView)
{
    CShellTablePtr table
        = MakeTextTable({ L"apple", L"pear", L"avocado", L"fig", L"apricot", L"banana", L"almond", L"kiwi" });
    // From the entry after the start; a negative start is the first entry.
    int entry = 3;
    // Entry 3 is the start and is itself not examined. The search begins at 4, where apricot
    // matches.
    ASSERT_TRUE(table->FindEntry(entry, false, 0, L"a*", false, CShellTable::MATCH_WILDCARD));
    EXPECT_EQ(entry, 4);
    entry = -7;
    ASSERT_TRUE(table->FindEntry(entry, false, 0, L"a*", false, CShellTable::MATCH_WILDCARD));
    EXPECT_EQ(entry, 0);
    // Not found: the index is the entry count.
    entry = 6;
    // Only kiwi at index 7 is left to examine and it does not match, so the index becomes 8, the
    // number of entries.
    EXPECT_FALSE(table->FindEntry(entry, false, 0, L"a*", false, CShellTable::MATCH_WILDCARD));
    EXPECT_EQ(entry, 8);
    entry = 20;
    // A start beyond the end is no error. The index is brought back to the entry count 8, even
    // with the empty pattern that would match any filled cell.
    EXPECT_FALSE(table->FindEntry(entry, false, 0, L"", false, CShellTable::MATCH_WILDCARD));
    EXPECT_EQ(entry, 8);

    // Avocado, fig and almond are tagged. Fig does not match "a*", while apple and apricot match
    // but are untagged, so the search must apply both tests to give 2 and 6.
    TagOnly(*table, { 2, 3, 6 });
    EXPECT_EQ(
        FindAll(*table, 0, L"a*", false, CShellTable::MATCH_WILDCARD, true), (std::vector<int> { 2, 6 }));
    // While ranged only tagged entries are reachable, tagged-only or not.
    table->SetRanged(1);
    // The results are entry indexes, not positions in the view: 2 and 6, where positions among the
    // tagged entries would be 0 and 2.
    EXPECT_EQ(FindAll(*table, 0, L"a*", false, CShellTable::MATCH_WILDCARD), (std::vector<int> { 2, 6 }));
    // An undefined field finds the next reachable entry without looking at cells.
    EXPECT_EQ(FindAll(*table, 1, L"zzz", false, CShellTable::MATCH_FULL), (std::vector<int> { 2, 3, 6 }));
    // An index far beyond the defined fields behaves like the undefined field 1, and the empty
    // pattern does not bring back the test for filled cells.
    EXPECT_EQ(FindAll(*table, 99, L"", false, CShellTable::MATCH_FULL), (std::vector<int> { 2, 3, 6 }));
}

TEST(TableSearchTest, ParameterTablesAreNotSearched)
{
    // The table has room for two fields and just field 0 is defined, which leaves field 1 for the
    // undefined case at the end.
    CShellTablePtr table(new CShellTable(nullptr, 2, CShellTable::KIND_PARAMETER, 0, 0));
    ASSERT_TRUE(table->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"x"));
    ASSERT_TRUE(table->AppendEntries(nullptr, 3));
    // Row 1 really holds the value searched for, so the failing search below comes from the kind
    // of table and not from a missing value.
    table->SetNumber(1, 0, 5);
    int entry = -1;
    EXPECT_FALSE(table->FindEntry(entry, false, 0, L"5", false, CShellTable::MATCH_WILDCARD));
    // The index keeps its -1, as with an invalid pattern. An ordinary search without a match would
    // have set it to 3.
    EXPECT_EQ(entry, -1);
    EXPECT_FALSE(table->FindEntry(entry, false, 0, L"", false, CShellTable::MATCH_WILDCARD));
    EXPECT_EQ(table->QueryEntries(-1, false, 0, L"5", false, CShellTable::MATCH_WILDCARD), 0);
    // Field 1 is not defined: the next entry is found.
    EXPECT_TRUE(table->FindEntry(entry, false, 1, L"5", false, CShellTable::MATCH_WILDCARD));
    EXPECT_EQ(entry, 0);
}

TEST(TableSearchTest, QueryEntriesTagsMatchesAndUntagsTheRest)
{
    // Kind 5: the cells are patterns for the text "abc".
    CShellTablePtr patterns = MakeTextTable({ L"a*", L"b*" });
    // The return value is the number of matches, and the matches are the entries left tagged: "a*"
    // accepts the text abc and "b*" does not.
    EXPECT_EQ(patterns->QueryEntries(-1, false, 0, L"abc", true, CShellTable::MATCH_XWILDCARD), 1);
    EXPECT_EQ(TaggedEntries(*patterns), (std::vector<int> { 0 }));

    // Tagged only: 0, 2, 5 tagged, 2 and 4 begin with a: one match, and only 2 stays tagged.
    CShellTablePtr table = MakeTextTable({ L"x", L"y", L"ant", L"z", L"ape", L"w", L"", L"" });
    TagOnly(*table, { 0, 2, 5 });
    // Takes the flags left by building and tagging the table, so that the check after the query
    // sees only what the query itself raised.
    table->TakeChangeFlags(0);
    EXPECT_EQ(table->QueryEntries(-1, true, 0, L"a*", true, CShellTable::MATCH_WILDCARD), 1);
    EXPECT_EQ(TaggedEntries(*table), (std::vector<int> { 2 }));
    // Entry 4, ape, matches the pattern too, but it was untagged and a tagged-only query does not
    // add entries. Of the three tagged entries x and w lose their tag and ant keeps it.
    EXPECT_EQ(table->CountEntries(true), 1);
    EXPECT_EQ(table->TakeChangeFlags(0), CShellTable::CHANGED_TAGS);

    // All entries after the start: matches tagged, others (empty cells too) untagged, the
    // entries up to the start untouched.
    table->TagEntries(1);
    // The query covers entries 2 to 7. Entries 2 to 5 are filled and count as four matches, the
    // empty 6 and 7 lose their tags, and 0 and 1 keep theirs without being counted.
    EXPECT_EQ(table->QueryEntries(1, false, 0, L"", true, CShellTable::MATCH_WILDCARD), 4);
    EXPECT_EQ(TaggedEntries(*table), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(table->QueryEntries(1, false, 0, L"a*", true, CShellTable::MATCH_WILDCARD), 2);
    EXPECT_EQ(TaggedEntries(*table), (std::vector<int> { 0, 1, 2, 4 }));
    // Four entries are tagged although the query returned 2: its matches 2 and 4, and the entries
    // 0 and 1 that lie before its range.
    EXPECT_EQ(table->CountEntries(true), 4);

    // While ranged the tag index follows: the addressable entries are the matches.
    table->SetRanged(1);
    // The view holds entries 0, 1, 2 and 4, of which x and y have one character. The cells z and w
    // would match as well, but they are untagged and so out of reach while the table is ranged.
    EXPECT_EQ(table->QueryEntries(-1, false, 0, L"?", true, CShellTable::MATCH_WILDCARD), 2);
    EXPECT_EQ(table->GetNumEntries(), 2);
    int entry = 0;
    // MapIndex turns a position in the view into an entry index and writes it to its first
    // argument. The variable starts at 0, so the 1 expected below cannot be left over from before
    // the call.
    ASSERT_TRUE(table->MapIndex(entry, 1));
    EXPECT_EQ(entry, 1);
}

// --- Conditions ----------------------------------------------------------------------------

// Fields: F INTEGER, G STRING, H NUMBER, N NAME.
CShellTablePtr MakeConditionTable(const std::vector<std::vector<std::wstring>>& rows = {})
{
    // The order fixes the field indexes used in the expected values: F is 0, G is 1, H is 2 and N
    // is 3. A new field belongs at the end, or those numbers shift.
    return MakeTable(
        { { TFIELD_INTEGER, L"F" }, { TFIELD_STRING, L"G" }, { TFIELD_NUMBER, L"H" }, { TFIELD_NAME, L"N" } },
        rows);
}

TEST(TableSearchTest, ParseConditionsGivesFieldsOperatorsAndCombiners)
{
    CShellTablePtr table = MakeConditionTable();
    // What one parsed condition must contain. The combiner belongs to the condition before it and
    // joins it to the next one, so the last condition of a list has 0.
    struct Expected {
        int field;
        // The codes are written as numbers to pin them. 0 holds for a filled cell and 1 for an
        // empty one. 10 to 15 are ==, !=, <, <=, > and >=, 16 and 17 the file comparisons, and the
        // codes from 2 to 9 are wildcards and regular expressions.
        int op;
        int combiner;
        double number;
        const wchar_t* text;
    };
    struct Case {
        std::vector<std::wstring> words;
        std::vector<Expected> expected;
    };
    const int AND = CShellTable::COMBINE_AND;
    const int OR = CShellTable::COMBINE_OR;
    // Without a value the spelling matters: "F:=" gives 0 but "F:==" gives 1. With a value "=" and
    // "==" both give 10. A number counts from the start of its operator group, so "F:3:5" is 10 +
    // 3 = 13, which is "<=". "=R" alone is the wildcard with case, code 4; a regular expression
    // needs both letters, as in "=RI".
    const Case cases[] = {
        { { L"F:>:3", L"AND", L"G:=I:x*" }, { { 0, 14, AND, 3, L"" }, { 1, 2, 0, 0, L"x*" } } },
        { { L"F", L"OR", L"G" }, { { 0, 0, OR, 0, L"" }, { 1, 0, 0, 0, L"" } } },
        { { L"F:==" }, { { 0, 1, 0, 0, L"" } } },
        { { L"F:=" }, { { 0, 0, 0, 0, L"" } } },
        { { L"F:!" }, { { 0, 1, 0, 0, L"" } } },
        { { L"G:!=" }, { { 1, 0, 0, 0, L"" } } },
        { { L"G:=:" }, { { 1, 0, 0, 0, L"" } } },
        { { L"F:1" }, { { 0, 1, 0, 0, L"" } } },
        { { L"F:" }, { { 0, 0, 0, 0, L"" } } },
        // Numeric operators; "=" is a prefix of "==", "!" of "!=", a number is a position.
        { { L"F:<=:2" }, { { 0, 13, 0, 2, L"" } } },
        { { L"F:<:2" }, { { 0, 12, 0, 2, L"" } } },
        { { L"H:=:-1.5" }, { { 2, 10, 0, -1.5, L"" } } },
        { { L"H:!:2" }, { { 2, 11, 0, 2, L"" } } },
        { { L"F:>=:1+1" }, { { 0, 15, 0, 2, L"" } } },
        { { L"F:3:5" }, { { 0, 13, 0, 5, L"" } } },
        { { L"2:>:0" }, { { 2, 14, 0, 0, L"" } } },
        // Text operators, matched as upper-case prefixes.
        { { L"G:=r:a*" }, { { 1, 4, 0, 0, L"a*" } } },
        { { L"G:!sr:x" }, { { 1, 5, 0, 0, L"x" } } },
        { { L"G:!si:x" }, { { 1, 3, 0, 0, L"x" } } },
        { { L"G:=RI:^a" }, { { 1, 6, 0, 0, L"^a" } } },
        { { L"G:!rr:^a" }, { { 1, 9, 0, 0, L"^a" } } },
        { { L"G:==:abc" }, { { 1, 10, 0, 0, L"abc" } } },
        { { L"G:=:abc" }, { { 1, 10, 0, 0, L"abc" } } },
        { { L"G:!=:abc" }, { { 1, 11, 0, 0, L"abc" } } },
        { { L"G:=fn:/tmp" }, { { 1, 16, 0, 0, L"/tmp" } } },
        { { L"G:!FN:/tmp" }, { { 1, 17, 0, 0, L"/tmp" } } },
        { { L"N:=I:x?y*" }, { { 3, 2, 0, 0, L"x?y*" } } },
        // The value keeps its colons and blanks; field and operator are trimmed.
        { { L"G:==:a:b" }, { { 1, 10, 0, 0, L"a:b" } } },
        { { L" G \t: =I : x" }, { { 1, 2, 0, 0, L" x" } } },
        // Combiners as upper-case prefixes.
        { { L"F", L"and", L"G", L"||", L"H", L"&&", L"N", L"o", L"F" },
            { { 0, 0, AND, 0, L"" }, { 1, 0, OR, 0, L"" }, { 2, 0, AND, 0, L"" }, { 3, 0, OR, 0, L"" },
                { 0, 0, 0, 0, L"" } } },
    };
    for (const Case& c : cases) {
        const std::wstring first(c.words.front());
        const auto conditions = CShellTable::ParseConditions(*table, c.words);
        // The sizes have to agree before the loop below indexes both lists with the same k, so a
        // mismatch ends the test here.
        ASSERT_EQ(conditions.size(), c.expected.size()) << std::string(first.begin(), first.end());
        for (std::size_t k = 0; k < conditions.size(); ++k) {
            EXPECT_EQ(conditions[k].field, c.expected[k].field) << std::string(first.begin(), first.end());
            EXPECT_EQ(conditions[k].op, c.expected[k].op) << std::string(first.begin(), first.end());
            EXPECT_EQ(conditions[k].combiner, c.expected[k].combiner)
                << std::string(first.begin(), first.end());
            // The codes 10 to 15 carry a number for numeric fields and a text for text fields. G,
            // field 1, is the one text field that the cases use with these codes, so the check by
            // index is enough. Only the member that belongs to the condition is compared.
            if (conditions[k].op >= 10 && conditions[k].op <= 15 && conditions[k].field != 1) {
                EXPECT_DOUBLE_EQ(conditions[k].number, c.expected[k].number);
            } else {
                EXPECT_EQ(conditions[k].text, c.expected[k].text);
            }
        }
    }
}

TEST(TableSearchTest, MalformedConditionListsFailAsAWhole)
{
    CShellTablePtr table = MakeConditionTable();
    // An empty result is the sign of failure, and one bad part discards the whole list: in the
    // last case "F:>:3" is valid, but the expression "[" after it does not compile. An empty word
    // list gives the same empty result, so callers cannot tell the two apart.
    const std::vector<std::vector<std::wstring>> cases = {
        {},
        { L"F", L"AND" },
        { L"F", L"AND", L"G", L"OR" },
        { L"Nope" },
        { L"F", L"AND", L"Nope" },
        { L"F", L"XOR", L"G" },
        { L"F", L"", L"G" },
        { L"F:~:3" },
        { L"F:>:abc" },
        { L"F::3" },
        { L"G:<:3" },
        { L"G:=Q:3" },
        { L"F:=I" }, // a text operator without a value is no bare operator
        { L"N:==:a b" }, // a NAME value must be a name
        { L"G:=RI:(" }, // a regular expression that does not compile
        { L"F:>:3", L"AND", L"G:!RR:[" },
    };
    for (const auto& words : cases)
        EXPECT_TRUE(CShellTable::ParseConditions(*table, words).empty()) << words.size();
    // The words of a command line parse the same.
    std::vector<tARGV_EX> argv(3);
    argv[0].Set(kPlainWord, L"F:>:3");
    argv[1].Set(kPlainWord, L"AND");
    // The last word is marked as quoted and the others as plain, and the list still gives two
    // conditions, so quoting does not change how a condition is read.
    argv[2].Set(kQuotedWord, L"G:=I:x*");
    EXPECT_EQ(CShellTable::ParseConditions(*table, argv).size(), 2u);
    // Only the combiner is replaced. The two valid conditions around it do not save the list.
    argv[1].Set(kPlainWord, L"NOT");
    EXPECT_TRUE(CShellTable::ParseConditions(*table, argv).empty());
}

// The entries whose conditions hold.
std::vector<int> Matching(const CShellTable& table, const std::vector<std::wstring>& words)
{
    const auto conditions = CShellTable::ParseConditions(table, words);
    // Parsing reports a malformed list as an empty one. Without this check a typing error in a
    // test's words would show up merely as a puzzling list of entries.
    EXPECT_FALSE(conditions.empty());
    std::vector<int> matching;
    for (int e = 0; e < table.CountEntries(false); ++e)
        if (table.MatchEntry(*table.GetEntry(e), conditions))
            matching.push_back(e);
    return matching;
}

TEST(TableSearchTest, ConditionsOnCellsAndEmptyCells)
{
    //                             F      G         H       N
    CShellTablePtr table = MakeConditionTable({
        { L"5", L"xylo", L"1.5", L"alpha" }, // 0
        { L"2", L"Xenon", L"", L"" }, // 1
        { L"", L"apple", L"-3", L"beta" }, // 2
        { L"4", L"", L"0", L"Alpha" }, // 3
        { L"", L"", L"", L"" }, // 4
    });
    struct Case {
        std::vector<std::wstring> words;
        std::vector<int> expected;
    };
    // Conditions combine strictly from left to right. For "F:==:2 OR F:==:5 AND N" the OR holds
    // for entries 0 and 1, and the AND then drops 1 because its N is empty. If AND bound more
    // tightly, entry 1 would stay.
    const Case cases[] = {
        { { L"F:>:3", L"AND", L"G:=I:x*" }, { 0 } },
        { { L"F", L"OR", L"G" }, { 0, 1, 2, 3 } },
        { { L"F:==" }, { 2, 4 } },
        { { L"F:!=" }, { 0, 1, 3 } },
        // Numeric operators never hold for empty cells, except "!=".
        { { L"F:<:10" }, { 0, 1, 3 } },
        { { L"F:>=:4" }, { 0, 3 } },
        { { L"F:<=:2" }, { 1 } },
        { { L"F:==:4" }, { 3 } },
        { { L"F:!=:4" }, { 0, 1, 2, 4 } },
        { { L"H:>:-3" }, { 0, 3 } },
        { { L"H:==:-3" }, { 2 } },
        // Wildcards with and without case; the negated forms hold for empty cells.
        { { L"G:=I:x*" }, { 0, 1 } },
        { { L"G:=SR:x*" }, { 0 } },
        { { L"G:!R:x*" }, { 1, 2, 3, 4 } },
        { { L"G:!I:x*" }, { 2, 3, 4 } },
        // Regular expressions.
        { { L"G:=RI:^x.*o" }, { 0, 1 } },
        { { L"G:=RR:^x.*o" }, { 0 } },
        { { L"G:!RR:^x.*o" }, { 1, 2, 3, 4 } },
        { { L"G:!RI:^x" }, { 2, 3, 4 } },
        // Text equality ignores case.
        { { L"N:==:ALPHA" }, { 0, 3 } },
        { { L"N:!=:alpha" }, { 1, 2, 4 } },
        // No precedence: (A OR B) AND C, not A OR (B AND C).
        { { L"F:==:2", L"OR", L"F:==:5", L"AND", L"N" }, { 0 } },
        { { L"H", L"AND", L"F:==:5", L"OR", L"F:==:2" }, { 0, 1 } },
    };
    for (const Case& c : cases) {
        const std::wstring first(c.words.front());
        EXPECT_EQ(Matching(*table, c.words), c.expected) << std::string(first.begin(), first.end());
    }
}

TEST(TableSearchTest, SameFileConditions)
{
    const test::CScratchFolder scratch("same-file");
    const std::filesystem::path& folder = scratch.Dir();
    // The folder must exist although it stays empty, because the second spelling of the path to
    // a.txt goes through it and back.
    std::filesystem::create_directories(folder / "sub");
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before a condition looks at it.
    std::ofstream(folder / "a.txt") << "a";
    std::ofstream(folder / "b.txt") << "b";
    const std::wstring a = (folder / "a.txt").wstring();
    const std::wstring aOtherWay = (folder / "sub" / ".." / "a.txt").wstring();
    const std::wstring b = (folder / "b.txt").wstring();
    const std::wstring missing = (folder / "none.txt").wstring();
    CShellTablePtr table
        = MakeTable({ { TFIELD_STRING, L"P" } }, { { aOtherWay }, { b }, { missing }, { L"" } });
    // The cell spells the path through "sub/..", so comparing texts would miss entry 0. The match
    // has to come from the files themselves.
    EXPECT_EQ(Matching(*table, { L"P:=FN:" + a }), (std::vector<int> { 0 }));
    // An unreachable file is not the same file.
    EXPECT_EQ(Matching(*table, { L"P:!FN:" + a }), (std::vector<int> { 1, 2, 3 }));
    // Entry 2 holds exactly this path, yet it does not match: equal texts are not enough when
    // there is no file behind them.
    EXPECT_EQ(Matching(*table, { L"P:=FN:" + missing }), (std::vector<int> {}));
    std::filesystem::remove_all(folder);
}

// MatchEntry works on the rows of a parameter table, unlike FindEntry and QueryEntries, which find
// nothing in its defined fields.
TEST(TableSearchTest, ConditionsOnParameterRows)
{
    CShellTablePtr table(new CShellTable(nullptr, 2, CShellTable::KIND_PARAMETER, 0, 0));
    ASSERT_TRUE(table->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"x"));
    ASSERT_TRUE(table->DefineField(false, nullptr, 1, TFIELD_INTEGER, L"k"));
    ASSERT_TRUE(table->AppendEntries(nullptr, 3));
    const double x[] = { 0.5, 2, -1 };
    const double k[] = { 1, 0, 1 };
    for (int e = 0; e < 3; ++e) {
        table->SetNumber(e, 0, x[e]);
        table->SetNumber(e, 1, k[e]);
    }
    // Rows have no empty cells: "field" alone always holds, "field:==" never.
    EXPECT_EQ(Matching(*table, { L"x" }), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(Matching(*table, { L"x:==" }), (std::vector<int> {}));
    // x is above 0 in rows 0 and 1, and k is 1 in rows 0 and 2, so the AND leaves row 0. In the OR
    // below, x < 1 brings rows 0 and 2 and k != 1 adds row 1.
    EXPECT_EQ(Matching(*table, { L"x:>:0", L"AND", L"k:==:1" }), (std::vector<int> { 0 }));
    EXPECT_EQ(Matching(*table, { L"x:<:1", L"OR", L"k:!=:1" }), (std::vector<int> { 0, 1, 2 }));
}

TEST(TableSearchTest, SelectEntriesNarrowsTheSelection)
{
    // The condition "F:>:4" used for the cases holds for entries 1, 2, 4 and 6. Entry 3 is empty
    // and fails it, so it appears in the results only with the option I.
    const std::vector<std::vector<std::wstring>> rows
        = { { L"1" }, { L"5" }, { L"7" }, { L"" }, { L"9" }, { L"2" }, { L"6" } };
    // Builds an option list from a string, one option with an empty text for each letter. Upper
    // and lower case are mixed in the cases because both must be accepted.
    auto options = [](const wchar_t* letters) {
        std::vector<tARGV_EX> list;
        for (const wchar_t* l = letters; *l; ++l)
            list.emplace_back().Set(*l, L"");
        return list;
    };
    struct Case {
        std::vector<int> taggedBefore;
        const wchar_t* options;
        std::vector<int> expectedTagged;
        bool ranged;
    };
    const Case cases[] = {
        { { 0, 1, 2, 4 }, L"", { 1, 2, 4 }, false }, // only tagged entries can stay
        { {}, L"", {}, false },
        { {}, L"S", { 1, 2, 4, 6 }, false }, // S starts from every entry
        { { 0, 1, 2, 4 }, L"I", { 0, 3, 5, 6 }, false }, // I keeps the complement
        { { 1, 2, 6 }, L"sT", { 1, 2, 4, 6 }, true }, // T shows only the result
        { { 2, 3 }, L"SIt", { 0, 3, 5 }, true },
    };
    for (const Case& c : cases) {
        CShellTablePtr table = MakeConditionTable(rows);
        for (int e : c.taggedBefore)
            table->SetTag(e, 1);
        table->TakeChangeFlags(0);
        const auto letters = options(c.options);
        EXPECT_TRUE(table->SelectEntries(std::vector<std::wstring> { L"F:>:4" }, letters))
            << c.taggedBefore.size();
        // The tag flag is raised even when the selection ends as it began, as in the second case,
        // where nothing is tagged before or after.
        EXPECT_EQ(table->TakeChangeFlags(0), CShellTable::CHANGED_TAGS);
        EXPECT_EQ(table->IsRanged(), c.ranged);
        // The ranged state is checked first, because this call removes what the option T has set.
        table->SetRanged(0);
        EXPECT_EQ(TaggedEntries(*table), c.expectedTagged) << c.taggedBefore.size();
        EXPECT_EQ(table->CountEntries(true), static_cast<int>(c.expectedTagged.size()));
    }
}

TEST(TableSearchTest, SelectEntriesScansEveryEntryAndFailsWithoutChange)
{
    CShellTablePtr table = MakeConditionTable({ { L"1" }, { L"5" }, { L"7" }, { L"8" } });
    // Entry 3 holds 8 and fulfils the condition used below, but it is untagged and therefore
    // hidden once the view is ranged.
    TagOnly(*table, { 0, 1, 2 });
    table->SetRanged(1);
    // Entries hidden by the view (3) are scanned too: S tags them, the conditions keep them.
    EXPECT_TRUE(table->SelectEntries(
        std::vector<std::wstring> { L"F:>=:5" }, std::vector<tARGV_EX>(1, { L'S', L"" })));
    EXPECT_EQ(table->GetNumEntries(), 3);
    int entry = 0;
    ASSERT_TRUE(table->MapIndex(entry, 2));
    EXPECT_EQ(entry, 3);

    // A malformed list: false, tags unchanged.
    EXPECT_FALSE(table->SelectEntries(std::vector<std::wstring> { L"F:>:5", L"AND" }, {}));
    // The unknown field comes together with S. If S tagged the entries before the conditions were
    // parsed, the failed call would leave entry 0 tagged, so parsing has to come first.
    EXPECT_FALSE(
        table->SelectEntries(std::vector<std::wstring> { L"Q" }, std::vector<tARGV_EX>(1, { L'S', L"" })));
    EXPECT_EQ(TaggedEntries(*table), (std::vector<int> { 1, 2, 3 }));
    // No words: every entry tagged, and success.
    EXPECT_TRUE(table->SelectEntries(std::vector<std::wstring> {}, {}));
    EXPECT_EQ(table->CountEntries(true), 4);
    // The table is still ranged here. The view shows four entries because the call without words
    // tagged them all.
    EXPECT_EQ(table->GetNumEntries(), 4);
}

// --- Sorting ---------------------------------------------------------------------------------

int SortBy(
    CShellTable& table, std::vector<int> fields, std::vector<int> descending, bool caseSensitive = false)
{
    // Sort learns the number of keys from fields alone and gets the directions as a bare pointer,
    // so descending needs one value for each field: 0 for ascending, 1 for descending.
    return table.Sort(static_cast<int>(fields.size()), fields.data(), descending.data(), caseSensitive);
}

TEST(TableSearchTest, SortPutsEmptyCellsFirstAndNegatesDescendingKeys)
{
    struct Case {
        int type;
        std::vector<std::wstring> cells;
        int descending;
        std::vector<std::wstring> expected;
    };
    // An empty cell ranks below any value, so it comes first in ascending order and last in
    // descending order, even against -2147483648 or -1000. The smallest and largest int stand in
    // one list because their difference does not fit an int, so a comparison by subtraction would
    // put them in the wrong order.
    const Case cases[] = {
        { TFIELD_INTEGER, { L"2", L"", L"5" }, 1, { L"5", L"2", L"" } },
        { TFIELD_INTEGER, { L"2", L"", L"5" }, 0, { L"", L"2", L"5" } },
        { TFIELD_INTEGER, { L"-3", L"10", L"-2147483648", L"2147483647", L"0" }, 0,
            { L"-2147483648", L"-3", L"0", L"10", L"2147483647" } },
        { TFIELD_NUMBER, { L"0.5", L"-1000", L"", L"-0.25", L"0.125", L"-0" }, 0,
            { L"", L"-1000", L"-0.25", L"-0", L"0.125", L"0.5" } },
        { TFIELD_NUMBER, { L"0.5", L"-1000", L"", L"-0.25", L"0.125", L"0" }, 1,
            { L"0.5", L"0.125", L"0", L"-0.25", L"-1000", L"" } },
        { TFIELD_STRING, { L"b", L"", L"a", L"c" }, 1, { L"c", L"b", L"a", L"" } },
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::wstring>> rows;
        for (const std::wstring& cell : c.cells)
            rows.push_back({ cell });
        CShellTablePtr table = MakeTable({ { c.type, L"F" } }, rows);
        table->TakeChangeFlags(0);
        EXPECT_EQ(SortBy(*table, { 0 }, { c.descending }), static_cast<int>(c.cells.size()));
        EXPECT_EQ(Column(*table, 0), c.expected) << c.type << " " << c.descending;
        // Sorting reports changed tags as well as changed entries, although no entry is tagged
        // here.
        EXPECT_EQ(table->TakeChangeFlags(0), CShellTable::CHANGED_TAGS | CShellTable::CHANGED_ENTRIES);
    }
}

TEST(TableSearchTest, SortTextsByGermanCollation)
{
    struct Case {
        std::vector<std::wstring> cells;
        bool caseSensitive;
        std::vector<std::wstring> expected;
    };
    // The expected lists hold for the ascending sort. The letters ß and ss differ only at a late
    // level of the comparison: Strand comes before both words, and Strasse before Straße.
    const Case cases[] = {
        // Umlauts sort with their base letter, not after z as their code points would.
        { { L"Zebra", L"Äpfel", L"Apfel" }, false, { L"Apfel", L"Äpfel", L"Zebra" } },
        { { L"zebra", L"äpfel", L"Apfel", L"Bach" }, true, { L"Apfel", L"äpfel", L"Bach", L"zebra" } },
        { { L"Öl", L"Ofen", L"Pause", L"ölig" }, false, { L"Ofen", L"Öl", L"ölig", L"Pause" } },
        // Without case A and a are one key and keep their order; b comes after both.
        { { L"b", L"A", L"a" }, false, { L"A", L"a", L"b" } },
        { { L"b", L"a", L"A" }, false, { L"a", L"A", L"b" } },
        // With case the lower-case form comes first.
        { { L"b", L"A", L"a" }, true, { L"a", L"A", L"b" } },
        { { L"Straße", L"Strasse", L"Strand" }, true, { L"Strand", L"Strasse", L"Straße" } },
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::wstring>> rows;
        for (const std::wstring& cell : c.cells)
            rows.push_back({ cell });
        CShellTablePtr table = MakeTable({ { TFIELD_STRING, L"S" } }, rows);
        SortBy(*table, { 0 }, { 0 }, c.caseSensitive);
        EXPECT_EQ(Column(*table, 0), c.expected) << c.caseSensitive;
        // Sorts the table that the first call has already put in ascending order, so equal keys
        // enter this sort in the order of the expected list.
        SortBy(*table, { 0 }, { 1 }, c.caseSensitive);
        std::vector<std::wstring> reversed = Column(*table, 0);
        std::reverse(reversed.begin(), reversed.end());
        // Descending reverses the order of distinct keys; equal keys keep their relative order.
        if (c.caseSensitive) {
            // Without case the lists can hold equal keys, and a mirrored comparison would fail for
            // them. A, a, b sorted downwards is b, A, a, and reversed that gives a, A, b.
            EXPECT_EQ(reversed, c.expected);
        }
    }
}

TEST(TableSearchTest, SortBySeveralKeysAndDescription)
{
    //                                    group  value   name
    CShellTablePtr table
        = MakeTable({ { TFIELD_INTEGER, L"group" }, { TFIELD_NUMBER, L"value" }, { TFIELD_NAME, L"name" } },
            {
                { L"2", L"1.5", L"c" },
                { L"1", L"3", L"a" },
                { L"2", L"7", L"b" },
                { L"1", L"3", L"d" },
                { L"", L"9", L"e" },
                { L"1", L"-4", L"f" },
                { L"2", L"7", L"a" },
            });
    // Group ascending, value descending, name ascending.
    EXPECT_EQ(SortBy(*table, { 0, 1, 2 }, { 0, 1, 0 }, true), 7);
    // The empty group comes first with e. Group 1 has the value 3 for a and d, which the name
    // orders, and then -4 for f. Group 2 has 7 for a and b and then 1.5 for c.
    EXPECT_EQ(Column(*table, 2), (std::vector<std::wstring> { L"e", L"a", L"d", L"f", L"a", L"b", L"c" }));
    // The description starts with the case flag, followed by field and direction for each key:
    // case 1, then 0 0, 1 1 and 2 0.
    EXPECT_EQ(table->GetSortDescription(), L"1 0 0 1 1 2 0");
    // Name descending first, then group.
    EXPECT_EQ(SortBy(*table, { 2, 0 }, { 1, 0 }, false), 7);
    EXPECT_EQ(Column(*table, 2), (std::vector<std::wstring> { L"f", L"e", L"d", L"c", L"b", L"a", L"a" }));
    // The two rows named a tie on the first key, and the second key puts group 1 before group 2.
    // The call without keys below reverses this pair too.
    EXPECT_EQ(Column(*table, 0), (std::vector<std::wstring> { L"1", L"", L"1", L"2", L"2", L"1", L"2" }));
    EXPECT_EQ(table->GetSortDescription(), L"0 2 1 0 0");
    // No keys: the order reversed, the description empty.
    EXPECT_EQ(table->Sort(0, nullptr, nullptr, false), 7);
    EXPECT_EQ(Column(*table, 2), (std::vector<std::wstring> { L"a", L"a", L"b", L"c", L"d", L"e", L"f" }));
    EXPECT_EQ(table->GetSortDescription(), L"");
    // An undefined key field leaves the order to the other keys.
    EXPECT_EQ(SortBy(*table, { 5, 1 }, { 0, 0 }), 7);
    // Field 5 does not exist, so the value column alone decides and its smallest number, -4, comes
    // first.
    EXPECT_EQ(Column(*table, 1)[0], L"-4");
}

TEST(TableSearchTest, SortOfSmallTablesDoesNothing)
{
    CShellTablePtr one = MakeTextTable({ L"x" });
    // A sort that ran would replace this text with its own description, so finding it unchanged
    // shows that nothing was done. The return value is 0, not the number of entries.
    one->SetSortDescription(L"kept");
    one->TakeChangeFlags(0);
    EXPECT_EQ(SortBy(*one, { 0 }, { 1 }), 0);
    EXPECT_EQ(one->Sort(0, nullptr, nullptr, false), 0);
    EXPECT_EQ(one->GetSortDescription(), L"kept");
    EXPECT_EQ(one->TakeChangeFlags(0), 0u);
}

TEST(TableSearchTest, SortMovesEveryEntryAndTheViewFollows)
{
    CShellTablePtr table
        = MakeTable({ { TFIELD_INTEGER, L"F" } }, { { L"4" }, { L"3" }, { L"2" }, { L"1" }, { L"0" } });
    TagOnly(*table, { 0, 3 }); // the cells 4 and 1
    table->SetRanged(1);
    // Five entries are sorted although the view shows two, because sorting ignores the view.
    ASSERT_EQ(SortBy(*table, { 0 }, { 0 }), 5);
    EXPECT_EQ(table->GetNumEntries(), 2);
    int entry = 0;
    ASSERT_TRUE(table->MapIndex(entry, 0));
    // The tagged cells 4 and 1 were entries 0 and 3 and are entries 4 and 1 after the sort. The
    // view lists them in the new entry order, so position 0 is now the cell 1.
    EXPECT_EQ(entry, 1);
    ASSERT_TRUE(table->MapIndex(entry, 1));
    EXPECT_EQ(entry, 4);
    table->SetRanged(0);
    EXPECT_EQ(Column(*table, 0), (std::vector<std::wstring> { L"0", L"1", L"2", L"3", L"4" }));
    EXPECT_EQ(TaggedEntries(*table), (std::vector<int> { 1, 4 }));
}

// A NaN compares false with any number, which gives a sort no usable order by itself. The
// comparison therefore has to rank NaN explicitly, and to treat two of them as equal so that the
// next key decides.
TEST(TableSearchTest, SortParameterRowsAndNaN)
{
    CShellTablePtr table(new CShellTable(nullptr, 2, CShellTable::KIND_PARAMETER, 0, 0));
    ASSERT_TRUE(table->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"x"));
    ASSERT_TRUE(table->DefineField(false, nullptr, 1, TFIELD_NUMBER, L"y"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double x[] = { 1, nan, 1, -2, 0, nan, 1 };
    const double y[] = { 3, 1, 1, 8, 5, 2, 2 };
    ASSERT_TRUE(table->AppendEntries(nullptr, 7));
    for (int e = 0; e < 7; ++e) {
        table->SetNumber(e, 0, x[e]);
        table->SetNumber(e, 1, y[e]);
    }
    // x ascending with NaN after every number, then y descending.
    ASSERT_EQ(SortBy(*table, { 0, 1 }, { 0, 1 }), 7);
    // The x values in order are -2, 0, 1, 1, 1, NaN and NaN. Within the ones y falls from 3 to 1,
    // and within the two NaN rows from 2 to 1.
    const double expectedY[] = { 8, 5, 3, 2, 1, 2, 1 };
    for (int e = 0; e < 7; ++e) {
        double value = 0;
        ASSERT_TRUE(table->GetNumber(e, 1, value));
        EXPECT_EQ(value, expectedY[e]) << e;
    }
    double last = 0;
    ASSERT_TRUE(table->GetNumber(6, 0, last));
    EXPECT_TRUE(std::isnan(last));
}

// The sort reproduces the entry comparison on mixed data: every neighbour pair is in order.
TEST(TableSearchTest, SortAgreesWithCompareTableEntries)
{
    // The seed is fixed and the numbers are taken from the generator directly, without a library
    // distribution, so the rows are the same on each run and platform.
    std::mt19937 random(12345);
    const std::vector<std::wstring> words = { L"Apfel", L"äpfel", L"Äpfel", L"apfel", L"Zebra", L"zeta",
        L"Öl", L"Ofen", L"ß", L"ss", L"", L"a b", L"Ä", L"A" };
    std::vector<std::vector<std::wstring>> rows;
    for (int e = 0; e < 400; ++e) {
        // One draw decides about both numeric cells: 8 leaves the integer empty and 7 the number,
        // so no row lacks both. The few distinct values give many ties, which makes the later keys
        // count.
        const int number = static_cast<int>(random() % 9);
        // The elements of a braced list are evaluated from left to right, so the order of the
        // random draws is fixed. The cast to int comes before the subtraction, because the
        // generator's unsigned result would wrap instead of going below zero. The numbers run from
        // -1.5 to 1.5 in steps of 0.5.
        rows.push_back({ words[random() % words.size()], number == 8 ? L"" : std::to_wstring(number % 4),
            number == 7 ? L"" : std::to_wstring((static_cast<int>(random() % 7) - 3) * 0.5) });
    }
    for (bool caseSensitive : { false, true }) {
        CShellTablePtr table
            = MakeTable({ { TFIELD_STRING, L"S" }, { TFIELD_INTEGER, L"I" }, { TFIELD_NUMBER, L"N" } }, rows);
        const std::vector<int> fields = { 1, 0, 2 };
        const std::vector<int> descending = { 1, 0, 1 };
        ASSERT_EQ(SortBy(*table, fields, descending, caseSensitive), 400);
        // The collator needs the same case setting as the sort. Otherwise pairs such as Apfel and
        // apfel could be judged by a different order from the one they were sorted in.
        const CCollator collator(caseSensitive);
        const STableSortKeys keys { fields, descending, collator, table->GetNumFields(false) };
        // Neighbours may be equal, so 0 is allowed. As the comparison is consistent, ordered
        // neighbours mean that the whole table is ordered.
        for (int e = 1; e < 400; ++e)
            ASSERT_LE(CompareTableEntries(*table->GetEntry(e - 1), *table->GetEntry(e), keys), 0) << e;
    }
}

TEST(TableSearchTest, ConcurrentSortsOfSeparateTables)
{
    std::vector<CShellTablePtr> tables;
    for (int t = 0; t < 4; ++t) {
        std::vector<std::vector<std::wstring>> rows;
        // Both parts of the text repeat after 26 entries, so the 2000 rows hold just 26 different
        // texts and the sort meets many equal keys. The table number t shifts the letters, which
        // gives each table its own contents.
        for (int e = 0; e < 2000; ++e)
            rows.push_back(
                { std::wstring(1, static_cast<wchar_t>(L'a' + (e * 7 + t) % 26)) + std::to_wstring(e % 13) });
        tables.push_back(MakeTable({ { TFIELD_STRING, L"S" } }, rows));
    }
    std::vector<std::thread> threads;
    // The lambda refers to the element inside the vector. That is valid because the vector is not
    // changed while the threads run and outlives them. Each thread sorts its own table, so the
    // threads meet only in what the sort itself may share.
    for (auto& table : tables)
        threads.emplace_back([&table] { SortBy(*table, { 0 }, { 0 }, true); });
    // The threads must be joined before the tables are read below, and a thread destroyed while
    // still joinable would end the program.
    for (std::thread& thread : threads)
        thread.join();
    // Created after the threads are done and with the same case setting as their sorts, so the
    // check compares texts by the order that was asked for.
    const CCollator collator(true);
    for (auto& table : tables) {
        const std::vector<std::wstring> cells = Column(*table, 0);
        for (std::size_t e = 1; e < cells.size(); ++e)
            ASSERT_LE(collator.Compare(cells[e - 1], cells[e]), 0) << e;
    }
}

} // namespace
} // namespace qor
