// CShellTable: numeric rows and columns, and the numeric assignments of the interpreter.
#include "runtime/items/ShellTable.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/number/qorNumber.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

// An assignment index that must be an entry number: an integer of at least 0.
bool ReadEntryIndex(const std::wstring& text, int& index)
{
    return EvaluateInteger(text, index, nullptr) && index >= 0;
}

// The numeric value of a cell for rows and columns; empty and text cells give 0.
double CellValue(const CTEntry& entry, int field)
{
    if (entry.IsRow())
        return entry.Row()[field];
    const CTCell& cell = entry.Cell(field);
    if (cell.GetType() == TFIELD_INTEGER)
        return cell.GetIntegerValue();
    if (cell.GetType() == TFIELD_NUMBER)
        return cell.GetNumberValue();
    return 0;
}

} // namespace

// Fills values in the order of the visible entries: k goes through MapIndex, so under the ranged
// view only tagged entries are read. Nothing is written for an undefined or non-numeric field, and
// elements past the entry count keep what the caller had in them.
void CShellTable::GetColumn(int field, double* values, int length) const
{
    const CTField* definition = GetField(field);
    if (!values || !definition || !IsNumericFieldType(definition->type))
        return;
    const int count = std::min(length, GetNumEntries());
    for (int k = 0; k < count; ++k) {
        int entry = 0;
        if (MapIndex(entry, k))
            values[k] = CellValue(*m_entries[static_cast<std::size_t>(entry)], field);
    }
}

// The index counts visible entries, as in GetColumn. Undefined and non-numeric fields give 0 here,
// so each element below the smaller of length and the field count is set. On false, values is
// untouched.
bool CShellTable::GetRow(int index, double* values, int length) const
{
    int entry = 0;
    if (!values || !MapIndex(entry, index))
        return false;
    const CTEntry& found = *m_entries[static_cast<std::size_t>(entry)];
    const int count = std::min(length, FieldCount());
    for (int f = 0; f < count; ++f) {
        const CTField* definition = GetField(f);
        values[f] = definition && IsNumericFieldType(definition->type) ? CellValue(found, f) : 0.0;
    }
    return true;
}

// The writing counterpart of GetColumn, with the same mapping of k to entries. An undefined or
// non-numeric field is passed over without a report.
void CShellTable::setCol(int field, const double* values, int length)
{
    if (m_capacity == 0) {
        ReportRuntimeError(
            FormatW(L"Internal error: m_pEntry == NULL, CShellTable::setCol( %d, 0x%p, %d ). %s", field,
                static_cast<const void*>(values), length, kRuntimeErrorSuppressSentence));
        return;
    }
    const CTField* definition = GetField(field);
    if (!values || !definition || !IsNumericFieldType(definition->type))
        return;
    const int count = std::min(length, GetNumEntries());
    for (int k = 0; k < count; ++k) {
        int entry = 0;
        if (MapIndex(entry, k))
            StoreNumber(*m_entries[static_cast<std::size_t>(entry)], *definition, field, values[k]);
    }
    if (count > 0)
        MarkChanged(CHANGED_ENTRIES);
}

// False only when the index reaches no visible entry; null values change nothing and still return
// true.
bool CShellTable::setRow(int index, const double* values, int length)
{
    int entry = 0;
    if (!MapIndex(entry, index))
        return false;
    CTEntry& found = *m_entries[static_cast<std::size_t>(entry)];
    const int count = values ? std::min(length, FieldCount()) : 0;
    for (int f = 0; f < count; ++f) {
        const CTField* definition = GetField(f);
        // A row takes the number directly, so the integer rule is applied here: -2.7 in an integer
        // field becomes -2. Other entries go through StoreNumber, and their text and undefined
        // fields are skipped.
        if (found.IsRow())
            found.Row()[f]
                = definition && definition->type == TFIELD_INTEGER ? std::trunc(values[f]) : values[f];
        else if (definition && IsNumericFieldType(definition->type))
            StoreNumber(found, *definition, f, values[f]);
    }
    if (count > 0)
        MarkChanged(CHANGED_ENTRIES);
    return true;
}

// The index words choose the target: "*" with a field writes a column, an entry number with a
// field writes one cell, and an entry number alone or followed by "*" writes a row. Returns 0 or a
// code. An invalid number counts as 0 elements.
int CShellTable::AssignVector(std::span<const std::wstring> indices, const qorNumber& value)
{
    // The first column, the vector or the scalar; r elements.
    const int rows = value.IsValid() ? value.GetRows() : 0;
    const double* elements = rows > 0 ? value.GetColumnData(0) : nullptr;
    if (indices.size() >= 2 && indices[1] != L"*") {
        const int field = FindFieldText(indices[1]);
        if (field < 0)
            return kNoSuchField;
        if (indices[0] == L"*") {
            if (!AppendToReach(rows))
                return kBadTableIndex;
            setCol(field, elements, rows);
            // setCol gives no result when it skips a non-numeric field, so the refusal has to be
            // worked out here.
            if (!IsNumericFieldType(GetField(field)->type))
                return kNumericFieldExpected;
            // A ranged table keeps appended entries out of reach: the elements beyond its
            // tagged entries were not stored.
            if (GetNumEntries() < rows)
                return kEntryOutOfRange;
        } else {
            int index = 0;
            // Exactly one element is demanded before anything else, so elements[0] below exists.
            if (rows != 1 || !ReadEntryIndex(indices[0], index))
                return kBadTableIndex;
            // AppendToReach is given a count, not an index: index 7 asks for 8 entries. INT_MAX is
            // refused first because adding 1 to it would overflow.
            if (index >= GetNumEntries() && (index == INT_MAX || !AppendToReach(index + 1)))
                return kBadTableIndex;
            int entry = 0;
            // SetNumber is given an entry number, not a visible index, so the index is mapped, and
            // only after the append.
            if (!MapIndex(entry, index))
                return kEntryOutOfRange;
            int code = 0;
            if (!SetNumber(entry, field, elements[0], &code))
                return code;
        }
    } else {
        int index = 0;
        if (indices.empty() || !ReadEntryIndex(indices[0], index))
            return kBadTableIndex;
        if (index >= GetNumEntries() && (index == INT_MAX || !AppendToReach(index + 1)))
            return kBadTableIndex;
        // A vector shorter than the row leaves the remaining fields alone: three elements reach
        // fields 0 to 2 at most.
        if (!setRow(index, elements, rows))
            return kEntryOutOfRange;
    }
    MarkChanged(CHANGED_ENTRIES);
    return 0;
}

// Converts the source to a number first and assigns that through AssignVector. A source that
// cannot be converted gives kTypeMismatch before this table is written.
int CShellTable::AssignFromTable(std::span<const std::wstring> indices, CShellTable& source)
{
    qorNumber number;
    bool converted = false;
    if (&source == this) {
        CShellTableNumbers numbers(source);
        converted = number.FromTable(numbers, -1, -1);
    } else {
        // The lock ends with this block, so it no longer holds the source while AssignVector
        // writes to this table.
        CShellTableLock hold(source);
        CShellTableNumbers numbers(source);
        converted = number.FromTable(numbers, -1, -1);
    }
    if (!converted)
        return kTypeMismatch;
    return AssignVector(indices, number);
}

} // namespace qor
