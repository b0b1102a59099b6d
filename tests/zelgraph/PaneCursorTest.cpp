/*
 * Checks how a cursor maps data values to pixels and back, how it is drawn, hit, selected and
 * moved, and how a pair of cursors shares one mode, one data set and one selection. Many tests use
 * a rectangle of 101 × 51 pixels, where x from 0 to 100 takes one pixel per unit, so an expected
 * column can be read straight from the data value. The drawing tests switch the cursor on, paint
 * into an in-memory image through a CGdiDC and compare its pixels. Movement tests select a cursor
 * or one of its parts first, because the selection decides which coordinates a move changes.
 */
#include "zelgraph/cursors/PaneCursor.h"

#include <QCoreApplication>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

#include "FakePane.h"
#include "platform/UserPrompt.h"
#include "zelgraph/cursors/PaneCursorPair.h"

namespace qor {
namespace {

using test::FakePane;

// A COLORREF holds red in its low byte, the reverse of a QRgb, so the pixel checks spell the
// colours out as qRgb(255, 0, 0) and do not reuse these numbers.
constexpr COLORREF kRed = 0x0000FF; // RGB(255, 0, 0)
constexpr COLORREF kDarkRed = 0x000080; // RGB(128, 0, 0)
constexpr COLORREF kPurple = 0x800080; // RGB(128, 0, 128)

// A cursor over x 0..100 and y 0..50 at (20, 10).
std::unique_ptr<CPaneCursor> MakeCursor(
    int style, double x = 20, double y = 10, double xMax = 100, double yMax = 50)
{
    // The arguments are the x limits, the y limits, the position, the style and, after one more
    // number, the normal and selected screen colours and then the normal and selected print
    // colours.
    return std::make_unique<CPaneCursor>(0, xMax, 0, yMax, x, y, style, 1, kRed, kDarkRed, 0, 0, true);
}

// Black is the neutral background for XOR drawing: 0 XOR a colour is that colour, so a cursor
// drawn once shows its plain colour. Two calls of the same size give equal images, which is how
// the tests detect that nothing was drawn.
QImage Black(int width, int height)
{
    QImage image = MakeGdiImage(width, height);
    image.fill(Qt::black);
    return image;
}

// Points x = 0, 10, …, 100 with y = their number; x and y ranges 0..100 like a cursor's.
class TenPoints : public CDataSet {
public:
    // A last index of −1 makes a data set without points.
    explicit TenPoints(int last = 10)
        : CDataSet(L"Y1", true)
        , m_last(last)
    {
    }
    bool AppendData(CSPIn&) override { return false; }
    bool IsIndexed() const override { return true; }
    int GetLastIndex() const override { return m_last; }
    int FindIndex(double x, double) const override
    {
        // Rounds to the nearest point: 33 gives lround(3.3) = 3 and 71 gives 7. The inner max
        // keeps the upper bound from falling below the lower one, which std::clamp does not allow.
        // An empty set therefore also answers 0, and only GetLastIndex() tells that there is no
        // such point.
        return std::clamp(static_cast<int>(std::lround(x / 10)), 0, std::max(0, m_last));
    }
    // The limits passed in are ignored, so a point's x depends on its index alone.
    double GetX(int i, double, double) const override { return 10.0 * i; }
    double GetY(int i) const override { return i; }

private:
    int m_last;
};

TEST(PaneCursorTest, WorldToScreenFollowsOrientationAndMirroringAndMapsBack)
{
    // x 0..100 over 101 columns or 51 rows, y 0..50 likewise; (20, 10) is one fifth of both.
    // d = 20 along columns, 10 along rows: forward column 20, reversed 100 − 20; upward row
    // 50 − 10, downward 10.
    const RECT rect { 0, 0, 101, 51 };
    // Bit 1 of the mirroring reverses the x axis and bit 2 the y axis, whichever screen direction
    // carries them. At 0 degrees bit 1 changes the column from 20 to 80; at 90 degrees it changes
    // the row from 40 to 10.
    struct Case {
        int orientation;
        unsigned mirroring;
        int column, row;
    } cases[] = {
        { 0, 0, 20, 40 },
        { 0, 1, 80, 40 },
        { 0, 2, 20, 10 },
        { 0, 3, 80, 10 },
        { 90, 0, 80, 40 },
        { 90, 1, 80, 10 },
        { 90, 2, 20, 40 },
        { 90, 3, 20, 10 },
        { 180, 0, 80, 10 },
        { 180, 1, 20, 10 },
        { 180, 2, 80, 40 },
        { 180, 3, 20, 40 },
        { 270, 0, 20, 10 },
        { 270, 1, 20, 40 },
        { 270, 2, 80, 10 },
        { 270, 3, 80, 40 },
    };
    for (const Case& c : cases) {
        // At 90 and 270 the columns carry y and the rows x: y 0..100 and x 0..50 put (10, 20)
        // at the same fifths.
        const bool turned = c.orientation % 180 != 0;
        auto cursor = turned ? MakeCursor(0, 10, 20, 50, 100) : MakeCursor(0);
        const double x = turned ? 10 : 20, y = turned ? 20 : 10;
        cursor->SetOrientation(c.orientation);
        ASSERT_TRUE(cursor->SetMirroring(c.mirroring));
        // Names the orientation and mirroring in a failure message, since the checks below run for
        // sixteen table rows.
        SCOPED_TRACE(testing::Message() << c.orientation << "/" << c.mirroring);
        EXPECT_EQ(cursor->WorldToScreenX(x, y, rect), c.column);
        EXPECT_EQ(cursor->WorldToScreenY(x, y, rect), c.row);
        // Both the column and the row are passed for a single coordinate, because at 90 and 270
        // degrees x has to be read from the row.
        EXPECT_DOUBLE_EQ(cursor->ScreenToWorldX(c.column, c.row, rect), x);
        EXPECT_DOUBLE_EQ(cursor->ScreenToWorldY(c.column, c.row, rect), y);
    }
}

TEST(PaneCursorTest, ScreenToWorldIsClampedAndEqualLimitsMapToTheFirstPixel)
{
    const RECT rect { 0, 0, 101, 51 };
    auto cursor = MakeCursor(0);
    EXPECT_DOUBLE_EQ(cursor->ScreenToWorldX(-30, 0, rect), 0);
    EXPECT_DOUBLE_EQ(cursor->ScreenToWorldX(500, 0, rect), 100);
    // Rows count downward while y grows upward, so a row above the rectangle gives the largest y
    // and a row below it the smallest.
    EXPECT_DOUBLE_EQ(cursor->ScreenToWorldY(0, -9, rect), 50);
    EXPECT_DOUBLE_EQ(cursor->ScreenToWorldY(0, 99, rect), 0);

    // Equal lower and upper limits on both axes: first column, bottom row, and back to the
    // minimum, never inf or NaN.
    CPaneCursor flat(5, 5, 7, 7, 5, 7, 0, 0, kRed, kDarkRed, 0, 0, true);
    EXPECT_EQ(flat.WorldToScreenX(5, 7, rect), 0);
    EXPECT_EQ(flat.WorldToScreenY(5, 7, rect), 50);
    // Even a position away from the single value lands on the first column: with a range of zero
    // width there is no fraction to compute.
    EXPECT_EQ(flat.WorldToScreenX(9, 9, rect), 0);
    EXPECT_DOUBLE_EQ(flat.ScreenToWorldX(60, 20, rect), 5);
    EXPECT_DOUBLE_EQ(flat.ScreenToWorldY(60, 20, rect), 7);
    // A one-pixel rectangle divides by W − 1 = 0 as well.
    const RECT dot { 3, 3, 4, 4 };
    EXPECT_DOUBLE_EQ(cursor->ScreenToWorldX(3, 3, dot), 0);
    // The result is the rectangle's left edge, 3, and not 0: pixels are counted in the coordinates
    // the rectangle itself uses.
    EXPECT_EQ(cursor->WorldToScreenX(20, 10, dot), 3);
}

TEST(PaneCursorTest, MarkerSizeFollowsTheVirtualScreenHeight)
{
    // The heights stand on both sides of each threshold: 800 is the last to give 5, 801 the first
    // to give 6, and 1025 the first to give 7.
    const std::pair<int, int> cases[]
        = { { 600, 5 }, { 800, 5 }, { 801, 6 }, { 1024, 6 }, { 1025, 7 }, { 2160, 7 } };
    for (const auto& [height, size] : cases)
        EXPECT_EQ(CursorMarkerSize(height), size) << height;
}

// A quarter turn swaps styles 0 and 1 as well as 2 and 3, and sends the comb styles round the
// cycle 6, 8, 7, 9. Styles 4, 5, 10 and 11 look the same after a turn and keep their number.
TEST(PaneCursorTest, ScreenStyleTurnsWithTheOrientation)
{
    // Rows: stored styles 0..11; columns: orientation 0, 90, 180, 270.
    static constexpr int kExpected[12][4] = {
        { 0, 1, 0, 1 },
        { 1, 0, 1, 0 },
        { 2, 3, 2, 3 },
        { 3, 2, 3, 2 },
        { 4, 4, 4, 4 },
        { 5, 5, 5, 5 },
        { 6, 8, 7, 9 },
        { 7, 9, 6, 8 },
        { 8, 7, 9, 6 },
        { 9, 6, 8, 7 },
        { 10, 10, 10, 10 },
        { 11, 11, 11, 11 },
    };
    const int orientations[4] = { 0, 90, 180, 270 };
    for (int style = 0; style < 12; ++style)
        for (int k = 0; k < 4; ++k) {
            // A new cursor for each table cell means that the orientation is applied to the stored
            // style once and does not build on an earlier turn.
            auto cursor = MakeCursor(style);
            cursor->SetOrientation(orientations[k]);
            EXPECT_EQ(cursor->GetScreenStyle(), kExpected[style][k]) << style << " at " << orientations[k];
        }
}

// Takes the place of the interactive prompt: it notes the text and answers Ok straight away, so a
// reported error can be checked without anyone closing a dialog.
class RecordingPrompt final : public UserPrompt {
public:
    PromptAnswer Ask(const PromptRequest& request) override
    {
        texts.push_back(request.text);
        return PromptAnswer::Ok;
    }
    std::vector<std::wstring> texts;
};

TEST(PaneCursorTest, AStyleAboveElevenIsReportedOnceLaterAndDrawsNothing)
{
    RecordingPrompt prompt;
    UserPrompt* previous = UserPrompt::Install(&prompt);
    FakePane pane(RECT { 0, 0, 101, 51 }, 1);
    auto cursor = MakeCursor(0);
    cursor->SetOwner(&pane);
    cursor->SetVisible(1);
    // Styles run from 0 to 11, so 12 is the first number without a shape. It is stored all the
    // same, and GetScreenStyle() hands it back unchanged.
    cursor->SetStyle(12);
    EXPECT_EQ(cursor->GetScreenStyle(), 12);
    QImage image = Black(101, 51);
    {
        CGdiDC dc(image);
        // Both drawing paths are used after the style has already been asked for above, which
        // gives the error several occasions to be reported; a single report is expected.
        cursor->Draw(dc, pane.client);
        cursor->OnDraw(dc, pane.client, kColorModeScreen);
    }
    // The report is delivered from the event loop and not from inside the drawing call, so pending
    // events must run before the texts are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(image, Black(101, 51)) << "nothing drawn";
    EXPECT_TRUE(cursor->GetRegion().IsEmpty());
    EXPECT_FALSE(cursor->HitTest(pane.client, 20, 40));
    ASSERT_EQ(prompt.texts.size(), 1u);
    EXPECT_EQ(prompt.texts[0], L"CCursor::GetScreenStyle() - Error: style does not exist");
    UserPrompt::Install(previous);
}

TEST(PaneCursorTest, HitTestsFollowTheShapeWithAFourPixelTolerance)
{
    // Cursor at (20, 10) of 0..100 × 0..50 in 101 × 51: screen (20, 40).
    const RECT rect { 0, 0, 101, 51 };
    // The rows come in pairs or groups around a limit. For style 0 at column 20, column 24 is 4
    // pixels off and still a hit, while 25 is a miss. For the cross, column 61 is 41 pixels from
    // the centre, one more than its width of 40.
    struct Case {
        int style;
        int px, py;
        bool hit;
    } cases[] = {
        { 0, 24, 3, true },
        { 0, 25, 40, false }, // vertical line: columns 16..24
        { 1, 90, 36, true },
        { 1, 20, 35, false }, // horizontal line: rows 36..44
        { 2, 50, 42, true },
        { 2, 50, 45, false }, // tick of cross width 40 beside the line
        { 3, 18, 10, true },
        { 3, 15, 10, false }, // vertical tick within cross height
        { 4, 50, 38, true },
        { 4, 61, 40, false }, // the arm zone reaches the whole width
        { 4, 20, 1, true },
        { 4, 40, 20, false },
        { 5, 90, 44, true },
        { 5, 80, 20, false },
        { 10, 59, 42, true },
        { 11, 22, 81, false },
    };
    for (const Case& c : cases) {
        auto cursor = MakeCursor(c.style);
        EXPECT_EQ(cursor->HitTest(rect, c.px, c.py), c.hit) << c.style << " at " << c.px << "," << c.py;
    }
    // The cross 30 pixels right of the point and 2 below it is hit with cross width 40, not
    // with 20.
    auto cross = MakeCursor(4);
    // The column is −10, outside the rectangle, yet it counts as a hit: the test looks at the
    // distance from the cursor only. That distance is 30, within a width of 40 but beyond the
    // width of 20 set next.
    EXPECT_TRUE(cross->HitTest(rect, 20 - 30, 40 - 2));
    cross->SetCrossSize(20, 40);
    EXPECT_FALSE(cross->HitTest(rect, 20 - 30, 40 - 2));
}

// A harmonic cursor of style 6 at x = 100, y = 100 over 0..1000 × 0..500 in 1001 × 501 pixels:
// its main line is row 400, harmonic i sits at column 100 i with an upward tick of 100 pixels
// (150 for every fifth).
class HarmonicCursor : public ::testing::Test {
protected:
    // With 1001 × 501 pixels one data unit is one pixel in both directions, so y = 100 lies on row
    // 500 − 100 = 400.
    const RECT rect { 0, 0, 1001, 501 };
    CPaneCursor cursor { 0, 1000, 0, 500, 100, 100, 6, 0, kRed, kDarkRed, 0, 0, true };
};

TEST_F(HarmonicCursor, TicksAreHitWithinTheirLength)
{
    EXPECT_TRUE(cursor.HitTest(rect, 600, 404)) << "main line";
    EXPECT_TRUE(cursor.HitTest(rect, 303, 350)) << "third tick";
    // Row 299 is 101 pixels above the main line, one past the tick's length of 100. The tolerance
    // of 4 pixels applies across a tick and does not lengthen it.
    EXPECT_FALSE(cursor.HitTest(rect, 303, 299)) << "above the short tick";
    // Row 260 is 140 pixels up: too far for a short tick, but within the 150 of a fifth one.
    EXPECT_TRUE(cursor.HitTest(rect, 500, 260)) << "fifth tick is long";
    EXPECT_FALSE(cursor.HitTest(rect, 350, 350)) << "between ticks";
    // Style 7 has its ticks downward.
    cursor.SetStyle(7);
    // The same two rows lie 50 pixels above and below the main line, so turning the ticks round
    // swaps hit and miss.
    EXPECT_FALSE(cursor.HitTest(rect, 303, 350));
    EXPECT_TRUE(cursor.HitTest(rect, 303, 450));
}

TEST_F(HarmonicCursor, GrabbingTheThirdTickDividesTheDragByThree)
{
    // Column 302 is within tolerance of the third tick at 300. The press stores the harmonic
    // number, which the following move needs.
    cursor.SelectPartAt(rect, 302, 350);
    EXPECT_EQ(cursor.GetHarmonicNumber(), 3);
    EXPECT_EQ(cursor.GetSelection(), kCursorMovesX);
    // Harmonic 3 is dragged to column 330, so the cursor itself goes to 330 / 3 = 110. The row
    // passed along is ignored, because the selected part moves x alone.
    EXPECT_TRUE(cursor.MoveToPixel(rect, 330, 350, false));
    EXPECT_DOUBLE_EQ(cursor.GetX(), 110);
    EXPECT_DOUBLE_EQ(cursor.GetY(), 100);
    // On the main line the comb moves up and down.
    cursor.SelectPartAt(rect, 700, 402);
    EXPECT_EQ(cursor.GetSelection(), kCursorMovesY);
}

TEST(PaneCursorTest, PartSelectionIsTurnedBackThroughTheOrientation)
{
    const RECT rect { 0, 0, 101, 51 };
    // Style 2 shows the three outcomes. Column 35 is 15 pixels from the line and leaves only the
    // tick, row 10 is 30 pixels from the tick and leaves only the line, and (21, 41) is within 4
    // pixels of both. A cross moves both ways wherever it is pressed.
    struct Case {
        int style, orientation;
        int px, py;
        int state;
    } cases[] = {
        { 0, 0, 20, 5, kCursorMovesX },
        { 0, 90, 5, 40, kCursorMovesX }, // drawn as a horizontal line, still moves x
        { 1, 0, 60, 40, kCursorMovesY },
        { 2, 0, 35, 40, kCursorMovesY }, // on the tick, away from the line
        { 2, 0, 20, 10, kCursorMovesX }, // on the line, away from the tick
        { 2, 0, 21, 41, kCursorMovesBoth },
        { 4, 0, 20, 30, kCursorMovesBoth },
    };
    for (const Case& c : cases) {
        auto cursor = MakeCursor(c.style);
        cursor->SetOrientation(c.orientation);
        const int sx = cursor->WorldToScreenX(20, 10, rect);
        const int sy = cursor->WorldToScreenY(20, 10, rect);
        // At 90 degrees the point is given relative to the turned position.
        const int px = c.orientation == 0 ? c.px : sx + (c.px - 5);
        const int py = c.orientation == 0 ? c.py : sy;
        ASSERT_TRUE(cursor->HitTest(rect, px, py)) << c.style;
        cursor->SelectPartAt(rect, px, py);
        EXPECT_EQ(cursor->GetSelection(), c.state) << c.style << " at " << c.orientation;
    }
    // Keyboard selection is not turned.
    auto cursor = MakeCursor(0);
    cursor->SetOrientation(90);
    cursor->SelectWhole();
    // At 90 degrees this style is drawn as a horizontal line, but selecting the whole cursor goes
    // by the stored style, which moves x.
    EXPECT_EQ(cursor->GetSelection(), kCursorMovesX);
}

// A position of x = 150 lies beyond both the range 0..100 and the view 20..60. Mode 0 keeps 150
// and counts as outside, mode 1 stops at 100 and mode 2 at 60.
TEST(PaneCursorTest, LimitModesHideClampToTheRangeOrClampToTheView)
{
    const RECT rect { 0, 0, 101, 51 };
    struct Case {
        int mode;
        double x;
        bool inside;
    } cases[] = { { 0, 150, false }, { 1, 100, true }, { 2, 60, true } };
    for (const Case& c : cases) {
        auto cursor = MakeCursor(0);
        cursor->SetViewOnly(kAxisX, 20, 60);
        cursor->SetLimitMode(c.mode);
        // The call reports true for clamped positions too, so the result does not tell whether the
        // requested x was kept.
        EXPECT_TRUE(cursor->SetPosition(150, 10)) << c.mode;
        EXPECT_DOUBLE_EQ(cursor->GetX(), c.x) << c.mode;
        // Inside refers to the range and not to the view: mode 1 leaves x at 100, which is inside
        // although the view ends at 60.
        EXPECT_EQ(cursor->IsInside(), c.inside) << c.mode;
        FakePane pane(rect, 1);
        cursor->SetOwner(&pane);
        cursor->SetVisible(1);
        QImage image = Black(101, 51);
        {
            CGdiDC dc(image);
            cursor->Draw(dc, rect);
        }
        const bool drawn = image != Black(101, 51);
        // Mode 1 keeps x in the range, which lies beyond the view: not drawn either.
        EXPECT_EQ(drawn, c.mode == 2) << c.mode;
    }
}

TEST(PaneCursorTest, AViewChangeForgetsTheIndexAndPullsAViewLimitedCursorIn)
{
    auto cursor = MakeCursor(0, 80);
    // The limit mode is set before the view, so it is the view change itself that has to pull x
    // from 80 to 50.
    cursor->SetLimitMode(2);
    cursor->SetIndex(4);
    cursor->SetViewOnly(kAxisX, 10, 50);
    EXPECT_EQ(cursor->GetIndex(), -1);
    EXPECT_DOUBLE_EQ(cursor->GetX(), 50);
}

TEST(PaneCursorTest, TheRegionCoversEveryPixelDrawn)
{
    const RECT rect { 0, 0, 201, 101 };
    for (int orientation : { 0, 90 })
        for (int style = 0; style < kCursorStyleCount; ++style)
            for (int side : { 1, 2 }) {
                FakePane pane(rect, 1);
                CPaneCursor cursor(0, 100, 0, 50, 30, 20, style, side, kRed, kDarkRed, 0, 0, true);
                // Ticks of 10 and 15 pixels fit into the pane. The main line at y = 20 lies on row
                // 60 of 101, where ticks of 100 pixels would run over the edge.
                cursor.SetHarmonicCount(5);
                cursor.SetTickLengths(10, 15);
                cursor.SetOwner(&pane);
                cursor.SetOrientation(orientation);
                cursor.SetVisible(1);
                QImage image = Black(201, 101);
                {
                    CGdiDC dc(image);
                    cursor.OnDraw(dc, rect, kColorModeScreen);
                }
                int drawn = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (image.pixel(x, y) != qRgb(0, 0, 0)) {
                            ++drawn;
                            // A pixel painted outside the region would stay behind when only the
                            // region is repainted, so one such pixel fails the test.
                            ASSERT_TRUE(cursor.GetRegion().PtInRegion(x, y))
                                << "style " << style << " at " << orientation << ": " << x << "," << y;
                        }
                // Guards the loop above, which would also pass if nothing had been drawn.
                EXPECT_GT(drawn, 0) << style;
                // Never the whole pane.
                int area = 0;
                // The rectangles of a QRegion do not overlap, so their areas can simply be added.
                // The limit is a quarter of the pane, 20301 / 4 = 5075 pixels.
                for (const QRect& r : cursor.GetRegion().GetQRegion())
                    area += r.width() * r.height();
                EXPECT_LT(area, 201 * 101 / 4) << style;
            }
}

TEST(PaneCursorTest, ScreenDrawingIsXorAndPrintDrawingUsesPrintColours)
{
    const RECT rect { 0, 0, 101, 51 };
    FakePane pane(rect, 1);
    CPaneCursor cursor(0, 100, 0, 50, 20, 10, 0, 0, kRed, kDarkRed, 0x00FF00, 0x0000FF, true);
    cursor.SetOwner(&pane);
    cursor.SetVisible(1);
    QImage image = MakeGdiImage(101, 51);
    // A background other than black tells XOR from plain painting: red over 0x10 gives 0x10 ^ 0xFF
    // = 0xEF, where plain painting would give 0xFF.
    image.fill(QColor(0x10, 0x20, 0x30));
    const QImage before = image;
    {
        CGdiDC dc(image);
        cursor.Draw(dc, rect);
    }
    // (0x10, 0x20, 0x30) XOR (255, 0, 0) in column 20, opaque.
    EXPECT_EQ(image.pixel(20, 25), qRgb(0x10 ^ 0xFF, 0x20, 0x30));
    EXPECT_EQ(image.pixel(21, 25), before.pixel(21, 25));
    {
        CGdiDC dc(image);
        // Drawing twice in the same place is how an XOR cursor is erased, which works only if both
        // calls touch exactly the same pixels with the same colour.
        cursor.Draw(dc, rect);
    }
    EXPECT_EQ(image, before) << "drawn twice, the cursor is gone";
    {
        CGdiDC dc(image);
        cursor.OnDraw(dc, rect, kColorModePrint);
    }
    EXPECT_EQ(image.pixel(20, 25), qRgb(0, 0xFF, 0)) << "print normal colour, not inverted";
    cursor.Select();
    {
        CGdiDC dc(image);
        // Print drawing overwrites, so the green column left by the previous call has no influence
        // on the red result.
        cursor.OnDraw(dc, rect, kColorModePrint);
    }
    EXPECT_EQ(image.pixel(20, 25), qRgb(0xFF, 0, 0)) << "print selected colour";
}

TEST(PaneCursorTest, XorDrawingInvertsEveryPixelOnceWhereThePartsMeet)
{
    const RECT rect { 0, 0, 101, 51 };
    FakePane pane(rect, 1);
    // A vertical line with marker triangles at both ends, and a cross.
    for (int style : { 0, 4 }) {
        CPaneCursor cursor(0, 100, 0, 50, 20, 25, style, 1, kRed, kDarkRed, 0, 0, true);
        cursor.SetOwner(&pane);
        cursor.SetVisible(1);
        QImage image = Black(101, 51);
        {
            CGdiDC dc(image);
            cursor.Draw(dc, rect);
        }
        // The line fills rows 0 to 50. The cross, 40 pixels high around row 25, fills rows 5 to
        // 44: the upper arm is 20 pixels long and the lower one ends one row earlier.
        const int top = style == 0 ? 0 : 25 - 20;
        const int bottom = style == 0 ? 50 : 25 + 19;
        // Where a marker or the other arm overlaps the line, a second XOR would turn the pixel
        // black again, so each row in this column must still be red.
        for (int y = top; y <= bottom; ++y)
            ASSERT_EQ(image.pixel(20, y), qRgb(255, 0, 0)) << style << " row " << y;
        // Within the region a pixel is either untouched or fully red; a blended shade from
        // smoothed edges could not be told apart from a wrong overlap.
        for (const QRect& r : cursor.GetRegion().GetQRegion())
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ASSERT_TRUE(image.pixel(x, y) == qRgb(0, 0, 0) || image.pixel(x, y) == qRgb(255, 0, 0));
    }
}

TEST(PaneCursorTest, PrintoutsKeepTheArmLengthsInScreenPixels)
{
    // A frame context has ten logical units to a pixel: the cross's 40-pixel arm stays 40
    // pixels wide on the target.
    QImage image = Black(101, 51);
    CPaneCursor cursor(0, 100, 0, 50, 50, 25, 4, 0, kRed, kDarkRed, 0x00FF00, 0x00FF00, true);
    cursor.SetVisible(1);
    {
        CGdiDC dc(image, SIZE { 101, 51 }, RECT { 0, 0, 101, 51 });
        // The rectangle is in logical units, 1010 × 510 for 101 × 51 pixels, so arms measured in
        // logical units would come out only a tenth as long.
        cursor.OnDraw(dc, RECT { 0, 0, 1010, 510 }, kColorModePrint);
    }
    // Column 35 crosses the horizontal arm but keeps away from the vertical one at column 50, so
    // the first green pixel found there gives the arm's row.
    int row = -1;
    for (int y = 0; y < image.height() && row < 0; ++y)
        if (image.pixel(35, y) == qRgb(0, 255, 0))
            row = y;
    ASSERT_GE(row, 23);
    ASSERT_LE(row, 27);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, row) == qRgb(0, 255, 0)) {
            if (first < 0)
                first = x;
            last = x;
        }
    // The arm runs 20 pixels to either side of column 50. One pixel of slack allows for rounding
    // in the scaling.
    EXPECT_NEAR(first, 30, 1);
    EXPECT_NEAR(last, 70, 1);
}

