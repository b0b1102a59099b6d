// CShellTable: tables from port values and assignments of port values.
#include "runtime/items/ShellTable.h"

#include <new>

#include "base/codes/ErrorCodes.h"
#include "base/text/TextUtils.h"
#include "runtime/spu/SPData.h"

namespace qor {

// Turns a port value into a new table, or assigns it to an existing one. Numeric data goes to
// CShellTableFromData, with its row count as start size when none is given. Other data makes a
// one-field table: null text leaves it without entries, empty text gives one entry with an unset
// cell, and longer text fills that cell. Failed allocation here yields a null pointer.
CShellTablePtr CShellTable::CShellTableFromItem(CItemOwner* shell, const CSPData& data, bool transpose,
    std::wstring_view prefix, int startSize, int chunkSize)
{
    if (const qorNumber* number = data.GetNumeric()) {
        if (startSize < 1)
            startSize = number->GetRows();
        return CShellTableFromData(shell, *number, transpose, prefix, startSize, chunkSize);
    }
    try {
        const wchar_t* text = data.GetString();
        if (startSize < 1 && text)
            startSize = 1;
        CShellTablePtr table(new CShellTable(shell, 1, 0, startSize, chunkSize));
        // The one STRING field takes the prefix as its name when that is a valid name.
        if (IsValidName(prefix, false))
            table->m_fields[0].name.assign(prefix);
        if (text) {
            int first = 0;
            if (!table->AppendEntries(&first, 1))
                return nullptr;
            if (*text)
                table->m_entries[0]->Cell(0).SetText(TFIELD_STRING, text);
        }
        return table;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Only numeric data can be assigned; text returns kTypeMismatch before the table is touched.
// Otherwise the result is AssignVector's.
int CShellTable::AssignFromData(std::span<const std::wstring> indices, const CSPData& data)
{
    const qorNumber* number = data.GetNumeric();
    if (!number)
        return kTypeMismatch;
    return AssignVector(indices, *number);
}

} // namespace qor
