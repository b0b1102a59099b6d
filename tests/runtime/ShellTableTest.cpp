/*
 * Exercises shell tables without a shell: field definitions, storage growth, tags and the ranged
 * view, locks with a saved view, and copies or conversions from matrices and port values. The
 * helpers build on one another, from an empty table through a filled one to one with three tagged
 * entries, and the tests change these and read them back. Ranged view and tags work together:
 * while the view is on, only tagged entries can be addressed, so the addressable count can be
 * below the stored count. Change flags pile up until they are taken, so tests drain them before
 * the step they measure. The prompt and the error-report switch are global and must be put back
 * after use.
 */
#include "runtime/items/ShellTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <future>
#include <thread>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/number/qorNumber.h"
#include "platform/UserPrompt.h"
#include "runtime/spu/SPData.h"

namespace qor {
namespace {

// Gives the address in the form Describe uses: upper-case hex, two digits per byte, filled with
// zeros. With 8-byte pointers the width is 16, so 0x7FF0 becomes twelve zeros and 7FF0, and the
// 32-character buffer has room to spare.
std::wstring PointerText(const void* p)
{
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%0*llX", static_cast<int>(sizeof(void*) * 2),
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return buffer;
}

// A new table already counts one share, and the CShellTablePtr takes that share over instead of
// adding one. This is why a table held by a single pointer describes itself with usage count 1.
CShellTablePtr MakeTable(int fields, std::uint32_t kind, int start = 0, int chunk = 0)
{
    return CShellTablePtr(new CShellTable(nullptr, fields, kind, start, chunk));
}

// An extended table with fields S (STRING), I (INTEGER), N (NUMBER) and count entries whose
// S cells read "e0", "e1", ...
CShellTablePtr MakeMixedTable(int count)
{
    CShellTablePtr table = MakeTable(3, 0);
    table->DefineField(false, nullptr, 0, TFIELD_STRING, L"S");
    table->DefineField(false, nullptr, 1, TFIELD_INTEGER, L"I");
    table->DefineField(false, nullptr, 2, TFIELD_NUMBER, L"N");
    int first = 0;
    // The table is new, so the entries start at 0 and the loop can use e as the entry number.
    // Results are not checked here; a failure would show up in the calling test.
    table->AppendEntries(&first, count);
    for (int e = 0; e < count; ++e)
        table->SetCell(e, 0, L"e" + std::to_wstring(e));
    return table;
}

// Runs over the stored entry numbers, not over positions in the view, so callers use it on tables
// whose ranged view is off. The text is new in each pass, so nothing carries over from one cell to
// the next.
std::vector<std::wstring> Column(CShellTable& table, int field)
{
    std::vector<std::wstring> texts;
    for (int e = 0; e < table.CountEntries(false); ++e) {
        std::wstring text;
        table.GetText(e, field, text);
        texts.push_back(text);
    }
    return texts;
}

// Shows the internal-error boxes for one test with a forced answer, and restores the default.
class ReportScope {
public:
    // Reporting is switched on last, when the headless prompt is installed and has its answer, so
    // no box can reach the prompt that was there before.
    ReportScope()
    {
        m_prompt.ForceAnswer(PromptAnswer::Yes);
        m_previous = UserPrompt::Install(&m_prompt);
        SetReportRuntimeErrors(true);
    }
    // Undoes the constructor in reverse: reporting stops before the old prompt returns. The body
    // runs before m_prompt is destroyed, so the installed pointer never outlives its object.
    // Reporting is set to off, not to the state it had before.
    ~ReportScope()
    {
        SetReportRuntimeErrors(false);
        UserPrompt::Install(m_previous);
    }
    HeadlessPrompt& Prompt() { return m_prompt; }

private:
    HeadlessPrompt m_prompt;
    UserPrompt* m_previous = nullptr;
};

// --- Construction and identity -------------------------------------------------------------

TEST(ShellTableTest, KindsAndFieldSlotsOfNewTables)
{
    struct Row {
        int fields;
        std::uint32_t kind;
        std::uint32_t expectedKind;
        int expectedSlots;
        const wchar_t* kindText;
    };
    // A kind of 0 becomes extended as soon as there are two fields. There is at least one slot,
    // even for 0 fields, and a directory table adds its three fixed ones: 2 + 3 = 5, and 0 counts
    // as 1, so 1 + 3 = 4.
    const Row rows[] = {
        { 0, 0, 0, 1, L"plain table" },
        { 1, 0, 0, 1, L"plain table" },
        { 2, 0, CShellTable::KIND_EXTENDED, 2, L"extended table" },
        { 1, CShellTable::KIND_EXTENDED, CShellTable::KIND_EXTENDED, 1, L"extended table" },
        { 2, CShellTable::KIND_DIRECTORY, CShellTable::KIND_EXTENDED | CShellTable::KIND_DIRECTORY, 5,
            L"directory table" },
        { 0, CShellTable::KIND_DIRECTORY, CShellTable::KIND_EXTENDED | CShellTable::KIND_DIRECTORY, 4,
            L"directory table" },
        { 1, CShellTable::KIND_PARAMETER, CShellTable::KIND_EXTENDED | CShellTable::KIND_PARAMETER, 1,
            L"parameter table" },
    };
    for (const Row& row : rows) {
        CShellTablePtr table = MakeTable(row.fields, row.kind);
        EXPECT_EQ(table->GetKind(), row.expectedKind) << row.kindText;
        EXPECT_EQ(table->GetNumFields(false), row.expectedSlots) << row.kindText;
        EXPECT_EQ(table->Describe(),
            L"CShellTable " + PointerText(table.get()) + L" (" + row.kindText + L"), usage count 1");
        EXPECT_EQ(table->GetDescription(), table->Describe());
    }
}

TEST(ShellTableTest, PlainTableHasFieldAAndItsOwnSeparators)
{
    CShellTablePtr table = MakeTable(0, 0);
    ASSERT_NE(table->GetField(0), nullptr);
    EXPECT_EQ(table->GetField(0)->name, L"A");
    EXPECT_EQ(table->GetField(0)->type, TFIELD_STRING);
    EXPECT_EQ(table->GetField(0)->format, L"%s");
    const CShellTable::STextSettings plain = table->GetFormats();
    EXPECT_EQ(plain.listSeparator, L"$$");
    EXPECT_EQ(plain.valueSeparator, L"$$");
    EXPECT_EQ(plain.numberFormat, L"%.20lg");
    EXPECT_EQ(plain.integerFormat, L"%i");
    EXPECT_FALSE(plain.io);

    // Three slots exist but none is defined yet, so GetField gives null and GetNumFields(true)
    // gives 0. The plain table above, in contrast, had its one field from the start.
    CShellTablePtr extended = MakeTable(3, 0);
    EXPECT_EQ(extended->GetField(0), nullptr);
    EXPECT_EQ(extended->GetNumFields(true), 0);
    const CShellTable::STextSettings settings = extended->GetFormats();
    EXPECT_EQ(settings.listSeparator, L";");
    EXPECT_EQ(settings.valueSeparator, L"=");
    EXPECT_EQ(settings.integerFormat, L"%d");
    EXPECT_EQ(extended->GetMode(), CShellTable::MODE_CELLS);
    EXPECT_EQ(extended->GetDecimalChar(), L'.');
}

TEST(ShellTableTest, DirectoryTableStartsWithNameBeginLength)
{
    CShellTablePtr table = MakeTable(2, CShellTable::KIND_DIRECTORY);
    const struct {
        const wchar_t* name;
        int type;
        const wchar_t* format;
    } fixed[] = { { L"Name", TFIELD_NAME, L"%s " }, { L"Begin", TFIELD_INTEGER, L"%.0f " },
        { L"Length", TFIELD_INTEGER, L"%.0f " } };
    for (int f = 0; f < 3; ++f) {
        ASSERT_NE(table->GetField(f), nullptr);
        EXPECT_EQ(table->GetField(f)->name, fixed[f].name);
        EXPECT_EQ(table->GetField(f)->type, fixed[f].type);
        EXPECT_EQ(table->GetField(f)->format, fixed[f].format);
    }
    // Slot 3 is the first of the two slots asked for; it exists but stays undefined until
    // DefineField is called.
    EXPECT_EQ(table->GetField(3), nullptr);
    // The fixed fields stay.
    EXPECT_FALSE(table->UndefineField(1));
    EXPECT_FALSE(table->SetFieldName(false, nullptr, 0, L"Title"));
    EXPECT_EQ(table->GetField(0)->name, L"Name");
}

TEST(ShellTableTest, StartAndChunkSizes)
{
    struct Row {
        int start, chunk, expectedStart, expectedChunk;
    };
    // The chunk size is raised to at least 50, and a start size that is not positive takes the
    // chunk size after that. So 0 and 10 give 50 and 50, while -3 and 80 give 80 and 80.
    const Row rows[] = { { 0, 10, 50, 50 }, { 0, 0, 50, 50 }, { 7, 60, 7, 60 }, { -3, 80, 80, 80 } };
    for (const Row& row : rows) {
        CShellTablePtr table = MakeTable(2, 0, row.start, row.chunk);
        EXPECT_EQ(table->GetStartSize(), row.expectedStart);
        EXPECT_EQ(table->GetChunkSize(), row.expectedChunk);
    }
}

TEST(ShellTableTest, RangedPlainTableDescribesItselfAsRanged)
{
    CShellTablePtr table = MakeTable(1, 0);
    table->SetRanged(1);
    EXPECT_EQ(
        table->Describe(), L"CShellTable " + PointerText(table.get()) + L" (ranged table), usage count 1");
}

TEST(ShellTableTest, ChangeFlagsFollowTheKindOfChange)
{
    CShellTablePtr table = MakeTable(2, 0);
    // A new table reports all three bits: 1 for tags and the ranged switch, 2 for definitions and
    // formats, 4 for entries and cells. The argument 0 clears whatever is pending, so the second
    // call returns 0.
    EXPECT_EQ(table->TakeChangeFlags(0), 7u);
    EXPECT_EQ(table->TakeChangeFlags(0), 0u);

    table->DefineField(false, nullptr, 0, TFIELD_INTEGER, L"F");
    EXPECT_EQ(table->TakeChangeFlags(0), 2u);
    table->AppendEntries(nullptr, 2);
    EXPECT_EQ(table->TakeChangeFlags(0), 4u);
    table->SetCell(0, 0, L"5");
    EXPECT_EQ(table->TakeChangeFlags(0), 4u);
    table->SetTag(1, 1);
    EXPECT_EQ(table->TakeChangeFlags(0), 1u);
    table->SetTag(1, 1); // no change
    EXPECT_EQ(table->TakeChangeFlags(0), 0u);
    table->SetRanged(1);
    EXPECT_EQ(table->TakeChangeFlags(0), 1u);
    table->SetFormats(-1, L",", L"", L"", L"");
    EXPECT_EQ(table->TakeChangeFlags(0), 2u);

    // Only the given bits are cleared.
    table->SetCell(1, 0, L"1");
    // The table is still ranged and entry 1 is its only tagged entry, so both this call and the
    // cell write before it can reach it. Bits 4 and 1 are now pending, which makes 5; taking with
    // 4 returns both but clears only the 4.
    table->SetTag(1, 0);
    EXPECT_EQ(table->TakeChangeFlags(4), 5u);
    EXPECT_EQ(table->TakeChangeFlags(0), 1u);
}

TEST(ShellTableTest, DropSoleShareOnlyForTheOnlyHolder)
{
    CShellTablePtr table = MakeTable(1, 0);
    table->AddShare();
    // With two shares the call refuses and leaves the count alone. With one share it takes the
    // count to 0 but does not destroy the table, which is why the count can still be read and a
    // share added again.
    EXPECT_FALSE(table->DropSoleShare());
    EXPECT_EQ(table->GetShareCount(), 2);
    table->ReleaseShare();
    EXPECT_TRUE(table->DropSoleShare());
    EXPECT_EQ(table->GetShareCount(), 0);
    table->AddShare(); // back to one share for the holder to release
}

TEST(ShellTableTest, DestroyingASharedTableIsReportedOnceInItsOwnWords)
{
    ReportScope scope;
    // A raw pointer is needed here: the delete below has to meet a table whose first share was
    // never released.
    auto* table = new CShellTable(nullptr, 2, CShellTable::KIND_PARAMETER, 0, 0);
    // Taken before the delete, because the text contains the address and the usage count and the
    // table cannot be asked afterwards.
    const std::wstring description = table->Describe();
    delete table;
    // Fatal, since LastRequest below only means something when a box was asked. A second box from
    // the same destruction would break the count as well.
    ASSERT_EQ(scope.Prompt().AskedCount(), 1);
    EXPECT_EQ(scope.Prompt().LastRequest().text,
        L"Internal error: " + description
            + L" decomposing with m_nShare=1 (should be 0). Answering \"No\" will suppress future runtime "
              L"error "
              L"reporting.");
}

// --- Field definitions -------------------------------------------------------------------

TEST(ShellTableTest, DefineFieldCodes)
{
    struct Row {
        std::uint32_t kind;
        int index;
        int type;
        const wchar_t* name;
        bool soft;
        int expectedCode;
    };
    // 354 is a negative index, 353 one past the three slots, 355 a slot or name already in use,
    // 356 a text type in a parameter table, and 112 a bad name or type. A soft call fails the same
    // way but adds the bit 0x8000: 356 becomes 33124.
    const Row rows[] = {
        { 0, -1, TFIELD_NUMBER, L"X", false, 354 },
        { 0, 3, TFIELD_NUMBER, L"X", false, 353 },
        { 0, 0, TFIELD_NUMBER, L"X", false, 355 }, // field 0 is defined
        { 0, 1, TFIELD_NUMBER, L"f", false, 355 }, // the name of field 0, in another case
        { CShellTable::KIND_PARAMETER, 1, TFIELD_STRING, L"X", false, 356 },
        { CShellTable::KIND_PARAMETER, 1, TFIELD_NAME, L"X", true, 356 | 0x8000 },
        { 0, 1, TFIELD_NUMBER, L"", false, 112 },
        { 0, 1, TFIELD_NUMBER, L"1X", false, 112 },
        { 0, 1, TFIELD_NUMBER, L"a b", false, 112 },
        { 0, 1, 5, L"X", false, 112 },
        { 0, 1, TFIELD_UNDEFINED, L"X", true, 112 | 0x8000 },
        { 0, 3, TFIELD_NUMBER, L"X", true, 353 | 0x8000 },
    };
    for (const Row& row : rows) {
        CShellTablePtr table = MakeTable(3, row.kind);
        ASSERT_TRUE(table->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"F"));
        // Drains the flags of the definition above, so the check at the end of the loop proves
        // that a refused definition marks no change.
        table->TakeChangeFlags(0);
        int code = 0;
        EXPECT_FALSE(table->DefineField(row.soft, &code, row.index, row.type, row.name)) << row.expectedCode;
        EXPECT_EQ(code, row.expectedCode) << row.name;
        EXPECT_EQ(table->GetField(1), nullptr);
        EXPECT_EQ(table->TakeChangeFlags(0), 0u);
    }
}

TEST(ShellTableTest, DefineFieldSetsTypeNameAndDefaultFormat)
{
    CShellTablePtr table = MakeTable(4, 0);
    const struct {
        int type;
        const wchar_t* format;
    } rows[] = { { TFIELD_NAME, L"%s " }, { TFIELD_STRING, L"%s " }, { TFIELD_INTEGER, L"%.0f " },
        { TFIELD_NUMBER, L"%.20lg " } };
    for (int f = 0; f < 4; ++f) {
        ASSERT_TRUE(table->DefineField(false, nullptr, f, rows[f].type, L"F" + std::to_wstring(f)));
        EXPECT_EQ(table->GetField(f)->type, rows[f].type);
        EXPECT_EQ(table->GetField(f)->format, rows[f].format);
    }
    // The second argument is a count, not a last index: (2, 2) covers the INTEGER and NUMBER
    // fields 2 and 3. (3, 2) would reach past the last slot and is refused, as is a negative
    // start.
    EXPECT_TRUE(table->AreNumericFields(2, 2));
    EXPECT_FALSE(table->AreNumericFields(1, 2));
    EXPECT_FALSE(table->AreNumericFields(-1, 1));
    EXPECT_FALSE(table->AreNumericFields(3, 2));
    EXPECT_TRUE(table->AreTextFields(0, 2));
    EXPECT_FALSE(table->AreTextFields(0, 3));
}

TEST(ShellTableTest, UniquifiedNames)
{
    CShellTablePtr table = MakeTable(6, 0);
    table->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"F");
    table->DefineField(false, nullptr, 1, TFIELD_NUMBER, L"F1");
    // Mode 1 adds a number only when the name is taken and then uses the first free one. F and F1
    // exist, so the field becomes F2, while the free name G below stays as it is.
    ASSERT_TRUE(table->DefineField(false, nullptr, 2, TFIELD_NUMBER, L"F", 1));
    EXPECT_EQ(table->GetField(2)->name, L"F2");
    ASSERT_TRUE(table->DefineField(false, nullptr, 3, TFIELD_NUMBER, L"G", 1));
    EXPECT_EQ(table->GetField(3)->name, L"G");
    // Mode 2 always adds a number, counting up from the last argument, so the result is F0
    // although the call names plain F.
    ASSERT_TRUE(table->DefineField(false, nullptr, 4, TFIELD_NUMBER, L"F", 2, 0));
    EXPECT_EQ(table->GetField(4)->name, L"F0");
    // F0, F1 and F2 are taken: counting up from 0 reaches F3.
    ASSERT_TRUE(table->DefineField(false, nullptr, 5, TFIELD_NUMBER, L"F", 2, 0));
    EXPECT_EQ(table->GetField(5)->name, L"F3");
}