TEST(PaneCursorTest, CouplingSnapsStepsAndKeepsXWhileTheDataSetsLimitsDiffer)
{
    const RECT rect { 0, 0, 101, 101 };
    TenPoints points;
    CPaneCursorPair pair(0, 100, 0, 100, 33, 50, 71, 50, 3, kRed, kDarkRed, 0, 0, true);
    FakePane pane(rect, 1);
    pair.SetOwner(&pane);
    pair.SetCursorsEnabled(true, true);
    // Coupling moves each cursor to its nearest point at once: 33 goes to point 3 at (30, 3) and
    // 71 to point 7 at x = 70.
    EXPECT_TRUE(pair.SetDataSet(&points));
    EXPECT_DOUBLE_EQ(pair.First().GetX(), 30);
    EXPECT_DOUBLE_EQ(pair.First().GetY(), 3);
    EXPECT_DOUBLE_EQ(pair.Second().GetX(), 70);
    EXPECT_EQ(pair.Second().GetIndex(), 7);
    EXPECT_EQ(pair.First().GetDataSet(), &points);

    pair.SelectCursor(1);
    EXPECT_TRUE(pair.StepSelectedIndex(rect, 1, true));
    EXPECT_DOUBLE_EQ(pair.First().GetX(), 40);
    EXPECT_TRUE(pair.StepSelectedIndex(rect, 30, true));
    EXPECT_EQ(pair.First().GetIndex(), 10) << "limited to the last point";
    // Mirrored x steps the other way.
    pair.SetMirroring(1);
    // With x mirrored the step of 2 counts down, from point 10 to point 8, so that the cursor
    // still follows the direction on the screen.
    EXPECT_TRUE(pair.StepSelectedIndex(rect, 2, true));
    EXPECT_EQ(pair.First().GetIndex(), 8);

    // The data set is shown over other x limits: the cursor keeps its x until they agree.
    points.SetViewOnly(kAxisX, 0, 50);
    // The new index is stored at once, but x stays at 80, the place of point 8. Once the limits
    // agree again, the cursor shows point 2 at x = 20 without a further call on it.
    pair.First().SetIndex(2);
    EXPECT_DOUBLE_EQ(pair.First().GetX(), 80);
    points.SetViewOnly(kAxisX, 0, 100);
    EXPECT_DOUBLE_EQ(pair.First().GetX(), 20);

    // Uncoupled, the cursors stay where they are.
    EXPECT_FALSE(pair.SetDataSet(nullptr));
    EXPECT_EQ(pair.First().GetDataSet(), nullptr);
    EXPECT_DOUBLE_EQ(pair.First().GetX(), 20);
}

