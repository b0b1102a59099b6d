// The TABLE item command, called as the dispatcher calls it so that full codes (warning bit
// included) can be checked; tables are made by NEW TABLE in an interpreter world.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "interp/commands/CommandHandlers.h"
#include "interp/commands/TableCommand.h"
#include "platform/Clipboard.h"
#include "platform/WideFormat.h"
#include "runtime/spu/SPOut.h"
#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

// An interpreter world with a clipboard in memory, which keeps the tests off the system's. The
// destructor puts the previous service back while the clipboard member is still alive, so no
// pointer to a dead object stays installed.
struct STableWorld : SInterpreterWorld {
    STableWorld() { m_previous = ClipboardService::Install(&clipboard); }
    ~STableWorld() { ClipboardService::Install(m_previous); }

    // Runs "name verb operands /options" through CShell::TableCommand; the full code.
    int T(const std::wstring& line)
    {
        // The text is marked in place, hence the copy. The steps build on each other: the marked
        // text is split into words, and the options are then parsed from those words.
        std::wstring marked = line;
        NormalizeCommandText(marked);
        std::vector<tARGV_EX> words;
        std::vector<tARGV_EX> options;
        SplitArguments(marked, words);
        ParseOptions(words, options);
        // Word 1 is the table's name, as in a dispatched statement. A missing table fails the test
        // and gives -1, which none of the cases expects as a code.
        CShellTable* table = Table(words.front().text);
        EXPECT_NE(table, nullptr) << line;
        return table ? TableCommand(*shell, words, options, table) : -1;
    }

    // The texts of one field over all entries ("" for empty cells).
    std::vector<std::wstring> Column(std::wstring_view name, int field)
    {
        CShellTable& table = *Table(name);
        CShellTableLock hold(table);
        std::vector<std::wstring> texts;
        for (int e = 0; e < table.CountEntries(false); ++e) {
            std::wstring text;
            // CountEntries(false) counts untagged entries even in a ranged table, whereas entry
            // numbers in a ranged table count the tagged ones. Ranging is therefore off while a
            // cell is read, and put back because tests check it afterwards.
            const bool ranged = table.IsRanged();
            table.SetRanged(0);
            table.GetText(e, field, text);
            table.SetRanged(ranged ? 1 : 0);
            texts.push_back(text);
        }
        return texts;
    }
    // One digit for each entry, in order: 0110 means that entries 1 and 2 of four are tagged.
    // Ranging is switched off and restored as in Column.
    std::wstring Tags(std::wstring_view name)
    {
        CShellTable& table = *Table(name);
        CShellTableLock hold(table);
        const bool ranged = table.IsRanged();
        table.SetRanged(0);
        std::wstring tags;
        for (int e = 0; e < table.CountEntries(false); ++e)
            tags += table.IsTagged(e) ? L'1' : L'0';
        table.SetRanged(ranged ? 1 : 0);
        return tags;
    }
    int Count(std::wstring_view name) { return Table(name)->CountEntries(false); }

    // t: fields F INTEGER, G NUMBER, S STRING, two slots undefined; entries with F = 1..n.
    void MakeT(int n)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on with whatever table there is.
        ASSERT_EQ(Run(L"NEW TABLE t 5 F:Integer G:Number S:String"), L"0");
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(T(L"t * F " + std::to_wstring(k + 1)), 0);
    }

    MemoryClipboard clipboard;

private:
    ClipboardService* m_previous = nullptr;
};

using Texts = std::vector<std::wstring>;
// The warning bit. A soft refusal is an ordinary code with this bit set, for example 153 | kSoft =
// 0x8099.
constexpr int kSoft = 0x8000;

// --- Word 2 --------------------------------------------------------------------------------

TEST(TableCommandTest, WordTwoIsAnEntryNumberOrAVerb)
{
    STableWorld w;
    w.MakeT(3);
    EXPECT_EQ(w.T(L"t -1"), 153);
    EXPECT_EQ(w.T(L"t -1 /S"), 153) << "never soft";
    EXPECT_EQ(w.T(L"t 1.5"), 154) << "the evaluator's code";
    EXPECT_EQ(w.T(L"t *x"), 32) << "no verb: the evaluator's code";
    EXPECT_EQ(w.T(L"t 5x"), 65) << "no verb, and the evaluator gave no code";
    EXPECT_EQ(w.T(L"t Def 3 STRING A"), 0) << "a prefix of DEFINE";
    // None of the refused lines appended an entry, and DEFINE changes fields only.
    EXPECT_EQ(w.Count(L"t"), 3);
}

TEST(TableCommandTest, ViewFormsWithoutWordTwo)
{
    struct Case {
        const wchar_t* option;
        const wchar_t* tags;
        bool ranged;
        int entries;
    };
    const Case cases[] = {
        { L"/V", L"0110", false, 4 }, { L"/A", L"0110", false, 4 }, { L"/T", L"0110", true, 4 },
        { L"/D", L"00", true, 2 }, // deletes the tagged entries of the ranged table
        { L"/R", L"0000", false, 4 }, { L"/I", L"1001", false, 4 },
        { L"/i /t", L"1001", false, 4 }, // the first option decides, either case
        { L"", L"0000", false, 4 }, // none counts as R
    };
    for (const Case& c : cases) {
        STableWorld w;
        w.MakeT(4);
        ASSERT_EQ(w.T(L"t 1 /T"), 0);
        ASSERT_EQ(w.T(L"t 2 /T"), 0);
        ASSERT_EQ(w.T(L"t /T"), 0);
        EXPECT_EQ(w.T(std::wstring(L"t ") + c.option), 0) << c.option;
        EXPECT_EQ(w.Tags(L"t"), c.tags) << c.option;
        EXPECT_EQ(w.Table(L"t")->IsRanged(), c.ranged) << c.option;
        EXPECT_EQ(w.Count(L"t"), c.entries) << c.option;
    }
}

// --- Entries of extended tables --------------------------------------------------------------

