// The object of a number item: the numbers a statement's result carries to the next
// statement (EVAL results, attribute queries that give several numbers). The item list owns
// it; the level end after the statement that made it releases it.
#pragma once

#include <utility>

#include "base/ItemObject.h"
#include "base/qorNumber.h"
#include "runtime/items/ShellItem.h"

namespace qor {

class CNumberItem final : public CItemObject {
public:
    // The item kind of these objects (ItemCast).
    static constexpr int kItemKind = ITEM_NUMBER;

    explicit CNumberItem(qorNumber&& number) noexcept
        : m_number(std::move(number))
    {
    }

    qorNumber& GetNumber() { return m_number; }
    const qorNumber& GetNumber() const { return m_number; }

private:
    qorNumber m_number;
};

// The numbers of a number item's node; null for a null node, a node without object and a node
// of another kind.
inline qorNumber* ItemNumberOf(const SIdNode* node)
{
    CNumberItem* item = ItemCast<CNumberItem>(node);
    return item ? &item->GetNumber() : nullptr;
}

} // namespace qor
