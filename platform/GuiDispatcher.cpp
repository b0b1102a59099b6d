/*
 * Keeps the process-wide pointer to the dispatcher in use, and implements one whose worker thread
 * takes tasks from a locked queue in the order they were posted. Post adds a task and wakes the
 * worker; Invoke posts a wrapper, blocks until it has run and rethrows what the task threw. The
 * destructor sets the stop flag and joins, and the worker leaves only once the queue is empty.
 */
#include "platform/GuiDispatcher.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace qor {

namespace {
std::atomic<GuiDispatcher*> g_dispatcher { nullptr };
}

GuiDispatcher* GuiDispatcher::Instance()
{
    return g_dispatcher.load(std::memory_order_acquire);
}

GuiDispatcher* GuiDispatcher::Install(GuiDispatcher* dispatcher)
{
    return g_dispatcher.exchange(dispatcher, std::memory_order_acq_rel);
}

struct ThreadGuiDispatcher::Impl {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    std::thread worker;

    void Run()
    {
        std::unique_lock guard(lock);
        for (;;) {
            wake.wait(guard, [this] { return stopping || !tasks.empty(); });
            if (tasks.empty())
                return; // stopping, and everything queued has run
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            // The lock is released while the task runs, so a task may itself call Post; with the
            // lock held that call would deadlock.
            guard.unlock();
            task();
            guard.lock();
        }
    }
};

ThreadGuiDispatcher::ThreadGuiDispatcher()
    : m_impl(std::make_unique<Impl>())
{
    m_impl->worker = std::thread([impl = m_impl.get()] { impl->Run(); });
}

ThreadGuiDispatcher::~ThreadGuiDispatcher()
{
    {
        std::lock_guard guard(m_impl->lock);
        m_impl->stopping = true;
    }
    m_impl->wake.notify_one();
    m_impl->worker.join();
}

void ThreadGuiDispatcher::Post(std::function<void()> task)
{
    {
        std::lock_guard guard(m_impl->lock);
        m_impl->tasks.push_back(std::move(task));
    }
    m_impl->wake.notify_one();
}

void ThreadGuiDispatcher::Invoke(std::function<void()> task)
{
    if (IsGuiThread()) {
        task();
        return;
    }
    // The caller's frame holds the completion state: it does not return before the
    // dispatcher thread has signalled it.
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    std::exception_ptr failure;
    Post([&] {
        // An exception leaving the worker's function would end the program, so it is carried over
        // to the calling thread.
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard guard(doneLock);
        done = true;
        // Signalled with doneLock still held: otherwise the caller could wake, return and destroy
        // doneSignal during the notify.
        doneSignal.notify_one();
    });
    std::unique_lock guard(doneLock);
    doneSignal.wait(guard, [&] { return done; });
    if (failure)
        std::rethrow_exception(failure);
}

bool ThreadGuiDispatcher::IsGuiThread() const
{
    return std::this_thread::get_id() == m_impl->worker.get_id();
}

} // namespace qor
