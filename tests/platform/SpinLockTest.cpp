#include "platform/SpinLock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace qor {
namespace {

// Threads that read, pause and write a shared count under the lock lose no increment: without
// mutual exclusion the pause lets another thread's write fall between the read and the write.
TEST(SpinLockTest, IncrementsUnderTheLockAreNotLost)
{
    SpinLock lock;
    long count = 0;
    constexpr int kThreads = 4;
    constexpr int kIncrements = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kIncrements; ++i) {
                std::lock_guard<SpinLock> hold(lock);
                const long seen = count;
                if (i % 97 == 0)
                    std::this_thread::yield();
                count = seen + 1;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(count, static_cast<long>(kThreads) * kIncrements);
}

TEST(SpinLockTest, TryLockFailsWhileHeld)
{
    SpinLock lock;
    ASSERT_TRUE(lock.try_lock());
    bool other = true;
    std::thread([&] { other = lock.try_lock(); }).join();
    EXPECT_FALSE(other);
    lock.unlock();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

} // namespace
} // namespace qor