TEST(PaneCursorTest, StepsAndSnapsOnADataSetWithoutPointsDoNothing)
{
    const RECT rect { 0, 0, 101, 101 };
    TenPoints empty(-1);
    CPaneCursor cursor(0, 100, 0, 100, 33, 50, 0, 0, kRed, kDarkRed, 0, 0, true);
    cursor.SetDataSet(&empty);
    cursor.Select();
    // FindIndex answers 0 even for this empty set, so a cursor that relied on it would jump to x =
    // 0. All four calls must refuse and leave the position as it was.
    EXPECT_FALSE(cursor.StepIndex(rect, 1, true));
    EXPECT_FALSE(cursor.SnapToDataSet(rect, 70, 50));
    EXPECT_FALSE(cursor.MoveToPixel(rect, 1, 0, true));
    EXPECT_FALSE(cursor.MoveToIndex(rect, 3));
    EXPECT_DOUBLE_EQ(cursor.GetX(), 33);
    EXPECT_DOUBLE_EQ(cursor.GetY(), 50);
}

TEST(PaneCursorTest, RelativePixelMovesStayInsideTheRectangle)
{
    const RECT rect { 0, 0, 101, 51 };
    auto cursor = MakeCursor(0, 99);
    cursor->SelectWhole();
    EXPECT_TRUE(cursor->MoveToPixel(rect, 1, 0, true));
    EXPECT_DOUBLE_EQ(cursor->GetX(), 100);
    // A relative move beyond the last column is refused as a whole and returns false, which
    // differs from ScreenToWorldX, where such a column is clamped.
    EXPECT_FALSE(cursor->MoveToPixel(rect, 1, 0, true)) << "column 101 is outside";
    EXPECT_DOUBLE_EQ(cursor->GetX(), 100);
    EXPECT_DOUBLE_EQ(cursor->GetY(), 10) << "a vertical line keeps its y";
}

