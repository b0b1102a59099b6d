// The progress bar: positions over the range text, the one-number range, clicks as VALUE.
#include <gtest/gtest.h>

#include <QTest>

#include "base/shell/ShellMessages.h"
#include "tests/zelgraph/FakeCtrlHost.h"
#include "zelgraph/dialog/controls/SPProgressCtrl.h"

namespace qor {
namespace {

using test::CFakeCtrlHost;
using test::SControlEvent;
using test::WithId;

// The bar counts from 0 to 10000, and a value's position is its share of the range: 12.5 in 10 to
// 20 is 2.5 of 10, so 2500. Values outside stop at the ends. The text is evaluated, so 10+1 stands
// at 1000.
TEST(SPProgressCtrlTest, ValuesStandAtTheirShareOfTheRange)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* bar = WithId(new CSPProgressCtrl(&dialog, host, L"P", L"R", false), 1010);
    host.variables[L"R"] = L"10 20";
    const struct {
        const wchar_t* value;
        int position;
    } cases[] = { { L"15", 5000 }, { L"25", 10000 }, { L"5", 0 }, { L"12.5", 2500 }, { L"10+1", 1000 } };
    for (const auto& c : cases) {
        host.variables[L"P"] = c.value;
        EXPECT_EQ(bar->Put(), 0);
        EXPECT_EQ(bar->value(), c.position) << c.value;
    }
    host.variables[L"P"] = L"not a number";
    bar->Put();
    // 1000 is the position that the last case, 10+1, left behind.
    EXPECT_EQ(bar->value(), 1000) << "a value that does not evaluate leaves the bar";
}

TEST(SPProgressCtrlTest, ARangeOfOneNumberSetsTheMinimumAndKeepsTheMaximum)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* bar = WithId(new CSPProgressCtrl(&dialog, host, L"P", L"R", false), 1010);
    host.variables[L"R"] = L"10 20";
    host.variables[L"P"] = L"15";
    bar->Put();
    // Only the minimum changes. The maximum of 20 stays from the earlier range, the span grows
    // from 10 to 20, and the value 15 moves from 5000 to 7500.
    host.variables[L"R"] = L"0";
    bar->Put();
    EXPECT_DOUBLE_EQ(bar->GetMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(bar->GetSpan(), 20.0);
    EXPECT_EQ(bar->value(), 7500);
    host.variables[L"R"] = L"30 20";
    bar->Put();
    EXPECT_EQ(bar->value(), 7500) << "an inverted range shows nothing new";
    host.variables[L"R"] = L"-inf 20";
    bar->Put();
    // Unlike the inverted range, which leaves the bar at 7500, an infinite minimum moves it to 0.
    EXPECT_EQ(bar->value(), 0) << "no share of an endless range";
}

TEST(SPProgressCtrlTest, ClicksReportTheValueUnderThePoint)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* bar = WithId(new CSPProgressCtrl(&dialog, host, L"P", L"R", false), 1010);
    auto* vertical = WithId(new CSPProgressCtrl(&dialog, host, L"Q", L"R", true), 1011);
    host.variables[L"R"] = L"10 20";
    host.variables[L"P"] = L"15";
    host.variables[L"Q"] = L"15";
    // Put loads the range that a click is converted with, so it has to come before the clicks.
    bar->Put();
    vertical->Put();
    bar->setGeometry(0, 0, 100, 20);
    vertical->setGeometry(120, 0, 20, 80);
    dialog.resize(200, 100);
    dialog.show();
    // The click counts, not the bar's own value: x 50 of 100 is half of 10 to 20, so 15, and x 25
    // gives 12.5. The right button reports nothing.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(25, 10));
    QTest::mouseClick(vertical, Qt::LeftButton, {}, QPoint(10, 60)); // a quarter up
    QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(50, 10));
    EXPECT_EQ(host.events,
        (std::vector<SControlEvent> { { UWM_SHELL_VALUE, 0, L"1010 15" },
            { UWM_SHELL_VALUE, 0, L"1010 12.5" }, { UWM_SHELL_VALUE, 0, L"1011 12.5" } }));
}

} // namespace
} // namespace qor
