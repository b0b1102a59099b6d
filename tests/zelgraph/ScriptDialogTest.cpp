// The script dialog's own rules, called directly on the GUI thread: where items and labels go
// in the recorded layout, what a definition is refused for, group-box bounds, anchors on a
// resize, popups and their numbers, and a reset in place.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/display/SPToolBar.h"

namespace qor::test {
namespace {

SDialogItemInfo Item(int kind, int id, double x, double y, const wchar_t* text = nullptr,
    const wchar_t* variable = nullptr, std::uint32_t placement = 0, std::uint32_t options = 0)
{
    SDialogItemInfo info;
    info.m_nKind = kind;
    info.m_nId = id;
    info.m_x = x;
    info.m_y = y;
    if (text)
        info.m_pszText = text;
    if (variable)
        info.m_pVariable = variable;
    info.m_placement = placement;
    info.m_options = options;
    return info;
}

class ScriptDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        SDisplayOptions options;
        options.flags = DISPLAYFRAME_DIALOG;
        display = StartDisplay(world, L"d", options);
        ASSERT_NE(display, nullptr);
        dialog = display->GetScriptDialog();
        ASSERT_NE(dialog, nullptr);
    }
    // The recorded rectangle (hundredths of a unit) of a control id.
    QRect Recorded(int controlId) const
    {
        const POINT p = dialog->GetItemOffset(controlId);
        const SIZE s = dialog->GetItemSize(controlId);
        return QRect(p.x, p.y, s.cx, s.cy);
    }

    CDisplayWorld world;
    CSPDisplayFrame* display = nullptr;
    CScriptDialog* dialog = nullptr;
};

TEST_F(ScriptDialogTest, ItemsAndLabelsInTheRecordedLayout)
{
    struct Case {
        SDialogItemInfo info;
        QRect item;
        QRect label; // empty: no label
    } cases[] = {
        // Check boxes: the text plus 3 units, plus 2 from 7 characters on; no label.
        { Item(DIALOGITEM_CHECKBOX, 1, 1, 1, L"On", L"V"), QRect(100, 100, 500, 100), {} },
        { Item(DIALOGITEM_CHECKBOX, 2, 1, 3, L"Options", L"V"), QRect(100, 300, 900, 100), {} },
        // A vertical slider without text: 1 × 10.
        { Item(DIALOGITEM_SLIDER, 3, 1, 5, nullptr, L"V", 0, DIALOGOPT_VERTICAL), QRect(100, 500, 100, 1000),
            {} },
        // A label left of a 10-unit item moves it right by the label's width.
        { Item(DIALOGITEM_SLIDER, 4, 2, 16, L"Name", L"V"), QRect(600, 1600, 1000, 100),
            QRect(200, 1600, 400, 80) },
        // Above: the label keeps the place, the item goes 0.8 units down.
        { Item(DIALOGITEM_SLIDER, 5, 2, 20, L"Name", L"V", DIALOGPLACE_ABOVE), QRect(200, 2080, 1000, 100),
            QRect(200, 2000, 400, 80) },
        // Right: the label follows the item.
        { Item(DIALOGITEM_PROGRESS, 6, 2, 24, L"Go", L"V", DIALOGPLACE_RIGHT), QRect(200, 2400, 1000, 100),
            QRect(1200, 2400, 200, 80) },
        // "&" counts for the label but not for a caption's width.
        { Item(DIALOGITEM_BUTTON, 7, 2, 26, L"&Run"), QRect(200, 2600, 300, 100), {} },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dialog->CreateItem(c.info)) << c.info.m_nId;
        EXPECT_EQ(Recorded(c.info.m_nId + 1000), c.item) << c.info.m_nId;
        EXPECT_EQ(Recorded(c.info.m_nId + 2000), c.label) << c.info.m_nId;
    }
    EXPECT_EQ(dialog->GetItemKind(1001), DIALOGCLASS_BUTTON);
    EXPECT_EQ(dialog->GetItemKind(1006), DIALOGCLASS_PROGRESS);
    EXPECT_EQ(dialog->GetItemKind(1004), DIALOGCLASS_OTHER);
    EXPECT_EQ(dialog->GetItemKind(2004), DIALOGCLASS_STATIC);
    EXPECT_EQ(dialog->GetMaxItemId(), 7);
    EXPECT_EQ(dialog->GetWindowCount(), 10);
}

