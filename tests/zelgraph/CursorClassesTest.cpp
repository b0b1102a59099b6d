/*
 * Checks cursor geometry, the pair's selection rules, its event slot and the palette's tables
 * without opening a window. LineCursor and TwoLinePair supply the virtual methods, so the
 * base-class code under test calls back into doubles whose public fields the tests set and read
 * directly. Each test builds its own objects, but the steps within a test build on the state left
 * by earlier ones.
 */
#include "zelgraph/objects/GraphClasses.h"

#include "CursorDoubles.h"

#include <QImage>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace qor {
namespace {

using test::LineCursor;
using test::TwoLinePair;

TEST(CursorClassesTest, ScreenPositionsFollowTheRoundedScaleAndStayInTheRectangle)
{
    // Visible intervals 0..100 on both axes; rectangle 101 wide from 10, 51 high from 0.
    const RECT rect { 10, 0, 111, 51 };
    // Rows count down while y grows upwards, hence the subtraction: y 25 gives 12.5, rounded up to
    // 13, and 51 − 13 − 1 = 37.
    struct Case {
        double x, y;
        int column, row;
    } cases[] = {
        { 50, 25, 60, 37 }, // floor(0.5 × 100 + 0.5) + 10; 51 − floor(0.25 × 50 + 0.5) − 1
        { 0, 0, 10, 50 }, // the low corner
        { 100, 100, 110, 0 }, // the high corner
        { 200, -50, 110, 50 }, // outside: limited to the rectangle
        { -10, 300, 10, 0 },
    };
    for (const Case& c : cases) {
        LineCursor cursor(c.x, c.y);
        EXPECT_EQ(cursor.GetScreenX(rect), c.column) << c.x;
        EXPECT_EQ(cursor.GetScreenY(rect), c.row) << c.y;
    }
}

TEST(CursorClassesTest, PairHitTestsOnlySwitchedOnCursorsOfCursorKinds)
{
    // A width of 101 leaves 100 steps for the interval 0..100, so the lines at x 20 and 80 fall
    // exactly on columns 20 and 80, as LineCursor::HitTest demands.
    const RECT rect { 0, 0, 101, 50 };
    TwoLinePair pair;
    EXPECT_TRUE(pair.HitTest(rect, 20, 5));
    EXPECT_TRUE(pair.HitTest(rect, 80, 5));
    EXPECT_FALSE(pair.HitTest(rect, 50, 5));
    pair.SetCursorsEnabled(true, false);
    EXPECT_FALSE(pair.HitTest(rect, 80, 5));
    // Cursor 1 is still on and column 20 hit it above, so only the kind can make these fail.
    for (int kind : { 6, 11, -1 }) {
        pair.SetKind(kind);
        EXPECT_FALSE(pair.HitTest(rect, 20, 5)) << kind;
    }
}

TEST(CursorClassesTest, GripSelectionTakesCursorOneFirstAndDeselectsTheOther)
{
    const RECT rect { 0, 0, 101, 50 };
    TwoLinePair pair;
    pair.second.x = 22; // both grips within 4 pixels of column 21
    pair.second.selected = true;
    pair.SelectGripAt(rect, 21, 5);
    EXPECT_TRUE(pair.first.selected);
    EXPECT_FALSE(pair.second.selected);

    pair.SetKind(6);
    pair.SelectGripAt(rect, 60, 5);
    EXPECT_TRUE(pair.first.selected) << "kind 6 selects nothing and deselects nothing";

    // Cursor 1 is still selected from the first step, so this shows the selection handed over by
    // number, without a position.
    pair.SetKind(0);
    pair.SelectCursor(2);
    EXPECT_FALSE(pair.first.selected);
    EXPECT_TRUE(pair.second.selected);
}

TEST(CursorClassesTest, ModifierPlacementConvertsWithCursorOnesIntervals)
{
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    CGdiDC dc(image);
    TwoLinePair pair;
    // Cursor 2 keeps its own 0..100 for y, which would give 75 instead of 7.5.
    pair.first.SetRange(kAxisY, 0, 10);
    const RECT rect { 0, 0, 200, 100 };
    ASSERT_TRUE(pair.PlaceByModifier(dc, 2, rect, POINT { 50, 25 }));
    EXPECT_DOUBLE_EQ(pair.second.x, 25.0); // 50 × 100 / 200
    EXPECT_DOUBLE_EQ(pair.second.y, 7.5); // (1 − 25 / 100) × 10
    EXPECT_DOUBLE_EQ(pair.first.x, 20.0) << "mask bit 1 not set";
    EXPECT_FALSE(pair.PlaceByModifier(dc, 0, rect, POINT { 50, 25 }));
}

TEST(CursorClassesTest, PendingEventIsReadOnce)
{
    // Code 0 means nothing is pending.
    TwoLinePair pair;
    double a = 0, b = 0;
    EXPECT_EQ(pair.ReadEvent(a, b), 0);
    pair.Post(3, 1.5, 2.5);
    EXPECT_EQ(pair.ReadEvent(a, b), 3);
    EXPECT_DOUBLE_EQ(a, 1.5);
    EXPECT_DOUBLE_EQ(b, 2.5);
    EXPECT_EQ(pair.ReadEvent(a, b), 0);
}

TEST(CursorClassesTest, PaletteKeepsTwoTablesOfOneCount)
{
    // The tables run in opposite orders, so a mix-up shows in the first entry.
    const COLORREF screen[] = { 0x000000, 0x7F7F7F, 0xFFFFFF };
    const COLORREF print[] = { 0xFFFFFF, 0x7F7F7F, 0x000000 };
    CSpecPalette palette(screen, print, 3, -60, 0, 1);
    EXPECT_EQ(palette.GetCount(), 3);
    EXPECT_EQ(palette.GetPrintColors()[0], 0xFFFFFFu);
    EXPECT_DOUBLE_EQ(palette.GetMin(), -60);

    // Without print colours the screen colours serve for both.
    palette.SetColors(screen, nullptr, 2);
    ASSERT_EQ(palette.GetCount(), 2);
    EXPECT_EQ(palette.GetPrintColors(), palette.GetScreenColors());
    palette.SetColors(screen, print, -1);
    EXPECT_EQ(palette.GetCount(), 0);
    EXPECT_TRUE(palette.GetPrintColors().empty());
    palette.SetValueRange(-90, 10);
    EXPECT_DOUBLE_EQ(palette.GetMax(), 10);
}

} // namespace
} // namespace qor
