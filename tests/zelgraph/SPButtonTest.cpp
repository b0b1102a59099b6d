// The button family: check-box states, the pushed look, and radio groups whose runs skip the
// radios' labels and stop at the next group.
#include <gtest/gtest.h>

#include <QTest>

#include "base/shell/ShellMessages.h"
#include "tests/zelgraph/FakeCtrlHost.h"
#include "zelgraph/dialog/controls/SPButton.h"
#include "zelgraph/dialog/controls/SPStatic.h"

namespace qor {
namespace {

using test::CFakeCtrlHost;
using test::SControlEvent;
using test::WithId;

// Drives check boxes, push buttons and radio buttons through a fake host that holds script
// variables and records events. Put carries a variable's value into the control and Get writes the
// control's state back, so most tests set a variable, call Put, and read the result through Get.
// Mouse clicks are simulated on a shown dialog and must arrive at the host as update or command
// events. The radio tests share a fixture with two groups, where Put and Get go to the radio that
// has the variable and act on its whole run.
struct SCheckCase {
    bool threeStates;
    const wchar_t* text;
    int expected; // the state after Put, starting from checked
};

TEST(SPButtonTest, CheckBoxPutTakesOnlyItsStates)
{
    const SCheckCase cases[] = {
        { false, L"0", 0 },
        { false, L"1", 1 },
        { false, L"2", 1 }, // a plain box keeps its state
        { false, L"yes", 1 },
        { true, L"2", 2 },
        { true, L"0", 0 },
        { true, L" 1", 1 },
    };
    for (const SCheckCase& c : cases) {
        QWidget dialog;
        CFakeCtrlHost host;
        auto* box = WithId(new CSPCheckBox(&dialog, host, L"V", c.threeStates, false), 1003);
        // Starting from checked makes a refused value visible: the state stays 1, where a reset
        // would give 0.
        box->setCheckState(Qt::Checked);
        host.variables[L"V"] = c.text;
        EXPECT_EQ(box->Put(), 0);
        // Get replaces the text in the variable with the state, so the comparison below sees what
        // Put did and not the input.
        box->Get();
        const wchar_t* names[] = { L"0", L"1", L"2" };
        EXPECT_EQ(host.variables[L"V"], names[c.expected]) << c.text << " three states " << c.threeStates;
    }
}

TEST(SPButtonTest, CheckBoxClickIsUpdateAndThreeStatesCycleAsWin32)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* box = WithId(new CSPCheckBox(&dialog, host, L"V", true, false), 1003);
    box->resize(80, 20);
    dialog.show();
    std::vector<std::wstring> seen;
    for (int i = 0; i < 3; ++i) {
        // Qt accepts clicks on a check box only over its indicator and caption. This box has no
        // caption, so the click goes to the left edge and not to the middle at x 40.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 10));
        box->Get();
        seen.push_back(host.variables[L"V"]);
    }
    // From unchecked the first click gives checked, then the third state, then unchecked. Qt's own
    // cycle would show the partial state first.
    EXPECT_EQ(seen, (std::vector<std::wstring> { L"1", L"2", L"0" }));
    EXPECT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0], (SControlEvent { UWM_SHELL_UPDATE, 1003, L"" }));
}

TEST(SPButtonTest, PushButtonShowsPressedAndClicksAreCommands)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* button = WithId(new CSPPushButton(&dialog, host, L"P", false), 1001);
    host.variables[L"P"] = L"1";
    button->Put();
    EXPECT_TRUE(button->isDown());
    // Overwritten first, so the "1" found afterwards must have been written by Get.
    host.variables[L"P"] = L"x";
    button->Get();
    EXPECT_EQ(host.variables[L"P"], L"1") << "Get writes the flag, not the widget";
    // A text that is not 1 releases the button, and Get then reports 0.
    host.variables[L"P"] = L"yes";
    button->Put();
    EXPECT_FALSE(button->isDown());
    button->Get();
    EXPECT_EQ(host.variables[L"P"], L"0");
    button->resize(60, 24);
    dialog.show();
    QTest::mouseClick(button, Qt::LeftButton);
    // Exactly one event: the Put calls above, which changed the pressed look, reported nothing.
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0], (SControlEvent { UWM_SHELL_COMMAND, 1001, L"" }));
}

// Two groups of radios with labels, as the dialog makes them: each label (id + 2000) is made
// just before its radio; the first radio of each group has the variable.
class RadioGroupsTest : public ::testing::Test {
protected:
    // Creation order matters, since a radio's run is made of the controls that follow it. The
    // labels lie between the radios and must be passed over, and the run of radio 5 must end
    // before radio 8. Each label and radio pair takes 40 pixels, so the dialog becomes 200 wide.
    void SetUp() override
    {
        const struct {
            int id;
            const wchar_t* variable;
        } items[] = { { 5, L"MODE" }, { 6, L"" }, { 7, L"" }, { 8, L"OTHER" }, { 9, L"" } };
        int x = 0;
        for (const auto& item : items) {
            auto* label = WithId(new CSPStatic(&dialog, host, L"", 0, Qt::AlignLeft), item.id + 2000);
            label->SetText(L"L");
            label->setGeometry(x, 0, 20, 20);
            auto* radio = WithId(new CSPRadioButton(&dialog, host, item.variable), item.id + 1000);
            radio->setGeometry(x + 20, 0, 20, 20);
            radios[item.id] = radio;
            x += 40;
        }
        dialog.resize(x, 20);
    }
    // The map is ordered by key, so the ids come out ascending and can be compared with a literal
    // list.
    std::vector<int> Checked()
    {
        std::vector<int> ids;
        for (const auto& [id, radio] : radios)
            if (radio->isChecked())
                ids.push_back(id);
        return ids;
    }

