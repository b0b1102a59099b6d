/*
 * Checks CMetaSegment, a box laid over a pane, from its data values to its pixels and back. Most
 * tests fill a record with Box or Whiskers, let Make turn it into a segment with known x and y
 * views, then drag, hit or paint it. Results are read as pixels from GetScreenRect and as data
 * values from GetWorldRect, which have to stay in step. Colours are checked on a QImage, while
 * positions of texts and lines come from a LoggingPaintDevice. One test covers the shared pen and
 * brush cache instead.
 */
#include "zelgraph/objects/MetaSegment.h"

#include <QImage>
#include <gtest/gtest.h>

#include "FakePane.h"
#include "LoggingPaintDevice.h"
#include "tests/support/ScratchFolder.h"
#include "zelgraph/draw/GdiObjectCache.h"

namespace qor {
namespace {

// A pane of 101 × 101 pixels over x and y 0..100: value v is column v and row 100 − v.
const RECT kClient { 0, 0, 101, 101 };

// The y edges run downwards: y0 is the upper value and y1 the lower, as in 80 and 40. Colours have
// red in the lowest byte, so the line is red and the fill green.
SMetaSegmentInfo Box(double x0, double x1, double y0, double y1, int mode = MS_MODE_RESIZABLE)
{
    SMetaSegmentInfo info;
    info.x0 = x0, info.x1 = x1, info.y0 = y0, info.y1 = y1;
    info.mode = mode;
    info.lineWidth = 1;
    info.lineColor = 0x0000FF;
    info.fillColor = 0x00FF00;
    info.textColor = 0xFFFFFF;
    info.id = L"ms";
    return info;
}

// The test framework builds a new fixture for each test, so a text height set on the pane in one
// test does not reach the next. The segments get the pane's address, so the pane has to outlive
// them; as a fixture member it does.
class MetaSegmentTest : public ::testing::Test {
protected:
    // Only the x range varies. A larger xMax squeezes the same data into fewer columns: with 200,
    // x 10..50 covers columns 5..25 instead of 10..50. The y range stays 0..100, so a value v lies
    // on row 100 − v unless mirrored.
    std::unique_ptr<CMetaSegment> Make(
        const SMetaSegmentInfo& info, double xMax = 100, int orientation = 0, unsigned mirroring = 0)
    {
        auto segment = std::make_unique<CMetaSegment>(
            &pane, info.x0, info.x1, info.y0, info.y1, info, 0, kClient, orientation, mirroring);
        segment->SetView(kAxisX, 0, xMax, 0, xMax);
        segment->SetView(kAxisY, 0, 100, 0, 100);
        segment->GetScreenRect(kClient); // as the pane's first paint does
        return segment;
    }
    test::FakePane pane { kClient, 1 };
};

TEST_F(MetaSegmentTest, ScreenRectangleFollowsTheMapping)
{
    // Right and bottom are exclusive, hence the + 1. For xMax 300 the left edge is floor(3.33 +
    // 0.5) = 3 and the right one floor(16.67 + 0.5) + 1 = 18, which shows that the edges are
    // rounded and not cut off.
    struct Case {
        double xMax;
        RECT expected;
    };
    // left = floor(x0 / xMax · 100 + 0.5), right = that of x1 + 1, top = 100 − y0, bottom = 100 − y1 + 1.
    for (const Case c : { Case { 100, { 10, 20, 51, 61 } }, Case { 200, { 5, 20, 26, 61 } },
             Case { 300, { 3, 20, 18, 61 } } }) {
        auto s = Make(Box(10, 50, 80, 40), c.xMax);
        EXPECT_EQ(s->GetScreenRect(kClient), c.expected) << c.xMax;
    }
}

TEST_F(MetaSegmentTest, MirroringOneMirrorsBothAxes)
{
    // The rows follow from the mirrored values: the top is 100 − 60 = 40 and the bottom 100 − 20 +
    // 1 = 81. The right side is 90 + 1 = 91.
    auto s = Make(Box(10, 50, 80, 40), 100, 0, 1);
    // x 10..50 becomes 50..90, y 40..80 becomes 20..60.
    EXPECT_EQ(s->GetScreenRect(kClient), (RECT { 50, 40, 91, 81 }));
}

TEST_F(MetaSegmentTest, HitCodesWithTolerance)
{
    // The tolerance is two pixels outside the box: column 8 still hits the left edge at 10 and
    // column 7 misses; column 52 still hits the right edge at 50 and column 53 misses.
    auto s = Make(Box(10, 50, 80, 40)); // pixels 10..50 × 20..60
    struct Case {
        POINT p;
        int hit;
    };
    // A corner reports both of its edges as combined bits, so callers have to test bits and not
    // compare with a single code.
    for (const Case c : { Case { { 8, 40 }, MS_HIT_LEFT }, Case { { 7, 40 }, MS_HIT_NONE },
             Case { { 30, 40 }, MS_HIT_INSIDE }, Case { { 10, 20 }, MS_HIT_LEFT | MS_HIT_TOP },
             Case { { 52, 62 }, MS_HIT_RIGHT | MS_HIT_BOTTOM }, Case { { 30, 18 }, MS_HIT_TOP },
             Case { { 30, 17 }, MS_HIT_NONE }, Case { { 53, 40 }, MS_HIT_NONE } }) {
        EXPECT_EQ(s->HitTest(kClient, c.p, true), c.hit) << c.p.x << "," << c.p.y;
    }
    // Without tolerance the same point, two pixels off the edge, is a miss.
    EXPECT_EQ(s->HitTest(kClient, { 8, 40 }, false), MS_HIT_NONE);
}

TEST_F(MetaSegmentTest, ShrinkingStopsAtZeroWidth)
{
    // The dragged edge stops at the opposite one instead of crossing it. Width 4 dragged by 4
    // gives 0, and dragged by 9 gives 0 too, never a negative width; MoveResize still reports a
    // change.
    struct Case {
        double x1;
        int dx;
        int width;
    };
    // Widths 5 and 4 (x1 = 14 and 13), the left edge dragged by 4 or more to the right.
    for (const Case c : { Case { 14, 4, 1 }, Case { 13, 4, 0 }, Case { 13, 9, 0 } }) {
        auto s = Make(Box(10, c.x1, 80, 40));
        // Both edge columns count: from 10 to x1 there are x1 + 1 − 10 pixels, so 14 gives 5.
        ASSERT_EQ(s->GetScreenRect(kClient).Width(), static_cast<int>(c.x1) - 9);
        EXPECT_TRUE(s->MoveResize(c.dx, 0, kClient, MS_HIT_LEFT));
        EXPECT_EQ(s->GetScreenRect(kClient).Width(), c.width) << c.x1 << " by " << c.dx;
    }
    // The right edge shrinks the box with a negative step: 5 − 3 = 2.
    auto s = Make(Box(10, 14, 80, 40));
    s->GetScreenRect(kClient);
    EXPECT_TRUE(s->MoveResize(-3, 0, kClient, MS_HIT_RIGHT));
    EXPECT_EQ(s->GetScreenRect(kClient).Width(), 2);
}

TEST_F(MetaSegmentTest, MovesStayInsideThePaneAndUpdateTheData)
{
    auto s = Make(Box(10, 50, 80, 40));
    s->GetScreenRect(kClient);
    // The box keeps its width of 41 when the move is cut short; it is shifted by 10 and not
    // squeezed against the side.
    EXPECT_TRUE(s->MoveResize(-30, 0, kClient, MS_HIT_INSIDE)); // only 10 to the left edge
    EXPECT_EQ(s->GetScreenRect(kClient), (RECT { 0, 20, 41, 61 }));
    // Rows grow downwards, so a move by +10 rows lowers the data values by 10: y 80 and 40 become
    // 70 and 30.
    EXPECT_TRUE(s->MoveResize(0, 10, kClient, MS_HIT_INSIDE));
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    s->GetWorldRect(x0, x1, y0, y1);
    EXPECT_DOUBLE_EQ(x0, 0);
    EXPECT_DOUBLE_EQ(x1, 40);
    EXPECT_DOUBLE_EQ(y0, 70);
    EXPECT_DOUBLE_EQ(y1, 30);
    EXPECT_TRUE(s->GetInfo().modified);
    // A move by nothing reports no change.
    EXPECT_FALSE(s->MoveResize(0, 0, kClient, MS_HIT_INSIDE));
}

TEST_F(MetaSegmentTest, DragSurvivesAViewChange)
{
    auto s = Make(Box(10, 50, 80, 40));
    s->GetScreenRect(kClient);
    // The drag has to reach the data values before the view changes, because the new rectangle is
    // computed from them. x 20..60 on a range of 200 gives columns 10 to 30, so the exclusive
    // right side is 31. Stale data would put the box back at 10..50.
    s->MoveResize(10, 0, kClient, MS_HIT_INSIDE);
    s->SetView(kAxisX, 0, 200, 0, 200);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    s->GetWorldRect(x0, x1, y0, y1);
    EXPECT_DOUBLE_EQ(x0, 20);
    EXPECT_DOUBLE_EQ(x1, 60);
    EXPECT_EQ(s->GetScreenRect(kClient), (RECT { 10, 20, 31, 61 }));
}

TEST_F(MetaSegmentTest, LockedAxisIsNotGrabbed)
{
    SMetaSegmentInfo info = Box(10, 50, 80, 40);
    // The lock takes effect in three places: the hit test for dragging, the move itself and the
    // cursor.
    info.flags = MS_LOCK_X;
    info.activated = true;
    auto s = Make(info);
    // The point is on the left edge, but with x locked that edge cannot be dragged, so the grab
    // counts as the inside.
    EXPECT_EQ(s->HitTestForDrag(kClient, { 10, 40 }), MS_HIT_INSIDE);
    // Of the step (5, 5) only the vertical part is applied: the rows go from 20..61 to 25..66 and
    // the columns stay.
    EXPECT_TRUE(s->MoveResize(5, 5, kClient, MS_HIT_INSIDE));
    EXPECT_EQ(s->GetScreenRect(kClient), (RECT { 10, 25, 51, 66 }));
    EXPECT_EQ(s->GetMouseCursor(MS_HIT_INSIDE, MK_CONTROL_KEY), MSC_SIZENS);
    // Turned by 90 degrees the lock applies to the other screen axis.
    auto turned = Make(info, 100, 90);
    EXPECT_TRUE(turned->IsYLocked());
    EXPECT_FALSE(turned->IsXLocked());
}

TEST_F(MetaSegmentTest, StaticSegmentsStayInactive)
{
    SMetaSegmentInfo info = Box(10, 50, 80, 40, MS_MODE_STATIC);
    // A static segment overrules the flag in its record, and SetActive later has no effect either.
    info.activated = true;
    auto s = Make(info);
    EXPECT_FALSE(s->IsActive());
    s->SetActive(true);
    EXPECT_FALSE(s->IsActive());
    // Only the hit test for dragging leaves static segments out; the plain one below still finds
    // them.
    EXPECT_EQ(s->HitTestForDrag(kClient, { 30, 40 }), MS_HIT_NONE);
    EXPECT_EQ(s->HitTest(kClient, { 30, 40 }, true), MS_HIT_INSIDE);
    EXPECT_EQ(s->GetMouseCursor(MS_HIT_INSIDE, MK_CONTROL_KEY), MSC_NONE);
}

TEST_F(MetaSegmentTest, MouseCursorsByModeHitAndKeys)
{
    struct Case {
        int mode;
        int hit;
        int keys;
        int cursor;
    };
    // Hits combine as bits: 2 gives the horizontal cursor, 16 the vertical one, and 10 = 8 + 2 a
    // corner. Key bit 8 is what brings the sizing cursors: 12 contains it, while 4 alone leaves
    // the hand. A movable segment gets the move cursor inside but keeps the hand on an edge, since
    // it cannot be resized there.
    for (const Case c : { Case { MS_MODE_BUTTON, 1, 0, MSC_HAND }, Case { MS_MODE_MOVABLE, 1, 0, MSC_HAND },
             Case { MS_MODE_MOVABLE, 1, 8, MSC_SIZEALL }, Case { MS_MODE_MOVABLE, 2, 8, MSC_HAND },
             Case { MS_MODE_RESIZABLE, 2, 8, MSC_RESIZE_HORIZONTAL },
             Case { MS_MODE_RESIZABLE, 16, 12, MSC_RESIZE_VERTICAL },
             Case { MS_MODE_RESIZABLE, 10, 8, MSC_RESIZE_TOP_LEFT },
             Case { MS_MODE_RESIZABLE, 12, 8, MSC_RESIZE_TOP_RIGHT },
             Case { MS_MODE_RESIZABLE, 18, 8, MSC_RESIZE_BOTTOM_LEFT },
             Case { MS_MODE_RESIZABLE, 20, 8, MSC_RESIZE_BOTTOM_RIGHT },
             Case { MS_MODE_RESIZABLE, 0, 8, MSC_NONE }, Case { MS_MODE_RESIZABLE, 2, 4, MSC_HAND } }) {
        auto s = Make(Box(10, 50, 80, 40, c.mode));
        EXPECT_EQ(s->GetMouseCursor(c.hit, c.keys), c.cursor) << c.mode << " " << c.hit << " " << c.keys;
    }
    // The view frame (coordinate mode 1) needs no keys.
    auto frame = Make(Box(10, 50, 80, 40));
    frame->SetMode(1);
    EXPECT_EQ(frame->GetMouseCursor(MS_HIT_RIGHT, 0), MSC_RESIZE_HORIZONTAL);
    // These cursors are drawn from bitmaps and are not stock Qt shapes. Their hot spot must lie at
    // column 15 or 16, or the pointer would act beside the place it shows.
    for (int cursor : { 257, 258, 259, 260, 261, 262 }) {
        const QCursor q = MakeMetaSegmentCursor(cursor);
        EXPECT_EQ(q.shape(), Qt::BitmapCursor);
        EXPECT_GE(q.hotSpot().x(), 15);
        EXPECT_LE(q.hotSpot().x(), 16);
    }
}

TEST_F(MetaSegmentTest, RecordsCarryTheEdgesOfTheirCopyMask)
{
    auto s = Make(Box(10, 50, 80, 40));
    SMetaSegmentInfo change = Box(20, 60, 90, 30);
    // The mask names x0 alone, so the other three edges of the change (60, 90 and 30) must be
    // ignored although they are filled in.
    change.m_copyMask = MS_COPY_X0;
    s->SetInfo(change, kClient);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    s->GetWorldRect(x0, x1, y0, y1);
    EXPECT_DOUBLE_EQ(x0, 20);
    EXPECT_DOUBLE_EQ(x1, 50);
    EXPECT_DOUBLE_EQ(y0, 80);
    EXPECT_DOUBLE_EQ(y1, 40);
    // The cached screen rectangle has to follow the record as well.
    EXPECT_EQ(s->GetScreenRect(kClient).left, 20);
}

TEST_F(MetaSegmentTest, InvalidWorldRectanglesAreIgnored)
{
    auto s = Make(Box(10, 50, 80, 40));
    // The arguments are x0, x1, y0, y1. The first call has no width (1 to 1); the second has its
    // upper value 0 below its lower value 5. Either one leaves the whole rectangle as it was.
    s->SetWorldRect(1, 1, 5, 0);
    s->SetWorldRect(0, 1, 0, 5);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    s->GetWorldRect(x0, x1, y0, y1);
    EXPECT_DOUBLE_EQ(x0, 10);
    EXPECT_DOUBLE_EQ(y1, 40);
}

TEST_F(MetaSegmentTest, EdgeOutOfRangeIsNeitherDrawnNorResized)
{
    // x0 lies left of the visible range 0..100. The screen rectangle is clipped to column 0, but
    // the data value stays −10.
    auto s = Make(Box(-10, 50, 80, 40));
    EXPECT_EQ(s->GetOutOfRange(), MS_OUT_LEFT);
    const RECT before = s->GetScreenRect(kClient);
    EXPECT_EQ(before.left, 0);
    // A side at column 0 would suggest that the box ends there, so the outline has only the three
    // real sides.
    for (const msline& l : s->GetOutlineLines())
        EXPECT_FALSE(l.x0 == 0 && l.x1 == 0) << "left side drawn";
    EXPECT_EQ(s->GetOutlineLines().size(), 3u);
    // The clipped edge is not where the data edge is, so dragging it must change neither the
    // rectangle nor the modified flag.
    s->MoveResize(5, 0, kClient, MS_HIT_LEFT);
    EXPECT_EQ(s->GetScreenRect(kClient), before);
    EXPECT_FALSE(s->GetInfo().modified);
    // With an edge out of view the box cannot be moved as a whole, so even the control key leaves
    // the hand.
    EXPECT_EQ(s->GetMouseCursor(MS_HIT_INSIDE, MK_CONTROL_KEY), MSC_HAND);
    // Moving the right edge keeps the data value of the left edge outside the view.
    EXPECT_TRUE(s->MoveResize(-10, 0, kClient, MS_HIT_RIGHT));
    // Reading the left value back from the clipped pixel would give 0 instead of −10.
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    s->GetWorldRect(x0, x1, y0, y1);
    EXPECT_DOUBLE_EQ(x0, -10);
    EXPECT_DOUBLE_EQ(x1, 40);
    EXPECT_EQ(s->GetOutOfRange(), MS_OUT_LEFT);
    // Below the visible y range: the lower edge is the one missing.
    auto low = Make(Box(10, 50, 80, -5));
    EXPECT_EQ(low->GetOutOfRange(), MS_OUT_BOTTOM);
}

// The argument selects which statistics are present, as a combination of MS_STAT bits. The values
// need not be in order: the median 12.5 lies below the minimum 20, which gives it a row of its
// own, away from the other markers.
SMetaSegmentInfo Whiskers(unsigned present)
{
    SMetaSegmentInfo info = Box(10, 50, 90, 10); // 41 pixels wide
    info.flags = MS_STYLE_WHISKERS | MS_VALUE_AXIS_Y | present;
    info.statistics = { 20, 80, 45, 12.5, 30, 60 };
    info.unit = L"Hz";
    return info;
}

TEST_F(MetaSegmentTest, BoxAndWhiskerLayouts)
{
    {
        auto s = Make(Whiskers(MS_STAT_MIN | MS_STAT_MAX));
        // Markers come first and connecting lines last, and the tests below rely on these indexes.
        // The rows are 100 − 20 = 80 for the minimum and 100 − 80 = 20 for the maximum.
        const auto& lines = s->GetOutlineLines();
        ASSERT_EQ(lines.size(), 3u);
        // Markers half 41 / 8 = 5 long around the centre column 30, at rows 80 and 20.
        EXPECT_EQ(lines[0].kind, static_cast<int>(MS_STAT_MIN));
        EXPECT_EQ((std::array { lines[0].x0, lines[0].y0, lines[0].x1, lines[0].y1 }),
            (std::array { 25, 80, 35, 80 }));
        EXPECT_EQ((std::array { lines[1].x0, lines[1].y0, lines[1].x1, lines[1].y1 }),
            (std::array { 25, 20, 35, 20 }));
        // Kind 0 tells a plain line from a marker. This one joins the two markers along the centre
        // column.
        EXPECT_EQ(lines[2].kind, 0);
        EXPECT_EQ((std::array { lines[2].x0, lines[2].y0, lines[2].x1, lines[2].y1 }),
            (std::array { 30, 80, 30, 21 }));
    }
    {
        // The value has six bits set, one for each statistic.
        auto s = Make(Whiskers(0x1F8000));
        const auto& lines = s->GetOutlineLines();
        // Six markers, two box sides, two whiskers.
        ASSERT_EQ(lines.size(), 10u);
        int markers = 0;
        for (const msline& l : lines)
            markers += l.kind != 0;
        EXPECT_EQ(markers, 6);
        // The whiskers run from the minimum to the lower quartile and from the maximum to the upper.
        EXPECT_EQ((std::array { lines[8].y0, lines[8].y1 }), (std::array { 80, 71 }));
        // The quartiles 30 and 60 lie on rows 70 and 40. Six markers and two box sides take
        // indexes 0 to 7, so the whiskers are 8 and 9.
        EXPECT_EQ((std::array { lines[9].y0, lines[9].y1 }), (std::array { 20, 41 }));
    }
    {
        // The lower-quartile bit alone makes both quartile markers.
        auto s = Make(Whiskers(MS_STAT_LOWER_QUARTILE));
        int markers = 0;
        for (const msline& l : s->GetOutlineLines())
            markers += l.kind != 0;
        EXPECT_EQ(markers, 2);
    }
}

TEST_F(MetaSegmentTest, TipNamesTheStatisticNearTheMouse)
{
    auto s = Make(Whiskers(0x1F8000));
    s->SetCaption(L"vowel");
    // The median 12.5 lies on row 100 − floor(12.5 + 0.5) = 87.
    EXPECT_EQ(s->GetTipText(kClient, { 30, 89 }), L"median=12.50 Hz");
    // Row 84 is three rows from the median and four from the minimum, too far for either, so the
    // tip falls back to the caption. Row 89 above is two from the median and still counts.
    EXPECT_EQ(s->GetTipText(kClient, { 30, 84 }), L"vowel");
    EXPECT_EQ(s->GetTipText(kClient, { 30, 80 }), L"min=20.00 Hz");
}

// Goes through the printing path OnDraw or the screen path Draw; the colour mode matters only for
// printing. The image starts black, so a pixel that was not painted can be told from the line and
// the fill.
QImage Paint(CMetaSegment& s, int colorMode, bool print)
{
    QImage image = MakeGdiImage(101, 101);
    image.fill(Qt::black);
    CGdiDC dc(image);
    if (print)
        s.OnDraw(dc, kClient, colorMode);
    else
        s.Draw(dc, kClient);
    return image;
}

TEST_F(MetaSegmentTest, FilledBoxPaintsFillAndFrame)
{
    SMetaSegmentInfo info = Box(10, 50, 80, 40);
    info.flags = MS_FILLED;
    auto s = Make(info);
    const QImage image = Paint(*s, 0, false);
    EXPECT_EQ(image.pixelColor(30, 40), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(10, 40), QColor(255, 0, 0)); // line colour 0x0000FF is red
    // One column left of the frame the background is untouched.
    EXPECT_EQ(image.pixelColor(9, 40), QColor(0, 0, 0));
}

TEST_F(MetaSegmentTest, ActiveFilledBarIsInvertedOnlyOnTheScreen)
{
    SMetaSegmentInfo info = Box(10, 50, 80, 40);
    info.flags = MS_STYLE_BAR | MS_VALUE_AXIS_Y | MS_FILLED;
    info.activated = true;
    auto s = Make(info);
    ASSERT_TRUE(s->IsActive());
    // The bar's vertical line at column (10 + 51 − 1) / 2 = 30; bars are not filled.
    EXPECT_EQ(Paint(*s, 0, false).pixelColor(30, 40), QColor(0, 255, 255));
    // Every call paints on a fresh image. On a shared one a second inversion could undo the first.
    EXPECT_EQ(Paint(*s, 0, false).pixelColor(20, 40), QColor(0, 0, 0));
    // The printing path leaves the active bar in its plain red, so a selection on the screen does
    // not show up on paper.
    EXPECT_EQ(Paint(*s, 1, true).pixelColor(30, 40), QColor(255, 0, 0));
}

TEST_F(MetaSegmentTest, PrintDrawsOutlinesTenTimesAsWide)
{
    auto s = Make(Box(20, 80, 80, 20));
    // A copy, so that it can be compared with the layout after printing, which works with wider
    // lines for a while.
    const std::vector<msline> layout = s->GetOutlineLines();
    const QImage screen = Paint(*s, 0, false);
    const QImage print = Paint(*s, 1, true);
    // Row 50 runs through the middle of the box, rows 20 to 80, so it crosses just the two
    // vertical sides.
    const auto redRun = [](const QImage& image) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, 50) == QColor(255, 0, 0);
        return n;
    };
    EXPECT_EQ(redRun(screen), 2); // left and right sides, one pixel each
    // Two sides of ten pixels would be 20; the bound leaves two pixels of slack for rounding.
    EXPECT_GE(redRun(print), 18);
    // The layout of the screen is back after printing.
    EXPECT_EQ(s->GetOutlineLines(), layout);
    EXPECT_EQ(redRun(Paint(*s, 0, false)), 2);
}

