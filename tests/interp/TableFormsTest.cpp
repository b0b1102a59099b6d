// The text forms of table entries (formatted lines, raw texts, splitting) and the table
// clipboard, with an in-process clipboard installed per test.
#include "runtime/items/ShellTable.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/Clipboard.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

// Builds small in-memory tables and checks, character by character, how an entry becomes text and
// how text becomes an entry again. The helpers fill a table and read it back as raw text, as a
// formatted line or cell by cell, and a test changes formats, scaling or tags between those two
// steps. Later tests split raw text back into cells and then move whole tables through the
// clipboard, where copying joins lines and pasting splits them. Clipboard tests share one service
// pointer, which the fixture swaps in before a test and puts back afterwards.
CShellTablePtr MakeTable(int fields, std::uint32_t kind = 0)
{
    return CShellTablePtr(new CShellTable(nullptr, fields, kind, 0, 0));
}

// Fields A (STRING), B (INTEGER), C (NUMBER), list separator ";", and one entry per row of
// texts (an empty text leaves the cell empty).
CShellTablePtr MakeAbcTable(const std::vector<std::vector<std::wstring>>& rows = { { L"x", L"3", L"2.5" } })
{
    // Fields are defined before any row is stored, so each text is converted to the type of its
    // field. A row must hold at least three texts, because the inner loop indexes it unchecked.
    // Passing {} gives the three fields with no entries, which the paste tests rely on.
    CShellTablePtr table = MakeTable(3);
    table->DefineField(false, nullptr, 0, TFIELD_STRING, L"A");
    table->DefineField(false, nullptr, 1, TFIELD_INTEGER, L"B");
    table->DefineField(false, nullptr, 2, TFIELD_NUMBER, L"C");
    for (const auto& row : rows) {
        int entry = 0;
        // The call hands back the index of the new entry, so the cells of each row go to the entry
        // just added.
        table->AppendEntries(&entry, 1);
        for (int f = 0; f < 3; ++f)
            table->SetCell(entry, f, row[static_cast<std::size_t>(f)]);
    }
    return table;
}

std::wstring RawText(const CShellTable& table, int entry)
{
    std::wstring text;
    table.GetEntryText(entry, text);
    return text;
}

std::wstring Line(const CShellTable& table, int entry)
{
    std::wstring text;
    table.FormatEntry(entry, text);
    return text;
}

// One text per field position, undefined fields included, so an index in the result is also a
// field number. The string is new for each field, so a cell that yields nothing reads as empty
// instead of repeating its neighbour.
std::vector<std::wstring> Cells(const CShellTable& table, int entry)
{
    std::vector<std::wstring> cells;
    for (int f = 0; f < table.GetNumFields(false); ++f) {
        std::wstring text;
        table.GetText(entry, f, text);
        cells.push_back(text);
    }
    return cells;
}

void SetMissing(CShellTable& table, int field, double value, const std::wstring& symbol)
{
    // The arguments after the field are visibility, name display, scale, format, missing mode,
    // symbol and missing value. Mode 1 turns the symbol on and 0 turns it off; a scale of 0 does
    // not multiply by zero. A failed ASSERT leaves only this helper, so the calling test would
    // carry on.
    ASSERT_TRUE(table.SetFieldFormat(field, -1, -1, 0, L"", 1, &symbol, value));
}

// Installs a fresh in-process clipboard for the test.
class TableClipboardTest : public ::testing::Test {
protected:
    // Install returns the service it replaces, which is kept so that TearDown can put it back.
    // That happens before the fixture is destroyed, so the service pointer does not outlive the
    // clipboard member.
    void SetUp() override { m_previous = ClipboardService::Install(&clipboard); }
    void TearDown() override { ClipboardService::Install(m_previous); }

    std::wstring ClipboardText()
    {
        std::wstring text;
        // EXPECT is needed here because a fatal ASSERT cannot be used in a function that returns a
        // value. On failure the caller still gets a string to compare.
        EXPECT_TRUE(clipboard.GetText(text));
        return text;
    }

