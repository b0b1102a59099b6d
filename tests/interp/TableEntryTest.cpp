// Entries, cells, vectors and assignments of table items.
#include "runtime/items/TableEntry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/number/qorNumber.h"
#include "interp/shell/MacroFrame.h"
#include "platform/UserPrompt.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPData.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

// The shell defaults to null because most tests here use a table on its own. Only the value table
// test needs a shell, since it looks another table up by name.
CShellTablePtr MakeTable(int fields, std::uint32_t kind, CShell* shell = nullptr)
{
    return CShellTablePtr(new CShellTable(shell, fields, kind, 0, 0));
}

// Fields S (STRING), I (INTEGER), N (NUMBER), M (NAME) and count entries.
CShellTablePtr MakeMixedTable(int count, CShell* shell = nullptr)
{
    // Five fields are requested but four are defined, so field 4 exists without a definition.
    // Several tests rely on that gap: a store into field 4 gives 57, its text cannot be read, and
    // a flag range that reaches it fails.
    CShellTablePtr table = MakeTable(5, 0, shell);
    table->DefineField(false, nullptr, 0, TFIELD_STRING, L"S");
    table->DefineField(false, nullptr, 1, TFIELD_INTEGER, L"I");
    table->DefineField(false, nullptr, 2, TFIELD_NUMBER, L"N");
    table->DefineField(false, nullptr, 3, TFIELD_NAME, L"M");
    table->AppendEntries(nullptr, count);
    return table;
}

// A parameter table with fields X (NUMBER) and K (INTEGER) and count entries.
CShellTablePtr MakeParameterTable(int count)
{
    // Both fields hold numbers and the table is of the parameter kind. Its cells behave
    // differently from those of the mixed table: clearing one with empty text leaves a readable 0,
    // and a text assignment is read as a list of numbers.
    CShellTablePtr table = MakeTable(2, CShellTable::KIND_PARAMETER);
    table->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"X");
    table->DefineField(false, nullptr, 1, TFIELD_INTEGER, L"K");
    table->AppendEntries(nullptr, count);
    return table;
}

std::wstring Text(const CShellTable& table, int entry, int field)
{
    std::wstring text = L"<none>";
    table.GetText(entry, field, text);
    return text;
}

std::vector<std::wstring> Column(const CShellTable& table, int field)
{
    std::vector<std::wstring> texts;
    // CountEntries(false) counts untagged entries too, even while the table is ranged, but GetText
    // does not reach those. Tests on ranged tables therefore call SetRanged(0) before Column;
    // otherwise a hidden entry would show up as an empty text.
    for (int e = 0; e < table.CountEntries(false); ++e) {
        std::wstring text;
        table.GetText(e, field, text);
        texts.push_back(text);
    }
    return texts;
}

qorNumber Vector(std::initializer_list<double> values)
{
    qorNumber number;
    // SetVector takes the count as an int, hence the cast from size_t.
    number.SetVector(values.begin(), static_cast<int>(values.size()));
    return number;
}

std::vector<std::wstring> Words(std::initializer_list<const wchar_t*> words)
{
    return std::vector<std::wstring>(words.begin(), words.end());
}

// --- The parts -------------------------------------------------------------------------

TEST(TableEntryTest, CellHoldsOneTypedValue)
{
    CTCell cell;
    EXPECT_TRUE(cell.IsEmpty());
    EXPECT_EQ(cell.GetTextValue(), nullptr);
    cell.SetText(TFIELD_NAME, L"abc");
    EXPECT_EQ(cell.GetType(), TFIELD_NAME);
    ASSERT_NE(cell.GetTextValue(), nullptr);
    EXPECT_EQ(*cell.GetTextValue(), L"abc");
    // A new value replaces both the type and the content of the old one: after SetInteger the text
    // pointer is null again, though the cell held "abc" a moment before.
    cell.SetInteger(-7);
    EXPECT_EQ(cell.GetType(), TFIELD_INTEGER);
    EXPECT_EQ(cell.GetTextValue(), nullptr);
    EXPECT_EQ(cell.GetIntegerValue(), -7);
    cell.SetNumber(0.5);
    EXPECT_EQ(cell.GetNumberValue(), 0.5);
    cell.Clear();
    EXPECT_TRUE(cell.IsEmpty());
}

TEST(TableEntryTest, FieldDefineAndClear)
{
    CTField field;
    // Define refuses an empty name, a name that begins with a digit and the type 0. A refused call
    // leaves the field undefined, so there is nothing to undo before the valid Define below.
    EXPECT_FALSE(field.Define(TFIELD_NUMBER, L""));
    EXPECT_FALSE(field.Define(TFIELD_NUMBER, L"9lives"));
    EXPECT_FALSE(field.Define(0, L"F"));
    EXPECT_FALSE(field.IsDefined());
    ASSERT_TRUE(field.Define(TFIELD_INTEGER, L"F"));
    // Define also fills in a display format. For INTEGER it is a floating-point format without
    // decimals and with a trailing space, so a value formatted with it has to be passed as a
    // double.
    EXPECT_EQ(field.format, L"%.0f ");
    // These members are moved away from their defaults first, so that the checks after Clear prove
    // a reset and not just untouched initial values. Note that visible goes back to true and scale
    // to 1.0, not to zero.
    field.visible = false;
    field.flags = TFIELD_EDITABLE;
    field.scale = 3;
    field.missingSymbol = L"x";
    field.Clear();
    EXPECT_FALSE(field.IsDefined());
    EXPECT_TRUE(field.visible);
    EXPECT_EQ(field.scale, 1.0);
    EXPECT_EQ(field.flags, 0u);
    EXPECT_EQ(field.name, L"");
    EXPECT_EQ(field.missingSymbol, L"");
    EXPECT_EQ(field.ToText(), L"");
    EXPECT_STREQ(GetFieldTypeShortName(TFIELD_NUMBER), L"NUM");
    EXPECT_STREQ(GetFieldTypeShortName(0), L"");
}

// --- Cells ---------------------------------------------------------------------------------

