// Synchronisation objects with the semantics the program relies on: events with manual
// and automatic reset, waits on several events, recursive critical sections and a
// recursive mutex with time-outs that counts its locks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

namespace qor {

inline constexpr std::uint32_t INFINITE_WAIT = 0xFFFFFFFFu;

// Result of the waits: an index of a signalled event, or one of these.
inline constexpr int WAIT_TIMED_OUT = -1;

class Event {
public:
    // manualReset: stays signalled until Reset; otherwise one released waiter resets it.
    explicit Event(bool manualReset = true, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event was (or became) signalled within timeoutMs.
    bool Wait(std::uint32_t timeoutMs = INFINITE_WAIT);

    // Waits until one of the events is signalled; returns its index (the lowest one when
    // several are), or WAIT_TIMED_OUT (at once for no events). An auto-reset event that is
    // chosen is reset; the others keep their state.
    static int WaitAny(std::span<Event* const> events, std::uint32_t timeoutMs = INFINITE_WAIT);
    // Waits until all events are signalled at once and then resets the auto-reset ones
    // together; returns 0 (at once for no events), or WAIT_TIMED_OUT.
    static int WaitAll(std::span<Event* const> events, std::uint32_t timeoutMs = INFINITE_WAIT);

private:
    struct Waiter;
    friend struct EventWaitGroup;
    bool TryConsumeLocked();

    // Guarded by one process-wide lock, so that a wait on several events sees them at once.
    const bool m_manualReset;
    bool m_set;
    Waiter* m_waiters = nullptr; // the threads waiting on this event, each with its own wake-up
};

// A critical section: recursive, waits without time-out.
using CriticalSection = std::recursive_mutex;
using CriticalSectionLock = std::lock_guard<std::recursive_mutex>;

// The life of a thread as TimedMutex sees it: marked ended when the thread ends.
struct ThreadLife;

// A recursive mutex with time-outs that knows how often its owner holds it. A thread that ends
// while it holds the mutex abandons it: the next thread that waits for it takes it, with a
// lock count of 1, as if the owner had let go of every level.
class TimedMutex {
public:
    TimedMutex() = default;
    TimedMutex(const TimedMutex&) = delete;
    TimedMutex& operator=(const TimedMutex&) = delete;

    // True when the calling thread holds the mutex within timeoutMs (INFINITE_WAIT waits for ever).
    bool Lock(std::uint32_t timeoutMs = INFINITE_WAIT);
    bool TryLock() { return Lock(0); }
    // Releases one level; false when the calling thread does not hold it.
    bool Unlock();
    // How many levels the owner holds (0 when free or abandoned).
    int LockCount() const;
    bool IsHeldByCurrentThread() const;

private:
    // Free, or held by a thread that has ended. Under m_state.
    bool IsTakeableLocked() const;

    mutable std::mutex m_state;
    std::condition_variable m_released;
    // The owner's life rather than its thread id: the id of an ended thread is given to new
    // threads, which must not find themselves holding its locks.
    std::shared_ptr<const ThreadLife> m_owner;
    int m_count = 0;
};

// A 32-bit millisecond tick count on a steady clock; wraps after about 49.7 days.
std::uint32_t GetTickCount();

} // namespace qor