    MemoryClipboard clipboard;

private:
    ClipboardService* m_previous = nullptr;
};

// A clipboard that refuses every call with one reason.
class FailingClipboard final : public ClipboardService {
public:
    explicit FailingClipboard(int error)
        : m_error(error)
    {
    }
    bool GetText(std::wstring&) override { return Fail(); }
    bool SetText(const std::wstring&) override { return Fail(); }
    bool Empty() override { return Fail(); }

private:
    bool Fail()
    {
        // The reason is set again on every refused call, because the table code turns it into its
        // own error code after seeing false.
        SetLastError(m_error);
        return false;
    }
    int m_error;
};

// --- Raw texts ------------------------------------------------------------------------------

TEST(TableFormsTest, RawTextOfAnEntry)
{
    struct Case {
        const wchar_t* what;
        std::vector<std::wstring> cells;
        int io;
        const wchar_t* separator;
        std::wstring expected;
    };
    // With IO on, each value is preceded by its field number and "=". The separator "%t" in either
    // case stands for one tab. Numbers are written with up to 20 significant digits, which is why
    // 0.1 shows the tail of its nearest double.
    const Case cases[] = {
        { L"plain", { L"x", L"3", L"2.5" }, 0, L";", L"x;3;2.5" },
        { L"with IO", { L"x", L"3", L"2.5" }, 1, L";", L"0=x;1=3;2=2.5" },
        { L"tab separator", { L"x", L"3", L"2.5" }, 0, L"%t", L"x\t3\t2.5" },
        { L"tab separator in upper case", { L"x", L"3", L"2.5" }, 0, L"%T", L"x\t3\t2.5" },
        { L"longer separator", { L"x", L"3", L"2.5" }, 0, L"<>", L"x<>3<>2.5" },
        { L"empty first cell keeps its separator", { L"", L"3", L"2.5" }, 0, L";", L";3;2.5" },
        { L"all cells empty", { L"", L"", L"" }, 0, L";", L";;" },
        { L"numbers are not scaled or rounded", { L"y", L"-7", L"0.1" }, 0, L";",
            L"y;-7;0.10000000000000000555" },
    };
    for (const Case& c : cases) {
        CShellTablePtr table = MakeAbcTable({ c.cells });
        // A scale of 10 is set on field C in every case, yet 2.5 is expected and not 25: raw text
        // gives the stored value.
        table->SetFieldFormat(2, -1, -1, 10, L"", -1, nullptr, 0);
        table->SetFormats(c.io, c.separator, L"", L"", L"");
        EXPECT_EQ(RawText(*table, 0), c.expected) << c.what;
    }
}

TEST(TableFormsTest, RawTextShowsMissingSymbols)
{
    struct Case {
        const wchar_t* symbol;
        const wchar_t* expected;
    };
    // Field B holds 3, which is also the missing value, so the symbol replaces it. "<blank>" is
    // written as one space and "<empty>" as nothing, while other symbols appear as they stand.
    for (const Case& c :
        { Case { L"<blank>", L"x; ;2.5" }, Case { L"<empty>", L"x;;2.5" }, Case { L"NA", L"x;NA;2.5" } }) {
        CShellTablePtr table = MakeAbcTable();
        SetMissing(*table, 1, 3, c.symbol);
        EXPECT_EQ(RawText(*table, 0), c.expected) << c.symbol;
    }
    // Another value, or the missing mode off, shows the number.
    CShellTablePtr table = MakeAbcTable();
    SetMissing(*table, 1, 4, L"NA");
    EXPECT_EQ(RawText(*table, 0), L"x;3;2.5");
    SetMissing(*table, 2, 2.5, L"?");
    EXPECT_EQ(RawText(*table, 0), L"x;3;?");
    // The missing value still equals the cell, 2.5, so it is mode 0 alone that brings the number
    // back.
    table->SetFieldFormat(2, -1, -1, 0, L"", 0, nullptr, 2.5);
    EXPECT_EQ(RawText(*table, 0), L"x;3;2.5");
}

