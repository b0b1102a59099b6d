// The hand-over queue of a window's inputs, with a real input and output on two threads: the
// producer's notification copies and releases a synchronised value while the window's thread
// releases the same input, and neither waits for the other for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "base/shell/ShellMessages.h"
#include "platform/Sync.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "tests/support/ShellFixture.h"
#include "zelgraph/window/GraphInputQueue.h"

namespace qor {
namespace {

// A window whose inputs' notifications go into a queue, as a graph's do. onNotified runs
// first, on the producer's thread, inside the input's notification.
class CQueueWindow final : public CSPInWindow {
public:
    ~CQueueWindow() override { DetachBoundInputs(); }
    bool IsWindowAlive() const override { return true; }
    bool PostInputMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        if (onNotified)
            onNotified(message, lParam);
        queue.Push(*reinterpret_cast<CSPIn*>(wParam), message, lParam);
        return true;
    }

    std::function<void(std::uint32_t, LPARAM)> onNotified;
    CGraphInputQueue queue;
};

// One synchronised connection into a window, and the events of the threads that use it.
// Inputs go before the window and the output.
struct SWorld {
    CSPOut out;
    CQueueWindow window;
    CSPIn input;
    Event notified;
    Event releasing;
};

void Produce(CSPOut& out, double value)
{
    out.WaitForConsumers()->SetNumber(value);
    out.Release();
}

// The window's thread releases an input it has read (as it does for every entry it handles
// at the input) just while the producer's notification of that input copies the new value
// into the queue and releases it.
TEST(GraphInputQueueTest, TheWindowsThreadReleasesWhileTheProducerNotifies)
{
    auto world = std::make_unique<SWorld>();
    ASSERT_TRUE(world->input.Connect(&world->out));
    ASSERT_TRUE(world->input.AttachToWindow(&world->window));
    ASSERT_TRUE(world->out.SetSynchronized(true));

    SWorld& w = *world;
    w.window.onNotified = [&w](std::uint32_t message, LPARAM lParam) {
        if (message != UWM_INPUT_DATA || lParam != 1)
            return;
        w.notified.Set();
        // Time for the window's thread to get into its release, which then waits for the
        // notification to end.
        w.releasing.Wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    std::thread windowThread([&w] {
        w.notified.Wait();
        w.releasing.Set();
        w.input.ReleaseData();
    });
    if (!test::FinishesOnThread([&w] { Produce(w.out, 1.5); })) {
        // Both threads are stuck on the world's locks: leave it to them.
        windowThread.detach();
        world.release();
        FAIL() << "the producer's notification and the window's release wait for each other";
    }
    windowThread.join();
    w.window.onNotified = nullptr;

    CGraphInputQueue::SEntry entry;
    ASSERT_TRUE(w.window.queue.Pop(entry));
    EXPECT_EQ(entry.message, static_cast<std::uint32_t>(UWM_INPUT_TRANSFER)) << "the transfer's begin";
    ASSERT_TRUE(w.window.queue.Pop(entry));
    EXPECT_EQ(entry.message, static_cast<std::uint32_t>(UWM_INPUT_DATA));
    ASSERT_NE(entry.value, nullptr) << "copied in the notification";
    EXPECT_EQ(entry.value->GetNumber(), 1.5);
    // Released: the next value goes through, and so does the end of the transfer.
    if (!test::FinishesOnThread([&w] {
            Produce(w.out, 2.5);
            w.out.SetSynchronized(false);
        })) {
        world.release();
        FAIL() << "the producer still waits for the first value's release";
    }
    ASSERT_TRUE(w.window.queue.Pop(entry));
    ASSERT_NE(entry.value, nullptr);
    EXPECT_EQ(entry.value->GetNumber(), 2.5);
    ASSERT_TRUE(w.window.queue.Pop(entry));
    EXPECT_EQ(entry.message, static_cast<std::uint32_t>(UWM_INPUT_TRANSFER));
    EXPECT_EQ(entry.lParam, 0) << "the transfer's end";
}

} // namespace
} // namespace qor