TEST_F(MetaSegmentTest, CaptionKeepsTheLinesThatFit)
{
    // The box is 20 pixels high and a line takes 16, so one line fits and two, at 32, do not. The
    // lines left over are dropped whole instead of being cut.
    pane.textCellHeight = 16;
    SMetaSegmentInfo info = Box(10, 90, 60, 41); // 20 pixels high
    // The caption holds a backslash followed by the letter n, not a line feed; the segment splits
    // the text there.
    info.caption = L"one\\ntwo\\nthree";
    auto s = Make(info);
    test::LoggingPaintDevice device(101, 101);
    {
        CGdiDC dc(device);
        s->Draw(dc, kClient);
    }
    EXPECT_EQ(device.TextsOf("one").size(), 1u);
    EXPECT_TRUE(device.TextsOf("two").empty());
    EXPECT_TRUE(device.TextsOf("three").empty());
}

TEST(GdiObjectCacheTest, OnePenPerCombination)
{
    const LOGPEN* a = CGdiObjectCache::GetPen(PS_DASH, 3, 0x123456);
    // The cache is shared by the whole process, so the count is compared with its earlier value
    // and not with a fixed number.
    const std::size_t count = CGdiObjectCache::GetPenCount();
    // Equal style, width and colour must give the same address, not just an equal pen; a
    // difference in any one of them gives another.
    EXPECT_EQ(CGdiObjectCache::GetPen(PS_DASH, 3, 0x123456), a);
    EXPECT_EQ(CGdiObjectCache::GetPenCount(), count);
    EXPECT_NE(CGdiObjectCache::GetPen(PS_SOLID, 3, 0x123456), a);
    EXPECT_NE(CGdiObjectCache::GetPen(PS_DASH, 4, 0x123456), a);
    EXPECT_EQ(a->style, PS_DASH);
    // A negative width is refused with a null pointer, which callers have to expect.
    EXPECT_EQ(CGdiObjectCache::GetPen(PS_DASH, -1, 0), nullptr);
    EXPECT_EQ(CGdiObjectCache::GetBrush(0xFF)->color, 0xFFu);
}