TEST(TableEntryTest, SetCellByFieldType)
{
    struct Row {
        int field;
        const wchar_t* before; // set first ("" leaves the cell empty)
        const wchar_t* text;
        int expectedCode;
        const wchar_t* expectedText;
    };
    // "++" and "--" step a numeric cell and count an empty one as 0, while a STRING field stores
    // them as plain text. Numeric fields evaluate expressions: 2*3+1 gives 7 and 1/4 gives 0.25.
    // An INTEGER cell refuses 1.5 with 154 instead of rounding it, and stepping 2147483647 wraps
    // to -2147483648 with code 0. Empty text empties the cell.
    const Row rows[] = {
        { 1, L"", L"++", 0, L"1" },
        { 1, L"", L"--", 0, L"-1" },
        { 1, L"41", L"++", 0, L"42" },
        { 1, L"5", L"1.5", 154, L"5" },
        { 1, L"5", L"abc", 154, L"5" },
        { 1, L"5", L"2*3+1", 0, L"7" },
        { 1, L"5", L"", 0, L"" },
        { 1, L"2147483647", L"++", 0, L"-2147483648" },
        { 2, L"2.5", L"++", 0, L"3.5" },
        { 2, L"", L"--", 0, L"-1" },
        { 2, L"2.5", L"1/4", 0, L"0.25" },
        { 2, L"2.5", L"x+", 152, L"2.5" },
        { 2, L"0.1", L"", 0, L"" },
        { 3, L"abc", L"1abc", 31, L"abc" },
        { 3, L"abc", L"a b", 31, L"abc" },
        { 3, L"", L"Segment7", 0, L"Segment7" },
        { 0, L"old", L"any text, even ++", 0, L"any text, even ++" },
        { 0, L"old", L"++", 0, L"++" },
    };
    for (const Row& row : rows) {
        // A new table per row keeps one row's stored value from becoming the starting point of the
        // next.
        CShellTablePtr table = MakeMixedTable(1);
        if (*row.before) {
            ASSERT_TRUE(table->SetCell(0, row.field, row.before)) << row.before;
        }
        int code = 0;
        // The boolean result and the code must agree: true goes with 0, false with a nonzero code.
        // The text check that follows shows that a refused store leaves the previous value in
        // place.
        EXPECT_EQ(table->SetCell(0, row.field, row.text, &code), row.expectedCode == 0) << row.text;
        EXPECT_EQ(code, row.expectedCode) << row.text;
        EXPECT_EQ(Text(*table, 0, row.field), row.expectedText) << row.text;
    }
}

TEST(TableEntryTest, SetCellOnParameterTables)
{
    struct Row {
        int field;
        const wchar_t* text;
        int expectedCode;
        double expected;
    };
    // X starts at 2.5, K at 2 (an INTEGER field keeps whole numbers).
    const Row rows[] = {
        { 0, L"", 0, 0 },
        { 0, L"++", 0, 3.5 },
        { 0, L"--", 0, 1.5 },
        { 0, L"7/2", 0, 3.5 },
        { 0, L"abc", 152, 2.5 },
        { 1, L"4", 0, 4 },
        { 1, L"", 0, 0 },
        { 1, L"1.5", 154, 2 },
        { 1, L"++", 0, 3 },
    };
    for (const Row& row : rows) {
        CShellTablePtr table = MakeParameterTable(1);
        // Both cells get 2.5, but K is an INTEGER field and keeps 2. That is why "++" on K expects
        // 3 and not 3.5.
        table->SetNumber(0, 0, 2.5);
        table->SetNumber(0, 1, 2.5);
        int code = 0;
        EXPECT_EQ(table->SetCell(0, row.field, row.text, &code), row.expectedCode == 0) << row.text;
        EXPECT_EQ(code, row.expectedCode) << row.text;
        // None of the rows expects -1, so a GetNumber that returned true without writing its
        // result would be caught.
        double value = -1;
        ASSERT_TRUE(table->GetNumber(0, row.field, value));
        EXPECT_EQ(value, row.expected) << row.text;
    }
}

TEST(TableEntryTest, CellErrorsNameTheFieldFirst)
{
    CShellTablePtr table = MakeMixedTable(2);
    struct Row {
        int entry;
        int field;
        int expected;
    };
    // The first row is wrong in both respects, as entry 5 does not exist and field 4 is undefined,
    // and it reports 57: the field is checked before the entry. With a good field, entries -1 and
    // 2 of a two-entry table give 153.
    const Row rows[] = { { 5, 4, 57 }, { 0, 9, 57 }, { -1, 1, 153 }, { 2, 1, 153 } };
    for (const Row& row : rows) {
        int code = 0;
        EXPECT_FALSE(table->SetCell(row.entry, row.field, L"1", &code));
        EXPECT_EQ(code, row.expected);
        // The code is reset between the two calls so that the value checked next can only come
        // from SetNumber, not from the SetCell before it.
        code = 0;
        EXPECT_FALSE(table->SetNumber(row.entry, row.field, 1, &code));
        EXPECT_EQ(code, row.expected);
    }
    int code = 0;
    // A number cannot go into a STRING field, and the refusal is 155, not a conversion to text.
    EXPECT_FALSE(table->SetNumber(0, 0, 1, &code));
    EXPECT_EQ(code, 155);
    // This call takes the flags raised by earlier stores, so the 0 expected afterwards shows that
    // the refused store into the NAME field did not mark the table as changed.
    table->TakeChangeFlags(0);
    EXPECT_FALSE(table->SetNumber(0, 3, 1, &code));
    EXPECT_EQ(table->TakeChangeFlags(0), 0u);
}

TEST(TableEntryTest, SetNumberTruncatesIntegersTowardZero)
{
    CShellTablePtr table = MakeMixedTable(1);
    const struct {
        // The fraction is cut, not rounded, so -3.9 becomes -3. Values beyond the 32-bit range
        // stop at its limits: 1e12 is stored as 2147483647. This differs from "++" in SetCell,
        // which wraps at the same limit.
        double value;
        const wchar_t* expected;
    } rows[] = { { 3.9, L"3" }, { -3.9, L"-3" }, { 1e12, L"2147483647" }, { -1e12, L"-2147483648" } };
    for (const auto& row : rows) {
        ASSERT_TRUE(table->SetNumber(0, 1, row.value));
        EXPECT_EQ(Text(*table, 0, 1), row.expected);
    }
    // The parameter table follows the same rule, although its value is read back here as a double
    // through GetNumber and not as text.
    CShellTablePtr parameter = MakeParameterTable(1);
    ASSERT_TRUE(parameter->SetNumber(0, 1, -3.9));
    double value = 0;
    parameter->GetNumber(0, 1, value);
    EXPECT_EQ(value, -3);
}