TEST(ShellTableTest, FindFieldByNumberOrName)
{
    CShellTablePtr table = MakeTable(4, 0);
    table->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"Alpha");
    table->DefineField(false, nullptr, 2, TFIELD_STRING, L"Gamma");
    const struct {
        const wchar_t* text;
        // Text is tried as a numeric expression, so "1+1" means slot 2, and as a name in any case.
        // A number gives -1 for an undefined slot, such as 1, just as for one out of range, such
        // as 7.
        int expected;
    } rows[] = { { L"0", 0 }, { L"1+1", 2 }, { L"1", -1 }, { L"7", -1 }, { L"-1", -1 }, { L"alpha", 0 },
        { L"GAMMA", 2 }, { L"Beta", -1 }, { L"", -1 } };
    for (const auto& row : rows)
        EXPECT_EQ(table->FindField(row.text), row.expected) << row.text;

    // In a table of this kind names are told apart by case, so x and X can both be defined and
    // each is found as spelled.
    CShellTablePtr named = MakeTable(2, CShellTable::KIND_NAMED_FIELDS);
    named->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"x");
    named->DefineField(false, nullptr, 1, TFIELD_NUMBER, L"X");
    EXPECT_EQ(named->FindField(L"X"), 1);
    EXPECT_EQ(named->FindField(L"x"), 0);
}

