/*
 * Resolves the shell items that an atom's inputs name. A text value passes through FindNamedItem
 * and FindUnitItem to FindUnitItemObject, which asks the unit; a missing owner or a value that is
 * not text gives null before that. The kind check there is what allows the cast to T.
 */
#include "zelatom/AtomItems.h"

#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPUnit.h"
#include "sound/wave/ShellWave.h"

namespace qor {

namespace {

// The item of owner's shell that a text value names as its item class T, or null.
template <class T> T* FindNamedItem(const CSPUnit* owner, const CSPData* value)
{
    if (!value || value->GetType() != SPDATA_STRING)
        return nullptr;
    return FindUnitItem<T>(owner, value->GetString());
}

} // namespace

CItemObject* FindUnitItemObject(const CSPUnit* owner, std::wstring_view name, int kind)
{
    return owner ? owner->FindShellItem(name, kind) : nullptr;
}

CShellTable* FindTable(const CSPUnit* owner, const CSPData* value)
{
    return FindNamedItem<CShellTable>(owner, value);
}

CShellTable* FindExtendedTable(const CSPUnit* owner, const CSPData* value)
{
    CShellTable* table = FindTable(owner, value);
    return table && table->IsExtended() ? table : nullptr;
}

CShellWave* FindWave(const CSPUnit* owner, const CSPData* value)
{
    return FindNamedItem<CShellWave>(owner, value);
}

CItemShare ShareItem(CShellItem* item)
{
    if (!item)
        return CItemShare();
    // The share is counted before the holder is built around the pointer.
    item->AddShare();
    return CItemShare(item);
}

} // namespace qor
