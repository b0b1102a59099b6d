// The attribute queries and the description of TABLE items. Each holds the table's lock
// while it reads. Shell thread.
#pragma once

#include <span>
#include <string>

namespace qor {

class CItemHost;
class CShellTable;

// With words (never empty) the attribute's text, with null words the item's description; an
// unknown attribute leaves text empty. Rows and columns of numbers come back as the name of
// a new number item of host.
void GetTableAttribute(
    CItemHost& host, std::wstring& text, const std::span<const std::wstring>* words, CShellTable& table);
// AddNumberItem of the numbers of the table's addressable entries: all (row and field -1),
// one entry (field -1), one field (row -1) or one cell. False when there are none.
bool AddNumberItemFromTable(CItemHost& host, std::wstring& name, CShellTable& table, int row, int field);

} // namespace qor