TEST(ShellTableTest, RenameAndUndefine)
{
    CShellTablePtr table = MakeMixedTable(2);
    const struct {
        int index;
        const wchar_t* name;
        int expected;
    } rows[] = { { -1, L"X", 354 }, { 3, L"X", 353 }, { 0, L"", 381 }, { 0, L"2x", 381 }, { 0, L"n", 355 } };
    for (const auto& row : rows) {
        int code = 0;
        EXPECT_FALSE(table->SetFieldName(false, &code, row.index, row.name));
        EXPECT_EQ(code, row.expected) << row.name;
    }
    table->TakeChangeFlags(0);
    ASSERT_TRUE(table->SetFieldName(false, nullptr, 0, L"Label"));
    EXPECT_EQ(table->FindField(L"label"), 0);
    EXPECT_EQ(table->TakeChangeFlags(0), 2u);

    ASSERT_TRUE(table->UndefineField(0));
    EXPECT_EQ(table->GetField(0), nullptr);
    // Only a defined field can be renamed; an empty slot inside the range has its own code, 57.
    int code = 0;
    EXPECT_FALSE(table->SetFieldName(false, &code, 0, L"Again"));
    EXPECT_EQ(code, 57);
    // The cells of the field went with it.
    ASSERT_TRUE(table->DefineField(false, nullptr, 0, TFIELD_STRING, L"S"));
    // The new field has the old name and type, so cells left behind by UndefineField would come
    // back here as "e0" and "e1".
    EXPECT_EQ(Column(*table, 0), (std::vector<std::wstring> { L"", L"" }));
}

TEST(ShellTableTest, FieldDefinitionText)
{
    CShellTablePtr table = MakeTable(2, 0);
    // Starts with old text to show that a failed call clears its output rather than leaving it
    // alone.
    std::wstring text = L"old";
    EXPECT_FALSE(table->GetFieldDefText(0, text));
    EXPECT_EQ(text, L"");
    table->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"F");
    ASSERT_TRUE(table->GetFieldDefText(0, text));
    // After the name come the visible flag, the show-name flag, the scale and the format, whose
    // trailing blank belongs to the text.
    EXPECT_EQ(text, L"4 F 1 0 1 %.20lg ");
    const std::wstring symbol = L"NA";
    // Turning the missing mode on adds two parts to the end of the definition, the missing value
    // and its symbol. They were left out before, while the mode was off.
    table->SetFieldFormat(0, 0, 1, 2.5, L"%.2f", 1, &symbol, -1);
    ASSERT_TRUE(table->GetFieldDefText(0, text));
    EXPECT_EQ(text, L"4 F 0 1 2.5 %.2f -1 NA");
}

