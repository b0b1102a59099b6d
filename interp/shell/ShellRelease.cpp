// The release of items: at the end of a macro level after every statement, and one item at
// a time (DELETE, replaced tables, used number items), each by the release of its kind's row.
#include <algorithm>

#include "base/codes/ErrorCodes.h"
#include "interp/shell/Shell.h"
#include "runtime/items/ItemKind.h"

namespace qor {

namespace {

// The highest depth at whose level end the item with this word is released: number and
// local items at their level or shallower, temporary items above their level; -1 for items
// a level end keeps (guarded, protected, or none of these).
int ReleaseLevelOf(std::uint32_t word)
{
    if (word & (ITEM_GUARDED | ITEM_PROTECTED))
        return -1;
    const int level = ItemLevelOf(word);
    if (ItemKindOf(word) == ITEM_NUMBER || (word & ITEM_LOCAL))
        return level;
    return (word & ITEM_TEMPORARY) ? level - 1 : -1;
}

} // namespace

void CShell::ForgetInstance(const CShellInstance* instance)
{
    for (const auto& frame : m_frames)
        if (frame->GetInstance() == instance)
            frame->ClearInstance();
}

bool CShell::ReleaseItem(SIdNode* node, bool soft, int* code, SIdNode*& following)
{
    const int softBit = soft ? kWarningBit : 0;
    if ((node->value & ITEM_GUARDIAN) && ItemLevelOf(node->value) >= m_depth) {
        const CriticalSectionLock hold(m_itemsLock);
        for (SIdNode* other = m_items.GetHead(); other; other = other->next) {
            other->value &= ~ITEM_GUARD_BITS;
            NoteItemWordChanged(other->value);
        }
    }
    int result = 0;
    if (node->value & (ITEM_GUARDED | ITEM_PROTECTED)) {
        result = kItemProtected;
    } else if (const SItemKind* row = FindItemKind(ItemKindOf(node->value)); row && row->release) {
        m_releaseFollowing = &following;
        result = row->release(*this, node);
        m_releaseFollowing = nullptr;
    } else {
        // A kind without a row: the shell only forgets the item.
        UnlinkItem(node);
    }
    if (result != 0) {
        // Only the protection refusal has a soft variant; a unit that still runs, a wave
        // whose stream is in use and a conversation that does not end stay errors.
        if (code)
            *code = result == kItemProtected ? result | softBit : result;
        return false;
    }
    return true;
}

bool CShell::ReleaseLevelItems(int* code, bool soft, SIdNode* node, SIdNode** next, bool local)
{
    if (node) {
        SIdNode* following = node->next;
        const CItemObject* object = ItemObjectOf(node);
        if (m_debug)
            m_debug->OnItemAccess(*node, kWatchDelete, nullptr);
        const bool released = ReleaseItem(node, soft, code, following);
        if (m_debug) {
            if (released)
                m_debug->OnItemReleased(object);
            else
                m_debug->OnItemAccess(*node, kWatchFailure, nullptr);
        }
        if (next)
            *next = following;
        return released;
    }
    if (m_levelReleaseBound < m_depth)
        return false;
    // The bound is made anew from the items that stay; words changed by the releases
    // themselves raise it through NoteItemWordChanged.
    m_levelReleaseBound = -1;
    int bound = -1;
    bool any = false;
    SIdNode* item = m_items.GetHead();
    while (item) {
        SIdNode* following = item->next;
        const std::uint32_t word = item->value;
        if (!(word & (ITEM_GUARDED | ITEM_PROTECTED))) {
            const int level = ItemLevelOf(word);
            const bool release = (ItemKindOf(word) == ITEM_NUMBER && level >= m_depth)
                || ((word & ITEM_TEMPORARY) && level > m_depth)
                || (local && (word & ITEM_LOCAL) && level >= m_depth);
            if (release && ReleaseItem(item, false, nullptr, following)) {
                any = true;
                item = following;
                continue;
            }
        }
        bound = std::max(bound, ReleaseLevelOf(word));
        item = following;
    }
    m_levelReleaseBound = std::max(m_levelReleaseBound, bound);
    return any;
}

void CShell::RemoveItemNode(SIdNode* node)
{
    if (m_releaseFollowing && *m_releaseFollowing == node)
        *m_releaseFollowing = node->next;
    if (m_debug)
        m_debug->OnItemReleased(ItemObjectOf(node));
    UnlinkItem(node);
}

void CShell::NoteItemWordChanged(std::uint32_t word)
{
    m_levelReleaseBound = std::max(m_levelReleaseBound, ReleaseLevelOf(word));
}

} // namespace qor
