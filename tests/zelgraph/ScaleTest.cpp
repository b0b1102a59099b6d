/*
 * Draws scales and grids onto small targets and checks where the axis, ticks and lines land. Pixel
 * tests start from a black image and ask which pixels changed; the others read the computed tick
 * values or the lines a logging device recorded. Where drawn output is read back, the device
 * context lives in an inner block that ends before the first check. Most target sizes are one more
 * than a multiple of the value range, so that tick positions fall on whole pixels.
 */
#include "zelgraph/objects/Scale.h"

#include <gtest/gtest.h>

#include <cmath>

#include "LoggingPaintDevice.h"

namespace qor {
namespace {

// Compares with opaque black, so a grey background counts as lit too.
bool Lit(const QImage& image, int x, int y)
{
    return image.pixel(x, y) != qRgb(0, 0, 0);
}

QImage Black(int w, int h)
{
    QImage image = MakeGdiImage(w, h);
    image.fill(Qt::black);
    return image;
}

// The bottom scale of the examples: 0..100, origin 0, step 20, 4 subdivisions, lengths 7, 3.
std::unique_ptr<CScale> BottomScale(int major = 7, int minor = 3)
{
    auto scale
        = std::make_unique<CScale>(0, 100, 0, 20, 4, kSideBottom, PS_SOLID, 1, 0xFFFFFF, 0, major, minor);
    scale->SetVisible(1);
    return scale;
}

TEST(ScaleTest, BottomScaleTicksInTheirColumns)
{
    QImage image = Black(201, 40);
    auto scale = BottomScale();
    {
        CGdiDC dc(image);
        scale->Draw(dc, RECT { 0, 0, 201, 40 });
    }
    // 100 units over 201 columns put value v in column 2v: the step of 20 gives columns 40, 80,
    // 120 and 160, and a quarter of it, 5, gives every tenth column. With positive lengths the two
    // end columns carry no tick.
    for (int x = 0; x < 201; ++x) {
        EXPECT_TRUE(Lit(image, x, 39)) << "axis at column " << x;
        const bool major = x == 40 || x == 80 || x == 120 || x == 160;
        // From the axis in row 39, a length of 7 covers rows 39 to 33 and a length of 3 rows 39 to
        // 37, so row 33 can only be lit by a major tick.
        EXPECT_EQ(Lit(image, x, 33), major) << "major tick at column " << x;
        const bool minor = x % 10 == 0 && x != 0 && x != 200;
        EXPECT_EQ(Lit(image, x, 37), minor) << "minor tick at column " << x;
    }
    // Ticks run upwards from the axis and leave out their end row.
    EXPECT_FALSE(Lit(image, 40, 32));
    EXPECT_FALSE(Lit(image, 10, 36));
    EXPECT_EQ(scale->GetTickSide(), 0);
}

TEST(ScaleTest, MinorTicksStartOnTheOriginsGrid)
{
    CScale scale(0.25, 2, 1, 1, 4, kSideBottom, PS_SOLID, 1, 0xFFFFFF, 0, 7, 3);
    scale.SetVisible(1);
    QImage image = Black(100, 20);
    CGdiDC dc(image);
    scale.Draw(dc, RECT { 0, 0, 100, 20 });
    EXPECT_EQ(scale.GetMajorTicks().values, (std::vector<double> { 1, 2 }));
    const std::vector<double>& minor = scale.GetMinorTicks().values;
    // The minor step is 1 / 4 = 0.25, counted from the origin 1 and not from the minimum: 0.25,
    // 0.5 and so on up to 2 makes eight. The values 1 and 2 are in this list as well as among the
    // major ticks.
    ASSERT_EQ(minor.size(), 8u);
    EXPECT_DOUBLE_EQ(minor.front(), 0.25);
    EXPECT_DOUBLE_EQ(minor.back(), 2);
}

TEST(ScaleTest, NegativeLengthsDrawTheEdgeTicksAndFillTheBackground)
{
    QImage image = Black(201, 40);
    auto scale = BottomScale(-7, -3);
    {
        CGdiDC dc(image);
        // A grey has three equal bytes, so the red and blue order of a COLORREF cannot affect the
        // comparison below.
        dc.SetBkColor(0x404040);
        scale->Draw(dc, RECT { 0, 0, 201, 40 });
    }
    // Axis on the top row, ticks downwards, the minimum's tick drawn.
    EXPECT_TRUE(Lit(image, 0, 0));
    // The tick of the minimum covers rows 0 to 6 of column 0. The next check takes a column
    // between ticks, below their ends, where only the background shows.
    EXPECT_EQ(image.pixel(0, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(5, 20), qRgb(0x40, 0x40, 0x40));
}

TEST(ScaleTest, SidesPutTheAxisOutsideAndTicksTowardsThePlot)
{
    struct Case {
        int side;
        POINT axis;
        POINT tick; // a pixel of the middle major tick
    };
    // 101 × 101 over 0..100 step 50: the middle major tick at 50.
    for (const Case c : { Case { kSideTop, { 20, 0 }, { 50, 6 } }, Case { kSideLeft, { 0, 20 }, { 6, 50 } },
             Case { kSideRight, { 100, 20 }, { 94, 50 } } }) {
        // One pixel per unit, and 50 is the middle whichever way a side counts. A length of 7
        // covers pixels 0 to 6 from the near edge, or 100 to 94 from the far one.
        CScale scale(0, 100, 0, 50, 0, c.side, PS_SOLID, 1, 0xFFFFFF, 0, 7, 3);
        scale.SetVisible(1);
        QImage image = Black(101, 101);
        {
            CGdiDC dc(image);
            scale.Draw(dc, RECT { 0, 0, 101, 101 });
        }
        EXPECT_TRUE(Lit(image, c.axis.x, c.axis.y)) << c.side;
        EXPECT_TRUE(Lit(image, c.tick.x, c.tick.y)) << c.side;
    }
}

TEST(ScaleTest, MetafileReplayedAtTwiceTheSize)
{
    CGdiMetafile metafile(201, 40);
    auto scale = BottomScale();
    {
        CGdiDC dc(metafile);
        // OnDraw takes its rectangle in tenths: 2010 by 400 for a metafile of 201 by 40.
        scale->OnDraw(dc, RECT { 0, 0, 2010, 400 }, kColorModeScreen);
    }
    QImage image = Black(402, 80);
    {
        CGdiDC dc(image);
        dc.PlayMetafile(metafile, RECT { 0, 0, 402, 80 });
    }
    // The major ticks reach about 14 rows up from the axis at the bottom.
    const int row = 70;
    // Row 70 lies above the minor ticks, which reach only about 6 rows up at double size. One
    // column of tolerance on either side allows for rounding in the stretched replay.
    for (int x = 4; x < 398; ++x) {
        const bool nearMajor = std::abs(x - 80) <= 1 || std::abs(x - 160) <= 1 || std::abs(x - 240) <= 1
            || std::abs(x - 320) <= 1;
        if (!nearMajor) {
            EXPECT_FALSE(Lit(image, x, row)) << x;
        }
    }
    for (int c : { 80, 160, 240, 320 })
        EXPECT_TRUE(Lit(image, c - 1, row) || Lit(image, c, row) || Lit(image, c + 1, row)) << c;
}

TEST(ScaleTest, OnDrawInATenthFrameKeepsTheTickLengths)
{
    test::LoggingPaintDevice device(201, 40);
    auto scale = BottomScale();
    {
        CGdiDC dc(device);
        // GDI honours the extents only in a scalable mode, so the mode comes first. Ten logical
        // units then make one device unit.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(2010, 400);
        dc.SetViewportExt(201, 40);
        scale->OnDraw(dc, RECT { 0, 0, 2010, 400 }, kColorModePrint);
    }
    int majors = 0;
    int minors = 0;
    for (const auto& line : device.lines) {
        // The axis is horizontal, so this leaves only ticks to be measured.
        if (line.from.x() != line.to.x())
            continue;
        const double length = std::abs(line.to.y() - line.from.y());
        if (std::abs(length - 7) < 0.05)
            ++majors;
        else if (std::abs(length - 3) < 0.05)
            ++minors;
        EXPECT_EQ(line.color, QColor(0, 0, 0)); // print colour
    }
    // Major ticks stand at 20, 40, 60 and 80. Minor ones stand at 5, 10 up to 95, which is 19
    // because they are also drawn under the major ticks.
    EXPECT_EQ(majors, 4);
    EXPECT_EQ(minors, 19);
}

TEST(GridTest, ZeroLineOnItsRow)
{
    CGrid grid(-1, 1, -1, 0.5, kSideLeft, PS_DOT, 1, 1, 0xFFFFFF, 0);
    grid.SetVisible(1);
    grid.SetFlags(kGridZeroLine);
    QImage image = Black(50, 40);
    {
        CGdiDC dc(image);
        grid.Draw(dc, RECT { 0, 0, 50, 40 });
    }
    EXPECT_EQ(grid.GetDirection(), 8);
    // Zero is halfway between -1 and 1, at 39 / 2 = 19.5, and lands on row 19.
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(Lit(image, 10, y), y == 19) << y;
    EXPECT_TRUE(Lit(image, 48, 19));
    EXPECT_FALSE(Lit(image, 49, 19));
}

TEST(GridTest, DefaultGridDrawsDottedLinesAtTheMajorTicksOnly)
{
    CGrid grid(0, 100, 0, 50, kSideBottom, PS_DOT, 1, 1, 0xFFFFFF, 0);
    grid.SetVisible(1);
    grid.SetFlags(kGridLines);
    test::LoggingPaintDevice device(101, 101);
    {
        CGdiDC dc(device);
        grid.Draw(dc, RECT { 0, 0, 101, 101 });
    }
    // Direction 1 (bottom): vertical lines at 0, 50 and 100.
    ASSERT_EQ(device.lines.size(), 3u);
    EXPECT_EQ(device.lines[1].from, QPointF(50, 0));
    EXPECT_EQ(device.lines[1].to, QPointF(50, 100));
}

TEST(GridTest, NoZeroLineOutsideTheInterval)
{
    // Both ends belong to the interval: -2..0 and 0..3 get a line, 1..2 does not.
    for (const auto& [minimum, maximum, expected] :
        { std::tuple { 1.0, 2.0, 0u }, std::tuple { -2.0, 0.0, 1u }, std::tuple { 0.0, 3.0, 1u } }) {
        CGrid grid(minimum, maximum, minimum, 0.5, kSideRight, PS_DOT, 1, 1, 0xFFFFFF, 0);
        grid.SetVisible(1);
        grid.SetFlags(kGridZeroLine);
        test::LoggingPaintDevice device(50, 40);
        {
            CGdiDC dc(device);
            grid.Draw(dc, RECT { 0, 0, 50, 40 });
        }
        EXPECT_EQ(device.lines.size(), expected) << minimum << ".." << maximum;
    }
}

} // namespace
} // namespace qor