TEST(TableEntryTest, CellTexts)
{
    CShellTablePtr table = MakeMixedTable(1);
    table->SetCell(0, 1, L"7");
    table->SetCell(0, 2, L"0.1");
    EXPECT_EQ(Text(*table, 0, 1), L"7");
    // The text shows the stored double to twenty digits, so 0.1 appears with its binary error.
    // Code that compares such texts must expect this and not "0.1".
    EXPECT_EQ(Text(*table, 0, 2), L"0.10000000000000000555");
    EXPECT_EQ(Text(*table, 0, 0), L"");
    // Undefined field 4 and the entry after the last both leave the caller's string alone, while
    // the empty STRING cell above gives "".
    EXPECT_EQ(Text(*table, 0, 4), L"<none>");
    EXPECT_EQ(Text(*table, 1, 0), L"<none>");

    CShellTablePtr parameter = MakeParameterTable(1);
    parameter->SetNumber(0, 1, 12);
    EXPECT_EQ(Text(*parameter, 0, 1), L"12");
    parameter->SetNumber(0, 0, 0.1);
    EXPECT_EQ(Text(*parameter, 0, 0), L"0.10000000000000000555");

    // The buffer starts without a terminator, so the string checks also prove that one is written.
    // The size 4 includes it: of "abcdef" only "abc" fits, and the call still returns true. An
    // empty cell is a success too and writes an empty string.
    wchar_t buffer[4] = { L'x', L'x', L'x', L'x' };
    table->SetCell(0, 0, L"abcdef");
    EXPECT_TRUE(table->GetTextBuffer(0, 0, buffer, 4));
    EXPECT_STREQ(buffer, L"abc");
    table->SetCell(0, 0, L"");
    EXPECT_TRUE(table->GetTextBuffer(0, 0, buffer, 4));
    EXPECT_STREQ(buffer, L"");
    EXPECT_FALSE(table->GetTextBuffer(0, 4, buffer, 4));
}

TEST(TableEntryTest, NumbersOnlyFromNumericCells)
{
    CShellTablePtr table = MakeMixedTable(1);
    table->SetCell(0, 0, L"12");
    table->SetCell(0, 1, L"12");
    double value = -1;
    // A STRING cell is not parsed even when its text looks like a number, and an empty NUMBER cell
    // has no number to give. Both calls return false and leave the output at -1, so callers must
    // test the result before using the value.
    EXPECT_FALSE(table->GetNumber(0, 0, value));
    EXPECT_FALSE(table->GetNumber(0, 2, value)); // empty
    EXPECT_EQ(value, -1);
    ASSERT_TRUE(table->GetNumber(0, 1, value));
    EXPECT_EQ(value, 12);
}

TEST(TableEntryTest, CellsOfHiddenEntriesAreOutOfReach)
{
    CShellTablePtr table = MakeMixedTable(3);
    // SetCell takes the entry's own number even while the table is ranged and refuses an untagged
    // one with 153. Only entry 1 is tagged here, so it is reached as 1, not as 0. The Assign
    // methods differ: they count among the tagged entries.
    table->SetTag(1, 1);
    table->SetRanged(1);
    int code = 0;
    EXPECT_FALSE(table->SetCell(0, 0, L"x", &code));
    EXPECT_EQ(code, 153);
    EXPECT_TRUE(table->SetCell(1, 0, L"x", &code));
    double value = 0;
    EXPECT_FALSE(table->GetNumber(0, 1, value));
}

TEST(TableEntryTest, CellsFromOutsideTextUseTheDecimalCharacter)
{
    CShellTablePtr table = MakeMixedTable(1);
    // With a comma as decimal character, "3,25" is read as 3.25. Empty text and a lone comma
    // become 0 in a numeric field, unlike SetCell, where empty text empties the cell. Text fields
    // keep their commas.
    table->SetDecimalChar(L',');
    struct Row {
        int field;
        const wchar_t* text;
        const wchar_t* expected;
    };
    const Row rows[] = {
        { 2, L"3,25", L"3.25" },
        { 2, L",", L"0" },
        { 2, L"", L"0" },
        { 1, L"", L"0" },
        { 1, L"12", L"12" },
        { 0, L"a,b", L"a,b" },
        { 0, L"", L"" },
    };
    for (const Row& row : rows) {
        int code = 0;
        EXPECT_TRUE(table->SetCellFromText(row.text, 0, row.field, code)) << row.text;
        EXPECT_EQ(code, 0);
        EXPECT_EQ(Text(*table, 0, row.field), row.expected) << row.text;
    }
    // The first code stays.
    int code = 0;
    // The code is passed by reference and is written only while it is still 0. The second failure
    // returns false but leaves the 154 of the first, so a caller filling many cells learns the
    // first problem and has to zero the code before a new run.
    EXPECT_FALSE(table->SetCellFromText(L"1,5", 0, 1, code));
    EXPECT_EQ(code, 154);
    EXPECT_FALSE(table->SetCellFromText(L"x", 0, 2, code));
    EXPECT_EQ(code, 154);
}

// --- Vectors -------------------------------------------------------------------------------

TEST(TableEntryTest, ColumnsAndRows)
{
    CShellTablePtr table = MakeMixedTable(4);
    const double column[] = { 1.5, -2.5, 3.25, 9 };
    // A column store converts to the field's type: in the INTEGER field -2.5 becomes -2. A count
    // below the number of entries leaves the rest as they were, so entry 3 of N stays empty.
    table->setCol(1, column, 4);
    table->setCol(2, column, 3);
    table->setCol(0, column, 4); // text field: left alone
    EXPECT_EQ(Column(*table, 1), (std::vector<std::wstring> { L"1", L"-2", L"3", L"9" }));
    EXPECT_EQ(Column(*table, 2), (std::vector<std::wstring> { L"1.5", L"-2.5", L"3.25", L"" }));
    EXPECT_EQ(Column(*table, 0), (std::vector<std::wstring> { L"", L"", L"", L"" }));

    // The array has one slot more than the table has entries. The empty fourth cell is read as 0,
    // whereas the fifth slot keeps its -1 because no entry stands behind it. For a text field
    // nothing is written.
    double out[5] = { -1, -1, -1, -1, -1 };
    table->GetColumn(2, out, 5);
    EXPECT_EQ(std::vector<double>(out, out + 5), (std::vector<double> { 1.5, -2.5, 3.25, 0, -1 }));
    double untouched[2] = { -1, -1 };
    table->GetColumn(0, untouched, 2);
    EXPECT_EQ(untouched[0], -1);

    const double row[] = { 7, 8.75, 9.5, 10, 11 };
    table->SetCell(1, 0, L"keep");
    ASSERT_TRUE(table->setRow(1, row, 5));
    EXPECT_EQ(Text(*table, 1, 0), L"keep");
    EXPECT_EQ(Text(*table, 1, 1), L"8");
    EXPECT_EQ(Text(*table, 1, 2), L"9.5");
    EXPECT_EQ(Text(*table, 1, 3), L"");
    // The slot count may exceed the five fields. S and M hold no numbers and are read as 0, as is
    // undefined field 4, and the sixth slot is left at -1.
    double values[6] = { -1, -1, -1, -1, -1, -1 };
    ASSERT_TRUE(table->GetRow(1, values, 6));
    EXPECT_EQ(std::vector<double>(values, values + 6), (std::vector<double> { 0, 8, 9.5, 0, 0, -1 }));
    EXPECT_FALSE(table->GetRow(4, values, 6));
    EXPECT_FALSE(table->setRow(-1, row, 5));

    // A ranged table's rows and columns are its tagged entries.
    table->SetTag(1, 1);
    table->SetTag(3, 1);
    table->SetRanged(1);
    // Only entries 1 and 3 are tagged, so they take 100 and 200 in that order and the 300 is
    // dropped without a report. AssignVector reports the same situation with 153.
    const double two[] = { 100, 200, 300 };
    table->setCol(1, two, 3);
    table->SetRanged(0);
    EXPECT_EQ(Column(*table, 1), (std::vector<std::wstring> { L"1", L"100", L"3", L"200" }));
}