    QWidget dialog;
    CFakeCtrlHost host;
    // Keyed by item number, not control id: radios[5] has the id 1005.
    std::map<int, CSPRadioButton*> radios;
};

TEST_F(RadioGroupsTest, PutChecksTheNthRadioOfItsOwnGroupOnly)
{
    const struct {
        const wchar_t* mode;
        std::vector<int> checked;
        // What Get writes after Put. It differs from `mode` where the value is out of range, an
        // expression or no number.
        const wchar_t* back;
    } cases[] = {
        { L"2", { 7, 9 }, L"2" }, { L"1", { 6, 9 }, L"1" }, { L"0", { 5, 9 }, L"0" },
        { L"7", { 9 }, L"3" }, // none of three checked: Get writes the run's length
        { L"1+1", { 7, 9 }, L"2" }, { L"abc", { 5, 9 }, L"0" }, // not a number counts as 0
    };
    // Checks radio 9, the second of the other group. It then appears in every expected list, which
    // shows that Put on the first group leaves it alone.
    host.variables[L"OTHER"] = L"1";
    radios[8]->Put();
    for (const auto& c : cases) {
        host.variables[L"MODE"] = c.mode;
        radios[5]->Put();
        EXPECT_EQ(Checked(), c.checked) << c.mode;
        radios[5]->Get();
        EXPECT_EQ(host.variables[L"MODE"], c.back) << c.mode;
    }
    // The runs are 5, 6, 7 and 8, 9, without the labels in between.
    EXPECT_EQ(radios[5]->RadioRun().size(), 3u);
    EXPECT_EQ(radios[8]->RadioRun().size(), 2u);
    radios[8]->Get();
    EXPECT_EQ(host.variables[L"OTHER"], L"1");
}

TEST_F(RadioGroupsTest, AClickChecksWithinItsGroupAndReportsTheGroupsFirstRadio)
{
    host.variables[L"MODE"] = L"2";
    host.variables[L"OTHER"] = L"1";
    radios[5]->Put();
    radios[8]->Put();
    dialog.show();
    QTest::mouseClick(radios[6], Qt::LeftButton);
    EXPECT_EQ(Checked(), (std::vector<int> { 6, 9 }));
    ASSERT_EQ(host.events.size(), 1u);
    // Radio 6 was clicked, but the event carries 1005, the id of the first radio of its group.
    EXPECT_EQ(host.events[0], (SControlEvent { UWM_SHELL_COMMAND, 1005, L"" }));
    radios[5]->Get();
    // Radio 6 is the second of its run, and positions count from 0.
    EXPECT_EQ(host.variables[L"MODE"], L"1");
    // A click on the checked radio keeps it checked.
    QTest::mouseClick(radios[6], Qt::LeftButton);
    EXPECT_EQ(Checked(), (std::vector<int> { 6, 9 }));
    QTest::mouseClick(radios[9], Qt::LeftButton);
    // Radio 9 was already checked, yet the click is still reported, under the id of radio 8.
    EXPECT_EQ(host.events.back(), (SControlEvent { UWM_SHELL_COMMAND, 1008, L"" }));
    EXPECT_EQ(Checked(), (std::vector<int> { 6, 9 }));
    QTest::mouseClick(radios[8], Qt::LeftButton);
    EXPECT_EQ(Checked(), (std::vector<int> { 6, 8 }));
}

TEST(SPButtonTest, ABitmapTakesThePlaceOfTheCaptionUntilItGoes)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* button = WithId(new CSPPushButton(&dialog, host, L"", false), 1001);
    button->setText("Go");
    QPixmap bitmap(16, 12);
    bitmap.fill(Qt::green);
    EXPECT_TRUE(button->SetBitmap(bitmap, QStringLiteral("Start")));
    // The caption is put aside while the bitmap shows, so text() is empty.
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->iconSize(), QSize(16, 12));
    EXPECT_EQ(button->toolTip(), "Start");
    // Sets a bitmap while one is already shown. The text is empty at this point, and it must not
    // replace the stored caption, or "Go" could not come back below.
    EXPECT_TRUE(button->SetBitmap(bitmap, QString()));
    // A null pixmap takes the bitmap away.
    EXPECT_TRUE(button->SetBitmap(QPixmap(), QString()));
    EXPECT_EQ(button->text(), "Go");
    EXPECT_TRUE(button->icon().isNull());
    auto* box = WithId(new CSPCheckBox(&dialog, host, L"", false, false), 1002);
    EXPECT_FALSE(box->SetBitmap(bitmap, QString())) << "check boxes show no bitmaps";
}

TEST(SPButtonTest, UnboundButtonsNeitherReadNorWrite)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* box = WithId(new CSPCheckBox(&dialog, host, L"", false, false), 1003);
    box->setChecked(true);
    // Zero is the success result: a control without a variable is no error.
    EXPECT_EQ(box->Put(), 0);
    EXPECT_EQ(box->Get(), 0);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(host.variables.empty());
}

} // namespace
} // namespace qor
