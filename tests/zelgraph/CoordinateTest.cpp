/*
 * Checks how an axis keeps its visible interval inside its range, how changes are reported, and
 * how values and pixels convert into each other. CSPView is tested alone first, then through
 * CCoordinateObject, which picks axes by flags and can have its views disabled or its mode
 * switched. The change queries clear their mark when passed true, so the order of calls inside
 * those tests matters. The mapping functions need no object, only an interval and a rectangle
 * whose right and bottom edges lie outside it.
 */
#include "zelgraph/objects/Coordinate.h"
#include "zelgraph/objects/PixelMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qor {
namespace {

TEST(CoordinateTest, NewViewIsWholeRangeAndChanged)
{
    CSPView view;
    EXPECT_EQ(view.GetRangeMin(), 0);
    EXPECT_EQ(view.GetRangeMax(), 100);
    EXPECT_EQ(view.GetMin(), 0);
    EXPECT_EQ(view.GetMax(), 100);
    EXPECT_TRUE(view.IsRangeChanged(true));
    // The range query above cleared only its own mark, so the view still reports a change. This
    // call clears that one too, and the next returns false.
    EXPECT_TRUE(view.IsViewChanged(true));
    EXPECT_FALSE(view.IsViewChanged(false));
}

struct ViewCase {
    double min, max;
    double expectedMin, expectedMax;
};

class SetViewTest : public ::testing::TestWithParam<ViewCase> { };

TEST_P(SetViewTest, BoundsOutsideTheRangeAreReplaced)
{
    CSPView view;
    view.SetView(GetParam().min, GetParam().max);
    EXPECT_EQ(view.GetMin(), GetParam().expectedMin);
    EXPECT_EQ(view.GetMax(), GetParam().expectedMax);
}

// Each bound is judged by itself and, if outside 0 to 100, replaced by the range's own bound. So
// 150 to 200 becomes 0 to 100, not an empty interval at 100. The reversed pair 60, 40 lies within
// the range and is kept as given.
INSTANTIATE_TEST_SUITE_P(Cases, SetViewTest,
    ::testing::Values(ViewCase { -5, 50, 0, 50 }, ViewCase { 20, 150, 20, 100 },
        ViewCase { 150, 200, 0, 100 }, ViewCase { 60, 40, 60, 40 }));

TEST(CoordinateTest, NewRangePullsTheViewIn)
{
    CSPView view;
    view.SetView(20, 80);
    // The old minimum 20 lies above the new range and goes to 0, not to the nearer end 10; the
    // maximum 80 goes to 10.
    view.SetRange(0, 10);
    EXPECT_EQ(view.GetMin(), 0);
    EXPECT_EQ(view.GetMax(), 10);
}

TEST(CoordinateTest, DisabledViewsSetOnlyTheRange)
{
    CCoordinateObject object(false);
    // The view 2 to 3 is dropped and the axis shows the whole new range 0 to 10.
    object.SetView(kAxisX, 2, 3, 0, 10);
    EXPECT_EQ(object.GetAxis(kAxisX).GetRangeMax(), 10);
    EXPECT_EQ(object.GetAxis(kAxisX).GetMin(), 0);
    EXPECT_EQ(object.GetAxis(kAxisX).GetMax(), 10);
    object.SetViewOnly(kAxisX, 4, 5);
    EXPECT_EQ(object.GetAxis(kAxisX).GetMin(), 0);
}

TEST(CoordinateTest, ChangeQueriesStopAtTheFirstAxis)
{
    CCoordinateObject object(true);
    // Stops at X and clears only that mark, so Y is still marked. The third query finds and clears
    // Y, and the fourth finds nothing.
    EXPECT_TRUE(object.IsViewChanged(kAxisX | kAxisY, true));
    EXPECT_TRUE(object.IsViewChanged(kAxisY, false));
    EXPECT_TRUE(object.IsViewChanged(kAxisX | kAxisY, true));
    EXPECT_FALSE(object.IsViewChanged(kAxisX | kAxisY, true));
}

TEST(CoordinateTest, ModeOneShowsTheWholeRange)
{
    CCoordinateObject object(true);
    object.SetView(kAxisX, 20, 30, 0, 100);
    EXPECT_EQ(object.GetVisibleXMin(), 20);
    EXPECT_EQ(object.SetMode(1), 1);
    EXPECT_TRUE(object.IsModeChanged(true));
    // The view 20 to 30 no longer decides what is visible; the range does.
    EXPECT_EQ(object.GetVisibleXMin(), 0);
    EXPECT_EQ(object.GetVisibleXMax(), 100);
}

TEST(CoordinateTest, ConstructedFromSettingsTakesXAndY)
{
    SSPCoordinateSettings settings;
    settings.xRangeMax = 10;
    settings.xViewMin = 2;
    settings.xViewMax = 4;
    settings.yRangeMin = -1;
    settings.yRangeMax = 1;
    settings.yViewMin = -1;
    settings.yViewMax = 1;
    settings.zRangeMax = 7;
    CCoordinateObject object(settings);
    EXPECT_EQ(object.GetVisibleXMin(), 2);
    EXPECT_EQ(object.GetVisibleXMax(), 4);
    EXPECT_EQ(object.GetVisibleYMin(), -1);
    // The z range of 7 in the settings is not taken over; the axis keeps the default 100.
    EXPECT_EQ(object.GetAxis(kAxisZ).GetRangeMax(), 100);
}

TEST(PixelMappingTest, EndsOfTheIntervalMapToTheEdgePixels)
{
    // The columns run from 10 to 109 and the rows from 20 to 69, so the mapping spans 99 and 49
    // steps. Rows count downwards, so the smallest value lies on row 69.
    const RECT r { 10, 20, 110, 70 };
    EXPECT_EQ(ValueToPixelX(0, 0, 1, r), 10);
    EXPECT_EQ(ValueToPixelX(1, 0, 1, r), 109);
    EXPECT_EQ(ValueToPixelY(0, 0, 1, r), 69);
    EXPECT_EQ(ValueToPixelY(1, 0, 1, r), 20);
    // 0.5 × 99 + 0.5 = 50 → column 60; 0.5 × 49 + 0.5 = 25 → row 69 − 25.
    EXPECT_EQ(ValueToPixelX(0.5, 0, 1, r), 60);
    EXPECT_EQ(ValueToPixelY(0.5, 0, 1, r), 44);
    EXPECT_DOUBLE_EQ(PixelToValueX(60, 0, 99, r), 50);
    EXPECT_DOUBLE_EQ(PixelToValueY(20, -1, 1, r), 1);
}

TEST(PixelMappingTest, ZeroWidthIntervalsAndOnePixelRectanglesStayFinite)
{
    const RECT wide { 10, 20, 110, 70 };
    // One pixel wide and high, so there are zero steps between its edge pixels and a plain
    // division would fail. Pixels then map to the interval's minimum.
    const RECT thin { 5, 5, 6, 6 };
    EXPECT_EQ(ValueToPixelX(3, 3, 3, wide), 10);
    EXPECT_EQ(ValueToPixelY(3, 3, 3, wide), 69);
    EXPECT_EQ(ValueToPixelX(7, 0, 10, thin), 5);
    EXPECT_EQ(ValueToPixelY(7, 0, 10, thin), 5);
    EXPECT_EQ(PixelToValueX(5, 2, 8, thin), 2);
    EXPECT_EQ(PixelToValueY(5, 2, 8, thin), 2);
    EXPECT_EQ(PixelToValueX(40, 3, 3, wide), 3);
    // Far values saturate instead of overflowing.
    EXPECT_EQ(ValueToPixelX(1e300, 0, 1, wide), 10 + (1 << 30));
    EXPECT_EQ(ValueToPixelX(std::numeric_limits<double>::quiet_NaN(), 0, 1, wide), 10);
}

} // namespace
} // namespace qor