TEST(ShellTableTest, FieldSettingsByKeyword)
{
    CShellTablePtr table = MakeTable(3, 0);
    table->DefineField(false, nullptr, 0, TFIELD_STRING, L"Txt");
    table->DefineField(false, nullptr, 1, TFIELD_INTEGER, L"Num");
    const std::wstring header = L"Count";
    // Each -1 and the empty format leave a setting as it was, which is why FORMAT below still
    // reads the integer default "%.0f " and VISIBLE reads 1.
    table->SetFieldFormat(1, -1, -1, 2.5, L"", 1, nullptr, 0.25);
    table->SetFieldHeader(1, &header, 12.5, 1, 0, 1);
    const std::wstring values = L"Vals";
    table->SetFieldValueTable(1, &values, 3, true, false, true);
    struct Row {
        int field;
        const wchar_t* keyword;
        const wchar_t* expected;
    };
    // Keywords are matched in any case and may be cut short, so "ty" finds TYPE and "sc" finds
    // SCALE. Field 0 supplies the defaults, such as scale 1, because only field 1 was given
    // settings.
    const Row rows[] = {
        { 1, L"name", L"Num" },
        { 1, L"TYPE", L"INT" },
        { 0, L"ty", L"STRING" },
        { 1, L"sc", L"2.5" },
        { 0, L"SCALE", L"1" },
        { 1, L"FORMAT", L"%.0f " },
        { 1, L"MMODE", L"1" },
        { 1, L"MV", L"0.25" },
        { 1, L"HEADER", L"Count" },
        { 1, L"WIDTH", L"12.5" },
        { 1, L"ALIGN", L"1" },
        { 1, L"SORTABLE", L"0" },
        { 1, L"EDITABLE", L"1" },
        { 1, L"VTABLE", L"Vals" },
        { 1, L"VFIELD", L"3" },
        { 1, L"v", L"1" }, // the shortest keyword that "v" begins: VONLY
        { 1, L"VDEFAULT", L"0" },
        { 1, L"VUSERDEFAULT", L"1" },
        { 1, L"INDEX", L"1" },
        { 0, L"VISIBLE", L"1" },
    };
    for (const Row& row : rows) {
        std::wstring text;
        EXPECT_TRUE(table->GetFieldSetting(row.field, row.keyword, text)) << row.keyword;
        EXPECT_EQ(text, row.expected) << row.keyword;
    }
    std::wstring text = L"x";
    EXPECT_FALSE(table->GetFieldSetting(1, L"XYZ", text));
    // An unknown keyword also clears the output, so the "x" it held is gone.
    EXPECT_EQ(text, L"");
    EXPECT_FALSE(table->GetFieldSetting(1, L"*", text));
    EXPECT_FALSE(table->GetFieldSetting(2, L"NAME", text));
}

TEST(ShellTableTest, FieldFormatSettings)
{
    CShellTablePtr table = MakeMixedTable(0);
    table->AppendEntries(nullptr, 3);
    table->SetCell(0, 0, L"ab");
    table->SetCell(1, 0, L"abcd");
    table->SetCell(2, 0, L"abcdefgh");
    table->SetTag(0, 1);
    table->SetTag(1, 1);
    table->SetRanged(1); // AUTO measures the addressable entries only

    ASSERT_TRUE(table->SetFieldFormat(0, -1, -1, 0, L"auto", -1, nullptr, 0));
    // The width is the longest visible text plus one: "abcd" has 4 characters, giving 5. Were the
    // hidden entry with 8 characters measured, the width would be 9.
    EXPECT_EQ(table->GetField(0)->format, L"%-5.5s");
    ASSERT_TRUE(table->SetFieldFormat(1, -1, -1, 0, L"AUTO", -1, nullptr, 0));
    // With AUTO the numeric formats lose the trailing blank that the defaults "%.0f " and "%.20lg
    // " carry.
    EXPECT_EQ(table->GetField(1)->format, L"%.0f");
    ASSERT_TRUE(table->SetFieldFormat(2, -1, -1, 0, L"Auto", -1, nullptr, 0));
    EXPECT_EQ(table->GetField(2)->format, L"%.20lg");

    // Left settings stay; the missing value is always stored.
    const std::wstring symbol = L"<blank>";
    ASSERT_TRUE(table->SetFieldFormat(2, 0, 1, 3, L"%.3f ", 1, &symbol, 9));
    ASSERT_TRUE(table->SetFieldFormat(2, -1, -1, 0, L"", -1, nullptr, 4));
    const CTField* field = table->GetField(2);
    EXPECT_FALSE(field->visible);
    EXPECT_TRUE(field->showName);
    EXPECT_EQ(field->scale, 3.0);
    EXPECT_EQ(field->format, L"%.3f ");
    EXPECT_TRUE(field->missingMode);
    EXPECT_EQ(field->missingSymbol, L"<blank>");
    EXPECT_EQ(field->missingValue, 4.0);
    // A pointer to an empty string sets the symbol to empty, whereas the null pointer in the call
    // before left "<blank>" in place.
    const std::wstring empty;
    ASSERT_TRUE(table->SetFieldFormat(2, -1, -1, 0, L"", -1, &empty, 4));
    EXPECT_EQ(table->GetField(2)->missingSymbol, L"");

    // Formats that cannot format one value are refused and change nothing.
    for (const wchar_t* bad : { L"%d %d", L"plain", L"%q", L"%5" }) {
        // The call also asks for the field to be visible, yet it stays hidden: the format is
        // checked before anything is stored, so a refusal leaves no half-made change.
        EXPECT_FALSE(table->SetFieldFormat(2, 1, -1, 0, bad, -1, nullptr, 0)) << bad;
        EXPECT_EQ(table->GetField(2)->format, L"%.3f ") << bad;
        EXPECT_FALSE(table->GetField(2)->visible);
    }
    EXPECT_FALSE(table->SetFieldFormat(7, 1, -1, 0, L"", -1, nullptr, 0));
}

