// Script dialogs made and driven by script lines on the world's shell, the user working the
// controls with QTest: from the MENU command through the dialog requests to the widgets, and
// from the widgets through the dialog's events back to the script.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFontMetrics>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "platform/Joystick.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/dialog/controls/SPStatic.h"
#include "zelgraph/display/SPDisplayFrame.h"

namespace qor::test {
namespace {

// Drives a whole CDisplayWorld by script lines and finds the resulting widgets by object name.
// GoogleTest builds a new fixture for each test, so displays, menus and variables do not carry
// over between tests.
class ScriptDialogWorldTest : public testing::Test {
protected:
    CSPDisplayFrame* Display(const QString& name)
    {
        return world.Find<CSPDisplayFrame>(QStringLiteral("display_") + name);
    }
    // A control's object name is its number: the item id plus 1000, or plus 2000 for the item's
    // label. Item 4 is therefore 1004 and its label 2004. The result is null when no such widget
    // exists.
    template <class T> T* Control(int controlId) { return world.Find<T>(QString::number(controlId)); }
    // Sends the context menu event straight to the dialog, with the position converted to its
    // coordinates, so the dialog itself has to work out which control lies there. The climb
    // through the parents also meets the condition of mapTo, which needs an ancestor. A failed
    // assertion here leaves only this helper, not the calling test.
    void RightClick(QWidget* target, QPoint pos)
    {
        QWidget* dialog = target;
        while (dialog && dialog->objectName() != QStringLiteral("scriptdialog"))
            dialog = dialog->parentWidget();
        ASSERT_NE(dialog, nullptr);
        const QPoint inDialog = target->mapTo(dialog, pos);
        QContextMenuEvent event(QContextMenuEvent::Mouse, inDialog, dialog->mapToGlobal(inDialog));
        QApplication::sendEvent(dialog, &event);
    }
    // Waits for a matching event and records a failure without ending the test, so the later steps
    // still run.
    void Expect(const wchar_t* pattern)
    {
        const std::optional<std::wstring> event = world.WaitForEvent(pattern);
        EXPECT_TRUE(event) << "no event " << QString::fromWCharArray(pattern).toStdString();
    }

