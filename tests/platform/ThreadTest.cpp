/*
 * Exercises a thread that owns a message queue, from creation through Resume, posting and Join to
 * destruction. A thread starts suspended unless its second argument is false, and its procedure's
 * return value becomes the exit code. Procedures write to locals of the test through references,
 * so plain variables are read only after a successful Join, which orders those writes before the
 * reads.
 */
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace qor {
namespace {

// Counts destructions, which shows who owns a queued record and that it is freed exactly once. The
// counter is held by reference and must outlive the payload; it is atomic because either thread
// may do the freeing.
struct CountingPayload final : MessagePayload {
    explicit CountingPayload(std::atomic<int>& destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~CountingPayload() override { ++m_destroyed; }
    std::atomic<int>& m_destroyed;
};

TEST(ThreadTest, SuspendedThreadRunsOnlyAfterResume)
{
    std::atomic<bool> ran = false;
    Thread t([&](Thread&) {
        ran = true;
        return 42;
    });
    // A suspended thread cannot end, so this Join has to run out its limit and return false.
    EXPECT_FALSE(t.Join(50));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(t.HasEnded());

    EXPECT_TRUE(t.Resume());
    // Resume reports whether it released the thread, so the second call has nothing left to do and
    // returns false.
    EXPECT_FALSE(t.Resume());
    ASSERT_TRUE(t.Join(10000));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(t.HasEnded());
    EXPECT_EQ(t.ExitCode(), 42);
    EXPECT_TRUE(t.Join(0));
}

// Leaving the inner scope destroys the thread while it is still suspended. The destructor must not
// run the procedure, yet must free the record that was queued before any Resume.
TEST(ThreadTest, NeverResumedThreadEndsWithoutRunningAndFreesItsQueue)
{
    std::atomic<bool> ran = false;
    std::atomic<int> destroyed = 0;
    {
        Thread t([&](Thread&) {
            ran = true;
            return 1;
        });
        ASSERT_TRUE(
            t.PostThreadMessage(Message { WM_USER, 0, 0, std::make_unique<CountingPayload>(destroyed) }));
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(destroyed, 1);
}

TEST(ThreadTest, ThreadStartedRunningNeedsNoResume)
{
    Event go(true);
    Thread t(
        [&](Thread&) {
            go.Wait();
            return 7;
        },
        false);
    // The thread is still held by the event at this point, so false means that it was already
    // running, not that it had ended.
    EXPECT_FALSE(t.Resume());
    go.Set();
    ASSERT_TRUE(t.Join(10000));
    EXPECT_EQ(t.ExitCode(), 7);
}

TEST(ThreadTest, ProcedureRunsWithItsOwnQueueAsCurrent)
{
    MessageQueue* seen = nullptr;
    bool isCurrent = false;
    // Starts true so that the false expected from joining itself must come from the call. With an
    // infinite wait, a self-join that really waited would hang.
    bool joinSelf = true;
    Thread t([&](Thread& self) {
        seen = MessageQueue::Current();
        isCurrent = self.IsCurrent();
        joinSelf = self.Join(INFINITE_WAIT);
        return 0;
    });
    EXPECT_FALSE(t.IsCurrent());
    t.Resume();
    ASSERT_TRUE(t.Join(10000));
    EXPECT_EQ(seen, &t.Queue());
    EXPECT_TRUE(isCurrent);
    EXPECT_FALSE(joinSelf);
    EXPECT_EQ(MessageQueue::Current(), nullptr);
}

TEST(ThreadTest, PumpMessagesHandlesRecordsInOrderAndReturnsTheQuitCode)
{
    std::vector<std::wstring> handled;
    Thread t([&](Thread& self) {
        return PumpMessages(self.Queue(), [&](Message& msg) {
            const std::wstring* text = msg.PayloadAs<std::wstring>();
            // Records are written as number, wParam and text, for example "2:20:two"; a record
            // without a string payload ends in "-".
            handled.push_back(std::to_wstring(msg.message - WM_USER) + L":" + std::to_wstring(msg.wParam)
                + L":" + (text ? *text : L"-"));
        });
    });
    ASSERT_TRUE(t.PostThreadMessage(WM_USER + 1, 10));
    ASSERT_TRUE(t.PostThreadMessage(MakeMessage(WM_USER + 2, 20, 0, std::wstring(L"two"))));
    t.Resume();
    ASSERT_TRUE(t.PostThreadMessage(WM_USER + 3, 30));
    // Quitting closes the queue to new posts, yet the three records already in it are still
    // handled before PumpMessages returns -5.
    t.Queue().PostQuit(-5);
    EXPECT_FALSE(t.PostThreadMessage(WM_USER + 4, 40));
    ASSERT_TRUE(t.Join(10000));
    EXPECT_EQ(t.ExitCode(), -5);
    EXPECT_EQ(handled, (std::vector<std::wstring> { L"1:10:-", L"2:20:two", L"3:30:-" }));
}

TEST(ThreadTest, PostsToAnEndedThreadAreRefusedAndKeepTheirPayload)
{
    Thread t([](Thread&) { return 0; });
    t.Resume();
    ASSERT_TRUE(t.Join(10000));
    std::atomic<int> destroyed = 0;
    Message msg { WM_USER, 0, 0, std::make_unique<CountingPayload>(destroyed) };
    // std::move is only a cast, so a refused post can leave the payload with the caller. The
    // checks below hold it to that: nothing is destroyed until the caller resets it.
    EXPECT_FALSE(t.PostThreadMessage(std::move(msg)));
    EXPECT_NE(msg.payload, nullptr);
    EXPECT_EQ(destroyed, 0);
    msg.payload.reset();
    EXPECT_EQ(destroyed, 1);
}

// No quit is posted here. The destructor alone has to end the loop, and only after the three
// queued records were handled and freed.
TEST(ThreadTest, DestroyingARunningMessageLoopEndsItAfterWhatIsQueued)
{
    std::atomic<int> handled = 0;
    std::atomic<int> destroyed = 0;
    {
        Thread t([&](Thread& self) { return PumpMessages(self.Queue(), [&](Message&) { ++handled; }); });
        t.Resume();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(
                t.PostThreadMessage(Message { WM_USER, 0, 0, std::make_unique<CountingPayload>(destroyed) }));
    }
    EXPECT_EQ(handled, 3);
    EXPECT_EQ(destroyed, 3);
}

TEST(ThreadTest, ThreadWaitsInGetUntilAnotherThreadPosts)
{
    Event gotIt(true);
    WPARAM received = 0;
    Thread t([&](Thread& self) {
        Message msg;
        // A failed Get gives exit code 1, so the 0 checked at the end shows that a record arrived.
        if (!self.Queue().Get(msg))
            return 1;
        received = msg.wParam;
        gotIt.Set();
        return 0;
    });
    t.Resume();
    // Nothing has been posted yet, so the event must stay unset for the whole wait.
    EXPECT_FALSE(gotIt.Wait(30));
    ASSERT_TRUE(t.PostThreadMessage(WM_USER, 99));
    ASSERT_TRUE(t.Join(10000));
    EXPECT_TRUE(gotIt.IsSet());
    EXPECT_EQ(t.ExitCode(), 0);
    EXPECT_EQ(received, 99u);
}

// Recurses until depth frames of about 1 KiB each are on the stack.
int UseStack(int depth)
{
    // Volatile keeps the block from being optimised away, and adding block[0] after the call keeps
    // the recursion from becoming a loop. Each level above zero adds 1, so a depth of 2 returns 2
    // and 20000 returns 20000.
    volatile char block[1024];
    block[0] = 1;
    return depth == 0 ? 0 : UseStack(depth - 1) + block[0];
}

TEST(ThreadTest, ChosenStackSizeIsThereToUse)
{
    constexpr std::size_t kStack = std::size_t(32) << 20;
    std::size_t remaining = 0;
    int sum = -1;
    Thread t(
        [&](Thread&) {
            remaining = GetRemainingStackSize();
            // About 20 MiB, far more than a default thread stack holds.
            sum = UseStack(20000);
            return 0;
        },
        false, kStack);
    ASSERT_TRUE(t.Join(10000));
    // Up to 1 MiB of the 32 MiB may be gone before the procedure takes its reading.
    EXPECT_GT(remaining, kStack - (std::size_t(1) << 20));
    EXPECT_LE(remaining, kStack);
    EXPECT_EQ(sum, 20000);
}

TEST(ThreadTest, RemainingStackShrinksAsTheCallerGoesDeeper)
{
    const std::size_t outer = GetRemainingStackSize();
    std::size_t inner = 0;
    [&] {
        volatile char block[4096];
        block[0] = 1;
        // block[0] - 1 is zero; reading it here keeps the 4096-byte block in use while the stack
        // is measured.
        inner = GetRemainingStackSize() + block[0] - 1;
    }();
    EXPECT_GT(outer, 0u);
    EXPECT_GE(outer - inner, 4096u);
}

} // namespace
} // namespace qor