TEST(ShellTableTest, HeaderLayoutAndValueTableFlags)
{
    CShellTablePtr table = MakeMixedTable(0);
    std::wstring header;
    // The outputs start with values opposite to those expected, so an output the call fails to
    // write is noticed. The header falls back to the field name when none was set.
    double width = -1;
    bool align = true, sortable = true, descending = true, editable = true;
    ASSERT_TRUE(table->GetFieldLayout(1, header, width, align, sortable, descending, editable));
    EXPECT_EQ(header, L"I");
    EXPECT_EQ(width, 0.0);
    EXPECT_FALSE(align || sortable || descending || editable);

    const std::wstring title = L"Index";
    ASSERT_TRUE(table->SetFieldHeader(1, &title, 8, 1, 1, -1));
    // The later call wins: the width of 8 given with the header becomes 10.
    ASSERT_TRUE(table->SetFieldLayout(1, 10, 1, 1));
    ASSERT_TRUE(table->GetFieldLayout(1, header, width, align, sortable, descending, editable));
    EXPECT_EQ(header, L"Index");
    EXPECT_EQ(width, 10.0);
    EXPECT_TRUE(align && sortable && descending && editable);
    EXPECT_TRUE(table->IsFieldEditable(1));

    // Hiding the field closes its layout both ways: it can be neither read nor set until the field
    // is visible again.
    table->SetFieldFormat(1, 0, -1, 0, L"", -1, nullptr, 0);
    EXPECT_FALSE(table->IsFieldVisible(1));
    EXPECT_FALSE(table->GetFieldLayout(1, header, width, align, sortable, descending, editable));
    EXPECT_FALSE(table->SetFieldLayout(1, 4, 0, 0));

    const std::wstring name = L"Vals";
    table->TakeChangeFlags(0);
    ASSERT_TRUE(table->SetFieldValueTable(0, &name, 2, true, true, false));
    EXPECT_EQ(table->GetField(0)->flags, TFIELD_VALUE_TABLE | TFIELD_VONLY | TFIELD_VDEFAULT);
    // A value table counts as a change of definition and of content, so the flags are 2 + 4 = 6.
    // Setting the same values again reports nothing.
    EXPECT_EQ(table->TakeChangeFlags(0), 6u);
    ASSERT_TRUE(table->SetFieldValueTable(0, &name, 2, true, true, false));
    EXPECT_EQ(table->TakeChangeFlags(0), 0u);
    // Without a name only the user default may stay.
    ASSERT_TRUE(table->SetFieldValueTable(0, nullptr, 0, true, true, true));
    EXPECT_EQ(table->GetField(0)->flags, TFIELD_VUSERDEFAULT);
    EXPECT_EQ(table->GetField(0)->valueTable, L"");
    EXPECT_FALSE(table->HasValueTable(0));
}

// --- Storage -----------------------------------------------------------------------------

TEST(ShellTableTest, GrowthByStartSizeThenByChunks)
{
    // Start size 3 and chunk size 50: the first three entries fill the start size, and the fourth
    // adds one whole chunk, 3 + 50 = 53.
    CShellTablePtr table = MakeTable(2, 0, 3, 50);
    int first = -1;
    ASSERT_TRUE(table->AppendEntries(&first, 1));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(table->GetCapacity(), 3);
    ASSERT_TRUE(table->AppendEntries(&first, 2));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(table->GetCapacity(), 3);
    ASSERT_TRUE(table->AppendEntries(&first, 1));
    EXPECT_EQ(table->GetCapacity(), 53);
    // A request larger than a chunk grows the storage by the request itself, 53 + 120 = 173,
    // rather than by several chunks. Only 124 of these places are used.
    ASSERT_TRUE(table->AppendEntries(&first, 120));
    EXPECT_EQ(first, 4);
    EXPECT_EQ(table->GetCapacity(), 173);
    EXPECT_EQ(table->CountEntries(false), 124);

    CShellTablePtr big = MakeTable(2, CShellTable::KIND_PARAMETER, 3, 50);
    // The first growth follows the same rule: 10 entries exceed the start size of 3, so the
    // capacity becomes exactly 10.
    ASSERT_TRUE(big->AppendEntries(&first, 10));
    EXPECT_EQ(big->GetCapacity(), 10);
}

TEST(ShellTableTest, MemorySizeByKind)
{
    CShellTablePtr plain = MakeTable(1, 0);
    EXPECT_EQ(plain->GetMemorySize(true), -1);

    CShellTablePtr parameter = MakeTable(3, CShellTable::KIND_PARAMETER, 10, 50);
    parameter->AppendEntries(nullptr, 4);
    // Each entry costs five 8-byte units, one for each of the three fields and two more. The flag
    // chooses between the capacity of 10, giving 400 bytes, and the 4 entries in use, giving 160.
    EXPECT_EQ(parameter->GetMemorySize(true), 10 * 5 * 8);
    EXPECT_EQ(parameter->GetMemorySize(false), 4 * 5 * 8);

    CShellTablePtr mixed = MakeMixedTable(0);
    mixed->AppendEntries(nullptr, 2);
    // The cells add their own sizes: "abc" counts 3, each of the two integers 4 and the number 8,
    // which makes the 19 below. Empty cells add nothing.
    mixed->SetCell(0, 0, L"abc");
    mixed->SetCell(0, 1, L"1");
    mixed->SetCell(1, 2, L"2");
    mixed->SetCell(1, 1, L"3");
    // Start size 50: 50 x 16 over the capacity, 2 x 16 over the entries; plus 3 + 4 + 8 + 4.
    EXPECT_EQ(mixed->GetMemorySize(true), 50 * 16 + 19);
    EXPECT_EQ(mixed->GetMemorySize(false), 2 * 16 + 19);
}

TEST(ShellTableTest, DeleteEntryKeepsOrderAndTaggedCount)
{
    CShellTablePtr table = MakeMixedTable(5);
    table->SetTag(1, 1);
    table->SetTag(3, 1);
    table->TakeChangeFlags(0);
    // Removes a tagged entry, so the entries behind it move down by one and the tagged count drops
    // from 2 to 1. The tag of e3 moves with it, from index 3 to index 2.
    ASSERT_TRUE(table->DeleteEntry(1));
    EXPECT_EQ(table->TakeChangeFlags(0), 4u);
    EXPECT_EQ(Column(*table, 0), (std::vector<std::wstring> { L"e0", L"e2", L"e3", L"e4" }));
    EXPECT_EQ(table->CountEntries(true), 1);
    // Four entries are left, so 4 is now one past the end.
    EXPECT_FALSE(table->DeleteEntry(4));
    EXPECT_FALSE(table->DeleteEntry(-1));

    // While ranged, untagged entries cannot be deleted by index.
    table->SetRanged(1);
    EXPECT_FALSE(table->DeleteEntry(0));
    // The index is the entry number, not the position in the view: 2 is e3, the last tagged entry.
    // With it gone the view is empty, although three untagged entries remain stored.
    ASSERT_TRUE(table->DeleteEntry(2));
    EXPECT_EQ(table->GetNumEntries(), 0);
    EXPECT_EQ(table->CountEntries(false), 3);
}

TEST(ShellTableTest, ParameterRowsOfDeletedEntriesAreReusedAsZeros)
{
    CShellTablePtr table = MakeTable(2, CShellTable::KIND_PARAMETER, 4, 50);
    table->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"X");
    table->DefineField(false, nullptr, 1, TFIELD_NUMBER, L"Y");
    table->AppendEntries(nullptr, 4);
    for (int e = 0; e < 4; ++e) {
        table->SetNumber(e, 0, 10.0 * e);
        table->SetNumber(e, 1, 10.0 * e + 1);
    }
    // Frees the rows that held 10 and 11, then 0 and 1. The two entries appended next fit into the
    // capacity of 4 and take over these rows, so old numbers would show up if the rows were not
    // cleared.
    ASSERT_TRUE(table->DeleteEntry(1));
    ASSERT_TRUE(table->DeleteEntry(0));
    int first = 0;
    ASSERT_TRUE(table->AppendEntries(&first, 2)); // within the capacity: the freed rows
    EXPECT_EQ(first, 2);
    EXPECT_EQ(table->GetCapacity(), 4);
    ASSERT_TRUE(table->AppendEntries(&first, 1)); // a new block
    EXPECT_EQ(table->GetCapacity(), 54);
    std::vector<double> xs, ys;
    for (int e = 0; e < 5; ++e) {
        // Starts at -1 so that a zero in the result must have come from the table.
        double x = -1, y = -1;
        ASSERT_TRUE(table->GetNumber(e, 0, x));
        ASSERT_TRUE(table->GetNumber(e, 1, y));
        xs.push_back(x);
        ys.push_back(y);
    }
    EXPECT_EQ(xs, (std::vector<double> { 20, 30, 0, 0, 0 }));
    EXPECT_EQ(ys, (std::vector<double> { 21, 31, 0, 0, 0 }));
    // Every entry has a row of its own.
    for (int e = 0; e < 5; ++e)
        table->SetNumber(e, 0, 100 + e);
    for (int e = 0; e < 5; ++e) {
        double x = 0;
        table->GetNumber(e, 0, x);
        EXPECT_EQ(x, 100 + e);
    }
}