    CDisplayWorld world;
};

TEST_F(ScriptDialogWorldTest, AFormOfControls)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY d 'Demo form' 0 /S=D /D=A\n"
                        L"NEW MENU m d\n"),
        L"0");
    // The variables get their values before the items that name them are defined; the checks after
    // the show expect these values in the controls.
    ASSERT_EQ(world.Run(L"LOUDVAR := 0\n"
                        L"LEVELRANGE := '0 1000 100'\n"
                        L"LEVELVAR := 300\n"
                        L"MODEVAR := 2\n"
                        L"OTHERVAR := 1\n"
                        L"PRANGE := '10 20'\n"
                        L"PVAR := 15\n"),
        L"0");
    // A radio button that names a variable starts a group, and those after it without one join it:
    // 5, 6 and 7 share MODEVAR, 8 and 9 share OTHERVAR. A * leaves a field at its default, such as
    // the missing text of item 10.
    const wchar_t* items[] = {
        L"m 1 BUTTON 1 1 Go",
        L"m 3 CHECKBOX 1 3 Loud LOUDVAR",
        L"m 4 SLIDER 1 5 Level LEVELVAR 10 * LEVELRANGE /S=B",
        L"m 5 RADIOBUTTON 1 7 A MODEVAR",
        L"m 6 RADIOBUTTON 4 7 B",
        L"m 7 RADIOBUTTON 7 7 C",
        L"m 8 RADIOBUTTON 1 9 X OTHERVAR",
        L"m 9 RADIOBUTTON 4 9 Y",
        L"m 10 PROGRESS 1 11 * PVAR 10 * PRANGE",
    };
    // Running the lines one at a time lets a refused definition be named in the failure message.
    for (const wchar_t* line : items)
        ASSERT_EQ(world.Run(line), L"0") << QString::fromWCharArray(line).toStdString();
    // This comes after all the definitions, because a dialog takes no more items once its window
    // exists.
    ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");

    CSPDisplayFrame* d = Display(QStringLiteral("d"));
    ASSERT_NE(d, nullptr);
    CScriptDialog* dialog = d->GetScriptDialog();
    ASSERT_TRUE(dialog && dialog->HasWindow());
    EXPECT_TRUE(d->IsDialogShown());
    EXPECT_TRUE(d->IsDialogEnabled());

    auto* go = Control<QPushButton>(1001);
    auto* loud = Control<QCheckBox>(1003);
    auto* level = Control<QSlider>(1004);
    auto* levelLabel = Control<QWidget>(2004);
    auto* b = Control<QRadioButton>(1006);
    auto* c = Control<QRadioButton>(1007);
    auto* y = Control<QRadioButton>(1009);
    auto* bar = Control<QProgressBar>(1010);
    ASSERT_TRUE(go && loud && level && levelLabel && b && c && y && bar);

    // Geometry in layout units of the dialog font.
    const QFontMetrics metrics(dialog->GetWindow()->font());
    // Layout places are hundredths of a unit, and a unit is 1.7 average character widths across
    // and 1.7 font heights down. With an average width of 6 pixels fx is 0.102, so place 100
    // becomes 10.2, cut to 10.
    const double fx = metrics.averageCharWidth() / 100.0 * 1.7;
    const double fy = metrics.height() / 100.0 * 1.7;
    // The label Level has five characters and fills 100 to 600; the slider follows with its 10
    // units, 600 to 1600. Each control is drawn in by one pixel on every side, hence the + 1 and -
    // 1.
    EXPECT_EQ(levelLabel->x(), int(100 * fx) + 1);
    EXPECT_EQ(levelLabel->x() + levelLabel->width(), int(600 * fx) - 1);
    EXPECT_EQ(level->x(), int(600 * fx) + 1);
    EXPECT_EQ(level->x() + level->width(), int(1600 * fx) - 1);
    EXPECT_EQ(level->y(), int(500 * fy) + 1);
    EXPECT_EQ(level->y() + level->height(), int(600 * fy) - 1);

    // The values of the write.
    EXPECT_EQ(level->value(), 300);
    // The variable holds the zero-based place in the group: MODEVAR 2 picks the third button, item
    // 7, and OTHERVAR 1 picks the second, item 9.
    EXPECT_TRUE(c->isChecked());
    EXPECT_TRUE(y->isChecked());
    // The bar's own scale does not follow the script's range: 15 lies halfway in 10..20, which is
    // 5000 on the widget.
    EXPECT_EQ(bar->value(), 5000);

    QTest::mouseClick(go, Qt::LeftButton);
    Expect(L"MENU m COMMAND 1");
    QTest::mouseClick(loud, Qt::LeftButton);
    Expect(L"MENU m UPDATE 3");
    // The event names the item but not its new state, so the script line with /R runs before the
    // variable is read.
    world.Run(L"m 3 /R");
    EXPECT_EQ(world.Variable(L"LOUDVAR"), L"1");

    level->setFocus();
    QTest::keyClick(level, Qt::Key_Right);
    Expect(L"MENU m UPDATE 4");
    world.Run(L"m 4 /R");
    // One arrow key moves the slider by a single step, from 300 to 301.
    EXPECT_EQ(world.Variable(L"LEVELVAR"), L"301");

    QTest::mouseClick(b, Qt::LeftButton);
    // The event carries the id of the group's first item, 5, although item 6 was clicked; the
    // variable then gets 1, the place of item 6 in the group.
    Expect(L"MENU m COMMAND 5");
    // Qt makes radio buttons under one parent exclusive by default, so this shows that the two
    // groups are kept apart.
    EXPECT_TRUE(y->isChecked());
    world.Run(L"m 5 /R");
    EXPECT_EQ(world.Variable(L"MODEVAR"), L"1");

    // A click at the middle of an even-width bar.
    bar->resize(bar->width() + (bar->width() % 2), bar->height());
    // An even width has an exact half: in a bar 200 pixels wide, pixel 100 is the middle of 10..20
    // and gives 15.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    Expect(L"MENU m VALUE 10 15");

    // A label stands for its item, so control 2004 reports 4. The corner of the dialog, where no
    // control lies, reports -1.
    RightClick(levelLabel, QPoint(2, 2));
    Expect(L"MENU m CMSTAT 4");
    RightClick(
        dialog->GetWindow(), QPoint(dialog->GetWindow()->width() - 2, dialog->GetWindow()->height() - 2));
    Expect(L"MENU m CMSTAT -1");

    // Only real entries are numbered: A is 0, B in the submenu is 1 and C is 2, while *, >S and <
    // take no number. The event number is the popup's index times 100 plus the entry, here 0 * 100
    // + 2.
    ASSERT_EQ(world.Run(L"m ADDPOPUP P A * >S B < C /X"), L"0");
    ASSERT_EQ(world.Run(L"m CONTEXTMENU 0"), L"0");
    // The menu may appear only after the script line has returned, so messages are pumped until it
    // is there.
    ASSERT_TRUE(world.PumpUntil([&] { return dialog->GetContextMenu() != nullptr; }));
    QMenu* menu = dialog->GetContextMenu();
    QAction* choice = nullptr;
    // actions() lists just the top level, which is enough because C comes after the < that closes
    // the submenu.
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("C"))
            choice = action;
    ASSERT_NE(choice, nullptr);
    choice->trigger();
    Expect(L"MENU m CMITEM 2");

    loud->setFocus();
    // Return and Escape reach the script as events with -1 and do not close the dialog, as the
    // last two checks show.
    QTest::keyClick(loud, Qt::Key_Return);
    Expect(L"MENU m OKAY -1");
    QTest::keyClick(loud, Qt::Key_Escape);
    Expect(L"MENU m CANCEL -1");
    EXPECT_TRUE(dialog->HasWindow());
    EXPECT_TRUE(dialog->GetWindow()->isVisible());
}