TEST(TableEntryTest, ParameterRowsAndColumns)
{
    CShellTablePtr table = MakeParameterTable(2);
    const double row[] = { 1.5, 2.5, 3.5 };
    // The row holds one element more than the table has fields; the surplus 3.5 is ignored and the
    // call still succeeds.
    ASSERT_TRUE(table->setRow(1, row, 3));
    double values[2] = { 0, 0 };
    ASSERT_TRUE(table->GetRow(1, values, 2));
    EXPECT_EQ(values[0], 1.5);
    EXPECT_EQ(values[1], 2);
    const double column[] = { -4.5, 6.5 };
    table->setCol(1, column, 2);
    table->GetColumn(1, values, 2);
    EXPECT_EQ(values[0], -4);
    EXPECT_EQ(values[1], 6);
}

TEST(TableEntryTest, SetColOnATableWithoutEntriesIsAnInternalError)
{
    HeadlessPrompt prompt;
    // The message offers "No" as the way to suppress further reports, so the forced answer is Yes,
    // which leaves reporting as it is for later tests.
    prompt.ForceAnswer(PromptAnswer::Yes);
    UserPrompt* previous = UserPrompt::Install(&prompt);
    SetReportRuntimeErrors(true);
    CShellTablePtr table = MakeMixedTable(0);
    const double values[] = { 1, 2, 3 };
    table->setCol(2, values, 3);
    // Reporting and the previous prompt are restored before the first assertion. An ASSERT leaves
    // the function at once, and an earlier one could leave the installed pointer aimed at the
    // local prompt after its end.
    SetReportRuntimeErrors(false);
    UserPrompt::Install(previous);
    ASSERT_EQ(prompt.AskedCount(), 1);
    wchar_t pointer[32];
    // The message contains the address of the caller's array, so the expected text is built at run
    // time: uppercase hexadecimal, padded with zeros to two digits per pointer byte, which makes
    // 16 digits for an 8-byte pointer.
    std::swprintf(pointer, 32, L"%0*llX", static_cast<int>(sizeof(void*) * 2),
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(values)));
    EXPECT_EQ(prompt.LastRequest().text,
        std::wstring(L"Internal error: m_pEntry == NULL, CShellTable::setCol( 2, 0x") + pointer
            + L", 3 ). Answering \"No\" will suppress future runtime error reporting.");
}

// --- Numeric assignments -----------------------------------------------------------------

TEST(TableEntryTest, AssignVectorForms)
{
    struct Row {
        std::vector<std::wstring> indices;
        std::vector<double> value;
        int entries; // before
        int expectedCode;
        int expectedEntries;
        std::vector<std::wstring> expectedN;
    };
    // "*" with a field stores a column and appends entries as needed, but does not remove surplus
    // ones. Storing one number at entry 3 of a one-entry table grows it to 4. Two numbers for one
    // cell give 151 and append nothing. The last row differs: the column store into S fails with
    // 155, yet the entry appended for it stays, so a failure does not guarantee an unchanged
    // table.
    const Row rows[] = {
        { Words({ L"*", L"N" }), { 1, 2, 3, 4, 5 }, 2, 0, 5, { L"1", L"2", L"3", L"4", L"5" } },
        { Words({ L"*", L"2" }), { 1, 2 }, 3, 0, 3, { L"1", L"2", L"" } },
        { Words({ L"3", L"N" }), { 1, 2 }, 1, 151, 1, { L"" } },
        { Words({ L"3", L"N" }), { 2.5 }, 1, 0, 4, { L"", L"", L"", L"2.5" } },
        { Words({ L"0", L"N" }), { 2.5 }, 1, 0, 1, { L"2.5" } },
        { Words({ L"-1", L"N" }), { 2.5 }, 1, 151, 1, { L"" } },
        { Words({ L"x", L"N" }), { 2.5 }, 1, 151, 1, { L"" } },
        { Words({ L"0", L"Q" }), { 2.5 }, 1, 57, 1, { L"" } },
        { Words({ L"1" }), { 4, 5, 6 }, 1, 0, 2, { L"", L"6" } },
        { Words({ L"0", L"*" }), { 4, 5, 6 }, 1, 0, 1, { L"6" } },
        { Words({ L"*" }), { 4, 5, 6 }, 1, 151, 1, { L"" } },
        { Words({}), { 4 }, 1, 151, 1, { L"" } },
        // Failures that earlier passed as success: a store into a text field.
        { Words({ L"0", L"S" }), { 2.5 }, 1, 155, 1, { L"" } },
        { Words({ L"*", L"S" }), { 1, 2 }, 1, 155, 2, { L"", L"" } },
    };
    for (const Row& row : rows) {
        CShellTablePtr table = MakeMixedTable(row.entries);
        qorNumber value;
        value.SetVector(row.value.data(), static_cast<int>(row.value.size()));
        EXPECT_EQ(table->AssignVector(row.indices, value), row.expectedCode) << row.indices.size();
        EXPECT_EQ(table->CountEntries(false), row.expectedEntries);
        EXPECT_EQ(Column(*table, 2), row.expectedN);
    }
    // A row store goes to the numeric fields in field order.
    CShellTablePtr table = MakeMixedTable(1);
    ASSERT_EQ(table->AssignVector(Words({ L"0" }), Vector({ 1.5, 2.5, 3.5 })), 0);
    EXPECT_EQ(Text(*table, 0, 0), L"");
    EXPECT_EQ(Text(*table, 0, 1), L"2");
    EXPECT_EQ(Text(*table, 0, 2), L"3.5");
}

TEST(TableEntryTest, AssignVectorUsesTheFirstColumnOfAMatrix)
{
    qorNumber matrix(2, 2);
    const double values[] = { 1, 2, 3, 4 };
    // The copy runs from the first column straight into the second, so 1 and 2 form the first
    // column and 3 and 4 the second. Only 1 and 2 reach the table.
    std::copy(values, values + 4, matrix.GetColumnData(0));
    CShellTablePtr table = MakeMixedTable(0);
    ASSERT_EQ(table->AssignVector(Words({ L"*", L"N" }), matrix), 0);
    EXPECT_EQ(Column(*table, 2), (std::vector<std::wstring> { L"1", L"2" }));
}

