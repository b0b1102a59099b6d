/*
 * Checks where a graph's segments and markers land on the device: how overlapping segments are
 * spread over rows, and where bars, marks and texts are drawn. The drawing tests paint through a
 * CGdiDC onto a LoggingPaintDevice and compare its logged lines and texts with coordinates worked
 * out by hand. Expected text places are built from the extent and ascent measured on a DC with the
 * same font, so they hold for whatever font the machine supplies. The picture and printout tests
 * draw the same objects directly and through a scaled frame, then divide by the device pixels per
 * screen pixel to compare the two.
 */
#include "zelgraph/objects/Segments.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "runtime/display/settings/Settings.h"

#include "LoggingPaintDevice.h"

namespace qor {
namespace {

// The caller owns the result: it is moved into a list, or dereferenced as a temporary that lives
// until the end of the statement, long enough for one DrawSegment call.
std::unique_ptr<SSegmentInfo> Segment(
    double start, double end, const wchar_t* text = L"", int flags = 0, double y = 0)
{
    auto s = std::make_unique<SSegmentInfo>();
    s->start = start;
    s->end = end;
    s->text = text;
    s->flags = flags;
    s->y = y;
    return s;
}

TEST(SegmentsTest, OverlapCountsTouchingEnds)
{
    // Both intervals are closed, so the shared value 5 alone makes them overlap, while a gap of
    // 0.1 on either side does not.
    EXPECT_TRUE(IntervalsOverlap(0, 5, 5, 10));
    EXPECT_TRUE(IntervalsOverlap(0, 10, 2, 3));
    EXPECT_FALSE(IntervalsOverlap(0, 4.9, 5, 10));
    EXPECT_FALSE(IntervalsOverlap(10.1, 12, 5, 10));
}

TEST(SegmentsTest, RowsAvoidOverlaps)
{
    CSegments segments(0, 100, -1, 1, DefaultGraphFont(), 255, 0, true);
    auto& list = segments.GetSegments();
    list.push_back(Segment(10, 30));
    list.push_back(Segment(20, 40)); // overlaps the first
    list.push_back(Segment(25, 35)); // overlaps both
    list.push_back(Segment(15, 45)); // overlaps all three: the last row
    list.push_back(Segment(40, 50)); // touches the end of the second, fits in row 0
    list.push_back(Segment(-20, -10)); // left of the view
    list.push_back(Segment(31, 39)); // fits in row 0 after the first
    std::vector<int> rows;
    // Each segment takes the lowest row where it meets no earlier one, or the last row when none
    // is free. 15 to 45 meets rows 0, 1 and 2 and shares row 2. 31 to 39 lies between 10 to 30 and
    // 40 to 50, so row 0 still has room. A segment outside the view gets -1 and takes up no row.
    segments.AssignRows(3, rows);
    EXPECT_EQ(rows, (std::vector<int> { 0, 1, 2, 2, 0, -1, 0 }));
}

TEST(SegmentsTest, StackedSegmentsAreDrawnInRows)
{
    CSegments segments(0, 100, -1, 1, DefaultGraphFont(), 0x0000FF, 0, true);
    segments.SetVisible(1);
    segments.SetPlacementMode(1);
    segments.GetSegments().push_back(Segment(10, 30, L"one"));
    segments.GetSegments().push_back(Segment(20, 40, L"two", 1));
    // 101 pixels for x 0 to 100 make each x value its own pixel column, which is why the bars can
    // be compared exactly below.
    test::LoggingPaintDevice device(101, 200);
    int th = 0;
    {
        CGdiDC dc(device);
        dc.SelectPointFont(DefaultGraphFont());
        th = dc.GetTextExtent(kSegmentSampleText).cy;
        segments.Draw(dc, RECT { 0, 0, 101, 200 });
    }
    // The text height sets the row distance only once it exceeds 20: a height of 15 gives 25 and
    // the second bar at y 45, a height of 30 gives 35 and y 55.
    const int rowHeight = std::max(20, th) + 5;
    // Bars: row 0 at y 20, row 1 at y 20 + row height.
    bool bar0 = false;
    bool bar1 = false;
    // Searches the whole log, so the test depends neither on the order of the lines nor on what
    // else is drawn with the bars.
    for (const auto& line : device.lines) {
        bar0 |= line.from == QPointF(10, 20) && line.to == QPointF(30, 20);
        bar1 |= line.from == QPointF(20, 20 + rowHeight) && line.to == QPointF(40, 20 + rowHeight);
    }
    EXPECT_TRUE(bar0);
    EXPECT_TRUE(bar1);
    ASSERT_EQ(device.texts.size(), 2u);
    // A COLORREF keeps red in its low byte, so 0x0000FF is red here, not blue.
    EXPECT_EQ(device.texts[0].color, QColor(255, 0, 0));
}

// The rows of stacked segments in device pixels, with the text height there: painted on the
// device itself, or in a picture's frame of frame.cx × frame.cy pixels laid onto the device.
struct StackedRows {
    // -1 stays when no matching bar was logged. The layout test rules it out for the screen by
    // requiring bar0 to be 20 and bar1 to be greater.
    double bar0 = -1;
    double bar1 = -1;
    double textHeight = 0;
};

// A frame of width 0 means painting on the device itself; otherwise the DC maps the frame onto the
// full 1000 x 2000 pixels.
StackedRows DrawStackedRows(SIZE frame, double frameDpi)
{
    CSegments segments(0, 100, -1, 1, DefaultGraphFont(), 0x0000FF, 0, true);
    segments.SetVisible(1);
    segments.SetPlacementMode(1);
    segments.GetSegments().push_back(Segment(10, 30, L"one"));
    segments.GetSegments().push_back(Segment(20, 40, L"two", 1));
    test::LoggingPaintDevice device(1000, 2000);
    StackedRows rows;
    std::unique_ptr<CGdiDC> dc = frame.cx > 0
        ? std::make_unique<CGdiDC>(device, frame, RECT { 0, 0, 1000, 2000 }, frameDpi)
        : std::make_unique<CGdiDC>(device);
    // The logical rectangle has ten units per frame pixel. A frame 1000 wide gives 10000 units and
    // a scale of 0.1; one 100 wide gives 1000 units and a scale of 1. The measured text height is
    // logical and needs this factor, while the logged lines are already in device pixels.
    const double scale = frame.cx > 0 ? 1000.0 / (frame.cx * 10) : 1.0; // device per logical
    const RECT rect = frame.cx > 0 ? RECT { 0, 0, frame.cx * 10, frame.cy * 10 } : RECT { 0, 0, 1000, 2000 };
    dc->SelectPointFont(DefaultGraphFont());
    rows.textHeight = dc->GetTextExtent(kSegmentSampleText).cy * scale;
    segments.Draw(*dc, rect);
    dc.reset();
    for (const auto& line : device.lines)
        if (line.from.y() == line.to.y() && line.from.x() != line.to.x()) {
            // The view 0 to 100 spans 1000 pixels, so the bars start near x 100 and 200. The
            // tolerance of 1 absorbs rounding, as 10 may map to 99.9 instead of 100.
            if (std::abs(line.from.x() - 100) < 1)
                rows.bar0 = line.from.y();
            if (std::abs(line.from.x() - 200) < 1)
                rows.bar1 = line.from.y();
        }
    return rows;
}

// Frames laid onto a device of 1000 x 2000 pixels.
struct FrameCase {
    const char* name;
    SIZE frame;
    double frameDpi;
    // The divisor that brings device pixels back to screen pixels. With 254 / 96, about 2.65, a
    // bar at 20 screen pixels is expected near device pixel 53.
    double devicePerScreenPixel;
};
const FrameCase kFrameCases[] = {
    { "picture of screen pixels", SIZE { 1000, 2000 }, kScreenDpi, 1.0 },
    // A page of 100 x 200 mm on 1000 x 2000 device pixels (254 dpi).
    { "printout in millimetres", SIZE { 100, 200 }, kMillimetreFrameDpi, 254.0 / 96.0 },
};

TEST(SegmentsTest, RowsInPicturesAndPrintoutsKeepTheirScreenLayout)
{
    const StackedRows screen = DrawStackedRows(SIZE { 0, 0 }, kScreenDpi);
    ASSERT_EQ(screen.bar0, 20);
    ASSERT_GT(screen.bar1, screen.bar0);
    for (const FrameCase& c : kFrameCases) {
        const StackedRows rows = DrawStackedRows(c.frame, c.frameDpi);
        const double k = c.devicePerScreenPixel;
        // The tolerances are in screen pixels, so 1.0 allows about 2.6 device pixels on the
        // printout. The second bar gets more room because its place also depends on the row
        // height, and so possibly on the text height.
        EXPECT_NEAR(rows.bar0 / k, screen.bar0, 1.0) << c.name;
        EXPECT_NEAR(rows.bar1 / k, screen.bar1, 1.5) << c.name;
        EXPECT_NEAR(rows.textHeight / k, screen.textHeight, 0.1 * screen.textHeight) << c.name;
    }
}

TEST(SegmentsTest, TextPlacesOfPointSegmentsAndIntervals)
{
    CSegments segments(0, 100, -1, 1, DefaultGraphFont(), 255, 0, true);
    test::LoggingPaintDevice device(201, 101);
    CGdiDC dc(device);
    dc.SelectPointFont(DefaultGraphFont());
    const SIZE e = dc.GetTextExtent(L"w");
    const int ascent = dc.GetTextAscent();
    const RECT rect { 0, 0, 101, 101 };
    // A point segment centred above its boundary mark (h = 20).
    segments.DrawSegment(dc, rect, *Segment(50, 50, L"w", 1), 60);
    // An interval covering the whole view: the text starts at the visible left edge.
    segments.DrawSegment(dc, rect, *Segment(-50, 150, L"w", 0), 60);
    // Flags 3 and 0x10 add no text, so the log must end with the two texts drawn before.
    segments.DrawSegment(dc, rect, *Segment(20, 40, L"w", 3), 60);
    segments.DrawSegment(dc, rect, *Segment(20, 40, L"w", 0x10), 60);
    ASSERT_EQ(device.texts.size(), 2u);
    // The mark reaches 10 above the bar, half of h, and the text box stands on top of it. Adding
    // the ascent turns the top of the box into the baseline. For the interval, the start at -50 is
    // cut to the visible edge 0, with a gap of 2.
    EXPECT_EQ(device.texts[0].baseline, QPointF(50 - e.cx / 2, 60 - 10 - e.cy + ascent));
    EXPECT_EQ(device.texts[1].baseline, QPointF(0 + 2, 60 - e.cy + ascent));
}

TEST(SegmentsTest, OrientationTurnsTheFont)
{
    CSegments segments(0, 100, -1, 1, DefaultGraphFont(), 255, 0, true);
    segments.SetOrientation(90);
    // The font fields count tenths of a degree and turn the opposite way: 90 gives 2700 and 270
    // gives 900. An angle of 45 is kept as the orientation, yet the font stands at 900.
    EXPECT_EQ(segments.GetFont().escapement, 2700);
    segments.SetOrientation(270);
    EXPECT_EQ(segments.GetFont().orientation, 900);
    segments.SetOrientation(45);
    EXPECT_EQ(segments.GetFont().escapement, 900);
    EXPECT_EQ(segments.GetOrientation(), 45);
}

TEST(MarkersTest, MarksInPicturesAndPrintoutsKeepTheirScreenSize)
{
    // The height of a cross of mark size 10 at the middle of the device, in device pixels.
    auto crossHeight = [](SIZE frame, double frameDpi) {
        CMarkers markers(0, 100, 0, 100, DefaultGraphFont(), 255, 0, true, 10);
        markers.SetVisible(1);
        auto m = std::make_unique<SMarkerInfo>();
        m->x = 50;
        m->y = 50;
        markers.GetMarkers().push_back(std::move(m));
        test::LoggingPaintDevice device(1000, 2000);
        {
            std::unique_ptr<CGdiDC> dc = frame.cx > 0
                ? std::make_unique<CGdiDC>(device, frame, RECT { 0, 0, 1000, 2000 }, frameDpi)
                : std::make_unique<CGdiDC>(device);
            markers.Draw(
                *dc, frame.cx > 0 ? RECT { 0, 0, frame.cx * 10, frame.cy * 10 } : RECT { 0, 0, 1000, 2000 });
        }
        // The first vertical line is taken as the upright of the cross. Without one the result is
        // 0, which fails the comparisons with 10.
        for (const auto& line : device.lines)
            if (line.from.x() == line.to.x())
                return std::abs(line.to.y() - line.from.y());
        return 0.0;
    };
    // On the printout the same mark should measure about 26.5 device pixels, 10 x 254 / 96, give
    // or take 1.3.
    EXPECT_EQ(crossHeight(SIZE { 0, 0 }, kScreenDpi), 10);
    for (const FrameCase& c : kFrameCases)
        EXPECT_NEAR(crossHeight(c.frame, c.frameDpi) / c.devicePerScreenPixel, 10, 0.5) << c.name;
}

TEST(MarkersTest, ShapesAndVisibility)
{
    CMarkers markers(0, 100, 0, 100, DefaultGraphFont(), 255, 0, true, 10);
    markers.SetVisible(1);
    auto add = [&](double x, double y, int flags, const wchar_t* text) {
        auto m = std::make_unique<SMarkerInfo>();
        m->x = x;
        m->y = y;
        m->flags = flags;
        m->text = text;
        markers.GetMarkers().push_back(std::move(m));
    };
    // A marker exactly on the view's maximum is still drawn, while 100.001 is left out. The three
    // logged lines therefore all belong to the arrow.
    add(100, 50, 0x8 | 3, L"no text"); // arrow up on the x maximum, text position 3
    add(100.001, 50, 0, L"beyond");
    test::LoggingPaintDevice device(101, 101);
    {
        CGdiDC dc(device);
        markers.Draw(dc, RECT { 0, 0, 101, 101 });
    }
    // px = 100, py = 100 − 50 = 50; head lines of 10 / 4 = 2 pixels.
    ASSERT_EQ(device.lines.size(), 3u);
    // The shaft runs from the tail at y 60 up to the tip on the data point, and both head lines
    // end 2 pixels below the tip. One ends at x 102, beyond the 101 pixel wide device, and is
    // logged all the same.
    EXPECT_EQ(device.lines[0].from, QPointF(100, 60));
    EXPECT_EQ(device.lines[0].to, QPointF(100, 50));
    EXPECT_EQ(device.lines[1].to, QPointF(98, 52));
    EXPECT_EQ(device.lines[2].to, QPointF(102, 52));
    EXPECT_TRUE(device.texts.empty());
}

TEST(MarkersTest, TextBesideTheMark)
{
    CMarkers markers(0, 100, 0, 100, DefaultGraphFont(), 255, 0, true, 10);
    test::LoggingPaintDevice device(101, 101);
    CGdiDC dc(device);
    dc.SelectPointFont(DefaultGraphFont());
    const SIZE e = dc.GetTextExtent(L"m");
    const int ascent = dc.GetTextAscent();
    const RECT rect { 0, 0, 101, 101 };
    SMarkerInfo m;
    m.x = 50;
    m.y = 50;
    m.text = L"m";
    m.flags = 1; // right of a cross, on the baseline
    markers.DrawMarker(dc, rect, m);
    m.flags = 2 | 0x10; // above an arrow pointing down
    markers.DrawMarker(dc, rect, m);
    m.flags = 4 | 0x18; // below, with a shape outside the table: no text, no mark
    markers.DrawMarker(dc, rect, m);
    ASSERT_EQ(device.texts.size(), 2u);
    // Position 1 starts 3 pixels right of the point with the baseline at its height. Position 2
    // centres the text and sets its box on the far end of the arrow, 10 pixels above the point.
    EXPECT_EQ(device.texts[0].baseline, QPointF(53, 50));
    EXPECT_EQ(device.texts[1].baseline, QPointF(50 - e.cx / 2, 50 - 10 - e.cy + ascent));
}

} // namespace
} // namespace qor
