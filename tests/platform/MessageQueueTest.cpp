/*
 * Checks a queue that carries records, with optional owned payloads, from posting threads to a
 * receiver, and that also delivers timer ticks and an end-of-loop record. The receiver waits with
 * Get, waits for a limited time with GetFor, or looks without waiting through Peek. Posted records
 * come before due timers, and after PostQuit or Close new posts are refused while records already
 * accepted are still delivered. Payload ownership is followed with a counter that rises when a
 * payload is destroyed.
 */
#include "platform/MessageQueue.h"
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qor {
namespace {

// Counts its own destruction, so a test can tell who freed a payload and when.
struct CountingPayload final : MessagePayload {
    explicit CountingPayload(std::atomic<int>& destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~CountingPayload() override { ++m_destroyed; }
    // A reference, so the counter has to outlive the payloads that point to it.
    std::atomic<int>& m_destroyed;
};

Message CountedMessage(std::uint32_t msg, std::atomic<int>& destroyed)
{
    return Message { msg, 0, 0, std::make_unique<CountingPayload>(destroyed) };
}

TEST(MessageQueueTest, RecordsOfEachPosterArriveInOrder)
{
    MessageQueue queue;
    constexpr int posters = 4;
    constexpr int perPoster = 500;
    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p)
        threads.emplace_back([&queue, p] {
            // wParam carries the sequence number and lParam the poster, so the receiver can check
            // each poster's order although the four streams mix freely.
            for (int i = 0; i < perPoster; ++i)
                ASSERT_TRUE(queue.Post(WM_USER + p, static_cast<WPARAM>(i), p));
        });

    std::vector<int> next(posters, 0);
    for (int n = 0; n < posters * perPoster; ++n) {
        Message msg;
        ASSERT_TRUE(queue.Get(msg));
        const int p = static_cast<int>(msg.lParam);
        ASSERT_GE(p, 0);
        ASSERT_LT(p, posters);
        EXPECT_EQ(msg.message, WM_USER + static_cast<std::uint32_t>(p));
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(next[p])) << "poster " << p;
        // Continues from the number received, not from the one expected, so a single gap is
        // reported once instead of failing all later records of that poster.
        next[p] = static_cast<int>(msg.wParam) + 1;
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(next, std::vector<int>(posters, perPoster));
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(MessageQueueTest, GetWaitsForAPostFromAnotherThread)
{
    MessageQueue queue;
    std::atomic<bool> returned = false;
    Message got;
    bool gotResult = false;
    std::thread receiver([&] {
        gotResult = queue.Get(got);
        returned = true;
    });
    // Gives the receiver time to reach its wait. If it starts late, the check below still passes,
    // so a slow machine does not fail the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned) << "Get returned from an empty queue";
    std::atomic<int> destroyed = 0;
    Message msg = CountedMessage(WM_USER + 7, destroyed);
    msg.wParam = 11;
    msg.lParam = -3;
    ASSERT_TRUE(queue.Post(std::move(msg)));
    receiver.join();
    EXPECT_TRUE(gotResult);
    EXPECT_EQ(got.message, WM_USER + 7);
    EXPECT_EQ(got.wParam, 11u);
    EXPECT_EQ(got.lParam, -3);
    EXPECT_NE(got.payload, nullptr);
    EXPECT_EQ(destroyed, 0);
    // The payload moved from the sender through the queue into got without being destroyed. It is
    // freed here because got was declared before the counter and would otherwise outlive it.
    got = Message {};
    EXPECT_EQ(destroyed, 1);
}

TEST(MessageQueueTest, GetForGivesUpOnAnEmptyQueue)
{
    MessageQueue queue;
    // Filled with other values first, to show that a timeout itself resets the message to WM_NULL.
    Message msg { WM_USER, 1, 2, nullptr };
    EXPECT_FALSE(queue.GetFor(msg, 20));
    EXPECT_EQ(msg.message, WM_NULL);
    EXPECT_FALSE(queue.GetFor(msg, 0));
}

TEST(MessageQueueTest, PeekWithoutRemoveLeavesTheRecordAndItsPayload)
{
    MessageQueue queue;
    Message msg;
    EXPECT_FALSE(queue.Peek(msg, false));
    EXPECT_FALSE(queue.Peek(msg, true));

    ASSERT_TRUE(queue.Post(MakeMessage(WM_USER + 1, 5, 6, std::wstring(L"first"))));
    ASSERT_TRUE(queue.Post(WM_USER + 2, 8, 9));

    // Looking without removing copies the plain fields only; the payload has a single owner and
    // stays with the queued record, so msg has none.
    ASSERT_TRUE(queue.Peek(msg, false));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_EQ(msg.lParam, 6);
    EXPECT_EQ(msg.payload, nullptr);
    EXPECT_EQ(queue.Size(), 2u);

    ASSERT_TRUE(queue.Peek(msg, true));
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_NE(msg.PayloadAs<std::wstring>(), nullptr);
    EXPECT_EQ(*msg.PayloadAs<std::wstring>(), L"first");
    // Asking for a type the payload does not have gives null instead of a wrong cast.
    EXPECT_EQ(msg.PayloadAs<int>(), nullptr);
    EXPECT_EQ(queue.Size(), 1u);

    // Without the second argument Peek removes the record, so the size falls from 1 to 0.
    ASSERT_TRUE(queue.Peek(msg));
    EXPECT_EQ(msg.message, WM_USER + 2);
    EXPECT_EQ(msg.wParam, 8u);
    EXPECT_EQ(msg.payload, nullptr);
    EXPECT_FALSE(queue.Peek(msg));
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(MessageQueueTest, TimersDeliverTheirIdsUntilKilled)
{
    MessageQueue queue;
    // An id of 0 or an interval of 0 is refused with 0; otherwise the id itself is returned.
    EXPECT_EQ(queue.SetTimer(0, 10), 0u);
    EXPECT_EQ(queue.SetTimer(3, 0), 0u);
    EXPECT_EQ(queue.SetTimer(1, 5), 1u);
    EXPECT_EQ(queue.SetTimer(2, 7), 2u);

    std::set<WPARAM> seen;
    // Timers repeat and either may tick first, so ids are gathered in a set until both were seen.
    // The cap of 200 ticks ends the loop if one timer never fires.
    for (int n = 0; n < 200 && seen.size() < 2; ++n) {
        Message msg;
        ASSERT_TRUE(queue.GetFor(msg, 5000));
        ASSERT_EQ(msg.message, WM_TIMER);
        seen.insert(msg.wParam);
    }
    EXPECT_EQ(seen, (std::set<WPARAM> { 1, 2 }));

    // Killing succeeds once per timer: the second call finds id 1 gone, and id 3 was never set
    // because its interval was refused.
    EXPECT_TRUE(queue.KillTimer(1));
    EXPECT_FALSE(queue.KillTimer(1));
    EXPECT_FALSE(queue.KillTimer(3));
    for (int n = 0; n < 5; ++n) {
        Message msg;
        ASSERT_TRUE(queue.GetFor(msg, 5000));
        EXPECT_EQ(msg.message, WM_TIMER);
        EXPECT_EQ(msg.wParam, 2u);
    }
    EXPECT_TRUE(queue.KillTimer(2));
    Message msg;
    // Four periods of 7 ms fit into 30 ms, so a timer still alive would show up here.
    EXPECT_FALSE(queue.GetFor(msg, 30));
}

TEST(MessageQueueTest, QueuedRecordsComeBeforeADueTimer)
{
    MessageQueue queue;
    queue.SetTimer(9, 1);
    // Ten times the interval, so the timer is already due when the record is posted and only
    // precedence decides which comes first.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(queue.Post(WM_USER + 4));

    Message msg;
    ASSERT_TRUE(queue.Peek(msg, false));
    EXPECT_EQ(msg.message, WM_USER + 4);
    ASSERT_TRUE(queue.Get(msg));
    EXPECT_EQ(msg.message, WM_USER + 4);
    // Peeking at a tick without removing it leaves it due, so the Get that follows still delivers
    // it.
    ASSERT_TRUE(queue.Peek(msg, false));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 9u);
    ASSERT_TRUE(queue.Get(msg));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 9u);
}

TEST(MessageQueueTest, PostAfterQuitIsRefusedAndThePayloadStaysWithTheSender)
{
    MessageQueue queue;
    std::atomic<int> destroyed = 0;
    ASSERT_TRUE(queue.Post(CountedMessage(WM_USER + 1, destroyed)));
    queue.PostQuit(3);
    EXPECT_TRUE(queue.IsClosed());

    {
        Message late = CountedMessage(WM_USER + 2, destroyed);
        // The move only offers the message; a closed queue must not take anything from it, so the
        // sender can still use or free the payload.
        EXPECT_FALSE(queue.Post(std::move(late)));
        EXPECT_NE(late.payload, nullptr) << "a refused post must leave the payload with the sender";
        EXPECT_EQ(late.message, WM_USER + 2);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(queue.Post(WM_USER + 3));

    Message msg;
    ASSERT_TRUE(queue.Get(msg));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_NE(msg.payload, nullptr);
    // Get returns false for the quit record but still fills msg, which replaces the payload of the
    // record before it: one freed with late and one here make 2.
    EXPECT_FALSE(queue.Get(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(destroyed, 2) << "taking the next record frees the previous payload held in msg";
}

TEST(MessageQueueTest, QuitComesAfterQueuedRecordsAndStays)
{
    MessageQueue queue;
    for (std::uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(queue.Post(WM_USER + i));
    queue.PostQuit(7);
    queue.PostQuit(8);
    // Three records and one quit record: the second PostQuit adds nothing, and the first exit
    // code, 7, is the one delivered.
    EXPECT_EQ(queue.Size(), 4u);

    Message msg;
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(queue.Get(msg));
        EXPECT_EQ(msg.message, WM_USER + i);
    }
    EXPECT_FALSE(queue.Get(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    // The loop has ended; a later Get must not wait for ever.
    EXPECT_FALSE(queue.Get(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    // Would hang the test if the quit record were used up by the earlier calls.
    EXPECT_FALSE(queue.GetFor(msg, INFINITE_WAIT));
}

TEST(MessageQueueTest, CloseRefusesPostsWithoutAQuitRecord)
{
    MessageQueue queue;
    ASSERT_TRUE(queue.Post(WM_USER));
    queue.Close();
    EXPECT_TRUE(queue.IsClosed());
    EXPECT_FALSE(queue.Post(WM_USER + 1));
    Message msg;
    ASSERT_TRUE(queue.Get(msg));
    EXPECT_EQ(msg.message, WM_USER);
    // Unlike after PostQuit, a drained closed queue reports no message, WM_NULL, instead of
    // WM_QUIT.
    EXPECT_FALSE(queue.GetFor(msg, 20));
    EXPECT_EQ(msg.message, WM_NULL);
}

TEST(MessageQueueTest, UnreadPayloadsAreFreedWithTheQueue)
{
    std::atomic<int> destroyed = 0;
    {
        MessageQueue queue;
        ASSERT_TRUE(queue.Post(CountedMessage(WM_USER, destroyed)));
        ASSERT_TRUE(queue.Post(CountedMessage(WM_USER, destroyed)));
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(MessageQueueTest, MayHavePendingFollowsRecordsAndTimers)
{
    MessageQueue queue;
    Message msg;
    EXPECT_FALSE(queue.MayHavePending());
    EXPECT_FALSE(queue.Peek(msg));
    queue.Post(WM_USER + 1);
    EXPECT_TRUE(queue.MayHavePending());
    EXPECT_TRUE(queue.Peek(msg, false));
    EXPECT_TRUE(queue.MayHavePending());
    EXPECT_TRUE(queue.Peek(msg));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_FALSE(queue.MayHavePending());
    // A timer may fall due at any time: the queue cannot tell without the clock.
    queue.SetTimer(7, 100000);
    EXPECT_TRUE(queue.MayHavePending());
    // The timer is 100 seconds away, so Peek finds nothing although MayHavePending said true: true
    // means there may be something, false that there is nothing.
    EXPECT_FALSE(queue.Peek(msg));
    queue.KillTimer(7);
    EXPECT_FALSE(queue.MayHavePending());
    queue.PostQuit(3);
    EXPECT_TRUE(queue.MayHavePending());
    // Peek returns true for the quit record, where Get returns false, so a loop built on Peek has
    // to test for WM_QUIT itself.
    EXPECT_TRUE(queue.Peek(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_FALSE(queue.MayHavePending());
}

TEST(MessageQueueTest, APostFromAnotherThreadIsSeenByPeek)
{
    MessageQueue queue;
    std::atomic<bool> posted { false };
    std::thread poster([&] {
        queue.Post(WM_USER + 2, 5);
        posted = true;
    });
    // Joining first makes sure the post is complete, since Peek does not wait for one.
    poster.join();
    ASSERT_TRUE(posted);
    Message msg;
    EXPECT_TRUE(queue.Peek(msg));
    EXPECT_EQ(msg.message, WM_USER + 2);
    EXPECT_EQ(msg.wParam, 5u);
}

TEST(MessageQueueTest, NoCurrentQueueOutsideAQorThread)
{
    EXPECT_EQ(MessageQueue::Current(), nullptr);
    MessageQueue queue;
    std::thread([&] {
        // The current queue is kept per thread: setting it here must not change what the test's
        // own thread sees.
        MessageQueue::SetCurrent(&queue);
        EXPECT_EQ(MessageQueue::Current(), &queue);
    }).join();
    EXPECT_EQ(MessageQueue::Current(), nullptr);
}

} // namespace
} // namespace qor
