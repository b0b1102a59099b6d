// What the GUI side of the displays offers its windows: bounded locks of script items, boxes
// shown after the current event inside their display's modal scope, and the focus each
// display remembers.
#include <gtest/gtest.h>

#include <QApplication>

#include <atomic>
#include <thread>

#include "runtime/items/ShellItem.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/display/GuiItemLock.h"
#include "zelgraph/display/UserPromptLater.h"

namespace qor::test {
namespace {

class CPlainItem final : public CShellItem {
public:
    CPlainItem()
        : CShellItem(nullptr)
    {
    }
};

TEST(GuiItemLockTest, TakesAFreeItemAndLetsItGo)
{
    CPlainItem item;
    {
        CGuiItemLock lock(&item);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_EQ(item.GetLockCount(), 1);
    }
    EXPECT_EQ(item.GetLockCount(), 0);
    CGuiItemLock none(nullptr);
    EXPECT_FALSE(none);
}

TEST(GuiItemLockTest, GivesUpOnAnItemAnotherThreadHolds)
{
    CPlainItem item;
    std::atomic<bool> held { false };
    std::atomic<bool> release { false };
    std::thread shell([&] {
        item.Lock();
        held = true;
        while (!release)
            std::this_thread::yield();
        item.Unlock();
    });
    while (!held)
        std::this_thread::yield();
    {
        CGuiItemLock lock(&item);
        EXPECT_FALSE(lock.IsLocked());
    }
    // The failed try left the holder's lock as it was.
    EXPECT_EQ(item.GetLockCount(), 1);
    release = true;
    shell.join();
    EXPECT_EQ(item.GetLockCount(), 0);
}

// Answers Ok and notes the modal depth of a display while the box is shown.
class CDepthPrompt final : public UserPrompt {
public:
    PromptAnswer Ask(const PromptRequest& request) override
    {
        ++asked;
        text = request.text;
        depth = display ? display->GetModalDepth() : -1;
        return PromptAnswer::Ok;
    }
    CSPDisplayFrame* display = nullptr;
    int asked = 0;
    int depth = -1;
    std::wstring text;
};

TEST(UserPromptLaterTest, TheBoxComesAfterTheCurrentEventInsideItsDisplaysModalScope)
{
    CDisplayWorld world;
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    CDepthPrompt prompt;
    prompt.display = d;
    UserPrompt* previous = UserPrompt::Install(&prompt);
    std::optional<PromptAnswer> answer;
    PromptRequest request;
    request.text = L"Failed to create bitmap. Aborting save.";
    PostUserPromptLater(d, request, [&answer](PromptAnswer a) { answer = a; });
    EXPECT_EQ(prompt.asked, 0);
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_EQ(prompt.text, request.text);
    EXPECT_EQ(prompt.depth, 1);
    EXPECT_EQ(d->GetModalDepth(), 0);
    EXPECT_EQ(answer, PromptAnswer::Ok);
    UserPrompt::Install(previous);
}

TEST(DisplayFocusTest, EachDisplayRemembersItsLastFocusWidget)
{
    CDisplayWorld world;
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    SendRequest(world, d, SDisplayShow { 5, 1, 0 });
    std::int64_t focus = 0;
    auto askFocus = [&] {
        SDisplayGetDialogFocus request { -2 };
        SendRequest(world, d, request);
        focus = request.focus;
    };
    askFocus();
    EXPECT_EQ(focus, -1);
    // A control of item 5 has the control id 1005.
    auto* control = new QWidget(d);
    control->setFocusPolicy(Qt::StrongFocus);
    control->setProperty("qorControlId", 1005);
    control->show();
    d->activateWindow();
    control->setFocus();
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return d->GetLastFocus() == control; }));
    askFocus();
    EXPECT_EQ(focus, 5);
    // Another display taking the focus leaves this display's last focus as it was.
    CSPDisplayFrame* e = StartDisplay(world, L"e");
    SendRequest(world, e, SDisplayShow { 5, 1, 0 });
    auto* other = new QWidget(e);
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    e->activateWindow();
    other->setFocus();
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return e->GetLastFocus() == other; }));
    EXPECT_EQ(d->GetLastFocus(), control);
}

} // namespace
} // namespace qor::test