// ---- pairs ----------------------------------------------------------------------------------

TEST(PaneCursorPairTest, ModesChooseTheStylesOfBothCursors)
{
    // The index is the pair mode. Modes 3 and 6 both use vertical lines and differ only in
    // behaviour, while modes 7 and 8 give the two cursors combs pointing opposite ways.
    static constexpr int kStyles[11][2] = { { 4, 4 }, { 5, 5 }, { 1, 1 }, { 0, 0 }, { 3, 3 }, { 2, 2 },
        { 0, 0 }, { 6, 7 }, { 8, 9 }, { 10, 10 }, { 11, 11 } };
    CPaneCursorPair pair(0, 1, 0, 1, 0.1, 0.1, 0.3, 0.1, 0, kRed, kDarkRed, 0, 0, true);
    for (int mode = 0; mode <= 10; ++mode) {
        pair.SetPairMode(mode);
        EXPECT_EQ(pair.First().GetStyle(), kStyles[mode][0]) << mode;
        EXPECT_EQ(pair.Second().GetStyle(), kStyles[mode][1]) << mode;
        EXPECT_EQ(pair.GetKind(), mode);
    }
    pair.SetPairMode(42);
    EXPECT_EQ(pair.First().GetStyle(), 4) << "unknown modes draw crosses";
}

