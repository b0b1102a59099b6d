/*
 * Exercises the Event, TimedMutex and tick count primitives, first on one thread and then between
 * several. Events are checked for their two reset modes and for waits on a set of them; the mutex
 * for recursion, ownership, timeouts and owners that end while holding it. Threads are steered by
 * further events, and short pauses give a wrong wake-up time to show before a check that nothing
 * has happened. Waits that should succeed mostly have long limits, so a slow machine does not fail
 * them.
 */
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace qor {
namespace {

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(EventTest, ManualResetStaysSetUntilReset)
{
    // The first argument selects manual reset and the second the initial state, which is unset
    // when left out, as in later tests.
    Event e(true, false);
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(e.Wait(0));
    EXPECT_FALSE(e.Wait(20));
    e.Set();
    EXPECT_TRUE(e.Wait(0));
    EXPECT_TRUE(e.Wait());
    EXPECT_TRUE(e.IsSet());
    e.Reset();
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(e.Wait(20));
}

TEST(EventTest, AutoResetIsTakenByOneWait)
{
    Event e(false, true);
    EXPECT_TRUE(e.IsSet());
    // A successful wait on an auto-reset event also clears it, even with a zero timeout, so the
    // next wait finds nothing.
    EXPECT_TRUE(e.Wait(0));
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(e.Wait(20));
    e.Set();
    e.Set(); // not counted: still one wait's worth
    EXPECT_TRUE(e.Wait(1000));
    EXPECT_FALSE(e.Wait(0));
}

TEST(EventTest, AutoResetReleasesOneWaitingThreadPerSet)
{
    Event gate(false, false);
    // Manual reset, so it stays set whichever waiter gets through first and the test can wait for
    // it without knowing which one that was.
    Event oneDone(true, false);
    std::atomic<int> released = 0;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            ASSERT_TRUE(gate.Wait());
            ++released;
            oneDone.Set();
        });
    Pause(30);
    EXPECT_EQ(released, 0);
    gate.Set();
    ASSERT_TRUE(oneDone.Wait(10000));
    // Time for the second waiter to slip through on the same Set, which would make the count 2.
    Pause(50);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(gate.IsSet());
    // The first Set was used up by one waiter; without this one the other would block for good and
    // its join would hang.
    gate.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released, 2);
}

TEST(EventTest, ManualResetReleasesEveryWaitingThread)
{
    Event gate(true, false);
    std::atomic<int> released = 0;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            ASSERT_TRUE(gate.Wait());
            ++released;
        });
    Pause(30);
    EXPECT_EQ(released, 0);
    // One Set is enough for all three, because no wait clears a manual-reset event.
    gate.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released, 3);
    EXPECT_TRUE(gate.IsSet());
}

TEST(EventTest, WaitAnyChoosesTheLowestSignalledAndResetsOnlyThatOne)
{
    Event manual0(true), auto1(false), auto2(false), manual3(true);
    const std::array<Event*, 4> events { &manual0, &auto1, &auto2, &manual3 };

    EXPECT_EQ(Event::WaitAny(events, 0), WAIT_TIMED_OUT);
    EXPECT_EQ(Event::WaitAny(events, 20), WAIT_TIMED_OUT);

    // Set from the highest index down, so that the answer 1 shows that position in the array
    // decides, not the order of setting. The two auto-reset events are then used up in turn, 1 and
    // 2, after which the manual one at 3 is returned again and again.
    manual3.Set();
    auto2.Set();
    auto1.Set();
    EXPECT_EQ(Event::WaitAny(events, 0), 1);
    EXPECT_FALSE(auto1.IsSet());
    EXPECT_TRUE(auto2.IsSet());
    EXPECT_TRUE(manual3.IsSet());
    EXPECT_EQ(Event::WaitAny(events, 0), 2);
    EXPECT_FALSE(auto2.IsSet());
    EXPECT_EQ(Event::WaitAny(events, 0), 3);
    EXPECT_EQ(Event::WaitAny(events, 0), 3);
    EXPECT_TRUE(manual3.IsSet());
    manual0.Set();
    EXPECT_EQ(Event::WaitAny(events), 0);
    EXPECT_TRUE(manual0.IsSet());

    // With no events there is nothing to wait for: even an endless wait returns at once, as a
    // timeout. WaitAll answers an empty set with 0 instead.
    EXPECT_EQ(Event::WaitAny(std::span<Event* const> {}, INFINITE_WAIT), WAIT_TIMED_OUT);
}

TEST(EventTest, WaitAnyWakesWhenAnotherThreadSets)
{
    Event a(false), b(false), c(true);
    const std::array<Event*, 3> events { &a, &b, &c };
    std::thread setter([&] {
        Pause(20);
        b.Set();
    });
    EXPECT_EQ(Event::WaitAny(events), 1);
    setter.join();
    EXPECT_FALSE(b.IsSet());
}