TEST(TableFormsTest, RawTextUsesTheTableFormatsAndDecimalCharacter)
{
    CShellTablePtr table = MakeAbcTable({ { L"x", L"42", L"2.25" } });
    // The table-wide formats apply to numbers and integers separately: 42 becomes 00042 through
    // %05d. 2.25 lies exactly halfway and goes to the even digit, 2.2, and the decimal character
    // then makes it 2,2. The cells were filled earlier, while the point was still the decimal
    // character.
    table->SetFormats(-1, L"", L"", L"%.1f", L"%05d");
    table->SetDecimalChar(L',');
    EXPECT_EQ(RawText(*table, 0), L"x;00042;2,2");
    // Undefined fields take no place; a hidden entry has no text.
    table->UndefineField(1);
    EXPECT_EQ(RawText(*table, 0), L"x;2,2");
    // Ranging on 1 leaves only entries with tag 1 reachable. This entry was never tagged, so it
    // drops out.
    table->SetRanged(1);
    EXPECT_EQ(RawText(*table, 0), L"");
}

TEST(TableFormsTest, ParameterTableRawTextAndLine)
{
    CShellTablePtr table = MakeTable(3, CShellTable::KIND_PARAMETER);
    table->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"P");
    table->DefineField(false, nullptr, 2, TFIELD_INTEGER, L"Q");
    table->AppendEntries(nullptr, 1);
    table->SetNumber(0, 0, 1.5);
    table->SetNumber(0, 2, 4);
    table->SetFormats(1, L"", L":", L"", L"");
    // Field 1 is undefined, and the prefixes are real field numbers, so the second value is marked
    // 2 and not 1.
    EXPECT_EQ(RawText(*table, 0), L"0:1.5;2:4");
    // A zero is a value in a parameter table, so the line shows it; every value is scaled.
    table->SetNumber(0, 0, 0);
    // 4 times 0.5 gives 2, and the field format replaces the default one, so "2|" has no blank
    // after it. The 0 of field P keeps the default format and its trailing blank.
    table->SetFieldFormat(2, -1, -1, 0.5, L"%g|", -1, nullptr, 0);
    EXPECT_EQ(Line(*table, 0), L"0 2|");
}

// --- Formatted lines ------------------------------------------------------------------------

