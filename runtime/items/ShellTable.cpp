// CShellTable: construction, copies, destruction, identity and change flags.
#include "runtime/items/ShellTable.h"

#include <algorithm>
#include <new>

#include "base/codes/ErrorCodes.h"
#include "base/number/qorNumber.h"
#include "platform/WideFormat.h"

namespace qor {

void SReleaseTableShare::operator()(CShellTable* table) const
{
    if (table)
        table->ReleaseShare();
}

// Leaves the kind at 0 and the field list empty, so a factory must run InitFields (directly, or
// through InitKind or InitFromData) before anything uses a field: the table would count as plain,
// yet have no m_fields[0].
CShellTable::CShellTable(CItemOwner* shell)
    : CShellItem(shell)
{
}

CShellTable::CShellTable(CItemOwner* shell, int fieldCount, std::uint32_t kind, int startSize, int chunkSize)
    : CShellItem(shell)
{
    InitKind(fieldCount, kind, startSize, chunkSize);
}

// The smart pointer owns the table before InitKind allocates, so a bad_alloc thrown there releases
// the single share and the table is destroyed in the usual way. Only bad_alloc becomes null; any
// other exception reaches the caller.
CShellTablePtr CShellTable::CShellTableNew(
    CItemOwner* shell, int fieldCount, std::uint32_t kind, int startSize, int chunkSize)
{
    try {
        CShellTablePtr table(new CShellTable(shell));
        table->InitKind(fieldCount, kind, startSize, chunkSize);
        return table;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Settles contradictory kind bits before the slots are made. The parameter step comes before the
// directory step, so a kind with both bits ends as a parameter table: 2 | 4 becomes 7, then 5 once
// the directory bit is cleared.
void CShellTable::InitKind(int fieldCount, std::uint32_t kind, int startSize, int chunkSize)
{
    if (fieldCount >= 2)
        kind |= KIND_EXTENDED;
    // Every field of a parameter table is numeric, so it cannot carry the directory's Name.
    if (kind & KIND_PARAMETER)
        kind = (kind | KIND_EXTENDED) & ~KIND_DIRECTORY;
    if (kind & KIND_DIRECTORY)
        kind |= KIND_EXTENDED;
    InitFields(kind, static_cast<int>(FieldSlots(fieldCount, kind)), startSize, chunkSize);
    // InitFields has just made the slots, so they can be defined by index. A directory table asked
    // for with 2 fields has 5 slots: 0 to 2 are fixed here, 3 and 4 stay undefined.
    if (IsDirectory()) {
        m_fields[0].Define(TFIELD_NAME, L"Name");
        m_fields[1].Define(TFIELD_INTEGER, L"Begin");
        m_fields[2].Define(TFIELD_INTEGER, L"Length");
    } else if (IsPlain()) {
        CTField& field = m_fields[0];
        field.Define(TFIELD_STRING, L"A");
        field.format = L"%s";
        // Replaces the ";" and "=" that InitFields stored, so this has to come after it.
        m_listSeparator = L"$$";
        m_valueSeparator = L"$$";
        m_integerFormat = L"%i";
    }
}

// Applies the same precedence of parameter over directory as InitKind, so callers may pass the
// kind as requested. A directory of 2 fields gives 5, the same with the parameter bit gives 2, and
// a count of 0 gives 1. The sum is formed in 64 bits, so a count near the int limit does not wrap.
long long CShellTable::FieldSlots(int fieldCount, std::uint32_t kind)
{
    const long long fields = std::max(fieldCount, 1);
    const bool directory = (kind & KIND_DIRECTORY) && !(kind & KIND_PARAMETER);
    return directory ? fields + 3 : fields;
}

CShellTable::~CShellTable()
{
    // The count is 0 when the table goes through its last release or after DropSoleShare. Anything
    // else means that it is being destroyed while a share is still counted.
    const int share = m_nShare.load();
    if (share != 0) {
        ReportRuntimeError(FormatW(L"Internal error: %s decomposing with m_nShare=%d (should be 0). %s",
            Describe().c_str(), share, kRuntimeErrorSuppressSentence));
        // Reported here in the table's own words; the base need not say it again.
        m_nShare.store(0);
    }
    // Entries point into the row blocks: they go first.
    m_entries.clear();
    m_freeRows.clear();
    m_rowBlocks.clear();
}

void CShellTable::InitFields(std::uint32_t kind, int fieldCount, int startSize, int chunkSize)
{
    Touch();
    m_kind = kind;
    m_listSeparator = L";";
    m_valueSeparator = L"=";
    m_numberFormat = L"%.20lg";
    m_integerFormat = L"%d";
    m_decimalChar = L'.';
    m_mode = MODE_CELLS;
    m_ranged = false;
    m_io = false;
    m_changeFlags = CHANGED_ALL;
    // A chunk size below 50 is raised to 50, and a start size below 1 takes the adjusted chunk
    // size: start 0 with chunk 10 gives 50 and 50, while start 5 stays 5.
    m_chunkSize = std::max(chunkSize, 50);
    m_startSize = startSize > 0 ? startSize : m_chunkSize;
    m_entries.clear();
    m_freeRows.clear();
    m_rowBlocks.clear();
    m_capacity = 0;
    m_taggedCount = 0;
    m_tagIndex.clear();
    m_savedView.reset();
    m_fields.assign(static_cast<std::size_t>(std::max(fieldCount, 1)), CTField {});
}

// Columns become fields and rows become entries, or the reverse with transpose: a 3 x 2 number
// gives 3 entries of 2 fields, transposed 2 entries of 3 fields. An empty number is no failure; it
// gives one field and no entries.
void CShellTable::InitFromData(const qorNumber& number, bool transpose, std::wstring_view prefix,
    int startSize, int chunkSize, bool& failed)
{
    Touch();
    failed = false;
    const int rows = number.GetRows();
    const int cols = number.GetCols();
    const bool valid = rows > 0 && cols > 0;
    InitFields(KIND_EXTENDED | KIND_PARAMETER, valid ? (transpose ? rows : cols) : 1, startSize, chunkSize);
    if (!valid || number.IsScalar()) {
        // A single field takes the prefix itself as its name, without an index.
        DefineField(false, nullptr, 0, TFIELD_NUMBER, prefix);
        if (!valid)
            return;
        int first = 0;
        if (!AppendEntries(&first, 1)) {
            failed = true;
            return;
        }
        m_entries[0]->Row()[0] = number.GetValue(0, 0);
        return;
    }
    DefineNumberedFields(prefix);
    int first = 0;
    if (!AppendEntries(&first, transpose ? cols : rows)) {
        failed = true;
        return;
    }
    // The number is read column by column. In the 3 x 2 case the value at row 2, column 1 goes to
    // entry 2, field 1, or with transpose to entry 1, field 2.
    for (int c = 0; c < cols; ++c) {
        const double* column = number.GetColumnData(c);
        for (int r = 0; r < rows; ++r) {
            if (transpose)
                m_entries[static_cast<std::size_t>(c)]->Row()[r] = column[r];
            else
                m_entries[static_cast<std::size_t>(r)]->Row()[c] = column[r];
        }
    }
}

CShellTablePtr CShellTable::CShellTableFromData(CItemOwner* shell, const qorNumber& number, bool transpose,
    std::wstring_view prefix, int startSize, int chunkSize)
{
    try {
        CShellTablePtr table(new CShellTable(shell));
        bool failed = false;
        table->InitFromData(number, transpose, prefix, startSize, chunkSize, failed);
        if (failed)
            return nullptr;
        return table;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CShellTablePtr CShellTable::CShellTableFromTable(CItemOwner* shell, CShellTable& source, int selection,
    bool transpose, std::wstring_view prefix, int startSize, int chunkSize)
{
    try {
        CShellTablePtr table(new CShellTable(shell));
        // Held until the copy is complete, because the selected list keeps plain pointers to the
        // source's entries.
        CShellTableLock hold(source);
        if (startSize < 1)
            startSize = source.m_startSize;
        if (chunkSize < 1)
            chunkSize = source.m_chunkSize;
        std::vector<const CTEntry*> selected;
        // Any other selection leaves the list empty, so only definitions and settings are copied.
        // The entries are read directly, so selection 2 includes untagged ones even while the
        // source is ranged.
        if (selection == 1 || selection == 2) {
            for (const auto& entry : source.m_entries)
                if (selection == 2 || entry->IsTagged())
                    selected.push_back(entry.get());
        }
        const int count = static_cast<int>(selected.size());
        int first = 0;
        // Without a parameter source or a selected entry, transpose is ignored and the copy is
        // straight. With 3 selected entries of 4 fields the result has 4 entries of 3 fields; the
        // source's field definitions and tags are not carried over.
        if (transpose && source.IsParameter() && count > 0) {
            table->InitFields(KIND_EXTENDED | KIND_PARAMETER, count, startSize, chunkSize);
            table->DefineNumberedFields(prefix);
            if (!table->AppendEntries(&first, source.FieldCount()))
                return nullptr;
            for (int j = 0; j < source.FieldCount(); ++j)
                for (int k = 0; k < count; ++k)
                    table->m_entries[static_cast<std::size_t>(j)]->Row()[k]
                        = selected[static_cast<std::size_t>(k)]->Row()[j];
        } else {
            // Calls InitFields rather than InitKind because the source's field count already
            // includes a directory's three fixed fields, which InitKind would add again.
            table->InitFields(source.m_kind, source.FieldCount(), startSize, chunkSize);
            table->m_fields = source.m_fields;
            if (count > 0 && !table->AppendEntries(&first, count))
                return nullptr;
            const int fields = source.FieldCount();
            for (int k = 0; k < count; ++k) {
                const CTEntry& from = *selected[static_cast<std::size_t>(k)];
                CTEntry& to = *table->m_entries[static_cast<std::size_t>(k)];
                if (table->IsParameter()) {
                    std::copy(from.Row(), from.Row() + fields, to.Row());
                } else {
                    for (int f = 0; f < fields; ++f)
                        to.Cell(f) = from.Cell(f);
                }
                // Setting the tag on the entry itself bypasses SetTag, so the tagged count is kept
                // by hand. The copy starts unranged and needs no tag index.
                to.SetTagged(from.IsTagged());
                if (from.IsTagged())
                    ++table->m_taggedCount;
            }
        }
        // Copied last, since InitFields resets these settings in both branches. The ranged switch
        // is not taken over.
        table->m_io = source.m_io;
        table->m_listSeparator = source.m_listSeparator;
        table->m_valueSeparator = source.m_valueSeparator;
        table->m_numberFormat = source.m_numberFormat;
        table->m_integerFormat = source.m_integerFormat;
        table->m_mode = source.m_mode;
        table->m_decimalChar = source.m_decimalChar;
        table->m_changeFlags = CHANGED_ALL;
        return table;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::wstring CShellTable::Describe() const
{
    // Directory and parameter tables also have the extended bit, so they are tested first. The
    // ranged text appears for plain tables only.
    const wchar_t* kindText = L"plain table";
    if (IsDirectory())
        kindText = L"directory table";
    else if (IsParameter())
        kindText = L"parameter table";
    else if (IsExtended())
        kindText = L"extended table";
    else if (m_ranged)
        kindText = L"ranged table";
    return FormatW(
        L"CShellTable %p (%s), usage count %d", static_cast<const void*>(this), kindText, GetShareCount());
}

// Returns all flags that were set, including those it leaves in place: with flags 7 and bits 4 the
// result is 7 and 3 remains.
std::uint32_t CShellTable::TakeChangeFlags(std::uint32_t bits)
{
    const std::uint32_t flags = m_changeFlags;
    m_changeFlags &= bits == 0 ? 0u : ~bits;
    return flags;
}

// Test and change are one atomic step, so a share added by another thread beforehand makes this
// fail with the count untouched. Nothing is deleted here; the count of 0 is what the destructor
// expects.
bool CShellTable::DropSoleShare()
{
    int expected = 1;
    return m_nShare.compare_exchange_strong(expected, 0);
}

long long CShellTable::GetMemorySize(bool byCapacity) const
{
    if (IsPlain())
        return -1;
    const long long slots = byCapacity ? m_capacity : static_cast<long long>(m_entries.size());
    // Two extra values of 8 bytes are counted per row: 100 slots of 4 fields give 100 * 6 * 8 =
    // 4800.
    if (IsParameter())
        return slots * (FieldCount() + 2) * 8;
    // Each slot counts 16 bytes, and the cell contents come on top: 50 slots with two entries,
    // each holding an integer and a number, give 800 + 2 * 12 = 824. Empty cells add nothing.
    long long bytes = slots * 16;
    // Cells are counted for the slots that hold an entry.
    for (const auto& entry : m_entries) {
        for (int f = 0; f < FieldCount(); ++f) {
            const CTCell& cell = entry->Cell(f);
            switch (cell.GetType()) {
            case TFIELD_INTEGER:
                bytes += 4;
                break;
            case TFIELD_NUMBER:
                bytes += 8;
                break;
            case TFIELD_NAME:
            case TFIELD_STRING:
                bytes += static_cast<long long>(cell.GetTextValue()->size());
                break;
            default:
                break;
            }
        }
    }
    return bytes;
}

} // namespace qor
