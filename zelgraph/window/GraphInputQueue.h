// CGraphInputQueue: the hand-over between the producers that feed a window's inputs and the
// window's own thread. An input's notification is queued on the producer's thread, a
// synchronised value as a copy, and the producer is released at once; the window drains the
// queue in order at its own pace. The queue holds at most its capacity of copied values:
// beyond it the producer's release is owed until the window has drained the queue down to
// half of it, so that a window that falls behind holds its producer back instead of memory
// growing without bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/MessageQueue.h"
#include "runtime/spu/SPData.h"

namespace qor {

class CSPIn;

class CGraphInputQueue {
public:
    // One notification of an input, in the order the producers gave them.
    struct SEntry {
        CSPIn* input = nullptr;
        std::uint32_t message = 0; // UWM_INPUT_TRANSFER or UWM_INPUT_DATA
        LPARAM lParam = 0; // as the input posted it
        // A synchronised value's copy; null for a transfer and for an unsynchronised write,
        // whose value is read at the input when the entry is handled.
        std::unique_ptr<CSPData> value;
        // The producer waits for this entry's release (the queue was full).
        bool releaseOwed = false;
    };

    static constexpr std::size_t kDefaultCapacity = 1024;

    explicit CGraphInputQueue(std::size_t capacity = kDefaultCapacity);
    CGraphInputQueue(const CGraphInputQueue&) = delete;
    CGraphInputQueue& operator=(const CGraphInputQueue&) = delete;

    // The producer's thread, inside the input's notification (its value cannot change
    // meanwhile). A synchronised value (UWM_INPUT_DATA with lParam 1) is copied and released
    // unless the queue is full. True when the queue was empty, so that the caller wakes the
    // window; false for any later entry and when nothing was queued (a copy that could not
    // be made is read at the input instead, which keeps the producer waiting).
    bool Push(CSPIn& input, std::uint32_t message, LPARAM lParam);
    // The window's thread: the oldest entry, or false when the queue is empty. A release
    // that was owed is paid once the queue has fallen to half its capacity, or with the
    // entry that owes it.
    bool Pop(SEntry& entry);
    // The window's thread: drops the entries of an input that goes; owed releases are not
    // paid (the input leaves synchronised mode as it goes, which releases its producer).
    void Forget(const CSPIn* input);

    std::size_t GetCapacity() const { return m_capacity; }
    // Entries and copied values waiting now, and the most copied values ever waiting.
    std::size_t GetCount() const;
    std::size_t GetValueCount() const;
    std::size_t GetPeakValueCount() const;

private:
    const std::size_t m_capacity;
    mutable std::mutex m_lock; // innermost: no other lock is taken under it
    std::deque<SEntry> m_entries;
    std::size_t m_values = 0;
    std::size_t m_owed = 0; // entries whose release is owed
    std::size_t m_peakValues = 0;
};

} // namespace qor