TEST(TableFormsTest, FormattedLineOfAnEntry)
{
    struct Case {
        const wchar_t* what;
        std::vector<std::wstring> cells;
        // A plain function pointer, so the setup lambdas cannot capture anything. Each one changes
        // a fresh table after its cells are filled and before the line is read.
        void (*setup)(CShellTable&);
        std::wstring expected;
    };
    const Case cases[] = {
        { L"default formats end with a blank", { L"x", L"3", L"2.5" }, [](CShellTable&) {}, L"x 3 2.5 " },
        { L"empty cells are left out", { L"", L"3", L"2.5" }, [](CShellTable&) {}, L"3 2.5 " },
        { L"name shown", { L"x", L"3", L"2.5" },
            [](CShellTable& t) { t.SetFieldFormat(1, -1, 1, 0, L"", -1, nullptr, 0); }, L"x B=3 2.5 " },
        { L"value separator of the table", { L"x", L"3", L"2.5" },
            [](CShellTable& t) {
                t.SetFieldFormat(0, -1, 1, 0, L"", -1, nullptr, 0);
                t.SetFormats(-1, L"", L"->", L"", L"");
            },
            L"A->x 3 2.5 " },
        { L"invisible field", { L"x", L"3", L"2.5" },
            [](CShellTable& t) { t.SetFieldFormat(0, 0, -1, 0, L"", -1, nullptr, 0); }, L"3 2.5 " },
        { L"scaled numbers", { L"x", L"3", L"2.5" },
            [](CShellTable& t) {
                // Scaling happens when the line is formatted: 3 times 2 gives 6, and 2.5 times -4
                // gives -10.
                t.SetFieldFormat(1, -1, -1, 2, L"", -1, nullptr, 0);
                t.SetFieldFormat(2, -1, -1, -4, L"", -1, nullptr, 0);
            },
            L"x 6 -10 " },
        { L"field formats", { L"xy", L"3", L"2.5" },
            [](CShellTable& t) {
                // A field format replaces the default including its trailing blank, so the three
                // values join directly and only the "|" written in the second format stands
                // between them.
                t.SetFieldFormat(0, -1, -1, 0, L"[%-4s]", -1, nullptr, 0);
                t.SetFieldFormat(1, -1, -1, 0, L"%03d|", -1, nullptr, 0);
                t.SetFieldFormat(2, -1, -1, 0, L"%.3f", -1, nullptr, 0);
            },
            L"[xy  ]003|2.500" },
        { L"decimal character", { L"x", L"3", L"2.5" }, [](CShellTable& t) { t.SetDecimalChar(L','); },
            L"x 3 2,5 " },
        { L"missing test on the scaled value", { L"x", L"3", L"2.5" },
            [](CShellTable& t) {
                // The stored 3 is scaled to 6 before the comparison, so it counts as missing. The
                // symbol is written without a blank, so the "-" stands right before 2.5 and only
                // looks like a minus sign.
                const std::wstring symbol = L"-";
                t.SetFieldFormat(1, -1, -1, 2, L"", 1, &symbol, 6);
            },
            L"x -2.5 " },
        { L"unscaled value is not missing", { L"x", L"3", L"2.5" },
            [](CShellTable& t) {
                const std::wstring symbol = L"-";
                // The stored value is 3, but the test sees 6, so the number is shown.
                t.SetFieldFormat(1, -1, -1, 2, L"", 1, &symbol, 3);
            },
            L"x 6 2.5 " },
    };
    for (const Case& c : cases) {
        CShellTablePtr table = MakeAbcTable({ c.cells });
        c.setup(*table);
        EXPECT_EQ(Line(*table, 0), c.expected) << c.what;
    }
}

TEST(TableFormsTest, PlainTableLineIsItsText)
{
    // No field is defined here, so the entry is a single text. The percent sign must come through
    // untouched, which would fail if the text were itself used as a format.
    CShellTablePtr table = MakeTable(1);
    table->AppendEntries(nullptr, 1);
    table->SetCell(0, 0, L"100% sure");
    EXPECT_EQ(Line(*table, 0), L"100% sure");
    EXPECT_EQ(RawText(*table, 0), L"100% sure");
}

TEST(TableFormsTest, FormatCell)
{
    CShellTablePtr table = MakeAbcTable({ { L"x", L"", L"2.5" } });
    table->SetFieldFormat(2, -1, 1, 2, L"", -1, nullptr, 0);
    // The old content shows that the call replaces the string and does not append to it.
    // AppendAllText, tested further down, does append.
    std::wstring text = L"old";
    EXPECT_TRUE(table->FormatCell(0, 2, text));
    EXPECT_EQ(text, L"C=5 ");
    EXPECT_TRUE(table->FormatCell(0, 1, text));
    EXPECT_EQ(text, L"") << "an empty cell";
    table->SetFieldFormat(0, 0, -1, 0, L"", -1, nullptr, 0);
    EXPECT_FALSE(table->FormatCell(0, 0, text)) << "an invisible field";
    // The same cell gave true with an empty text a moment ago. Callers can therefore tell an empty
    // cell, which succeeds, from a field that cannot be shown.
    table->UndefineField(1);
    EXPECT_FALSE(table->FormatCell(0, 1, text)) << "an undefined field";
    EXPECT_FALSE(table->FormatCell(1, 2, text)) << "no such entry";
    EXPECT_FALSE(table->FormatCell(0, 3, text)) << "no such field";
}

// --- Splitting raw texts --------------------------------------------------------------------

