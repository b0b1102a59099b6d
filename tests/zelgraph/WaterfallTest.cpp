// The waterfall's pictures: printed frames where the frame geometry puts them (skew ±0.5,
// height fraction 0.4, a 400 × 300 plot, frames 200 × 120 moving 20 across and 18 down for
// n = 11), a single frame for n = 1, the corners outside the stack on screen, a burst that
// copies only the newest n spectra, scrolled screen passes that give the same picture as one
// pass over the same spectra, and printing that leaves the screen's stacking alone.
// Expected rows come from the mapping rule: value v of the y view 0 … 10 in a frame of height
// h sits round(v × (h − 1) ÷ 10) rows above the frame's last row.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <vector>

#include "zelgraph/data/SpecDataSet.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/functions/Waterfall.h"

namespace qor {
namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kGrey = 0x7F7F7F;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlue = 0xFF0000;
const QColor kQBlack(0, 0, 0);
const QColor kQGrey(127, 127, 127);
const QColor kQWhite(255, 255, 255);
const QColor kQBlue(0, 0, 255);
const QColor kQRed(255, 0, 0);

constexpr int kBins = 4;

// A waterfall over four bins at 0, 1, 2 and 3 (x view 0 … 3, y view 0 … 10) whose data set
// holds `lines` lines; black curves, grey fill, white background (blue on screen).
struct SWaterfall {
    explicit SWaterfall(int lines, double skew = 0.5, bool scrolling = true)
        : set(L"Y1", nullptr, nullptr, lines, lines, kBins, false)
        , function(L"Y1", set, skew, 0.4, scrolling, PS_SOLID, 1, kBlack, kGrey, kGrey, kBlue, kWhite, false)
    {
        const double frequencies[kBins] = { 0, 1, 2, 3 };
        set.SetFrequencies(frequencies);
        function.SetView(kAxisX, 0, 3, 0, 3);
        function.SetView(kAxisY, 0, 10, 0, 10);
        function.SetVisible(1);
    }
    void Add(double level)
    {
        const double spectrum[kBins] = { level, level, level, level };
        set.AddSpectrum(spectrum);
    }
    void Add(const std::vector<double>& spectrum) { set.AddSpectrum(spectrum.data()); }
    // The print pass into a 400 × 300 image through a context of ten logical units a pixel.
    QImage Print()
    {
        QImage image = MakeGdiImage(400, 300);
        image.fill(kQRed);
        {
            CGdiDC dc(image, SIZE { 400, 300 }, RECT { 0, 0, 400, 300 });
            EXPECT_EQ(function.OnDraw(dc, RECT { 0, 0, 4000, 3000 }, 1), 0);
        }
        return image;
    }
    // A screen pass onto a 400 × 300 image filled with red.
    QImage Screen()
    {
        screen.fill(kQRed);
        CGdiDC dc(screen);
        EXPECT_EQ(function.Draw(dc, RECT { 0, 0, 400, 300 }), 0);
        return screen;
    }
    CSpecDataSet set;
    C3DSpectrogram function;
    QImage screen = MakeGdiImage(400, 300);
};

// The row of level v in a frame of top t and height h.
int RowOf(double v, int top, int height)
{
    return top + (height - 1) - static_cast<int>(std::lround(v * (height - 1) / 10.0));
}

// A black pixel at (x, y) or one row off (pens of one pixel land on either side of a row
// that the ten-to-one context rounds).
bool DarkNear(const QImage& image, int x, int y)
{
    for (int dy : { 0, -1, 1 })
        if (y + dy >= 0 && y + dy < image.height() && image.pixelColor(x, y + dy) == kQBlack)
            return true;
    return false;
}

TEST(WaterfallTest, ElevenPrintedFramesStepTwentyLeftAndEighteenDown)
{
    SWaterfall w(11);
    for (int i = 0; i < 11; ++i)
        w.Add(5);
    const QImage image = w.Print();
    for (int k = 0; k < 11; ++k) {
        // Frame k spans x 200 − 20k … 399 − 20k and y 18k … 18k + 119; the part of its curve
        // right of the next frame stays visible.
        const int x = 399 - 20 * k - 5;
        const int y = RowOf(5, 18 * k, 120);
        EXPECT_TRUE(DarkNear(image, x, y)) << "frame " << k << " at " << x << "," << y;
        EXPECT_EQ(image.pixelColor(x, y + 10), kQGrey) << "frame " << k << " fill";
    }
    // Outside the stack: the background above the back frame's left end and below the front
    // frame's right end.
    EXPECT_EQ(image.pixelColor(100, 20), kQWhite);
    EXPECT_EQ(image.pixelColor(300, 290), kQWhite);
    // The back frame's right edge runs from its curve down to its bottom.
    EXPECT_TRUE(DarkNear(image, 399, 100));
}

TEST(WaterfallTest, ANegativeSkewPutsTheBackFrameAtTheLeft)
{
    SWaterfall w(11, -0.5);
    for (int i = 0; i < 11; ++i)
        w.Add(5);
    const QImage image = w.Print();
    for (int k : { 0, 5, 10 }) {
        const int x = 20 * k + 5;
        EXPECT_TRUE(DarkNear(image, x, RowOf(5, 18 * k, 120))) << "frame " << k;
    }
    EXPECT_EQ(image.pixelColor(300, 20), kQWhite);
    EXPECT_EQ(image.pixelColor(100, 290), kQWhite);
}

TEST(WaterfallTest, OneLineMakesOneFrameAtTheBack)
{
    SWaterfall w(1);
    w.Add(5);
    ASSERT_EQ(w.set.GetLineCount(), 1);
    const QImage image = w.Print();
    EXPECT_TRUE(DarkNear(image, 300, RowOf(5, 0, 120)));
    EXPECT_EQ(image.pixelColor(300, 100), kQGrey);
    // Nothing below the back frame.
    for (int x : { 50, 150, 250, 350 })
        EXPECT_EQ(image.pixelColor(x, 200), kQWhite) << x;
}

TEST(WaterfallTest, AFirstBinRightOfTheFrameEdgeStartsTheLeftEdgeThere)
{
    SWaterfall w(1);
    const double frequencies[kBins] = { 1, 1.5, 2, 3 };
    w.set.SetFrequencies(frequencies);
    w.Add(5);
    const QImage image = w.Print();
    // Bin 0 at 1 of 0 … 3: a third across the back frame (200 … 399).
    const int column = 200 + static_cast<int>(std::lround(199.0 / 3));
    EXPECT_TRUE(
        DarkNear(image, column, 100) || DarkNear(image, column + 1, 100) || DarkNear(image, column - 1, 100));
    EXPECT_EQ(image.pixelColor(column - 10, 100), kQWhite);
    EXPECT_EQ(image.pixelColor(column + 10, 100), kQGrey);
}

TEST(WaterfallTest, TheScreenCutsTheCornersOutsideTheStack)
{
    struct Case {
        double skew;
        int upperX, lowerX, frontX;
    } cases[] = {
        { 0.5, 5, 395, 100 }, // front frame 0 … 199
        { -0.5, 395, 5, 300 }, // front frame 200 … 399
    };
    for (const Case& c : cases) {
        SWaterfall w(90, c.skew);
        w.Screen();
        w.Add(5);
        const QImage image = w.Screen();
        // The corner above the stack shows the background; the one below keeps what was there.
        EXPECT_EQ(image.pixelColor(c.upperX, 5), kQBlue) << c.skew;
        EXPECT_EQ(image.pixelColor(c.lowerX, 295), kQRed) << c.skew;
        // Inside the stack: the newest spectrum at the front frame (rows 180 … 299).
        EXPECT_EQ(image.pixelColor(c.frontX, RowOf(5, 180, 120)), kQBlack) << c.skew;
        EXPECT_EQ(image.pixelColor(c.frontX, 290), kQGrey) << c.skew;
    }
}

// Thrice n lines: the printout shows the last n of them whether or not the waterfall scrolls.
TEST(WaterfallTest, APrintoutShowsTheLastLinesOfALongRun)
{
    for (bool scrolling : { false, true }) {
        SWaterfall w(11, 0.5, scrolling);
        for (int i = 0; i < 33; ++i)
            w.Add(i < 21 ? 9 : 5);
        ASSERT_EQ(w.set.GetLineCount(), 33);
        const QImage image = w.Print();
        for (int k = 0; k < 11; ++k) {
            const int x = 399 - 20 * k - 5;
            EXPECT_TRUE(DarkNear(image, x, RowOf(5, 18 * k, 120))) << scrolling << " frame " << k;
            EXPECT_FALSE(DarkNear(image, x, RowOf(9, 18 * k, 120))) << scrolling << " frame " << k;
        }
    }
}

TEST(WaterfallTest, ABurstCopiesOnlyTheNewestSpectra)
{
    SWaterfall w(90);
    w.Screen();
    EXPECT_EQ(w.set.GetLineCapacity(), 90);
    for (int i = 0; i < 270; ++i)
        w.Add(i % 10);
    ASSERT_EQ(w.set.GetLineCount(), 270);
    w.Screen();
    EXPECT_EQ(w.function.GetKeptCount(), 90);
    EXPECT_EQ(w.function.GetDrawnCount(), 270);
    for (int i = 0; i < 5; ++i)
        w.Add(3);
    w.Screen();
    EXPECT_EQ(w.function.GetKeptCount(), 90);
    EXPECT_EQ(w.function.GetDrawnCount(), 275);
}

std::vector<double> Spectrum(int j)
{
    std::vector<double> s(kBins);
    for (int b = 0; b < kBins; ++b)
        s[static_cast<std::size_t>(b)] = (j * 3 + b * 5) % 10;
    return s;
}

int DifferingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// Fewer spectra than the screen keeps: each one scrolled back by the moves after it.
TEST(WaterfallTest, ScrolledPassesDrawWhatOnePassOverTheSameSpectraDraws)
{
    SWaterfall stepwise(90);
    SWaterfall once(90);
    stepwise.Screen();
    for (int j = 0; j < 80; ++j) {
        stepwise.Add(Spectrum(j));
        once.Add(Spectrum(j));
        if (j % 7 != 3)
            stepwise.Screen();
    }
    EXPECT_EQ(DifferingPixels(stepwise.Screen(), once.Screen()), 0);
    EXPECT_EQ(once.function.GetKeptCount(), 80);
}

// Without scrolling every pass draws the kept spectra from the back, which is what a first
// pass over the same newest 90 spectra draws.
TEST(WaterfallTest, WithoutScrollingTheKeptSpectraAreDrawnAgainFromTheBack)
{
    SWaterfall redrawn(90, 0.5, false);
    SWaterfall once(90);
    redrawn.Screen();
    for (int j = 0; j < 120; ++j) {
        redrawn.Add(Spectrum(j));
        once.Add(Spectrum(j));
        if (j % 5 == 0)
            redrawn.Screen();
    }
    const QImage image = redrawn.Screen();
    EXPECT_EQ(DifferingPixels(image, once.Screen()), 0);
    EXPECT_EQ(redrawn.function.GetKeptCount(), 90);
    // The newest spectrum (levels 7, 2, 7, 2 of j = 119) in the front frame (0 … 199, 180 … 299).
    EXPECT_EQ(image.pixelColor(0, RowOf(7, 180, 120)), kQBlack);
    EXPECT_EQ(image.pixelColor(100, 295), kQGrey);
}

TEST(WaterfallTest, PrintingLeavesTheScreenStackingAlone)
{
    SWaterfall printed(90);
    SWaterfall plain(90);
    printed.Screen();
    plain.Screen();
    for (int j = 0; j < 40; ++j) {
        printed.Add(Spectrum(j));
        plain.Add(Spectrum(j));
        printed.Screen();
        plain.Screen();
        if (j % 10 == 5)
            printed.Print();
    }
    EXPECT_TRUE(printed.Screen() == plain.Screen());
}

// Equal view limits draw without a division by zero: a y view of no height puts every value
// on the frame's last row, an x view of no width every bin in the frame's first column.
TEST(WaterfallTest, ViewsOfNoExtentProjectOntoTheFramesEdge)
{
    SWaterfall flat(11);
    flat.function.SetView(kAxisY, 5, 5, 5, 5);
    for (int i = 0; i < 11; ++i)
        flat.Add(i);
    const QImage rows = flat.Print();
    for (int x : { 20, 100, 180 })
        EXPECT_TRUE(DarkNear(rows, x, 298)) << "front frame's last row at " << x;

    SWaterfall narrow(11);
    narrow.function.SetView(kAxisX, 1, 1, 1, 1);
    for (int i = 0; i < 11; ++i)
        narrow.Add(5);
    const QImage columns = narrow.Print();
    // Front frame (0 … 199, 180 … 299): everything in column 0, nothing further right.
    EXPECT_TRUE(DarkNear(columns, 0, 250));
    EXPECT_EQ(columns.pixelColor(100, RowOf(5, 180, 120)), kQWhite);
}

// A turned pane shows the same stack turned: 180 degrees maps pixel (x, y) to
// (W − 1 − x, H − 1 − y).
TEST(WaterfallTest, AHalfTurnShowsTheStackTurned)
{
    SWaterfall upright(90);
    SWaterfall turned(90);
    turned.function.SetOrientation(180);
    upright.Screen();
    turned.Screen();
    for (int j = 0; j < 60; ++j) {
        upright.Add(Spectrum(j));
        turned.Add(Spectrum(j));
    }
    const QImage expected = upright.Screen().mirrored(true, true);
    EXPECT_EQ(DifferingPixels(turned.Screen(), expected), 0);
}

// New bins drop the spectra copied with the old ones (they hold fewer values than a
// projection of the new bins reads).
TEST(WaterfallTest, ANewBinCountDropsTheKeptSpectra)
{
    SWaterfall w(90);
    w.Screen();
    for (int j = 0; j < 5; ++j)
        w.Add(5);
    w.Screen();
    EXPECT_EQ(w.function.GetKeptCount(), 5);
    w.set.SetBinCount(8);
    const double frequencies[8] = { 0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5 };
    w.set.SetFrequencies(frequencies);
    const std::vector<double> spectrum(8, 5.0);
    w.Add(spectrum);
    const QImage image = w.Screen();
    EXPECT_EQ(w.function.GetKeptCount(), 1);
    EXPECT_EQ(image.pixelColor(100, RowOf(5, 180, 120)), kQBlack);
}

// Recorded into a metafile (its frame of ten logical units a pixel) and replayed, the printout
// shows the same frames.
TEST(WaterfallTest, AMetafileRecordsThePrintedFrames)
{
    SWaterfall w(11);
    for (int i = 0; i < 11; ++i)
        w.Add(5);
    CGdiMetafile metafile(400, 300);
    {
        CGdiDC recorder(metafile);
        EXPECT_EQ(w.function.OnDraw(recorder, RECT { 0, 0, 4000, 3000 }, 1), 0);
    }
    QImage image = MakeGdiImage(400, 300);
    image.fill(kQRed);
    {
        CGdiDC dc(image);
        dc.PlayMetafile(metafile, RECT { 0, 0, 400, 300 });
    }
    for (int k : { 0, 5, 10 })
        EXPECT_TRUE(DarkNear(image, 399 - 20 * k - 5, RowOf(5, 18 * k, 120))) << "frame " << k;
    EXPECT_EQ(image.pixelColor(100, 20), kQWhite);
}

// A zoom draws the kept spectra again in the new view, scrolling or not: the picture is the
// one a first pass in that view draws.
TEST(WaterfallTest, AnotherViewDrawsTheKeptSpectraAgain)
{
    for (bool scrolling : { true, false }) {
        SWaterfall zoomed(90, 0.5, scrolling);
        SWaterfall once(90, 0.5, scrolling);
        zoomed.Screen();
        for (int j = 0; j < 30; ++j) {
            zoomed.Add(Spectrum(j));
            once.Add(Spectrum(j));
            zoomed.Screen();
        }
        zoomed.function.SetView(kAxisX, 0, 2, 0, 2);
        once.function.SetView(kAxisX, 0, 2, 0, 2);
        EXPECT_EQ(DifferingPixels(zoomed.Screen(), once.Screen()), 0) << scrolling;
    }
}

// Other pens draw the kept spectra again.
TEST(WaterfallTest, OtherPensDrawTheKeptSpectraAgain)
{
    SWaterfall w(90);
    w.Screen();
    w.Add(5);
    EXPECT_EQ(w.Screen().pixelColor(100, RowOf(5, 180, 120)), kQBlack);
    w.function.SetPen(PS_SOLID, 1, kWhite);
    w.function.SetFillColors(kBlue, kWhite);
    const QImage image = w.Screen();
    EXPECT_EQ(image.pixelColor(100, RowOf(5, 180, 120)), kQWhite);
    EXPECT_EQ(image.pixelColor(100, 290), kQBlue);
}

} // namespace
} // namespace qor
