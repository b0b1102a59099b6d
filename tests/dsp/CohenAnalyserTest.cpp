// The Cohen-class analyser: set-up lengths, Choi-Williams kernel rows, the silent frame's
// floor, and the spectrum of a sine peaking at its bin.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/multirate/WLCohenAnalyser.h"

namespace qor {
namespace {

constexpr std::uint32_t kDoubles = CWLQueue::kInputDouble | CWLQueue::kOutputDouble;

TEST(CohenAnalyser, SetUpLengths)
{
    CWLCohenAnalyser a;
    EXPECT_FALSE(a.InitWignerVille(kDoubles, 8, 8000, -1, 63, 0, 0, 0));
    EXPECT_EQ(a.GetError(), WLERR_FRAME_LENGTH);
    EXPECT_FALSE(a.InitWignerVille(kDoubles, 0, 8000, -1, 64, 0, 0, 0));
    EXPECT_EQ(a.GetError(), WLERR_HOP);
    EXPECT_FALSE(a.InitChoiWilliams(kDoubles, 8, 0.5, -1, 64, 0, 5, 1, 1e-8));
    EXPECT_EQ(a.GetError(), WLERR_RATE);
    EXPECT_EQ(a.GetQueue(), nullptr);

    struct SCase {
        bool choi;
        int lagLen, smoothLen;
        int lags, half, frameLen, transformLen, order, spectrum;
    };
    const SCase cases[] = {
        { true, 64, 3, 32, 3, 67, 32, 5, 17 }, // smoothing raised to 5
        { true, 64, 1000, 32, 17, 95, 32, 5, 17 }, // smoothing limited to A
        { false, 64, 4, 32, 0, 63, 64, 6, 9 }, // no smoothing below 5
        { false, 64, 9, 32, 5, 71, 64, 6, 9 }, { true, 99, 5, 50, 3, 103, 50, 6, 26 }, // a DFT of length 50
        { false, 99, 0, 50, 0, 99, 100, 7, 13 }, // and of length 100
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message()
            << (c.choi ? "choi-williams " : "wigner-ville ") << c.lagLen << " " << c.smoothLen);
        CWLCohenAnalyser b;
        const bool ok = c.choi ? b.InitChoiWilliams(kDoubles, 8, 8000, -1, c.lagLen, 0, c.smoothLen, 1, 1e-8)
                               : b.InitWignerVille(kDoubles, 8, 8000, -1, c.lagLen, 0, c.smoothLen, 0);
        ASSERT_TRUE(ok) << b.GetError();
        EXPECT_EQ(b.Lags(), c.lags);
        EXPECT_EQ(b.SmoothHalf(), c.half);
        EXPECT_EQ(b.FrameLength(), c.frameLen);
        EXPECT_EQ(b.Transform().Length(), c.transformLen);
        EXPECT_EQ(b.Transform().Order(), c.order);
        EXPECT_EQ(static_cast<int>(b.Spectrum().size()), c.spectrum);
    }
}

TEST(CohenAnalyser, ChoiWilliamsKernelCounts)
{
    // Row t holds e^(-sigma mu^2 / (4 t^2)) while above eps; the first value not above ends it.
    const double sigma = 400, eps = 1e-8;
    CWLCohenAnalyser a;
    ASSERT_TRUE(a.InitChoiWilliams(kDoubles, 8, 8000, -1, 64, 0, 31, sigma, eps));
    const int rowLen = a.SmoothHalf() - 1;
    for (int t = 1; t < a.Lags(); ++t) {
        int expected = 1;
        for (int mu = 2; mu <= rowLen && std::exp(-sigma * mu * mu / (4.0 * t * t)) > eps; ++mu)
            ++expected;
        EXPECT_EQ(a.KernelCount(t), expected) << "lag " << t;
    }
    EXPECT_EQ(a.KernelCount(1), 1); // a large sigma at lag 1: only mu = 1
}

// Pushes n samples of f(i) and processes every available frame (the conditioner's start-up
// lies in the first ones); the spectrum is the last frame's.
template <class F> bool LastSpectrum(CWLCohenAnalyser& a, int n, F f)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = f(i);
    CWLQueue& q = *a.GetQueue();
    if (!q.Push(x.data(), n) || q.FramesAvailable() < 1)
        return false;
    while (q.FramesAvailable() >= 1) {
        if (!a.ProcessFrame())
            return false;
    }
    return true;
}