TEST(TableCommandTest, ExtendedEntryForms)
{
    STableWorld w;
    w.MakeT(3);
    // Appends entries 3, 4 and 5, then deletes entry 5.
    EXPECT_EQ(w.T(L"t 5"), 0);
    // Three entries plus two new empty ones: a number past the end, given alone, becomes the new
    // count.
    EXPECT_EQ(w.Column(L"t", 0), (Texts { L"1", L"2", L"3", L"", L"" }));
    // The star stands for a new entry at the end, here entry 5.
    EXPECT_EQ(w.T(L"t * S x"), 0);
    EXPECT_EQ(w.Column(L"t", 2), (Texts { L"", L"", L"", L"", L"", L"x" }));
    EXPECT_EQ(w.T(L"t 2 /T"), 0);
    EXPECT_EQ(w.Tags(L"t"), L"001000");
    EXPECT_EQ(w.T(L"t 2 /I"), 0);
    EXPECT_EQ(w.T(L"t 2 /I"), 0);
    EXPECT_EQ(w.Tags(L"t"), L"001000");
    // The entry with F = 3 goes and those behind it move up, which takes the count from six to
    // five.
    EXPECT_EQ(w.T(L"t 2 /D"), 0);
    EXPECT_EQ(w.Column(L"t", 0), (Texts { L"1", L"2", L"", L"", L"" }));
    // One operand is split over the fields; a tag option and operands do both.
    EXPECT_EQ(w.T(L"t 0 '7;0.5;a b' /T"), 0);
    // Semicolons part the fields, and the quotes keep the blank inside the third part, so F, G and
    // S get 7, 0.5 and a b.
    EXPECT_EQ(w.Column(L"t", 2)[0], L"a b");
    EXPECT_EQ(w.Column(L"t", 1)[0], L"0.5");
    EXPECT_EQ(w.Tags(L"t"), L"10000");
    EXPECT_EQ(w.T(L"t 1 x;2"), 154) << "the split's code";
    EXPECT_EQ(w.T(L"t 9 /S"), 0) << "appending does not fail";
    // By the same rule as with 5 above, entries up to 9 are appended and the last is deleted
    // again, which leaves nine.
    EXPECT_EQ(w.Count(L"t"), 9);
}

// Pairs are stored one after the other and not undone, so G 3 stays although the pair behind it
// fails. The code is that of the last pair: an unknown field Q goes unreported when a good pair
// follows, and gives 57 when it comes last.
TEST(TableCommandTest, FieldValuePairs)
{
    struct Case {
        const wchar_t* line;
        int code;
        Texts cells; // F, G, S of entry 0 afterwards
    };
    const Case cases[] = {
        { L"t 0 G 2.5 S hello", 0, { L"1", L"2.5", L"hello" } },
        { L"t 0 G 4 F", 0, { L"", L"4", L"" } }, // a missing value empties the cell
        { L"t 0 F '' G 4", 0, { L"", L"4", L"" } },
        { L"t 0 Q 2 G 3", 0, { L"1", L"3", L"" } }, // the last pair decides
        { L"t 0 G 3 Q 2", 57, { L"1", L"3", L"" } }, { L"t 0 G 3 F 1.5", 154, { L"1", L"3", L"" } },
        { L"t 0 2 z 0 7", 0, { L"7", L"", L"z" } }, // fields by number
    };
    for (const Case& c : cases) {
        STableWorld w;
        w.MakeT(1);
        EXPECT_EQ(w.T(c.line), c.code) << c.line;
        EXPECT_EQ((Texts { w.Column(L"t", 0)[0], w.Column(L"t", 1)[0], w.Column(L"t", 2)[0] }), c.cells)
            << c.line;
    }
}

// N tells how many entries are handled from the named one on: a count, A for all the rest, or T
// for the tagged ones among them, in either case. The tests build on each other, since the table
// is kept from line to line.
TEST(TableCommandTest, OptionNRunsOverSeveralEntries)
{
    STableWorld w;
    w.MakeT(2);
    EXPECT_EQ(w.T(L"t 0 /N=3 G 1"), 0);
    EXPECT_EQ(w.Column(L"t", 1), (Texts { L"1", L"1", L"1" })) << "one entry appended";
    EXPECT_EQ(w.T(L"t 1 /N=a '9;;q'"), 0);
    EXPECT_EQ(w.Column(L"t", 2), (Texts { L"", L"q", L"q" }));
    EXPECT_EQ(w.T(L"t 0 /N=A /T"), 0);
    EXPECT_EQ(w.T(L"t 1 /N=1 /U"), 0);
    EXPECT_EQ(w.Tags(L"t"), L"101");
    EXPECT_EQ(w.T(L"t 1 /N=t /U"), 0);
    // Entries 0 and 2 were tagged; the run starts at 1, so only entry 2 loses its tag.
    EXPECT_EQ(w.Tags(L"t"), L"100") << "the tagged entries from entry 1 on";
    EXPECT_EQ(w.T(L"t 0 /N=T /U"), 0);
    EXPECT_EQ(w.Tags(L"t"), L"000");
    EXPECT_EQ(w.T(L"t 0 /N=2 /I"), 0);
    EXPECT_EQ(w.Tags(L"t"), L"110");

    // Code 5 concerns N itself: a count of zero, a word that is neither a count nor A or T, or
    // nothing to do for the entries.
    EXPECT_EQ(w.T(L"t 0 /N=0 /T"), 5);
    EXPECT_EQ(w.T(L"t 0 /N=x /T"), 5);
    EXPECT_EQ(w.T(L"t 0 /N=2"), 5) << "no operand and no tag option";
    EXPECT_EQ(w.T(L"t 0 /N=2 Q 1"), 57);
    EXPECT_EQ(w.T(L"t 0 /N=2 F x"), 154);
    // S does more than add the warning bit here: the 154 of the same line without S is replaced by
    // 359.
    EXPECT_EQ(w.T(L"t 0 /N=2 F x /S"), 359 | kSoft);
    // While ranged, appended entries cannot be reached.
    EXPECT_EQ(w.T(L"t /T"), 0);
    EXPECT_EQ(w.T(L"t 0 /N=4 G 8"), 360);
    EXPECT_EQ(w.T(L"t 0 /N=4 G 8 /S"), 360 | kSoft);
    EXPECT_EQ(w.T(L"t /R"), 0);
    // The two tagged entries got their 8 before the refusal, and the two refused calls together
    // left two empty entries behind. The 0 in entry 2 comes from the empty middle part of '9;;q',
    // which stores a number and does not empty the cell.
    EXPECT_EQ(w.Column(L"t", 1), (Texts { L"8", L"8", L"0", L"", L"" }));
}

TEST(TableCommandTest, RangedTablesAndRawEntryIndices)
{
    STableWorld w;
    w.MakeT(4);
    ASSERT_EQ(w.T(L"t 1 /T"), 0);
    ASSERT_EQ(w.T(L"t 3 /T"), 0);
    ASSERT_EQ(w.T(L"t /T"), 0);
    // Entry numbers count the tagged entries ...
    EXPECT_EQ(w.T(L"t 1 S second"), 0);
    // Entries 1 and 3 are tagged, so number 0 means entry 1 and number 1 means entry 3.
    EXPECT_EQ(w.Column(L"t", 2), (Texts { L"", L"", L"", L"second" }));
    // ... or, with the mode value 2, all entries; an untagged one stays out of reach.
    EXPECT_EQ(w.T(L"t MODE * 1"), 0);
    EXPECT_EQ(w.T(L"t 1 S raw"), 0);
    EXPECT_EQ(w.Column(L"t", 2), (Texts { L"", L"raw", L"", L"second" }));
    // Number 0 is now entry 0 itself, which is untagged. Writing and tagging give 153 for it,
    // deleting gives 360.
    EXPECT_EQ(w.T(L"t 0 S hidden"), 153);
    EXPECT_EQ(w.T(L"t 0 /T"), 153);
    EXPECT_EQ(w.T(L"t 0"), 360) << "deleting an entry that cannot be reached";
    EXPECT_EQ(w.T(L"t 0 /S"), 360 | kSoft);
}

