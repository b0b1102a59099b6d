// The spin button: steps of the range, the upper limit, positions from values and back.
#include <gtest/gtest.h>

#include <QTest>

#include "base/shell/ShellMessages.h"
#include "tests/zelgraph/FakeCtrlHost.h"
#include "zelgraph/dialog/controls/SPSpinButtonCtrl.h"

namespace qor {
namespace {

using test::CFakeCtrlHost;
using test::SControlEvent;
using test::WithId;

// Put takes the range from variable R as minimum, maximum and step, and the value from S. The
// steps are the span divided by the step, rounded up: 1 / 0.3 = 3.33 gives 4. In these cases the
// upper limit equals the steps, except that a single step gives 2 and no steps give 100.
TEST(SPSpinButtonCtrlTest, TheRangeGivesTheStepsAndTheUpperLimit)
{
    const struct {
        const wchar_t* range;
        int steps;
        int upper;
    } cases[] = {
        { L"0 1 0.3", 4, 4 }, // 3 steps of 0.3 fall short of 1
        { L"0 0.5 1", 1, 2 }, { L"0 10 1", 10, 10 }, { L"-1 1 0.5", 4, 4 },
        { L"0 1e300 1e-300", 0, 100 }, // more steps than can be counted: no range
    };
    for (const auto& c : cases) {
        // A new control and host for each case, so that the first GetSteps sees a control that has
        // had no Put.
        QWidget dialog;
        CFakeCtrlHost host;
        auto* spin = WithId(new CSPSpinButtonCtrl(&dialog, host, L"S", L"R", false), 1008);
        EXPECT_EQ(spin->GetSteps(), 0) << "no steps before a valid range";
        host.variables[L"R"] = c.range;
        host.variables[L"S"] = L"0";
        // Put returns 0 for the last range too, although 1e300 / 1e-300 overflows a double; only
        // the steps and the limit show that it was refused.
        EXPECT_EQ(spin->Put(), 0);
        EXPECT_EQ(spin->GetSteps(), c.steps) << c.range;
        EXPECT_EQ(spin->GetUpper(), c.upper) << c.range;
    }
}

// Put turns the value into the nearest position and Get writes that position back as a value, so a
// round trip can change the variable: 0.5 / 0.3 = 1.67 becomes position 2, which returns as 0.6.
TEST(SPSpinButtonCtrlTest, ValuesRoundToPositionsAndGetStaysInTheRange)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* spin = WithId(new CSPSpinButtonCtrl(&dialog, host, L"S", L"R", false), 1008);
    host.variables[L"R"] = L"0 1 0.3";
    const struct {
        const wchar_t* value;
        int position;
        // The texts carry 19 significant digits, enough to show that the double nearest to 0.3
        // lies slightly below it.
        const wchar_t* back;
    } cases[] = {
        { L"0.3", 1, L"0.2999999999999999889" }, { L"0.5", 2, L"0.5999999999999999778" }, { L"-3", 0, L"0" },
        { L"9", 4, L"1" }, // 4 × 0.3 is beyond the maximum
    };
    for (const auto& c : cases) {
        host.variables[L"S"] = c.value;
        spin->Put();
        EXPECT_EQ(spin->GetPosition(), c.position) << c.value;
        spin->Get();
        EXPECT_EQ(host.variables[L"S"], c.back) << c.value;
    }
}

TEST(SPSpinButtonCtrlTest, ClicksStepUpToTheUpperLimitAndGetClampsToTheMaximum)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* spin = WithId(new CSPSpinButtonCtrl(&dialog, host, L"S", L"R", false), 1008);
    host.variables[L"R"] = L"0 0.5 1";
    host.variables[L"S"] = L"0";
    spin->Put();
    // With a height of 40, a click at y = 5 hits the upper half and counts up, one at y = 35 the
    // lower half and counts down.
    spin->setGeometry(0, 0, 20, 40);
    dialog.resize(40, 60);
    dialog.show();
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(spin->GetPosition(), 2);
    spin->Get();
    // Position 2 stands for 0 + 2 × 1 = 2, which Get cuts to the maximum of 0.5.
    EXPECT_EQ(host.variables[L"S"], L"0.5");
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(10, 35));
    EXPECT_EQ(spin->GetPosition(), 1);
    ASSERT_FALSE(host.events.empty());
    EXPECT_EQ(host.events.front(), (SControlEvent { UWM_SHELL_UPDATE, 1008, L"" }));
}

TEST(SPSpinButtonCtrlTest, TheHorizontalOneCountsUpToTheRight)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* spin = WithId(new CSPSpinButtonCtrl(&dialog, host, L"S", L"R", true), 1008);
    // A minimum of 0 and a step of 1 make positions equal to values: 5 + 1 = 6, then two clicks on
    // the left give 4.
    host.variables[L"R"] = L"0 10 1";
    host.variables[L"S"] = L"5";
    spin->Put();
    spin->setGeometry(0, 0, 40, 20);
    dialog.show();
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(35, 10));
    EXPECT_EQ(spin->GetPosition(), 6);
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(5, 10));
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(spin->GetPosition(), 4);
}

} // namespace
} // namespace qor
