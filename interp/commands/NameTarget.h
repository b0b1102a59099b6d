// The table into which LIST and QORCONSTANTS write the names they list, one new entry per
// name; the table is locked for as long as the target lives.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/items/ShellTable.h"

namespace qor {

class CNameTarget {
public:
    // No table: every Add fails and nothing is written.
    CNameTarget() = default;
    CNameTarget(CShellTable& table, int field);
    CNameTarget(const CNameTarget&) = delete;
    CNameTarget& operator=(const CNameTarget&) = delete;

    bool HasTable() const { return m_table != nullptr; }
    CShellTable* Table() const { return m_table; }
    // Deletes every entry of the table (the names written before the call stay deleted too).
    void Clear();
    // A new entry holding text in the target field; false without a table or when the table
    // cannot grow.
    bool Add(std::wstring_view text);

private:
    CShellTable* m_table = nullptr;
    int m_field = 0;
    std::optional<CShellTableLock> m_lock;
};

} // namespace qor