// --- Plain tables ------------------------------------------------------------------------------

TEST(TableCommandTest, PlainTableForms)
{
    // A table made without fields holds one text for each entry, which Column reads as field 0.
    // The words after the entry number are joined again, so a run of blanks comes out as one.
    // Writing entry 3 while only 0 and 1 exist also creates an empty entry 2.
    STableWorld w;
    ASSERT_EQ(w.Run(L"NEW TABLE p"), L"0");
    EXPECT_EQ(w.T(L"p * hello   world"), 0);
    EXPECT_EQ(w.T(L"p * 'quoted text' x /T"), 0);
    EXPECT_EQ(w.T(L"p 3 last"), 0);
    // Quotes come back; no blank between a quoted and a plain word, as they were split.
    EXPECT_EQ(w.Column(L"p", 0), (Texts { L"hello world", L"'quoted text'x", L"", L"last" }));
    EXPECT_EQ(w.Tags(L"p"), L"0100");
    EXPECT_EQ(w.T(L"p 2 /T"), 0);
    EXPECT_EQ(w.T(L"p 1 /U"), 0);
    EXPECT_EQ(w.Tags(L"p"), L"0010");
    // A number alone deletes an existing entry, here the empty one.
    EXPECT_EQ(w.T(L"p 2"), 0);
    EXPECT_EQ(w.Column(L"p", 0), (Texts { L"hello world", L"'quoted text'x", L"last" }));
    EXPECT_EQ(w.T(L"p SORT"), 0);
    // SORT without a direction turns the order round and compares nothing. A descending sort by
    // text would not leave the quoted entry in the middle.
    EXPECT_EQ(w.Column(L"p", 0), (Texts { L"last", L"'quoted text'x", L"hello world" }));

    ASSERT_EQ(w.Run(L"NEW TABLE q"), L"0");
    for (const wchar_t* line : { L"q * b", L"q * a", L"q * c" })
        ASSERT_EQ(w.T(line), 0);
    EXPECT_EQ(w.T(L"q SORT Asc"), 0);
    EXPECT_EQ(w.Column(L"q", 0), (Texts { L"a", L"b", L"c" }));
    // 1 means descending, as 0 means ascending.
    EXPECT_EQ(w.T(L"q SORT 1"), 0);
    EXPECT_EQ(w.Column(L"q", 0), (Texts { L"c", L"b", L"a" }));
    EXPECT_EQ(w.T(L"q SORT up"), 66);

    // These verbs work on fields, which a plain table lacks, so they are refused before their
    // operands matter.
    for (const wchar_t* line :
        { L"p DEFINE 0 STRING A", L"p CONFIG A", L"p MODE 1", L"p FORMAT 1", L"p COPY p" })
        EXPECT_EQ(w.T(line), 438) << line;
    // Without a condition FIND tags every entry, which the lines below rely on for a ranged view
    // of all three.
    EXPECT_EQ(w.T(L"p FIND"), 0);
    EXPECT_EQ(w.Tags(L"p"), L"111");

    EXPECT_EQ(w.T(L"p /T"), 0);
    EXPECT_EQ(w.T(L"p 5 more"), 0) << "appended entries are not reachable, and the text is lost";
    // Numbers 0 to 2 reach the three tagged entries. The appended ones are untagged, so 3 lies
    // outside the view.
    EXPECT_EQ(w.T(L"p 3 /T"), 153);
    EXPECT_EQ(w.T(L"p 3 /T /S"), 153 | kSoft);
}

// --- Verbs ----------------------------------------------------------------------------------

TEST(TableCommandTest, DefineCodes)
{
    // F, G and S take slots 0 to 2 of five, which leaves 3 and 4 free. Code 355 is for a slot in
    // use, 66 for a slot outside 0 to 4 and 67 for an unknown type. The soft form need not carry
    // the same number: slot 1.5 gives 154, but 66 with the warning bit under S.
    struct Case {
        const wchar_t* line;
        int code;
    };
    const Case cases[] = {
        { L"t DEFINE 3 NAME N", 0 },
        { L"t DEFINE 4 1 Q", 0 }, // a type by number: 1 is STRING
        { L"t DEFINE 0 STRING X", 355 },
        { L"t DEFINE 5 STRING X", 66 },
        { L"t DEFINE -1 STRING X", 66 },
        { L"t DEFINE 1.5 STRING X", 154 },
        { L"t DEFINE 1.5 STRING X /S", 66 | kSoft },
        { L"t DEFINE 0 FLOAT X", 67 },
        { L"t DEFINE 0 FLOAT X /?", 67 | kSoft },
        { L"t DEFINE X Y", 2 },
        { L"t DEFINE", 2 },
        { L"t DEFINE F /R", 2 },
        { L"t DEFINE F G H /R", 3 },
        { L"t DEFINE Q G /R", 57 },
        { L"t DEFINE F 1x /R", 381 },
        { L"t DEFINE F 1x /R /S", 381 | kSoft },
        { L"t DEFINE Q", 57 },
        { L"t DEFINE Q /S", 57 | kSoft },
    };
    for (const Case& c : cases) {
        STableWorld w;
        w.MakeT(0);
        EXPECT_EQ(w.T(c.line), c.code) << c.line;
    }
}

