// Tool bars and the menu bar of a display: built by requests, reporting to the script.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/display/SPToolBar.h"

namespace qor::test {
namespace {

// Drives one shown display through typed requests sent from the world's shell and checks the tool
// bars, menu bar and menu items that result. Each helper waits until its request is answered, so a
// test can inspect the widgets straight afterwards on the GUI thread; deletions are checked only
// after a further pump. Triggering an action then takes the opposite path, from the widget to an
// event text that the test waits for. Buttons and menu items are both identified by the command id
// in their action's data, with tool bar ids below 4100 and menu ids from 4100 up.
class DisplayToolBarsTest : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests use d without checking
    // it. The display is shown because a child bar never counts as visible while its window is
    // hidden.
    void SetUp() override
    {
        d = StartDisplay(world, L"d");
        ASSERT_NE(d, nullptr);
        SendRequest(world, d, SDisplayShow { 5, 1, 0 });
    }

    void AddToolBar(int id, std::vector<int> commands, const std::wstring& title = L"Tools")
    {
        SendRequest(world, d, SDisplayAddToolBar { id, title, commands });
    }
    // For enable, check and style, -1 leaves that state as it is. The result is 1 when a bar holds
    // the command and 0 when none does.
    std::intptr_t SetButton(int command, int enable, int check, int style)
    {
        return SendRequest(world, d, SDisplaySetToolBarButton { command, enable, check, style });
    }
    void AddPopup(const std::wstring& title, std::vector<std::wstring> items)
    {
        // The request carries only the addresses of the two parameters. That works because
        // SendRequest returns after the answer, while both are still alive.
        SendRequest(world, d, SDisplayAddPopup { &items, &title });
    }
    // number is popup * 100 + item, both counted from 0, so 103 is item 3 of popup 1. As with
    // buttons, -1 leaves a state unchanged.
    std::intptr_t SetPopupItem(int number, int enable, int check)
    {
        return SendRequest(world, d, SDisplaySetPopupItem { number, enable, check });
    }
    CSPToolBar* Bar(int id) { return world.Find<CSPToolBar>(QStringLiteral("toolbar_%1").arg(id)); }
    // The buttons of a bar: command ids, 0 for a separator.
    static std::vector<int> Buttons(const CSPToolBar* bar)
    {
        std::vector<int> ids;
        for (const QAction* action : bar->actions())
            ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
        return ids;
    }
    QAction* MenuItem(int commandId) const
    {
        // Separators and submenu titles are skipped because they are not commands; an action
        // without data would read as id 0.
        for (QAction* action : d->findChildren<QAction*>())
            if (!action->isSeparator() && !action->menu() && action->data().toInt() == commandId)
                return action;
        return nullptr;
    }

