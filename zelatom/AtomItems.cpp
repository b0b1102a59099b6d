#include "zelatom/AtomItems.h"

#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPUnit.h"
#include "sound/ShellWave.h"

namespace qor {

namespace {

CShellItem* FindItem(const CSPUnit* owner, const CSPData* value, int kind)
{
    if (!owner || !value || value->GetType() != SPDATA_STRING)
        return nullptr;
    return static_cast<CShellItem*>(owner->FindShellItem(value->GetString(), kind));
}

} // namespace

CShellTable* FindTable(const CSPUnit* owner, const CSPData* value)
{
    return dynamic_cast<CShellTable*>(FindItem(owner, value, ITEM_TABLE));
}

CShellTable* FindExtendedTable(const CSPUnit* owner, const CSPData* value)
{
    CShellTable* table = FindTable(owner, value);
    return table && table->IsExtended() ? table : nullptr;
}

CShellWave* FindWave(const CSPUnit* owner, const CSPData* value)
{
    return dynamic_cast<CShellWave*>(FindItem(owner, value, ITEM_WAVE));
}

CItemShare ShareItem(CShellItem* item)
{
    if (!item)
        return CItemShare();
    item->AddShare();
    return CItemShare(item);
}

} // namespace qor