TEST_F(ScriptDialogTest, ALabelFollowsItsItem)
{
    ASSERT_TRUE(dialog->CreateItem(Item(DIALOGITEM_SLIDER, 1, 2, 1, L"Name", L"V")));
    ASSERT_TRUE(dialog->CreateItem(Item(DIALOGITEM_SLIDER, 2, 2, 4, L"Name", L"V", DIALOGPLACE_ABOVE)));
    ASSERT_TRUE(dialog->CreateItem(Item(DIALOGITEM_SLIDER, 3, 2, 8, L"Go", L"V", DIALOGPLACE_RIGHT)));
    ASSERT_TRUE(dialog->CreateItem(Item(DIALOGITEM_BUTTON, 4, 2, 10, L"Go")));
    // Left: edge to edge at the new place, the item keeps its size.
    dialog->SetItemPosition(1001, 2001, 12, 3, -1, -1);
    EXPECT_EQ(Recorded(2001), QRect(300, 1200, 400, 80));
    EXPECT_EQ(Recorded(1001), QRect(700, 1200, 1000, 100));
    // Above: the label gets the item's new width and the item goes the label's height down.
    dialog->SetItemPosition(1002, 2002, 14, 3, 5, 2);
    EXPECT_EQ(Recorded(2002), QRect(300, 1400, 500, 80));
    EXPECT_EQ(Recorded(1002), QRect(300, 1480, 500, 200));
    // Right: the label follows the item's new right edge.
    dialog->SetItemPosition(1003, 2003, 17, 1, 4, -1);
    EXPECT_EQ(Recorded(2003), QRect(500, 1700, 200, 80));
    EXPECT_EQ(Recorded(1003), QRect(100, 1700, 400, 100));
    // No label; widths below 0.02 units become 0.02; a negative top stays.
    dialog->SetItemPosition(1004, 2004, -1, 0, 0, -1);
    EXPECT_EQ(Recorded(1004), QRect(0, 1000, 2, 100));
}

TEST_F(ScriptDialogTest, RefusedDefinitions)
{
    ASSERT_TRUE(dialog->CreateItem(Item(DIALOGITEM_BUTTON, 1, 1, 1, L"Go")));
    struct Case {
        SDialogItemInfo info;
        const char* why;
    } cases[] = {
        { Item(DIALOGITEM_BUTTON, 1000, 1, 1, L"Go"), "id 1000" },
        { Item(DIALOGITEM_BUTTON, -1, 1, 1, L"Go"), "id -1" },
        { Item(DIALOGITEM_BUTTON, 1, 1, 3, L"Go"), "id in use" },
        { Item(13, 2, 1, 1, L"Go"), "kind 13" },
        { Item(DIALOGITEM_CHECKBOX, 2, 1, 1, L"On"), "check box without variable" },
        { Item(DIALOGITEM_BUTTON, 2, 400, 1, L"Go"), "x 400 does not fit 16 bits" },
        { Item(DIALOGITEM_BUTTON, 2, 327, 1, L"Go"), "the right edge does not fit" },
        { Item(DIALOGITEM_BUTTON, 2, -1, 1, L"Go"), "negative x" },
        { Item(DIALOGITEM_GROUPBOX, 2, 0.5, 0.5, L"G"), "" },
    };
    // A group box around ids that do not exist.
    cases[8].info.m_nGroupFirst = 3;
    cases[8].info.m_nGroupLast = 5;
    cases[8].why = "group box around nothing";
    for (const Case& c : cases)
        EXPECT_FALSE(dialog->CreateItem(c.info)) << c.why;
    EXPECT_EQ(dialog->GetWindowCount(), 1);
    // Nothing more once the window exists.
    display->SetDialogState(DIALOGSTATE_DISABLED);
    ASSERT_TRUE(dialog->HasWindow());
    EXPECT_FALSE(dialog->CreateItem(Item(DIALOGITEM_BUTTON, 2, 1, 3, L"Go")));
}

