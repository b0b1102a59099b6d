/*
 * Tests the text answers that shell items give to attribute queries, covering tables, class
 * instances, number items, values and XML files. Each test that queries items builds its own
 * interpreter world, creates items by running script lines in order, and compares answers with
 * literal strings. A query returns either plain text or, when it selects several numbers, the name
 * of a new number item that the test then looks up and reads back. Some state has no script line
 * here, such as the ranged view, the table mode and the current XML element, so those tests set it
 * on the item object between two rounds of queries.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/number/qorNumber.h"
#include "base/text/KeywordTables.h"
#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/NumberItem.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"
#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

// B derives from A, C from B. B overrides foo and adds qux and p.
constexpr const wchar_t* kClasses = L"[CLASS A]\n"
                                    L"public_foo:\nEXIT 0\n"
                                    L"protected_bar:\nEXIT 0\n"
                                    L"private_baz:\nEXIT 0\n"
                                    L"[CLASS B A]\n"
                                    L"public_foo:\nEXIT 0\n"
                                    L"public_qux:\nEXIT 0\n"
                                    L"private_p:\nEXIT 0\n"
                                    L"[CLASS C B]\n"
                                    L"public_z:\nEXIT 0\n";

// One query and its answer: the item name, the words after it in order, and the exact text wanted.
// An empty expected text means that the query must clear its output, because Attribute fills that
// output with a marker first.
struct SAttributeCase {
    const wchar_t* item;
    std::vector<const wchar_t*> words;
    std::wstring expected;
};

// Starts an interpreter with the classes A, B and C loaded, so a test can create instances without
// further setup. Items live in this world's shell, so one test's names do not reach another's.
struct SAttributeWorld : SInterpreterWorld {
    SAttributeWorld()
        : SInterpreterWorld(kClasses)
    {
    }

    // Runs the lines in the given order, so later lines may use items that earlier ones made. A
    // line counts as successful when Run gives "0"; a failing line is reported with its text and
    // the remaining lines still run.
    void Script(std::initializer_list<const wchar_t*> lines)
    {
        for (const wchar_t* line : lines)
            EXPECT_EQ(Run(line), L"0") << line;
    }

    // Asks the shell for one attribute and returns the text it left behind. The result code is not
    // looked at, so the text alone decides the outcome.
    std::wstring Attribute(std::wstring_view item, const std::vector<const wchar_t*>& words)
    {
        const std::vector<std::wstring> parts(words.begin(), words.end());
        // The marker makes a query that never writes its output visible: without it, such a query
        // would look the same as one that answers with an empty text.
        std::wstring text = L"(untouched)";
        shell->GetItemAttribute(item, parts, text);
        return text;
    }

    // Runs the cases in order and goes on after a mismatch. The item and its words are joined into
    // one label, so a failure in a long list shows which query gave the wrong text, for example "t
    // !FIELDS b".
    void Check(const std::vector<SAttributeCase>& cases)
    {
        for (const SAttributeCase& c : cases) {
            std::wstring where = c.item;
            for (const wchar_t* word : c.words)
                where += std::wstring(L" ") + word;
            EXPECT_EQ(Attribute(c.item, c.words), c.expected) << where;
        }
    }

    // Gives direct access to the table object, for settings the tests make outside the script. The
    // name must belong to an existing table, since the pointer is turned into a reference right
    // after the check. The cast goes through CShellItem, so the step down to CShellTable starts
    // from the base class pointer.
    CShellTable& Table(std::wstring_view name)
    {
        auto* table
            = static_cast<CShellTable*>(static_cast<CShellItem*>(shell->FindItemObject(name, ITEM_TABLE)));
        EXPECT_NE(table, nullptr) << std::wstring(name);
        return *table;
    }

    // Returns the one-line description of an item of whatever kind. The node is dereferenced at
    // once, so the item must exist. The marker works as in Attribute and shows up if no
    // description is written.
    std::wstring Describe(std::wstring_view name)
    {
        std::wstring text = L"(untouched)";
        shell->DescribeItem(*shell->FindItemNode(name, ITEM_ANY), text);
        return text;
    }

    // Looks up a query's answer as the name of a number item. The tests take a null result to mean
    // that the answer did not name a number item, so they check for it before reading rows and
    // columns.
    const qorNumber* Number(const std::wstring& name) const
    {
        return ItemNumberOf(shell->FindItemNode(name, ITEM_NUMBER));
    }

    // An extended table t: a STRING, b INTEGER, c NUMBER; entry 0 x, 3, 2.5; entry 1 only b = 7.
    void MakeExtendedTable()
    {
        // Entry 1 gets a value in b only. Its empty cells a and c are what the later tests use to
        // see how missing values appear in cells and in formatted lines.
        Script({ L"NEW TABLE t 3 a b:Integer c:Number", L"t[0,a] := x", L"t[0,b] := 3", L"t[0,c] := 2.5",
            L"t[1,b] := 7" });
    }
};

// Checks the word matching without a shell. A keyword needs its "!" and may be shortened to any
// case-insensitive prefix that is not empty. With acceptNumber set, a number expression within the
// index range is taken as well.
TEST(ItemAttributesTest, AttributeWords)
{
    const CKeywordTable& table = GetKeywordTable(KeywordTableId::TableAttributes);
    const CKeywordTable& instance = GetKeywordTable(KeywordTableId::InstanceAttributes);
    struct Case {
        const CKeywordTable* keywords;
        const wchar_t* word;
        bool acceptNumber;
        int expected;
    };
    // The expected number is the keyword's index, or -1 for no match. "!IS" fits both index 11 and
    // index 9, and the shorter keyword wins; adding "_" leaves only index 9. "1+1" is evaluated
    // first and so gives index 2.
    const Case cases[] = {
        { &table, L"!NROW", false, 12 },
        { &table, L"!nr", false, 12 }, // a prefix, any case
        { &table, L"NROW", false, -1 }, // keywords need the "!"
        { &table, L"12", false, -1 }, // numbers address entries on tables
        { &table, L"!", false, -1 },
        { &table, L"!*", false, -1 },
        { &table, L"!NROWS", false, -1 }, // longer than the keyword
        { &instance, L"3", true, 3 }, // SHELL by its index
        { &instance, L"1+1", true, 2 },
        { &instance, L"12", true, -1 }, // 12 keywords: 0 to 11
        { &instance, L"-1", true, -1 },
        { &instance, L"!IS", true, 11 }, // ISA is the shortest keyword it begins
        { &instance, L"!IS_", true, 9 },
        { &instance, L"!INSTANCE", true, 8 },
        { &instance, L"member", true, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindAttributeKeyword(c.word, *c.keywords, c.acceptNumber), c.expected) << c.word;
    // The indexes above depend on the order and number of keywords, so adding or removing one
    // shows up here. The count of 12 is also the limit that makes the word "12" fail above.
    EXPECT_EQ(table.GetCount(), 22);
    EXPECT_EQ(instance.GetCount(), 12);
}

// Asks for table-wide properties on tables made with different switches, so that the defaults of a
// plain table can be told apart from those of an extended, parameter or directory table.
TEST(ItemAttributesTest, TableKeywords)
{
    SAttributeWorld w;
    w.MakeExtendedTable();
    // Writing n[2,1] without ever writing entry 1 still gives n three entries, which the row count
    // and memory size below rely on. Table u is declared with four fields but names only a, "*"
    // and c, which leaves fields 1 and 3 undefined.
    w.Script({ L"NEW TABLE p", L"p[0] := first", L"p[1] := second", L"NEW TABLE n 2 x y /P", L"n[0,0] := 0.1",
        L"n[2,1] := 4", L"NEW TABLE d 2 /D", L"NEW TABLE u 4 a * c", L"NEW TABLE big 1 /I=7 /N=80" });
    const std::wstring shellName = w.shell->GetName();
    // A field definition starts with the field's index plus 2, so b at index 1 reads "3 b" and c
    // at index 2 reads "4 c". The memory pair for n is allocated then used size: 32 bytes a row
    // give 32 * 50 = 1600 and 32 * 3 = 96. !ICOLUNDEFINED gives the first undefined field, or -1
    // if there is none, and !NCOLUNDEFINED gives how many there are; for u that is 1 and 2.
    w.Check({
        { L"t", { L"!NROW" }, L"2" },
        { L"t", { L"!NR" }, L"2" },
        { L"t", { L"!ncol" }, L"3" },
        { L"t", { L"!IO" }, L"0" },
        { L"t", { L"!LSEP" }, L";" },
        { L"t", { L"!VSEP" }, L"=" },
        { L"t", { L"!NUMFORMAT" }, L"%.20lg" },
        { L"t", { L"!INTFORMAT" }, L"%d" },
        { L"t", { L"!EXTENDED" }, L"1" },
        { L"t", { L"!DIRECTORY" }, L"0" },
        { L"t", { L"!PARAMETER" }, L"0" },
        { L"t", { L"!SHELL" }, shellName },
        { L"t", { L"!RANGED" }, L"0" },
        { L"t", { L"!FIELDS" }, L"3" },
        { L"t", { L"!FIELDS", L"b" }, L"3 b 1 0 1 %.0f " },
        { L"t", { L"!FIELDS", L"2" }, L"4 c 1 0 1 %.20lg " },
        { L"t", { L"!FIELDS", L"b", L"TYPE" }, L"INT" },
        { L"t", { L"!FIELDS", L"c", L"NAME" }, L"c" },
        { L"t", { L"!FIELDS", L"nosuch" }, L"" },
        { L"t", { L"!FIELDS", L"b", L"NOSUCHSETTING" }, L"" },
        { L"t", { L"!USERS" }, L"1" },
        { L"t", { L"!STARTSZ" }, L"50" },
        { L"t", { L"!CHUNKSZ" }, L"50" },
        { L"t", { L"!SORT" }, L"" },
        { L"t", { L"!HASFIELD", L"c" }, L"1" },
        { L"t", { L"!HASFIELD", L"1" }, L"1" },
        { L"t", { L"!HASFIELD", L"zz" }, L"0" },
        { L"t", { L"!HASFIELD", L"3" }, L"0" },
        { L"t", { L"!HASFIELD" }, L"1" },
        { L"t", { L"!ICOLUNDEFINED" }, L"-1" },
        { L"t", { L"!NCOLUNDEFINED" }, L"0" },
        { L"t", { L"!TAGGED" }, L"0" },
        { L"t", { L"!NOSUCH" }, L"" },
        // a plain table: separators "$$", integer format "%i", no memory size
        { L"p", { L"!LSEP" }, L"$$" },
        { L"p", { L"!VSEP" }, L"$$" },
        { L"p", { L"!INTFORMAT" }, L"%i" },
        { L"p", { L"!NUMFORMAT" }, L"%.20lg" },
        { L"p", { L"!EXTENDED" }, L"0" },
        { L"p", { L"!NROW" }, L"2" },
        { L"p", { L"!NCOL" }, L"1" },
        { L"p", { L"!FIELDS", L"0" }, L"2 A 1 0 1 %s" },
        { L"p", { L"!MEMORY" }, L"-1 -1" },
        // a parameter table of 2 fields with 3 entries in 50 slots: (2 + 2) * 8 bytes a row
        { L"n", { L"!PARAMETER" }, L"1" },
        { L"n", { L"!EXTENDED" }, L"1" },
        { L"n", { L"!NROW" }, L"3" },
        { L"n", { L"!MEMORY" }, L"1600 96" },
        // a directory table of 2 fields has 5 slots, the last two undefined
        { L"d", { L"!DIRECTORY" }, L"1" },
        { L"d", { L"!NCOL" }, L"5" },
        { L"d", { L"!FIELDS", L"Begin", L"TYPE" }, L"INT" },
        { L"d", { L"!ICOLUNDEFINED" }, L"3" },
        { L"d", { L"!NCOLUNDEFINED" }, L"2" },
        { L"u", { L"!ICOLUNDEFINED" }, L"1" },
        { L"u", { L"!NCOLUNDEFINED" }, L"2" },
        { L"u", { L"!FIELDS", L"1" }, L"" },
        { L"big", { L"!STARTSZ" }, L"7" },
        { L"big", { L"!CHUNKSZ" }, L"80" },
    });
}

// Reads single cells, tags, field flags and whole entries of an extended table, then repeats some
// of the queries after changing the table's mode, because the mode decides what a lone word means.
TEST(ItemAttributesTest, ExtendedTableEntries)
{
    SAttributeWorld w;
    w.MakeExtendedTable();
    // The place of the "!" word decides what is set: as the first subscript it sets a flag of the
    // named field, as the second it sets a flag of the numbered entry.
    w.Script({ L"t[!EDITABLE,a] := 1", L"t[!VUSERDEFAULT,c] := 1", L"t[1,!tag] := 1" });
    w.Check({
        { L"t", { L"0", L"a" }, L"x" },
        { L"t", { L"0", L"1" }, L"3" },
        { L"t", { L"0", L"c" }, L"2.5" },
        { L"t", { L"0", L"C" }, L"2.5" }, // field names without case
        { L"t", { L"1", L"b" }, L"7" },
        { L"t", { L"1", L"a" }, L"" }, // an empty cell
        { L"t", { L"2", L"a" }, L"" }, // no such entry
        { L"t", { L"-1", L"a" }, L"" },
        { L"t", { L"0", L"nosuch" }, L"" },
        { L"t", { L"0+1", L"1" }, L"7" }, // the index is a number expression
        { L"t", { L"0", L"!TAG" }, L"0" },
        { L"t", { L"1", L"!TAGGED" }, L"1" },
        { L"t", { L"!EDITABLE", L"a" }, L"1" },
        { L"t", { L"!ED", L"b" }, L"0" },
        { L"t", { L"!EDITABLE", L"nosuch" }, L"" },
        { L"t", { L"!VUSERDEFAULT", L"c" }, L"1" },
        { L"t", { L"!VU", L"a" }, L"0" },
        // one word: the formatted line of the entry (default formats end with a blank)
        { L"t", { L"0" }, L"x 3 2.5 " },
        { L"t", { L"1" }, L"7 " },
        { L"t", { L"2" }, L"" },
        { L"t", { L"a" }, L"" },
    });
    CShellTable& table = w.Table(L"t");
    // In this mode the line is joined with the separator ";" and empty cells keep their place, so
    // entry 1 becomes ";7;". The formatted line checked before left empty cells out and gave "7 ".
    table.SetMode(CShellTable::MODE_CELLS | CShellTable::MODE_RAW_TEXT);
    w.Check({
        { L"t", { L"0" }, L"x;3;2.5" },
        { L"t", { L"1" }, L";7;" },
        { L"t", { L"0", L"c" }, L"2.5" },
    });
    // Read by fields: a word names a field and gives its definition.
    table.SetMode(0);
    // With the mode cleared, "0" means field 0, which is a, and no longer entry 0. Words with "!"
    // are still matched as keywords, so !NROW answers as before.
    w.Check({
        { L"t", { L"b" }, L"3 b 1 0 1 %.0f " },
        { L"t", { L"0" }, L"2 a 1 0 1 %s " },
        { L"t", { L"nosuch" }, L"" },
        { L"t", { L"!NROW" }, L"2" },
    });
}

// A "*" selects all rows or all columns. The selected numbers are stored in a new number item, and
// the answer is that item's name.
TEST(ItemAttributesTest, NumberItemsOfRowsColumnsAndTables)
{
    SAttributeWorld w;
    w.Script({ L"NEW TABLE n 2 x y /P", L"n[0,0] := 1", L"n[0,1] := 2", L"n[1,0] := 3", L"n[1,1] := 4",
        L"n[2,0] := 5", L"n[2,1] := 6" });
    struct Case {
        std::vector<const wchar_t*> words;
        int rows;
        int cols;
        std::vector<double> columnMajor;
    };
    // A single row comes back as a column: entry 1 has the two cells 3 and 4 and gives a 2 by 1
    // number, not 1 by 2.
    const Case cases[] = {
        { { L"*" }, 3, 2, { 1, 3, 5, 2, 4, 6 } },
        { { L"*", L"*" }, 3, 2, { 1, 3, 5, 2, 4, 6 } },
        { { L"*", L"y" }, 3, 1, { 2, 4, 6 } },
        { { L"1", L"*" }, 2, 1, { 3, 4 } },
    };
    for (const Case& c : cases) {
        const std::wstring name = w.Attribute(L"n", c.words);
        const qorNumber* number = w.Number(name);
        ASSERT_NE(number, nullptr) << name;
        ASSERT_EQ(number->GetRows(), c.rows) << name;
        ASSERT_EQ(number->GetCols(), c.cols) << name;
        // Turns the running index into a row and a column, because the expected values are listed
        // column by column. With 3 rows, k = 4 gives row 4 % 3 = 1 and column 4 / 3 = 1, which is
        // the value 4 of n[1,1].
        for (int k = 0; k < c.rows * c.cols; ++k)
            EXPECT_EQ(number->GetValue(k % c.rows, k / c.rows), c.columnMajor[static_cast<std::size_t>(k)])
                << name;
    }
    // Nothing to hold: no number item and an empty text.
    w.Check({
        { L"n", { L"3", L"*" }, L"" },
        { L"n", { L"*", L"nosuch" }, L"" },
    });
}

// In the ranged view an index counts tagged entries only. With entries 1 and 3 tagged, index 0
// reads 11, index 1 reads 13, and index 2 finds nothing although the table holds four entries.
TEST(ItemAttributesTest, RangedTablesAddressTheirTaggedEntries)
{
    SAttributeWorld w;
    w.Script({ L"NEW TABLE r 2 k v:Integer", L"r[0,v] := 10", L"r[1,v] := 11", L"r[2,v] := 12",
        L"r[3,v] := 13", L"r[1,!tag] := 1", L"r[3,!tag] := 1" });
    {
        CShellTable& table = w.Table(L"r");
        // The lock object lives only in this block, so it is gone before the queries below read
        // the same table.
        CShellTableLock hold(table);
        table.SetRanged(1);
    }
    w.Check({
        { L"r", { L"!RANGED" }, L"1" },
        { L"r", { L"!NROW" }, L"2" },
        { L"r", { L"!TAGGED" }, L"2" },
        { L"r", { L"0", L"v" }, L"11" },
        { L"r", { L"1", L"v" }, L"13" },
        { L"r", { L"2", L"v" }, L"" },
        { L"r", { L"1", L"!TAGGED" }, L"1" },
        { L"r", { L"1" }, L"13 " },
    });
    // The size in the description still counts all four entries, whereas !NROW above counts the
    // two visible ones. Only the last part shows that the view is limited to tagged entries.
    EXPECT_EQ(w.Describe(L"r"), L"type=extended, fields=2, size=4, visible=tagged");
    // A plain table in the ranged view.
    w.Script({ L"NEW TABLE p", L"p[0] := one", L"p[1] := two", L"p[2] := three", L"p[2,!tag] := 1" });
    {
        CShellTable& table = w.Table(L"p");
        CShellTableLock hold(table);
        table.SetRanged(1);
    }
    // Only entry 2 is tagged, so it becomes index 0 and index 1 is already past the end.
    w.Check({
        { L"p", { L"0" }, L"three" },
        { L"p", { L"1" }, L"" },
        { L"p", { L"!NROW" }, L"1" },
    });
    EXPECT_EQ(w.Describe(L"p"), L"type=simple, size=3, visible=tagged");
}

// A plain table takes an entry index, optionally followed by a tag keyword. A second index or a
// "*" selects nothing and gives an empty text, not the entry.
TEST(ItemAttributesTest, PlainTableEntries)
{
    SAttributeWorld w;
    w.Script({ L"NEW TABLE p", L"p[0] := first", L"p[1] := second", L"p[1,!tag] := 1" });
    w.Check({
        { L"p", { L"0" }, L"first" },
        { L"p", { L"1" }, L"second" },
        { L"p", { L"12" }, L"" }, // an entry index, not a keyword index
        { L"p", { L"0", L"!TAGGED" }, L"0" },
        { L"p", { L"1", L"!T" }, L"1" },
        { L"p", { L"1", L"0" }, L"" }, // no cell form on plain tables
        { L"p", { L"1", L"*" }, L"" },
        { L"p", { L"*" }, L"" },
    });
    EXPECT_EQ(w.Describe(L"p"), L"type=simple, size=2, visible=all");
}

// The type word follows the switch the table was made with. The counts match the keyword answers:
// n has size 3 because its highest written index is 2, and the directory table reports all 5 field
// slots although it has no entries.
TEST(ItemAttributesTest, TableDescriptions)
{
    SAttributeWorld w;
    w.MakeExtendedTable();
    w.Script({ L"NEW TABLE n 2 x y /P", L"n[2,1] := 4", L"NEW TABLE d 2 /D" });
    EXPECT_EQ(w.Describe(L"t"), L"type=extended, fields=3, size=2, visible=all");
    EXPECT_EQ(w.Describe(L"n"), L"type=parameter, fields=2, size=3, visible=all");
    EXPECT_EQ(w.Describe(L"d"), L"type=directory, fields=5, size=0, visible=all");
}

// Covers class relations, member variables and member scopes. !PARENT gives the direct parent and
// is empty for A, while !BASE gives the root of the chain, which for A is A itself.
TEST(ItemAttributesTest, Instances)
{
    SAttributeWorld w;
    // The instance i is of class B, in the middle of the chain, so both an ancestor (A) and a
    // descendant (C) can be asked about. The assignment gives i a member x, which none of the
    // classes mentions.
    w.Script({ L"NEW INSTANCE i B", L"NEW INSTANCE a A", L"NEW INSTANCE c C", L"i.x := 5", L"NEW TABLE t" });
    const std::wstring shellName = w.shell->GetName();
    // !INSTANCEOF takes a class name, while !ISA takes the name of another item and tests whether
    // that item's class is in the chain. So "c !ISA i" holds because C derives from B, but "i !ISA
    // c" does not. !MEMBERSCOPE also finds inherited members: p is declared in B and is reported
    // as private for c.
    w.Check({
        { L"i", { L"!CLASS" }, L"B" },
        { L"i", { L"!PARENT" }, L"A" },
        { L"a", { L"!PARENT" }, L"" },
        { L"i", { L"!BASE" }, L"A" },
        { L"c", { L"!BASE" }, L"A" },
        { L"a", { L"!BASE" }, L"A" },
        { L"i", { L"!BASE", L"a" }, L"1" },
        { L"i", { L"!BASE", L"C" }, L"0" },
        { L"i", { L"!SHELL" }, shellName },
        { L"i", { L"!USERS" }, L"1" },
        { L"i", { L"!VARIABLE", L"x" }, L"5" },
        { L"i", { L"!VARIABLE", L"&x" }, L"5" },
        { L"i", { L"!VARIABLE", L"y" }, L"" },
        { L"i", { L"!VARIABLE" }, L"" },
        { L"i", { L"x" }, L"5" }, // a member read by its name alone
        { L"i", { L"&X" }, L"5" },
        { L"i", { L"x", L"more" }, L"" },
        { L"i", { L"0" }, L"B" }, // CLASS by its index
        { L"i", { L"1" }, L"A" },
        { L"i", { L"!INSTANCEOF", L"A" }, L"1" },
        { L"i", { L"!INSTANCE_OF", L"b" }, L"1" },
        { L"i", { L"!INSTANCEOF", L"C" }, L"0" },
        { L"i", { L"!INSTANCEOF" }, L"" },
        { L"i", { L"!IS_A", L"a" }, L"1" }, // a's class A is in i's chain
        { L"i", { L"!ISA", L"i" }, L"1" },
        { L"i", { L"!ISA", L"c" }, L"0" }, // C is not in i's chain
        { L"c", { L"!ISA", L"i" }, L"1" },
        { L"i", { L"!ISA", L"t" }, L"0" }, // a table has no class
        { L"i", { L"!ISA", L"nosuch" }, L"0" },
        { L"i", { L"!MEMBERSCOPE", L"foo" }, L"public" },
        { L"i", { L"!MEMBERSCOPE", L"BAR" }, L"protected" },
        { L"i", { L"!MEMBERSCOPE", L"baz" }, L"private" },
        { L"c", { L"!MEMBERSCOPE", L"p" }, L"private" },
        { L"i", { L"!MEMBERSCOPE", L"z" }, L"" },
        { L"i", { L"!NOSUCH" }, L"" },
    });
}

// The words after the keyword are read by position: scope, then naming, then visibility. They must
// be written in full, so "PUB" gives nothing, though case does not matter and "*" leaves a
// position at its default.
TEST(ItemAttributesTest, Reflection)
{
    SAttributeWorld w;
    w.Script({ L"NEW INSTANCE i B", L"NEW INSTANCE c C" });
    // Classes are walked from the instance's own class upwards and a name is listed once, where it
    // is first met. For i, INHERITED keeps foo because A has it too, TRULYINHERITED drops it
    // because B redefines it, and OVERLOADED lists exactly such names. C redefines nothing, so its
    // OVERLOADED list is empty.
    w.Check({
        // B lists foo, qux, p; A foo (again), bar, baz
        { L"i", { L"!REFLECTION" }, L"foo qux p bar baz " },
        { L"i", { L"!R", L"ALL" }, L"foo qux p bar baz " },
        { L"i", { L"!R", L"own" }, L"foo qux p " },
        { L"i", { L"!R", L"INHERITED" }, L"foo bar baz " },
        { L"i", { L"!R", L"TRULYINHERITED" }, L"bar baz " },
        { L"i", { L"!R", L"OVERLOADED" }, L"foo " },
        { L"i", { L"!R", L"ALL", L"PREFIXED" },
            L"public_foo public_qux private_p protected_bar private_baz " },
        { L"i", { L"!R", L"OWN", L"SCOPED", L"PRIVATE" }, L"private_p " },
        { L"i", { L"!R", L"*", L"*", L"PUBLIC" }, L"foo qux " },
        { L"i", { L"!R", L"ALL", L"UNPREFIXED", L"PROTECTED" }, L"bar " },
        { L"i", { L"!R", L"ALL", L"NOPREFIX", L"ALL" }, L"foo qux p bar baz " },
        { L"i", { L"!R", L"OVERLOADED", L"PREFIXED" }, L"public_foo " },
        { L"c", { L"!R", L"OWN" }, L"z " },
        { L"c", { L"!R", L"TRULYINHERITED" }, L"foo qux p bar baz " },
        { L"c", { L"!R", L"OVERLOADED" }, L"" },
        // words that are no scope, naming or visibility
        { L"i", { L"!R", L"OWNED" }, L"" },
        { L"i", { L"!R", L"ALL", L"PREFIX" }, L"" },
        { L"i", { L"!R", L"ALL", L"PREFIXED", L"PUB" }, L"" },
    });
}

// The parent and base parts appear only for a class that has a parent, so a's text ends after the
// users count. For c the two differ: the parent is B and the base is A.
TEST(ItemAttributesTest, InstanceDescriptions)
{
    SAttributeWorld w;
    w.Script({ L"NEW INSTANCE i B", L"NEW INSTANCE a A", L"NEW INSTANCE c C" });
    const std::wstring shellName = w.shell->GetName();
    EXPECT_EQ(w.Describe(L"a"), L"class=A, shell=" + shellName + L", users=1");
    EXPECT_EQ(w.Describe(L"i"), L"class=B, shell=" + shellName + L", users=1, parent=A, base=A");
    EXPECT_EQ(w.Describe(L"c"), L"class=C, shell=" + shellName + L", users=1, parent=B, base=A");
}

// Covers the cases before any kind-specific keyword applies: an unknown item, no words at all, and
// number items, for which both the queries and the description give an empty text.
TEST(ItemAttributesTest, DispatcherAndKindNames)
{
    SAttributeWorld w;
    w.Script({ L"NEW TABLE t", L"NEW INSTANCE i A" });
    std::wstring number;
    // The call writes the new item's name into number, and the queries below use that name. The
    // test stops here if no item is made, because the later cases would then have no name to ask
    // about.
    ASSERT_TRUE(w.shell->AddNumberItem(number, qorNumber(1, 1)));
    w.Check({
        { L"nosuch", { L"!NROW" }, L"" },
        { L"t", {}, L"" },
        { L"T", { L"!NROW" }, L"0" }, // item names without case
        { number.c_str(), { L"0" }, L"" },
        { number.c_str(), { L"!CLASS" }, L"" },
    });
    EXPECT_EQ(w.Describe(number), L"");
    struct Case {
        std::wstring name;
        const wchar_t* kind;
    };
    const Case cases[] = {
        { L"t", L"TABLE" },
        { L"i", L"INSTANCE" },
        { number, L"NUMBER" },
        { L"nosuch", L"*" },
    };
    for (const Case& c : cases) {
        // The starting "<" must survive, which shows that AppendItemType adds to the text and does
        // not replace it. A name without an item adds "*".
        std::wstring text = L"<";
        w.shell->AppendItemType(c.name, text);
        EXPECT_EQ(text, std::wstring(L"<") + c.kind) << c.name;
    }
}

// The same words mean different things for each data type. Strings take a start and a length,
// vectors and arrays take a row and a column, and plain numbers ignore the words and give their
// value.
TEST(ItemAttributesTest, ValueKeywordsAndElements)
{
    SAttributeWorld w;
    // In these lines vec gets 3 elements of 1.5, and a gets 2 rows and 3 columns of 0. The later
    // write to a[1,2] makes one cell distinct, so a mix-up of rows and columns would show.
    w.Script({ L"NEW VALUE s Off 100 0 hello /S /Y", L"NEW VALUE n Off 250 0 2.5 /N",
        L"NEW VALUE vec Off 100 0 3 1.5 /V", L"NEW VALUE a Off 100 0 2 3 0 /A", L"a[1,2] := 5",
        L"NEW VALUE e Off 100 0 /Y" });
    // For s, "1 3" takes three characters from offset 1, "ell", and a missing length means one
    // character. A bare !DATA on a vector gives its length and on an array its dimensions, "2 3",
    // not the contents. !DATAONLY is 1 for s but 0 for e: both were made with /Y, but e holds no
    // data.
    w.Check({
        { L"s", { L"!TYPE" }, L"String" },
        { L"s", { L"!DATA" }, L"hello" },
        { L"s", { L"!DATA", L"1", L"3" }, L"ell" },
        { L"s", { L"1", L"3" }, L"ell" },
        { L"s", { L"1" }, L"e" },
        { L"s", { L"3", L"9" }, L"lo" }, // up to the end of the text
        { L"s", { L"*" }, L"hello" },
        { L"s", { L"5" }, L"" },
        { L"s", { L"!NROW" }, L"5" },
        { L"s", { L"!NCOL" }, L"1" },
        { L"s", { L"!DATAONLY" }, L"1" },
        { L"s", { L"!INPUT" }, L"0" },
        { L"s", { L"!OUTPUT" }, L"0" },
        { L"s", { L"!TIMER" }, L"0" },
        { L"s", { L"!TIMEOUT" }, L"100" },
        { L"s", { L"TYPE" }, L"" }, // keywords need the "!"
        { L"n", { L"!TYPE" }, L"Number" },
        { L"n", { L"!DATA" }, L"2.5" },
        { L"n", { L"anything" }, L"2.5" },
        { L"n", { L"3", L"4" }, L"2.5" },
        { L"n", { L"!NROW" }, L"0" },
        { L"n", { L"!DATAONLY" }, L"0" },
        { L"n", { L"!TIMEOUT" }, L"250" },
        { L"vec", { L"!TYPE" }, L"Vector" },
        { L"vec", { L"!DATA" }, L"3" },
        { L"vec", { L"!DATA", L"1" }, L"1.5" },
        { L"vec", { L"!DATA", L"3" }, L"" },
        { L"vec", { L"2", L"0" }, L"1.5" },
        { L"vec", { L"3", L"0" }, L"" },
        // One number of a selection is given as its text, not as a number item.
        { L"vec", { L"1" }, L"1.5" },
        { L"vec", { L"1", L"*" }, L"1.5" },
        { L"vec", { L"-1" }, L"" },
        { L"a", { L"-1", L"*" }, L"" },
        { L"a", { L"*", L"-2" }, L"" },
        { L"vec", { L"!NROW" }, L"3" },
        { L"vec", { L"!NCOL" }, L"1" },
        { L"a", { L"!TYPE" }, L"Array" },
        { L"a", { L"!DATA" }, L"2 3" },
        { L"a", { L"!NROW" }, L"2" },
        { L"a", { L"!NCOL" }, L"3" },
        { L"a", { L"1", L"2" }, L"5" },
        { L"a", { L"0", L"2" }, L"0" },
        { L"a", { L"2", L"0" }, L"" },
        { L"a", { L"0", L"3" }, L"" },
        { L"a", { L"!DATA", L"1", L"2" }, L"5" },
        { L"a", { L"!DATA", L"1" }, L"0" }, // the column defaults to 0
        { L"e", { L"!TYPE" }, L"*" },
        { L"e", { L"!DATA" }, L"*" },
        { L"e", { L"!NROW" }, L"0" },
        { L"e", { L"!NCOL" }, L"0" },
        { L"e", { L"!DATAONLY" }, L"0" },
        { L"e", { L"0" }, L"" },
        { L"e", { L"*" }, L"" },
    });
    // Rows and columns of vectors and arrays become number items.
    struct Case {
        const wchar_t* item;
        std::vector<const wchar_t*> words;
        int rows;
        int cols;
        std::vector<double> columnMajor;
    };
    // In the whole array the 5 is last: with 2 rows, k = 5 is row 5 % 2 = 1 and column 5 / 2 = 2.
    // A lone row index takes the entire row, so "1" and "1 *" on a agree. The same word on vec
    // leaves a single number, which is why it was answered as text above.
    const Case cases[] = {
        { L"vec", { L"*" }, 3, 1, { 1.5, 1.5, 1.5 } },
        { L"a", { L"*" }, 2, 3, { 0, 0, 0, 0, 0, 5 } },
        { L"a", { L"*", L"2" }, 2, 1, { 0, 5 } },
        { L"a", { L"1" }, 3, 1, { 0, 0, 5 } },
        { L"a", { L"1", L"*" }, 3, 1, { 0, 0, 5 } },
    };
    for (const Case& c : cases) {
        const std::wstring name = w.Attribute(c.item, c.words);
        const qorNumber* number = w.Number(name);
        // An answer that names no number item ends the test here, before the pointer is used. The
        // message shows the query and the text that came back.
        ASSERT_NE(number, nullptr) << c.item << L" " << c.words[0] << L" -> " << name;
        ASSERT_EQ(number->GetRows(), c.rows) << name;
        ASSERT_EQ(number->GetCols(), c.cols) << name;
        for (int k = 0; k < c.rows * c.cols; ++k)
            EXPECT_EQ(number->GetValue(k % c.rows, k / c.rows), c.columnMajor[static_cast<std::size_t>(k)])
                << name;
    }
    // A column past the last one and a word that is no number both select nothing, so the answer
    // is empty and not the name of an item without elements.
    w.Check({
        { L"a", { L"*", L"3" }, L"" },
        { L"a", { L"x" }, L"" },
    });
}

// Looks at how values report their connections and timers, and at what is shown as the kind of a
// value that carries data.
TEST(ItemAttributesTest, ValuePortsDescriptionsAndKindNames)
{
    SAttributeWorld w;
    // Connecting follower to s changes both ends: follower then has an input and s an output. The
    // description of s therefore says "out=async" although no line sets an output on s itself.
    w.Script({ L"NEW VALUE s Off 100 0 hello /S /Y", L"NEW VALUE follower", L"follower INPUT s",
        L"NEW VALUE n Off 250 0 2.5 /N", L"NEW VALUE e Off 100 0 /Y", L"NEW VALUE ticking On 200" });
    w.Check({
        { L"follower", { L"!INPUT" }, L"1" },
        { L"follower", { L"!OUTPUT" }, L"0" },
        { L"s", { L"!OUTPUT" }, L"1" },
        { L"ticking", { L"!TIMER" }, L"1" },
        { L"ticking", { L"!TIMEOUT" }, L"200" },
    });
    EXPECT_EQ(w.Describe(L"s"), L"in=none, out=async, data=String (hello), timer=off");
    EXPECT_EQ(w.Describe(L"follower"), L"in=async, out=none, data=* (*), timer=off");
    EXPECT_EQ(w.Describe(L"n"), L"in=none, out=none, data=Number (2.5), timer=off");
    const std::wstring ticking = w.Describe(L"ticking");
    // The time at the end changes from run to run, so only the part before it and the closing unit
    // are compared.
    const std::wstring prefix = L"in=none, out=none, data=* (*), timer=on, tick=200ms, time=";
    EXPECT_EQ(ticking.substr(0, prefix.size()), prefix);
    EXPECT_EQ(ticking.substr(ticking.size() - 2), L"ms");
    // A value made with Y that holds data shows its short text in place of its kind.
    struct Case {
        const wchar_t* name;
        const wchar_t* text;
    };
    // Both conditions are needed for the data to replace the kind name: n has data but was made
    // without /Y, and e was made with /Y but has no data, so both show VALUE.
    const Case cases[] = {
        { L"s", L"hello" }, { L"n", L"VALUE" }, // without Y
        { L"e", L"VALUE" }, // with Y, no data
    };
    for (const Case& c : cases) {
        std::wstring text;
        w.shell->AppendItemType(c.name, text);
        EXPECT_EQ(text, c.text) << c.name;
    }
    // The query left the data unlocked: the value can be written again.
    EXPECT_EQ(w.Run(L"s := bye"), L"0");
    EXPECT_EQ(w.Attribute(L"s", { L"!DATA" }), L"bye");
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

// File queries answer for the element at which the document currently stands. The test therefore
// moves the position through the document object and asks again, expecting different answers from
// the same item.
TEST(ItemAttributesTest, XmlDocumentsAnswerForTheCurrentElement)
{
    // The process id in the name keeps test processes that run at the same time from writing to
    // each other's file.
    const std::string path = "/tmp/qor_attr_" + std::to_string(::getpid()) + ".xml";
    {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        // The name attribute holds an escaped "&", so the queries show that answers contain the
        // decoded "a&b". The two sub elements differ only in content, which makes the position
        // among equal names matter.
        std::fputs("<root><item id=\"7\" name=\"a&amp;b\"><sub/><sub>text</sub></item><empty/></root>", out);
        std::fclose(out);
    }
    SAttributeWorld w;
    // Widens the path one char at a time, which is enough because it consists of plain ASCII
    // characters.
    const std::wstring wide(path.begin(), path.end());
    // The joined string is a temporary that lives until the end of this full statement, so the
    // pointer stays valid while Script runs.
    w.Script({ (L"NEW FILE x /X '" + wide + L"'").c_str() });
    auto* file = static_cast<CShellFile*>(static_cast<CShellItem*>(w.shell->FindItemObject(L"x", ITEM_FILE)));
    ASSERT_NE(file, nullptr);
    CExtMarkup& doc = *file->GetDocument();
    ASSERT_TRUE(doc.FindElem(L"root/item"));
    // After !XATTRIBUTES a number gives the name of the attribute at that index, counted from 0,
    // so "1" is "name", while an attribute name gives its value. Without a further word the answer
    // is the count, 2.
    w.Check({
        { L"x", { L"!XTAG" }, L"item" },
        { L"x", { L"!XROOT" }, L"root" },
        { L"x", { L"!XPARENT" }, L"root" },
        { L"x", { L"!XPARENTPATH" }, L"/root" },
        { L"x", { L"!XELEMENTS" }, L"2" },
        { L"x", { L"!XCHILDREN" }, L"2" },
        { L"x", { L"!XATTRIBUTES" }, L"2" },
        { L"x", { L"!XATTRIBUTES", L"1" }, L"name" },
        { L"x", { L"!XATTRIBUTES", L"name" }, L"a&b" },
        { L"x", { L"!XPRINT" }, L"item id=\"7\" name=\"a&b\"" },
        { L"x", { L"!XPRINT", L"1" }, L"<item id=\"7\" name=\"a&b\" >" },
        { L"x", { L"!XALL" }, L"item 1 0 2 0 2 id name" },
        { L"x", { L"!XNODETYPE" }, L"ELEMENT" },
        { L"x", { L"!XPOS" }, L"Parent: 1 Self: 2 Child: 0" },
        { L"x", { L"!XCDATA" }, L"0" },
        { L"x", { L"!TYPE" }, L"XML" },
        { L"x", { L"!NOSUCH" }, L"" },
    });
    // Goes down into item before searching among its children. The first search stops at the empty
    // sub and the second moves on to the one with text, so both calls are needed for the data
    // "text" and its size of 4.
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem(L"sub"));
    ASSERT_TRUE(doc.FindElem(L"sub"));
    w.Check({
        { L"x", { L"!XDATA" }, L"text" },
        { L"x", { L"!XSIZE" }, L"4" },
        { L"x", { L"!XEMPTY" }, L"0" },
        { L"x", { L"!XPARENTPATH" }, L"/root/item" },
    });
    // Compares just the first 21 characters, which is the length of the expected text; what
    // follows in the description is left open.
    EXPECT_EQ(w.Describe(L"x").substr(0, 21), L"type=XML, root=root; ");
    std::remove(path.c_str());
}

} // namespace
} // namespace qor::test