TEST(PaneCursorPairTest, CoincidingHorizontalLinesAreDrawnOnceInTheSelectedColour)
{
    const RECT rect { 0, 0, 101, 51 };
    FakePane pane(rect, 1);
    // The x values 20 and 70 differ, but mode 2 draws horizontal lines, so an equal y is enough
    // for the two to coincide on row 40.
    CPaneCursorPair pair(0, 100, 0, 50, 20, 10, 70, 10, 2, kRed, kPurple, 0, 0, true);
    pair.SetOwner(&pane);
    pair.SetCursorsEnabled(true, true);
    pair.SelectCursor(2);
    QImage image = Black(101, 51);
    {
        CGdiDC dc(image);
        pair.Draw(dc, rect);
    }
    // Drawn twice in XOR the row would be black again; once, it has the selected colour.
    EXPECT_EQ(image.pixel(50, 40), qRgb(128, 0, 128));
    // Apart, both are drawn (in their own colours).
    pair.Second().SetPosition(70, 30);
    image = Black(101, 51);
    {
        CGdiDC dc(image);
        pair.Draw(dc, rect);
    }
    EXPECT_EQ(image.pixel(50, 40), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50, 20), qRgb(128, 0, 128));
}

TEST(PaneCursorPairTest, RangeSelectionModeRefusesPressesAndPixelMovesButDraws)
{
    const RECT rect { 0, 0, 101, 51 };
    FakePane pane(rect, 1);
    CPaneCursorPair pair(0, 100, 0, 50, 20, 10, 70, 10, 6, kRed, kDarkRed, 0, 0, true);
    pair.SetOwner(&pane);
    pair.SetCursorsEnabled(true, true);
    // Column 20 lies exactly on cursor 1's line, so it is the mode that refuses the hit and not
    // the distance.
    EXPECT_FALSE(pair.HitTest(rect, 20, 10));
    pair.SelectGripAt(rect, 20, 10);
    EXPECT_EQ(pair.GetSelectedIndex(), 0);
    pair.SelectCursor(1);
    // True here does not mean that the cursor moved, so a caller has to compare positions to find
    // out.
    EXPECT_TRUE(pair.MoveSelectedToPixel(rect, 5, 0, true)) << "refused with true";
    EXPECT_DOUBLE_EQ(pair.First().GetX(), 20);
    QImage image = Black(101, 51);
    {
        CGdiDC dc(image);
        pair.Draw(dc, rect);
    }
    EXPECT_NE(image.pixel(20, 25), qRgb(0, 0, 0));
    EXPECT_NE(image.pixel(70, 25), qRgb(0, 0, 0));
}

