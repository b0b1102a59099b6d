// CShellTable: storage of the entries and its growth.
//
// Extended and plain tables own one CTEntry with its cells per entry. Parameter tables keep
// their rows in blocks of doubles, one block per growth, so rows never move; the rows of
// slots without an entry (new slots and those of deleted entries) wait in a free list and
// are zeroed when an appended entry takes one.
#include "base/codes/ErrorCodes.h"
#include "platform/Memory.h"
#include "runtime/items/ShellTable.h"

#include <algorithm>
#include <climits>
#include <new>

namespace qor {

namespace {

// Reserves room for at least size elements, doubling at least: the table grows by chunks
// (50 entries by default), and exact reservations would move every entry at every chunk,
// which makes filling a long table one entry at a time quadratic.
template <class Vector> void ReserveGrowing(Vector& v, std::size_t size)
{
    if (size > v.capacity())
        v.reserve(std::max(size, 2 * v.capacity()));
}

} // namespace

long long CShellTable::GrowthFor(int count) const
{
    const long long needed = static_cast<long long>(m_entries.size()) + count;
    if (needed <= m_capacity)
        return 0;
    const long long growth = std::max<long long>(count, m_capacity == 0 ? m_startSize : m_chunkSize);
    return m_capacity + growth > INT_MAX ? -1 : growth;
}

bool CShellTable::FitsAppend(int count) const
{
    const long long growth = GrowthFor(count);
    if (growth < 0)
        return false;
    const std::uint64_t fields = m_fields.size();
    std::uint64_t slotBytes = sizeof(std::unique_ptr<CTEntry>);
    std::uint64_t entryBytes = sizeof(CTEntry);
    if (IsParameter())
        slotBytes += sizeof(double*) + fields * sizeof(double);
    else
        entryBytes += fields * sizeof(CTCell);
    if (m_ranged)
        entryBytes += sizeof(int);
    std::uint64_t slots = 0;
    std::uint64_t entries = 0;
    std::uint64_t total = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(growth), slotBytes, &slots)
        || __builtin_mul_overflow(static_cast<std::uint64_t>(count), entryBytes, &entries)
        || __builtin_add_overflow(slots, entries, &total))
        return false;
    return FitsInMemory(total);
}

bool CShellTable::Grow(int count)
{
    const long long growth = GrowthFor(count);
    if (growth <= 0)
        return growth == 0;
    const long long capacity = m_capacity + growth;
    try {
        ReserveGrowing(m_entries, static_cast<std::size_t>(capacity));
        if (IsParameter()) {
            const std::size_t fields = m_fields.size();
            auto block = std::make_unique<double[]>(static_cast<std::size_t>(growth) * fields);
            // Room for every slot's row, so that deletions never allocate.
            ReserveGrowing(m_freeRows, static_cast<std::size_t>(capacity));
            ReserveGrowing(m_rowBlocks, m_rowBlocks.size() + 1);
            // Taken from the back: the lowest row goes to the first new entry.
            for (long long k = growth - 1; k >= 0; --k)
                m_freeRows.push_back(block.get() + static_cast<std::size_t>(k) * fields);
            m_rowBlocks.push_back(std::move(block));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_capacity = static_cast<int>(capacity);
    return true;
}

bool CShellTable::AppendEntries(int* first, int count)
{
    if (m_savedView || count < 0 || static_cast<long long>(m_entries.size()) + count > INT_MAX)
        return false;
    const std::size_t start = m_entries.size();
    if (count > 0) {
        // The entries are made one by one: all of them must fit before the first is made,
        // or a script's index would grow the table until the process is killed.
        if (!FitsAppend(count) || !Grow(count))
            return false;
        try {
            for (int k = 0; k < count; ++k) {
                if (IsParameter()) {
                    auto entry = std::make_unique<CTEntry>(m_freeRows.back());
                    m_freeRows.pop_back();
                    std::fill(entry->Row(), entry->Row() + m_fields.size(), 0.0);
                    m_entries.push_back(std::move(entry));
                } else {
                    m_entries.push_back(std::make_unique<CTEntry>(FieldCount()));
                }
            }
        } catch (const std::bad_alloc&) {
            while (m_entries.size() > start) {
                if (IsParameter())
                    m_freeRows.push_back(m_entries.back()->Row());
                m_entries.pop_back();
            }
            return false;
        }
        MarkChanged(CHANGED_ENTRIES);
    }
    if (first)
        *first = static_cast<int>(start);
    return true;
}

bool CShellTable::AppendToReach(int count)
{
    const int missing = count - GetNumEntries();
    return missing <= 0 || AppendEntries(nullptr, missing);
}

bool CShellTable::ExtendTo(int entry, int* code)
{
    if (entry < 0) {
        if (code)
            *code = kEntryOutOfRange;
        return false;
    }
    if (entry == INT_MAX || !AppendToReach(entry + 1)) {
        if (code)
            *code = kCannotGrow;
        return false;
    }
    // Entries appended to a ranged table are untagged and stay out of reach.
    if (entry >= GetNumEntries()) {
        if (code)
            *code = kEntryOutOfRange;
        return false;
    }
    return true;
}

bool CShellTable::DeleteEntry(int entry)
{
    if (m_savedView)
        return false;
    CTEntry* target = GetEntry(entry);
    if (!target)
        return false;
    if (target->IsTagged())
        --m_taggedCount;
    if (IsParameter())
        m_freeRows.push_back(target->Row());
    m_entries.erase(m_entries.begin() + entry);
    if (m_ranged)
        RebuildTagIndex();
    MarkChanged(CHANGED_ENTRIES);
    return true;
}

void CShellTable::ReleaseStorage()
{
    Touch();
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_freeRows.clear();
    m_freeRows.shrink_to_fit();
    m_rowBlocks.clear();
    m_capacity = 0;
    m_taggedCount = 0;
    m_tagIndex.clear();
}

} // namespace qor
