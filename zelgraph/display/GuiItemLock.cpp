/*
 * Holds a shell item's lock for one scope, unlocking at the end only what TryLock obtained.
 */
#include "zelgraph/display/GuiItemLock.h"

#include "runtime/items/ShellItem.h"

namespace qor {

CGuiItemLock::CGuiItemLock(CShellItem* item, std::uint32_t timeoutMs)
    : m_item(item)
    , m_locked(item && item->TryLock(timeoutMs))
{
}

CGuiItemLock::~CGuiItemLock()
{
    if (m_locked)
        m_item->Unlock();
}

} // namespace qor
