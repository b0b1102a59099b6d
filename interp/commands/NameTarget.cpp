/*
 * Appends entries to a table and writes each name into the one field chosen at construction;
 * without a table, Clear does nothing.
 */
#include "interp/commands/NameTarget.h"

namespace qor {

CNameTarget::CNameTarget(CShellTable& table, int field)
    : m_table(&table)
    , m_field(field)
{
    m_lock.emplace(table);
}

void CNameTarget::Clear()
{
    if (m_table)
        m_table->TagEntries(-1);
}

bool CNameTarget::Add(std::wstring_view text)
{
    int entry = 0;
    if (!m_table || !m_table->AppendEntries(&entry, 1))
        return false;
    m_table->SetCell(entry, m_field, text);
    return true;
}

} // namespace qor