TEST(TableEntryTest, AssignVectorOnARangedTableReportsWhatItCannotStore)
{
    // Ten entries with 2 tagged: the column store appends 3 untagged entries and fills the
    // tagged two; the three elements beyond them reach no entry.
    CShellTablePtr table = MakeMixedTable(10);
    table->SetTag(4, 1);
    table->SetTag(8, 1);
    table->SetRanged(1);
    // The number of entries to append is counted against the two tagged ones: five values less two
    // makes three, so the table grows from 10 to 13. The failure code does not take back the new
    // entries or the two stored values.
    EXPECT_EQ(table->AssignVector(Words({ L"*", L"N" }), Vector({ 1, 2, 3, 4, 5 })), 153);
    EXPECT_EQ(table->CountEntries(false), 13);
    EXPECT_EQ(table->GetNumEntries(), 2);
    table->SetRanged(0);
    const std::vector<std::wstring> expected
        = { L"", L"", L"", L"", L"1", L"", L"", L"", L"2", L"", L"", L"", L"" };
    EXPECT_EQ(Column(*table, 2), expected);

    table->SetRanged(1);
    // Index 1 is the second tagged entry, which is entry 8. Index 2 is already past the tagged
    // count and gives 153, where a table that is not ranged would have grown.
    EXPECT_EQ(table->AssignVector(Words({ L"1", L"N" }), Vector({ 7 })), 0);
    EXPECT_EQ(table->AssignVector(Words({ L"2", L"N" }), Vector({ 7 })), 153);
    EXPECT_EQ(table->AssignVector(Words({ L"3" }), Vector({ 7, 7 })), 153);
    table->SetRanged(0);
    EXPECT_EQ(Text(*table, 8, 2), L"7");
}

TEST(TableEntryTest, AssignFromTableTakesTheSourcesAddressableNumbers)
{
    CShellTablePtr source = MakeParameterTable(4);
    for (int e = 0; e < 4; ++e)
        source->SetNumber(e, 0, 10 + e);
    source->SetTag(1, 1);
    source->SetTag(3, 1);
    source->SetRanged(1);
    CShellTablePtr table = MakeMixedTable(0);
    ASSERT_EQ(table->AssignFromTable(Words({ L"*", L"I" }), *source), 0);
    EXPECT_EQ(Column(*table, 1), (std::vector<std::wstring> { L"11", L"13" }));
    // The source must be unlocked again once its numbers have been taken. A lock left behind would
    // show up here as a count above 0.
    EXPECT_EQ(source->GetLockCount(), 0);

    CShellTablePtr empty = MakeMixedTable(0);
    // A source without entries has no numbers to give and is refused with 96; the target keeps its
    // two entries.
    EXPECT_EQ(table->AssignFromTable(Words({ L"*", L"I" }), *empty), 96);
    // A table may take its own numbers.
    EXPECT_EQ(table->AssignFromTable(Words({ L"*", L"N" }), *table), 0);
    EXPECT_EQ(Column(*table, 2), (std::vector<std::wstring> { L"0", L"0" }));
}

TEST(TableEntryTest, AssignFromPortValues)
{
    CShellTablePtr table = MakeMixedTable(1);
    CSPData number;
    number.SetNumber(2.75);
    ASSERT_EQ(table->AssignFromData(Words({ L"0", L"N" }), number), 0);
    EXPECT_EQ(Text(*table, 0, 2), L"2.75");
    CSPData vector;
    const double values[] = { 1, 2, 3 };
    vector.SetVector(3, values);
    ASSERT_EQ(table->AssignFromData(Words({ L"*", L"I" }), vector), 0);
    EXPECT_EQ(Column(*table, 1), (std::vector<std::wstring> { L"1", L"2", L"3" }));
    CSPData text;
    // A string is not converted, even when it reads as a number. It gives 96, and so does a
    // CSPData that was never set.
    text.SetString(L"1");
    EXPECT_EQ(table->AssignFromData(Words({ L"0", L"N" }), text), 96);
    EXPECT_EQ(table->AssignFromData(Words({ L"0", L"N" }), CSPData()), 96);
}

// --- Text assignments --------------------------------------------------------------------

TEST(TableEntryTest, AssignTextToCellsAndTags)
{
    struct Row {
        std::vector<std::wstring> indices;
        const wchar_t* text;
        int expectedCode;
        int expectedEntries;
    };
    // An entry index that is not a usable number gives 4 here, where AssignVector gives 151. No
    // index at all gives 2. As with numbers, "*" appends one entry and an index past the end grows
    // the table, so "4" takes two entries to five.
    const Row rows[] = {
        { Words({ L"0", L"S" }), L"hello", 0, 2 },
        { Words({ L"*", L"S" }), L"hello", 0, 3 },
        { Words({ L"4", L"N" }), L"1.5", 0, 5 },
        { Words({ L"0", L"Q" }), L"1", 57, 2 },
        { Words({ L"x", L"S" }), L"1", 4, 2 },
        { Words({ L"-1", L"S" }), L"1", 4, 2 },
        { Words({}), L"1", 2, 2 },
        { Words({ L"0", L"!tag" }), L"x", 152, 2 },
        // The cell's own code instead of success.
        { Words({ L"0", L"I" }), L"abc", 154, 2 },
        { Words({ L"1", L"I" }), L"1.5", 154, 2 },
        { Words({ L"0", L"M" }), L"no name", 31, 2 },
    };
    for (const Row& row : rows) {
        CShellTablePtr table = MakeMixedTable(2);
        EXPECT_EQ(table->AssignText(row.indices, row.text), row.expectedCode) << row.text;
        EXPECT_EQ(table->CountEntries(false), row.expectedEntries) << row.text;
    }
    CShellTablePtr table = MakeMixedTable(2);
    table->AssignText(Words({ L"*", L"S" }), L"new");
    EXPECT_EQ(Text(*table, 2, 0), L"new");
    table->AssignText(Words({ L"1", L"I" }), L"5");
    // The text reaches the cell under SetCell's rules, so "++" steps the 5 stored just before to
    // 6.
    table->AssignText(Words({ L"1", L"I" }), L"++");
    EXPECT_EQ(Text(*table, 1, 1), L"6");
    // "!tag" is recognised in either case and sets the entry's tag instead of a cell. 0 removes
    // the tag, and a nonzero number such as 5 sets it just as 1 does.
    ASSERT_EQ(table->AssignText(Words({ L"0", L"!TAG" }), L"1"), 0);
    EXPECT_TRUE(table->IsTagged(0));
    ASSERT_EQ(table->AssignText(Words({ L"0", L"!tag" }), L"0"), 0);
    EXPECT_FALSE(table->IsTagged(0));
    ASSERT_EQ(table->AssignText(Words({ L"1", L"!tag" }), L"5"), 0);
    EXPECT_TRUE(table->IsTagged(1));
}

