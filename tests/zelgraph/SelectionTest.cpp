/*
 * Checks a selection from its data polygon to the pixels on screen: the outline and region made
 * from it, hit tests, the fill, frame and text, moves, zooms and the settings record. Most tests
 * build a CSelection on a FakePane of 101 x 101 pixels from the Square record, so a data point (x,
 * y) sits at pixel (x, 100 - y). The world polygon gives the screen polygon and this gives the
 * region, on which hit tests and moves rely. The selections hold a pointer to their pane, so the
 * pane has to outlive them.
 */
#include "zelgraph/objects/Selection.h"

#include <gtest/gtest.h>

#include "FakePane.h"
#include "platform/UserPrompt.h"

namespace qor {
namespace {

// A selection over x 0..100, y 0..100 in a pane of 101 × 101 pixels, so that values are pixels
// (y upwards).
SSPSelectionSettings Square(double x1, double y1, double x2, double y2)
{
    SSPSelectionSettings s;
    s.name = L"sel";
    s.xRangeMax = s.xViewMax = 100;
    s.yRangeMax = s.yViewMax = 100;
    // The corners run round the box without repeating the first: (10, 10), (50, 10), (50, 40),
    // (10, 40) for Square(10, 10, 50, 40). The closing edge comes from PT_CLOSEFIGURE on the last
    // point.
    s.world.x = { x1, x2, x2, x1 };
    s.world.y = { y1, y1, y2, y2 };
    s.paneMask = 1;
    return s;
}

class SelectionTest : public ::testing::Test {
protected:
    // Built anew for each test and destroyed after the test body, so it outlives the selections
    // declared there. Its number 1 matches the pane mask 1 of Square.
    test::FakePane pane { RECT { 0, 0, 101, 101 }, 1 };
};

TEST_F(SelectionTest, WorldPolygonBecomesPixelsAndRegion)
{
    CSelection selection(&pane, Square(10, 10, 50, 40));
    const SScreenSelection& screen = selection.GetScreenPolygon();
    ASSERT_EQ(screen.GetCount(), 4);
    // Rows count downwards: data y 10 becomes row 90 and y 40 becomes row 60.
    EXPECT_EQ(screen.points[0], (POINT { 10, 90 }));
    EXPECT_EQ(screen.points[2], (POINT { 50, 60 }));
    EXPECT_EQ(screen.types,
        (std::vector<std::uint8_t> { PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE }));
    // Hit tests take pixels. (30, 70) is the data point (30, 30), inside the box, while column 60
    // lies right of its edge at 50.
    EXPECT_TRUE(selection.HitTest(30, 70));
    EXPECT_FALSE(selection.HitTest(60, 70));
    EXPECT_EQ(selection.IsVisible(), 1);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(selection.GetBoundingBox(x1, y1, x2, y2));
    EXPECT_DOUBLE_EQ(x1, 10);
    EXPECT_DOUBLE_EQ(x2, 50);
    // The box is given from its top edge, so y1 is the larger data value, 40.
    EXPECT_DOUBLE_EQ(y1, 40);
}

TEST_F(SelectionTest, PaneMaskIsTestedByThePaneBit)
{
    struct Case {
        int pane;
        int mask;
        int visible;
    };
    // Bit p − 1 for pane p: mask 2 is pane 2 only, not panes 3, 6 or 7.
    for (const Case c : { Case { 1, 2, 0 }, Case { 2, 2, 1 }, Case { 3, 2, 0 }, Case { 6, 2, 0 },
             Case { 7, 2, 0 }, Case { 3, 4, 1 }, Case { 8, 128, 1 }, Case { 8, 127, 0 } }) {
        // Panes 3, 6 and 7 catch a test of the pane number itself against the mask: 3 & 2 is not
        // 0, though pane 3 has bit 4. Pane 8 needs 128, and 127 sets the bits of panes 1 to 7
        // only.
        test::FakePane other(RECT { 0, 0, 101, 101 }, c.pane);
        CSelection selection(&other, Square(10, 10, 50, 40));
        selection.SetPaneMask(c.mask);
        EXPECT_EQ(selection.IsVisible(), c.visible) << "pane " << c.pane << " mask " << c.mask;
    }
}

TEST_F(SelectionTest, TransparencyIsClampedAndGivesThePremultipliedFill)
{
    SSPSelectionSettings s = Square(10, 10, 50, 40);
    s.selColor = 0x0000FF;
    CSelection selection(&pane, s);
    selection.SetTransparency(150);
    EXPECT_EQ(selection.GetTransparency(), 100);
    // Full transparency leaves a pixel of 0, with no colour behind the zero alpha.
    EXPECT_EQ(selection.GetFillPixel(), 0u);
    selection.SetTransparency(-3);
    EXPECT_EQ(selection.GetTransparency(), 0);
    selection.SetTransparency(50);
    // Half of 255 is cut to 127, 0x7F, and the red channel is already multiplied by it. The pixel
    // is ARGB, so the red from the low byte of the COLORREF moves to the third byte.
    EXPECT_EQ(selection.GetFillPixel(), 0x7F7F0000u);

    QImage buffer = MakeGdiImage(101, 101, true);
    selection.FillPixels(buffer, RECT { 0, 0, 101, 101 });
    // Row 70, column 30 is inside the box. Column 60 in the same row is outside and must stay 0,
    // so that blending leaves the target there as it was.
    const QRgb filled = reinterpret_cast<const QRgb*>(buffer.constScanLine(70))[30];
    EXPECT_EQ(qAlpha(filled), 127);
    EXPECT_EQ(qRed(filled), 127);
    EXPECT_EQ(reinterpret_cast<const QRgb*>(buffer.constScanLine(70))[60], 0u);
    // Top-down: data y 10 is pane row 90, inside; row 10 is outside.
    EXPECT_NE(reinterpret_cast<const QRgb*>(buffer.constScanLine(89))[30], 0u);
    EXPECT_EQ(reinterpret_cast<const QRgb*>(buffer.constScanLine(10))[30], 0u);

    QImage target = MakeGdiImage(101, 101);
    target.fill(Qt::black);
    {
        CGdiDC dc(target);
        dc.AlphaBlend(buffer, 0, 0);
    }
    // The buffer is premultiplied, so blending over black gives 127 as it stands. Multiplying by
    // the alpha once more would give about 63.
    EXPECT_EQ(target.pixel(30, 70), qRgb(127, 0, 0));
    EXPECT_EQ(target.pixel(60, 70), qRgb(0, 0, 0));
}

TEST_F(SelectionTest, ClipLimitsTheFill)
{
    CSelection selection(&pane, Square(10, 10, 50, 40));
    QImage buffer = MakeGdiImage(101, 101, true);
    // The right edge of the clip is exclusive: column 29 is filled and column 30 is not, although
    // the box reaches to 50.
    selection.FillPixels(buffer, RECT { 0, 0, 30, 101 });
    EXPECT_NE(reinterpret_cast<const QRgb*>(buffer.constScanLine(70))[29], 0u);
    EXPECT_EQ(reinterpret_cast<const QRgb*>(buffer.constScanLine(70))[30], 0u);
}

TEST_F(SelectionTest, TextColourInvertsAtLowTransparency)
{
    SSPSelectionSettings s = Square(10, 10, 50, 40);
    s.selColor = 0x0000FF;
    s.text = L"A";
    // The switch lies between 20 and 21. Up to 20 the text takes the inverse of red, 0xFFFF00,
    // which is cyan as a COLORREF; from 21 on it is red like the frame.
    for (const auto& [transparency, expected] :
        { std::pair { 20, 0xFFFF00u }, std::pair { 21, 0x0000FFu } }) {
        s.transparency = transparency;
        CSelection selection(&pane, s);
        QImage image = MakeGdiImage(101, 101);
        image.fill(Qt::black);
        {
            CGdiDC dc(image);
            selection.Draw(dc, RECT { 0, 0, 101, 101 });
        }
        // The frame is in the current colour; the text in the chosen one.
        EXPECT_EQ(image.pixel(10, 75), qRgb(255, 0, 0));
        bool textFound = false;
        // The scan stays inside the frame, so the first pixel that is not black belongs to the
        // text. Draw must leave the interior unfilled for this to hold.
        for (int y = 61; y < 90 && !textFound; ++y)
            for (int x = 11; x < 49 && !textFound; ++x) {
                const QRgb p = image.pixel(x, y);
                if (p != qRgb(0, 0, 0)) {
                    // RGB puts the channels in COLORREF order to match expected. The check then
                    // asks only that channels absent from the expected colour are 0, so a dim cyan
                    // such as 0x404000 passes and a trace of red fails.
                    const COLORREF c = RGB(qRed(p), qGreen(p), qBlue(p));
                    textFound = true;
                    // Antialiased edges: the channels lean towards the colour.
                    EXPECT_EQ(c & 0xFFFFFF & ~expected, 0u) << transparency;
                }
            }
        EXPECT_TRUE(textFound);
    }
}

TEST_F(SelectionTest, MoveStaysInsideThePane)
{
    // Right edge of the region box at 97: 4 pixels from the pane's right edge 101.
    CSelection selection(&pane, Square(10, 10, 97, 40));
    ASSERT_EQ(selection.GetRegion().GetRgnBox().right, 97);
    // The step is cut to the room left, here 4 of the 10 pixels, and still counts as a move. With
    // no room left, or a step of 0, Move returns false. The box now starts at 14, so the step of
    // -500 is cut to -14.
    EXPECT_TRUE(selection.Move(10, 0));
    EXPECT_EQ(selection.GetRegion().GetRgnBox().right, 101);
    EXPECT_FALSE(selection.Move(10, 0));
    EXPECT_FALSE(selection.Move(0, 0));
    EXPECT_TRUE(selection.Move(-500, 0));
    EXPECT_EQ(selection.GetRegion().GetRgnBox().left, 0);
}

TEST_F(SelectionTest, PointTypesOfShortPolygonsAndRegionFailure)
{
    HeadlessPrompt prompt;
    // The prompt is a local object, so the previous one has to be installed again before the test
    // ends. The checks in between are EXPECTs, which carry on after a failure; an ASSERT would
    // return early and skip that.
    UserPrompt* previous = UserPrompt::Install(&prompt);
    SSPSelectionSettings s = Square(10, 10, 50, 40);
    s.world.x = { 10 };
    s.world.y = { 10 };
    CSelection one(&pane, s);
    // A single point has no figure to close and no region. The constructor reports this once, and
    // the hit test simply returns false without asking again.
    EXPECT_EQ(one.GetScreenPolygon().types, (std::vector<std::uint8_t> { PT_MOVETO }));
    EXPECT_FALSE(one.HitTest(10, 90));
    EXPECT_EQ(prompt.AskedCount(), 1);
    EXPECT_EQ(prompt.LastRequest().text,
        L"CSelection::SetScreenSelection(): Failed to create polygon region from world coordinates");
    s.world.x = { 10, 20 };
    s.world.y = { 10, 20 };
    CSelection two(&pane, s);
    EXPECT_EQ(
        two.GetScreenPolygon().types, (std::vector<std::uint8_t> { PT_MOVETO, PT_LINETO | PT_CLOSEFIGURE }));
    UserPrompt::Install(previous);
}

TEST_F(SelectionTest, FailedPixelOutlineKeepsTheOldOne)
{
    CSelection selection(&pane, Square(10, 10, 50, 40));
    SScreenSelection line;
    line.points = { { 1, 1 }, { 5, 5 } };
    line.types = { PT_MOVETO, PT_LINETO };
    // Two points enclose no area, so no region can be made. The call must then change nothing:
    // both the old region and its four points stay in use.
    EXPECT_FALSE(selection.SetScreenSelection(line));
    EXPECT_TRUE(selection.HitTest(30, 70));
    EXPECT_EQ(selection.GetScreenPolygon().GetCount(), 4);
}

TEST_F(SelectionTest, ZoomMovesThePixelOutlineAndSettingsReportPixels)
{
    CSelection selection(&pane, Square(10, 10, 50, 40));
    selection.SetViewOnly(kAxisX, 0, 50);
    // In the view 0 to 50 the data value 50 moves to the right edge, pixel 100. The settings still
    // give data values, so x[1] reads 50 and not 100.
    EXPECT_EQ(selection.GetScreenPolygon().points[1].x, 100);
    SSPSelectionSettings out;
    ASSERT_TRUE(selection.GetSettings(out));
    EXPECT_EQ(out.name, L"sel");
    ASSERT_EQ(out.world.GetCount(), 4);
    EXPECT_DOUBLE_EQ(out.world.x[1], 50);
    EXPECT_EQ(out.paneMask, 1);
}

TEST_F(SelectionTest, NameAndSettings)
{
    CSelection selection(&pane, Square(10, 10, 50, 40));
    selection.SetName(L"");
    EXPECT_EQ(selection.GetName(), L"sel");
    SSPSelectionSettings change = Square(10, 10, 50, 40);
    // Only members whose bit is set are taken from the record. The active state and the
    // transparency change, while the text stays as it was.
    change.m_changeMask = 0x1 | 0x8000 | 0x2000;
    change.active = true;
    change.transparency = 70;
    change.text = L"ignored without its bit";
    selection.ApplySettings(change);
    EXPECT_TRUE(selection.IsActive());
    EXPECT_EQ(selection.GetTransparency(), 70);
    EXPECT_EQ(selection.GetText(), L"");
    EXPECT_EQ(selection.GetCurrentColor(), 0x0000FFu);
}

TEST_F(SelectionTest, HitTestWithoutRegionIsFalse)
{
    // With an empty pane rectangle there is no outline to test, so both hit tests are false. The
    // world polygon is kept, and OnRectChanged builds the outline from the rectangle passed to it,
    // as the pane's own stays empty.
    test::FakePane unlaid(RECT {}, 1);
    CSelection selection(&unlaid, Square(10, 10, 50, 40));
    EXPECT_FALSE(selection.HitTest(30, 70));
    EXPECT_FALSE(selection.HitTestRect(RECT { 0, 0, 100, 100 }));
    // The first layout makes the outline.
    selection.OnRectChanged(RECT { 0, 0, 101, 101 });
    EXPECT_TRUE(selection.HitTest(30, 70));
}

} // namespace
} // namespace qor