TEST_F(MetaSegmentTest, PicturesLoadByContent)
{
    const test::CScratchFolder dir("picture");
    // The name says nothing about the format and the content is PNG, so the load can succeed only
    // by looking at the bytes.
    const QString name = QString::fromStdWString(dir.File("picture.dat")); // no image extension
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(name, "PNG"));
    auto s = Make(Box(10, 50, 80, 40));
    EXPECT_TRUE(s->LoadPicture(name.toStdWString()));
    EXPECT_TRUE(s->HasPicture());
    dir.Write("broken.png", "not an image");
    const QString bad = QString::fromStdWString(dir.File("broken.png"));
    // A failed load also drops the picture loaded before and clears its file name, so the segment
    // never shows one picture while naming another.
    EXPECT_FALSE(s->LoadPicture(bad.toStdWString()));
    EXPECT_FALSE(s->HasPicture());
    EXPECT_TRUE(s->GetInfo().pictureFile.empty());
}

// Where an active box with a two-line caption at its top left draws on a device of
// 1000 x 2000 pixels, in device pixels: on the screen (no frame) or through a frame.
struct CaptionLayout {
    // All four values stay at −1 when the expected texts or lines are not found; the test checks
    // for that before it compares distances.
    double textLeft = -1; // start of the first line's baseline
    double lineStep = -1; // from the first line's baseline to the second's
    double activeLeft = -1; // the active frame's left side
    double outlineLeft = -1; // the outline's left side
};