TEST_F(ScriptDialogWorldTest, ADockedDialogIsResetInPlace)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Docked 1 /D=L\n"
                        L"NEW GRAPH g 1 d 0\n"
                        L"NEW MENU m d\n"
                        L"m 1 BUTTON 1 1 Go\n"
                        L"d VISIBLE * 10 10 500 300\n"),
        L"0");
    CSPDisplayFrame* d = Display(QStringLiteral("d"));
    ASSERT_NE(d, nullptr);
    CScriptDialog* dialog = d->GetScriptDialog();
    // Showing and enabling are separate states: VISIBLE shows the dialog but leaves it disabled
    // until ENABLED.
    ASSERT_EQ(world.Run(L"m VISIBLE"), L"0");
    EXPECT_TRUE(d->IsDialogShown());
    EXPECT_FALSE(d->IsDialogEnabled());
    ASSERT_EQ(world.Run(L"m ENABLED"), L"0");
    EXPECT_TRUE(d->IsDialogEnabled());
    QDockWidget* pane = d->GetDialogPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->widget(), dialog->GetWindow());

    // A reset: the same object, empty and without window; the pane stays for the next show.
    ASSERT_EQ(world.Run(L"m NOWINDOW"), L"0");
    EXPECT_EQ(d->GetScriptDialog(), dialog);
    EXPECT_FALSE(dialog->HasWindow());
    EXPECT_EQ(dialog->GetWindowCount(), 0);
    EXPECT_FALSE(d->IsDialogShown());
    // Items are accepted again because the reset removed the window; the item from before the
    // reset must not come back, which the lookup of 1001 checks below.
    ASSERT_EQ(world.Run(L"m 2 BUTTON 1 1 Again"), L"0");
    ASSERT_EQ(world.Run(L"m ENABLED"), L"0");
    ASSERT_TRUE(dialog->HasWindow());
    // The pane is kept and gets the new window as its widget, so pointers to the pane outlive a
    // reset while pointers to the old controls do not.
    EXPECT_EQ(d->GetDialogPane(), pane);
    EXPECT_EQ(pane->widget(), dialog->GetWindow());
    EXPECT_NE(Control<QPushButton>(1002), nullptr);
    EXPECT_EQ(Control<QPushButton>(1001), nullptr);

    // Deleting the MENU item hides the dialog.
    ASSERT_EQ(world.Run(L"DELETE m"), L"0");
    EXPECT_FALSE(d->IsDialogShown());
    EXPECT_FALSE(pane->isVisible());
}

