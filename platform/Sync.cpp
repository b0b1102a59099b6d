#include "platform/Sync.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <vector>

namespace qor {

namespace {

using Clock = std::chrono::steady_clock;

// Every event's state and waiter list. One lock makes WaitAll atomic without lock ordering
// between events; the work done under it is a few flag tests and wake-ups.
constinit std::mutex g_eventLock;

std::optional<Clock::time_point> DeadlineAfter(std::uint32_t timeoutMs)
{
    if (timeoutMs == INFINITE_WAIT)
        return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

// How often a waiter for a held TimedMutex looks whether its owner has ended: an ending
// thread cannot wake the waiters of the mutexes it still holds.
constexpr auto kOwnerCheck = std::chrono::milliseconds(20);

} // namespace

struct ThreadLife {
    std::atomic<bool> ended { false };
};

namespace {

// The calling thread's life, made when it first takes a TimedMutex and marked ended (release:
// what the thread wrote under its locks is seen by whoever takes them over) when it ends.
class CurrentThreadLife {
public:
    CurrentThreadLife() = default;
    ~CurrentThreadLife()
    {
        if (m_life)
            m_life->ended.store(true, std::memory_order_release);
    }
    CurrentThreadLife(const CurrentThreadLife&) = delete;
    CurrentThreadLife& operator=(const CurrentThreadLife&) = delete;

    const std::shared_ptr<ThreadLife>& Get()
    {
        if (!m_life)
            m_life = std::make_shared<ThreadLife>();
        return m_life;
    }
    // Null while the thread never took a TimedMutex.
    const ThreadLife* Peek() const { return m_life.get(); }

private:
    std::shared_ptr<ThreadLife> m_life;
};

thread_local CurrentThreadLife t_threadLife;

} // namespace

// One waiting thread's entry in one event's waiter list.
struct Event::Waiter {
    std::condition_variable* wake = nullptr;
    Waiter* prev = nullptr;
    Waiter* next = nullptr;
};

// A waiting thread registered on each event it waits for; Set wakes it through its own
// condition variable, and it re-tests its condition under the lock. Lives on the waiter's
// stack; constructed and destroyed with g_eventLock held.
struct EventWaitGroup {
    explicit EventWaitGroup(std::span<Event* const> events)
        : m_events(events)
        , m_links(events.size())
    {
        for (std::size_t i = 0; i < events.size(); ++i) {
            Event::Waiter& link = m_links[i];
            link.wake = &m_wake;
            link.next = events[i]->m_waiters;
            if (link.next)
                link.next->prev = &link;
            events[i]->m_waiters = &link;
        }
    }

    ~EventWaitGroup()
    {
        for (std::size_t i = 0; i < m_events.size(); ++i) {
            Event::Waiter& link = m_links[i];
            if (link.prev)
                link.prev->next = link.next;
            else
                m_events[i]->m_waiters = link.next;
            if (link.next)
                link.next->prev = link.prev;
        }
    }

    EventWaitGroup(const EventWaitGroup&) = delete;
    EventWaitGroup& operator=(const EventWaitGroup&) = delete;

    // Waits until ready() holds (it runs under the lock and consumes what it takes) or the
    // deadline passes; returns ready()'s last answer.
    template <class Ready>
    static bool WaitUntil(std::unique_lock<std::mutex>& lock, std::span<Event* const> events,
        std::uint32_t timeoutMs, Ready ready)
    {
        if (ready())
            return true;
        if (timeoutMs == 0 || events.empty())
            return false;
        const auto deadline = DeadlineAfter(timeoutMs);
        EventWaitGroup group(events);
        for (;;) {
            if (!deadline)
                group.m_wake.wait(lock);
            else if (group.m_wake.wait_until(lock, *deadline) == std::cv_status::timeout)
                return ready();
            if (ready())
                return true;
        }
    }

private:
    std::span<Event* const> m_events;
    std::vector<Event::Waiter> m_links;
    std::condition_variable m_wake;
};

Event::Event(bool manualReset, bool initiallySet)
    : m_manualReset(manualReset)
    , m_set(initiallySet)
{
}

// Destroying an event that a thread still waits on is a programming error, as it was with
// the system's handles; nothing is left to release here.
Event::~Event() = default;

void Event::Set()
{
    std::lock_guard lock(g_eventLock);
    if (m_set)
        return;
    m_set = true;
    // Every waiter re-tests: for an auto-reset event the first to take the lock consumes it,
    // and a waiter that cannot use it (WaitAll on events not all set) leaves it to the others.
    // Notified under the lock, as a waiter's condition variable dies when its wait returns.
    for (Waiter* w = m_waiters; w; w = w->next)
        w->wake->notify_one();
}

void Event::Reset()
{
    std::lock_guard lock(g_eventLock);
    m_set = false;
}

bool Event::IsSet() const
{
    std::lock_guard lock(g_eventLock);
    return m_set;
}

bool Event::TryConsumeLocked()
{
    if (!m_set)
        return false;
    if (!m_manualReset)
        m_set = false;
    return true;
}

bool Event::Wait(std::uint32_t timeoutMs)
{
    Event* const self[] = { this };
    return WaitAny(self, timeoutMs) == 0;
}

int Event::WaitAny(std::span<Event* const> events, std::uint32_t timeoutMs)
{
    int chosen = WAIT_TIMED_OUT;
    std::unique_lock lock(g_eventLock);
    EventWaitGroup::WaitUntil(lock, events, timeoutMs, [&] {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i]->TryConsumeLocked()) {
                chosen = static_cast<int>(i);
                return true;
            }
        return false;
    });
    return chosen;
}

int Event::WaitAll(std::span<Event* const> events, std::uint32_t timeoutMs)
{
    std::unique_lock lock(g_eventLock);
    const bool all = EventWaitGroup::WaitUntil(lock, events, timeoutMs, [&] {
        for (Event* e : events)
            if (!e->m_set)
                return false;
        for (Event* e : events)
            e->TryConsumeLocked();
        return true;
    });
    return all ? 0 : WAIT_TIMED_OUT;
}

bool TimedMutex::IsTakeableLocked() const
{
    return m_count == 0 || m_owner->ended.load(std::memory_order_acquire);
}

bool TimedMutex::Lock(std::uint32_t timeoutMs)
{
    const std::shared_ptr<ThreadLife>& self = t_threadLife.Get();
    const auto deadline = DeadlineAfter(timeoutMs);
    std::unique_lock lock(m_state);
    if (m_count > 0 && m_owner == self) {
        ++m_count;
        return true;
    }
    while (!IsTakeableLocked()) {
        const auto now = Clock::now();
        if (deadline && now >= *deadline)
            return false;
        const auto look = now + kOwnerCheck;
        m_released.wait_until(lock, deadline && *deadline < look ? *deadline : look);
    }
    m_owner = self;
    m_count = 1;
    return true;
}

bool TimedMutex::Unlock()
{
    std::lock_guard lock(m_state);
    if (m_count == 0 || m_owner.get() != t_threadLife.Peek())
        return false;
    if (--m_count == 0) {
        m_owner.reset();
        // Under the lock: the thread that takes it over may destroy the mutex right away.
        m_released.notify_one();
    }
    return true;
}

int TimedMutex::LockCount() const
{
    std::lock_guard lock(m_state);
    return IsTakeableLocked() ? 0 : m_count;
}

bool TimedMutex::IsHeldByCurrentThread() const
{
    std::lock_guard lock(m_state);
    return m_count > 0 && m_owner.get() == t_threadLife.Peek();
}

std::uint32_t GetTickCount()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

} // namespace qor
