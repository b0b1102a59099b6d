// A thread's queue of posted (message, wParam, lParam) records, in place of the
// Windows thread message queue. Any thread may post; only the owning thread gets.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qor {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

// Message numbers the program shares with the system it came from.
inline constexpr std::uint32_t WM_NULL = 0x0000;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_QUIT = 0x0012;
inline constexpr std::uint32_t WM_TIMER = 0x0113;
inline constexpr std::uint32_t WM_USER = 0x0400;

// Heap data that travels with a message. The receiver owns it once the post succeeded;
// when a post fails it stays with the sender's Message and is freed there.
struct MessagePayload {
    virtual ~MessagePayload() = default;
};

template <class T> struct PayloadOf final : MessagePayload {
    explicit PayloadOf(T v)
        : value(std::move(v))
    {
    }
    T value;
};

struct Message {
    std::uint32_t message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::unique_ptr<MessagePayload> payload;

    // The payload as T, or null when there is none or it holds another type.
    template <class T> T* PayloadAs() const
    {
        auto* p = dynamic_cast<PayloadOf<T>*>(payload.get());
        return p ? &p->value : nullptr;
    }
};

template <class T> Message MakeMessage(std::uint32_t msg, WPARAM w, LPARAM l, T payload)
{
    Message m { msg, w, l, std::make_unique<PayloadOf<T>>(std::move(payload)) };
    return m;
}

class MessageQueue {
public:
    MessageQueue() = default;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Appends a record; never blocks. Returns false (and leaves msg untouched, payload
    // included) once the queue has been closed by PostQuit or Close.
    bool Post(Message&& msg);
    bool Post(std::uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Queues the quit record (WM_QUIT, wParam = exit code) behind what is queued and
    // refuses every later post.
    void PostQuit(int exitCode = 0);
    // Refuses later posts without a quit record.
    void Close();
    bool IsClosed() const;

    // Blocks until a record is available. Returns false for the quit record (msg then
    // holds WM_QUIT), true otherwise; once the quit record was taken, every later Get
    // returns it again at once. Due timers produce WM_TIMER records (wParam = id)
    // when nothing else is queued, one per timer, as the system did.
    bool Get(Message& msg);
    // Like Get but gives up after timeoutMs; returns false with msg.message = WM_NULL then.
    bool GetFor(Message& msg, std::uint32_t timeoutMs);
    // Non-blocking: true when a record (or a due timer) was taken into msg. Without remove
    // msg receives a copy of the next record's numbers; its payload stays in the queue. A
    // queue without records and timers answers without taking the lock, so that an owner
    // polling between steps of its work costs next to nothing.
    bool Peek(Message& msg, bool remove = true);
    // False when no record and no timer is queued, read without the lock (a post happening
    // at this moment may not be seen yet). Any thread.
    bool MayHavePending() const { return m_pending.load(std::memory_order_acquire) != 0; }

    // Per-queue timers: every elapseMs a WM_TIMER with wParam = id becomes due. Setting an
    // existing id restarts it with the new period. Returns the id (0 for elapseMs 0 or id 0).
    std::uint32_t SetTimer(std::uint32_t id, std::uint32_t elapseMs);
    bool KillTimer(std::uint32_t id);

    std::size_t Size() const;

    // The queue of the calling thread when it runs on a qor::Thread, else null.
    static MessageQueue* Current();
    static void SetCurrent(MessageQueue* queue);

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        std::uint32_t id;
        Clock::duration period;
        Clock::time_point due;
    };

    bool TakeLocked(Message& msg);
    bool QuitTakenLocked(Message& msg) const;
    Timer* DueTimerLocked(Clock::time_point now);
    bool TakeTimerLocked(Message& msg, Clock::time_point now);
    Clock::time_point NextDueLocked() const;
    // Publishes the number of records and timers after a change made under the lock.
    void UpdatePendingLocked();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Message> m_records;
    std::vector<Timer> m_timers;
    // Records plus timers, readable without the lock: zero means Peek has nothing to find.
    std::atomic<std::size_t> m_pending { 0 };
    bool m_closed = false;
    bool m_quitQueued = false;
    WPARAM m_quitCode = 0;
};

} // namespace qor