TEST(CohenAnalyser, SilentFrameGivesTheFloor)
{
    for (const bool choi : { false, true }) {
        CWLCohenAnalyser a;
        ASSERT_TRUE(choi ? a.InitChoiWilliams(kDoubles, 8, 8000, -1, 64, 0, 9, 1, 1e-8)
                         : a.InitWignerVille(kDoubles, 8, 8000, -1, 64, 0, 9, 0));
        ASSERT_TRUE(LastSpectrum(a, 256, [](int) { return 0.0; }));
        const double floor = std::sqrt((choi ? 2.0 : 4.0) * 2.2250738585072014e-308);
        for (double v : a.Spectrum())
            EXPECT_EQ(v, floor);
    }
}

TEST(CohenAnalyser, SinePeaksAtItsBin)
{
    // The lag products of a tone at f turn at 2f per lag: Choi-Williams's A/2 + 1 bins are
    // rate/(2A) apart; Wigner-Ville's transform of length 2A keeps every second of its
    // first A/4 + 1 bins, rate/A apart. Both cover 0 ... rate/4.
    for (const bool choi : { false, true }) {
        for (const bool analytic : { false, true }) {
            SCOPED_TRACE(testing::Message()
                << (choi ? "choi-williams" : "wigner-ville") << (analytic ? " analytic" : ""));
            const std::uint32_t flags = kDoubles | (analytic ? CWLResampler::kAnalytic : 0);
            CWLCohenAnalyser a;
            const double rate = 8000;
            ASSERT_TRUE(choi ? a.InitChoiWilliams(flags, 8, rate, -1, 127, 2, 21, 1, 1e-8)
                             : a.InitWignerVille(flags, 8, rate, -1, 127, 2, 21, 2));
            const int bins = static_cast<int>(a.Spectrum().size());
            // A bin in the pass band of the conditioner: frequency of bin k.
            const int k = bins / 4;
            const double binHz = choi ? rate / (2 * a.Lags()) : rate / a.Lags();
            const double f = k * binHz;
            ASSERT_TRUE(
                LastSpectrum(a, 2048, [&](int i) { return std::cos(2 * std::numbers::pi * f * i / rate); }));
            const std::vector<double>& s = a.Spectrum();
            const auto peak = std::max_element(s.begin(), s.end()) - s.begin();
            EXPECT_EQ(peak, k);
        }
    }
}

TEST(CohenAnalyser, LengthsThatCannotBeHadAreRefused)
{
    // 1e9 lags of Wigner-Ville (some 2.6e11 bytes); a Choi-Williams kernel of 5e8 x 2.5e8
    // values; lag and smoothing lengths that the doubled rate takes out of the int range.
    struct SCase {
        bool choi;
        std::uint32_t flags;
        int lagLen, smoothLen;
    };
    const SCase cases[] = {
        { false, kDoubles, 2000000000, 0 },
        { true, kDoubles, 1000000000, 1000000000 },
        { false, kDoubles | CWLResampler::kDoubleRate, 1200000000, 0 },
    };
    for (const SCase& c : cases) {
        CWLCohenAnalyser a;
        const bool made = c.choi ? a.InitChoiWilliams(c.flags, 8, 8000, -1, c.lagLen, 0, c.smoothLen, 1, 1e-8)
                                 : a.InitWignerVille(c.flags, 8, 8000, -1, c.lagLen, 0, c.smoothLen, 0);
        EXPECT_FALSE(made) << c.lagLen;
        EXPECT_EQ(a.GetError(), WLERR_STORAGE) << c.lagLen;
        EXPECT_EQ(a.GetQueue(), nullptr);
        EXPECT_TRUE(a.InitWignerVille(kDoubles, 8, 8000, -1, 64, 0, 9, 0)) << a.GetError();
    }
}

} // namespace
} // namespace qor