TEST(PaneCursorPairTest, APressKeepsTheSelectedCursorWhenItIsHitAndMovesWithoutOneFail)
{
    const RECT rect { 0, 0, 101, 51 };
    CPaneCursorPair pair(0, 100, 0, 50, 20, 10, 22, 10, 3, kRed, kDarkRed, 0, 0, true);
    pair.SetCursorsEnabled(true, true);
    EXPECT_FALSE(pair.MoveSelectedToPixel(rect, 1, 0, true)) << "none selected";
    pair.SelectCursor(2);
    // Columns 20 and 22 are both within reach of 21. The cursor already selected has priority;
    // with none selected, as in the last press below, cursor 1 wins.
    pair.SelectGripAt(rect, 21, 5); // both lines lie within 4 pixels
    EXPECT_EQ(pair.GetSelectedIndex(), 2);
    pair.SelectGripAt(rect, 60, 5); // neither
    EXPECT_EQ(pair.GetSelectedIndex(), 0);
    pair.SelectGripAt(rect, 21, 5);
    EXPECT_EQ(pair.GetSelectedIndex(), 1);
    EXPECT_EQ(pair.First().GetSelection(), kCursorMovesX);
}

TEST(PaneCursorPairTest, AModifierClickIsStoredInWorldValuesAndTakenOnce)
{
    CPaneCursorPair pair(0, 1, 0, 1, 0.1, 0.1, 0.3, 0.1, 0, kRed, kDarkRed, 0, 0, true);
    // The click is converted as 200 / 400 and 150 / 300, dividing by the full size and not by the
    // size less one as the cursor mapping does.
    pair.StoreClick(3, RECT { 0, 0, 400, 300 }, POINT { 200, 150 });
    double x = 0, y = 0;
    EXPECT_EQ(pair.TakeClick(x, y), 3);
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_DOUBLE_EQ(y, 0.5);
    // Taking the click clears it, and 0 stands for no click waiting.
    EXPECT_EQ(pair.TakeClick(x, y), 0);
}

TEST(PaneCursorPairTest, TheConnectingLineJoinsTheClampedPositions)
{
    const RECT rect { 0, 0, 101, 51 };
    FakePane pane(rect, 1);
    CPaneCursorPair pair(0, 100, 0, 50, 20, 10, 80, 10, 0, kRed, kDarkRed, 0, 0, true);
    pair.SetOwner(&pane);
    pair.SetCursorsEnabled(true, true);
    pair.SetConnected(true);
    QImage image = Black(101, 51);
    {
        CGdiDC dc(image);
        pair.Draw(dc, rect);
    }
    // The arms of the crosses reach 20 pixels, to column 40 from the left and 60 from the right,
    // so only the connecting line can colour column 50.
    EXPECT_EQ(image.pixel(50, 40), qRgb(128, 0, 0)) << "the line in cursor 1's selected colour";
    pair.SetPairMode(3);
    image = Black(101, 51);
    {
        CGdiDC dc(image);
        pair.Draw(dc, rect);
    }
    EXPECT_EQ(image.pixel(50, 40), qRgb(0, 0, 0)) << "no line between vertical bars";
}

} // namespace
} // namespace qor
