// Tables in the XlTable and CSV formats. Expected bytes were laid out with Python's struct
// module from the record layout (type, size, data; little-endian) and by hand for CSV.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ipc/dde/ShellDDEConv.h"
#include "runtime/items/ShellTable.h"
#include "tests/support/ScratchFolder.h"

// glibc keeps (and LeakSanitizer reports) a few bytes of the file names of every locale it
// loads from LOCPATH; they are glibc's, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this hook by its plain name, so it needs C linkage and exactly this
    // spelling. Each line of the returned text is one suppression, matched against the functions
    // on the stack of a leaked allocation.
    return "leak:__argz_add_sep\n";
}

namespace qor {
namespace {

// Takes the digits in pairs, so "1000" gives the bytes 0x10 and 0x00. A single digit left at the
// end is dropped without a failure, while std::stoi throws on a pair such as "zz".
DdeData FromHex(const std::string& hex)
{
    DdeData bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The zero byte is added by default because the CSV data that TableToText makes ends with one.
// Pass false when the text carries its own zero or has to end without one.
DdeData Bytes(const std::string& text, bool withZero = true)
{
    DdeData bytes(text.begin(), text.end());
    if (withZero)
        bytes.push_back(0);
    return bytes;
}

// An extended table with the given field types (named F0, F1, ...).
CShellTablePtr MakeTable(const std::vector<int>& types)
{
    // The new table has fields but no entries; rows come from AddRow.
    CShellTablePtr table(new CShellTable(nullptr, static_cast<int>(types.size()), 0, 0, 0));
    int i = 0;
    for (int type : types) {
        table->DefineField(false, nullptr, i, type, L"F" + std::to_wstring(i));
        ++i;
    }
    return table;
}

// Appends one entry and fills it from the left. A null pointer leaves its cell unset but still
// uses up a field index, and a list shorter than the fields leaves the rest unset, so {} makes a
// blank entry. A failed ASSERT here leaves only this helper; the calling test goes on.
void AddRow(CShellTable& table, const std::vector<const wchar_t*>& cells)
{
    int entry = 0;
    ASSERT_TRUE(table.AppendEntries(&entry, 1));
    int i = 0;
    for (const wchar_t* cell : cells) {
        if (cell)
            table.SetCell(entry, i, cell);
        ++i;
    }
}

// Turns each entry into one line such as "2.5|hi", so that a whole table is compared at once. A
// cell whose text cannot be fetched shows as "-", which keeps it apart from a cell with empty
// text.
std::vector<std::wstring> Rows(const CShellTable& table)
{
    std::vector<std::wstring> rows;
    for (int e = 0; e < table.CountEntries(false); ++e) {
        std::wstring row;
        for (int f = 0; f < table.GetNumFields(false); ++f) {
            std::wstring text;
            if (!table.GetText(e, f, text))
                text = L"-";
            row += (f ? L"|" : L"") + text;
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(DdeXlTableWriter, LaysOutTheRecordsOfTheTable)
{
    struct Case {
        const char* what;
        std::vector<int> types;
        std::vector<std::vector<const wchar_t*>> rows;
        const char* hex;
    };
    // Neighbouring cells of one kind share a record, even across the end of a row. The first case
    // puts 1.5, 2, 3 and 4 into one record of 4 * 8 = 32 bytes. In the last case three unset cells
    // become one blank record with the count 3, and the 1 follows in a float record of its own.
    const Case cases[] = {
        { "two NUMBER fields share one float record", { TFIELD_NUMBER, TFIELD_NUMBER },
            { { L"1.5", L"2" }, { L"3", L"4" } },
            "100004000200020001002000000000000000f83f000000000000004000000000000008400000000000001040" },
        { "STRING next to NUMBER alternates records", { TFIELD_STRING, TFIELD_NUMBER },
            { { L"a", L"1" }, { L"bc", L"2" } },
            "100004000200020002000200016101000800000000000000f03f02000300026263010008000000000000000040" },
        { "empty NUMBER cells share one blank record", { TFIELD_NUMBER, TFIELD_NUMBER },
            { { nullptr, nullptr }, { nullptr, L"1" } },
            "100004000200020005000200030001000800000000000000f03f" },
    };
    for (const Case& c : cases) {
        CShellTablePtr table = MakeTable(c.types);
        for (const auto& row : c.rows)
            AddRow(*table, row);
        DdeData data;
        ASSERT_TRUE(CShellDDEConv::TableToXlTable(*table, data)) << c.what;
        EXPECT_EQ(data, FromHex(c.hex)) << c.what;
    }
}

TEST(DdeXlTableWriter, CutsLongStringsAtACharacterBoundary)
{
    CShellTablePtr table = MakeTable({ TFIELD_STRING });
    AddRow(*table, { std::wstring(200, L'\u00e4').c_str() }); // 400 bytes in UTF-8
    DdeData data;
    ASSERT_TRUE(CShellDDEConv::TableToXlTable(*table, data));
    // The table record takes 8 bytes, the head of the string record 4 and the length 1, so the
    // length is at index 12 and the text ends at index 266. The length must fit into one byte, and
    // 255 would split the 128th character. This is an ASSERT because the checks below index into
    // the data.
    ASSERT_EQ(data.size(), 8u + 4u + 1u + 254u);
    EXPECT_EQ(data[12], 254); // 127 whole characters of two bytes
    EXPECT_EQ(data[12 + 254], 0xA4); // the last byte ends a character
}

// Having a field is not enough: both writers report false instead of producing data without rows.
TEST(DdeTableWriters, RefuseATableWithoutEntries)
{
    CShellTablePtr table = MakeTable({ TFIELD_NUMBER });
    DdeData data;
    EXPECT_FALSE(CShellDDEConv::TableToXlTable(*table, data));
    EXPECT_FALSE(CShellDDEConv::TableToText(*table, data));
}

TEST(DdeXlTableReader, StoresCellsRowByRow)
{
    struct Case {
        const char* what;
        std::vector<int> types;
        const char* hex;
        std::vector<std::wstring> rows;
    };
    // Cells fill the fields from left to right and go on in the next entry after the last field.
    // With two fields a skip of 3 passes the whole first entry and the first cell of the second,
    // so the 1 lands in the second field there. Skipped cells read as empty text even in a NUMBER
    // field, whereas a blank record stores an empty value that a NUMBER field shows as 0. The
    // double nearest to 0.1 is expected with 20 significant digits, so that lost precision would
    // show.
    const Case cases[] = {
        { "floats and strings wrap at the last field", { TFIELD_NUMBER, TFIELD_STRING },
            "10000400020002000100080000000000000004400200030002686901000800000000000000f0bf0200010000",
            { L"2.5|hi", L"-1|" } },
        { "a skip of 3 passes cells into the next entry", { TFIELD_NUMBER, TFIELD_NUMBER },
            "100004000000000007000200030001000800000000000000f03f", { L"|", L"|1" } },
        { "int records are unsigned 16-bit", { TFIELD_NUMBER, TFIELD_INTEGER },
            "10000400010002000600"
            "0400"
            "ffff0700",
            { L"65535|7" } },
        { "a float keeps its double value", { TFIELD_NUMBER },
            "100004000100010001000800"
            "9a9999999999b93f",
            { L"0.10000000000000000555" } },
        { "error and blank cells are empty", { TFIELD_STRING, TFIELD_NUMBER },
            "1000040001000200040002000000050002000100", { L"|0" } },
    };
    for (const Case& c : cases) {
        CShellTablePtr table = MakeTable(c.types);
        // This blank entry must not appear in the result; if the reader appended to it, the rows
        // would no longer match.
        AddRow(*table, {});
        ASSERT_TRUE(CShellDDEConv::ReadXlTable(*table, FromHex(c.hex))) << c.what;
        EXPECT_EQ(Rows(*table), c.rows) << c.what;
    }
}

// The reader deletes the table's entries first and reads records as long as a whole one lies
// within the data: a cut record or stray bytes at the end are not read, and a refused parse
// leaves the entries read until the failure. The table held "old|99|99" before.
TEST(DdeXlTableReader, ReadsWholeRecordsAndKeepsWhatItReadBeforeAFailure)
{
    // The rows are checked for refused data too, so a case states both the return value and what
    // is left in the table.
    struct Case {
        const char* what;
        std::vector<int> types;
        const char* hex;
        bool read;
        std::vector<std::wstring> rows;
    };
    const std::vector<int> numbers { TFIELD_NUMBER, TFIELD_NUMBER, TFIELD_NUMBER };
    const std::vector<int> texts { TFIELD_STRING, TFIELD_STRING, TFIELD_STRING };
    // The difference between true and false is where the damage lies. A record that claims more
    // bytes than remain just ends the reading, with success. A record that is all there but
    // contradicts itself is refused, such as a string of length 5 with 3 bytes behind it, or a
    // float record of 7 bytes. Once the table record is read one entry exists, hence "||" even
    // when no cell was stored; without a whole table record there are no entries at all.
    const Case cases[] = {
        { "one stray byte after the records", numbers,
            "1000040001000300"
            "01001800000000000000f03f00000000000000400000000000000840"
            "00",
            true, { L"1|2|3" } },
        { "three stray bytes after the records", numbers,
            "1000040001000300"
            "01000800000000000000f03f"
            "010008",
            true, { L"1||" } },
        { "a record claiming 16 bytes with 8 present", numbers,
            "1000040001000300"
            "01000800000000000000f03f"
            "01001000000000000000f03f",
            true, { L"1||" } },
        { "nothing but a cut record", numbers, "100004000100010001001000000000000000f03f", true, { L"||" } },
        { "a string longer than its record after a whole one", texts,
            "1000040001000300"
            "02000700"
            "026869"
            "05616263",
            false, { L"hi||" } },
        { "a string longer than its record after a float record",
            { TFIELD_NUMBER, TFIELD_STRING, TFIELD_STRING },
            "1000040001000300"
            "01000800000000000000f03f"
            "02000300026869"
            "0200040005616263",
            false, { L"1|hi|" } },
        { "a float record of 7 bytes", numbers,
            "1000040001000300"
            "01000800000000000000f03f"
            "01000700000000000000f0",
            false, { L"1||" } },
        { "a blank record without its count", numbers, "100004000100030005000000", false, { L"||" } },
        { "an odd int record", numbers, "1000040001000300060003000100ff", false, { L"||" } },
        { "no table record first", numbers, "0100080000000000000000f03f", false, {} },
        { "a table record cut short", numbers,
            "10000400"
            "0100",
            false, {} },
    };
    for (const Case& c : cases) {
        CShellTablePtr table = MakeTable(c.types);
        AddRow(*table, { L"old", L"99", L"99" });
        EXPECT_EQ(CShellDDEConv::ReadXlTable(*table, FromHex(c.hex)), c.read) << c.what;
        EXPECT_EQ(Rows(*table), c.rows) << c.what;
    }
}

// Empty data is refused before the old entries are deleted, unlike data that merely lacks a table
// record, which leaves the table empty.
TEST(DdeXlTableReader, RefusesEmptyDataAndLeavesTheTable)
{
    CShellTablePtr table = MakeTable({ TFIELD_NUMBER });
    AddRow(*table, { L"42" });
    EXPECT_FALSE(CShellDDEConv::ReadXlTable(*table, {}));
    EXPECT_EQ(Rows(*table), std::vector<std::wstring> { L"42" });
}

// Runs of empty or skipped cells beyond the 65535 rows an XlTable can have: 20 bytes once
// asked for 131070 entries (and as many parsed cells). The reader stops at 65535.
TEST(DdeXlTableReader, StopsAtTheRowsAnXlTableCanHave)
{
    // With a single field one cell is one row, so the first run of 0xFFFF cells already fills all
    // 65535 rows and the second one goes over the limit.
    const struct {
        const char* what;
        const char* hex;
    } cases[] = {
        { "blank runs beyond 65535 rows",
            "1000040001000100"
            "05000200ffff"
            "05000200ffff" },
        { "skip runs beyond 65535 rows",
            "1000040001000100"
            "07000200ffff"
            "07000200ffff" },
    };
    for (const auto& c : cases) {
        CShellTablePtr table = MakeTable({ TFIELD_NUMBER });
        AddRow(*table, { L"42" });
        EXPECT_FALSE(CShellDDEConv::ReadXlTable(*table, FromHex(c.hex))) << c.what;
        // The refusal does not roll back: the entries made up to the limit stay.
        EXPECT_EQ(table->CountEntries(false), 65535) << c.what;
    }
}

TEST(DdeXlTable, ReadsBackWhatItWrote)
{
    CShellTablePtr table = MakeTable({ TFIELD_STRING, TFIELD_NUMBER, TFIELD_INTEGER });
    // The -3 has to survive although int records are read as unsigned 16-bit values.
    AddRow(*table, { L"x y", L"0.1", L"-3" });
    AddRow(*table, { L"\u00fcber", nullptr, L"12" });
    DdeData data;
    ASSERT_TRUE(CShellDDEConv::TableToXlTable(*table, data));
    CShellTablePtr copy = MakeTable({ TFIELD_STRING, TFIELD_NUMBER, TFIELD_INTEGER });
    ASSERT_TRUE(CShellDDEConv::ReadXlTable(*copy, data));
    // The NUMBER cell that was never set comes back as 0, not as empty text, because it travels as
    // a blank cell.
    EXPECT_EQ(
        Rows(*copy), (std::vector<std::wstring> { L"x y|0.10000000000000000555|-3", L"\u00fcber|0|12" }));
}

// The user's locale for one test: LC_ALL (and LOCPATH for a locale compiled here).
class ScopedLocale {
public:
    // Both variables are saved before either is changed, and LOCPATH even when no path is given,
    // so that the destructor can restore both in every case. This changes the environment of the
    // whole process, so two objects must not overlap unless they are nested.
    explicit ScopedLocale(const char* name, const std::string& path = {})
    {
        Save("LC_ALL", m_all);
        Save("LOCPATH", m_path);
        setenv("LC_ALL", name, 1);
        if (!path.empty())
            setenv("LOCPATH", path.c_str(), 1);
    }
    ~ScopedLocale()
    {
        Restore("LC_ALL", m_all);
        Restore("LOCPATH", m_path);
    }

private:
    // The flag tells an unset variable from one set to an empty text. The value is copied because
    // a later setenv may invalidate the pointer from getenv.
    static void Save(const char* name, std::pair<bool, std::string>& slot)
    {
        const char* value = std::getenv(name);
        slot = { value != nullptr, value ? value : "" };
    }
    // A variable that was not set before is removed again, since an empty value would not be the
    // same state.
    static void Restore(const char* name, const std::pair<bool, std::string>& slot)
    {
        if (slot.first)
            setenv(name, slot.second.c_str(), 1);
        else
            unsetenv(name);
    }
    std::pair<bool, std::string> m_all;
    std::pair<bool, std::string> m_path;
};

// A German locale compiled into a scratch folder of this process (the tests of this file may
// run side by side), removed at exit; empty when localedef cannot make one.
struct SLocaleFolder {
    test::CScratchFolder dir { "dde-locale" };
    bool made = false;

    SLocaleFolder()
    {
        // A path with a slash: a bare name would go into the system's locale archive.
        made = dir.IsValid()
            && dir.Run("localedef -i de_DE -f UTF-8 '" + dir.Name("de_DE.UTF-8") + "' >/dev/null");
        // The exit status alone does not decide: localedef can report warnings and still write the
        // locale, so an existing result counts as made.
        made = made || std::filesystem::exists(dir / "de_DE.UTF-8");
    }
};

std::string GermanLocalePath()
{
    // Being static, the folder is set up on the first call and shared by later ones; a test run
    // that never asks for it does not start localedef.
    static const SLocaleFolder folder;
    // LOCPATH must name the folder that holds the locale, while LC_ALL names the entry inside it,
    // so the parent folder is returned.
    return folder.made ? folder.dir.Dir().string() : std::string();
}

TEST(DdeCsv, WritesAndReadsInTheUsersConventions)
{
    struct Case {
        const char* locale;
        bool german;
        const char* text;
    };
    // The text is both the expected output and the input for reading back. Each cell is quoted, a
    // quote inside is doubled, an unset text becomes "", and no line break follows the last row.
    // The German case writes 1.5 as "1,5" and so separates cells with a semicolon.
    const Case cases[] = {
        { "C", false, "\"1.5\",\"a\"\"b\",\"7\"\r\n\"-2\",\"\",\"0\"" },
        { "de_DE.UTF-8", true, "\"1,5\";\"a\"\"b\";\"7\"\r\n\"-2\";\"\";\"0\"" },
    };
    for (const Case& c : cases) {
        const std::string path = c.german ? GermanLocalePath() : std::string();
        // The skip ends the whole test, so the C case stands first and has been checked by then.
        if (c.german && path.empty())
            GTEST_SKIP() << "no German locale can be compiled here";
        // Must be set before the writer and the reader run; it ends with each pass of the loop, so
        // the next case starts from the original environment.
        ScopedLocale locale(c.locale, path);
        CShellTablePtr table = MakeTable({ TFIELD_NUMBER, TFIELD_STRING, TFIELD_INTEGER });
        AddRow(*table, { L"1.5", L"a\"b", L"7" });
        AddRow(*table, { L"-2", nullptr, L"0" });
        DdeData data;
        ASSERT_TRUE(CShellDDEConv::TableToText(*table, data)) << c.locale;
        EXPECT_EQ(data, Bytes(c.text)) << c.locale;

        CShellTablePtr copy = MakeTable({ TFIELD_NUMBER, TFIELD_STRING, TFIELD_INTEGER });
        ASSERT_TRUE(CShellDDEConv::TextToTable(*copy, data)) << c.locale;
        // The table's own text uses the decimal point in both locales; the convention applies to
        // the CSV data alone.
        EXPECT_EQ(Rows(*copy), (std::vector<std::wstring> { L"1.5|a\"b|7", L"-2||0" })) << c.locale;
    }
}

TEST(DdeCsv, ReadsQuotedAndPlainCells)
{
    // Fixes the comma as separator, whatever locale the tests are started in.
    ScopedLocale locale("C");
    struct Case {
        const char* what;
        // A std::string with an explicit length, because a plain literal would end at the first
        // embedded zero byte.
        std::string text;
        std::vector<std::wstring> rows;
    };
    // An empty plain cell is not stored, so the NUMBER field in "x,," shows empty text rather than
    // 0. Cells cut off by the end of the data keep what was read: "b,2 without its closing quote
    // is one cell holding b,2.
    const Case cases[] = {
        { "every cell quoted, CR LF ends rows", "\"a\",\"1\"\r\n\"b\",\"2\"\r\n", { L"a|1", L"b|2" } },
        { "a doubled quote inside quotes", "\"a\"\"b\",3", { L"a\"b|3" } },
        { "plain cells, empty ones are not stored", "x,,\r\n,4", { L"x|", L"|4" } },
        { "cells past the last field are dropped", "p,5,extra,more", { L"p|5" } },
        { "the data ends at its zero byte", std::string("q,6\0r,7", 7), { L"q|6" } },
        { "a quoted cell cut off by the end of the data", "\"a\",1\r\n\"b,2", { L"a|1", L"b,2|" } },
        { "a row cut off after its separator", "s,8\r\nt,", { L"s|8", L"t|" } },
        { "nothing but the zero byte", std::string("\0", 1), {} },
    };
    for (const Case& c : cases) {
        CShellTablePtr table = MakeTable({ TFIELD_STRING, TFIELD_NUMBER });
        AddRow(*table, { L"old", L"99" });
        // No zero byte is added here, so the cut-off cases really stop at the last character.
        ASSERT_TRUE(CShellDDEConv::TextToTable(*table, Bytes(c.text, false))) << c.what;
        EXPECT_EQ(Rows(*table), c.rows) << c.what;
    }
}

TEST(DdeCsv, RefusesWithoutFieldsOrData)
{
    CShellTablePtr noFields = MakeTable({ TFIELD_NUMBER });
    // Removes the table's one field, which leaves the reader nowhere to put a cell.
    noFields->UndefineField(0);
    EXPECT_FALSE(CShellDDEConv::TextToTable(*noFields, Bytes("1,2")));
    CShellTablePtr table = MakeTable({ TFIELD_NUMBER });
    AddRow(*table, { L"9" });
    // Data of no bytes is refused and keeps the row, whereas a lone zero byte is accepted and
    // empties the table.
    EXPECT_FALSE(CShellDDEConv::TextToTable(*table, {}));
    EXPECT_EQ(Rows(*table), std::vector<std::wstring> { L"9" });
}

} // namespace
} // namespace qor