TEST(TableFormsTest, SplittingARawText)
{
    struct Case {
        const wchar_t* what;
        const wchar_t* separator;
        const wchar_t* text;
        std::vector<std::wstring> cells;
        // The expected return value, which counts the field positions reached and not the cells
        // stored without error: "a  b 1" reaches 3 although b is no integer.
        int positions;
        int code;
    };
    // An empty piece in a numeric field is stored as 0, while a field the text never reaches stays
    // empty. Surplus pieces are dropped. A bad integer sets code 154 but does not stop the split,
    // so the 1 after it is still stored. A separator equal to the decimal character stores nothing
    // and gives 460.
    const Case cases[] = {
        { L"empty piece", L";", L"a;;7", { L"a", L"0", L"7" }, 3, 0 },
        { L"short text", L";", L"a;5", { L"a", L"5", L"" }, 2, 0 },
        { L"more pieces than fields", L";", L"a;5;6;7", { L"a", L"5", L"6" }, 3, 0 },
        { L"tab", L"%t", L"a b\t5\t6.5", { L"a b", L"5", L"6.5" }, 3, 0 },
        { L"blanks: runs count as one", L" ", L"  a   5 6.5", { L"a", L"5", L"6.5" }, 3, 0 },
        { L"blanks: the end of the text stops", L" ", L"a ", { L"a", L"", L"" }, 1, 0 },
        { L"blanks: a bad integer", L" ", L"a  b 1", { L"a", L"", L"1" }, 3, 154 },
        { L"longer separator", L"::", L"a::5::1.25", { L"a", L"5", L"1.25" }, 3, 0 },
        { L"longer separator, short text", L"::", L"a::5", { L"a", L"5", L"" }, 2, 0 },
        { L"decimal character in the separator", L".", L"a.5", { L"", L"", L"" }, 0, 460 },
    };
    for (const Case& c : cases) {
        CShellTablePtr table = MakeAbcTable({ { L"", L"", L"" } });
        table->SetFormats(-1, c.separator, L"", L"", L"");
        int code = 0;
        EXPECT_EQ(table->SetEntryFromText(0, c.text, code), c.positions) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(Cells(*table, 0), c.cells) << c.what;
    }
}

TEST(TableFormsTest, SplittingSkipsUndefinedFieldsAndReadsTheDecimalCharacter)
{
    CShellTablePtr table = MakeTable(4);
    table->DefineField(false, nullptr, 0, TFIELD_STRING, L"A");
    table->DefineField(false, nullptr, 2, TFIELD_NUMBER, L"C");
    table->DefineField(false, nullptr, 3, TFIELD_NUMBER, L"D");
    table->AppendEntries(nullptr, 1);
    table->SetDecimalChar(L',');
    int code = 0;
    // Field 1 is undefined and uses up no piece, so "3,25" goes to field 2 and the lone "," to
    // field 3, where it reads as 0. The result is 4 because the skipped position is counted too.
    EXPECT_EQ(table->SetEntryFromText(0, L"p;3,25;,", code), 4);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Cells(*table, 0), (std::vector<std::wstring> { L"p", L"", L"3.25", L"0" }));
    // An entry that is not reachable takes nothing.
    EXPECT_EQ(table->SetEntryFromText(1, L"q", code), 0);
    EXPECT_EQ(code, 153);
}

