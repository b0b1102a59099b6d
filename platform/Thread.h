// A worker thread with its own message queue. It is created suspended, so that its owner
// can register it before it runs, and starts running on Resume. Its stack size can be chosen,
// so that threads that recurse deeply (a shell's interpreter) get room for it.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/MessageQueue.h"
#include "platform/Sync.h"

namespace qor {

class Thread {
public:
    using Procedure = std::function<int(Thread&)>;

    // Creates the thread; with startSuspended it waits for Resume before calling proc. A
    // stackSize of 0 gives the system's default stack; any other size is rounded up to whole
    // pages and to the system minimum. Throws std::system_error when no thread can be made.
    explicit Thread(Procedure proc, bool startSuspended = true, std::size_t stackSize = 0);
    // Posts the quit record to the thread's queue (a message loop ends after what is queued)
    // and joins the thread. A thread never resumed is released and ends without running
    // its procedure. Destroying a Thread from its own procedure is a programming error.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Lets a suspended thread run; later calls do nothing. Returns whether it was suspended.
    bool Resume();
    // Waits for the procedure to return; true when it did within timeoutMs. False at once
    // when called from the thread itself, which would wait for ever.
    bool Join(std::uint32_t timeoutMs = INFINITE_WAIT);
    bool HasEnded() const { return m_ended.IsSet(); }
    int ExitCode() const { return m_exitCode; }

    // The thread's queue: other threads post to it; the thread itself gets and peeks.
    MessageQueue& Queue() { return m_queue; }
    // Posting to the thread (false once its queue was closed, which also happens when the
    // procedure has returned; msg then keeps its payload).
    bool PostThreadMessage(Message&& msg) { return m_queue.Post(std::move(msg)); }
    bool PostThreadMessage(std::uint32_t message, WPARAM w = 0, LPARAM l = 0)
    {
        return m_queue.Post(message, w, l);
    }

    std::thread::id Id() const { return m_id; }
    bool IsCurrent() const { return std::this_thread::get_id() == m_id; }

private:
    static void* Start(void* self);
    void Run();

    MessageQueue m_queue;
    Event m_resumed { true, false };
    Event m_ended { true, false };
    bool m_cancelled = false; // written before m_resumed is set, read after it was
    std::atomic<bool> m_resumeCalled = false;
    std::atomic<int> m_exitCode = 0;
    Procedure m_proc;
    pthread_t m_handle {};
    bool m_joinable = false;
    std::thread::id m_id;
    Event m_started { true, false }; // set once the thread has recorded m_id
};

// Runs the calling thread's message loop on its queue: calls handle for every record until
// the quit record; returns the quit record's exit code.
int PumpMessages(MessageQueue& queue, const std::function<void(Message&)>& handle);

// Bytes of stack left below the caller's frame on the calling thread (stacks grow down).
std::size_t GetRemainingStackSize();

} // namespace qor