TEST_F(ScriptDialogTest, TheWindowLimitCountsLabels)
{
    for (int id = 0; id < 254; ++id)
        ASSERT_TRUE(dialog->CreateItem(Item(DIALOGITEM_STATIC, id, 0, id % 100, L"x")));
    EXPECT_EQ(dialog->GetWindowCount(), 254);
    // A labelled slider needs two windows.
    EXPECT_FALSE(dialog->CreateItem(Item(DIALOGITEM_SLIDER, 300, 1, 1, L"Level", L"V")));
    EXPECT_EQ(dialog->GetWindowCount(), 254);
    EXPECT_TRUE(dialog->CreateItem(Item(DIALOGITEM_SLIDER, 300, 1, 1, nullptr, L"V")));
    EXPECT_FALSE(dialog->CreateItem(Item(DIALOGITEM_STATIC, 301, 1, 1, L"x")));
}

TEST_F(ScriptDialogTest, AGroupBoxEnclosesItsItems)
{
    ASSERT_TRUE(dialog->CreateItem(Item(DIALOGITEM_BUTTON, 3, 2, 2, L"Go")));
    ASSERT_TRUE(dialog->CreateItem(Item(DIALOGITEM_SLIDER, 4, 2, 4, L"Lv", L"V")));
    ASSERT_TRUE(dialog->CreateItem(Item(DIALOGITEM_BUTTON, 9, 30, 30, L"Out")));
    SDialogItemInfo group = Item(DIALOGITEM_GROUPBOX, 8, 0.5, 0.5, L"Group");
    group.m_nGroupFirst = 3;
    group.m_nGroupLast = 5;
    ASSERT_TRUE(dialog->CreateItem(group));
    // Items 3 and 4 and the label of 4: (200, 200) to (1400, 500), half a unit around.
    EXPECT_EQ(Recorded(1008), QRect(QPoint(150, 150), QPoint(1450 - 1, 550 - 1)));
}

TEST_F(ScriptDialogTest, AnchorsOnAResize)
{
    SDialogItemInfo fixed = Item(DIALOGITEM_BUTTON, 1, 1, 1, L"Fixed");
    SDialogItemInfo moving = Item(DIALOGITEM_BUTTON, 2, 1, 3, L"Moving");
    moving.m_anchor = 0x08; // horizontal position: all of the growth
    SDialogItemInfo widening = Item(DIALOGITEM_BUTTON, 3, 1, 5, L"Widening");
    widening.m_anchor = 0x40; // width: half of the growth
    for (const SDialogItemInfo& info : { fixed, moving, widening })
        ASSERT_TRUE(dialog->CreateItem(info));
    display->SetDialogState(DIALOGSTATE_ENABLED);
    QWidget* window = dialog->GetWindow();
    ASSERT_NE(window, nullptr);
    QWidget* w1 = world.Find<QWidget>(QStringLiteral("1001"));
    QWidget* w2 = world.Find<QWidget>(QStringLiteral("1002"));
    QWidget* w3 = world.Find<QWidget>(QStringLiteral("1003"));
    ASSERT_TRUE(w1 && w2 && w3);
    const QRect g1 = w1->geometry(), g2 = w2->geometry(), g3 = w3->geometry();
    const QSize design = window->size();

    dialog->OnSize(design + QSize(100, 0));
    EXPECT_EQ(w1->geometry(), g1);
    EXPECT_EQ(w2->geometry(), g2.translated(100, 0));
    EXPECT_EQ(w3->geometry(), g3.adjusted(0, 0, 50, 0));
    // Below the design size the controls keep their laid-out places.
    dialog->OnSize(design - QSize(40, 10));
    EXPECT_EQ(w2->geometry(), g2);
    EXPECT_EQ(w3->geometry(), g3);
}