TEST(TableCommandTest, DefineRenameAndUndefine)
{
    STableWorld w;
    ASSERT_EQ(w.Run(L"NEW TABLE d 6 F2:Integer"), L"0");
    CShellTable& d = *w.Table(L"d");
    // The first undefined field and the two after it, numbered from 2 with free names.
    EXPECT_EQ(w.T(L"d DEFINE * NUMBER F 3 2"), 0);
    // Looks the slot up at each call, because DEFINE changes what it holds; a dash marks an
    // undefined slot.
    auto name = [&d](int f) { return d.GetField(f) ? d.GetField(f)->name : std::wstring(L"-"); };
    // Slot 0 already has the name F2, so the three new fields become F3, F4 and F5 in slots 1 to
    // 3.
    EXPECT_EQ((Texts { name(0), name(1), name(2), name(3), name(4) }),
        (Texts { L"F2", L"F3", L"F4", L"F5", L"-" }));
    EXPECT_EQ(d.GetField(2)->type, TFIELD_NUMBER);
    // The table has slots 0 to 5, and three fields from 4 on would need slot 6. A count of 0 gets
    // the same code, a negative first number gets 70.
    EXPECT_EQ(w.T(L"d DEFINE 4 STRING A 3"), 69) << "past the last field";
    EXPECT_EQ(w.T(L"d DEFINE 4 STRING A 0"), 69);
    EXPECT_EQ(w.T(L"d DEFINE 4 STRING A 0 /S"), 69 | kSoft);
    EXPECT_EQ(w.T(L"d DEFINE 4 STRING A 1 -1"), 70);
    EXPECT_EQ(w.T(L"d DEFINE 4 STRING A 2 7"), 0);
    EXPECT_EQ((Texts { name(4), name(5) }), (Texts { L"A7", L"A8" }));
    // A taken name: refused without A, made unique with it.
    EXPECT_EQ(w.T(L"d DEFINE A7 A8"), 2) << "four words without R or U";
    EXPECT_EQ(w.T(L"d DEFINE A7 A8 /U"), 0);
    // Slot 4 is free again after U, so this 355 is about the name, which slot 1 holds.
    EXPECT_EQ(w.T(L"d DEFINE 4 STRING F3"), 355);
    EXPECT_EQ(w.T(L"d DEFINE 4 STRING F3 /A"), 0);
    EXPECT_EQ(name(4), L"F31");
    EXPECT_EQ(w.T(L"d DEFINE F31 G /R"), 0);
    EXPECT_EQ(name(4), L"G");
    EXPECT_EQ(w.T(L"d DEFINE G /U"), 0);
    EXPECT_EQ(name(4), L"-");
    EXPECT_EQ(w.T(L"d DEFINE * STRING Z 2"), 0);
    // No first number is given, so the names count from 0. Slots 4 and 5 were the last free ones,
    // which is why the next star finds none and gives 353.
    EXPECT_EQ((Texts { name(4), name(5) }), (Texts { L"Z0", L"Z1" }));
    EXPECT_EQ(w.T(L"d DEFINE * NUMBER X"), 353);
    EXPECT_EQ(w.T(L"d DEFINE * NUMBER X /S"), 353 | kSoft);
}

TEST(TableCommandTest, ConfigSetsFieldSettings)
{
    // The operands of CONFIG go by position. In the first line the three switches after the width,
    // 1 1 0, give TFIELD_ALIGN and TFIELD_SORTABLE and leave the third unset. The three after Val
    // belong to the value table.
    STableWorld w;
    w.MakeT(1);
    ASSERT_EQ(w.Run(L"NEW TABLE v 2 Val:String"), L"0");
    CShellTable& t = *w.Table(L"t");
    EXPECT_EQ(w.T(L"t CONFIG G off on 2 %5.1f| on 3 NA Head 40 1 1 0 v Val on on on"), 0);
    // A reference to the field itself, so the later CONFIG lines show through it without another
    // lookup.
    const CTField& g = *t.GetField(1);
    EXPECT_FALSE(g.visible);
    EXPECT_TRUE(g.showName);
    EXPECT_EQ(g.scale, 2.0);
    EXPECT_EQ(g.format, L"%5.1f|");
    EXPECT_TRUE(g.missingMode);
    EXPECT_EQ(g.missingValue, 3.0);
    EXPECT_EQ(g.missingSymbol, L"NA");
    EXPECT_EQ(g.header, L"Head");
    EXPECT_EQ(g.width, 40.0);
    EXPECT_EQ(g.flags,
        TFIELD_ALIGN | TFIELD_SORTABLE | TFIELD_VALUE_TABLE | TFIELD_VONLY | TFIELD_VDEFAULT
            | TFIELD_VUSERDEFAULT);
    EXPECT_EQ(g.valueTable, L"v");
    // "*" leaves a setting, the missing value is always stored; no such value table clears it.
    EXPECT_EQ(w.T(L"t CONFIG G * * * * * * * * * * * * nosuch * * * off"), 0);
    EXPECT_FALSE(g.visible);
    EXPECT_EQ(g.scale, 2.0);
    EXPECT_EQ(g.format, L"%5.1f|");
    // The star gives no number, so the 3 from the first line becomes 0 and is not kept.
    EXPECT_EQ(g.missingValue, 0.0);
    EXPECT_EQ(g.missingSymbol, L"NA");
    EXPECT_EQ(g.header, L"Head");
    // The flags of the value table go along with its name, even those whose switches were given as
    // stars.
    EXPECT_EQ(g.flags, TFIELD_ALIGN | TFIELD_SORTABLE);
    EXPECT_EQ(g.valueTable, L"");
    EXPECT_EQ(w.T(L"t CONFIG G on * * auto"), 0);
    EXPECT_EQ(g.format, L"%.20lg");
    EXPECT_TRUE(g.visible);
}

// In printf terms the refused formats take a pointer, write through one, pick an argument by
// position or take the width from an argument, none of which fits a single number. Flags, width,
// precision and the l modifier pass.
TEST(TableCommandTest, ConfigRefusesFormatsOutsideTheFormatterGrammar)
{
    struct Case {
        const wchar_t* line;
        int code;
    };
    const Case cases[] = {
        { L"t CONFIG G * * * %n%n", 178 },
        { L"t CONFIG G * * * %s%s", 178 },
        { L"t CONFIG G * * * %p", 178 },
        { L"t CONFIG G * * * %5$d", 178 },
        { L"t CONFIG G * * * %*d", 178 },
        { L"t CONFIG G * * * %ld", 0 },
        { L"t CONFIG G * * * %-8.3f", 0 },
        { L"t CONFIG G * * * %p /S", 178 | kSoft },
        { L"t CONFIG", 2 },
        { L"t CONFIG /S", 2 | kSoft },
        { L"t CONFIG Q on", 57 },
        { L"t CONFIG G * * * * * * * * * * * * v", 57 }, // the value table has no field ""
        { L"t CONFIG G * * * * * * * * * * * * v nosuch", 57 },
        { L"t CONFIG G * * * * * * * * * * * * v nosuch /S", 57 | kSoft },
    };
    for (const Case& c : cases) {
        STableWorld w;
        w.MakeT(1);
        // Table v exists in each case, so 57 on the lines that name it is about the field inside
        // it.
        ASSERT_EQ(w.Run(L"NEW TABLE v 2 Val:String"), L"0");
        EXPECT_EQ(w.T(c.line), c.code) << c.line;
        if (c.code) {
            // This is what a new NUMBER field starts with. The format that auto sets lacks the
            // blank at the end, so a refused line cannot be mistaken for one that reset the
            // format.
            EXPECT_EQ(w.Table(L"t")->GetField(1)->format, L"%.20lg ") << c.line;
        }
    }
}

