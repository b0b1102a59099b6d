// The slider: ranges and their refusal, ticks, positions, selections and the keyboard.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "base/codes/ErrorCode.h"
#include "base/shell/ShellMessages.h"
#include "tests/zelgraph/FakeCtrlHost.h"
#include "zelgraph/dialog/controls/SPSliderCtrl.h"

namespace qor {
namespace {

using test::CFakeCtrlHost;
using test::SControlEvent;
using test::WithId;

// Each range and value is checked before either is taken over, so a refused Put leaves both the
// position and the range behind it. The cases cover an empty and an inverted range, missing and
// unreadable values, and nan in each place, even as a second value on a slider without a
// selection. In the last one both ends are finite, but their distance is too large for a double.
TEST(SPSliderCtrlTest, BadRangesAndValuesGive351AndChangeNothing)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* slider
        = WithId(new CSPSliderCtrl(&dialog, host, L"V", L"R", false, ESliderTicks::None, false), 1004);
    host.variables[L"R"] = L"0 10 1";
    host.variables[L"V"] = L"4";
    ASSERT_EQ(slider->Put(), 0);
    ASSERT_EQ(slider->value(), 400);
    const struct {
        const wchar_t* range;
        const wchar_t* value;
    } cases[] = { { L"5 5", L"6" }, { L"8 2", L"6" }, { L"0 10", L"" }, { L"0 10", L"high" },
        { L"0 10", L"nan" }, { L"0 10", L"1 nan" }, { L"nan 10", L"6" }, { L"-1e308 1e308", L"6" } };
    for (const auto& c : cases) {
        host.variables[L"R"] = c.range;
        host.variables[L"V"] = c.value;
        EXPECT_EQ(slider->Put(), kBadSliderValue) << c.range << " " << c.value;
        EXPECT_EQ(slider->value(), 400);
        // Get overwrites the refused text. Position 400 of 1000 in the kept range 0 to 10 gives 4
        // again.
        slider->Get();
        EXPECT_EQ(host.variables[L"V"], L"4") << "the old range still reads the position";
    }
    host.variables.erase(L"V");
    EXPECT_EQ(slider->Put(), kBadSliderValue) << "a variable that cannot be read has no number";
}

// Ticks are multiples of the step counted from zero, not from the minimum, and the ends of the
// range are not among them. For 15 to 65 with step 10 the first is 20, at 5 of 50 units, so
// position 100. Vertical positions are turned round: 25 of 100 stands at 1000 - 250 = 750. A step
// of 0 gives no ticks.
TEST(SPSliderCtrlTest, TicksStandAtTheMultiplesOfTheStepInsideTheRange)
{
    const struct {
        const wchar_t* range;
        bool vertical;
        std::vector<int> ticks;
    } cases[] = {
        { L"0 1000 100", false, { 100, 200, 300, 400, 500, 600, 700, 800, 900 } },
        { L"15 65 10", false, { 100, 300, 500, 700, 900 } }, // 20, 30, … 60 of 50 units
        { L"0 100 25", true, { 750, 500, 250 } }, // a vertical slider counts from its top
        { L"0 10 0", false, {} },
    };
    for (const auto& c : cases) {
        QWidget dialog;
        CFakeCtrlHost host;
        auto* slider = WithId(
            new CSPSliderCtrl(&dialog, host, L"V", L"R", c.vertical, ESliderTicks::Above, false), 1004);
        host.variables[L"R"] = c.range;
        // 0 lies below the range of the second case. Put still succeeds, because a value out of
        // range is moved to the nearer end and not refused.
        host.variables[L"V"] = L"0";
        ASSERT_EQ(slider->Put(), 0) << c.range;
        EXPECT_EQ(slider->GetTicks(), c.ticks) << c.range;
    }
}

TEST(SPSliderCtrlTest, AStepBelowTheResolutionOfTheRangeEndsWithTicksInside)
{
    // 1e20 is a double whose neighbours lie 16384 apart: adding 8192 leaves it where it is.
    QWidget dialog;
    CFakeCtrlHost host;
    auto* slider
        = WithId(new CSPSliderCtrl(&dialog, host, L"V", L"R", false, ESliderTicks::Above, false), 1004);
    // The range spans 1048576, or 128 steps, but adding one step to the minimum does not change
    // it. A loop that only kept adding the step would never reach the maximum.
    host.variables[L"R"] = L"1e20 100000000000001048576 8192";
    host.variables[L"V"] = L"1e20";
    ASSERT_EQ(slider->Put(), 0);
    const std::vector<int> ticks = slider->GetTicks();
    // There are 1001 positions from 0 to 1000, so this bound allows one tick for each of them at
    // most.
    EXPECT_LE(ticks.size(), 1001u);
    for (int tick : ticks) {
        EXPECT_GE(tick, 0);
        EXPECT_LE(tick, 1000);
    }
}

// The columns of a row of the rendered slider that hold the text colour, as runs.
int TickMarksInRow(const QImage& image, int y)
{
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < image.width(); ++x) {
        // Only pure black counts, so the caller has to set the text colour to black and the
        // background to something else.
        const bool ink = image.pixel(x, y) == qRgb(0, 0, 0);
        // A run is counted at its first pixel, so a mark two pixels wide is still one mark. Black,
        // black, white, black makes two.
        runs += ink && !inside ? 1 : 0;
        inside = ink;
    }
    return runs;
}