// A frame of width 0 means drawing straight to the screen; any other goes through the printing
// path OnDraw.
CaptionLayout DrawCaptionedBox(test::FakePane& pane, SIZE frame, double frameDpi)
{
    SMetaSegmentInfo info = Box(10, 90, 90, 10);
    info.caption = L"one\\ntwo";
    info.flags = MS_TEXT_LEFT | MS_TEXT_TOP;
    info.activated = true;
    const RECT device { 0, 0, 1000, 2000 };
    // The rectangle is ten times the frame in each direction. A frame of 100 x 200 mm becomes 1000
    // x 2000 units, a tenth of a millimetre each.
    const RECT rect = frame.cx > 0 ? RECT { 0, 0, frame.cx * 10, frame.cy * 10 } : device;
    CMetaSegment s(&pane, info.x0, info.x1, info.y0, info.y1, info, 0, rect, 0, 0);
    s.SetView(kAxisX, 0, 100, 0, 100);
    s.SetView(kAxisY, 0, 100, 0, 100);
    test::LoggingPaintDevice target(1000, 2000);
    {
        // The inner scope ends the drawing before the log is read.
        std::unique_ptr<CGdiDC> dc = frame.cx > 0 ? std::make_unique<CGdiDC>(target, frame, device, frameDpi)
                                                  : std::make_unique<CGdiDC>(target);
        if (frame.cx > 0)
            s.OnDraw(*dc, rect, 1);
        else
            s.Paint(*dc, rect, 0, 1);
    }
    CaptionLayout layout;
    const auto one = target.TextsOf("one");
    const auto two = target.TextsOf("two");
    if (one.size() == 1 && two.size() == 1) {
        layout.textLeft = one[0].baseline.x();
        layout.lineStep = two[0].baseline.y() - one[0].baseline.y();
    }
    // Vertical sides on the left half: the outline's first, then the active frame's.
    std::vector<double> sides;
    // The box starts at a tenth of the width and ends at nine tenths, so the limit of 500 keeps
    // its right side out.
    for (const auto& line : target.lines)
        if (line.from.x() == line.to.x() && line.from.x() < 500)
            sides.push_back(line.from.x());
    // Telling the two sides apart rests on the drawing order alone, so any further vertical line
    // on the left half leaves both values unset.
    if (sides.size() == 2) {
        layout.outlineLeft = sides[0];
        layout.activeLeft = sides[1];
    }
    return layout;
}

