// The row of number items: they have no keyword of NEW, no command and no attributes; the item
// list owns their numbers.
#include "runtime/items/ItemKindRows.h"

namespace qor {

SItemKind NumberItemKind()
{
    return {
        .kind = ITEM_NUMBER,
        .namePrefix = L"N",
        .flags = kItemOwned,
        .release = &ReleaseOwnedItem,
    };
}

} // namespace qor
