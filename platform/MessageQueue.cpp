#include "platform/MessageQueue.h"

#include "platform/Sync.h"

#include <algorithm>

namespace qor {

namespace {
thread_local MessageQueue* t_current = nullptr;
}

MessageQueue* MessageQueue::Current()
{
    return t_current;
}
void MessageQueue::SetCurrent(MessageQueue* queue)
{
    t_current = queue;
}

// Wake-ups are sent while the lock is held: the receiver may destroy the queue as soon as
// it has taken the record, and a notify after unlocking would then touch a dead object.
bool MessageQueue::Post(Message&& msg)
{
    std::lock_guard lock(m_lock);
    if (m_closed)
        return false;
    m_records.push_back(std::move(msg));
    UpdatePendingLocked();
    m_wake.notify_one();
    return true;
}

bool MessageQueue::Post(std::uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return Post(Message { message, wParam, lParam, nullptr });
}

void MessageQueue::PostQuit(int exitCode)
{
    std::lock_guard lock(m_lock);
    if (m_quitQueued)
        return;
    m_quitCode = static_cast<WPARAM>(exitCode);
    m_records.push_back(Message { WM_QUIT, m_quitCode, 0, nullptr });
    UpdatePendingLocked();
    m_quitQueued = true;
    m_closed = true;
    m_wake.notify_all();
}

void MessageQueue::Close()
{
    std::lock_guard lock(m_lock);
    m_closed = true;
}

bool MessageQueue::IsClosed() const
{
    std::lock_guard lock(m_lock);
    return m_closed;
}

std::size_t MessageQueue::Size() const
{
    std::lock_guard lock(m_lock);
    return m_records.size();
}

bool MessageQueue::TakeLocked(Message& msg)
{
    if (m_records.empty())
        return false;
    msg = std::move(m_records.front());
    m_records.pop_front();
    UpdatePendingLocked();
    return true;
}

void MessageQueue::UpdatePendingLocked()
{
    m_pending.store(m_records.size() + m_timers.size(), std::memory_order_release);
}

MessageQueue::Timer* MessageQueue::DueTimerLocked(Clock::time_point now)
{
    auto due = std::min_element(
        m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (due == m_timers.end() || due->due > now)
        return nullptr;
    return &*due;
}

bool MessageQueue::TakeTimerLocked(Message& msg, Clock::time_point now)
{
    // The earliest due timer fires once; a timer that fell behind does not queue up ticks.
    Timer* due = DueTimerLocked(now);
    if (!due)
        return false;
    due->due = now + due->period;
    msg = Message { WM_TIMER, due->id, 0, nullptr };
    return true;
}

MessageQueue::Clock::time_point MessageQueue::NextDueLocked() const
{
    auto next = Clock::time_point::max();
    for (const auto& t : m_timers)
        next = std::min(next, t.due);
    return next;
}

bool MessageQueue::QuitTakenLocked(Message& msg) const
{
    // After PostQuit nothing can be queued behind the quit record, so an empty queue means
    // it was taken: a later Get answers with it again instead of waiting for ever.
    if (!m_quitQueued || !m_records.empty())
        return false;
    msg = Message { WM_QUIT, m_quitCode, 0, nullptr };
    return true;
}

bool MessageQueue::Get(Message& msg)
{
    return GetFor(msg, INFINITE_WAIT);
}

bool MessageQueue::GetFor(Message& msg, std::uint32_t timeoutMs)
{
    const bool forever = timeoutMs == INFINITE_WAIT;
    const auto limit
        = forever ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(m_lock);
    for (;;) {
        if (TakeLocked(msg))
            return msg.message != WM_QUIT;
        if (QuitTakenLocked(msg))
            return false;
        const auto now = Clock::now();
        if (TakeTimerLocked(msg, now))
            return true;
        if (!forever && now >= limit) {
            msg = Message {};
            return false;
        }
        const auto wakeAt = std::min(limit, NextDueLocked());
        if (wakeAt == Clock::time_point::max())
            m_wake.wait(lock);
        else
            m_wake.wait_until(lock, wakeAt);
    }
}

bool MessageQueue::Peek(Message& msg, bool remove)
{
    // A post racing with this check is simply seen by the next Peek, as it would be had it
    // come a moment later.
    if (!MayHavePending())
        return false;
    std::lock_guard lock(m_lock);
    if (!m_records.empty()) {
        if (!remove) {
            const Message& front = m_records.front();
            msg = Message { front.message, front.wParam, front.lParam, nullptr };
            return true;
        }
        return TakeLocked(msg);
    }
    // Without timers nothing else can be due; the clock is not worth reading.
    if (m_timers.empty())
        return false;
    const auto now = Clock::now();
    if (!remove) {
        // The same timer that a removing Peek or Get would take next.
        const Timer* due = DueTimerLocked(now);
        if (!due)
            return false;
        msg = Message { WM_TIMER, due->id, 0, nullptr };
        return true;
    }
    return TakeTimerLocked(msg, now);
}

std::uint32_t MessageQueue::SetTimer(std::uint32_t id, std::uint32_t elapseMs)
{
    if (id == 0 || elapseMs == 0)
        return 0;
    std::lock_guard lock(m_lock);
    const auto period = std::chrono::milliseconds(elapseMs);
    const auto due = Clock::now() + period;
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    if (it != m_timers.end())
        *it = Timer { id, period, due };
    else
        m_timers.push_back(Timer { id, period, due });
    UpdatePendingLocked();
    // A waiting Get must recompute when it wakes next.
    m_wake.notify_all();
    return id;
}

bool MessageQueue::KillTimer(std::uint32_t id)
{
    std::lock_guard lock(m_lock);
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    UpdatePendingLocked();
    return true;
}

} // namespace qor