TEST(ShellTableTest, ExtendToMakesTheIndexAddressable)
{
    CShellTablePtr table = MakeMixedTable(1);
    int code = 0;
    EXPECT_FALSE(table->ExtendTo(-1, &code));
    EXPECT_EQ(code, 153);
    // Makes the index 3 valid by growing from one entry to four. The call for 2 afterwards finds
    // the index there already and must not shrink the table.
    ASSERT_TRUE(table->ExtendTo(3, &code));
    EXPECT_EQ(table->GetNumEntries(), 4);
    ASSERT_TRUE(table->ExtendTo(2, &code));
    EXPECT_EQ(table->GetNumEntries(), 4);
}

// --- Ranged view and tags ----------------------------------------------------------------

// Ten entries with the entries 2, 5 and 7 tagged.
CShellTablePtr MakeTaggedTable()
{
    CShellTablePtr table = MakeMixedTable(10);
    for (int e : { 2, 5, 7 })
        table->SetTag(e, 1);
    return table;
}

TEST(ShellTableTest, RangedViewAddressesTaggedEntriesOnly)
{
    CShellTablePtr table = MakeTaggedTable();
    EXPECT_EQ(table->GetNumEntries(), 10);
    table->SetRanged(1);
    EXPECT_EQ(table->GetNumEntries(), 3);
    EXPECT_EQ(table->CountEntries(false), 10);
    const int expected[] = { 2, 5, 7 };
    // MapIndex turns a position in the view into an entry number: positions 0, 1 and 2 give 2, 5
    // and 7. Position 3 fails, although ten entries are stored.
    for (int k = 0; k < 3; ++k) {
        int entry = -1;
        ASSERT_TRUE(table->MapIndex(entry, k));
        EXPECT_EQ(entry, expected[k]);
    }
    int entry = 0;
    EXPECT_FALSE(table->MapIndex(entry, 3));
    EXPECT_FALSE(table->MapIndex(entry, -1));
    // GetEntry takes entry numbers, not positions. Entry 3 is hidden and gives null, while entry 5
    // is found even though the view has only three entries.
    EXPECT_EQ(table->GetEntry(3), nullptr);
    EXPECT_NE(table->GetEntry(5), nullptr);
    EXPECT_FALSE(table->IsTagged(3));
    bool tag = false;
    EXPECT_FALSE(table->GetTag(3, tag));

    std::vector<int> visited;
    // Starting at -1 makes the first step land on the first visible entry. When no further one
    // exists, the call returns false and leaves the stored count, 10, in the variable.
    for (entry = -1; table->NextEntry(entry);)
        visited.push_back(entry);
    EXPECT_EQ(visited, (std::vector<int> { 2, 5, 7 }));
    EXPECT_EQ(entry, 10);

    // Ranged off: every entry again.
    table->SetRanged(0);
    EXPECT_EQ(table->GetNumEntries(), 10);
    ASSERT_TRUE(table->MapIndex(entry, 3));
    EXPECT_EQ(entry, 3);
    // With the view off, NextEntry steps by one: 8 gives 9, and the next call ends the walk at 10.
    int next = 8;
    EXPECT_TRUE(table->NextEntry(next));
    EXPECT_EQ(next, 9);
    EXPECT_FALSE(table->NextEntry(next));
    EXPECT_EQ(next, 10);
    // A negative value leaves the switch.
    table->SetRanged(-1);
    EXPECT_FALSE(table->IsRanged());
}

TEST(ShellTableTest, SetTagOnAHiddenEntryIsRefused)
{
    CShellTablePtr table = MakeTaggedTable();
    table->SetRanged(1);
    int code = 0;
    // A hidden entry cannot be tagged back into the view; it gets the same code 153 as an index
    // that does not exist. Switch the view off to reach it.
    EXPECT_FALSE(table->SetTag(3, 1, &code));
    EXPECT_EQ(code, 153);
    EXPECT_EQ(table->GetNumEntries(), 3);
    // Untagging a visible entry takes it out of the view.
    ASSERT_TRUE(table->SetTag(5, 0, &code));
    EXPECT_EQ(table->GetNumEntries(), 2);
    int entry = 0;
    // The view now holds 2 and 7, so position 1, which was entry 5, has moved on to entry 7.
    ASSERT_TRUE(table->MapIndex(entry, 1));
    EXPECT_EQ(entry, 7);
    // A negative value changes nothing.
    table->TakeChangeFlags(0);
    // The call succeeds although it does nothing: the tag stays and no change is flagged.
    ASSERT_TRUE(table->SetTag(7, -1));
    EXPECT_TRUE(table->IsTagged(7));
    EXPECT_EQ(table->TakeChangeFlags(0), 0u);
}

TEST(ShellTableTest, TagEntriesModes)
{
    struct Row {
        int mode;
        bool ranged;
        int expectedTagged;
        int expectedEntries;
        int expectedAddressable;
    };
    // Mode 0 clears the tags, 1 sets them, 2 inverts them and -1 deletes what is addressable; 9
    // changes nothing and just counts. Inverting also reaches hidden entries, so 3 of 10 become 7
    // even while ranged. Deleting while ranged removes the three tagged entries and leaves 7
    // untagged ones, none of them addressable.
    const Row rows[] = {
        { 0, false, 0, 10, 10 },
        { 1, false, 10, 10, 10 },
        { 2, false, 7, 10, 10 },
        { 2, true, 7, 10, 7 },
        { -1, false, 0, 0, 0 },
        { -1, true, 0, 7, 0 },
        { 9, false, 3, 10, 10 },
    };
    for (const Row& row : rows) {
        CShellTablePtr table = MakeTaggedTable();
        table->SetRanged(row.ranged ? 1 : 0);
        EXPECT_EQ(table->TagEntries(row.mode), row.expectedTagged) << row.mode;
        EXPECT_EQ(table->CountEntries(true), row.expectedTagged) << row.mode;
        EXPECT_EQ(table->CountEntries(false), row.expectedEntries) << row.mode;
        EXPECT_EQ(table->GetNumEntries(), row.expectedAddressable) << row.mode;
    }
    // Deleting every entry frees the storage; the next growth starts again with the start size.
    CShellTablePtr table = MakeTaggedTable();
    table->TagEntries(-1);
    // Mode -1 with the view off removes the whole table, storage included.
    EXPECT_EQ(table->GetCapacity(), 0);
    table->AppendEntries(nullptr, 1);
    EXPECT_EQ(table->GetCapacity(), 50);

    // Deleting the tagged entries keeps the untagged ones in order.
    CShellTablePtr ranged = MakeTaggedTable();
    ranged->SetRanged(1);
    ranged->TagEntries(-1);
    ranged->SetRanged(0);
    EXPECT_EQ(
        Column(*ranged, 0), (std::vector<std::wstring> { L"e0", L"e1", L"e3", L"e4", L"e6", L"e8", L"e9" }));
}

