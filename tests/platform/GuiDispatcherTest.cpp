/*
 * Checks a dispatcher that owns a thread and runs tasks on it in the order they were queued. Post
 * returns without waiting, while Invoke blocks until its task is done and passes on an exception
 * the task throws. Results travel back through captured locals, so a test reads them after an
 * Invoke, a future or the dispatcher's destruction has shown that the tasks ran.
 */
#include "platform/GuiDispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qor {
namespace {

TEST(ThreadGuiDispatcher, PostedTasksRunInOrder)
{
    std::vector<int> order;
    {
        // Declared in an inner scope and after order, so that order outlives the tasks that refer
        // to it and is complete when the checks begin.
        ThreadGuiDispatcher gui;
        for (int i = 0; i < 500; ++i)
            gui.Post([&order, i] { order.push_back(i); });
    } // the destructor runs what is queued
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(ThreadGuiDispatcher, InvokeWaitsForItsTaskAndEverythingBefore)
{
    ThreadGuiDispatcher gui;
    std::mutex lock;
    std::vector<int> done;
    // The first task holds the GUI thread until the test lets it go, so a non-waiting
    // Invoke would return while nothing has run yet.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    gui.Post([released] { released.wait(); });
    for (int i = 0; i < 100; ++i)
        gui.Post([&, i] {
            std::lock_guard guard(lock);
            done.push_back(i);
        });
    // Invoke below blocks the test thread, so another thread has to release the first task;
    // releasing it from here after Invoke would deadlock.
    std::thread opener([&] { release.set_value(); });
    gui.Invoke([&] {
        std::lock_guard guard(lock);
        done.push_back(-1);
    });
    opener.join();
    std::lock_guard guard(lock);
    // The 100 posted numbers and the -1 of Invoke make 101, with -1 last because its task was
    // queued last.
    ASSERT_EQ(done.size(), 101u);
    EXPECT_EQ(done.back(), -1);
}

TEST(ThreadGuiDispatcher, TasksRunOnTheDispatcherThread)
{
    ThreadGuiDispatcher gui;
    EXPECT_FALSE(gui.IsGuiThread());
    std::thread::id guiThread;
    bool insideIsGui = false;
    gui.Invoke([&] {
        guiThread = std::this_thread::get_id();
        insideIsGui = gui.IsGuiThread();
    });
    EXPECT_TRUE(insideIsGui);
    EXPECT_NE(guiThread, std::this_thread::get_id());

    std::promise<std::thread::id> posted;
    gui.Post([&] { posted.set_value(std::this_thread::get_id()); });
    EXPECT_EQ(posted.get_future().get(), guiThread);
}

TEST(ThreadGuiDispatcher, InvokeOnTheGuiThreadRunsDirectly)
{
    ThreadGuiDispatcher gui;
    std::vector<int> order;
    gui.Invoke([&] {
        order.push_back(1);
        // The inner task runs to its end before the outer one goes on, which gives 1, 2, 3.
        gui.Invoke([&] { order.push_back(2); }); // would deadlock if it were queued
        order.push_back(3);
    });
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));
}

TEST(ThreadGuiDispatcher, InvokeHandsBackExceptions)
{
    ThreadGuiDispatcher gui;
    EXPECT_THROW(gui.Invoke([] { throw std::runtime_error("boom"); }), std::runtime_error);
    // The thread must survive the exception and still take tasks.
    bool ran = false;
    gui.Invoke([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(GuiDispatcher, InstallAndRemove)
{
    ThreadGuiDispatcher gui;
    GuiDispatcher* before = GuiDispatcher::Install(&gui);
    EXPECT_EQ(GuiDispatcher::Instance(), &gui);
    // Puts the earlier dispatcher back while gui still exists, so the installed pointer does not
    // dangle after the test.
    EXPECT_EQ(GuiDispatcher::Install(before), &gui);
    EXPECT_EQ(GuiDispatcher::Instance(), before);
}

} // namespace
} // namespace qor
