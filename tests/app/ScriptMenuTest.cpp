/*
 * Tests the menu that scripts build in the menu bar: popups are collected first, Build shows them,
 * and Clear removes both the menu and the collected popups. Choosing an item calls back with a
 * command id that counts on from 1100 across popups. FindCommand turns that id into popup number
 * times 100 plus item number, or -1 if no item has it.
 */
#include "app/ScriptMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "tests/support/AppFixture.h"

namespace qor::test {
namespace {

class ScriptMenuTest : public ::testing::Test {
protected:
    // The action of the item text in the popup with that title.
    static QAction* FindItem(QMenuBar& bar, const QString& popup, const QString& item)
    {
        for (QAction* top : bar.actions()) {
            // Entries of the bar that open no popup are passed over before their menu is used.
            if (top->text() != popup || !top->menu())
                continue;
            for (QAction* action : top->menu()->actions())
                if (action->text() == item)
                    return action;
        }
        return nullptr;
    }

    QApplication& app = TestApplication(); // before the first widget
    QMenuBar bar;
    std::vector<int> chosen;
    // Declared after bar and chosen because members are initialised in order of declaration and
    // this one is given both.
    CScriptMenu menu { &bar, [this](int id) { chosen.push_back(id); } };
};

TEST_F(ScriptMenuTest, ItemsCountAcrossPopupsAndSeparatorsDoNotCount)
{
    menu.AddPopup({ L"File", L"Open", L"*", L"Save", L"Quit" });
    menu.AddPopup({ L"Edit", L"Copy", L"Paste" });
    menu.Build();
    ASSERT_TRUE(menu.IsBuilt());
    EXPECT_FALSE(bar.isHidden());

    QAction* paste = FindItem(bar, "Edit", "Paste");
    QAction* save = FindItem(bar, "File", "Save");
    ASSERT_NE(paste, nullptr);
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_FALSE(paste->isChecked());
    paste->trigger();
    save->trigger();
    // The ids arrive in the order of triggering. Save is 1101 although it is the third entry of
    // File, as the separator before it has no id.
    ASSERT_EQ(chosen, (std::vector<int> { 1104, 1101 }));

    // Open 1100 -> 0, Save 1101 -> 1, Quit 1102 -> 2, Copy 1103 -> 100, Paste 1104 -> 101.
    const std::pair<int, int> ids[]
        = { { 1100, 0 }, { 1101, 1 }, { 1102, 2 }, { 1103, 100 }, { 1104, 101 }, { 1105, -1 }, { 1099, -1 } };
    // 1099 and 1105 lie just outside the five ids in use, so both ends of the range are tested.
    for (auto [id, data] : ids)
        EXPECT_EQ(menu.FindCommand(id), data) << id;
}

TEST_F(ScriptMenuTest, PopupsAddedWhileBuiltOrWithoutItemsAreIgnored)
{
    menu.AddPopup({ L"TitleOnly" });
    EXPECT_EQ(menu.GetPopupCount(), 0);
    menu.Build();
    EXPECT_FALSE(menu.IsBuilt()) << "no popup, no menu";

    menu.AddPopup({ L"A", L"x" });
    menu.Build();
    // A popup offered while the menu is built is dropped, not kept for the next Build: the count
    // stays at 1.
    menu.AddPopup({ L"B", L"y" });
    EXPECT_EQ(menu.GetPopupCount(), 1);
    EXPECT_EQ(FindItem(bar, "B", "y"), nullptr);

    menu.Clear();
    EXPECT_FALSE(menu.IsBuilt());
    EXPECT_TRUE(bar.isHidden());
    EXPECT_TRUE(bar.actions().isEmpty());
    EXPECT_EQ(menu.FindCommand(1100), -1);

    menu.AddPopup({ L"B", L"y" });
    menu.Build();
    QAction* y = FindItem(bar, "B", "y");
    ASSERT_NE(y, nullptr);
    y->trigger();
    // Numbering starts again after Clear; the only item of the new menu gets 1100.
    EXPECT_EQ(chosen, std::vector<int> { 1100 });
}

TEST_F(ScriptMenuTest, OnlyTheFirstHundredItemsHaveCommandIds)
{
    std::vector<std::wstring> texts { L"Many" };
    // 101 items are one too many. Items 0 to 99 get the ids 1100 to 1199, and the last would need
    // 1200. Its value would be 100, the same as item 0 of popup 1.
    for (int i = 0; i < 101; ++i)
        texts.push_back(L"item " + std::to_wstring(i));
    menu.AddPopup(texts);
    menu.Build();
    EXPECT_EQ(menu.FindCommand(1199), 99);
    EXPECT_EQ(menu.FindCommand(1200), -1);
}

} // namespace
} // namespace qor::test
