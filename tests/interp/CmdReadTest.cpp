/*
 * Calls CmdRead directly in a SCommandShell, where the variant decides whether the text comes from
 * a variable, a word, a file, a table or a cell message. Apart from the cell message, the text is
 * split at blanks or at given separators into target variables, and the number of targets served
 * is returned as the result and in #READ. Variables are preset where it matters, so that a target
 * left alone can be told from one that was cleared. The table tests share the two small tables
 * built by SReadTabShell.
 */
#include "interp/commands/CmdRead.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using test::SCommandOutcome;
using test::SCommandShell;
using Values = std::map<std::wstring, std::wstring>;

// The targets of every splitting case, preset before the call so that untouched ones show.
const wchar_t* const kTargets[] = { L"x", L"y", L"z", L"w" };

// One text, the targets and separators to split it with, and the outcome. An empty string in
// expected means that the target was cleared, whereas a missing target was not written.
struct SSplitCase {
    const wchar_t* text; // the value of the variable "src"
    const wchar_t* words; // after "src"
    Values expected; // x, y, z, w; a target missing here keeps "old"
    const wchar_t* count;
};

TEST(CmdReadTest, SplittingIntoTargets)
{
    // Quoted words are separators and ignore case; other words are targets, the last of which
    // takes the rest. In the first row the empty piece between two commas leaves z alone but is
    // counted, hence 4. Option R sets a separator whose repeats merge and E an escape character,
    // both a backquote by default. T keeps the blanks of the rest, D clears targets the text did
    // not reach, and N gives the whole text to one target. A leading separator skips the text
    // before it; if it is not found, nothing is written and the count is 0.
    const SSplitCase cases[] = {
        { L"a,b,,c", L"x ',' y ',' z ',' w", { { L"x", L"a" }, { L"y", L"b" }, { L"w", L"c" } }, L"4" },
        { L"one two three", L"x y", { { L"x", L"one" }, { L"y", L"two three" } }, L"2" },
        // Trailing blanks are a rest of their own: the last target is cleared by it.
        { L"  one \t two  ", L"x y z", { { L"x", L"one" }, { L"y", L"two" }, { L"z", L"" } }, L"3" },
        { L";;a;b", L"x y /R=;", { { L"x", L"a" }, { L"y", L"b" } }, L"2" },
        { L"a;;b", L"x y z /R=;", { { L"x", L"a" }, { L"y", L"b" } }, L"2" },
        { L"a`b`c", L"x y /R", { { L"x", L"a" }, { L"y", L"b`c" } }, L"2" },
        { L"a b  ", L"x y /T", { { L"x", L"a" }, { L"y", L" b  " } }, L"2" },
        { L"a` b c", L"x y /E", { { L"x", L"a b" }, { L"y", L"c" } }, L"2" },
        { L"a|,b,c", L"x ',' y /E=|", { { L"x", L"a,b" }, { L"y", L"c" } }, L"2" },
        { L"keyVALUEend", L"x 'value' y", { { L"x", L"key" }, { L"y", L"end" } }, L"2" },
        { L"a b", L"x '' y", { { L"x", L"a" }, { L"y", L"b" } }, L"2" },
        { L"name: joe", L"':' x", { { L"x", L"joe" } }, L"1" },
        { L"abc", L"',' x", {}, L"0" },
        { L"abc", L"x ','", { { L"x", L"abc" } }, L"1" },
        { L"", L"x y", {}, L"0" },
        { L"a", L"x y /D", { { L"x", L"a" }, { L"y", L"" } }, L"1" },
        { L"  a b  ", L"x /N", { { L"x", L"  a b  " } }, L"1" },
    };
    for (const SSplitCase& c : cases) {
        // A new shell for each case keeps variables of one row from reaching the next.
        SCommandShell f;
        for (const wchar_t* name : kTargets)
            f.s.SetVariable(name, L"old");
        f.s.SetVariable(L"src", c.text);
        const SCommandOutcome out = f.Call(CmdRead, kReadVarVariant, std::wstring(L"src ") + c.words);
        EXPECT_EQ(out.code, 0) << c.text << " | " << c.words;
        EXPECT_EQ(out.result, c.count) << c.text << " | " << c.words;
        EXPECT_EQ(f.s.GetVariable(L"#READ"), c.count) << c.text << " | " << c.words;
        // All four names are checked, also those the row does not mention, so a write to a wrong
        // variable shows.
        for (const wchar_t* name : kTargets) {
            const auto it = c.expected.find(name);
            EXPECT_EQ(f.s.GetVariable(name), it == c.expected.end() ? L"old" : it->second)
                << c.text << " | " << c.words << " | " << name;
        }
    }
}