TEST(TableCommandTest, ModeAndFormat)
{
    // The first three operands of MODE switch the bits 1, 2 and 4. The table starts at 1; off 1 On
    // clears the first and sets the other two, which makes 6. In fourth place a text that begins
    // with a star leaves the decimal character alone.
    STableWorld w;
    w.MakeT(1);
    CShellTable& t = *w.Table(L"t");
    EXPECT_EQ(w.T(L"t MODE * * * ,"), 0);
    EXPECT_EQ(t.GetDecimalChar(), L',');
    EXPECT_EQ(t.GetMode(), 1);
    EXPECT_EQ(w.T(L"t MODE off 1 On *x"), 0);
    EXPECT_EQ(t.GetMode(), 6);
    EXPECT_EQ(t.GetDecimalChar(), L',');
    EXPECT_EQ(w.T(L"t MODE maybe"), 0);
    // An unknown word is accepted and changes nothing here.
    EXPECT_EQ(t.GetMode(), 6);

    EXPECT_EQ(w.T(L"t FORMAT * ,"), 0);
    EXPECT_EQ(t.GetFormats().listSeparator, L",");
    EXPECT_FALSE(t.GetFormats().io);
    EXPECT_EQ(w.T(L"t FORMAT on * : %.3f %03d"), 0);
    const CShellTable::STextSettings settings = t.GetFormats();
    EXPECT_TRUE(settings.io);
    EXPECT_EQ(settings.listSeparator, L",");
    EXPECT_EQ(settings.valueSeparator, L":");
    EXPECT_EQ(settings.numberFormat, L"%.3f");
    EXPECT_EQ(settings.integerFormat, L"%03d");
    // With no operands FORMAT is accepted as well.
    EXPECT_EQ(w.T(L"t FORMAT"), 0);
    // Formats that the value formatter would not take are refused; nothing changes.
    for (const wchar_t* line :
        { L"t FORMAT off + * %n", L"t FORMAT off + * * %s%d", L"t FORMAT off + * %I64d" }) {
        EXPECT_EQ(w.T(line), 178) << line;
        // The refused lines also ask for io off and the separator +. Neither may take effect, so
        // the formats have to be checked before any setting is stored.
        EXPECT_EQ(t.GetFormats().listSeparator, L",") << line;
        EXPECT_TRUE(t.GetFormats().io) << line;
    }
    EXPECT_EQ(w.T(L"t FORMAT off + * %n /S"), 178 | kSoft);
}

TEST(TableCommandTest, SortByFieldsAndDirections)
{
    STableWorld w;
    ASSERT_EQ(w.Run(L"NEW TABLE s 2 F:Integer N:String"), L"0");
    // The last entry has no F, which counts as lower than any number: it comes last when F
    // descends and first when F ascends.
    for (const wchar_t* line : { L"s * F 2 N b", L"s * F 1 N a", L"s * F 2 N a", L"s * F 1 N B", L"s * N c" })
        ASSERT_EQ(w.T(line), 0);
    EXPECT_EQ(w.T(L"s SORT F Desc N A"), 0);
    EXPECT_EQ(w.Column(L"s", 0), (Texts { L"2", L"2", L"1", L"1", L"" }));
    // Within F = 1, a comes before B, so case is ignored; by character code B would come first.
    EXPECT_EQ(w.Column(L"s", 1), (Texts { L"a", L"b", L"a", L"B", L"c" }));
    EXPECT_EQ(w.T(L"s SORT F 0 N 1"), 0);
    // F ascends and N descends: the empty F first, then B and a for 1, then b and a for 2.
    EXPECT_EQ(w.Column(L"s", 1), (Texts { L"c", L"B", L"a", L"b", L"a" }));
    EXPECT_EQ(w.T(L"s SORT"), 0) << "reverses";
    EXPECT_EQ(w.Column(L"s", 1), (Texts { L"a", L"b", L"a", L"B", L"c" }));
    for (const wchar_t* line : { L"s SORT F", L"s SORT F Desc N" })
        EXPECT_EQ(w.T(line), 2) << line;
    // An unknown field or direction gives 4, a field without a direction gives 2. In the last line
    // the first pair is good, yet the order must stay, so all pairs are checked before sorting
    // starts.
    for (const wchar_t* line : { L"s SORT Q Desc", L"s SORT F Up", L"s SORT F 2", L"s SORT F A Q D" })
        EXPECT_EQ(w.T(line), 4) << line;
    EXPECT_EQ(w.Column(L"s", 1), (Texts { L"a", L"b", L"a", L"B", L"c" })) << "nothing sorted";
}

// A condition reads field:operator:value. S starts a new selection here and T makes the table
// ranged. The second search has no S and only narrows the first: entries with F 3, 4 and 5 become
// 3 and 4, where F below 5 on its own would give 11110.
TEST(TableCommandTest, FindSelectsByConditions)
{
    STableWorld w;
    w.MakeT(5);
    EXPECT_EQ(w.T(L"t FIND F:>:2 /S /T"), 0);
    EXPECT_EQ(w.Tags(L"t"), L"00111");
    EXPECT_TRUE(w.Table(L"t")->IsRanged());
    EXPECT_EQ(w.T(L"t FIND F:<:5"), 0);
    EXPECT_EQ(w.Tags(L"t"), L"00110");
    EXPECT_EQ(w.T(L"t FIND F:>:"), 4) << "a malformed condition";
    // S still makes a refusal soft, besides its part in choosing the selection.
    EXPECT_EQ(w.T(L"t FIND F:>:1 AND /S"), 4 | kSoft);
    EXPECT_EQ(w.Tags(L"t"), L"00110") << "nothing changed";
    EXPECT_EQ(w.T(L"t FIND"), 0);
    EXPECT_EQ(w.Tags(L"t"), L"11111");
    // FIND without a condition also ends the ranging.
    EXPECT_FALSE(w.Table(L"t")->IsRanged());
}