TEST(TableEntryTest, AssignTextOnARangedTable)
{
    // Ten entries with 2, 5 and 7 tagged.
    CShellTablePtr table = MakeMixedTable(10);
    for (int e : { 2, 5, 7 })
        table->SetTag(e, 1);
    table->SetRanged(1);
    // Index 1 counts among the tagged entries 2, 5 and 7 and so means entry 5. The check on the
    // next line uses the entry's own number, which works while ranged because entry 5 is tagged.
    ASSERT_EQ(table->AssignText(Words({ L"1", L"S" }), L"x"), 0);
    EXPECT_EQ(Text(*table, 5, 0), L"x");
    // At or beyond the tagged count the store reaches no entry, and says so.
    EXPECT_EQ(table->AssignText(Words({ L"3", L"S" }), L"y"), 153);
    EXPECT_EQ(table->AssignText(Words({ L"*", L"S" }), L"y"), 153);
    EXPECT_EQ(table->AssignText(Words({ L"*" }), L"a;1;2"), 153);
    table->SetRanged(0);
    for (int e = 0; e < table->CountEntries(false); ++e)
        EXPECT_NE(Text(*table, e, 0), L"y") << e;
}

TEST(TableEntryTest, AssignTextToWholeEntries)
{
    CShellTablePtr table = MakeMixedTable(1);
    // Without a field index the text is split at the separator and the pieces fill the fields in
    // order. "*" puts them into a new entry, while "0" with or without a second "*" rewrites entry
    // 0.
    ASSERT_EQ(table->AssignText(Words({ L"*" }), L"a;3;2.5;nm"), 0);
    ASSERT_EQ(table->CountEntries(false), 2);
    EXPECT_EQ(Text(*table, 1, 0), L"a");
    EXPECT_EQ(Text(*table, 1, 1), L"3");
    EXPECT_EQ(Text(*table, 1, 2), L"2.5");
    EXPECT_EQ(Text(*table, 1, 3), L"nm");
    ASSERT_EQ(table->AssignText(Words({ L"0", L"*" }), L"b;4"), 0);
    EXPECT_EQ(Text(*table, 0, 0), L"b");
    EXPECT_EQ(Text(*table, 0, 1), L"4");
    // A bad integer in the text is reported.
    EXPECT_EQ(table->AssignText(Words({ L"0" }), L"c;x;1"), 154);
    EXPECT_EQ(Text(*table, 0, 0), L"c");
    EXPECT_EQ(Text(*table, 0, 1), L"4");
    EXPECT_EQ(Text(*table, 0, 2), L"1");
}

TEST(TableEntryTest, AssignTextOnParameterTablesReadsNumbers)
{
    CShellTablePtr table = MakeParameterTable(1);
    // The text is first turned into a vector of numbers and then follows the vector rules, so a
    // lone "*" is refused with 151 although it appends an entry in a mixed table. Text that is not
    // a number already fails in the first step, with 4.
    EXPECT_EQ(table->AssignText(Words({ L"*" }), L"1;2;3"), 151);
    EXPECT_EQ(table->AssignText(Words({ L"0", L"X" }), L"abc"), 4);
    EXPECT_EQ(table->AssignText(Words({ L"0", L"X" }), L"1;2"), 151);
    // One list fills a whole entry. The index lies beyond the single existing entry, so the table
    // grows to three, and K cuts 2.5 to 2.
    ASSERT_EQ(table->AssignText(Words({ L"2" }), L"1.5;2.5"), 0);
    ASSERT_EQ(table->CountEntries(false), 3);
    double value = 0;
    table->GetNumber(2, 0, value);
    EXPECT_EQ(value, 1.5);
    table->GetNumber(2, 1, value);
    EXPECT_EQ(value, 2);
    ASSERT_EQ(table->AssignText(Words({ L"0", L"K" }), L"7"), 0);
    table->GetNumber(0, 1, value);
    EXPECT_EQ(value, 7);
}

TEST(TableEntryTest, PseudoEntriesSetFieldFlags)
{
    struct Row {
        std::vector<std::wstring> indices;
        const wchar_t* text;
        int expectedCode;
        std::uint32_t expectedFlags[5];
    };
    const Row rows[] = {
        { Words({ L"!EDITABLE", L"I", L"2" }), L"1", 0, { 0, TFIELD_EDITABLE, TFIELD_EDITABLE, 0, 0 } },
        { Words({ L"!e", L"S" }), L"1", 0, { TFIELD_EDITABLE, 0, 0, 0, 0 } },
        { Words({ L"!vu", L"N" }), L"1", 0, { 0, 0, TFIELD_VUSERDEFAULT, 0, 0 } },
        { Words({ L"!V", L"N" }), L"1", 0, { 0, 0, TFIELD_VUSERDEFAULT, 0, 0 } },
        { Words({ L"!VD", L"0" }), L"1", 0, { TFIELD_VDEFAULT, 0, 0, 0, 0 } },
        { Words({ L"!VONLY", L"M" }), L"2", 0, { 0, 0, 0, TFIELD_VONLY, 0 } },
        { Words({ L"!EDITABLE", L"I", L"0" }), L"1", 66, { 0, 0, 0, 0, 0 } },
        { Words({ L"!EDITABLE", L"I", L"x" }), L"1", 66, { 0, 0, 0, 0, 0 } },
        { Words({ L"!EDITABLE" }), L"1", 2, { 0, 0, 0, 0, 0 } },
        { Words({ L"!EDITABLE", L"I", L"1", L"1" }), L"1", 3, { 0, 0, 0, 0, 0 } },
        { Words({ L"!EDITABLE", L"Q" }), L"1", 57, { 0, 0, 0, 0, 0 } },
        { Words({ L"!EDITABLE", L"I" }), L"yes", 152, { 0, 0, 0, 0, 0 } },
        // Fields from the last to the first: field 4 is undefined and stops before M and N.
        { Words({ L"!EDITABLE", L"N", L"3" }), L"1", 57, { 0, 0, 0, 0, 0 } },
        { Words({ L"!EDITABLE", L"M", L"9" }), L"1", 57, { 0, 0, 0, 0, 0 } },
    };
    for (const Row& row : rows) {
        CShellTablePtr table = MakeMixedTable(1);
        table->TakeChangeFlags(0);
        EXPECT_EQ(table->AssignText(row.indices, row.text), row.expectedCode) << row.indices[0];
        // The loop ends before field 4, which is not defined, so the last number of expectedFlags
        // is not compared.
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(table->GetField(f)->flags, row.expectedFlags[f]) << row.indices[0] << " field " << f;
        // The change flag 2 is raised only when the assignment succeeds. The earlier
        // TakeChangeFlags call removes what building the table may have raised.
        EXPECT_EQ(table->TakeChangeFlags(0), row.expectedCode == 0 ? 2u : 0u) << row.indices[0];
        EXPECT_EQ(table->CountEntries(false), 1);
    }
    CShellTablePtr table = MakeMixedTable(1);
    table->AssignText(Words({ L"!EDITABLE", L"S", L"2" }), L"1");
    ASSERT_EQ(table->AssignText(Words({ L"!EDITABLE", L"I" }), L"0"), 0);
    EXPECT_EQ(table->GetField(0)->flags, TFIELD_EDITABLE);
    EXPECT_EQ(table->GetField(1)->flags, 0u);
}

