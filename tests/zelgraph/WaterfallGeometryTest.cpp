// Waterfall frames, steps, corners and the spectra a screen pass takes, in a 400 × 300 plot
// with skew ±0.5 and height fraction 0.4 unless a case says otherwise. Expected values are
// worked out by hand: frames round(0.5 × 400) = 200 by round(0.4 × 300) = 120, travel
// 400 − 200 = 200 across and 300 − 120 = 180 down.
#include <gtest/gtest.h>

#include <cmath>

#include "zelgraph/functions/WaterfallGeometry.h"

namespace qor {
namespace {

// Checks the waterfall's integer layout without drawing anything. A shape made from plot, skew and
// height fraction feeds the back and front frames, the steps between them, the screen's spectrum
// count and the uncovered corners. CWaterfallSteps keeps state between calls, so Next() has to be
// called once per move, in order. Choosing the spectra for a pass is separate: it needs only line
// counts and updates the caller's drawn count.
constexpr RECT kPlot { 0, 0, 400, 300 };

// Failures are reported at the lines in here, so `what` has to tell which frame was wrong.
void ExpectRect(const RECT& r, int left, int top, int right, int bottom, const char* what)
{
    EXPECT_EQ(r.left, left) << what;
    EXPECT_EQ(r.top, top) << what;
    EXPECT_EQ(r.right, right) << what;
    EXPECT_EQ(r.bottom, bottom) << what;
}

TEST(WaterfallGeometryTest, ElevenPrintFramesStepTwentyAcrossAndEighteenDown)
{
    struct Case {
        double skew;
        int backLeft, frontLeft;
    } cases[] = {
        { 0.5, 200, 0 }, // back at the right, frames move left
        { -0.5, 0, 200 }, // mirrored: back at the left, frames move right
    };
    for (const Case& c : cases) {
        const SWaterfallShape shape = MakeWaterfallShape(kPlot, c.skew, 0.4);
        EXPECT_EQ(shape.width, 200);
        EXPECT_EQ(shape.height, 120);
        RECT frame = WaterfallBackFrame(kPlot, shape);
        ExpectRect(frame, c.backLeft, 0, c.backLeft + 200, 120, "back frame");
        CWaterfallSteps steps = CWaterfallSteps::ForPrint(shape, 11);
        // Eleven frames have ten gaps, hence ten moves: 200 / 10 = 20 and 180 / 10 = 18.
        for (int i = 1; i < 11; ++i) {
            const POINT move = steps.Next();
            // The move is positive for both skews; MoveWaterfallFrame takes the direction from the
            // shape.
            EXPECT_EQ(move.x, 20) << "skew " << c.skew << " move " << i;
            EXPECT_EQ(move.y, 18) << "skew " << c.skew << " move " << i;
            frame = MoveWaterfallFrame(frame, shape, move);
        }
        ExpectRect(frame, c.frontLeft, 180, c.frontLeft + 200, 300, "last frame");
        // The front frame computed directly must equal the one reached by stepping.
        ExpectRect(
            WaterfallFrontFrame(kPlot, shape), c.frontLeft, 180, c.frontLeft + 200, 300, "front frame");
    }
}

TEST(WaterfallGeometryTest, OnePrintFrameMakesNoStep)
{
    const SWaterfallShape shape = MakeWaterfallShape(kPlot, 0.5, 0.4);
    // Sharing the travel over n − 1 gaps would divide by 0 for one frame and by −1 for none; both
    // must give a zero move.
    for (int n : { 1, 0 }) {
        CWaterfallSteps steps = CWaterfallSteps::ForPrint(shape, n);
        const POINT move = steps.Next();
        EXPECT_EQ(move.x, 0) << n;
        EXPECT_EQ(move.y, 0) << n;
    }
}

TEST(WaterfallGeometryTest, TheScreenKeepsNinetySpectraTwoPixelsApartWithoutDrift)
{
    const SWaterfallShape shape = MakeWaterfallShape(kPlot, 0.5, 0.4);
    const int n = WaterfallScreenCount(shape);
    // 180 rows of travel at 2 rows a spectrum.
    EXPECT_EQ(n, 90);
    CWaterfallSteps steps = CWaterfallSteps::ForScreen(shape, n);
    // 200 / 90 = 2.22…: moves of 2 and 3 that add up to the travel after every step.
    int x = 0;
    // Unlike printing, n spectra take n moves here, so the loop includes n.
    for (int i = 1; i <= n; ++i) {
        const POINT move = steps.Next();
        EXPECT_EQ(move.y, 2) << i;
        x += move.x;
        // The running sum is what gets rounded: 2, 4, 7, so the third move is 3. Moves rounded
        // singly to 2 would end at 180.
        EXPECT_EQ(x, static_cast<int>(std::floor(i * 200.0 / 90 + 0.5))) << i;
    }
    EXPECT_EQ(x, 200);
}

TEST(WaterfallGeometryTest, AFrameAsHighAsThePlotStillKeepsOneSpectrum)
{
    const SWaterfallShape shape = MakeWaterfallShape(kPlot, 0.5, 1.0);
    // The frame leaves no travel down, so the count would be 0 without a minimum of one.
    EXPECT_EQ(WaterfallScreenCount(shape), 1);
    CWaterfallSteps steps = CWaterfallSteps::ForScreen(shape, 1);
    EXPECT_EQ(steps.Next().x, 200);
}

TEST(WaterfallGeometryTest, CornersOutsideTheStackFollowTheSkewsSide)
{
    struct Case {
        double skew;
        // Points compare by index: the plot's corner first, then the point along its vertical
        // side, then the one along its horizontal side.
        POINT upper[3], lower[3];
    } cases[] = {
        { 0.5, { { 0, 0 }, { 0, 180 }, { 200, 0 } }, { { 400, 300 }, { 400, 120 }, { 200, 300 } } },
        { -0.5, { { 400, 0 }, { 400, 180 }, { 200, 0 } }, { { 0, 300 }, { 0, 120 }, { 200, 300 } } },
    };
    for (const Case& c : cases) {
        const SWaterfallCorners corners = MakeWaterfallCorners(kPlot, MakeWaterfallShape(kPlot, c.skew, 0.4));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(corners.upper[i].x, c.upper[i].x) << c.skew << " upper " << i;
            EXPECT_EQ(corners.upper[i].y, c.upper[i].y) << c.skew << " upper " << i;
            EXPECT_EQ(corners.lower[i].x, c.lower[i].x) << c.skew << " lower " << i;
            EXPECT_EQ(corners.lower[i].y, c.lower[i].y) << c.skew << " lower " << i;
        }
    }
}

TEST(WaterfallGeometryTest, ABurstTakesOnlyTheNewestKeptSpectra)
{
    struct Case {
        std::int64_t total, drawnBefore;
        int kept;
        std::int64_t first;
        int count;
        std::int64_t skipped;
    } cases[] = {
        { 33, 0, 11, 22, 11, 22 }, // 3n new: the last n
        { 35, 33, 11, 33, 2, 0 }, // two new after the burst
        { 35, 35, 11, 35, 0, 0 }, // nothing new
        { 5, 35, 11, 0, 5, 0 }, // the data set started again
        { 4, 0, 0, 4, 0, 4 }, // nothing kept
    };
    for (const Case& c : cases) {
        // The call changes its second argument, so it gets a copy of the table's value.
        std::int64_t drawn = c.drawnBefore;
        const SNewSpectra taken = TakeNewSpectra(c.total, drawn, c.kept);
        // In each row first is total − count, as in 33 − 11 = 22. A total below the drawn count
        // restarts from 0, so 5 after 35 takes all five.
        EXPECT_EQ(taken.first, c.first) << c.total << "/" << c.drawnBefore;
        EXPECT_EQ(taken.count, c.count) << c.total << "/" << c.drawnBefore;
        EXPECT_EQ(taken.skipped, c.skipped) << c.total << "/" << c.drawnBefore;
        // The drawn count reaches the total even when spectra were skipped, so a later pass does
        // not take them up again.
        EXPECT_EQ(drawn, c.total);
    }
}

} // namespace
} // namespace qor