TEST(TableFormsTest, RawTextRoundTrip)
{
    for (const wchar_t* separator : { L";", L"%t", L"||", L"," }) {
        CShellTablePtr table = MakeAbcTable(
            { { L"first one", L"-12", L"3.0625" }, { L"", L"7", L"" }, { L"z", L"", L"-1e+300" } });
        table->SetFormats(-1, separator, L"", L"", L"");
        for (int e = 0; e < 3; ++e) {
            const std::wstring text = RawText(*table, e);
            int copy = 0;
            // Copies are added behind the three originals, as entries 3 to 5. The loop stops at 3,
            // so it never takes a copy as its source.
            table->AppendEntries(&copy, 1);
            int code = 0;
            table->SetEntryFromText(copy, text, code);
            EXPECT_EQ(code, 0) << separator << " " << e;
            // Empty numeric pieces come back as 0, except a last one after a separator of
            // several characters, where the text ends before it; everything else as written.
            std::vector<std::wstring> expected = Cells(*table, e);
            // "%t" has two characters but stands for one tab, so of the four separators only "||"
            // counts as long. The entry with only 7 gives ";7;" and its last cell returns as 0,
            // but from "||7||" that cell stays empty.
            const bool longSeparator = std::wstring_view(separator).size() > 1 && separator[0] != L'%';
            // Starts at 1 because field 0 is a string, where an empty piece comes back empty.
            for (int f = 1; f < 3; ++f)
                if (expected[static_cast<std::size_t>(f)].empty() && !(longSeparator && f == 2))
                    expected[static_cast<std::size_t>(f)] = L"0";
            EXPECT_EQ(Cells(*table, copy), expected) << separator << " " << e;
        }
    }
}

// --- All entries and the clipboard ----------------------------------------------------------

TEST(TableFormsTest, AppendAllTextReachesTheAddressableEntries)
{
    CShellTablePtr table = MakeAbcTable({ { L"a", L"1", L"" }, { L"b", L"2", L"" }, { L"c", L"3", L"" } });
    std::wstring text = L">";
    table->AppendAllText(text, true);
    // The ">" survives because the text is appended to, and each entry, the last one too, ends
    // with a carriage return and line feed. The empty C cell still leaves its separator in raw
    // form.
    EXPECT_EQ(text, L">a;1;\r\nb;2;\r\nc;3;\r\n");
    table->SetTag(0, 1);
    table->SetTag(2, 1);
    table->SetRanged(1);
    // Without this the second result would be added behind the first.
    text.clear();
    table->AppendAllText(text, false);
    EXPECT_EQ(text, L"a 1 \r\nc 3 \r\n");
}

