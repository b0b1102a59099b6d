// A small, fixed set of worker threads shared by many owners (the graph functions' image
// calculations, the shares of ParallelFor), in place of a thread per task. Each owner posts through its own
// TaskGroup, which it destroys before anything its tasks use: a task still queued then is dropped without
// running, and one that runs is waited for, so no task outlives its owner.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qor {

class WorkerPool {
public:
    class TaskGroup;

    // Starts up to threadCount workers (at least one is asked for); fewer when the system
    // refuses threads, none in the worst case (then every post fails).
    explicit WorkerPool(int threadCount);
    // Drops what is still queued and joins every worker. Every group must be gone by then.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int ThreadCount() const { return static_cast<int>(m_workers.size()); }
    // The default size: four at most, fewer on a machine with fewer hardware threads.
    static int DefaultThreadCount();
    // The process's pool of the default size, which the graph functions and ParallelFor
    // share: made on first use, ended at exit after its last group. Any thread.
    static WorkerPool& Shared();

private:
    struct SEntry {
        TaskGroup* group;
        std::function<void()> task;
    };

    void Run();

    std::mutex m_lock;
    std::condition_variable m_queued;
    // Signalled whenever a task ends, for groups waiting for their running task.
    std::condition_variable m_ended;
    std::deque<SEntry> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

// One owner's share of a pool. Post from any thread; Cancel and the destructor from any
// thread but the group's own running task.
class WorkerPool::TaskGroup {
public:
    explicit TaskGroup(WorkerPool& pool);
    // Cancels.
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    // Queues task behind the others of the pool; false (task not kept) when the pool has no
    // worker or is stopping.
    bool Post(std::function<void()> task);
    // Drops the group's queued tasks (their captures are released on the calling thread) and
    // waits until none of its tasks runs. Called from the group's own task, it waits for the
    // others only.
    void Cancel();

private:
    friend class WorkerPool;

    WorkerPool& m_pool;
    // Under the pool's lock: tasks of this group running now, and the threads running them.
    int m_running = 0;
    std::vector<std::thread::id> m_runners;
};

} // namespace qor
