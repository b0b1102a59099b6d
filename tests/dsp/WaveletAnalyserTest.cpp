// The wavelet analyser: set-up refusals, octave levels, kernels fitting their frames, and
// the coefficients of a tone (peak at its frequency, phase constant from frame to frame).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/multirate/WLWaveletAnalyser.h"

namespace qor {
namespace {

constexpr std::uint32_t kCentred = CWLWaveletAnalyser::kCentred;

TEST(WaveletAnalyser, SetUpRefusals)
{
    struct SCase {
        std::uint32_t flags;
        int count;
        double p1, p2, k0, order, k0Step;
        int error;
    };
    const SCase cases[] = {
        { 0x00, 1, 100, 200, 5, 2, 0, WLERR_LIN_STEP }, // a range of one frequency has no step
        { 0x10, 4, 400, 200, 5, 2, 0, WLERR_QUOTIENT }, // a falling geometric range
        { 0x20, 4, 0, 100, 5, 2, 0, WLERR_FIRST_FREQ },
        { 0x20, 4, 7000, 500, 5, 2, 0, WLERR_LAST_FREQ },
        { 0x50, 4, 100, 100, 5, 2, 0, WLERR_GRID_TYPE },
        { 0x400, 4, 100, 1000, 5, 2, 0.5, WLERR_FIXED_K0 }, // a k0 step with mexicanhat
        { 0x8, 4, 100, 1000, 5, 2, 0.5, WLERR_FIXED_K0 }, // a k0 step with decimation
        { 0x300, 4, 100, 1000, 5, 0.7, 0, WLERR_ORDER }, // gaussNderiv of order 0.7
        { 0x00, 4, 100, 1000, 0.4, 2, 0, WLERR_K0 },
        { 0x00, 4, 100, 1000, 5, 2, -2, WLERR_K0_STEP },
    };
    for (const SCase& c : cases) {
        CWLWaveletAnalyser a;
        EXPECT_FALSE(
            a.InitGrid(c.flags, 32, 16000, c.k0, 3, c.order, c.count, c.p1, c.p2, -1, 0.45, 0.4, c.k0Step))
            << std::hex << c.flags;
        EXPECT_EQ(a.GetError(), c.error) << std::hex << c.flags;
        EXPECT_FALSE(a.IsReady());
    }
    CWLWaveletAnalyser a;
    EXPECT_FALSE(a.InitList(0, 32, 16000, 5, 3, 2, { 100, 200, 200 }, -1, 0.45, 0.4, 0));
    EXPECT_EQ(a.GetError(), WLERR_LIST_ORDER);
    EXPECT_FALSE(a.InitList(0, 32, 16000, 5, 3, 2, { 100, 9000 }, -1, 0.45, 0.4, 0));
    EXPECT_EQ(a.GetError(), WLERR_LIST_FREQ);
    EXPECT_TRUE(a.InitList(0, 32, 16000, 5, 3, 2, { 100, 8000 }, -1, 0.45, 0.4, 0)) << a.GetError();
    EXPECT_FALSE(a.InitTable(0x400, 32, 16000, 3, { 100, 200 }, { 5, 5 }, -1));
    EXPECT_EQ(a.GetError(), WLERR_FIXED_K0);
    EXPECT_FALSE(a.InitTable(0, 32, 16000, 3, { 100, 200 }, { 5, 0.3 }, -1));
    EXPECT_EQ(a.GetError(), WLERR_K0);
}

TEST(WaveletAnalyser, OctaveLevelsAndKernelsFitTheirFrames)
{
    // 100 ... 4000 Hz at 16 kHz, edge 0.4: 4000 Hz on level 0, 100 Hz on level 5.
    CWLWaveletAnalyser a;
    ASSERT_TRUE(
        a.InitGrid(CWLWaveletAnalyser::kDecimate | 0x10, 64, 16000, 5, 3, 2, 40, 100, 4000, -1, 0.45, 0.4, 0))
        << a.GetError();
    EXPECT_EQ(a.Level(39), 0);
    EXPECT_EQ(a.Level(0), 5);
    EXPECT_EQ(a.GetQueue()->Levels(), 5);
    for (int i = 1; i < 40; ++i)
        EXPECT_LE(a.Level(i), a.Level(i - 1));
}

// Feeds n samples of a tone into the analyser's queue in blocks of 64 and returns the
// coefficient pairs of every frame.
std::vector<std::vector<double>> AnalyseTone(CWLWaveletAnalyser& a, double freq, double rate, int n)
{
    CWLQueue& q = *a.GetQueue();
    std::vector<std::vector<double>> frames;
    std::vector<double> block(64);
    for (int start = 0; start < n; start += 64) {
        for (int i = 0; i < 64; ++i)
            block[static_cast<std::size_t>(i)]
                = std::cos(2 * std::numbers::pi * freq * (start + i) / rate + 0.4);
        EXPECT_TRUE(q.Push(block.data(), 64));
        while (q.FramesAvailable() >= 1) {
            std::vector<double> y1(static_cast<std::size_t>(a.Count())), y2(y1.size());
            EXPECT_TRUE(a.Analyse(y1.data(), y2.data()));
            y1.insert(y1.end(), y2.begin(), y2.end());
            frames.push_back(y1);
        }
    }
    return frames;
}

TEST(WaveletAnalyser, ToneGivesItsPeakAndAConstantPhase)
{
    for (const std::uint32_t decimate : { 0u, static_cast<std::uint32_t>(CWLWaveletAnalyser::kDecimate) }) {
        SCOPED_TRACE(decimate ? "with decimation" : "full rate");
        CWLWaveletAnalyser a;
        // 250 ... 4000 Hz in steps of 250: 1000 Hz is index 3.
        ASSERT_TRUE(a.InitGrid(kCentred | CWLWaveletAnalyser::kListDoubles | CWLWaveletAnalyser::kDoubles
                | CWLWaveletAnalyser::kAmpPhase | decimate,
            64, 16000, 5, 3, 2, 16, 250, 4000, -1, 0.45, 0.4, 0))
            << a.GetError();
        const auto frames = AnalyseTone(a, 1000, 16000, 16000);
        ASSERT_GT(frames.size(), 20u);
        const std::size_t count = 16;
        double firstPhase = 0;
        for (std::size_t f = 10; f < frames.size() - 10; ++f) {
            const std::vector<double>& y = frames[f];
            const auto peak = std::max_element(y.begin(), y.begin() + count) - y.begin();
            EXPECT_EQ(peak, 3) << "frame " << f;
            // A unit cosine gives about 1 at its frequency (the kernels integrate to 2).
            EXPECT_NEAR(y[3], 1.0, 0.02);
            if (f == 10)
                firstPhase = y[count + 3];
            EXPECT_NEAR(std::remainder(y[count + 3] - firstPhase, 2 * std::numbers::pi), 0, 0.02)
                << "frame " << f;
        }
        // The kernels correlate with e^(+i 2 pi f t): a cosine of phase 0.4 at the start of
        // the signal gives -0.4.
        EXPECT_NEAR(firstPhase, -0.4, 0.02);
    }
}

TEST(WaveletAnalyser, GridsAndKernelsThatCannotBeHadAreRefused)
{
    // Before anything is allocated: 2e9 frequencies; a kernel of half width k0 x cut x rate /
    // f = 1e9 x 3 x 16000 / 100 (k0, then the cut-off); 2e4 x 3 x 16000 / 100 = 9.6e6 per
    // kernel over 2e4 kernels of a list, together 6e12 bytes.
    struct SCase {
        int count;
        double k0, cut;
    };
    const SCase cases[] = { { 2000000000, 5, 3 }, { 4, 1e9, 3 }, { 4, 5, 1e9 } };
    for (const SCase& c : cases) {
        CWLWaveletAnalyser a;
        EXPECT_FALSE(a.InitGrid(0x00, 32, 16000, c.k0, c.cut, 2, c.count, 100, 1000, -1, 0.45, 0.4, 0))
            << c.count << " " << c.k0 << " " << c.cut;
        EXPECT_EQ(a.GetError(), WLERR_STORAGE);
        EXPECT_FALSE(a.IsReady());
    }
    std::vector<double> list(20000);
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i] = 100 + 0.1 * static_cast<double>(i);
    CWLWaveletAnalyser a;
    EXPECT_FALSE(a.InitList(0, 32, 16000, 2e4, 3, 2, list, -1, 0.45, 0.4, 0));
    EXPECT_EQ(a.GetError(), WLERR_STORAGE);
    // NaN settings fail their range checks.
    EXPECT_FALSE(a.InitGrid(0x00, 32, 16000, std::nan(""), 3, 2, 4, 100, 1000, -1, 0.45, 0.4, 0));
    EXPECT_EQ(a.GetError(), WLERR_K0);
    EXPECT_FALSE(a.InitGrid(0x00, 32, 16000, 5, std::nan(""), 2, 4, 100, 1000, -1, 0.45, 0.4, 0));
    EXPECT_EQ(a.GetError(), WLERR_CUTOFF);
    EXPECT_FALSE(a.InitGrid(0x00, 32, std::nan(""), 5, 3, 2, 4, 100, 1000, -1, 0.45, 0.4, 0));
    EXPECT_EQ(a.GetError(), WLERR_RATE);
    EXPECT_TRUE(a.InitGrid(0x00, 32, 16000, 5, 3, 2, 4, 100, 1000, -1, 0.45, 0.4, 0)) << a.GetError();
}

} // namespace
} // namespace qor