TEST(EventTest, WaitAllNeedsEveryEventAndResetsTheAutoOnesTogether)
{
    Event autoA(false), manualB(true), autoC(false);
    const std::array<Event*, 3> events { &autoA, &manualB, &autoC };

    autoA.Set();
    manualB.Set();
    EXPECT_EQ(Event::WaitAll(events, 0), WAIT_TIMED_OUT);
    EXPECT_EQ(Event::WaitAll(events, 20), WAIT_TIMED_OUT);
    EXPECT_TRUE(autoA.IsSet()) << "a failed WaitAll must not take any event";

    // The last missing event completes the set; the success then clears both auto-reset events and
    // leaves the manual one set.
    autoC.Set();
    EXPECT_EQ(Event::WaitAll(events, 0), 0);
    EXPECT_FALSE(autoA.IsSet());
    EXPECT_TRUE(manualB.IsSet());
    EXPECT_FALSE(autoC.IsSet());

    EXPECT_EQ(Event::WaitAll(std::span<Event* const> {}, 0), 0);
}

TEST(EventTest, WaitAllDoesNotHoldEventsWhileWaitingForTheRest)
{
    Event a(false, true), b(false, false);
    const std::array<Event*, 2> both { &a, &b };
    // 99 is neither the success value 0 nor a result expected here, so it means that WaitAll has
    // not returned yet.
    std::atomic<int> result = 99;
    std::thread all([&] { result = Event::WaitAll(both); });
    Pause(20);
    // The waiting WaitAll saw a set but not b: a must still be available to others.
    EXPECT_TRUE(a.Wait(10000));
    EXPECT_EQ(result, 99);
    // b is set now, but a was taken by the wait above, so the set is still incomplete. Only
    // setting a again lets WaitAll finish, and it then clears both.
    b.Set();
    Pause(20);
    EXPECT_EQ(result, 99) << "WaitAll returned with a already taken";
    EXPECT_TRUE(b.IsSet());
    a.Set();
    all.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(a.IsSet());
    EXPECT_FALSE(b.IsSet());
}

TEST(EventTest, EventsSetAndWaitedFromManyThreads)
{
    // Pairs of threads pass a token back and forth through two auto-reset events while a
    // third thread waits on both with WaitAny; every hand-over must arrive.
    Event ping(false), pong(false), stop(true);
    constexpr int rounds = 2000;
    std::thread peer([&] {
        for (int i = 0; i < rounds; ++i) {
            ASSERT_TRUE(ping.Wait(10000));
            pong.Set();
        }
    });
    // Sets that come faster than the watcher wakes merge into one, so its wake-ups are not
    // counted; it only adds load beside the ping and pong exchange.
    Event noise(false);
    std::thread watcher([&] {
        const std::array<Event*, 2> events { &stop, &noise };
        // stop has index 0, so it wins even when noise is set as well, and the loop ends.
        while (Event::WaitAny(events) != 0) { }
    });
    for (int i = 0; i < rounds; ++i) {
        // The next ping is set only after the pong of this round, so no Set falls on an event that
        // is still set and gets lost.
        ping.Set();
        noise.Set();
        ASSERT_TRUE(pong.Wait(10000)) << "round " << i;
    }
    stop.Set();
    peer.join();
    watcher.join();
}

TEST(TimedMutexTest, OwnerLocksRecursivelyAndCountsLevels)
{
    TimedMutex m;
    EXPECT_EQ(m.LockCount(), 0);
    EXPECT_FALSE(m.IsHeldByCurrentThread());
    EXPECT_FALSE(m.Unlock());

    // Each way of locking adds a level for the owner, even with a zero timeout, so three Unlocks
    // are needed; a fourth returns false and leaves the count at 0.
    EXPECT_TRUE(m.Lock());
    EXPECT_TRUE(m.Lock(0));
    EXPECT_TRUE(m.TryLock());
    EXPECT_EQ(m.LockCount(), 3);
    EXPECT_TRUE(m.IsHeldByCurrentThread());

    EXPECT_TRUE(m.Unlock());
    EXPECT_TRUE(m.Unlock());
    EXPECT_EQ(m.LockCount(), 1);
    EXPECT_TRUE(m.IsHeldByCurrentThread());
    EXPECT_TRUE(m.Unlock());
    EXPECT_EQ(m.LockCount(), 0);
    EXPECT_FALSE(m.IsHeldByCurrentThread());
    EXPECT_FALSE(m.Unlock());
    EXPECT_EQ(m.LockCount(), 0);
}