// --- Lock and saved view ------------------------------------------------------------------

TEST(ShellTableTest, SavedViewRestoresTagsRangeAndModeButKeepsCells)
{
    CShellTablePtr table = MakeTaggedTable();
    // The first lock with true takes the snapshot of tags, ranged switch and mode. The return
    // value is the lock depth.
    EXPECT_EQ(table->Lock(true), 1);
    EXPECT_TRUE(table->HasSavedView());
    table->TagEntries(2);
    // Written before the view is switched on: inverting the tags has left entry 2 untagged, so
    // SetRanged(1) is about to hide it.
    table->SetCell(2, 1, L"42");
    table->SetRanged(1);
    table->SetMode(7);
    // The entry count is fixed while the view exists.
    EXPECT_FALSE(table->AppendEntries(nullptr, 1));
    // The saved tags belong to a fixed set of entries, so appending and deleting are refused until
    // the view is restored. TagEntries reports its refusal with -1, not with a count.
    EXPECT_FALSE(table->DeleteEntry(0));
    EXPECT_EQ(table->TagEntries(-1), -1);
    EXPECT_EQ(table->CountEntries(false), 10);

    // A nested lock neither takes nor restores a view.
    EXPECT_EQ(table->Lock(true), 2);
    // Only takes the depth from 2 to 1. The view is restored by the unlock that ends the outermost
    // lock, so the changed ranged switch is still on.
    table->Unlock();
    EXPECT_TRUE(table->IsRanged());

    // Drained so that the tag flag checked below can come only from the restoring unlock.
    table->TakeChangeFlags(0);
    table->Unlock();
    EXPECT_FALSE(table->HasSavedView());
    EXPECT_EQ(table->GetLockCount(), 0);
    EXPECT_FALSE(table->IsRanged());
    EXPECT_EQ(table->GetMode(), CShellTable::MODE_CELLS);
    EXPECT_EQ(table->CountEntries(true), 3);
    for (int e = 0; e < 10; ++e)
        EXPECT_EQ(table->IsTagged(e), e == 2 || e == 5 || e == 7) << e;
    EXPECT_EQ(table->TakeChangeFlags(0) & CShellTable::CHANGED_TAGS, CShellTable::CHANGED_TAGS);
    std::wstring text;
    table->GetText(2, 1, text);
    // Cell contents are not part of the saved view, so the write made under the lock stays.
    EXPECT_EQ(text, L"42");
    EXPECT_TRUE(table->AppendEntries(nullptr, 1));
}

TEST(ShellTableTest, SavedViewRestoresTheRangedViewItSaw)
{
    CShellTablePtr table = MakeTaggedTable();
    table->SetRanged(1);
    // The snapshot is taken with the view on. Both the tags and the switch change under the lock,
    // so the checks after it fail if either one is not put back.
    ASSERT_TRUE(table->TryLock(0, true));
    table->TagEntries(1);
    table->SetRanged(0);
    table->Unlock();
    EXPECT_TRUE(table->IsRanged());
    EXPECT_EQ(table->GetNumEntries(), 3);
    int entry = 0;
    ASSERT_TRUE(table->MapIndex(entry, 2));
    EXPECT_EQ(entry, 7);
}

TEST(ShellTableTest, LockWithoutSavedViewKeepsChanges)
{
    CShellTablePtr table = MakeTaggedTable();
    {
        // Locks without taking a view and releases at the end of the block, so the cleared tags
        // stay. The block must close before the lock count is checked.
        CShellTableLock hold(*table);
        EXPECT_FALSE(table->HasSavedView());
        table->TagEntries(0);
    }
    EXPECT_EQ(table->CountEntries(true), 0);
    EXPECT_EQ(table->GetLockCount(), 0);
}

TEST(ShellTableTest, TryLockFailsWhileAnotherThreadHoldsTheTable)
{
    CShellTablePtr table = MakeTaggedTable();
    table->Lock(true);
    // Needs a second thread, because a further lock from the holding thread simply nests. get()
    // waits for the attempt to finish, so the Unlock below cannot come first and let it succeed.
    std::async(std::launch::async, [&] { EXPECT_FALSE(table->TryLock(0, true)); }).get();
    table->Unlock();
    // The thread that takes the lock also releases it. A failed ASSERT leaves only the lambda, so
    // the Unlock is then skipped, as it must be when no lock was obtained.
    std::async(std::launch::async, [&] {
        ASSERT_TRUE(table->TryLock(0, true));
        EXPECT_TRUE(table->HasSavedView());
        table->Unlock();
    }).get();
    EXPECT_FALSE(table->HasSavedView());
}

// --- Copies ------------------------------------------------------------------------------

TEST(ShellTableTest, CopyOfTableBySelection)
{
    CShellTablePtr source = MakeTaggedTable();
    source->SetFormats(1, L"|", L":", L"%g", L"%5d");
    source->SetMode(3);
    source->SetDecimalChar(L',');
    source->SetCell(5, 2, L"2.5");
    // Selection 0 copies just the definitions, 1 the tagged entries and 2 all of them. Tags are
    // copied too, so selection 1 gives three entries that are all tagged.
    const struct {
        int selection;
        std::vector<std::wstring> names;
        int tagged;
    } rows[] = {
        { 0, {}, 0 },
        { 1, { L"e2", L"e5", L"e7" }, 3 },
        { 2, { L"e0", L"e1", L"e2", L"e3", L"e4", L"e5", L"e6", L"e7", L"e8", L"e9" }, 3 },
    };
    for (const auto& row : rows) {
        CShellTablePtr copy
            = CShellTable::CShellTableFromTable(nullptr, *source, row.selection, false, L"", 0, 0);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetKind(), source->GetKind());
        EXPECT_EQ(copy->FindField(L"N"), 2);
        EXPECT_EQ(Column(*copy, 0), row.names);
        EXPECT_EQ(copy->CountEntries(true), row.tagged);
        const CShellTable::STextSettings settings = copy->GetFormats();
        EXPECT_TRUE(settings.io);
        EXPECT_EQ(settings.listSeparator, L"|");
        EXPECT_EQ(settings.valueSeparator, L":");
        EXPECT_EQ(settings.numberFormat, L"%g");
        EXPECT_EQ(settings.integerFormat, L"%5d");
        EXPECT_EQ(copy->GetMode(), 3);
        EXPECT_EQ(copy->GetDecimalChar(), L',');
        EXPECT_EQ(copy->GetStartSize(), 50);
    }
    CShellTablePtr copy = CShellTable::CShellTableFromTable(nullptr, *source, 1, false, L"", 0, 0);
    double value = 0;
    // Entry 1 of the copy is entry 5 of the source, the second tagged one, so it carries the 2.5
    // set there.
    ASSERT_TRUE(copy->GetNumber(1, 2, value));
    EXPECT_EQ(value, 2.5);
    // The copy owns its cells.
    copy->SetCell(1, 0, L"changed");
    std::wstring text;
    source->GetText(5, 0, text);
    EXPECT_EQ(text, L"e5");
    // Copying leaves no lock behind on the source.
    EXPECT_EQ(source->GetLockCount(), 0);
}

