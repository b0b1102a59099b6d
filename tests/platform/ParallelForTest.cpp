// ParallelFor on the shared workers: its shares run on threads that outlive the call (no
// thread per call), and a call from a worker of a busy pool is done by that worker itself.
#include "platform/ParallelFor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/WorkerPool.h"

namespace qor {
namespace {

// The kernel thread ids listed for this process now.
std::set<pid_t> LiveThreads()
{
    std::set<pid_t> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(static_cast<pid_t>(std::stoi(entry.path().filename().string())));
    return ids;
}

// Which threads ran shares, and how often each item was visited.
struct SVisits {
    std::mutex lock;
    std::set<pid_t> runners;
    std::vector<int> items;

    explicit SVisits(int count)
        : items(static_cast<std::size_t>(count), 0)
    {
    }
    void Share(int begin, int end)
    {
        std::lock_guard hold(lock);
        runners.insert(gettid());
        for (int i = begin; i < end; ++i)
            ++items[static_cast<std::size_t>(i)];
    }
};

TEST(ParallelForTest, SharesRunOnThreadsThatOutliveTheCall)
{
    constexpr int kCount = 4000;
    constexpr int kCalls = 50;
    SVisits visits(kCount);
    for (int call = 0; call < kCalls; ++call)
        ParallelFor(kCount, 1, [&visits](int begin, int end) { visits.Share(begin, end); });
    const std::set<pid_t> live = LiveThreads();
    for (pid_t runner : visits.runners)
        EXPECT_TRUE(live.count(runner)) << "thread " << runner << " ran a share and is gone";
    EXPECT_LE(static_cast<int>(visits.runners.size()), 1 + WorkerPool::Shared().ThreadCount());
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(visits.items[static_cast<std::size_t>(i)], kCalls) << "item " << i;
}

// Holds workers until opened; opened at the latest when the test ends, before the workers'
// group waits for them.
struct SGate {
    std::mutex lock;
    std::condition_variable changed;
    int holding = 0;
    bool open = false;

    void Hold()
    {
        std::unique_lock hold(lock);
        ++holding;
        changed.notify_all();
        changed.wait(hold, [this] { return open; });
    }
    bool WaitForHolding(int count)
    {
        std::unique_lock hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(30), [&] { return holding == count; });
    }
    void Open()
    {
        std::lock_guard hold(lock);
        open = true;
        changed.notify_all();
    }
};

struct SOpenAtEnd {
    std::shared_ptr<SGate> gate;
    ~SOpenAtEnd() { gate->Open(); }
};

TEST(ParallelForTest, ACallFromAWorkerOfABusyPoolIsDoneByThatWorker)
{
    WorkerPool& pool = WorkerPool::Shared();
    const int others = pool.ThreadCount() - 1;
    const auto gate = std::make_shared<SGate>();
    WorkerPool::TaskGroup group(pool);
    const SOpenAtEnd opener { gate };
    // Every other worker is held, so the shares the call posts find no idle worker.
    for (int i = 0; i < others; ++i)
        ASSERT_TRUE(group.Post([gate] { gate->Hold(); }));
    ASSERT_TRUE(gate->WaitForHolding(others));
    constexpr int kCount = 1000;
    const auto visits = std::make_shared<SVisits>(kCount);
    const auto caller = std::make_shared<std::promise<pid_t>>();
    std::future<pid_t> done = caller->get_future();
    ASSERT_TRUE(group.Post([visits, caller] {
        ParallelFor(kCount, 1, [&visits](int begin, int end) { visits->Share(begin, end); });
        caller->set_value(gettid());
    }));
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the call waited for busy workers";
    const pid_t worker = done.get();
    EXPECT_EQ(visits->runners, std::set<pid_t> { worker });
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(visits->items[static_cast<std::size_t>(i)], 1) << "item " << i;
}

} // namespace
} // namespace qor