TEST(CmdReadTest, ReadStrSplitsItsFirstWord)
{
    SCommandShell f;
    // The quotes make "3 4 5" a single word, which is itself the text and not the name of a
    // variable. a takes the first piece and b, as last target, the rest.
    const SCommandOutcome out = f.Call(CmdRead, kReadStrVariant, L"'3 4 5' a b");
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.result, L"2");
    EXPECT_EQ(f.s.GetVariable(L"a"), L"3");
    EXPECT_EQ(f.s.GetVariable(L"b"), L"4 5");
}

TEST(CmdReadTest, FailuresAndTheSoftOption)
{
    SCommandShell f;
    // A FILE item without a text file: it has no lines to read.
    int made = 0;
    // The local pointer file goes out of scope before the shell f does, which is why F is taken
    // out of the item list at the end of the test.
    const CShellFilePtr file(new CShellFile(&f.s, CShellFile::KIND_FILE, {}, made));
    f.s.AddItem(L"F", static_cast<CShellItem*>(file.get()), MakeItemWord(ITEM_FILE, 0));
    struct Case {
        int variant;
        const wchar_t* words;
        int code;
    };
    // Option N wants exactly one target: none gives 2, two give 3. S and ? keep the code and add
    // 0x8000. F read as a table gives 64, like a name that does not exist, because the kind has to
    // match as well.
    const Case cases[] = {
        { kReadStrVariant, L"abc /N", 2 },
        { kReadStrVariant, L"abc x y /N", 3 },
        { kReadStrVariant, L"abc x y /N /S", 0x8000 + 3 },
        { kReadFileVariant, L"NoFile x", 64 },
        { kReadFileVariant, L"NoFile x /S", 0x8000 + 64 },
        { kReadFileVariant, L"F x", 377 },
        { kReadFileVariant, L"F x /S", 0x8000 + 377 },
        { kReadTabVariant, L"NoTable 0 x", 64 },
        { kReadTabVariant, L"F 0 x /?", 0x8000 + 64 },
    };
    for (const Case& c : cases) {
        const SCommandOutcome out = f.Call(CmdRead, c.variant, c.words);
        EXPECT_EQ(out.code, c.code) << c.words;
        EXPECT_EQ(out.result, L"") << c.words;
    }
    // Reached even after failed checks, since the loop uses EXPECT and never leaves the test
    // early.
    f.s.GetItems().Remove(f.s.FindItemNode(L"F", ITEM_ANY));
}

// A plain table "P" with the entries "red green" and "blue sky", and an extended table "E"
// with the fields S (STRING) and I (INTEGER) and the entries (alpha, 1), (beta, 2), (gamma, 3).
struct SReadTabShell : SCommandShell {
    // s belongs to the base class and is therefore already built when these initializers run. The
    // pointers stay available to tests that work on a table directly.
    CShellTable* plain = new CShellTable(&s, 1, 0, 0, 0);
    CShellTable* extended = new CShellTable(&s, 2, CShellTable::KIND_EXTENDED, 0, 0);

