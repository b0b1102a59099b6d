// CShellTable: the item lock with the saved view. A script that locks a table with a saved
// view may tag, sort, range and search freely; the outermost unlock puts tags, order, range
// and mode back, while cell values written meanwhile stay.
#include "runtime/items/ShellTable.h"

#include <new>
#include <unordered_map>

namespace qor {

int CShellTable::Lock(bool saveView)
{
    const int count = CShellItem::Lock();
    if (saveView && count == 1)
        TakeSavedView();
    return count;
}

bool CShellTable::TryLock(std::uint32_t timeoutMs, bool saveView)
{
    if (!CShellItem::TryLock(timeoutMs))
        return false;
    if (saveView && m_lockCount.load() == 1)
        TakeSavedView();
    return true;
}

void CShellTable::Unlock()
{
    // Only the holder's outermost unlock restores; a stray unlock from another thread is
    // reported by the base and must not touch the holder's view.
    if (m_savedView && m_lockCount.load() == 1 && m_mutex->IsHeldByCurrentThread())
        RestoreSavedView();
    CShellItem::Unlock();
}

void CShellTable::TakeSavedView()
{
    try {
        auto view = std::make_unique<CTSavedView>();
        view->mode = m_mode;
        view->ranged = m_ranged;
        view->entryCount = static_cast<int>(m_entries.size());
        view->taggedCount = m_taggedCount;
        view->tags.reserve(m_entries.size());
        view->order.reserve(m_entries.size());
        for (const auto& entry : m_entries) {
            view->tags.push_back(entry->IsTagged() ? 1 : 0);
            view->order.push_back(entry.get());
        }
        m_savedView = std::move(view);
    } catch (const std::bad_alloc&) {
        // Without storage for the snapshot the lock is an ordinary one.
        m_savedView.reset();
    }
}

void CShellTable::RestoreSavedView()
{
    std::unique_ptr<CTSavedView> view = std::move(m_savedView);
    m_mode = view->mode;
    m_ranged = view->ranged;
    // Appends and deletions are refused while the view exists, so the saved entries are
    // the present ones; the check keeps every entry should that ever not hold.
    if (static_cast<int>(m_entries.size()) == view->entryCount) {
        try {
            std::unordered_map<const CTEntry*, std::size_t> position;
            position.reserve(m_entries.size());
            for (std::size_t e = 0; e < m_entries.size(); ++e)
                position.emplace(m_entries[e].get(), e);
            std::vector<std::size_t> from;
            from.reserve(m_entries.size());
            for (const CTEntry* entry : view->order) {
                auto found = position.find(entry);
                if (found == position.end())
                    break;
                from.push_back(found->second);
                position.erase(found);
            }
            if (from.size() == m_entries.size()) {
                std::vector<std::unique_ptr<CTEntry>> order(m_entries.size());
                for (std::size_t e = 0; e < order.size(); ++e) {
                    order[e] = std::move(m_entries[from[e]]);
                    order[e]->SetTagged(view->tags[e] != 0);
                }
                m_entries = std::move(order);
                m_taggedCount = view->taggedCount;
            }
        } catch (const std::bad_alloc&) {
            // Order and tags stay as they are.
        }
    }
    RebuildTagIndex();
    MarkChanged(CHANGED_TAGS);
}

} // namespace qor