// The range 0 to 10 with step 1 has nine ticks inside, and the two ends are drawn in addition,
// which makes 11. Rows 1 and 38 of the 40 lie just inside the upper and lower edge, so each side
// is seen on its own.
TEST(SPSliderCtrlTest, TickMarksAreDrawnOnTheirSideWithTheEnds)
{
    const struct {
        ESliderTicks side;
        int aboveRow;
        int belowRow;
    } cases[]
        = { { ESliderTicks::Above, 11, 0 }, { ESliderTicks::Below, 0, 11 }, { ESliderTicks::None, 0, 0 } };
    for (const auto& c : cases) {
        QWidget dialog;
        CFakeCtrlHost host;
        auto* slider = WithId(new CSPSliderCtrl(&dialog, host, L"V", L"R", false, c.side, false), 1004);
        QPalette palette = slider->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::Window, Qt::white);
        slider->setPalette(palette);
        slider->setAutoFillBackground(true);
        // At 300 pixels the 11 marks lie well apart, so neighbours do not run together and count
        // as one.
        slider->resize(300, 40);
        host.variables[L"R"] = L"0 10 1";
        host.variables[L"V"] = L"5";
        ASSERT_EQ(slider->Put(), 0);
        QImage image(slider->size(), QImage::Format_RGB32);
        slider->render(&image);
        EXPECT_EQ(TickMarksInRow(image, 1), c.aboveRow) << static_cast<int>(c.side);
        EXPECT_EQ(TickMarksInRow(image, 38), c.belowRow) << static_cast<int>(c.side);
    }
}

TEST(SPSliderCtrlTest, TheSelectionIsABandBetweenItsValues)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* slider
        = WithId(new CSPSliderCtrl(&dialog, host, L"V", L"R", false, ESliderTicks::None, true), 1004);
    QPalette palette = slider->palette();
    palette.setColor(QPalette::Highlight, Qt::red);
    slider->setPalette(palette);
    slider->resize(400, 30);
    host.variables[L"R"] = L"0 10 1";
    host.variables[L"V"] = L"3 8";
    ASSERT_EQ(slider->Put(), 0);
    QImage image(slider->size(), QImage::Format_RGB32);
    slider->render(&image);
    // Start values that no pixel can have. If nothing red is drawn they remain 400 and -1, and
    // both checks below fail.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 0)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // 3 and 8 of 0 to 10 across the groove, give or take half a handle.
    EXPECT_NEAR(left, 0.3 * 400, 15);
    EXPECT_NEAR(right, 0.8 * 400, 15);
}

// The selection is kept with its smaller end first, whatever order the variable had, and a single
// value makes both ends equal. On the vertical slider the position counts from the top: 2.5 of 10
// stands at 1000 - 250 = 750, and Get turns it back.
TEST(SPSliderCtrlTest, SelectionsAndPositionsGoBothWays)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* band = WithId(new CSPSliderCtrl(&dialog, host, L"S", L"R", false, ESliderTicks::Below, true), 1004);
    auto* vertical
        = WithId(new CSPSliderCtrl(&dialog, host, L"T", L"R", true, ESliderTicks::None, false), 1005);
    host.variables[L"R"] = L"0 10 1";
    host.variables[L"S"] = L"8 3";
    ASSERT_EQ(band->Put(), 0);
    EXPECT_EQ(band->GetSelectionStart(), 300);
    EXPECT_EQ(band->GetSelectionEnd(), 800);
    band->Get();
    EXPECT_EQ(host.variables[L"S"], L"3 8");
    host.variables[L"S"] = L"3";
    band->Put();
    EXPECT_EQ(band->GetSelectionStart(), 300);
    EXPECT_EQ(band->GetSelectionEnd(), 300);
    host.variables[L"T"] = L"2.5";
    ASSERT_EQ(vertical->Put(), 0);
    EXPECT_EQ(vertical->value(), 750);
    vertical->Get();
    EXPECT_EQ(host.variables[L"T"], L"2.5");
    host.variables[L"T"] = L"99";
    vertical->Put();
    // 99 is taken as the maximum of 10, which on a vertical slider is at the top, position 0.
    EXPECT_EQ(vertical->value(), 0) << "values beyond the range stand at its end";
}

// With a range of 0 to 1000 one position is exactly one unit, so a key press changes 300 to 301.
// The step of 100 in the range text sets the ticks and does not affect the keys.
TEST(SPSliderCtrlTest, KeysMoveByOnePositionAndReportUpdate)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* slider
        = WithId(new CSPSliderCtrl(&dialog, host, L"V", L"R", false, ESliderTicks::Above, false), 1004);
    auto* vertical
        = WithId(new CSPSliderCtrl(&dialog, host, L"W", L"R", true, ESliderTicks::None, false), 1005);
    host.variables[L"R"] = L"0 1000 100";
    host.variables[L"V"] = L"300";
    host.variables[L"W"] = L"300";
    slider->Put();
    vertical->Put();
    slider->setGeometry(0, 0, 200, 30);
    vertical->setGeometry(0, 40, 30, 200);
    dialog.resize(220, 260);
    dialog.show();
    QTest::keyClick(slider, Qt::Key_Right);
    slider->Get();
    EXPECT_EQ(host.variables[L"V"], L"301");
    ASSERT_FALSE(host.events.empty());
    EXPECT_EQ(host.events.front(), (SControlEvent { UWM_SHELL_UPDATE, 1004, L"" }));
    // The position goes down here, from 700 to 699, while the value it stands for goes up.
    QTest::keyClick(vertical, Qt::Key_Up);
    vertical->Get();
    EXPECT_EQ(host.variables[L"W"], L"301") << "Up moves towards the top, the maximum";
}

} // namespace
} // namespace qor
