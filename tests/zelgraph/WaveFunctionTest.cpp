// Waveform functions drawn at once (real-time data, printing): columns spread over the
// rectangle, rows of the y view, mirror bit 0 flipping x and bit 1 flipping y, the wrapped
// ring drawn oldest column first, the draw modes by their meaning, and the print pen and
// colour. Expected pixels are worked out from the mapping rules: column i of C at
// round(i × (width − 1) ÷ (C − 1)), value v at row (height − 1) − round(v × (height − 1) ÷ span).
#include <gtest/gtest.h>

#include <QImage>

#include "platform/UserPrompt.h"
#include "runtime/display/settings/GraphSettings.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/ScratchFolder.h"
#include "zelgraph/data/WaveDataSet.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/functions/WaveFunction.h"

namespace qor {
namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

// A real-time waveform of y 0..10, white, in a 40 × 11 rectangle (or the given size).
struct SWave {
    SWave(std::uint64_t columns, std::uint64_t range, bool wrap, const std::vector<double>& samples,
        int mode = 0)
        : set(L"Y1", nullptr, columns, range, wrap, false)
        , function(L"Y1", set, 0, 10, 0xFFFFFF, 0x0000FF, mode, false)
    {
        set.Append(samples.data(), samples.size());
        function.SetVisible(1);
    }
    QImage Draw(int style, int width = 40, int height = 11)
    {
        function.SetMirroring(static_cast<unsigned>(style));
        QImage image = MakeGdiImage(width, height);
        image.fill(Qt::black);
        {
            CGdiDC dc(image);
            EXPECT_EQ(function.Draw(dc, RECT { 0, 0, width, height }), 0);
        }
        return image;
    }
    CWaveDataSet set;
    CWaveFunction function;
};

struct SPixel {
    int x, y;
};

TEST(WaveFunctionTest, MirrorBitZeroFlipsXAndBitOneFlipsY)
{
    // Columns 2, 2, 2, 8: rows 8, 8, 8, 2 at x 0, 13, 26, 39.
    SWave wave(4, 4, false, { 2, 2, 2, 8 });
    struct Case {
        int style;
        SPixel on, off1, off2;
    } cases[] = {
        { 0, { 5, 8 }, { 5, 2 }, { 34, 8 } },
        { 1, { 34, 8 }, { 5, 8 }, { 34, 2 } },
        { 2, { 5, 2 }, { 5, 8 }, { 34, 2 } },
        { 3, { 34, 2 }, { 34, 8 }, { 5, 2 } },
    };
    for (const Case& c : cases) {
        const QImage image = wave.Draw(c.style);
        EXPECT_EQ(image.pixelColor(c.on.x, c.on.y), kWhite) << "style " << c.style;
        EXPECT_EQ(image.pixelColor(c.off1.x, c.off1.y), kBlack) << "style " << c.style;
        EXPECT_EQ(image.pixelColor(c.off2.x, c.off2.y), kBlack) << "style " << c.style;
    }
}

// Four columns, six pushed with wrap: the ring holds 4, 5, 2, 3 and is drawn 2, 3, 4, 5.
TEST(WaveFunctionTest, AWrappedRingIsDrawnOldestColumnFirst)
{
    SWave wave(4, 4, true, { 0, 1, 2, 3, 4, 5 });
    const QImage image = wave.Draw(0);
    for (const SPixel p : { SPixel { 0, 8 }, SPixel { 13, 7 }, SPixel { 26, 6 } })
        EXPECT_EQ(image.pixelColor(p.x, p.y), kWhite) << p.x << "," << p.y;
    EXPECT_EQ(image.pixelColor(0, 6), kBlack) << "slot 0 is not the first column";
}

TEST(WaveFunctionTest, DrawModesGoByTheirMeaning)
{
    // Columns (0, 0), (0, 10), (0, 10), (0, 10): the envelope spans the whole height from x 13.
    const std::vector<double> samples = { 0, 10, 0, 10, 0, 10, 0, 10 };
    struct Drawing {
        int mode;
        QColor inside; // (30, 5), between the envelope lines
        QColor topLine; // (30, 0)
    } drawings[] = {
        { kWaveModeLines, kBlack, kWhite },
        { kWaveModeArea, kWhite, kWhite },
        { kWaveModeNone, kBlack, kBlack },
    };
    for (const Drawing& d : drawings) {
        SWave wave(4, 8, false, samples, d.mode);
        const QImage image = wave.Draw(0);
        EXPECT_EQ(image.pixelColor(30, 5), d.inside) << "mode " << d.mode;
        EXPECT_EQ(image.pixelColor(30, 0), d.topLine) << "mode " << d.mode;
    }
}

TEST(WaveFunctionTest, TheRecordGivesColoursAndDrawMode)
{
    SWave wave(4, 4, false, { 1, 1, 1, 1 });
    SSPWaveFunctionParams params(L"Y1", 1);
    params.color = 0x00FF00;
    params.printColor = 0x123456;
    params.option = kWaveModeArea;
    wave.function.ApplyParams(params);
    EXPECT_EQ(wave.function.GetScreenColor(), 0x00FF00u);
    EXPECT_EQ(wave.function.GetPrintColor(), 0x123456u);
    EXPECT_EQ(wave.function.GetDrawMode(), kWaveModeArea);
}

class WaveHistoryTest : public testing::Test {
protected:
    WaveHistoryTest()
        : env("TMPDIR", folder.Name("").c_str())
    {
        previousPrompt = UserPrompt::Install(&prompt);
    }
    ~WaveHistoryTest() override { UserPrompt::Install(previousPrompt); }

