// The shared workers: no more tasks run at once than the pool has threads, a cancelled
// group's queued tasks never run and release what they hold, and a group may cancel from its
// own task.
#include "platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace qor {
namespace {

// Tasks wait here until the test opens it; it counts them.
struct SLatch {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int started = 0;
    int finished = 0;
    int running = 0;
    int most = 0;

    std::function<void()> Task()
    {
        return [this] {
            std::unique_lock hold(lock);
            ++started;
            most = std::max(most, ++running);
            changed.notify_all();
            changed.wait(hold, [this] { return open; });
            --running;
            ++finished;
            changed.notify_all();
        };
    }
    void Open()
    {
        std::lock_guard hold(lock);
        open = true;
        changed.notify_all();
    }
    void WaitFor(int& counter, int value)
    {
        std::unique_lock hold(lock);
        changed.wait(hold, [&] { return counter >= value; });
    }
    int Get(const int& counter)
    {
        std::lock_guard hold(lock);
        return counter;
    }
};

TEST(WorkerPoolTest, NoMoreTasksRunAtOnceThanThreads)
{
    SLatch latch;
    WorkerPool pool(2);
    ASSERT_EQ(pool.ThreadCount(), 2);
    std::vector<std::unique_ptr<WorkerPool::TaskGroup>> groups;
    for (int i = 0; i < 6; ++i) {
        groups.push_back(std::make_unique<WorkerPool::TaskGroup>(pool));
        ASSERT_TRUE(groups.back()->Post(latch.Task()));
    }
    latch.WaitFor(latch.started, 2);
    EXPECT_EQ(latch.Get(latch.running), 2);
    latch.Open();
    latch.WaitFor(latch.finished, 6);
    EXPECT_EQ(latch.Get(latch.most), 2);
}

TEST(WorkerPoolTest, ACancelledGroupDropsItsQueuedTasksAndWaitsForItsRunningOne)
{
    SLatch latch;
    WorkerPool pool(1);
    WorkerPool::TaskGroup first(pool);
    WorkerPool::TaskGroup second(pool);
    ASSERT_TRUE(first.Post(latch.Task()));
    latch.WaitFor(latch.started, 1);
    // The only worker is held: these wait in the queue.
    const auto held = std::make_shared<int>(0);
    ASSERT_TRUE(second.Post([held, &latch] { latch.Task()(); }));
    ASSERT_TRUE(second.Post([held, &latch] { latch.Task()(); }));
    EXPECT_EQ(held.use_count(), 3);
    second.Cancel();
    EXPECT_EQ(held.use_count(), 1) << "the dropped tasks released what they held";
    latch.Open();
    first.Cancel(); // waits for its running task
    EXPECT_EQ(latch.Get(latch.finished), 1);
    EXPECT_EQ(latch.Get(latch.started), 1) << "the dropped tasks never ran";
}

TEST(WorkerPoolTest, AGroupCancelsFromItsOwnTask)
{
    WorkerPool pool(2);
    WorkerPool::TaskGroup group(pool);
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    ASSERT_TRUE(group.Post([&] {
        group.Cancel();
        std::lock_guard hold(lock);
        done = true;
        changed.notify_all();
    }));
    std::unique_lock hold(lock);
    changed.wait(hold, [&] { return done; });
}

} // namespace
} // namespace qor