    CDisplayWorld world;
    CSPDisplayFrame* d = nullptr;
};

// buttons is compared only when a bar was made, and 0 in it stands for a separator, as in
// commands.
struct SToolBarCase {
    std::vector<int> commands;
    bool made;
    std::vector<int> buttons;
};

TEST_F(DisplayToolBarsTest, ABarIsMadeOfTheCommandsItCouldAdd)
{
    const SToolBarCase cases[] = {
        { { 4001, 0, 4003 }, true, { 4001, 0, 4003 } },
        // Ids outside 4001 to 4099 are no buttons; a bar without buttons is not made.
        { { 4100, 3999 }, false, {} },
        { {}, false, {} },
        { { 0 }, false, {} },
        // A command that has no picture and no texts.
        { { 4067 }, false, {} },
        { { 4066, 4099 }, true, { 4066 } },
    };
    // Each case gets a fresh id, so no bar replaces an earlier one. The bars stay on the display,
    // though, and keep their commands: 4001 and 4003 are taken after the first case, so a new case
    // must use others.
    int id = 10;
    for (const SToolBarCase& c : cases) {
        SCOPED_TRACE(id);
        AddToolBar(id, c.commands);
        CSPToolBar* bar = Bar(id);
        EXPECT_EQ(bar != nullptr, c.made);
        if (bar) {
            EXPECT_EQ(Buttons(bar), c.buttons);
            EXPECT_EQ(bar->GetId(), id);
        }
        ++id;
    }
}

TEST_F(DisplayToolBarsTest, ButtonsShowTheirPictureAndTip)
{
    AddToolBar(1, { 4001, 0, 4003 });
    CSPToolBar* bar = Bar(1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Tools"));
    QAction* play = bar->FindCommand(4001);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->objectName(), QStringLiteral("play"));
    EXPECT_EQ(play->toolTip(), QStringLiteral("play from cursor"));
    EXPECT_TRUE(play->text().isEmpty());
    EXPECT_FALSE(play->icon().isNull());
    EXPECT_EQ(bar->FindCommand(4003)->toolTip(), QStringLiteral("stop playback"));
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(DisplayToolBarsTest, ACommandStandsOnOneBarWhateverTheBarsIds)
{
    AddToolBar(1, { 4001 });
    // A later bar cannot take it again, also when its id is beyond the number of bars.
    AddToolBar(5, { 4001, 4002 });
    ASSERT_NE(Bar(5), nullptr);
    EXPECT_EQ(Buttons(Bar(5)), (std::vector<int> { 4002 }));
    AddToolBar(7, { 4002 });
    EXPECT_EQ(Bar(7), nullptr);
    // The button on bar 5 is found for its state.
    EXPECT_EQ(SetButton(4002, 0, -1, -1), 1);
    EXPECT_FALSE(Bar(5)->FindCommand(4002)->isEnabled());
    // No bar holds 4010, so nothing is changed and the answer is 0.
    EXPECT_EQ(SetButton(4010, 0, -1, -1), 0);
}

TEST_F(DisplayToolBarsTest, ABarOfAnIdInUseReplacesTheOldOne)
{
    AddToolBar(1, { 4001 });
    // The QPointer turns null when the bar is destroyed, which tells a real deletion from a bar
    // that was merely taken off the display.
    const QPointer<CSPToolBar> old = Bar(1);
    AddToolBar(1, { 4002 }, L"Other");
    // Gives a deletion left to the event loop its turn before the pointer is checked.
    CDisplayWorld::Pump();
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(Bar(1), nullptr);
    EXPECT_EQ(Buttons(Bar(1)), (std::vector<int> { 4002 }));
    EXPECT_EQ(d->GetToolBars().size(), 1u);
}

TEST_F(DisplayToolBarsTest, HiddenBarsComeBackAndDeletedBarsGo)
{
    AddToolBar(1, { 4001 });
    AddToolBar(2, { 4002 });
    const QPointer<CSPToolBar> second = Bar(2);
    // Docked after the last bar of its area, on the same row.
    EXPECT_EQ(d->toolBarArea(second), d->toolBarArea(Bar(1)));
    EXPECT_FALSE(d->toolBarBreak(second));
    SendRequest(world, d, SDisplayHideToolBar { 2 });
    EXPECT_FALSE(second->isVisible());
    SendRequest(world, d, SDisplayShowToolBar { 2 });
    EXPECT_TRUE(second->isVisible());
    SendRequest(world, d, SDisplayDeleteToolBar { 2 });
    CDisplayWorld::Pump();
    // The window goes with the bar, not only hidden.
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(d->GetToolBars().size(), 1u);
    // Its command may stand on another bar now.
    AddToolBar(3, { 4002 });
    EXPECT_NE(Bar(3), nullptr);
}

TEST_F(DisplayToolBarsTest, ClicksReportCommandsAndCheckStates)
{
    AddToolBar(1, { 4001, 0, 4003 });
    Bar(1)->FindCommand(4001)->trigger();
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d TB*"), L"DISPLAY d TBCOMMAND 4001 play");
    // The check style comes after the check: the button made a check button stays unchecked.
    EXPECT_EQ(SetButton(4003, -1, 1, 1), 1);
    QAction* stop = Bar(1)->FindCommand(4003);
    EXPECT_TRUE(stop->isCheckable());
    EXPECT_FALSE(stop->isChecked());
    // Triggering a checkable action toggles it, so the first trigger reports TBCHECK and the
    // second TBUNCHECK.
    stop->trigger();
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d TB*"), L"DISPLAY d TBCHECK 4003 stop");
    stop->trigger();
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d TB*"), L"DISPLAY d TBUNCHECK 4003 stop");
    // The same check value takes hold this time, because the button is already a check button when
    // the request arrives.
    EXPECT_EQ(SetButton(4003, -1, 1, -1), 1);
    EXPECT_TRUE(stop->isChecked());
    // Back to a plain button.
    SetButton(4003, -1, -1, 0);
    stop->trigger();
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d TB*"), L"DISPLAY d TBCOMMAND 4003 stop");
}

TEST_F(DisplayToolBarsTest, MenuItemsAreNumberedAcrossSubmenus)
{
    // The separator, the submenu title and the "<" that ends the submenu take no number: Open is
    // 0, A 1, B 2 and Close 3, each with the command id 4100 plus its number.
    AddPopup(L"File", { L"Open", L"*", L">Recent", L"A", L"B", L"<", L"Close" });
    ASSERT_NE(d->menuBar(), nullptr);
    const QList<QAction*> popups = d->menuBar()->actions();
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0]->text(), QStringLiteral("File"));
    const struct {
        int id;
        const char* text;
    } items[] = { { 4100, "Open" }, { 4101, "A" }, { 4102, "B" }, { 4103, "Close" } };
    for (const auto& item : items) {
        SCOPED_TRACE(item.text);
        QAction* action = MenuItem(item.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromLatin1(item.text));
    }
    // A and B are in the submenu Recent; Close is back in the popup.
    QMenu* file = popups[0]->menu();
    EXPECT_TRUE(file->actions().contains(MenuItem(4103)));
    EXPECT_FALSE(file->actions().contains(MenuItem(4101)));
    MenuItem(4103)->trigger();
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d POPUP*"), L"DISPLAY d POPUP 3");

