// The row of number items: they have no keyword of NEW, no command and no attributes; the item
// list owns their numbers. And the number items that share the numbers they were read from.
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKindRows.h"
#include "runtime/items/NumberItem.h"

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

bool AddSharedNumberItem(CItemHost& host, std::wstring& name, std::shared_ptr<const qorNumber> numbers)
{
    if (!numbers || !host.MakeItemName(nullptr, name, ITEM_NUMBER))
        return false;
    auto item = std::make_unique<CNumberItem>(std::move(numbers));
    if (!host.AddItem(name, item.get(), MakeItemWord(ITEM_NUMBER, host.GetDepth(), ITEM_TEMPORARY)))
        return false;
    item.release();
    return true;
}

} // namespace qor