TEST(TableCommandTest, LockWithSavedViewRestoresTags)
{
    STableWorld w;
    w.MakeT(4);
    ASSERT_EQ(w.T(L"t 1 /T"), 0);
    CShellTable& t = *w.Table(L"t");
    // With S the lock saves the tags, the ranging and the order of the entries, not the cells.
    EXPECT_EQ(w.T(L"t LOCK /S"), 0);
    EXPECT_EQ(t.GetLockCount(), 1);
    EXPECT_EQ(w.T(L"t FIND F:>:2 /S /T"), 0);
    EXPECT_EQ(w.T(L"t SORT F D"), 0);
    EXPECT_EQ(w.T(L"t 0 S kept"), 0);
    // FIND tagged F = 3 and 4, and the descending sort moved them to the front. Number 0 therefore
    // means the entry with F = 4 when kept is stored.
    EXPECT_EQ(w.Tags(L"t"), L"1100");
    EXPECT_EQ(w.T(L"t 9"), 264) << "no entries while the view is saved";
    EXPECT_EQ(w.T(L"t UNLOCK"), 0);
    EXPECT_EQ(t.GetLockCount(), 0);
    EXPECT_EQ(w.Tags(L"t"), L"0100");
    EXPECT_FALSE(t.IsRanged());
    EXPECT_EQ(w.Column(L"t", 0), (Texts { L"1", L"2", L"3", L"4" }));
    // The text stays with the entry with F = 4, which is back in last place now that the old order
    // is restored.
    EXPECT_EQ(w.Column(L"t", 2), (Texts { L"", L"", L"", L"kept" }));
    // A lock without S keeps what happens meanwhile.
    EXPECT_EQ(w.T(L"t LOCK"), 0);
    EXPECT_EQ(w.T(L"t FIND F:>:2 /S"), 0);
    EXPECT_EQ(w.T(L"t UNLOCK"), 0);
    // The new selection outlives UNLOCK, since no view was saved that could replace it.
    EXPECT_EQ(w.Tags(L"t"), L"0011");
}

TEST(TableCommandTest, LockHeldByAnotherThread)
{
    STableWorld w;
    w.MakeT(1);
    CShellTable& t = *w.Table(L"t");
    // The two promises fix the order of events without sleeping: the main thread goes on only once
    // the lock is held, and the holder gives it back only when told to.
    std::promise<void> locked;
    std::promise<void> done;
    std::thread holder([&] {
        t.Lock();
        locked.set_value();
        done.get_future().wait();
        t.Unlock();
    });
    locked.get_future().wait();
    // While the thread runs, checks have to be EXPECT. A failed ASSERT would leave the test with
    // holder still joinable, and destroying such a thread ends the program.
    EXPECT_EQ(w.T(L"t LOCK 20"), 348);
    EXPECT_EQ(w.T(L"t LOCK 20 /S"), 348 | kSoft);
    EXPECT_EQ(w.T(L"t UNLOCK"), 348) << "another thread's lock is not released";
    EXPECT_EQ(t.GetLockCount(), 1);
    // Has to come before the join, since the holder waits for it and the join would otherwise not
    // return.
    done.set_value();
    holder.join();
    EXPECT_EQ(w.T(L"t UNLOCK"), 0) << "nothing to release";
    EXPECT_EQ(t.GetLockCount(), 0);
    EXPECT_EQ(w.T(L"t LOCK 20"), 0);
    EXPECT_EQ(t.GetLockCount(), 1);
    EXPECT_EQ(w.T(L"t UNLOCK"), 0);
    EXPECT_EQ(t.GetLockCount(), 0);
}

// W writes the fields of an entry with semicolons and keeps empty ones, so entry 0 becomes 1;;
// after the Head line. Without W each value is followed by a blank and empty cells leave no trace.
TEST(TableCommandTest, ClipboardForms)
{
    STableWorld w;
    w.MakeT(2);
    ASSERT_EQ(w.T(L"t 1 G 0.5 S 'x y'"), 0);
    EXPECT_EQ(w.T(L"t CLIPBOARD Head /W"), 0);
    std::wstring text;
    ASSERT_TRUE(w.clipboard.GetText(text));
    EXPECT_EQ(text, L"Head\r\n1;;\r\n2;0.5;x y\r\n");
    EXPECT_EQ(w.T(L"t CLIPBOARD"), 0);
    ASSERT_TRUE(w.clipboard.GetText(text));
    EXPECT_EQ(text, L"1 \r\n2 0.5 x y \r\n");

    ASSERT_EQ(w.Run(L"NEW TABLE c 5 F:Integer G:Number S:String"), L"0");
    EXPECT_EQ(w.T(L"t CLIPBOARD /W"), 0);
    EXPECT_EQ(w.T(L"c CLIPBOARD /R"), 0);
    // The second read replaces the entries of the first, so two rows remain and not four. E
    // empties the clipboard, which is why the next read gives 358.
    EXPECT_EQ(w.T(L"c CLIPBOARD /R /D /E"), 0);
    EXPECT_EQ(w.Column(L"c", 2), (Texts { L"", L"x y" }));
    // The G cell was empty in t but is 0 in c: an empty part of a line is stored as a number.
    // Writing a table and reading it back therefore does not keep empty number cells, and c is
    // written as 1;0; below.
    EXPECT_EQ(w.Column(L"c", 1), (Texts { L"0", L"0.5" }));
    EXPECT_EQ(w.T(L"c CLIPBOARD /R"), 358) << "emptied";
    EXPECT_EQ(w.T(L"c CLIPBOARD /R /S"), 358 | kSoft);

    EXPECT_EQ(w.T(L"t CLIPBOARD c 'one line' t /A /W"), 0);
    ASSERT_TRUE(w.clipboard.GetText(text));
    // The operands come out in their order: tables c and t as their rows, the quoted text as a
    // line of its own.
    EXPECT_EQ(text, L"1;0;\r\n2;0.5;x y\r\none line\r\n1;;\r\n2;0.5;x y\r\n");

    // Lines that cannot be stored: false without a code, which reads as 358; soft 0x8166.
    w.clipboard.SetText(L"a;1;1\r\n");
    EXPECT_EQ(w.T(L"c CLIPBOARD /R"), 358);
    w.clipboard.SetText(L"a;1;1\r\n");
    EXPECT_EQ(w.T(L"c CLIPBOARD /R /?"), 358 | kSoft);
}

// --- COPY -----------------------------------------------------------------------------------