    // A "<" with no submenu open adds nothing and takes no number, so w is item 3 of popup 1 and
    // reports 1 * 100 + 3 = 103.
    AddPopup(L"Edit", { L"<", L"x", L"y", L"z", L"w" });
    ASSERT_EQ(d->menuBar()->actions().size(), 2);
    QAction* w = nullptr;
    // Found by its text in the second popup's own menu, so the test rests on the reported number
    // and not on a command id.
    for (QAction* action : d->menuBar()->actions()[1]->menu()->actions())
        if (action->text() == QStringLiteral("w"))
            w = action;
    ASSERT_NE(w, nullptr);
    w->trigger();
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d POPUP*"), L"DISPLAY d POPUP 103");
}

TEST_F(DisplayToolBarsTest, PopupItemStates)
{
    AddPopup(L"File", { L"Open", L">Recent", L"A", L"B", L"<", L"Close" });
    AddPopup(L"Edit", { L"x" });
    // Number 3 is Close, since the submenu's A and B are counted before it.
    EXPECT_EQ(SetPopupItem(3, 0, -1), 1);
    EXPECT_FALSE(MenuItem(4103)->isEnabled());
    EXPECT_EQ(SetPopupItem(1, -1, 1), 1);
    EXPECT_TRUE(MenuItem(4101)->isChecked());
    EXPECT_TRUE(MenuItem(4101)->isEnabled());
    // No popup 2: nothing to do, and done.
    EXPECT_EQ(SetPopupItem(250, 0, 0), 1);
    // No item 4 in popup 0.
    EXPECT_EQ(SetPopupItem(4, 0, -1), 0);
}

TEST_F(DisplayToolBarsTest, TheFirstHundredItemsOfAPopupReportTheRestAreDisabled)
{
    std::vector<std::wstring> items;
    // Items 0 to 99 fill the numbers of popup 0. Item 100 would report 100, which already means
    // item 0 of popup 1, hence the disabled ids 4200 and 4201.
    for (int i = 0; i < 102; ++i)
        items.push_back(L"i" + std::to_wstring(i));
    AddPopup(L"Many", items);
    MenuItem(4100 + 60)->trigger();
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d POPUP*"), L"DISPLAY d POPUP 60");
    MenuItem(4100 + 99)->trigger();
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d POPUP*"), L"DISPLAY d POPUP 99");
    EXPECT_TRUE(MenuItem(4199)->isEnabled());
    EXPECT_FALSE(MenuItem(4200)->isEnabled());
    EXPECT_FALSE(MenuItem(4201)->isEnabled());
}

TEST_F(DisplayToolBarsTest, DeletingThePopupsRemovesTheMenuBar)
{
    AddPopup(L"File", { L"Open" });
    // Looked up with findChild because QMainWindow::menuBar() creates a bar when there is none,
    // which would hide a missing one.
    const QPointer<QMenuBar> bar = d->findChild<QMenuBar*>();
    ASSERT_FALSE(bar.isNull());
    SendRequest(world, d, SDisplayDeletePopups {});
    CDisplayWorld::Pump();
    EXPECT_TRUE(bar.isNull());
    // Popups added afterwards start a new bar, numbered from popup 0.
    AddPopup(L"Edit", { L"x" });
    MenuItem(4100)->trigger();
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d POPUP*"), L"DISPLAY d POPUP 0");
}

} // namespace
} // namespace qor::test