    test::CScratchFolder folder { "wavefn" };
    test::ScopedEnv env;
    HeadlessPrompt prompt;
    UserPrompt* previousPrompt = nullptr;
};

// A data set with a history is drawn only when every column is filled.
TEST_F(WaveHistoryTest, UnfilledColumnsOfAHistoryDrawNothing)
{
    CWaveDataSet set(L"Y1", nullptr, 40, 100, false, true);
    CWaveFunction function(L"Y1", set, 0, 10, 0xFFFFFF, 0, kWaveModeLines, true);
    function.SetVisible(1);
    const std::vector<double> samples(50, 5.0);
    set.Append(samples.data(), samples.size()); // half of the range
    QImage image = MakeGdiImage(40, 11);
    image.fill(Qt::black);
    {
        CGdiDC dc(image);
        EXPECT_EQ(function.OnDraw(dc, RECT { 0, 0, 40, 11 }, kColorModeScreen), 0);
    }
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 11; ++y)
            ASSERT_EQ(image.pixelColor(x, y), kBlack) << x << "," << y;
}

// Printing computes at once from the history (no worker, no waiting text), with the print
// colour and a pen of 10 units: 10 pixels on a context of one unit per pixel.
TEST_F(WaveHistoryTest, PrintingComputesAtOnceWithThePrintPen)
{
    CWaveDataSet set(L"Y1", nullptr, 16, 64, false, true);
    set.SetView(kAxisX, 0, 1, 0, 1);
    CWaveFunction function(L"Y1", set, 0, 10, 0xFFFFFF, 0x0000FF, kWaveModeLines, true);
    function.SetVisible(1);
    const std::vector<double> samples(64, 5.0);
    for (std::size_t i = 0; i < 64; i += 16)
        set.Append(samples.data() + i, 16);
    set.SetReadMode(true);
    // The print rectangle is wider than the 16 columns: they are rebuilt for its width.
    QImage image = MakeGdiImage(100, 41);
    image.fill(Qt::white);
    {
        CGdiDC dc(image);
        EXPECT_EQ(function.OnDraw(dc, RECT { 0, 0, 100, 41 }, kColorModePrint), 0);
    }
    EXPECT_FALSE(function.IsCalculating());
    EXPECT_EQ(set.GetColumns(), 100u);
    // 5 of 0..10 is row 40 − 20 = 20; the pen covers rows 16 to 24 at least.
    const QColor red(255, 0, 0);
    for (int y : { 16, 20, 24 })
        EXPECT_EQ(image.pixelColor(50, y), red) << y;
    for (int y : { 5, 35 })
        EXPECT_EQ(image.pixelColor(50, y), kWhite) << y;
}

} // namespace
} // namespace qor
