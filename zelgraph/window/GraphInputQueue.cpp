/*
 * Passes input notifications from producer threads to the window's thread in first-in, first-out
 * order. Push copies a synchronised value before taking the lock, then decides under it whether
 * the producer is released now or later; Pop hands out the oldest entry and settles releases put
 * off earlier. One mutex guards the entries and their counters, and both methods call ReleaseData
 * only after letting it go.
 */
#include "zelgraph/window/GraphInputQueue.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/shell/ShellMessages.h"
#include "runtime/spu/SPIn.h"

namespace qor {

// The capacity is raised to at least 2, so that the half at which Pop pays owed releases is at
// least 1.
CGraphInputQueue::CGraphInputQueue(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 2))
{
}

bool CGraphInputQueue::Push(CSPIn& input, std::uint32_t message, LPARAM lParam)
{
    SEntry entry;
    entry.input = &input;
    entry.message = message;
    entry.lParam = lParam;
    const bool synchronisedValue = message == UWM_INPUT_DATA && lParam != 0;
    if (synchronisedValue) {
        // The producer is inside its release of this value, which stays as it is meanwhile.
        if (const CSPData* data = input.GetNotifiedData()) {
            try {
                auto copy = std::make_unique<CSPData>();
                // The copy counts only if Assign reports the source's own type; otherwise the
                // entry is queued without a value.
                if (copy->Assign(data) == data->GetType())
                    entry.value = std::move(copy);
            } catch (const std::bad_alloc&) {
            }
        }
    }
    const bool copied = entry.value != nullptr;
    bool wasEmpty = false;
    bool releaseNow = false;
    {
        std::lock_guard hold(m_lock);
        if (copied) {
            // Tested before the count goes up: with a capacity of 1024, a value that finds 1024
            // waiting is still queued, but its producer is held.
            entry.releaseOwed = m_values >= m_capacity;
            releaseNow = !entry.releaseOwed;
            ++m_values;
            m_peakValues = std::max(m_peakValues, m_values);
        }
        wasEmpty = m_entries.empty();
        try {
            m_entries.push_back(std::move(entry));
            if (m_entries.back().releaseOwed)
                ++m_owed;
        } catch (const std::bad_alloc&) {
            // Without an entry the value is lost to the window: the producer is released
            // all the same, so that it never waits for a release nobody owes.
            if (copied)
                --m_values;
            releaseNow = synchronisedValue;
            wasEmpty = false;
        }
    }
    // Outside the queue's lock: the release takes the input's locks.
    if (releaseNow)
        input.ReleaseData();
    return wasEmpty;
}

bool CGraphInputQueue::Pop(SEntry& entry)
{
    std::vector<CSPIn*> owed;
    {
        std::lock_guard hold(m_lock);
        if (m_entries.empty())
            return false;
        entry = std::move(m_entries.front());
        m_entries.pop_front();
        if (entry.value)
            --m_values;
        // This entry's own debt is paid as it leaves, however full the queue still is.
        if (entry.releaseOwed) {
            owed.push_back(entry.input);
            entry.releaseOwed = false;
            --m_owed;
        }
        // With a capacity of 1024, the remaining debts are paid together once 512 or fewer values
        // wait. The gap between full and half keeps producers from being held and released at each
        // single value.
        if (m_owed > 0 && m_values <= m_capacity / 2) {
            for (SEntry& waiting : m_entries) {
                if (waiting.releaseOwed) {
                    owed.push_back(waiting.input);
                    waiting.releaseOwed = false;
                }
            }
            m_owed = 0;
        }
    }
    for (CSPIn* input : owed)
        input->ReleaseData();
    return true;
}

void CGraphInputQueue::Forget(const CSPIn* input)
{
    std::lock_guard hold(m_lock);
    const auto gone = std::remove_if(
        m_entries.begin(), m_entries.end(), [input](const SEntry& e) { return e.input == input; });
    for (auto it = gone; it != m_entries.end(); ++it) {
        if (it->value)
            --m_values;
        if (it->releaseOwed)
            --m_owed;
    }
    m_entries.erase(gone, m_entries.end());
}

std::size_t CGraphInputQueue::GetCount() const
{
    std::lock_guard hold(m_lock);
    return m_entries.size();
}

std::size_t CGraphInputQueue::GetValueCount() const
{
    std::lock_guard hold(m_lock);
    return m_values;
}

std::size_t CGraphInputQueue::GetPeakValueCount() const
{
    std::lock_guard hold(m_lock);
    return m_peakValues;
}

} // namespace qor