TEST(TableCommandTest, CopyTableToTable)
{
    // Without R, source entries go over the destination's from entry 0: p replaces z and q is
    // appended, while B keeps 9. With R they are added behind z. Under C alone, A takes the one
    // free slot as A1 and nothing is left for B, so the line ends with 114 but A1 stays defined.
    struct Case {
        const wchar_t* line;
        int code;
        Texts fieldNames; // of the destination afterwards ("-" undefined)
        Texts firstColumn; // field 0 of the destination
        Texts secondColumn; // field 1 of the destination
    };
    const Case cases[] = {
        // Same index and type only: A (STRING) matches, B (INTEGER) does not (NUMBER there).
        { L"d COPY s", 0, { L"A", L"B", L"-" }, { L"p", L"q" }, { L"9", L"" } },
        { L"d COPY s /R", 0, { L"A", L"B", L"-" }, { L"z", L"p", L"q" }, { L"9", L"", L"" } },
        // Named fields are taken when the destination has a field of that name.
        { L"d COPY s B", 0, { L"A", L"B", L"-" }, { L"z", L"" }, { L"1", L"2" } },
        { L"d COPY s C", 4, { L"A", L"B", L"-" }, { L"z" }, { L"9" } },
        { L"d COPY s Q", 4, { L"A", L"B", L"-" }, { L"z" }, { L"9" } },
        // C defines the fields in the next undefined slots.
        { L"d COPY s B /C", 0, { L"A", L"B", L"B1" }, { L"z", L"" }, { L"9", L"" } },
        { L"d COPY s /C", 114, { L"A", L"B", L"A1" }, { L"z" }, { L"9" } },
        { L"d COPY s /C /S", 114 | kSoft, { L"A", L"B", L"A1" }, { L"z" }, { L"9" } },
        { L"d COPY", 2, { L"A", L"B", L"-" }, { L"z" }, { L"9" } },
        { L"d COPY nosuch", 96, { L"A", L"B", L"-" }, { L"z" }, { L"9" } },
        { L"d COPY p", 96, { L"A", L"B", L"-" }, { L"z" }, { L"9" } }, // a plain table is no source
    };
    // A new world for each case, because even a refused COPY may change the fields of d.
    for (const Case& c : cases) {
        STableWorld w;
        ASSERT_EQ(w.Run(L"NEW TABLE s 3 A:String B:Integer C:Number"), L"0");
        ASSERT_EQ(w.Run(L"NEW TABLE d 3 A:String B:Number"), L"0");
        ASSERT_EQ(w.Run(L"NEW TABLE p"), L"0");
        ASSERT_EQ(w.T(L"s * A p B 1 C 9"), 0);
        ASSERT_EQ(w.T(L"s * A q B 2 C 0.25"), 0);
        ASSERT_EQ(w.T(L"d * A z B 9"), 0);
        const int code = w.T(c.line);
        CShellTable& d = *w.Table(L"d");
        Texts names;
        for (int f = 0; f < 3; ++f)
            names.push_back(d.GetField(f) ? d.GetField(f)->name : L"-");
        EXPECT_EQ(code, c.code) << c.line;
        EXPECT_EQ(names, c.fieldNames) << c.line;
        EXPECT_EQ(w.Column(L"d", 0), c.firstColumn) << c.line;
        EXPECT_EQ(w.Column(L"d", 1), c.secondColumn) << c.line;
    }
}

TEST(TableCommandTest, CopyWithCreatedFieldsTakesTheirSettings)
{
    STableWorld w;
    ASSERT_EQ(w.Run(L"NEW TABLE s 2 A:String B:Number"), L"0");
    ASSERT_EQ(w.Run(L"NEW TABLE d 3"), L"0");
    ASSERT_EQ(w.T(L"s CONFIG B off on 3 %.2f| on 6 none"), 0);
    ASSERT_EQ(w.T(L"s * A x B 2"), 0);
    EXPECT_EQ(w.T(L"d COPY s /C"), 0);
    // All slots of d were undefined, so A and B landed in slots 0 and 1.
    const CTField& b = *w.Table(L"d")->GetField(1);
    EXPECT_EQ(b.name, L"B");
    EXPECT_EQ(b.type, TFIELD_NUMBER);
    EXPECT_FALSE(b.visible);
    EXPECT_TRUE(b.showName);
    EXPECT_EQ(b.scale, 3.0);
    EXPECT_EQ(b.format, L"%.2f|");
    EXPECT_TRUE(b.missingMode);
    EXPECT_EQ(b.missingValue, 6.0);
    EXPECT_EQ(b.missingSymbol, L"none");
    // The cell holds the plain 2: neither the scale 3 nor the format is worked into the copied
    // value.
    EXPECT_EQ(w.Column(L"d", 1), (Texts { L"2" }));
}

// The numbers are compared exactly and not as texts, because 0.1 or 1e-300 could lose digits in a
// text. Entry 1 was given no y, but GetNumber has to succeed there as well.
TEST(TableCommandTest, CopyBetweenParameterTablesKeepsNumbers)
{
    STableWorld w;
    ASSERT_EQ(w.Run(L"NEW TABLE a 2 x y /P"), L"0");
    ASSERT_EQ(w.Run(L"NEW TABLE b 2 x y /P"), L"0");
    ASSERT_EQ(w.T(L"a * x 0.1 y 1e-300"), 0);
    ASSERT_EQ(w.T(L"a * x 2"), 0);
    EXPECT_EQ(w.T(L"b COPY a"), 0);
    ASSERT_EQ(w.Count(L"b"), 2);
    for (int e = 0; e < 2; ++e)
        for (int f = 0; f < 2; ++f) {
            // Different start values, so two numbers left unset could not pass as equal.
            double from = -1;
            double to = -2;
            ASSERT_TRUE(w.Table(L"a")->GetNumber(e, f, from));
            ASSERT_TRUE(w.Table(L"b")->GetNumber(e, f, to));
            EXPECT_EQ(to, from) << e << " " << f;
        }
}

// COPY with a signal output, through the form's entry point.
struct SPortCase {
    const wchar_t* line; // the TABLE line; word 3 names the output
    // A plain function pointer, so a lambda used here must not capture anything.
    void (*fill)(CSPData&);
    int code;
    Texts fColumn; // F of every entry afterwards
    Texts gColumn; // G of every entry afterwards
};

// The vector (8, 9).
void FillVector89(CSPData& d)
{
    const double v[] = { 8, 9 };
    d.SetVector(2, v);
}

// The 2x2 array with columns (5, 6) and (0.5, 0.25).
void FillTwoColumns(CSPData& d)
{
    const double c0[] = { 5, 6 };
    const double c1[] = { 0.5, 0.25 };
    const double* columns[] = { c0, c1 };
    d.SetArrayColumns(2, 2, columns);
}

// Splits the line as T does but enters COPY with the given output, so the word out is not looked
// up in the shell. The table stays locked for the whole call, and the last member of the call says
// whether S or ? asks for a soft refusal.
int CopyWithPort(STableWorld& w, const std::wstring& line, CSPOut& output)
{
    std::wstring marked = line;
    NormalizeCommandText(marked);
    std::vector<tARGV_EX> words;
    std::vector<tARGV_EX> options;
    SplitArguments(marked, words);
    ParseOptions(words, options);
    CShellTable& table = *w.Table(words.front().text);
    CShellTableLock hold(table);
    tablecmd::STableCall call { *w.shell, words, options, table, HasOption(options, L"sS?") };
    return tablecmd::CopyWithOutput(call, output);
}