// A static follows a VALUE item through INPUT whether the input was set before or after the
// dialog's first show; an input dropped or moved before the show counts as it was left.
TEST_F(ScriptDialogWorldTest, AnItemTakesItsInputBeforeAndAfterTheFirstShow)
{
    struct SCase {
        const char* name;
        std::vector<std::wstring> beforeShow;
        std::vector<std::wstring> afterShow;
        bool follows;
    };
    const SCase cases[] = {
        { "define, INPUT, show", { L"1 INPUT src" }, {}, true },
        { "define, show, INPUT", {}, { L"1 INPUT src" }, true },
        { "INPUT dropped before the show", { L"1 INPUT src", L"1 INPUT" }, {}, false },
        { "INPUT moved before the show", { L"1 INPUT other", L"1 INPUT src" }, {}, true },
    };
    ASSERT_EQ(world.Run(L"NEW VALUE src\n"
                        L"NEW VALUE other\n"),
        L"0");
    // Numbers the displays, menus and values, because all cases share one world and the earlier
    // dialogs still exist.
    int n = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring display = L"d" + std::to_wstring(n);
        const std::wstring menu = L"m" + std::to_wstring(n);
        ASSERT_EQ(world.Run(L"NEW DISPLAY " + display + L" Inputs 0 /S=D /D=A\n" + L"NEW MENU " + menu + L" "
                      + display + L"\n" + menu + L" 1 STATIC 1 1 waiting\n"),
            L"0");
        // An INPUT for an item that was not defined is answered with 67.
        EXPECT_EQ(world.Run(menu + L" 7 INPUT src"), L"67") << "no item 7";
        for (const std::wstring& line : c.beforeShow)
            EXPECT_EQ(world.Run(menu + L" " + line), L"0");
        ASSERT_EQ(world.Run(menu + L" ENABLED"), L"0");
        for (const std::wstring& line : c.afterShow)
            EXPECT_EQ(world.Run(menu + L" " + line), L"0");
        CSPDisplayFrame* d = Display(QString::fromStdWString(display));
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->GetScriptDialog()->HasWindow());
        auto* text = dynamic_cast<CSPStatic*>(d->GetScriptDialog()->GetItem(1001));
        ASSERT_NE(text, nullptr);

        // Each case sends its own number, 40 to 43, so a value left in src by an earlier case
        // cannot pass for the new one.
        const std::wstring value = std::to_wstring(40 + n);
        // In the moved case a static still tied to other would show this 1 and never reach the
        // value of src.
        ASSERT_EQ(world.Run(L"other OUTPUT 1 /W"), L"0");
        ASSERT_EQ(world.Run(L"src OUTPUT " + value + L" /W"), L"0");
        if (c.follows) {
            EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return text->GetText() == value; }));
        } else {
            // Nothing arrives that could be waited for here, so the world is settled and the
            // pending messages are handled before the text is found unchanged.
            world.Settle();
            CDisplayWorld::Pump();
            EXPECT_EQ(text->GetText(), L"waiting");
        }
        ++n;
    }
}

// A joystick source of the test: the mask it is given.
class CFakeJoystick final : public IJoystickSource {
public:
    explicit CFakeJoystick(bool present)
        : m_present(present)
    {
    }
    bool IsPresent() const override { return m_present; }
    // An absent device makes the read fail through the return value, though the mask is still
    // written.
    bool ReadButtons(int& mask) const override
    {
        mask = m_mask.load();
        return m_present;
    }
    // Atomic, so the test can store a new mask whichever thread does the polling.
    std::atomic<int> m_mask { 0 };

private:
    bool m_present;
};

TEST_F(ScriptDialogWorldTest, JoystickButtonsReachTheScriptOnChange)
{
    auto joystick = std::make_shared<CFakeJoystick>(true);
    // The source must be in place before NEW DISPLAY, since the joystick is looked for at
    // creation. The test keeps its own pointer to change the mask later.
    SetJoystickSource(joystick);
    ASSERT_EQ(world.Run(L"NEW DISPLAY j Pad 0 /S=D /D=A /J"), L"0");
    CSPDisplayFrame* d = Display(QStringLiteral("j"));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsJoystickActive());
    // Each mask differs from the one before, starting from 0, and the release to 0 is reported
    // too. Waiting for each event before the next store keeps a poll from missing a mask.
    for (int mask : { 1, 3, 0 }) {
        joystick->m_mask = mask;
        const std::wstring expected = L"DISPLAY j JOYSTICKBUTTON " + std::to_wstring(mask);
        Expect(expected.c_str());
    }
    // Held buttons post nothing more.
    world.Settle();
    for (const std::wstring& text : world.Events())
        EXPECT_EQ(text.find(L"JOYSTICKBUTTON"), std::wstring::npos)
            << QString::fromStdWString(text).toStdString();

    // Without a device at creation: no timer.
    SetJoystickSource(std::make_shared<CFakeJoystick>(false));
    ASSERT_EQ(world.Run(L"NEW DISPLAY k Pad 0 /S=D /D=A /J"), L"0");
    CSPDisplayFrame* k = Display(QStringLiteral("k"));
    ASSERT_NE(k, nullptr);
    EXPECT_FALSE(k->IsJoystickActive());
    // The source is set outside the world object, so it is cleared here to keep the fake from
    // staying in place for later tests.
    SetJoystickSource(nullptr);
}

} // namespace
} // namespace qor::test