TEST(TableEntryTest, PseudoEntriesForValueTables)
{
    test::SShellWorld world;
    CShell* shell = world.env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
    CShellTablePtr table = MakeMixedTable(1, shell);
    CShellTablePtr values = MakeMixedTable(0, shell);
    values->SetFieldName(false, nullptr, 3, L"Choice");

    // A value field can be chosen only once the value table can be found. It fails with 367 while
    // no table is named, and again further down while the name "Vals" has no item in the shell.
    EXPECT_EQ(table->AssignText(Words({ L"!VFIELD", L"M" }), L"Name"), 367);
    // Only the name is stored, without looking for the table, so the assignment succeeds before
    // "Vals" exists. HasValueTable stays false until the item has been added.
    ASSERT_EQ(table->AssignText(Words({ L"!VTABLE", L"M" }), L"Vals"), 0);
    EXPECT_EQ(table->GetField(3)->valueTable, L"Vals");
    EXPECT_EQ(table->GetField(3)->flags, TFIELD_VALUE_TABLE);
    EXPECT_FALSE(table->HasValueTable(3));
    EXPECT_EQ(table->AssignText(Words({ L"!VFIELD", L"M" }), L"Choice"), 367);

    shell->AddItem(L"Vals", static_cast<CShellItem*>(values.get()), MakeItemWord(ITEM_TABLE, 0));
    EXPECT_EQ(table->GetValueTable(3), values.get());
    EXPECT_EQ(table->AssignText(Words({ L"!VFIELD", L"M" }), L"Missing"), 57);
    // The field is looked up by name without regard to case and kept as its number, 3. The value
    // table must not remain locked after the lookup.
    ASSERT_EQ(table->AssignText(Words({ L"!VFIELD", L"M" }), L"choice"), 0);
    EXPECT_EQ(table->GetField(3)->valueField, 3);
    EXPECT_EQ(values->GetLockCount(), 0);

    // Empty text removes the name together with the flag. Clearing only one of them would leave a
    // field that claims a value table it cannot name.
    ASSERT_EQ(table->AssignText(Words({ L"!VT", L"M" }), L""), 0);
    EXPECT_EQ(table->GetField(3)->valueTable, L"");
    EXPECT_EQ(table->GetField(3)->flags, 0u);
    // The items are taken out while values is still alive. It is declared after world and
    // therefore destroyed first, which would otherwise happen with its table still listed in the
    // shell.
    shell->GetItems().RemoveAll();
}

// --- Raw entry texts ------------------------------------------------------------------------

TEST(TableEntryTest, SplittingRawTexts)
{
    struct Row {
        const wchar_t* separator;
        const wchar_t* text;
        int expectedCode;
        std::vector<std::wstring> expected; // S, I, N, M
    };
    const Row rows[] = {
        { L";", L"a;;7", 0, { L"a", L"0", L"7", L"" } },
        { L";", L"x;3;2.5;nm", 0, { L"x", L"3", L"2.5", L"nm" } },
        { L";", L";3", 0, { L"", L"3", L"", L"" } },
        { L"%t", L"x\t3\t2.5", 0, { L"x", L"3", L"2.5", L"" } },
        { L"%T", L"x\t3", 0, { L"x", L"3", L"", L"" } },
        { L" ", L"a  b", 154, { L"a", L"", L"", L"" } },
        { L" ", L"  a   12   0.5  ", 0, { L"a", L"12", L"0.5", L"" } },
        { L"::", L"a::b", 154, { L"a", L"", L"", L"" } },
        { L"::", L"a::4::1.25::q", 0, { L"a", L"4", L"1.25", L"q" } },
        { L".", L"a.b", 460, { L"", L"", L"", L"" } },
        { L";", L"a;1.5;2", 154, { L"a", L"", L"2", L"" } },
    };
    for (const Row& row : rows) {
        CShellTablePtr table = MakeMixedTable(1);
        table->SetFormats(-1, row.separator, L"", L"", L"");
        int code = 0;
        table->SetEntryFromText(0, row.text, code);
        EXPECT_EQ(code, row.expectedCode) << row.text;
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(Text(*table, 0, f), row.expected[static_cast<std::size_t>(f)])
                << row.text << " field " << f;
    }
}

TEST(TableEntryTest, SplittingSkipsUndefinedFieldsAndCountsPositions)
{
    CShellTablePtr table = MakeTable(4, 0);
    table->DefineField(false, nullptr, 0, TFIELD_STRING, L"A");
    table->DefineField(false, nullptr, 2, TFIELD_STRING, L"C");
    table->AppendEntries(nullptr, 1);
    int code = 0;
    // The result counts field positions passed, not cells stored: x takes field 0, y skips
    // undefined field 1 and takes 2, and z passes 3 without finding a field, which gives 4.
    EXPECT_EQ(table->SetEntryFromText(0, L"x;y;z", code), 4);
    EXPECT_EQ(Text(*table, 0, 0), L"x");
    EXPECT_EQ(Text(*table, 0, 2), L"y");
    EXPECT_EQ(table->SetEntryText(0, L"p", code), 1);
    // A null text acts like an empty one: it empties the first field, returns 1 and leaves the
    // code at 0.
    EXPECT_EQ(table->SetEntryText(0, nullptr, code), 1);
    EXPECT_EQ(Text(*table, 0, 0), L"");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(table->SetEntryFromText(3, L"x", code), 0);
    EXPECT_EQ(code, 153);

    // A plain table splits at "$$".
    CShellTablePtr plain = MakeTable(1, 0);
    plain->AppendEntries(nullptr, 1);
    // The code still holds 153 from the call above. It is cleared because a code that is already
    // set is not replaced.
    code = 0;
    plain->SetEntryFromText(0, L"a$$b", code);
    EXPECT_EQ(Text(*plain, 0, 0), L"a");
}

