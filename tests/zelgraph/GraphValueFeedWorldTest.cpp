// The first values that VALUE items bring a display's graphs show on the screen: written once,
// with notification, right after the graphs' requests and after the window has shown the empty
// graphs, they make an x/y curve (its x and its y from two VALUE items) and a waveform (one
// VALUE item's vector as the whole signal) appear. No producer's transfer brackets such values,
// so nothing else would bring the repaint later.
//
// The pixels read are those the window shows (its backing store): a picture drawn anew from the
// graph, as printing or a grab of the widget make it, holds the values whether the graph
// repainted for them or not.
//
// Both graphs span x 0 … 8 and y −1 … 1 and get the values 0, 0.5, 1, 0.5, 0, −0.5, −1, −0.5
// at x = 0 … 7 (the waveform's eight samples spread over its eight units of x). x of [a, b] is
// at column round((x − a) × (W − 1) ÷ (b − a)), y of [c, d] at row
// (H − 1) − round((y − c) × (H − 1) ÷ (d − c)); a point is looked for within a few pixels of
// there, beside the curve's own width and its symbols.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>

#include "tests/zelgraph/DisplayWorld.h"
#include "zelgraph/window/GOCursorWnd.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

constexpr wchar_t kData[] = L"'0;0.5;1;0.5;0;-0.5;-1;-0.5'";
const QColor kYellow(255, 255, 0);
constexpr int kNear = 3;

int Column(double x, int width)
{
    return static_cast<int>(std::nearbyint(x * (width - 1) / 8));
}

int Row(double y, int height)
{
    return height - 1 - static_cast<int>(std::nearbyint((y + 1) * (height - 1) / 2));
}

// Whether a yellow pixel lies within kNear pixels of the point (x, y) of the graph.
bool YellowNear(const QImage& image, double x, double y)
{
    const int cx = Column(x, image.width()), cy = Row(y, image.height());
    for (int py = std::max(0, cy - kNear); py <= std::min(image.height() - 1, cy + kNear); ++py)
        for (int px = std::max(0, cx - kNear); px <= std::min(image.width() - 1, cx + kNear); ++px)
            if (image.pixelColor(px, py) == kYellow)
                return true;
    return false;
}

// The curve through (2, 1) and (6, −1), with nothing at (2, −1) and (6, 1).
bool ShowsTheData(const QImage& image)
{
    return !image.isNull() && YellowNear(image, 2, 1) && YellowNear(image, 6, -1) && !YellowNear(image, 2, -1)
        && !YellowNear(image, 6, 1);
}

// The plot pane of a display's graph by its object name (the cell, then 0 for a single graph).
CGOCursorWnd* PlotArea(const CDisplayWorld& world, const char* name)
{
    auto* graph = world.Find<CSPGraph>(QString::fromLatin1(name));
    return graph ? graph->GetPlotArea(0) : nullptr;
}

TEST(GraphValueFeedWorldTest, TheFirstValuesShowOnTheScreen)
{
    CDisplayWorld world;
    ASSERT_EQ(
        world.Run(L"NEW VALUE x\nx OUTPUT /V 8\nNEW VALUE y\ny OUTPUT /V 8\nNEW VALUE v\nv OUTPUT /V 8\n"
                  L"NEW DISPLAY d Feed 2\nNEW GRAPH ga 1 d 0\nNEW GRAPH gb 1 d 1\n"
                  L"d ENABLED * 10 10 640 480"),
        L"0");
    ASSERT_EQ(world.Run(L"ga Y 0 v Waveform 1 8 yellow\nga XScale 0 8\nga YScale -1 1 /A"), L"0");
    ASSERT_EQ(world.Run(L"gb X x\ngb Y 0 y XYPlot 1 yellow Lines Solid 1 Circle\ngb XScale 0 8\n"
                        L"gb YScale -1 1 /A"),
        L"0");
    CGOCursorWnd* wave = PlotArea(world, "graph00");
    CGOCursorWnd* curve = PlotArea(world, "graph10");
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(curve, nullptr);
    // The window shows the empty graphs before any value comes.
    world.Settle();
    CDisplayWorld::Pump();
    CDisplayWorld::Pump();
    for (CGOCursorWnd* pane : { wave, curve }) {
        const QImage shown = CDisplayWorld::Shown(*pane);
        ASSERT_FALSE(shown.isNull());
        EXPECT_FALSE(ShowsTheData(shown)) << "no value yet";
    }

    ASSERT_EQ(world.Run(std::wstring(L"x OUTPUT '0;1;2;3;4;5;6;7' /W\ny OUTPUT ") + kData + L" /W\nv OUTPUT "
                  + kData + L" /W"),
        L"0");
    bool waveShown = false, curveShown = false;
    CDisplayWorld::PumpUntil([&] {
        waveShown = ShowsTheData(CDisplayWorld::Shown(*wave));
        curveShown = ShowsTheData(CDisplayWorld::Shown(*curve));
        return waveShown && curveShown;
    });
    EXPECT_TRUE(curveShown) << "the x/y curve";
    EXPECT_TRUE(waveShown) << "the waveform";
    // Neither graph waits for the end of a transfer, which will not come.
    for (const char* name : { "graph00", "graph10" })
        EXPECT_NE(world.Find<CSPGraph>(QString::fromLatin1(name))->cursor().shape(), Qt::WaitCursor) << name;
}

} // namespace
} // namespace qor::test