    SReadTabShell()
    {
        int first = 0;
        // Both tables are empty before their append, so the cells can be set with fixed entry
        // numbers from 0.
        plain->AppendEntries(&first, 2);
        plain->SetCell(0, 0, L"red green");
        plain->SetCell(1, 0, L"blue sky");
        s.AddItem(L"P", static_cast<CShellItem*>(plain), MakeItemWord(ITEM_TABLE, 0));

        extended->DefineField(false, nullptr, 0, TFIELD_STRING, L"S");
        extended->DefineField(false, nullptr, 1, TFIELD_INTEGER, L"I");
        extended->AppendEntries(&first, 3);
        const wchar_t* names[] = { L"alpha", L"beta", L"gamma" };
        for (int e = 0; e < 3; ++e) {
            extended->SetCell(e, 0, names[e]);
            // The integer is the entry number plus one, so a test can tell a value read from the
            // index used: entry 2 holds 3.
            extended->SetNumber(e, 1, e + 1);
        }
        s.AddItem(L"E", static_cast<CShellItem*>(extended), MakeItemWord(ITEM_TABLE, 0));
    }
};

TEST(CmdReadTabTest, EntriesCellsAndFieldDefinitions)
{
    SReadTabShell f;
    // Entry 1 is "blue sky", and it is split like the text of a variable.
    SCommandOutcome out = f.Call(CmdRead, kReadTabVariant, L"P 1 x y");
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.result, L"2");
    EXPECT_EQ(f.s.GetVariable(L"x"), L"blue");
    EXPECT_EQ(f.s.GetVariable(L"y"), L"sky");

    // The index may be an expression: 1+1 is entry 2. With option F the next word names the field,
    // so x receives that single cell, 3.
    out = f.Call(CmdRead, kReadTabVariant, L"E 1+1 I x /F");
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.result, L"1");
    EXPECT_EQ(f.s.GetVariable(L"x"), L"3");
    out = f.Call(CmdRead, kReadTabVariant, L"E 0 S x /F");
    EXPECT_EQ(f.s.GetVariable(L"x"), L"alpha");

    // "%d %s %d %d %.20lg ..." of type, name, visibility, name display and scale.
    out = f.Call(CmdRead, kReadTabVariant, L"E I type name visible /C");
    EXPECT_EQ(out.code, 0);
    // visible is the last target and therefore takes everything after the name, not just the
    // visibility.
    EXPECT_EQ(out.result, L"3");
    EXPECT_EQ(f.s.GetVariable(L"type"), L"3");
    EXPECT_EQ(f.s.GetVariable(L"name"), L"I");
}

TEST(CmdReadTabTest, BadIndexesFieldsAndCounts)
{
    SReadTabShell f;
    struct Case {
        const wchar_t* words;
        int code;
    };
    // An index may equal the entry count but not exceed it. P has two entries, so 3 gives 65; E
    // has three, so 3 passes the index check and fails with 57 only when option F asks for its
    // cell, while 4 gives 65.
    const Case cases[] = {
        { L"P 3 x", 65 }, // one above the entry count
        { L"P -1 x", 65 },
        { L"P abc x", 65 },
        { L"P 3 x /S", 0x8000 + 65 },
        { L"E 0 Nope x /F", 57 },
        { L"E 3 S x /F", 57 }, // the entry count: no entry, so no cell
        { L"E 4 S x /F", 65 },
        { L"E 0 S /F", 2 },
        { L"E Nope x /C", 57 },
        { L"E 7 x /C", 57 },
    };
    for (const Case& c : cases) {
        const SCommandOutcome out = f.Call(CmdRead, kReadTabVariant, c.words);
        EXPECT_EQ(out.code, c.code) << c.words;
        EXPECT_EQ(out.result, L"") << c.words;
    }
}

TEST(CmdReadTabTest, TheEntryCountReadsAnEmptyText)
{
    SReadTabShell f;
    f.s.SetVariable(L"x", L"kept");
    // Index 2 is the entry count of P. It yields an empty text, which fills no target, so the call
    // succeeds with count 0 and x keeps its value.
    const SCommandOutcome out = f.Call(CmdRead, kReadTabVariant, L"P 2 x");
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.result, L"0");
    EXPECT_EQ(f.s.GetVariable(L"#READ"), L"0");
    EXPECT_EQ(f.s.GetVariable(L"x"), L"kept");
}