TEST(TableEntryTest, RawTextsOfEntries)
{
    const std::wstring blank = L"<blank>", empty = L"<empty>", none = L"-";
    struct Row {
        int io;
        const wchar_t* separator;
        const std::wstring* missingSymbol; // B's, with missing value 3; null: missing mode off
        bool emptyA;
        const wchar_t* expected;
    };
    // Mode 1 writes the field number before each value and leaves it out for an empty cell, so an
    // empty A gives ";1=3;2=2.5" with its separator kept. "<blank>" is written as one space and
    // "<empty>" as nothing, while another symbol such as "-" appears as it stands.
    const Row rows[] = {
        { 0, L";", nullptr, false, L"x;3;2.5" },
        { 1, L";", nullptr, false, L"0=x;1=3;2=2.5" },
        { 0, L"%t", nullptr, false, L"x\t3\t2.5" },
        { 0, L"%T", nullptr, false, L"x\t3\t2.5" },
        { 0, L"::", nullptr, false, L"x::3::2.5" },
        { 0, L";", nullptr, true, L";3;2.5" },
        { 1, L";", nullptr, true, L";1=3;2=2.5" },
        { 0, L";", &blank, false, L"x; ;2.5" },
        { 0, L";", &empty, false, L"x;;2.5" },
        { 0, L";", &none, false, L"x;-;2.5" },
    };
    for (const Row& row : rows) {
        CShellTablePtr table = MakeTable(3, 0);
        table->DefineField(false, nullptr, 0, TFIELD_STRING, L"A");
        table->DefineField(false, nullptr, 1, TFIELD_INTEGER, L"B");
        table->DefineField(false, nullptr, 2, TFIELD_NUMBER, L"C");
        table->AppendEntries(nullptr, 1);
        table->SetCell(0, 0, row.emptyA ? L"" : L"x");
        table->SetCell(0, 1, L"3");
        table->SetCell(0, 2, L"2.5");
        table->SetFormats(row.io, row.separator, L"", L"", L"");
        // The missing value 3 equals what B holds, so B is written as the symbol instead of the
        // number. Rows with a null pointer leave this off and show the 3.
        if (row.missingSymbol)
            table->SetFieldFormat(1, -1, -1, 0, L"", 1, row.missingSymbol, 3);
        std::wstring text;
        table->GetEntryText(0, text);
        EXPECT_EQ(text, row.expected) << row.expected;
    }
}

TEST(TableEntryTest, RawTextsUseTheTableFormatsAndRoundTrip)
{
    CShellTablePtr table = MakeParameterTable(1);
    table->SetNumber(0, 0, 0.1);
    table->SetNumber(0, 1, 12);
    std::wstring text;
    table->GetEntryText(0, text);
    EXPECT_EQ(text, L"0.10000000000000000555;12");
    table->SetDecimalChar(L',');
    // The table's number format covers the INTEGER field as well, so 12 becomes "12,00". The
    // decimal character is put in after formatting with "%.2f", and the separator remains ";".
    table->SetFormats(-1, L"", L"", L"%.2f", L"");
    table->GetEntryText(0, text);
    EXPECT_EQ(text, L"0,10;12,00");
    ASSERT_TRUE(table->AppendEntries(nullptr, 1));
    int code = 0;
    // The text is read back with the same decimal character. "12,00" is accepted for K because its
    // value is whole, and "0,10" gives exactly the double 0.1. A value with more than two decimals
    // would not survive this trip.
    table->SetEntryFromText(1, text, code);
    EXPECT_EQ(code, 0);
    double value = 0;
    table->GetNumber(1, 0, value);
    EXPECT_EQ(value, 0.1);
    table->GetNumber(1, 1, value);
    EXPECT_EQ(value, 12);

    CShellTablePtr mixed = MakeMixedTable(1);
    // The fourth text is the integer format; it pads 42 to five places. The three empty cells
    // still contribute their separators, so the pieces stay in step with the fields.
    mixed->SetFormats(-1, L"", L"", L"", L"%5d");
    mixed->SetCell(0, 1, L"42");
    mixed->GetEntryText(0, text);
    EXPECT_EQ(text, L";   42;;");
    mixed->SetTag(0, 0);
    mixed->SetRanged(1);
    // For an entry hidden by ranging the string is emptied, not left as it was: text still held ";
    // 42;;" from the call above.
    mixed->GetEntryText(0, text);
    EXPECT_EQ(text, L"");
}

// --- Directory tables ------------------------------------------------------------------------

TEST(TableEntryTest, DirectoryEntries)
{
    // The table is created with 0 fields, yet it has three columns for name, begin and length; the
    // directory kind brings them along.
    CShellTablePtr table = MakeTable(0, CShellTable::KIND_DIRECTORY);
    ASSERT_TRUE(table->SetDirectoryEntry(L"seg1", 100, 250, false));
    ASSERT_TRUE(table->SetDirectoryEntry(L"mark", 400, 400, false));
    // The last argument permits overwriting. With false an existing name is refused, whereas an
    // invalid or empty name is refused even with true.
    EXPECT_FALSE(table->SetDirectoryEntry(L"seg1", 0, 10, false));
    EXPECT_FALSE(table->SetDirectoryEntry(L"bad name", 0, 10, true));
    EXPECT_FALSE(table->SetDirectoryEntry(L"", 0, 10, true));
    ASSERT_EQ(table->CountEntries(false), 2);
    EXPECT_EQ(Text(*table, 0, 0), L"seg1");
    EXPECT_EQ(Text(*table, 0, 1), L"100");
    // The third column holds the length, not the end: 250 - 100 = 150. GetDirectoryRange adds it
    // to the begin again, so code that edits these cells directly must keep to begin and length.
    EXPECT_EQ(Text(*table, 0, 2), L"150");
    int begin = -1, end = -1;
    ASSERT_TRUE(table->GetDirectoryRange(L"seg1", begin, end));
    EXPECT_EQ(begin, 100);
    EXPECT_EQ(end, 250);
    // Overwriting reuses the entry with that name, so the count stays at 2.
    ASSERT_TRUE(table->SetDirectoryEntry(L"seg1", 10, 30, true));
    ASSERT_TRUE(table->GetDirectoryRange(L"seg1", begin, end));
    EXPECT_EQ(begin, 10);
    EXPECT_EQ(end, 30);
    EXPECT_EQ(table->CountEntries(false), 2);
    EXPECT_FALSE(table->GetDirectoryRange(L"other", begin, end));
    // Names compare with case.
    ASSERT_TRUE(table->SetDirectoryEntry(L"SEG1", 1, 2, true));
    EXPECT_EQ(table->CountEntries(false), 3);

    // Empty Begin and Length read as 0.
    table->SetCell(1, 1, L"");
    table->SetCell(1, 2, L"");
    ASSERT_TRUE(table->GetDirectoryRange(L"mark", begin, end));
    EXPECT_EQ(begin, 0);
    EXPECT_EQ(end, 0);

    // Both methods refuse a table that is not of the directory kind, and permission to overwrite
    // does not change that.
    CShellTablePtr other = MakeMixedTable(0);
    EXPECT_FALSE(other->SetDirectoryEntry(L"seg1", 0, 1, true));
    EXPECT_FALSE(other->GetDirectoryRange(L"seg1", begin, end));
}

} // namespace
} // namespace qor
