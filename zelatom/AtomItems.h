// Shell items as atoms use them: the extended table or WAVE item that an input names, and the
// share an atom holds of an item so that a script's DELETE cannot free it while the unit
// exists. Called from Prepare (the shell's thread, which builds the unit).
#pragma once

#include <string_view>

#include "runtime/items/ShellItem.h"

namespace qor {

class CSPData;
class CSPUnit;
class CShellTable;
class CShellWave;

// The object of owner's item of that name and kind, or null.
CItemObject* FindUnitItemObject(const CSPUnit* owner, std::wstring_view name, int kind);
// The item of that name in owner's shell as its item class T (whose kind is T::kItemKind), or
// null (no owner, no such item, or one of another kind).
template <class T> T* FindUnitItem(const CSPUnit* owner, std::wstring_view name)
{
    return static_cast<T*>(FindUnitItemObject(owner, name, T::kItemKind));
}

// The extended TABLE item of owner's shell that the text value names; null for another
// type, an unknown name or a plain table.
CShellTable* FindExtendedTable(const CSPUnit* owner, const CSPData* value);
// Any TABLE item of that name (plain or extended), or null.
CShellTable* FindTable(const CSPUnit* owner, const CSPData* value);
// The WAVE item the text value names, or null.
CShellWave* FindWave(const CSPUnit* owner, const CSPData* value);
// One more share of item, held by the result.
CItemShare ShareItem(CShellItem* item);

} // namespace qor
