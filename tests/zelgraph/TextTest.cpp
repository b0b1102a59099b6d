/*
 * Checks how a text block counts, splits, places and turns its lines, by drawing it onto a paint
 * device that logs each piece of text with its baseline, angle and colour. The expected positions
 * are computed from extents and ascents measured in the same default font, so they hold whatever
 * font the machine supplies. A text has to be made visible and given its content before it is
 * drawn.
 */
#include "zelgraph/objects/Text.h"

#include <gtest/gtest.h>

#include "runtime/display/settings/Settings.h"

#include "FakePane.h"
#include "LoggingPaintDevice.h"

namespace qor {
namespace {

struct Measured {
    SIZE line;
    int ascent;
};

Measured Measure(const wchar_t* text)
{
    test::LoggingPaintDevice device(4, 4); // measured as on the device drawn to
    CGdiDC dc(device);
    dc.SelectPointFont(DefaultGraphFont());
    return { dc.GetTextExtent(text), dc.GetTextAscent() };
}

// The inner scope ends the DC before the log is copied out and before the device under it goes
// away.
std::vector<test::LoggedText> DrawText(CText& text, const RECT& rect)
{
    test::LoggingPaintDevice device(400, 400);
    {
        CGdiDC dc(device);
        text.Draw(dc, rect);
    }
    return device.texts;
}

// SetText returns whether the line count changed, not whether the text did: "a\nb" to "c\nd" stays
// at 2 and gives false. An empty text counts as one line.
TEST(TextTest, LineCountsAndChanges)
{
    CText text(DefaultGraphFont(), 0xFFFFFF, 0);
    EXPECT_EQ(text.GetLineCount(), 1);
    EXPECT_FALSE(text.SetText(L""));
    EXPECT_TRUE(text.SetText(L"a\nb"));
    EXPECT_FALSE(text.SetText(L"c\nd"));
    EXPECT_EQ(text.GetLineCount(), 2);
    EXPECT_TRUE(text.SetText(L"one"));
}

TEST(TextTest, SetTextRepaintsTheOwnerWithErase)
{
    test::FakePane pane(RECT { 0, 0, 10, 10 }, 1);
    CText text(DefaultGraphFont(), 0xFFFFFF, 0);
    text.SetOwner(&pane);
    text.SetVisible(1);
    text.SetText(L"x");
    // One repaint in total: showing the still empty text and then setting it must not add up to
    // two.
    ASSERT_EQ(pane.invalidated.size(), 1u);
    EXPECT_EQ(pane.lastErase, true);
}

TEST(TextTest, MoreThanTenLinesDrawTenAndCountAll)
{
    CText text(DefaultGraphFont(), 0xFFFFFF, 0);
    std::wstring many;
    for (int i = 0; i < 14; ++i)
        many += (i ? L"\n" : L"") + std::to_wstring(i);
    EXPECT_TRUE(text.SetText(many));
    EXPECT_EQ(text.GetLineCount(), 14);
    std::array<std::wstring, kMaxTextLines> lines;
    // The split stops at the array's size, so lines "10" to "13" are counted but never drawn.
    EXPECT_EQ(text.SplitLines(lines), 10);
    EXPECT_EQ(lines[9], L"9");
    text.SetVisible(1);
    const auto drawn = DrawText(text, RECT { 0, 0, 300, 300 });
    EXPECT_EQ(drawn.size(), 10u);
}

TEST(TextTest, HorizontalLinesCentredBothWays)
{
    CText text(DefaultGraphFont(), 0xFFFFFF, 0);
    text.SetVisible(1);
    text.SetText(L"ab\nc");
    const Measured ab = Measure(L"ab");
    const Measured c = Measure(L"c");
    const RECT rect { 10, 20, 210, 120 };
    const auto drawn = DrawText(text, rect);
    ASSERT_EQ(drawn.size(), 2u);
    const int h = ab.line.cy;
    // Two lines in a height of 100 start at T + 50 − h; with lines of 20 that is T + 30.
    const int top = 20 + 100 / 2 - (2 * h) / 2;
    EXPECT_EQ(drawn[0].baseline, QPointF(10 + 100 - ab.line.cx / 2, top + ab.ascent));
    EXPECT_EQ(drawn[1].baseline, QPointF(10 + 100 - c.line.cx / 2, top + h + c.ascent));
    EXPECT_EQ(drawn[0].color, QColor(255, 255, 255));
}

TEST(TextTest, TurnedColumnsAlignToTheirEdges)
{
    const Measured m = Measure(L"ab");
    const RECT rect { 10, 20, 210, 220 };
    {
        CText up(DefaultGraphFont(), 0xFFFFFF, 0);
        up.SetVisible(1);
        up.SetPlacement(1 | kTextLeft | kTextTop);
        up.SetText(L"ab\nab");
        const auto drawn = DrawText(up, rect);
        ASSERT_EQ(drawn.size(), 2u);
        // Turn 1 reads upwards: anchored at (left, bottom) of each column, columns left to right.
        EXPECT_NEAR(drawn[0].angle, -90, 0.01);
        // Read upwards, the ascent points left, so the baseline lies one ascent inside the
        // column's left edge.
        EXPECT_NEAR(drawn[0].baseline.x(), 10 + m.ascent, 0.01);
        EXPECT_NEAR(drawn[0].baseline.y(), 20 + m.line.cx, 0.01);
        EXPECT_NEAR(drawn[1].baseline.x(), 10 + m.line.cy + m.ascent, 0.01);
    }
    {
        CText down(DefaultGraphFont(), 0xFFFFFF, 0);
        down.SetVisible(1);
        down.SetPlacement(2 | kTextLeft | kTextBottom);
        down.SetText(L"ab\nab");
        const auto drawn = DrawText(down, rect);
        ASSERT_EQ(drawn.size(), 2u);
        // Turn 2 reads downwards: the block ends at L + total width; anchored at (right, top).
        EXPECT_NEAR(drawn[0].angle, 90, 0.01);
        // The first column is the rightmost: with columns of 20 and an ascent of 16 its baseline
        // is at 10 + 40 − 16 = 34.
        EXPECT_NEAR(drawn[0].baseline.x(), 10 + 2 * m.line.cy - m.ascent, 0.01);
        EXPECT_NEAR(drawn[0].baseline.y(), 220 - m.line.cx, 0.01);
    }
}

TEST(TextTest, PlacementTurnsTheFontOnlyWhenTheTurnChanges)
{
    CText text(DefaultGraphFont(), 0xFFFFFF, 0);
    text.SetPlacement(kTextLeft);
    EXPECT_EQ(text.GetFont().escapement, 0);
    text.SetPlacement(2);
    EXPECT_EQ(text.GetFont().escapement, 2700);
    LogFont custom = text.GetFont();
    // A value no turn has set, so any rewrite of the escapement would show.
    custom.escapement = 123;
    text.SetFont(custom);
    text.SetPlacement(2 | kTextRight | kTextTop);
    EXPECT_EQ(text.GetFont().escapement, 123);
    // Turn 3 leaves the font alone, and even a visible text then draws nothing.
    text.SetPlacement(3);
    EXPECT_EQ(text.GetFont().escapement, 123);
    text.SetVisible(1);
    text.SetText(L"hidden");
    EXPECT_TRUE(DrawText(text, RECT { 0, 0, 100, 100 }).empty());
}

} // namespace
} // namespace qor