TEST(CmdReadTabTest, ARangedTableAddressesItsTaggedEntries)
{
    SReadTabShell f;
    {
        // The lock covers the two changes to the table and is released at the end of the block,
        // before the command runs.
        CShellTableLock hold(*f.extended);
        f.extended->SetTag(2, 1);
        f.extended->SetRanged(1);
    }
    // Entry 2, gamma, is the only tagged one, so in the ranged table it answers to index 0.
    SCommandOutcome out = f.Call(CmdRead, kReadTabVariant, L"E 0 S x /F");
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(f.s.GetVariable(L"x"), L"gamma");
    // The addressable count is the tagged count: 1 has no cell, 2 is above the count.
    out = f.Call(CmdRead, kReadTabVariant, L"E 1 S x /F");
    EXPECT_EQ(out.code, 57);
    out = f.Call(CmdRead, kReadTabVariant, L"E 2 S x /F");
    EXPECT_EQ(out.code, 65);
}

// A message consists of three numbers, the length of a text, the text itself, one more number and
// the rest. The length is needed because the text may contain blanks: "11 hello world" takes 11
// characters, including the blank.
struct SCellCase {
    const wchar_t* message;
    int code;
    const wchar_t* values[7]; // null: the variable keeps "old"
};

TEST(CmdParseCellTest, TakesTheMessageApart)
{
    // A text of length 0 still has a blank on either side, hence the two blanks in the fourth row.
    // A missing rest is no error and gives an empty value, but a missing, negative or non-numeric
    // number gives 391. Values are stored as they are read, so those before the bad one remain: "3
    // 2 x ..." sets a and b and leaves the others.
    const SCellCase cases[] = {
        { L"3 2 0 5 hello 1 rest of it", 0, { L"3", L"2", L"0", L"5", L"hello", L"1", L"rest of it" } },
        { L"3\t2\t0\t5\thello\t1\trest", 0, { L"3", L"2", L"0", L"5", L"hello", L"1", L"rest" } },
        { L"1 2 3 11 hello world 7 x", 0, { L"1", L"2", L"3", L"11", L"hello world", L"7", L"x" } },
        { L"1 2 3 0  4 r", 0, { L"1", L"2", L"3", L"0", L"", L"4", L"r" } },
        { L"1 2 3 2 ab 4", 0, { L"1", L"2", L"3", L"2", L"ab", L"4", L"" } },
        { L"3 2 x 5 hello 1 r", 391, { L"3", L"2", nullptr, nullptr, nullptr, nullptr, nullptr } },
        { L"3 -2 0 5 hello 1 r", 391, { L"3", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
        { L"3 2 0 5 hello", 391, { L"3", L"2", L"0", L"5", L"hello", nullptr, nullptr } },
        { L"", 391, { nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    };
    const wchar_t* names[] = { L"a", L"b", L"c", L"d", L"e", L"f", L"/x" };
    for (const SCellCase& c : cases) {
        SCommandShell f;
        for (const wchar_t* name : names)
            f.s.SetVariable(name, L"old");
        f.s.SetVariable(L"msg", c.message);
        // The row parses no options: "/x" is a variable name like the others.
        const SCommandOutcome out = f.Call(CmdRead, kParseCellVariant, L"msg a b c d e f /x", false);
        EXPECT_EQ(out.code, c.code) << c.message;
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(f.s.GetVariable(names[k]), c.values[k] ? c.values[k] : L"old") << c.message << " " << k;
        // Success reports "0" here although seven variables were filled; a failed call leaves
        // #READ empty.
        EXPECT_EQ(f.s.GetVariable(L"#READ"), c.code == 0 ? L"0" : L"") << c.message;
    }
}

TEST(CmdParseCellTest, NeedsExactlyEightWords)
{
    SCommandShell f;
    f.s.SetVariable(L"msg", L"3 2 0 5 hello 1 rest");
    // The message variable and its seven targets make eight words: seven give 2, nine give 3.
    EXPECT_EQ(f.Call(CmdRead, kParseCellVariant, L"msg a b c d e f", false).code, 2);
    EXPECT_EQ(f.Call(CmdRead, kParseCellVariant, L"msg a b c d e f g h", false).code, 3);
    // The words are counted before anything is stored, so a was never set.
    EXPECT_EQ(f.s.GetVariable(L"a"), L"");
}

} // namespace
} // namespace qor
