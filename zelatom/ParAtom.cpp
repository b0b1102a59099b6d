/*
 * Gives an atom a table to log numbers into: BindTable finds and checks the table, fixes the first
 * column and sets the row counter to 0, then each successful WriteRow fills one row and advances
 * the counter.
 */
#include "zelatom/ParAtom.h"

#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"
#include "zelatom/AtomItems.h"

namespace qor {

bool CSPAtomPAR::BindTable(int tableInput, int colInput, int columns)
{
    // Callers count inputs from 0, InputData and GetInput from 1.
    const CSPData* value = InputData(tableInput + 1);
    if (!value)
        return false;
    if (value->IsEmpty())
        return true;
    CShellTable* table = FindExtendedTable(GetOwner(), value);
    if (!table)
        return false;
    int first = 0;
    const int fields = table->GetNumFields(false);
    if (colInput >= 0) {
        CSPIn* col = GetInput(colInput + 1);
        if (!col || !col->GetIntParam(first, 0) || first < 0 || first >= fields)
            return false;
    }
    if (columns < 1 || !table->AreNumericFields(first, columns))
        return false;
    m_share = ShareItem(table);
    m_pTable = table;
    m_nColumns = columns;
    m_nFirstColumn = first;
    m_nRow = 0;
    return true;
}

bool CSPAtomPAR::WriteRow(std::span<const double> values)
{
    if (!m_pTable)
        return true;
    bool ok = true;
    {
        CShellTableLock lock(*m_pTable);
        // Existing entries are overwritten before the table grows: with 3 entries, rows 0 to 2
        // reuse them and row 3 is appended, and its index must equal the counter.
        if (m_nRow >= m_pTable->GetNumEntries()) {
            int first = -1;
            ok = m_pTable->AppendEntries(&first, 1) && first == m_nRow;
        }
        const int fields = m_pTable->GetNumFields(false);
        int field = m_nFirstColumn;
        for (std::size_t i = 0; ok && i < values.size(); ++i, ++field) {
            while (field < fields && !m_pTable->AreNumericFields(field, 1))
                ++field;
            ok = m_pTable->SetNumber(m_nRow, field, values[i]);
        }
    }
    // The counter has not moved yet, so the text names the failed row.
    if (!ok)
        return Fail(FormatW(L"atom %s, failed to write table row %d", AtomName(), m_nRow));
    ++m_nRow;
    return true;
}

} // namespace qor
