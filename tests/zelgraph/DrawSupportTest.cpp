/*
 * Checks the drawing helpers by their results: polylines are drawn into small in-memory images
 * whose pixels are then read, while rectangles, value mapping, index searches, colours, key
 * classes and line splitting are compared with numbers worked out by hand. The cases lean towards
 * edges such as run joints, ties, empty intervals, values beyond the int range and indexes outside
 * the data. Each test builds its own data, so none depends on another.
 */
#include "zelgraph/draw/DrawSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/text/KeyNames.h"
#include "zelgraph/draw/GdiDC.h"

namespace qor {
namespace {

TEST(DrawPolylineTest, RunsShareTheirJoiningPoint)
{
    // A zigzag of 2001 points, one column each: every column must be lit, also between the
    // runs of 1000 points.
    const int n = 2001;
    std::vector<POINT> points(n);
    for (int i = 0; i < n; ++i)
        points[static_cast<std::size_t>(i)] = { i, (i % 2) ? 3 : 1 };
    QImage image = MakeGdiImage(n + 1, 5);
    image.fill(Qt::black);
    {
        // The inner block ends the device context before the image's pixels are read.
        CGdiDC dc(image);
        dc.SelectPen(LOGPEN { PS_SOLID, { 0, 0 }, 0xFFFFFF });
        DrawPolyline(dc, points.data(), n);
    }
    // Column 2000, the end point, is left unchecked: GDI lines stop short of their last pixel.
    for (int x = 0; x < n - 1; ++x) {
        bool lit = false;
        for (int y = 0; y < 5; ++y)
            lit |= image.pixel(x, y) != qRgb(0, 0, 0);
        ASSERT_TRUE(lit) << "column " << x;
    }
}

TEST(DrawPolylineTest, OnePointIsOnePixelInTheBrushColour)
{
    QImage image = MakeGdiImage(5, 5);
    image.fill(Qt::black);
    {
        CGdiDC dc(image);
        dc.SelectSolidBrush(0x00FF00);
        const POINT p { 2, 3 };
        DrawPolyline(dc, &p, 1);
        // A count of 0 must be accepted too; the pixels are checked after both calls.
        DrawPolyline(dc, &p, 0);
    }
    EXPECT_EQ(image.pixel(2, 3), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
}

TEST(DrawPolylineTest, ColumnsCollapseToTheSamePixels)
{
    // Many points per column, as a long signal gives: the reduced polyline lights the same
    // pixels as the full one.
    std::vector<POINT> points;
    for (int i = 0; i < 4000; ++i)
        points.push_back({ i / 37, static_cast<int>(50 + 40 * std::sin(i * 0.05)) });
    std::vector<POINT> reduced;
    CollapseColumns(points.data(), static_cast<int>(points.size()), reduced);
    // The last index gives 3999 / 37 = 108, so there are 109 columns, and at most four points may
    // remain for each.
    EXPECT_LE(reduced.size(), 4u * 109u);
    auto draw = [](const std::vector<POINT>& p) {
        QImage image = MakeGdiImage(120, 100);
        image.fill(Qt::black);
        CGdiDC dc(image);
        dc.SelectPen(LOGPEN { PS_SOLID, { 0, 0 }, 0xFFFFFF });
        dc.Polyline(p.data(), static_cast<int>(p.size()));
        return image;
    };
    EXPECT_EQ(draw(points), draw(reduced));
}

TEST(DrawPolylineTest, FarValuesAreDrawnAsFarAsTheTargetShowsThem)
{
    // Values far outside the interval saturate; the lines towards them are still drawn.
    const double xs[] = { 0.2, 0.4, 0.6, 0.8, 0.9 };
    const double ys[] = { 0.5, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), 0.5 };
    int px[5] = {};
    int py[5] = {};
    const RECT r { 0, 0, 101, 101 };
    // The rectangle is 101 wide, so the scale is 100 and the x values land on 20, 40, 60, 80 and
    // 90.
    MapValuesToPixelsX(xs, px, 5, 0, 1, r);
    MapValuesToPixelsY(ys, py, 5, 0, 1, r);
    QImage image = MakeGdiImage(101, 101);
    image.fill(Qt::black);
    {
        CGdiDC dc(image);
        dc.SelectPen(LOGPEN { PS_SOLID, { 0, 0 }, 0xFFFFFF });
        DrawPolyline(dc, px, py, 5);
    }
    // The first segment climbs straight up from (20, 50) out of the top of the image.
    EXPECT_NE(image.pixel(20, 0), qRgb(0, 0, 0));
    // The second point lies so far above that the line moves less than a pixel sideways before it
    // leaves the image, hence column 20 for both checks.
    EXPECT_NE(image.pixel(20, 49), qRgb(0, 0, 0));
}

TEST(RectTest, MirrorMapAndRotate)
{
    double x1 = 1, x2 = 3, y1 = 2, y2 = 5;
    // Mirroring swaps the ends so that the lower one stays first: x becomes 10 − 3 = 7 and 10 − 1
    // = 9, y becomes 20 − 5 = 15 and 20 − 2 = 18.
    MirrorValueRect(x1, x2, y1, y2, 0, 10, 0, 20, true, true);
    EXPECT_EQ(x1, 7);
    EXPECT_EQ(x2, 9);
    EXPECT_EQ(y1, 15);
    EXPECT_EQ(y2, 18);
    RECT r { 10, 5, 30, 15 };
    // Only x is mirrored: 100 − 30 = 70 and 100 − 10 = 90.
    MirrorPixelRect(r, 0, 0, 100, 50, true, false);
    EXPECT_EQ(r, (RECT { 70, 5, 90, 15 }));
    RECT mapped;
    // The target is twice the source in both directions and starts at x = 100, so 10 becomes 100 +
    // 2 × 10 = 120.
    MapRect(mapped, RECT { 10, 10, 50, 30 }, RECT { 0, 0, 100, 40 }, RECT { 100, 0, 300, 80 });
    EXPECT_EQ(mapped, (RECT { 120, 20, 200, 60 }));
    RECT turned { 10, 5, 30, 15 };
    // A half turn mirrors both axes; y becomes 50 − 15 = 35 and 50 − 5 = 45.
    RotatePixelRect(turned, 0, 0, 100, 50, 180);
    EXPECT_EQ(turned, (RECT { 70, 35, 90, 45 }));
    RECT same { 10, 5, 30, 15 };
    // An angle of −90 is expected to leave the rectangle alone.
    RotatePixelRect(same, 0, 0, 100, 50, -90);
    EXPECT_EQ(same, (RECT { 10, 5, 30, 15 }));
    double a1 = 0, a2 = 5, b1 = 0, b2 = 1;
    // The ends are not put in order here: the y pair comes back with the higher value first.
    RotateValueRect(a1, a2, b1, b2, 0, 10, 0, 2, 90);
    // x1 = 10 − (1 − 0) / 2 × 10 = 5; x2 = 10; y1 = 5 / 10 × 2 = 1; y2 = 0.
    EXPECT_EQ(a1, 5);
    EXPECT_EQ(a2, 10);
    EXPECT_EQ(b1, 1);
    EXPECT_EQ(b2, 0);
}

TEST(RectTest, RotationTransformExchangesTheAxes)
{
    QImage image = MakeGdiImage(100, 50);
    CGdiDC dc(image);
    RECT r { 0, 0, 100, 50 };
    // 45 degrees must change nothing; 90 exchanges width and height.
    SetRotationTransform(45, r, dc);
    EXPECT_EQ(r, (RECT { 0, 0, 100, 50 }));
    SetRotationTransform(90, r, dc);
    EXPECT_EQ(r, (RECT { 0, 0, 50, 100 }));
    // Opposite corners of the turned 50 × 100 rectangle, which must land on opposite corners of
    // the 100 × 50 pane.
    POINT p[] = { { 0, 0 }, { 50, 100 } };
    dc.LPtoDP(p, 2);
    // (x, y) → (y, top + bottom − x): the turned rectangle covers the pane.
    EXPECT_EQ(p[0], (POINT { 0, 50 }));
    EXPECT_EQ(p[1], (POINT { 100, 0 }));
}

TEST(MapValuesTest, HalvesRoundToEven)
{
    const RECT r { 0, 0, 11, 11 }; // w = 10
    const double values[] = { 0, 0.05, 0.15, 0.25, 0.5, 1, 2, -1 };
    int px[8] = {};
    MapValuesToPixelsX(values, px, 8, 0, 1, r);
    // 0.05 × 10 = 0.5 → 0, 0.15 × 10 = 1.5 → 2, 0.25 × 10 = 2.5 → 2.
    EXPECT_EQ(std::vector<int>(px, px + 8), (std::vector<int> { 0, 0, 2, 2, 5, 10, 20, -10 }));
    int py[8] = {};
    // Rows count upwards from the bottom pixel 10: 0.15 gives 10 − 2 = 8. The values 2 and −1 lie
    // outside the interval and are not clamped to the rectangle, giving −10 and 20.
    MapValuesToPixelsY(values, py, 8, 0, 1, r);
    EXPECT_EQ(std::vector<int>(py, py + 8), (std::vector<int> { 10, 10, 8, 8, 5, 0, -10, 20 }));
}

TEST(MapValuesTest, ZeroWidthAndFarValues)
{
    const RECT r { 5, 5, 105, 55 };
    const double values[] = { 3, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN() };
    int px[4] = {};
    // An interval of no width cannot be divided by; x falls back to the left edge 5, y to the last
    // row 55 − 1 = 54.
    MapValuesToPixelsX(values, px, 1, 3, 3, r);
    EXPECT_EQ(px[0], 5);
    int py[1] = {};
    MapValuesToPixelsY(values, py, 1, 3, 3, r);
    EXPECT_EQ(py[0], 54);
    // The count of 3 leaves the NaN out. The far values must stop at the int limits, because
    // converting a double beyond them is undefined in C++.
    MapValuesToPixelsX(values, px, 3, 0, 1, r);
    EXPECT_EQ(px[1], std::numeric_limits<int>::max());
    EXPECT_EQ(px[2], std::numeric_limits<int>::min());
}

TEST(IndexSearchTest, CeilFloorNearest)
{
    const double two[] = { 0, 10 };
    EXPECT_EQ(FindNearestIndex(two, 2, 4), 0);
    EXPECT_EQ(FindNearestIndex(two, 2, 6), 1);
    // 5 is equally far from both entries; the tie goes to the higher index.
    EXPECT_EQ(FindNearestIndex(two, 2, 5), 1);
    EXPECT_EQ(FindFloorIndex(two, 2, 6), 0);
    EXPECT_EQ(FindCeilIndex(two, 2, 6), 1);
    const double many[] = { 1, 2, 4, 8, 16 };
    // For a value that is in the array, all three searches agree on its index.
    EXPECT_EQ(FindCeilIndex(many, 5, 4), 2);
    EXPECT_EQ(FindFloorIndex(many, 5, 4), 2);
    EXPECT_EQ(FindNearestIndex(many, 5, 4), 2);
    EXPECT_EQ(FindFloorIndex(many, 5, 15.9), 3);
    // Values before the first or behind the last entry give the index of that end.
    EXPECT_EQ(FindCeilIndex(many, 5, -3), 0);
    EXPECT_EQ(FindNearestIndex(many, 5, 99), 4);
    const double one[] = { 7 };
    EXPECT_EQ(FindNearestIndex(one, 1, 3), 0);
}

TEST(ColourTest, InvertAndShade)
{
    // Only the low 24 bits are inverted, 0x000010 to 0xFFFFEF; the top byte 0x01 stays.
    EXPECT_EQ(InvertColor(0x01000010), 0x01FFFFEFu);
    // Black gets lighter by 20 (0x14) per channel, white darker: 255 − 20 = 235 (0xEB).
    EXPECT_EQ(ShadeColor(0x000000, 20), 0x141414u);
    EXPECT_EQ(ShadeColor(0xFFFFFF, 20), 0xEBEBEBu);
    // A shade of −80 moves black by 50 (0x32), not by 80.
    EXPECT_EQ(ShadeColor(0x000000, -80), 0x323232u);
    EXPECT_EQ(ShadeColor(0xFF000000, 0), 0u);
    double a = 1;
    int decimals = -1;
    GetDecimals(0.05, a, decimals);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(decimals, 2);
    GetDecimals(250, a, decimals);
    EXPECT_EQ(decimals, 0);
}

TEST(KeyTest, KeyClassesOverVirtualKeyCodes)
{
    for (int key : { VK_TAB, VK_CLEAR, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_DELETE })
        EXPECT_TRUE(IsNavigationKey(key)) << key;
    // Space is the code just below VK_PRIOR and VK_HELP the one just above VK_DELETE, so they test
    // both ends of that range.
    for (int key : { VK_SPACE, VK_A, VK_HELP })
        EXPECT_FALSE(IsNavigationKey(key)) << key;
    EXPECT_TRUE(IsFunctionKey(VK_F1));
    EXPECT_TRUE(IsFunctionKey(VK_F24));
    EXPECT_FALSE(IsFunctionKey(VK_F24 + 1));
    EXPECT_TRUE(IsLockKey(VK_CAPITAL));
    EXPECT_TRUE(IsLockKey(VK_NUMLOCK));
    EXPECT_TRUE(IsLockKey(VK_SCROLL));
    EXPECT_TRUE(IsPlainCharacterKey(VK_A, Qt::NoModifier));
    EXPECT_FALSE(IsPlainCharacterKey(VK_A, Qt::ControlModifier));
    EXPECT_FALSE(IsPlainCharacterKey(VK_F1 + 4, Qt::NoModifier));
    // Key 0 asks for any modifier at all, but the keypad flag does not count as one.
    EXPECT_TRUE(IsKeyDown(0, Qt::AltModifier));
    EXPECT_FALSE(IsKeyDown(0, Qt::KeypadModifier));
    EXPECT_TRUE(IsKeyDown(VK_CONTROL, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(IsKeyDown(VK_MENU, Qt::ControlModifier));
    EXPECT_TRUE(IsShiftDown(Qt::ShiftModifier));
    EXPECT_FALSE(IsShiftDown(Qt::NoModifier));
}

TEST(TextLinesTest, SplitAtTheSeparator)
{
    CTextLines lines;
    lines.Split(L"");
    EXPECT_EQ(lines.GetCount(), 1);
    EXPECT_EQ(lines.GetLine(0), L"");
    // A separator at the end opens one more, empty line. The result is true here, where the count
    // goes from 1 to 3, and false below, where 3 lines follow 3.
    EXPECT_TRUE(lines.Split(L"a\nb\n"));
    EXPECT_EQ(lines.GetCount(), 3);
    EXPECT_EQ(lines.GetLine(2), L"");
    // An index below zero reads the first line, one past the end an empty text.
    EXPECT_EQ(lines.GetLine(-4), L"a");
    EXPECT_EQ(lines.GetLine(9), L"");
    EXPECT_FALSE(lines.Split(L"x\ny\nz"));
    // The separator may be longer than one character; the single colon in "b:c" does not split.
    lines.SetSeparator(L"::");
    lines.Split(L"a::b:c");
    EXPECT_EQ(lines.GetCount(), 2);
    EXPECT_EQ(lines.GetLine(1), L"b:c");
}

} // namespace
} // namespace qor