TEST_F(TableClipboardTest, CopyTextPutsHeaderAndLinesOnTheClipboard)
{
    CShellTablePtr table = MakeAbcTable({ { L"a", L"1", L"0.5" }, { L"b", L"2", L"" } });
    // Starting from -1 makes the later check for 0 prove that a successful call sets the code
    // itself.
    int code = -1;
    const std::wstring header = L"H";
    ASSERT_TRUE(table->CopyTextToClipboard(&header, false, code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ClipboardText(), L"H\r\na 1 0.5 \r\nb 2 \r\n");
    ASSERT_TRUE(table->CopyTextToClipboard(nullptr, true, code));
    EXPECT_EQ(ClipboardText(), L"a;1;0.5\r\nb;2;\r\n");
    const std::wstring empty;
    ASSERT_TRUE(table->CopyTextToClipboard(&empty, true, code));
    EXPECT_EQ(ClipboardText(), L"a;1;0.5\r\nb;2;\r\n") << "an empty header adds no line";
}

TEST_F(TableClipboardTest, PasteAppendsOneEntryPerLine)
{
    struct Case {
        const wchar_t* what;
        const wchar_t* text;
        std::vector<std::wstring> firstCells;
        int entries;
    };
    // Only a carriage return with line feed ends a line, so a single "\n" is kept inside the cell.
    // An empty line still makes an entry, which gives 3 in the fourth case, but the end mark of
    // the last line does not start another.
    const Case cases[] = {
        { L"two ended lines", L"p;1;1.5\r\nq;2;2.5\r\n", { L"p", L"1", L"1.5" }, 2 },
        { L"last line without an end", L"p;1;1.5\r\nq;2;2.5", { L"p", L"1", L"1.5" }, 2 },
        { L"a line feed alone does not end a line", L"p\n;1;1.5\r\n", { L"p\n", L"1", L"1.5" }, 1 },
        { L"an empty line in between", L"p;1;1\r\n\r\nq;2;2\r\n", { L"p", L"1", L"1" }, 3 },
        { L"empty text", L"", {}, 0 },
    };
    for (const Case& c : cases) {
        CShellTablePtr table = MakeAbcTable({});
        clipboard.SetText(c.text);
        int code = -1;
        // The first flag deletes the old entries before pasting, the second empties the clipboard
        // after reading. Both are off here.
        EXPECT_TRUE(table->PasteClipboard(false, false, code)) << c.what;
        EXPECT_EQ(code, 0) << c.what;
        // Has to be fatal, because the cells of entry 0 are read next.
        ASSERT_EQ(table->CountEntries(false), c.entries) << c.what;
        if (c.entries) {
            EXPECT_EQ(Cells(*table, 0), c.firstCells) << c.what;
        }
    }
}

TEST_F(TableClipboardTest, CopyAndPasteRoundTrip)
{
    CShellTablePtr source = MakeAbcTable({ { L"one two", L"-3", L"0.125" }, { L"", L"", L"1e-9" } });
    int code = 0;
    ASSERT_TRUE(source->CopyTextToClipboard(nullptr, true, code));
    CShellTablePtr target = MakeAbcTable({ { L"old", L"9", L"9" } });
    ASSERT_TRUE(target->PasteClipboard(true, false, code));
    ASSERT_EQ(target->CountEntries(false), 2) << "the old entry went first";
    EXPECT_EQ(Cells(*target, 0), (std::vector<std::wstring> { L"one two", L"-3", L"0.125" }));
    // The empty integer cell of the source returns as 0, since pasting follows the same splitting
    // rules as a single text. The number comes back as the same double, written with 20 digits.
    EXPECT_EQ(Cells(*target, 1), (std::vector<std::wstring> { L"", L"0", L"1.0000000000000000623e-09" }));
    EXPECT_EQ(ClipboardText(), L"one two;-3;0.125\r\n;;1.0000000000000000623e-09\r\n") << "the text stays";
    // The old entries are kept this time, so the two lines bring the count from 2 to 4.
    ASSERT_TRUE(target->PasteClipboard(false, true, code));
    EXPECT_EQ(target->CountEntries(false), 4);
    std::wstring text;
    EXPECT_FALSE(clipboard.GetText(text)) << "emptied after reading";
}

TEST_F(TableClipboardTest, PasteFailures)
{
    // Nothing on the clipboard.
    CShellTablePtr table = MakeAbcTable({});
    int code = 0;
    // The fixture's clipboard is new for each test and nothing has been stored in it yet, so the
    // read itself fails.
    EXPECT_FALSE(table->PasteClipboard(false, false, code));
    EXPECT_EQ(code, 358);

    // A ranged table appends entries that stay out of reach: false without a code.
    table = MakeAbcTable({ { L"a", L"1", L"1" } });
    table->SetTag(0, 1);
    table->SetRanged(1);
    clipboard.SetText(L"b;2;2\r\nc;3;3\r\n");
    EXPECT_FALSE(table->PasteClipboard(false, false, code));
    EXPECT_EQ(code, 0);
    // Counting with false includes entries out of reach: the tagged one plus the two appended
    // without tag 1.
    ASSERT_EQ(table->CountEntries(false), 3);
    EXPECT_EQ(Cells(*table, 2), (std::vector<std::wstring> { L"", L"", L"" }));

    // A line whose split fails makes the result false; the other lines are stored.
    table = MakeAbcTable({});
    clipboard.SetText(L"a;x;1\r\nb;2;2\r\n");
    EXPECT_FALSE(table->PasteClipboard(false, false, code));
    // Splitting "a;x;1" fails on the integer, but its code is not passed on. A caller has to look
    // at the result as well, because code 0 alone does not mean that each line was stored.
    EXPECT_EQ(code, 0);
    ASSERT_EQ(table->CountEntries(false), 2);
    EXPECT_EQ(Cells(*table, 1), (std::vector<std::wstring> { L"b", L"2", L"2" }));

    // Appending refused under a saved view: 264, and nothing deleted either.
    table = MakeAbcTable({ { L"a", L"1", L"1" } });
    // The clipboard still holds the text of the previous step, so the refusal comes from the lock
    // and not from an empty clipboard. Deletion is requested too, and the count of 1 shows that
    // the old entry survives.
    table->Lock(true);
    EXPECT_FALSE(table->PasteClipboard(true, false, code));
    EXPECT_EQ(code, 264);
    EXPECT_EQ(table->CountEntries(false), 1);
    table->Unlock();
}

TEST_F(TableClipboardTest, ClipboardReasonsBecomeCodes)
{
    struct Case {
        int error;
        int writeCode;
        int pasteCode;
    };
    // Writing and pasting map the same reason differently: ENOMEM gives 1 when writing but 358
    // when pasting, while EACCES and EBUSY give the same code both ways.
    const Case cases[] = {
        { kClipboardUnavailable, 358, 0 }, // no reason known; paste reports no code at all
        { ENOMEM, 1, 358 },
        { EACCES, 47, 47 },
        { EBUSY, 55, 55 },
    };
    CShellTablePtr table = MakeAbcTable({ { L"a", L"1", L"1" } });
    for (const Case& c : cases) {
        FailingClipboard failing(c.error);
        // The failing clipboard lives only for one pass of the loop, so the fixture's clipboard
        // must be back before the pass ends. The checks in between are EXPECTs, which let the loop
        // reach that step even when one fails.
        ClipboardService* previous = ClipboardService::Install(&failing);
        int code = 0;
        EXPECT_FALSE(CShellTable::WriteClipboardText(L"x", code));
        EXPECT_EQ(code, c.writeCode) << c.error;
        EXPECT_FALSE(table->CopyTextToClipboard(nullptr, true, code));
        EXPECT_EQ(code, c.writeCode) << c.error;
        EXPECT_FALSE(table->PasteClipboard(false, false, code));
        // The copy before this left its write code in the variable, so an expected 0 shows that
        // pasting clears it.
        EXPECT_EQ(code, c.pasteCode) << c.error;
        ClipboardService::Install(previous);
    }
}

TEST_F(TableClipboardTest, CopyArgsJoinsTablesAndTexts)
{
    test::SInterpreterWorld world;
    ASSERT_EQ(world.Run(L"NEW TABLE t 2 a b"), L"0");
    ASSERT_EQ(world.Run(L"NEW TABLE u"), L"0");
    CShellTable* t = world.Table(L"t");
    CShellTable* u = world.Table(L"u");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(u, nullptr);
    int code = 0;
    u->AppendEntries(nullptr, 1);
    u->SetEntryFromText(0, L"z", code);
    // Held until the end of the test and, being declared after the interpreter world, released
    // before it. Unlike the saved view in PasteFailures, this lock does not stop the appends
    // below.
    CShellTableLock hold(*t);
    t->AppendEntries(nullptr, 2);
    t->SetEntryFromText(0, L"1;2", code);
    t->SetEntryFromText(1, L"3;4", code);
    ASSERT_EQ(code, 0);
    // The words decide the order, not the table the call is made on, so u comes before t. A plain
    // word that names a table becomes all its entries; "--" names none and is written as it
    // stands, like the quoted text.
    std::vector<tARGV_EX> words { { kPlainWord, L"u" }, { kPlainWord, L"--" }, { kPlainWord, L"t" },
        { kQuotedWord, L"free text" } };
    code = -1;
    ASSERT_TRUE(t->CopyArgsToClipboard(words, true, code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ClipboardText(), L"z\r\n--\r\n1;2\r\n3;4\r\nfree text\r\n");
    ASSERT_TRUE(t->CopyArgsToClipboard(words, false, code));
    // Only the lines of t differ between the two forms, with blanks in place of ";".
    EXPECT_EQ(ClipboardText(), L"z\r\n--\r\n1 2 \r\n3 4 \r\nfree text\r\n");
}

} // namespace
} // namespace qor