// The words after out give the first entry and the field; left out, both are 0. Values take the
// field's type: 7.5 becomes 7 in F, and the string 2*3 is evaluated to 6 for G. A vector runs down
// the entries and appends what it needs, so three numbers from entry 1 leave four entries. With R
// it runs across the fields, and an array is turned over: its first column 5, 6 fills entry 0, and
// 0.5 is cut to 0 in F.
TEST(TableCommandTest, CopyFromSignalData)
{
    const SPortCase cases[] = {
        { L"t COPY out", [](CSPData& d) { d.SetNumber(7.5); }, 0, { L"7", L"2" }, { L"", L"" } },
        { L"t COPY out 1 G", [](CSPData& d) { d.SetString(L"2*3"); }, 0, { L"1", L"2" }, { L"", L"6" } },
        { L"t COPY out * F", [](CSPData& d) { d.SetNumber(4.9); }, 0, { L"1", L"2", L"4" },
            { L"", L"", L"" } },
        { L"t COPY out 1 G",
            [](CSPData& d) {
                const double v[] = { 1, 2, 3 };
                d.SetVector(3, v);
            },
            0, { L"1", L"2", L"", L"" }, { L"", L"1", L"2", L"3" } },
        { L"t COPY out 0 F /R", FillVector89, 0, { L"8", L"2" }, { L"9", L"" } },
        { L"t COPY out 0 F", FillTwoColumns, 0, { L"5", L"6" }, { L"0.5", L"0.25" } },
        { L"t COPY out 0 F /R", FillTwoColumns, 0, { L"5", L"0" }, { L"6", L"0.25" } },
        { L"t COPY out 0 S /R", FillVector89, 155, { L"1", L"2" }, { L"", L"" } },
        { L"t COPY out", [](CSPData&) {}, 0, { L"1", L"2" }, { L"", L"" } },
        { L"t COPY out 0 Q", [](CSPData& d) { d.SetNumber(1); }, 68, { L"1", L"2" }, { L"", L"" } },
        { L"t COPY out 0 Q /S", [](CSPData& d) { d.SetNumber(1); }, 68 | kSoft, { L"1", L"2" },
            { L"", L"" } },
        { L"t COPY out -1", [](CSPData& d) { d.SetNumber(1); }, 67, { L"1", L"2" }, { L"", L"" } },
        { L"t COPY out 0.5", [](CSPData& d) { d.SetNumber(1); }, 154, { L"1", L"2" }, { L"", L"" } },
        { L"t COPY out 0.5 /S", [](CSPData& d) { d.SetNumber(1); }, 67 | kSoft, { L"1", L"2" },
            { L"", L"" } },
    };
    for (const SPortCase& c : cases) {
        STableWorld w;
        w.MakeT(2);
        CSPOut output;
        // The data is filled between Lock and Unlock, and the lock is given back before COPY gets
        // the output.
        CSPData* data = output.Lock();
        c.fill(*data);
        output.Unlock(false);
        EXPECT_EQ(CopyWithPort(w, c.line, output), c.code) << c.line;
        EXPECT_EQ(w.Column(L"t", 0), c.fColumn) << c.line;
        EXPECT_EQ(w.Column(L"t", 1), c.gColumn) << c.line;
    }
}

// W turns the direction round: cells go into the output, and the type and size it already has
// decide how many are read. A number takes one cell; a vector of two takes two entries, or two
// fields with R; a 2x2 array takes both.
TEST(TableCommandTest, CopyIntoSignalData)
{
    STableWorld w;
    w.MakeT(3);
    ASSERT_EQ(w.T(L"t 0 G 0.5 S abcdef"), 0);
    ASSERT_EQ(w.T(L"t 1 G 1.5"), 0);
    CSPOut output;
    // Gives the output its type and size before a copy.
    auto set = [&output](auto fill) {
        CSPData* data = output.Lock();
        fill(*data);
        output.Unlock(false);
    };
    // "type:" and the elements column by column, or the text.
    auto value = [&output] {
        CSPData* data = output.Lock();
        std::wstring text;
        if (data->GetType() == SPDATA_STRING) {
            text = data->GetString();
        } else {
            text = std::to_wstring(data->GetType()) + L":";
            const qorNumber& n = *data->GetNumeric();
            for (int c = 0; c < n.GetCols(); ++c)
                for (int r = 0; r < n.GetRows(); ++r)
                    text += FormatW(r || c ? L",%g" : L"%g", n.GetValue(r, c));
        }
        output.Unlock(false);
        return text;
    };
    set([](CSPData& d) { d.SetString(L"xyz"); });
    EXPECT_EQ(CopyWithPort(w, L"t COPY out 0 S /W", output), 0);
    EXPECT_EQ(value(), L"abc") << "cut to the text's length";
    set([](CSPData& d) { d.SetNumber(0); });
    EXPECT_EQ(CopyWithPort(w, L"t COPY out 1 G /W", output), 0);
    EXPECT_EQ(value(), L"4:1.5");
    EXPECT_EQ(CopyWithPort(w, L"t COPY out 2 G /W", output), 362) << "an empty cell";
    // The star means an entry still to be appended, and there is nothing to read from that.
    EXPECT_EQ(CopyWithPort(w, L"t COPY out * G /W", output), 360);
    EXPECT_EQ(CopyWithPort(w, L"t COPY out * G /W /S", output), 360 | kSoft);
    set([](CSPData& d) { d.SetVectorFilled(2, -1); });
    EXPECT_EQ(CopyWithPort(w, L"t COPY out 0 G /W", output), 0);
    // The filler -1 occurs in no cell, so an element that was not written would show.
    EXPECT_EQ(value(), L"8:0.5,1.5");
    EXPECT_EQ(CopyWithPort(w, L"t COPY out 0 F /W /R", output), 0);
    EXPECT_EQ(value(), L"8:1,0.5");
    // For a vector the empty G of entry 2 counts as a missing entry and gives 360, whereas a
    // single number read from the same cell gave 362.
    EXPECT_EQ(CopyWithPort(w, L"t COPY out 1 G /W", output), 360) << "entry 2 has no G";
    set([](CSPData& d) { d.SetArrayFilled(2, 2, 0); });
    EXPECT_EQ(CopyWithPort(w, L"t COPY out 0 F /W", output), 0);
    // Field F fills the first column with 1, 2 and field G the second with 0.5, 1.5.
    EXPECT_EQ(value(), L"16:1,2,0.5,1.5");
}

} // namespace
} // namespace qor::test