TEST(TimedMutexTest, OtherThreadsTimeOutCannotUnlockAndGetItWhenReleased)
{
    TimedMutex m;
    ASSERT_TRUE(m.Lock());
    ASSERT_TRUE(m.Lock());

    // Joined at once, so all its checks run while this thread holds two levels. The count of 2 can
    // be seen by any thread, but the refused Unlock must not lower it.
    std::thread([&] {
        EXPECT_FALSE(m.TryLock());
        EXPECT_FALSE(m.Lock(30));
        EXPECT_FALSE(m.Unlock());
        EXPECT_FALSE(m.IsHeldByCurrentThread());
        EXPECT_EQ(m.LockCount(), 2);
    }).join();
    EXPECT_EQ(m.LockCount(), 2);
    EXPECT_TRUE(m.IsHeldByCurrentThread());

    Event acquired(true);
    Event released(true);
    std::thread waiter([&] {
        ASSERT_TRUE(m.Lock());
        acquired.Set();
        EXPECT_EQ(m.LockCount(), 1);
        EXPECT_TRUE(m.IsHeldByCurrentThread());
        released.Wait();
        EXPECT_TRUE(m.Unlock());
    });
    EXPECT_FALSE(acquired.Wait(30));
    // Goes from two levels to one, which must not let the waiter in; the second Unlock frees the
    // mutex.
    EXPECT_TRUE(m.Unlock());
    EXPECT_FALSE(acquired.Wait(20)) << "taken while the owner still held one level";
    EXPECT_TRUE(m.Unlock());
    ASSERT_TRUE(acquired.Wait(10000));
    EXPECT_FALSE(m.IsHeldByCurrentThread());
    EXPECT_FALSE(m.Lock(20));
    // The waiter keeps the mutex until this is set, which is what makes the timed Lock above fail.
    released.Set();
    waiter.join();
    EXPECT_TRUE(m.Lock(10000));
    EXPECT_TRUE(m.Unlock());
}

// A thread that ends holding the mutex (at any level) abandons it: it is not held any more, not
// even by a later thread that gets the ended one's id, and the next Lock takes it with count 1.
TEST(TimedMutexTest, MutexOfAnEndedOwnerIsTakenByTheNextLock)
{
    TimedMutex m;
    std::thread([&] {
        ASSERT_TRUE(m.Lock());
        ASSERT_TRUE(m.Lock());
    }).join();
    EXPECT_EQ(m.LockCount(), 0);
    std::thread([&] {
        EXPECT_FALSE(m.IsHeldByCurrentThread());
        EXPECT_FALSE(m.Unlock());
    }).join();
    EXPECT_FALSE(m.IsHeldByCurrentThread());
    EXPECT_FALSE(m.Unlock());

    // The zero timeout shows that an abandoned mutex can be taken without waiting, and the two
    // levels left by the ended thread do not add to the new count.
    ASSERT_TRUE(m.Lock(0));
    EXPECT_EQ(m.LockCount(), 1);
    EXPECT_TRUE(m.IsHeldByCurrentThread());
    EXPECT_TRUE(m.Unlock());
    EXPECT_EQ(m.LockCount(), 0);
    EXPECT_FALSE(m.Unlock());
}

// A thread that waits for a held mutex gets it when the owner ends without Unlock, and sees
// what the owner wrote under it; while the owner lives, it does not.
TEST(TimedMutexTest, WaiterTakesTheMutexWhenItsOwnerEndsHoldingIt)
{
    TimedMutex m;
    Event locked(true);
    Event end(true);
    // A plain int: the waiter's read is ordered after the owner's write only by the mutex passing
    // between them.
    int written = 0;
    std::thread owner([&] {
        ASSERT_TRUE(m.Lock());
        locked.Set();
        end.Wait();
        written = 42;
    });
    ASSERT_TRUE(locked.Wait(10000));
    EXPECT_FALSE(m.Lock(60)) << "taken from an owner that still runs";

    Event acquired(true);
    int seen = 0;
    std::thread waiter([&] {
        ASSERT_TRUE(m.Lock(20000));
        seen = written;
        acquired.Set();
        EXPECT_EQ(m.LockCount(), 1);
        EXPECT_TRUE(m.Unlock());
    });
    EXPECT_FALSE(acquired.Wait(60));
    // Lets the owner write and end without Unlock; the waiter has had time to block by then, so
    // this covers waking a thread that already waits.
    end.Set();
    EXPECT_TRUE(acquired.Wait(20000));
    waiter.join();
    owner.join();
    EXPECT_EQ(seen, 42);
    EXPECT_TRUE(m.Lock(0));
    EXPECT_TRUE(m.Unlock());
}

TEST(TickCountTest, FollowsTheSteadyClockInMilliseconds)
{
    using namespace std::chrono;
    const auto ms = [] {
        return static_cast<std::uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    const std::uint32_t before = ms();
    const std::uint32_t tick = GetTickCount();
    const std::uint32_t after = ms();
    // Unsigned differences stay right when the 32-bit count wraps: with before 0xFFFFFFFE, tick 1
    // and after 2, this compares 3 with 4, where comparing the raw values would fail.
    EXPECT_LE(static_cast<std::uint32_t>(tick - before), static_cast<std::uint32_t>(after - before));

    const std::uint32_t t0 = GetTickCount();
    Pause(25);
    const std::uint32_t elapsed = GetTickCount() - t0;
    EXPECT_GE(elapsed, 25u);
    // A tick that ran backwards would wrap to a huge difference and fail here; the wide limit
    // leaves room for a loaded machine.
    EXPECT_LT(elapsed, 60000u);
}

} // namespace
} // namespace qor
