/*
 * Checks that a drawing context built on QPainter keeps to GDI's pixel rules: which pixels lines,
 * fills, regions and text cover, how mapping modes and saved state behave, and how metafiles
 * replay. Shapes are drawn on a black image and read back as strings of lit and unlit pixels, so
 * an error of one pixel shows. Metafile frames are addressed in tenths of a pixel, which is why
 * coordinates there are ten times larger. Contexts usually live in an inner block, so that
 * painting has ended before the image is read.
 */
#include "zelgraph/draw/GdiDC.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QFontInfo>
#include <QImage>
#include <QPrinter>

namespace qor {
namespace {

constexpr COLORREF kRed = 0x0000FF;

QImage BlackImage(int w, int h)
{
    QImage image = MakeGdiImage(w, h);
    image.fill(Qt::black);
    return image;
}

// One channel above zero is enough, so even faint, antialiased ink counts. Drawing in black cannot
// be seen this way.
bool Lit(const QImage& image, int x, int y)
{
    return qRed(image.pixel(x, y)) > 0 || qGreen(image.pixel(x, y)) > 0 || qBlue(image.pixel(x, y)) > 0;
}

// Covers x0 up to but not including x1, so the string has x1 − x0 characters.
std::string Row(const QImage& image, int y, int x0, int x1)
{
    std::string s;
    for (int x = x0; x < x1; ++x)
        s += Lit(image, x, y) ? '#' : '.';
    return s;
}

std::string Column(const QImage& image, int x, int y0, int y1)
{
    std::string s;
    for (int y = y0; y < y1; ++y)
        s += Lit(image, x, y) ? '#' : '.';
    return s;
}

struct LineCase {
    POINT from, to;
    bool horizontal;
    const char* pixels; // row or column 0..11
};

class LineEndTest : public ::testing::TestWithParam<LineCase> { };

TEST_P(LineEndTest, LinesLeaveOutTheirEndPixel)
{
    const LineCase& c = GetParam();
    QImage image = BlackImage(12, 12);
    {
        CGdiDC dc(image);
        dc.SelectPen(LOGPEN { PS_SOLID, { 0, 0 }, kRed });
        dc.MoveTo(c.from.x, c.from.y);
        dc.LineTo(c.to.x, c.to.y);
    }
    if (c.horizontal)
        EXPECT_EQ(Row(image, c.from.y, 0, 12), c.pixels);
    else
        EXPECT_EQ(Column(image, c.from.x, 0, 12), c.pixels);
}

// From 1 to 8 the line lights columns 1 to 7; drawn back from 8 to 1 it lights 8 to 2. The missing
// pixel thus follows the direction, and a line that ends where it starts draws nothing.
INSTANTIATE_TEST_SUITE_P(Directions, LineEndTest,
    ::testing::Values(LineCase { { 1, 3 }, { 8, 3 }, true, ".#######...." },
        LineCase { { 8, 3 }, { 1, 3 }, true, "..#######..." },
        LineCase { { 4, 2 }, { 4, 9 }, false, "..#######..." },
        LineCase { { 4, 9 }, { 4, 2 }, false, "...#######.." },
        LineCase { { 5, 5 }, { 5, 5 }, true, "............" }));

TEST(GdiDCTest, PolylineJoinsCoverTheirCornersOnce)
{
    QImage image = BlackImage(12, 8);
    {
        CGdiDC dc(image);
        dc.SelectPen(LOGPEN { PS_SOLID, { 1, 0 }, kRed });
        // The first point is repeated at the end because a polyline does not close itself. Each
        // side leaves out its last pixel and the next side starts on it, so no corner stays dark.
        const POINT square[] = { { 1, 1 }, { 8, 1 }, { 8, 6 }, { 1, 6 }, { 1, 1 } };
        dc.Polyline(square, 5);
    }
    EXPECT_EQ(Row(image, 1, 0, 12), ".########...");
    EXPECT_EQ(Row(image, 6, 0, 12), ".########...");
    EXPECT_EQ(Column(image, 1, 0, 8), ".######.");
    EXPECT_EQ(Column(image, 8, 0, 8), ".######.");
}

TEST(GdiDCTest, FillRectFillsUpToButNotIncludingRightAndBottom)
{
    QImage image = BlackImage(10, 10);
    {
        CGdiDC dc(image);
        // Columns 2 to 5 and rows 3 and 4 are lit, giving a size of right − left by bottom − top:
        // 4 × 2.
        dc.FillRect(RECT { 2, 3, 6, 5 }, kRed);
        dc.SetPixel(8, 8, 0x00FF00);
    }
    EXPECT_EQ(Row(image, 3, 0, 10), "..####....");
    EXPECT_EQ(Row(image, 4, 0, 10), "..####....");
    EXPECT_EQ(Row(image, 5, 0, 10), "..........");
    EXPECT_EQ(image.pixel(8, 8), qRgb(0, 255, 0));
    // A COLORREF holds red in its lowest byte, so 0x0000FF comes back as red and not as blue.
    EXPECT_EQ(image.pixel(2, 3), qRgb(255, 0, 0));
}

TEST(GdiDCTest, DottedPenAlternatesThreePixels)
{
    QImage image = BlackImage(20, 3);
    {
        CGdiDC dc(image);
        dc.SelectPen(LOGPEN { PS_DOT, { 1, 0 }, kRed });
        dc.MoveTo(0, 1);
        dc.LineTo(20, 1);
    }
    EXPECT_EQ(Row(image, 1, 0, 18), "###...###...###...");
}

TEST(GdiDCTest, DashPatternsStartWhereTheLineStarts)
{
    QImage image = BlackImage(20, 14);
    {
        CGdiDC dc(image);
        dc.SelectPen(LOGPEN { PS_DOT, { 0, 0 }, kRed });
        // Drawn leftwards, the pattern counts from column 19: 19 to 17 lit, 16 to 14 dark, and so
        // on down to column 1. Column 0 is the end pixel and is left out.
        dc.MoveTo(19, 1);
        dc.LineTo(0, 1);
        dc.MoveTo(2, 2);
        dc.LineTo(2, 14);
        dc.SelectPen(LOGPEN { PS_DASH, { 0, 0 }, kRed });
        dc.MoveTo(0, 13);
        dc.LineTo(20, 13);
    }
    EXPECT_EQ(Row(image, 1, 0, 20), ".#...###...###...###");
    // Read only as far as row 12, because the dashed line drawn afterwards crosses this column at
    // row 13.
    EXPECT_EQ(Column(image, 2, 2, 13), "###...###..");
    // A dash is 18 pixels long, so a line of 20 pixels shows one dash and the first two pixels of
    // the gap.
    EXPECT_EQ(Row(image, 13, 0, 20), "##################..");
}

TEST(GdiDCTest, LinesRespectThePaintersClip)
{
    QImage image = BlackImage(20, 4);
    {
        CGdiDC dc(image);
        // The clip is set on the painter directly, without the context being told, and must still
        // cut both the solid and the dotted line at column 10.
        dc.Painter().setClipRect(QRect(0, 0, 10, 4));
        dc.SelectPen(LOGPEN { PS_SOLID, { 0, 0 }, kRed });
        dc.Line(0, 1, 20, 1);
        dc.SelectPen(LOGPEN { PS_DOT, { 0, 0 }, kRed });
        dc.Line(0, 2, 20, 2);
    }
    EXPECT_EQ(Row(image, 1, 0, 20), "##########..........");
    EXPECT_EQ(Row(image, 2, 0, 20), "###...###...........");
}

TEST(GdiDCTest, NotRasterOperationInvertsTheTarget)
{
    QImage image = BlackImage(6, 3);
    {
        CGdiDC dc(image);
        // Inverting ignores the pen's colour, so even a black pen turns black pixels white. The
        // end pixel, column 4, stays as it was.
        dc.SetROP2(R2_NOT);
        dc.SelectPen(LOGPEN { PS_SOLID, { 0, 0 }, 0x000000 });
        dc.MoveTo(0, 1);
        dc.LineTo(4, 1);
    }
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(3, 1), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(4, 1), qRgb(0, 0, 0));
}

TEST(GdiDCTest, StateIsSavedAndRestored)
{
    QImage image = BlackImage(4, 4);
    CGdiDC dc(image);
    dc.SetBkColor(0x123456);
    dc.SetTextColor(0x00FF00);
    const int depth = dc.SaveDC();
    EXPECT_EQ(depth, 1);
    dc.SetBkColor(0x654321);
    dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    EXPECT_EQ(dc.GetBkColor(), 0x654321u);
    // −1 restores the most recent save. It also removes it, so the same call fails once the stack
    // is empty.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetBkColor(), 0x123456u);
    EXPECT_EQ(dc.GetTextColor(), 0x00FF00u);
    EXPECT_EQ(dc.GetTextAlign(), TA_LEFT | TA_TOP);
    EXPECT_FALSE(dc.RestoreDC(-1));
}

TEST(GdiDCTest, AnisotropicMappingAndWorldTransform)
{
    QImage image = BlackImage(100, 100);
    CGdiDC dc(image);
    // The mode has to be set first: in a fixed mode such as MM_TEXT, GDI ignores the window and
    // viewport extents.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1000, 1000);
    dc.SetViewportExt(100, 100);
    dc.SetViewportOrg(10, 20);
    POINT p[] = { { 30, 40 } };
    dc.DPtoLP(p, 1);
    // One device pixel is 1000 / 100 = 10 logical units. With the origin taken off first, x is (30
    // − 10) × 10 = 200 and y is (40 − 20) × 10 = 200.
    EXPECT_EQ(p[0], (POINT { 200, 200 }));
    SIZE size { 7, 3 };
    dc.DPtoLP(size);
    // A size is scaled but not shifted by the origin: 7 × 10 and 3 × 10.
    EXPECT_EQ(size, (SIZE { 70, 30 }));
    // A world transform is refused until the context is in GM_ADVANCED; the same call succeeds
    // after the switch.
    EXPECT_FALSE(dc.SetWorldTransform(XFORM { 0, -1, 1, 0, 0, 0 }));
    dc.SetGraphicsMode(GM_ADVANCED);
    EXPECT_TRUE(dc.SetWorldTransform(XFORM { 0, -1, 1, 0, 0, 0 }));
    POINT q[] = { { 100, 0 } };
    dc.LPtoDP(q, 1);
    // (100, 0) turns to (0, −100) logical, that is (0, −10) + (10, 20) on the device.
    EXPECT_EQ(q[0], (POINT { 10, 10 }));
}

TEST(GdiDCTest, TopAlignedTextStartsAtTheAnchorRow)
{
    QImage image = BlackImage(200, 60);
    int ascent = 0;
    {
        CGdiDC dc(image);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(0xFFFFFF);
        LogFont font;
        // The size is given in tenths of a point, so 200 is a 20-point font.
        MakeLogFont(font, 200, L"Arial Unicode MS", false, false, false);
        dc.SelectPointFont(font);
        ascent = dc.GetTextAscent();
        dc.SetTextAlign(TA_TOP | TA_LEFT);
        dc.TextOut(10, 10, L"HHH");
    }
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (Lit(image, x, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    // Capital letters stand on the baseline (y + ascent) and lie below the cell's top.
    EXPECT_GT(top, 10);
    // bottom is the last lit row, so bottom + 1 is the baseline when the letters have no
    // descenders, as H has none.
    EXPECT_NEAR(bottom + 1, 10 + ascent, 1);
}

TEST(GdiDCTest, AlignedTextEndsAtItsMeasuredWidth)
{
    for (const int align : { TA_RIGHT, TA_CENTER, TA_LEFT }) {
        QImage image = BlackImage(300, 40);
        SIZE extent {};
        {
            CGdiDC dc(image);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(0xFFFFFF);
            dc.SetTextAlign(align | TA_TOP);
            extent = dc.GetTextExtent(L"HxH");
            dc.TextOut(150, 5, L"HxH");
        }
        int first = -1;
        int last = -1;
        for (int x = 0; x < 300; ++x)
            for (int y = 0; y < 40; ++y)
                if (Lit(image, x, y)) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        // With a measured width of 40, the text would start at 110 when right-aligned, at 130 when
        // centred and at 150 when left-aligned.
        const int left = align == TA_RIGHT ? 150 - extent.cx : align == TA_CENTER ? 150 - extent.cx / 2 : 150;
        // The ink lies inside the measured cell, within the side bearings of its letters.
        EXPECT_GE(first, left) << align;
        EXPECT_LE(first, left + 3) << align;
        EXPECT_LE(last, left + extent.cx - 1) << align;
        EXPECT_GE(last, left + extent.cx - 4) << align;
    }
}

TEST(GdiDCTest, DefaultFaceIsServedByDejaVuSans)
{
    QImage image = BlackImage(4, 4);
    CGdiDC dc(image);
    EXPECT_EQ(dc.GetFont().GetFaceName(), L"Arial Unicode MS");
    // The context keeps the requested face name, while QFontInfo names the font really used. The
    // test therefore needs DejaVu Sans on the machine.
    EXPECT_EQ(QFontInfo(dc.Painter().font()).family(), QStringLiteral("DejaVu Sans"));
    // 10 points at 96 dpi: a character height of 13 pixels.
    EXPECT_EQ(dc.Painter().font().pixelSize(), 13);
}

TEST(GdiDCTest, PointFontKeepsItsSizeInATenthFrame)
{
    QImage image = BlackImage(100, 100);
    CGdiDC screen(image);
    LogFont font;
    MakeLogFont(font, 100, L"Arial Unicode MS", false, false, false);
    screen.SelectPointFont(font);
    const SIZE onScreen = screen.GetTextExtent(L"Sample");

    CGdiMetafile metafile(100, 100);
    CGdiDC recorder(metafile);
    recorder.SelectPointFont(font);
    const SIZE inFrame = recorder.GetTextExtent(L"Sample");
    // A 10-point font is 13 pixels at 96 dpi, 133 tenths of a pixel in the frame.
    EXPECT_NEAR(inFrame.cx, onScreen.cx * 10, onScreen.cx * 10 * 0.08);
    EXPECT_NEAR(inFrame.cy, onScreen.cy * 10, onScreen.cy * 10 * 0.08);
    // The reported font keeps the height it was given, although the frame draws it ten times as
    // large in its own units.
    EXPECT_EQ(font.height, recorder.GetFont().height);
}

TEST(GdiDCTest, RegionsHitTestBoundAndFrame)
{
    CGdiRegion region;
    const POINT none[] = { { 1, 1 }, { 5, 5 } };
    // Two points enclose no area, and neither do the three points on one line below. Both are
    // refused, and the region object can be used again afterwards.
    EXPECT_FALSE(region.CreatePolygonRgn(none, 2));
    const POINT flat[] = { { 1, 1 }, { 5, 1 }, { 9, 1 } };
    EXPECT_FALSE(region.CreatePolygonRgn(flat, 3));
    const POINT square[] = { { 2, 2 }, { 8, 2 }, { 8, 7 }, { 2, 7 } };
    ASSERT_TRUE(region.CreatePolygonRgn(square, 4));
    EXPECT_EQ(region.GetRgnBox(), (RECT { 2, 2, 8, 7 }));
    EXPECT_TRUE(region.PtInRegion(2, 2));
    // Right and bottom are outside, as with a rectangle: x = 2 to 7 and y = 2 to 6 belong to the
    // region.
    EXPECT_FALSE(region.PtInRegion(8, 2));
    // This rectangle shares the single pixel (7, 6) with the region. The next one starts at (8, 7)
    // and only touches its corner.
    EXPECT_TRUE(region.RectInRegion(RECT { 7, 6, 20, 20 }));
    EXPECT_FALSE(region.RectInRegion(RECT { 8, 7, 20, 20 }));

    QImage image = BlackImage(10, 10);
    {
        CGdiDC dc(image);
        dc.FrameRgn(region, kRed, 1, 1);
    }
    // The frame is drawn inside the region, so its last row is 6 and its last column 7.
    EXPECT_EQ(Row(image, 2, 0, 10), "..######..");
    EXPECT_EQ(Row(image, 4, 0, 10), "..#....#..");
    EXPECT_EQ(Row(image, 6, 0, 10), "..######..");
}

TEST(GdiDCTest, AlternateFillLeavesTheInnerStarPointOpen)
{
    // A pentagram: the even-odd rule leaves its centre out.
    const POINT star[] = { { 50, 0 }, { 79, 90 }, { 2, 35 }, { 98, 35 }, { 21, 90 } };
    CGdiRegion region;
    ASSERT_TRUE(region.CreatePolygonRgn(star, 5));
    EXPECT_FALSE(region.PtInRegion(50, 50));
    EXPECT_TRUE(region.PtInRegion(50, 10));
}

TEST(GdiDCTest, MetafileReplaysScaled)
{
    CGdiMetafile metafile(50, 20);
    {
        CGdiDC dc(metafile);
        dc.FillRect(RECT { 100, 50, 200, 100 }, kRed); // 10..20 x 5..10 in frame pixels
    }
    QImage image = BlackImage(100, 40);
    {
        CGdiDC dc(image);
        // The frame of 50 × 20 is played at double size, so frame pixels 10..20 × 5..10 land on
        // 20..40 × 10..20. The checks below take the first and last pixel inside and the
        // neighbours just outside.
        dc.PlayMetafile(metafile, RECT { 0, 0, 100, 40 });
    }
    EXPECT_EQ(image.pixel(20, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(39, 19), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(40, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(19, 10), qRgb(0, 0, 0));
}

// The rows and columns that text lit, as left, top, right, bottom (exclusive).
RECT InkBox(const QImage& image)
{
    // Starts inside out, so that the first lit pixel sets all four sides. An image without ink
    // returns this inverted box, with left greater than right.
    RECT box { image.width(), image.height(), 0, 0 };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Lit(image, x, y)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

TEST(GdiDCTest, MetafileTextKeepsItsSizeAndPlace)
{
    LogFont font;
    MakeLogFont(font, 140, L"Arial Unicode MS", false, false, false);
    // Positions are multiplied by the scale but the font is not: a point size already means the
    // same physical height on the screen and in the frame.
    auto draw = [&font](CGdiDC& dc, int scale) {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(0xFFFFFF);
        dc.SelectPointFont(font);
        dc.TextOut(20 * scale, 10 * scale, L"Hz 440");
    };
    QImage direct = BlackImage(200, 60);
    {
        CGdiDC dc(direct);
        draw(dc, 1);
    }
    CGdiMetafile metafile(200, 60);
    {
        CGdiDC dc(metafile);
        draw(dc, 10);
    }
    QImage replayed = BlackImage(200, 60);
    {
        CGdiDC dc(replayed);
        dc.PlayMetafile(metafile, RECT { 0, 0, 200, 60 });
    }
    const RECT a = InkBox(direct);
    const RECT b = InkBox(replayed);
    EXPECT_NEAR(b.left, a.left, 1);
    EXPECT_NEAR(b.top, a.top, 1);
    // The right edge may differ more because rounded advance widths add up over the six
    // characters.
    EXPECT_NEAR(b.right, a.right, 3);
    EXPECT_NEAR(b.bottom, a.bottom, 1);
}

// Lines, dashes, fills, polygons and a clip in a metafile's frame, with a text.
void DrawFrameScene(CGdiDC& dc)
{
    dc.FillRect(RECT { 30, 40, 710, 330 }, 0x204060);
    dc.SelectPen(LOGPEN { PS_SOLID, { 1, 0 }, kRed });
    // Coordinates ending in 5 fall on half a frame pixel. Played at double size they become whole
    // pixels: 15 is 1.5 in the frame and 3 in the target.
    const POINT zigzag[] = { { 15, 15 }, { 505, 15 }, { 505, 255 }, { 95, 375 }, { 1185, 385 } };
    dc.Polyline(zigzag, 5);
    dc.SelectPen(LOGPEN { PS_DASH, { 1, 0 }, 0x00FF00 });
    dc.Line(0, 200, 1200, 200);
    dc.Line(600, 0, 600, 400);
    dc.SelectPen(LOGPEN { PS_SOLID, { 30, 0 }, 0xFFFF00 });
    dc.Line(100, 300, 900, 100);
    dc.SelectSolidBrush(0x808080);
    const POINT triangle[] = { { 800, 50 }, { 1150, 90 }, { 900, 350 } };
    dc.Polygon(triangle, 3);
    // Taken in the units of the drawing, the clip lies wholly inside the rectangle drawn next, so
    // its outline is cut away and just the brush fill remains.
    dc.Painter().setClipRect(QRect(700, 250, 300, 100));
    dc.SelectPen(LOGPEN { PS_SOLID, { 1, 0 }, 0xFFFFFF });
    dc.Rectangle(650, 200, 1100, 390);
    // Clipping is turned off again, or the text below would be cut by it.
    dc.Painter().setClipping(false);
    LogFont font;
    MakeLogFont(font, 100, L"Arial Unicode MS", false, false, false);
    dc.SelectPointFont(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(0xFFFFFF);
    dc.TextOut(40, 250, L"Hz 440");
}

TEST(GdiDCTest, FrameContextPaintsWhatTheReplayedMetafilePaints)
{
    // Frame 120 × 40 played into 240 × 80 at (10, 5) of the image.
    const RECT target { 10, 5, 250, 85 };
    CGdiMetafile metafile(120, 40);
    {
        CGdiDC dc(metafile);
        DrawFrameScene(dc);
    }
    QImage replayed = BlackImage(260, 90);
    {
        CGdiDC dc(replayed);
        dc.PlayMetafile(metafile, target);
    }
    QImage painted = BlackImage(260, 90);
    {
        // This context paints straight into the image but takes the coordinates of a 120 × 40
        // frame. The scene can therefore be drawn by the same function as the recording, without a
        // metafile in between.
        CGdiDC dc(painted, SIZE { 120, 40 }, target);
        EXPECT_FALSE(dc.IsRasterTarget()) << "measures and draws as a recording context";
        // Ten logical units for each frame pixel: 120 × 10 by 40 × 10. The viewport stays at the
        // frame's size and not the target's 240 × 80.
        EXPECT_EQ(dc.GetWindowExt(), (SIZE { 1200, 400 }));
        EXPECT_EQ(dc.GetViewportExt(), (SIZE { 120, 40 }));
        DrawFrameScene(dc);
    }
    // The shapes match pixel for pixel; the text (laid out once at the frame's scale rather
    // than again at the target's) may move by a pixel.
    int textDifferences = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 260; ++x) {
            if (replayed.pixel(x, y) == painted.pixel(x, y))
                continue;
            // One tenth in the frame is 0.2 pixels in the target, so the text's anchor (40, 250)
            // lands at (10 + 8, 5 + 50) = (18, 55), inside this box. A difference anywhere else
            // fails the test.
            const bool inText = x >= 16 && x < 70 && y >= 52 && y < 72;
            EXPECT_TRUE(inText) << x << ", " << y;
            textDifferences += inText;
        }
    EXPECT_LT(textDifferences, 200);
    // Pixel (100, 20) lies at ((100 − 10) / 2, (20 − 5) / 2) = (45, 7.5) in the frame, that is
    // (450, 75) in tenths, inside the fill.
    EXPECT_EQ(painted.pixel(100, 20), qRgb(0x60, 0x40, 0x20)) << "the fill, scaled into the target";
    EXPECT_EQ(painted.pixel(12, 20), qRgb(0, 0, 0));
}

TEST(GdiDCTest, NestedFrameContextGivesThePainterBack)
{
    QImage image = BlackImage(100, 60);
    {
        CGdiDC outer(image);
        outer.SelectPen(LOGPEN { PS_SOLID, { 1, 0 }, kRed });
        {
            // The frame context draws with the outer one's painter, so until it is destroyed the
            // outer context must not draw. Leaving the block restores the transform, the clip and
            // the pen.
            CGdiDC frame(outer, SIZE { 50, 20 }, RECT { 0, 20, 100, 60 });
            frame.FillRect(RECT { 0, 0, 250, 200 }, 0x00FF00); // frame pixels 0..25 × 0..20
            frame.SelectPen(LOGPEN { PS_SOLID, { 1, 0 }, 0xFFFFFF });
            frame.Painter().setClipRect(QRect(0, 0, 10, 10));
        }
        // Unscaled, unclipped, in the outer pen again.
        outer.Line(60, 5, 90, 5);
        outer.FillRect(RECT { 0, 0, 4, 4 }, 0xFF0000);
    }
    EXPECT_EQ(image.pixel(10, 30), qRgb(0, 255, 0));
    // The fill of 25 × 20 frame pixels doubles to 50 × 40 and starts at row 20, so (49, 59) is its
    // last pixel and column 50 stays black.
    EXPECT_EQ(image.pixel(49, 59), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(50, 30), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 0));
    // A clip left over from the frame would hide this line, a left-over scale would move it and a
    // left-over pen would change its width.
    EXPECT_EQ(Row(image, 5, 58, 92), "..##############################..");
    EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 255));
}

TEST(GdiDCTest, DrawTextMeasuresAndCentres)
{
    QImage image = BlackImage(200, 60);
    {
        CGdiDC dc(image);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(0xFFFFFF);
        RECT calc { 10, 10, 10, 10 };
        // With DT_CALCRECT the rectangle is fitted to the text: its left and top stay, right and
        // bottom move, and the height is returned.
        const int height = dc.DrawText(L"Frequency", calc, DT_CALCRECT | DT_SINGLELINE);
        EXPECT_EQ(calc.left, 10);
        EXPECT_NEAR(calc.right - calc.left, dc.GetTextExtent(L"Frequency").cx, 2);
        EXPECT_EQ(height, dc.GetTextExtent(L"Frequency").cy);
        EXPECT_EQ(calc.bottom - calc.top, height);
        RECT box { 0, 0, 200, 60 };
        dc.DrawText(L"Frequency", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // Nothing was drawn by the measuring call; the drawn text sits in the middle.
    const RECT ink = InkBox(image);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3);
    // The vertical tolerance is larger because the cell is centred, not the ink, and the letters q
    // and y reach below the baseline.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, 4);
}

TEST(GdiDCTest, PrinterTargetUsesItsResolution)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(::testing::TempDir() + "gdi_printer.pdf"));
    CGdiDC dc(printer);
    EXPECT_EQ(dc.GetLogPixelsY(), printer.logicalDpiY());
    LogFont font;
    MakeLogFont(font, 100, L"Arial Unicode MS", false, false, false);
    dc.SelectPointFont(font);
    // 10 points are about 13 pixels at 96 dpi, scaled here to the printer. At 1200 dpi the bound
    // would be 13 × 1200 / 96 = 162, less 5 for rounding.
    EXPECT_GT(dc.GetTextExtent(L"H").cy, 13 * printer.logicalDpiY() / 96 - 5);
}

// Pictures whose sizes come from windows and scripts: one that no machine holds (a million
// pixels square, 4 TB) is no image, asked of the memory check before Qt allocates it (under
// the address sanitizer Qt's own allocation would end the program); one that fits is made at
// its size.
TEST(GdiDCTest, APictureNoMachineHoldsIsNoImage)
{
    const struct {
        int width, height;
        bool made;
    } cases[] = {
        { 1000000, 1000000, false }, { 2147483647, 2147483647, false }, { 400, 300, true },
        { 0, 0, true }, // at least one pixel
    };
    for (const auto& c : cases) {
        const QImage image = MakeGdiImage(c.width, c.height);
        EXPECT_EQ(!image.isNull(), c.made) << c.width << " x " << c.height;
        if (c.made) {
            // A width or height of 0 is raised to 1, so a zero size still yields an image that can
            // be drawn on.
            EXPECT_EQ(image.size(), QSize(std::max(c.width, 1), std::max(c.height, 1)));
        }
    }
}

} // namespace
} // namespace qor