TEST(ShellTableTest, TransposedCopyOfParameterTable)
{
    // Entries (1, 2, 3), (4, 5, 6), (7, 8, 9); the first and last tagged.
    CShellTablePtr source = MakeTable(3, CShellTable::KIND_PARAMETER);
    for (int f = 0; f < 3; ++f)
        source->DefineField(false, nullptr, f, TFIELD_NUMBER, L"F", 2, 0);
    source->AppendEntries(nullptr, 3);
    for (int e = 0; e < 3; ++e)
        for (int f = 0; f < 3; ++f)
            source->SetNumber(e, f, 3 * e + f + 1);
    source->SetTag(0, 1);
    source->SetTag(2, 1);

    // Each selected entry becomes a field and each source field an entry. The tagged entries (1,
    // 2, 3) and (7, 8, 9) become T0 and T1, so entry 1 of the copy reads 2 and 8.
    CShellTablePtr copy = CShellTable::CShellTableFromTable(nullptr, *source, 1, true, L"T", 0, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsParameter());
    EXPECT_EQ(copy->GetNumFields(false), 2);
    EXPECT_EQ(copy->GetField(0)->name, L"T0");
    EXPECT_EQ(copy->GetField(1)->name, L"T1");
    ASSERT_EQ(copy->CountEntries(false), 3);
    const double expected[3][2] = { { 1, 7 }, { 2, 8 }, { 3, 9 } };
    for (int e = 0; e < 3; ++e) {
        for (int f = 0; f < 2; ++f) {
            double value = 0;
            ASSERT_TRUE(copy->GetNumber(e, f, value));
            EXPECT_EQ(value, expected[e][f]) << e << "," << f;
        }
    }
    // Nothing selected: an ordinary copy of the definitions.
    CShellTablePtr definitions = CShellTable::CShellTableFromTable(nullptr, *source, 0, true, L"T", 0, 0);
    EXPECT_EQ(definitions->GetNumFields(false), 3);
    EXPECT_EQ(definitions->CountEntries(false), 0);
}

TEST(ShellTableTest, TableFromNumber)
{
    // The 3 x 2 matrix with columns (1, 2, 3) and (4, 5, 6).
    qorNumber matrix(3, 2);
    const double values[] = { 1, 2, 3, 4, 5, 6 };
    // The matrix is stored column after column, so one copy from the start of column 0 fills both
    // columns. The six values must match its 3 x 2 size.
    std::copy(values, values + 6, matrix.GetColumnData(0));

    CShellTablePtr table = CShellTable::CShellTableFromData(nullptr, matrix, false, L"c", 0, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsParameter());
    ASSERT_EQ(table->GetNumFields(false), 2);
    EXPECT_EQ(table->GetField(1)->name, L"c1");
    ASSERT_EQ(table->CountEntries(false), 3);
    double value = 0;
    // Matrix rows become entries and columns become fields, so entry 2 of field 1 is the last
    // value of the second column.
    table->GetNumber(2, 1, value);
    EXPECT_EQ(value, 6);
    table->GetNumber(1, 0, value);
    EXPECT_EQ(value, 2);

    CShellTablePtr transposed = CShellTable::CShellTableFromData(nullptr, matrix, true, L"r", 0, 0);
    ASSERT_EQ(transposed->GetNumFields(false), 3);
    ASSERT_EQ(transposed->CountEntries(false), 2);
    // Transposed, the matrix columns become entries: entry 1 begins with the 4 that heads column
    // 1, and entry 0 ends with the 3 that closes column 0.
    transposed->GetNumber(1, 0, value);
    EXPECT_EQ(value, 4);
    transposed->GetNumber(0, 2, value);
    EXPECT_EQ(value, 3);

    // A single value keeps the bare name "v" for its field, without the number that several
    // columns get.
    qorNumber scalar;
    scalar.SetFilled(2.5, 1, 1);
    CShellTablePtr single = CShellTable::CShellTableFromData(nullptr, scalar, false, L"v", 0, 0);
    ASSERT_EQ(single->GetNumFields(false), 1);
    EXPECT_EQ(single->GetField(0)->name, L"v");
    ASSERT_EQ(single->CountEntries(false), 1);
    single->GetNumber(0, 0, value);
    EXPECT_EQ(value, 2.5);

    // An empty number still yields a table with its field defined, just without entries.
    CShellTablePtr empty = CShellTable::CShellTableFromData(nullptr, qorNumber(), false, L"v", 0, 0);
    EXPECT_EQ(empty->GetField(0)->name, L"v");
    EXPECT_EQ(empty->CountEntries(false), 0);
}

TEST(ShellTableTest, TableFromPortValue)
{
    CSPData vector;
    const double values[] = { 4, 5, 6 };
    vector.SetVector(3, values);
    CShellTablePtr numbers = CShellTable::CShellTableFromItem(nullptr, vector, false, L"x", 0, 0);
    ASSERT_NE(numbers, nullptr);
    EXPECT_TRUE(numbers->IsParameter());
    // A vector fills one field, one entry per value. The name gets its number even though there is
    // a single field, unlike the scalar case, and the start size is fitted to the three values.
    EXPECT_EQ(numbers->GetField(0)->name, L"x0");
    ASSERT_EQ(numbers->CountEntries(false), 3);
    EXPECT_EQ(numbers->GetStartSize(), 3);
    double value = 0;
    numbers->GetNumber(2, 0, value);
    EXPECT_EQ(value, 6);

    CSPData text;
    text.SetString(L"hello world");
    // Text makes a plain table with one entry holding the whole string, blank included. The given
    // name replaces the A that a plain table starts with.
    CShellTablePtr plain = CShellTable::CShellTableFromItem(nullptr, text, false, L"Line", 0, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->IsPlain());
    ASSERT_NE(plain->GetField(0), nullptr);
    EXPECT_EQ(plain->GetField(0)->name, L"Line");
    EXPECT_EQ(plain->GetField(0)->type, TFIELD_STRING);
    ASSERT_EQ(plain->CountEntries(false), 1);
    std::wstring cell;
    plain->GetText(0, 0, cell);
    EXPECT_EQ(cell, L"hello world");

    CSPData empty;
    // An empty port value is not a failure: the result is a plain table without entries, not null.
    CShellTablePtr none = CShellTable::CShellTableFromItem(nullptr, empty, false, L"Line", 0, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->IsPlain());
    EXPECT_EQ(none->CountEntries(false), 0);
}

TEST(ShellTableTest, NumbersOfARangedTableAreItsTaggedEntries)
{
    CShellTablePtr table = MakeTaggedTable();
    for (int e = 0; e < 10; ++e)
        table->SetNumber(e, 2, e * 1.5);
    // Switched on only after all ten numbers are written, so the hidden entries hold values too
    // and would be noticed in the result.
    table->SetRanged(1);
    qorNumber number;
    CShellTableNumbers numbers(*table);
    // Entry -1 asks for the whole column of field 2. The view leaves entries 2, 5 and 7, and times
    // 1.5 these give 3, 7.5 and 10.5.
    ASSERT_TRUE(number.FromTable(numbers, -1, 2));
    ASSERT_EQ(number.GetRows(), 3);
    EXPECT_EQ(number.GetValue(0, 0), 3.0);
    EXPECT_EQ(number.GetValue(1, 0), 7.5);
    EXPECT_EQ(number.GetValue(2, 0), 10.5);
}

} // namespace
} // namespace qor
