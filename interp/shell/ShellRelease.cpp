// The release of items: at the end of a macro level after every statement, and one item at
// a time (DELETE, replaced tables, used number items). One release rule per item kind.
#include <algorithm>

#include "base/ErrorCodes.h"
#include "base/qorNumber.h"
#include "interp/shell/Shell.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/ShellDisplay.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/ShellValue.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/spu/SPUnit.h"

namespace qor {

namespace {

CShellItem* ShellItemOf(const SIdNode* node)
{
    return static_cast<CShellItem*>(node->data);
}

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

// How one item kind lets go of its object. The node is still linked when the rule runs; the
// rule unlinks it (and the nodes that go with it, moving following past them) or refuses
// with a code.
struct CShell::SItemRelease {
    int kind;
    int (*release)(CShell& shell, SIdNode* node, SIdNode*& following);

    // The shell lets go of its share of a shared item, after anyone still working on it has
    // finished; an item that is not ready to go (a conversation that cannot be ended) stays.
    static int Shared(CShell& shell, SIdNode* node, SIdNode*&) { return ReleaseSharedItem(shell, node); }

    // Frames running member functions of the instance forget it; the instance's use of its
    // class ends.
    static int Instance(CShell& shell, SIdNode* node, SIdNode*&)
    {
        auto* instance = static_cast<CShellInstance*>(ShellItemOf(node));
        shell.m_items.Remove(node);
        instance->Lock();
        for (const auto& frame : shell.m_frames)
            if (frame->GetInstance() == instance)
                frame->ClearInstance();
        if (CMacroCode* cls = instance->GetClassCode())
            cls->ChangeUseCount(-1);
        instance->Unlock();
        instance->ReleaseShare();
        return 0;
    }

    static int Number(CShell& shell, SIdNode* node, SIdNode*&)
    {
        std::unique_ptr<qorNumber> number(static_cast<qorNumber*>(shell.m_items.Remove(node)));
        return 0;
    }

    // The item list owns the value: it goes with its item, timer and ports included.
    static int Value(CShell& shell, SIdNode* node, SIdNode*&)
    {
        std::unique_ptr<CShellValue> value(static_cast<CShellValue*>(shell.m_items.Remove(node)));
        return 0;
    }

    // A unit whose thread still runs stays.
    static int Spu(CShell& shell, SIdNode* node, SIdNode*&)
    {
        auto* unit = static_cast<CSPUnit*>(node->data);
        if (unit && unit->GetState(true) != SPU_STATE_EXIT)
            return kSpuStillActive;
        std::unique_ptr<CSPUnit> owned(static_cast<CSPUnit*>(shell.m_items.Remove(node)));
        return 0;
    }

    // When no other MENU item of the shell has a dialog on the same display, the dialog of a
    // display with graphs is closed, and a display that exists only for the dialog ends with
    // its DISPLAY item.
    static int Menu(CShell& shell, SIdNode* node, SIdNode*& following)
    {
        const auto* dialog = static_cast<const CSPDialog*>(node->data);
        shell.m_items.Remove(node);
        CSPDisplay* display = dialog ? dialog->GetDisplay() : nullptr;
        if (!display)
            return 0;
        for (SIdNode* menu = shell.NextItemOfKind(nullptr, ITEM_MENU); menu;
             menu = shell.NextItemOfKind(menu, ITEM_MENU)) {
            const auto* other = static_cast<const CSPDialog*>(menu->data);
            if (other && other->GetDisplay() == display)
                return 0;
        }
        if (!HostsDialog(*display)) {
            constexpr int kForce = 1;
            constexpr int kDialogHidden = 1;
            CShellDisplay(display).SetDialogState(kForce, kDialogHidden);
            return 0;
        }
        SIdNode* displayNode = shell.m_items.FindByData(display);
        const SItemKind* row = FindItemKind(ITEM_DISPLAY);
        if (displayNode && ItemKindOf(displayNode->value) == ITEM_DISPLAY && row && row->release) {
            shell.m_releaseFollowing = &following;
            row->release(shell, displayNode);
            shell.m_releaseFollowing = nullptr;
        }
        return 0;
    }

    // Kinds whose objects belong to their window or signal subsystems: the shell only
    // forgets them.
    static int Forget(CShell& shell, SIdNode* node, SIdNode*&)
    {
        shell.m_items.Remove(node);
        return 0;
    }
};

bool CShell::ReleaseItem(SIdNode* node, bool soft, int* code, SIdNode*& following)
{
    static const SItemRelease kRules[] = {
        { ITEM_TABLE, &SItemRelease::Shared },
        { ITEM_FILE, &SItemRelease::Shared },
        { ITEM_MENU, &SItemRelease::Menu },
        { ITEM_VALUE, &SItemRelease::Value },
        { ITEM_SPU, &SItemRelease::Spu },
        { ITEM_DISPLAY, &SItemRelease::Forget },
        { ITEM_GRAPH, &SItemRelease::Forget },
        { ITEM_WAVE, &SItemRelease::Shared },
        { ITEM_INSTANCE, &SItemRelease::Instance },
        { ITEM_DDECONV, &SItemRelease::Shared },
        { ITEM_IP, &SItemRelease::Shared },
        { ITEM_DCOM, &SItemRelease::Shared },
        { ITEM_NUMBER, &SItemRelease::Number },
    };
    const int softBit = soft ? kWarningBit : 0;
    if ((node->value & ITEM_GUARDIAN) && ItemLevelOf(node->value) >= m_depth) {
        for (SIdNode* other = m_items.GetHead(); other; other = other->next) {
            other->value &= ~ITEM_GUARD_BITS;
            NoteItemWordChanged(other->value);
        }
    }
    int result = 0;
    if (node->value & (ITEM_GUARDED | ITEM_PROTECTED)) {
        result = kItemProtected;
    } else {
        const int kind = ItemKindOf(node->value);
        const SItemKind* row = FindItemKind(kind);
        if (row && row->release) {
            m_releaseFollowing = &following;
            result = row->release(*this, node);
            m_releaseFollowing = nullptr;
        } else {
            for (const SItemRelease& rule : kRules) {
                if (rule.kind == kind) {
                    result = rule.release(*this, node, following);
                    break;
                }
            }
        }
    }
    if (result != 0) {
        if (code)
            *code = result | softBit;
        return false;
    }
    return true;
}

bool CShell::ReleaseLevelItems(int* code, bool soft, SIdNode* node, SIdNode** next, bool local)
{
    if (node) {
        SIdNode* following = node->next;
        const void* object = node->data;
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
        m_debug->OnItemReleased(node->data);
    m_items.Remove(node);
}

void CShell::NoteItemWordChanged(std::uint32_t word)
{
    m_levelReleaseBound = std::max(m_levelReleaseBound, ReleaseLevelOf(word));
}

} // namespace qor
