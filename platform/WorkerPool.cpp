#include "platform/WorkerPool.h"

#include <algorithm>
#include <system_error>

namespace qor {

namespace {

// Image calculations are few at a time and a few threads give a split kernel most of its
// gain; the rest of the machine is left to the shells.
constexpr int kMaxDefaultThreads = 4;

} // namespace

int WorkerPool::DefaultThreadCount()
{
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::min(kMaxDefaultThreads, hardware);
}

WorkerPool& WorkerPool::Shared()
{
    static WorkerPool workers(DefaultThreadCount());
    return workers;
}

WorkerPool::WorkerPool(int threadCount)
{
    const int n = std::max(1, threadCount);
    m_workers.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        try {
            m_workers.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            // The workers made so far serve.
            break;
        }
    }
}

WorkerPool::~WorkerPool()
{
    std::deque<SEntry> dropped;
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        dropped.swap(m_queue);
    }
    m_queued.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void WorkerPool::Run()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        SEntry entry = std::move(m_queue.front());
        m_queue.pop_front();
        TaskGroup& group = *entry.group;
        ++group.m_running;
        group.m_runners.push_back(std::this_thread::get_id());
        lock.unlock();
        entry.task();
        // The task's captures go before its group may be told that it ended.
        entry.task = nullptr;
        lock.lock();
        --group.m_running;
        std::erase(group.m_runners, std::this_thread::get_id());
        m_ended.notify_all();
    }
}

WorkerPool::TaskGroup::TaskGroup(WorkerPool& pool)
    : m_pool(pool)
{
}

WorkerPool::TaskGroup::~TaskGroup()
{
    Cancel();
}

bool WorkerPool::TaskGroup::Post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_pool.m_lock);
        if (m_pool.m_stopping || m_pool.m_workers.empty())
            return false;
        m_pool.m_queue.push_back(SEntry { this, std::move(task) });
    }
    m_pool.m_queued.notify_one();
    return true;
}

void WorkerPool::TaskGroup::Cancel()
{
    std::vector<std::function<void()>> dropped;
    {
        std::unique_lock lock(m_pool.m_lock);
        for (auto it = m_pool.m_queue.begin(); it != m_pool.m_queue.end();) {
            if (it->group == this) {
                dropped.push_back(std::move(it->task));
                it = m_pool.m_queue.erase(it);
            } else {
                ++it;
            }
        }
        const auto self = std::this_thread::get_id();
        const int own = static_cast<int>(std::count(m_runners.begin(), m_runners.end(), self));
        m_pool.m_ended.wait(lock, [this, own] { return m_running == own; });
    }
    // The dropped tasks' captures are released here, outside the pool's lock.
}

} // namespace qor
