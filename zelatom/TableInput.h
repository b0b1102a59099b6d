// Extended TABLE items named at an atom's input: found in the owning shell and held by a share
// for as long as the holder lives.
#pragma once

#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPAtom.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomItems.h"

namespace qor {

// The extended TABLE item named by the text at input i of atom (1-based) with a share taken
// (held by the returned CItemShare), or an empty share.
inline CItemShare FindExtendedTable(const CSPAtom& atom, int i)
{
    CSPIn* input = atom.GetInput(i);
    const CSPData* value = input ? input->GetData() : nullptr;
    CSPUnit* owner = atom.GetOwner();
    if (!value || value->GetType() != SPDATA_STRING || !owner)
        return {};
    auto* table = FindUnitItem<CShellTable>(owner, value->GetString());
    if (!table || !table->IsExtended())
        return {};
    table->AddShare();
    return CItemShare(table);
}

inline CShellTable* TableOf(const CItemShare& share)
{
    return static_cast<CShellTable*>(share.Get());
}

} // namespace qor