TEST_F(MetaSegmentTest, CaptionsAndActiveFramesInPicturesAndPrintoutsKeepTheirScreenLayout)
{
    pane.textCellHeight = 16;
    const CaptionLayout screen = DrawCaptionedBox(pane, SIZE { 0, 0 }, kScreenDpi);
    ASSERT_GE(screen.outlineLeft, 0);
    ASSERT_GE(screen.textLeft, 0);
    // These are the distances the other outputs have to match: the text 2 pixels from the outline,
    // the lines one text height apart, the active frame 1 pixel further in.
    EXPECT_EQ(screen.textLeft - screen.outlineLeft, 2);
    EXPECT_EQ(screen.lineStep, 16);
    EXPECT_EQ(screen.activeLeft - screen.outlineLeft, 1);
    struct FrameCase {
        const char* name;
        SIZE frame;
        double frameDpi;
        double devicePerScreenPixel;
    };
    const FrameCase cases[] = {
        { "picture of screen pixels", SIZE { 1000, 2000 }, kScreenDpi, 1.0 },
        // A page of 100 x 200 mm on 1000 x 2000 device pixels (254 dpi).
        { "printout in millimetres", SIZE { 100, 200 }, kMillimetreFrameDpi, 254.0 / 96.0 },
    };
    for (const FrameCase& c : cases) {
        const CaptionLayout l = DrawCaptionedBox(pane, c.frame, c.frameDpi);
        // Dividing by this turns device pixels back into screen pixels. On the printout it is
        // about 2.65, so the 2 pixels beside the text become about 5.3 and the line step of 16
        // about 42.
        const double k = c.devicePerScreenPixel;
        ASSERT_GE(l.outlineLeft, 0) << c.name;
        ASSERT_GE(l.textLeft, 0) << c.name;
        // The position itself may differ by one screen pixel, while the distances below are held
        // to 0.3 of one.
        EXPECT_NEAR(l.outlineLeft, screen.outlineLeft, k) << c.name;
        EXPECT_NEAR((l.textLeft - l.outlineLeft) / k, 2, 0.3) << c.name;
        EXPECT_NEAR(l.lineStep / k, 16, 0.3) << c.name;
        EXPECT_NEAR((l.activeLeft - l.outlineLeft) / k, 1, 0.3) << c.name;
    }
}

} // namespace
} // namespace qor
