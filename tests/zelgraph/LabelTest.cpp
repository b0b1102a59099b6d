/*
 * Checks how the ticks and labels of a graph's scales are computed and where the labels land when
 * they are drawn. Plain tick arithmetic comes first, then the state and directions of label
 * objects, then whole label bands. The band tests share one helper that paints on a logging
 * device, so that texts and baselines are read back instead of pixels. Expected positions are
 * computed from font metrics measured at run time, with the same integer halving as the drawing.
 * The graph font therefore has to be selected on the measuring context before any size is taken.
 */
#include "zelgraph/objects/Labelling.h"

#include <gtest/gtest.h>

#include "runtime/display/settings/Settings.h"
#include "zelgraph/objects/Scale.h"

#include <cmath>

#include "LoggingPaintDevice.h"

namespace qor {
namespace {

// The interval a to b and the wanted number n of steps go in; step, origin and result are what
// must come out. The result counts steps, not ticks: 0.3 to 1.7 has the ticks 0.4, 0.6 and so on
// up to 1.6, which are seven ticks and a result of 6.
struct LayoutCase {
    double a, b;
    int n;
    double step, origin;
    int result;
};

class TickLayoutTest : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(TickLayoutTest, StepOriginAndCount)
{
    const LayoutCase& c = GetParam();
    double origin = 0;
    double step = 0;
    EXPECT_EQ(ComputeTickLayout(c.a, c.b, c.n, origin, step), c.result);
    EXPECT_NEAR(step, c.step, 1e-12);
    // With a result of 0 there is no layout, so the origin is not compared. The step still is: for
    // the interval 1 to 1 it must be 0, the value it starts with here.
    if (c.result > 0) {
        EXPECT_NEAR(origin, c.origin, 1e-12);
    }
}

// The wanted count is only a guide. From −7 to 7 with n = 5 the raw step is 14 / 5 = 2.8, which
// comes down to 2; the first multiple of 2 inside the interval is −6, and 6 steps lead from there
// to 6.
INSTANTIATE_TEST_SUITE_P(Table, TickLayoutTest,
    ::testing::Values(LayoutCase { 0, 100, 5, 20, 0, 5 }, LayoutCase { 0.3, 1.7, 5, 0.2, 0.4, 6 },
        LayoutCase { -7, 7, 5, 2, -6, 6 }, LayoutCase { 0, 1, 5, 0.2, 0, 5 }, LayoutCase { 1, 1, 5, 0, 0, 0 },
        // d = 0.7: mantissa 7 takes the factor 5; a = −0.5 lies above the rounded origin −1, and
        // k = floor(0.5 / 0.5) + 1 = 2 moves the origin past a to 0.
        LayoutCase { -0.5, 3, 5, 0.5, 0, 6 }, LayoutCase { 10, 20, 5, 2, 10, 5 }));

TEST(TickListTest, RegularListsAccumulateTheirStep)
{
    SScaleTickList list;
    // The arguments are the interval, the first tick and the step. After 0.6 the next tick would
    // be 1.1, which lies beyond 1, so a single value remains.
    list.SetRegular(0, 1, 0.6, 0.5);
    EXPECT_TRUE(list.valid);
    EXPECT_EQ(list.values, std::vector<double> { 0.6 });
    // A first tick past the end gives an empty list, and the 0.6 of the previous call is gone too:
    // a call replaces the values and does not append to them.
    list.SetRegular(0, 1, 2, 0.5);
    EXPECT_TRUE(list.values.empty());
    // Ten additions of 0.1 give slightly less than 1 in double arithmetic, so the last tick still
    // counts as inside and there are 11.
    list.SetRegular(0, 1, 0, 0.1);
    ASSERT_EQ(list.GetCount(), 11);
    EXPECT_DOUBLE_EQ(list.values[3], 0.1 + 0.1 + 0.1);
}

TEST(TickListTest, LabelsOutsideTheIntervalAreDroppedFromTheCallersArrays)
{
    SScaleLabelList labels;
    std::vector<std::wstring> texts { L"a", L"long", L"c" };
    std::vector<double> positions { 1, 5, 12 };
    // Both arrays are changed in place and must stay parallel: position 12 lies outside 0 to 10,
    // so it goes together with its text "c". The longest index refers to the shortened arrays.
    labels.SetLabels(0, 10, texts, positions);
    EXPECT_EQ(texts, (std::vector<std::wstring> { L"a", L"long" }));
    EXPECT_EQ(positions, (std::vector<double> { 1, 5 }));
    EXPECT_EQ(labels.GetCount(), 2);
    EXPECT_EQ(labels.longestIndex, 1);
    EXPECT_TRUE(labels.positions.valid);
}

TEST(TickListTest, RegularLabelsUseTheFormat)
{
    SScaleLabelList labels;
    // The format has to be set before the labels are made, because their texts are written with
    // it. It shows as many decimals as the step needs: one for 0.2, none for 20, two for 0.05.
    labels.numberFormat = DefaultNumberFormat(0.2);
    EXPECT_EQ(labels.numberFormat, L"%0.1f");
    labels.SetRegularLabels(0, 1, 0, 0.2);
    EXPECT_EQ(labels.texts, (std::vector<std::wstring> { L"0.0", L"0.2", L"0.4", L"0.6", L"0.8", L"1.0" }));
    EXPECT_EQ(DefaultNumberFormat(20), L"%0.0f");
    EXPECT_EQ(DefaultNumberFormat(0.05), L"%0.2f");
}

TEST(LabellingObjectTest, ScaleAndDirectionChecks)
{
    CLabel label(0, 10, 0, 1, LogFont {}, 0, 0, kSideBottom, L"");
    // Both calls must be refused as a whole: the first has an empty interval, the second an origin
    // below the minimum. Had either been taken, the origin would now be 5 or −1.
    label.SetScale(5, 5, 5, 1);
    label.SetScale(0, 10, -1, 1);
    EXPECT_EQ(label.GetOrigin(), 0);
    label.SetScale(0, 20, 2, 2);
    EXPECT_EQ(label.GetMaximum(), 20);
    // 0 and 11 lie outside the accepted direction codes, so the bottom side's own direction 1
    // stays.
    label.SetDefaultDirection(0);
    label.SetDefaultDirection(11);
    EXPECT_EQ(label.GetDefaultDirection(), 1);
}

TEST(LabellingObjectTest, DirectionsFollowOrientationAndMirroring)
{
    struct Case {
        int side, orientation, mirroring, direction;
    };
    // A side shows whichever axis lies along it after the turn. At 270 degrees y runs to the right
    // along the bottom; mirroring 3 includes the y bit and reverses it, hence 2 for left. At 90
    // degrees the left side shows x, which mirroring 2 does not touch, hence 8.
    for (const Case c :
        { Case { kSideBottom, 0, 0, 1 }, Case { kSideTop, 90, 0, 2 }, Case { kSideBottom, 270, 3, 2 },
            Case { kSideLeft, 0, 0, 8 }, Case { kSideRight, 180, 0, 4 }, Case { kSideLeft, 90, 2, 8 },
            Case { kSideZLeft, 0, 0, 8 }, Case { kSideZLeft, 0, 1, 7 }, Case { kSideZRight, 180, 1, 8 } }) {
        CLabel label(0, 10, 0, 1, LogFont {}, 0, 0, c.side, L"");
        label.SetOrientation(c.orientation);
        label.SetMirroring(static_cast<unsigned>(c.mirroring));
        EXPECT_EQ(label.GetDirection(), c.direction) << c.side << " " << c.orientation << " " << c.mirroring;
    }
}

// The scales of the four sides show the axes where the functions draw them. Unmirrored, x
// grows to the right at 0 degrees, upwards at 90, to the left at 180 and downwards at 270,
// and y grows a quarter turn further (upwards, to the left, downwards, to the right); mirror
// bit 0 reverses x and bit 1 reverses y, whatever the orientation.
TEST(LabellingObjectTest, EveryMirrorStyleReversesTheAxesTheFunctionsReverse)
{
    constexpr int kRight = 1, kLeft = 2, kDown = 4, kUp = 8;
    struct Turn {
        int orientation, x, y;
    };
    const auto reversed = [&](int direction) {
        return direction == kRight ? kLeft : direction == kLeft ? kRight : direction == kUp ? kDown : kUp;
    };
    const auto horizontal = [&](int direction) { return direction == kRight || direction == kLeft; };
    for (const Turn t : { Turn { 0, kRight, kUp }, Turn { 90, kUp, kLeft }, Turn { 180, kLeft, kDown },
             Turn { 270, kDown, kRight } }) {
        // The values 0 to 3 cover both mirror bits in all their combinations.
        for (int mirroring = 0; mirroring < 4; ++mirroring) {
            const int x = (mirroring & 1) ? reversed(t.x) : t.x;
            const int y = (mirroring & 2) ? reversed(t.y) : t.y;
            for (const int side : { kSideTop, kSideBottom, kSideLeft, kSideRight }) {
                const bool across = side == kSideTop || side == kSideBottom;
                // Of the two axes one is horizontal and the other vertical, so if x does not run
                // along this side, y does. At 90 degrees x runs upwards, and the top side
                // therefore expects y.
                const int expected = horizontal(x) == across ? x : y;
                CLabel label(0, 10, 0, 1, LogFont {}, 0, 0, side, L"");
                label.SetOrientation(t.orientation);
                label.SetMirroring(static_cast<unsigned>(mirroring));
                EXPECT_EQ(label.GetDirection(), expected)
                    << "side " << side << ", " << t.orientation << " degrees, mirror style " << mirroring;
                // The scale gets the same settings as the label and must give the same direction,
                // or the numbers would run against their ticks.
                CScale scale(0, 10, 0, 1, 0, side, PS_SOLID, 1, 0, 0, 5, 2);
                scale.SetOrientation(t.orientation);
                scale.SetMirroring(static_cast<unsigned>(mirroring));
                EXPECT_EQ(scale.GetDirection(), expected) << "scale on side " << side << ", " << t.orientation
                                                          << " degrees, mirror style " << mirroring;
            }
        }
    }
}

TEST(LabelTest, TicksMakeLabelsInTheDefaultFormatUnlessUserLabelsAreGiven)
{
    CLabel label(0, 1, 0, 0.2, LogFont {}, 0, 0, kSideBottom, L"Hz");
    label.SetNumberFormat(L"");
    // An empty user list asks for labels made from the ticks, and an empty format is filled in
    // from the step 0.2.
    label.SetTicks(0, 1, 0, 0.2, SScaleLabelList {});
    EXPECT_EQ(label.GetLabels().texts.front(), L"0.0");
    EXPECT_EQ(label.GetNumberFormat(), L"%0.1f");
    SScaleLabelList user;
    std::vector<std::wstring> texts { L"low", L"high" };
    std::vector<double> positions { 0.1, 0.9 };
    user.SetLabels(0, 1, texts, positions);
    user.numberFormat = L"%d";
    // User texts win over the ticks. The format "%d" that came with them is cleared, as the texts
    // are already finished.
    label.SetTicks(0, 1, 0, 0.2, user);
    EXPECT_EQ(label.GetLabels().texts, texts);
    EXPECT_EQ(label.GetLabels().numberFormat, L"");
    EXPECT_EQ(label.GetLongestText(), L"high");
}

// Draws a bottom label band over 0..100 with labels every 20 and returns what was drawn.
struct BandResult {
    // The caller supplies the device, whose size must hold the band; DrawBand fills in the other
    // two. The texts stand in drawing order, with the unit after the labels.
    test::LoggingPaintDevice device;
    SIZE sample;
    std::vector<std::wstring> drawn;
};

void DrawBand(BandResult& result, int side, const RECT& band, const std::wstring& unit)
{
    CLabel label(0, 100, 0, 20, DefaultGraphFont(), 0xFFFFFF, 0, side, unit);
    label.SetNumberFormat(L"%0.0f");
    label.SetTicks(0, 100, 0, 20, SScaleLabelList {});
    label.SetVisible(1);
    CGdiDC dc(result.device);
    // The sample is measured in the font the label was made with; its size is that of the
    // rectangle reserved for a label, whatever the label's own text.
    dc.SelectPointFont(DefaultGraphFont());
    result.sample = dc.GetTextExtent(kLabelSampleText);
    label.Draw(dc, band);
    for (const auto& t : result.device.texts)
        result.drawn.push_back(t.text.toStdWString());
}

TEST(LabelTest, LabelsSitAtTheirRectangles)
{
    BandResult r { test::LoggingPaintDevice(700, 100), {}, {} };
    DrawBand(r, kSideBottom, RECT { 0, 0, 600, 30 }, L"");
    // 0 and 100 stick out of the band; the rest are far enough apart.
    EXPECT_EQ(r.drawn, (std::vector<std::wstring> { L"20", L"40", L"60", L"80" }));
    test::LoggingPaintDevice scratch(10, 10); // measured as on the device drawn to
    CGdiDC measure(scratch);
    measure.SelectPointFont(DefaultGraphFont());
    const int ascent = measure.GetTextAscent();
    const SIZE s = r.sample;
    for (const auto& text : r.device.texts) {
        const double v = text.text.toDouble();
        // The value is scaled to the last column, 599, and rounded: 40 gives 239.6 and so column
        // 240.
        const int cx = static_cast<int>(std::floor(v / 100 * 599 + 0.5));
        const int left = cx - s.cx / 2;
        const int right = cx + s.cx / 2;
        const int tw = measure.GetTextExtent(text.text.toStdWString()).cx;
        // Halving before adding matters: an odd sample width loses a pixel in the rectangle, and
        // the text is centred in what is left.
        EXPECT_EQ(text.baseline.x(), left + (right - left) / 2 - tw / 2) << text.text.toStdString();
        EXPECT_EQ(text.baseline.y(), 15 - s.cy / 2 + ascent);
    }
}

TEST(LabelTest, OverlappingLabelsAreDroppedAfterTheFirst)
{
    BandResult r { test::LoggingPaintDevice(400, 100), {}, {} };
    DrawBand(r, kSideBottom, RECT { 0, 0, 300, 30 }, L"");
    ASSERT_GT(r.sample.cx, 60); // labels 60 pixels apart overlap
    // Below 120 the labels 40 and 80 are clear of each other, so that every second one can be
    // drawn.
    ASSERT_LT(r.sample.cx, 120);
    // 0 does not fit, yet its rectangle stands in for the last label drawn: 20 overlaps it, 40
    // is drawn, 60 overlaps 40, 80 is drawn.
    EXPECT_EQ(r.drawn, (std::vector<std::wstring> { L"40", L"80" }));
}

TEST(LabelTest, LabelsTouchingTheUnitAreLeftOut)
{
    BandResult r { test::LoggingPaintDevice(700, 100), {}, {} };
    DrawBand(r, kSideBottom, RECT { 0, 0, 600, 30 }, L"kilohertz units");
    // The unit takes the right end of the band. The rectangle of 80 runs into it and is left out,
    // while 60 is far enough away.
    EXPECT_EQ(r.drawn, (std::vector<std::wstring> { L"20", L"40", L"60", L"kilohertz units" }));
}

TEST(LabelTest, LeftBandAlignsRightAndRunsUpwards)
{
    BandResult r { test::LoggingPaintDevice(200, 500), {}, {} };
    DrawBand(r, kSideLeft, RECT { 0, 0, 100, 400 }, L"");
    test::LoggingPaintDevice scratch(10, 10); // measured as on the device drawn to
    CGdiDC measure(scratch);
    measure.SelectPointFont(DefaultGraphFont());
    ASSERT_EQ(r.drawn, (std::vector<std::wstring> { L"20", L"40", L"60", L"80" }));
    const std::vector<test::LoggedText> forty = r.device.TextsOf(QStringLiteral("40"));
    ASSERT_EQ(forty.size(), 1u);
    // Width W − 1 = 99 about the centre 50: right edge 50 + 49; the text ends there.
    EXPECT_EQ(forty[0].baseline.x(), 99 - measure.GetTextExtent(L"40").cx);
    // Pixel rows grow downwards and values upwards, so the row is counted back from 399: 0.4 × 399
    // rounds to 160, which puts 40 at row 239.
    const int cy = 399 - static_cast<int>(std::floor(0.4 * 399 + 0.5));
    EXPECT_EQ(forty[0].baseline.y(), cy - r.sample.cy / 2 + measure.GetTextAscent());
}

TEST(LabelTest, UnitRectangles)
{
    test::LoggingPaintDevice scratch(10, 10);
    CGdiDC dc(scratch);
    CLabel none(0, 100, 0, 20, DefaultGraphFont(), 0, 0, kSideBottom, L"");
    EXPECT_EQ(none.GetUnitRect(dc, RECT { 0, 0, 600, 30 }), RECT {});
    CLabel bottom(0, 100, 0, 20, DefaultGraphFont(), 0, 0, kSideBottom, L"Hz");
    dc.SelectPointFont(DefaultGraphFont());
    const SIZE s = dc.GetTextExtent(kLabelSampleText);
    const SIZE u = dc.GetTextExtent(L"Hz");
    // The unit ends half a sample width before the band's right edge and is centred on row 15, the
    // middle of the band.
    EXPECT_EQ(bottom.GetUnitRect(dc, RECT { 0, 0, 600, 30 }),
        (RECT { 600 - s.cx / 2 - u.cx, 15 - u.cy / 2, 600 - s.cx / 2, 15 + u.cy / 2 }));
    CLabel left(0, 100, 0, 20, DefaultGraphFont(), 0, 0, kSideLeft, L"Hz");
    // On the left side the unit spans the band's full width and starts half a sample height below
    // the top.
    EXPECT_EQ(left.GetUnitRect(dc, RECT { 0, 0, 100, 400 }), (RECT { 0, s.cy / 2, 100, s.cy / 2 + u.cy }));
}

} // namespace
} // namespace qor