TEST_F(ScriptDialogTest, PopupsNumberTheirItems)
{
    // The MENU item names the dialog's events.
    ASSERT_EQ(world.Run(L"NEW MENU m d"), L"0");
    ASSERT_TRUE(dialog->CreateItem(Item(DIALOGITEM_BUTTON, 1, 1, 1, L"Go")));
    display->SetDialogState(DIALOGSTATE_ENABLED);
    const std::vector<std::wstring> texts = { L"A", L"*", L">Sub", L"B", L"<", L"C" };
    EXPECT_FALSE(dialog->AddPopup(L"", texts));
    EXPECT_FALSE(dialog->AddPopup(L"P", {}));
    ASSERT_TRUE(dialog->AddPopup(L"P0", { L"x" }));
    ASSERT_TRUE(dialog->AddPopup(L"P1", { L"y" }));
    ASSERT_TRUE(dialog->AddPopup(L"P2", texts));
    EXPECT_EQ(dialog->FindPopup(L"p2"), 2);
    EXPECT_EQ(dialog->FindPopup(L"none"), -1);
    // Item 1 of popup 2 is B: unchecked and grayed.
    ASSERT_TRUE(dialog->SetPopupItemState(201, 0, 1));
    EXPECT_FALSE(dialog->SetPopupItemState(203, 1, 1));
    EXPECT_FALSE(dialog->SetPopupItemState(301, 1, 1));
    ASSERT_TRUE(dialog->ShowContextMenu(2));
    QMenu* menu = dialog->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    QAction* b = nullptr;
    QAction* c = nullptr;
    for (QAction* action : menu->findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("B"))
            b = action;
        if (action->text() == QStringLiteral("C"))
            c = action;
    }
    ASSERT_TRUE(b && c);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(b->isChecked());
    c->trigger();
    // Popup 2, item 2.
    EXPECT_TRUE(world.WaitForEvent(L"MENU m CMITEM 202"));

    // From the 101st item on a number would name the next popup's items: disabled.
    std::vector<std::wstring> many;
    for (int i = 0; i < 101; ++i)
        many.push_back(L"i" + std::to_wstring(i));
    ASSERT_TRUE(dialog->AddPopup(L"Many", many));
    ASSERT_TRUE(dialog->ShowContextMenu(3));
    const QList<QAction*> actions = dialog->GetContextMenu()->actions();
    ASSERT_EQ(actions.size(), 101);
    EXPECT_TRUE(actions[99]->isEnabled());
    EXPECT_FALSE(actions[100]->isEnabled());
}

TEST_F(ScriptDialogTest, ADialogDisplayFitsItsDialogAndToolBars)
{
    const int commands[] = { 4001, 4002 };
    ASSERT_TRUE(display->AddToolBar(1, L"Tools", 2, 0, commands));
    ASSERT_TRUE(dialog->CreateItem(Item(DIALOGITEM_BUTTON, 1, 1, 1, L"Go")));
    ASSERT_TRUE(dialog->CreateItem(Item(DIALOGITEM_BUTTON, 2, 20, 10, L"Far")));
    display->SetDialogState(DIALOGSTATE_ENABLED);
    QWidget* window = dialog->GetWindow();
    ASSERT_NE(window, nullptr);
    // The design size: up to the far button's corner, 23 × 11 units.
    const int width = static_cast<int>(2300 * dialog->GetUnitX());
    const int height = static_cast<int>(1100 * dialog->GetUnitY());
    const CSPToolBar* bar = display->FindToolBar(1);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(CDisplayWorld::PumpUntil([&] { return display->GetPlacement().width == width; }));
    // A horizontal tool bar adds its height to the height only.
    const SDisplayPlacement placement = display->GetPlacement();
    EXPECT_EQ(placement.width, width);
    EXPECT_EQ(placement.height, height + bar->sizeHint().height());
}

} // namespace
} // namespace qor::test
