// CShellTable: addressing under the ranged view, tags of entries, and the tag index.
#include "base/codes/ErrorCodes.h"
#include "runtime/items/ShellTable.h"

namespace qor {

CTEntry* CShellTable::GetEntry(int entry)
{
    Touch();
    // The cast to const selects the other overload; without it this function would call itself
    // endlessly.
    return const_cast<CTEntry*>(static_cast<const CShellTable*>(this)->GetEntry(entry));
}

// Takes an entry number, not a visible index. Under the ranged view an untagged entry gives null
// just like a number out of range, and the callers here rely on that.
const CTEntry* CShellTable::GetEntry(int entry) const
{
    if (entry < 0 || entry >= static_cast<int>(m_entries.size()))
        return nullptr;
    const CTEntry* found = m_entries[static_cast<std::size_t>(entry)].get();
    if (m_ranged && !found->IsTagged())
        return nullptr;
    return found;
}

// Turns a visible index into an entry number. With entries 1 and 4 of five tagged and the ranged
// view on, index 0 gives 1 and index 1 gives 4; without the view both are the same.
bool CShellTable::MapIndex(int& entry, int index) const
{
    if (index < 0 || index >= GetNumEntries())
        return false;
    if (!m_ranged) {
        entry = index;
        return true;
    }
    if (index >= static_cast<int>(m_tagIndex.size()))
        return false;
    entry = m_tagIndex[static_cast<std::size_t>(index)];
    return true;
}

// Steps to the next visible entry; a negative start begins at entry 0. With entries 1 and 4 of
// five tagged under the ranged view, -1 leads to 1, then 4, then false with entry set to 5.
bool CShellTable::NextEntry(int& entry) const
{
    const int count = static_cast<int>(m_entries.size());
    // A start at or past the end leaves nothing to visit; it is not stepped, so it cannot wrap.
    entry = entry < 0 ? 0 : entry >= count ? count : entry + 1;
    while (entry < count && m_ranged && !m_entries[static_cast<std::size_t>(entry)]->IsTagged())
        ++entry;
    if (entry >= count) {
        entry = count;
        return false;
    }
    return true;
}

bool CShellTable::GetTag(int entry, bool& tag) const
{
    const CTEntry* found = GetEntry(entry);
    if (!found)
        return false;
    tag = found->IsTagged();
    return true;
}

bool CShellTable::IsTagged(int entry) const
{
    const CTEntry* found = GetEntry(entry);
    return found && found->IsTagged();
}

// A negative value only checks that the entry can be reached. Under the ranged view, clearing a
// tag takes the entry out of reach of further calls.
bool CShellTable::SetTag(int entry, int value, int* code)
{
    CTEntry* found = GetEntry(entry);
    if (!found) {
        if (code)
            *code = kEntryOutOfRange;
        return false;
    }
    if (value < 0)
        return true;
    const bool tag = value > 0;
    if (tag != found->IsTagged()) {
        found->SetTagged(tag);
        // Adjusted here because RebuildTagIndex recounts only under the ranged view.
        m_taggedCount += tag ? 1 : -1;
        RebuildTagIndex();
        MarkChanged(CHANGED_TAGS);
    }
    return true;
}

// A negative argument keeps the setting but still rebuilds the index and marks the tags changed.
void CShellTable::SetRanged(int on)
{
    if (on >= 0)
        m_ranged = on != 0;
    RebuildTagIndex();
    MarkChanged(CHANGED_TAGS);
}

// Lists the tagged entry numbers in ascending order, which MapIndex depends on. It must run after
// each change of tags, entries or view; without the ranged view the list stays empty.
void CShellTable::RebuildTagIndex()
{
    Touch();
    m_tagIndex.clear();
    if (!m_ranged)
        return;
    m_tagIndex.reserve(m_entries.size());
    for (std::size_t e = 0; e < m_entries.size(); ++e)
        if (m_entries[e]->IsTagged())
            m_tagIndex.push_back(static_cast<int>(e));
    m_taggedCount = static_cast<int>(m_tagIndex.size());
}

int CShellTable::TagEntries(int mode)
{
    switch (mode) {
    case -1: {
        if (m_savedView)
            return -1;
        if (m_ranged) {
            // The predicate also hands a parameter entry's row to m_freeRows, which has to happen
            // before the entry is destroyed. Only untagged entries remain, hence the count of 0
            // below.
            std::erase_if(m_entries, [this](const std::unique_ptr<CTEntry>& entry) {
                if (!entry->IsTagged())
                    return false;
                if (IsParameter())
                    m_freeRows.push_back(entry->Row());
                return true;
            });
            m_taggedCount = 0;
        } else {
            if (IsParameter())
                for (auto& entry : m_entries)
                    m_freeRows.push_back(entry->Row());
            m_entries.clear();
        }
        if (m_entries.empty())
            ReleaseStorage();
        RebuildTagIndex();
        MarkChanged(CHANGED_TAGS | CHANGED_ENTRIES);
        break;
    }
    case 0:
    case 1:
    case 2:
        for (auto& entry : m_entries)
            entry->SetTagged(mode == 2 ? !entry->IsTagged() : mode == 1);
        // Inverting uses the count from before the change: 2 tagged of 5 become 3.
        m_taggedCount = mode == 0 ? 0
            : mode == 1           ? static_cast<int>(m_entries.size())
                                  : static_cast<int>(m_entries.size()) - m_taggedCount;
        RebuildTagIndex();
        MarkChanged(CHANGED_TAGS);
        break;
    default:
        break;
    }
    return m_taggedCount;
}

} // namespace qor
