// The object of a number item: the numbers a statement's result carries to the next
// statement (EVAL results, attribute queries that give several numbers). The item list owns
// it; the level end after the statement that made it releases it.
//
// The numbers are the item's own, or shared with the item they were read from, which never
// changes them (a column of a VALUE item read again and again while the value stays as it
// was): those are copied only when the item's numbers are to be changed.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "base/number/qorNumber.h"
#include "base/shell/ItemObject.h"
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

    explicit CNumberItem(std::shared_ptr<const qorNumber> shared) noexcept
        : m_shared(std::move(shared))
    {
    }

    // The numbers to change: shared numbers become the item's own copy first.
    qorNumber& GetNumber()
    {
        if (m_shared) {
            m_number = *m_shared;
            m_shared.reset();
        }
        return m_number;
    }
    const qorNumber& GetNumber() const { return m_shared ? *m_shared : m_number; }

private:
    qorNumber m_number;
    std::shared_ptr<const qorNumber> m_shared;
};

// The numbers of a number item's node; null for a null node, a node without object and a node
// of another kind.
inline qorNumber* ItemNumberOf(const SIdNode* node)
{
    CNumberItem* item = ItemCast<CNumberItem>(node);
    return item ? &item->GetNumber() : nullptr;
}

// As ItemNumberOf, to read only: shared numbers stay shared.
inline const qorNumber* ItemNumberViewOf(const SIdNode* node)
{
    const CNumberItem* item = ItemCast<CNumberItem>(node);
    return item ? &item->GetNumber() : nullptr;
}

class CItemHost;

// A new temporary number item of the shell that shares numbers (which nobody changes) with
// whatever they were read from; its name goes to name. False when the item cannot be made.
bool AddSharedNumberItem(CItemHost& host, std::wstring& name, std::shared_ptr<const qorNumber> numbers);

} // namespace qor
