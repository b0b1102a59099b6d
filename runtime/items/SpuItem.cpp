/*
 * Releases an SPU item: a unit not yet in state EXIT is refused and stays listed, any other is
 * taken off the list and then deleted.
 */
#include "runtime/items/SpuItem.h"

#include <memory>

#include "base/codes/ErrorCodes.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellItem.h"
#include "runtime/spu/SPUnit.h"

namespace qor {

int ReleaseSpuItem(CItemHost& host, SIdNode* node)
{
    CSPUnit* unit = ItemCast<CSPUnit>(node);
    if (unit && unit->GetState(true) != SPU_STATE_EXIT)
        return kSpuStillActive;
    // Deletes the unit on return, after RemoveItemNode has finished with the node.
    const std::unique_ptr<CSPUnit> owned(unit);
    host.RemoveItemNode(node);
    return 0;
}

} // namespace qor
