// The formant synthesiser's engine: resonators against their closed form and scipy's
// frequency response, the published tables' ends, the pitch period, and the mended edges
// (open phases beyond the pulse-shape table, flutter taken at the frame's time).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KlattExpectations.h"
#include "dsp/synth/KlattSynth.h"

namespace qor {
namespace {

SKlattConfig Config(int source = KLATT_NATURAL)
{
    SKlattConfig c;
    c.rate = 10000;
    c.samples = 1000;
    c.fixed.fill(-1);
    c.model = KLATT_CASCADE_PARALLEL;
    c.cascadeCount = 5;
    c.source = source;
    return c;
}

TEST(KlattSynth, ResonatorsMatchClosedFormAndFreqzPeaks)
{
    SKlattSynth s;
    KlattInit(s, Config());
    for (const test::SResonatorCase& c : test::kResonatorCases) {
        SKlattResonator r;
        KlattSetResonator(s, c.f, c.bw, r);
        EXPECT_NEAR(r.a, c.a, 1e-12);
        EXPECT_NEAR(r.b, c.b, 1e-12);
        EXPECT_NEAR(r.c, c.c, 1e-12);
        // Its impulse response's spectrum (4000 samples, decayed) peaks where scipy finds it.
        const int n = 4000;
        std::vector<double> h(static_cast<std::size_t>(n));
        h[0] = KlattResonate(r, 1.0);
        for (int i = 1; i < n; ++i)
            h[static_cast<std::size_t>(i)] = KlattResonate(r, 0.0);
        double best = 0, bestF = 0;
        for (double f = c.f - 100; f <= c.f + 100; f += 0.25) {
            double re = 0, im = 0;
            for (int i = 0; i < n; ++i) {
                re += h[static_cast<std::size_t>(i)] * std::cos(2 * M_PI * f * i / 10000);
                im -= h[static_cast<std::size_t>(i)] * std::sin(2 * M_PI * f * i / 10000);
            }
            if (re * re + im * im > best) {
                best = re * re + im * im;
                bestF = f;
            }
        }
        EXPECT_NEAR(bestF, c.peak, 1.0) << c.f;
        // The antiresonator inverts the resonator.
        SKlattResonator zero, pole;
        KlattSetResonator(s, c.f, c.bw, pole);
        KlattSetAntiResonator(s, c.f, c.bw, zero);
        double worst = 0;
        for (int i = 0; i < 200; ++i) {
            const double x = std::sin(0.3 * i) + (i == 0);
            worst = std::max(worst, std::abs(KlattAntiResonate(zero, KlattResonate(pole, x)) - x));
        }
        EXPECT_LT(worst, 1e-9);
    }
}

TEST(KlattSynth, PublishedTablesAndTheirEnds)
{
    const int heads[] = { 1200, 1142, 1088, 1038, 991, 948 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(KlattPulseShape(40 + i), heads[i]);
    EXPECT_EQ(KlattPulseShape(260), 28);
    EXPECT_EQ(KlattPulseShape(261), 28);
    EXPECT_EQ(KlattPulseShape(262), 27);
    EXPECT_EQ(KlattPulseShape(263), 27);
    // Beyond the table: its last value, not a read past its end.
    EXPECT_EQ(KlattPulseShape(300), 27);
    const std::vector<double>& natural = KlattNaturalSamples();
    ASSERT_EQ(natural.size(), 100u);
    EXPECT_EQ(natural[0], -310);
    EXPECT_EQ(natural[1], -400);
    EXPECT_EQ(natural[2], 530);
    EXPECT_EQ(natural[97], -1261);
    EXPECT_EQ(natural[98], -949);
    EXPECT_EQ(natural[99], -730);
}

TEST(KlattSynth, PeriodAndOpenPhase)
{
    // Kopen 60, F0 100 Hz at 10 kHz: 400 quarter samples, open phase 240.
    SKlattSynth s;
    KlattInit(s, Config());
    SKlattFrame frame;
    frame.fill(-1);
    frame[KP_F0] = 1000;
    frame[KP_KOPEN] = 60;
    std::vector<double> y(1000);
    KlattSynthesizeFrame(s, frame, y.data());
    EXPECT_EQ(s.open, 240);
    EXPECT_EQ(s.t0, 400);
    // An unvoiced frame: period 4, no voicing.
    frame[KP_F0] = 0;
    KlattSynthesizeFrame(s, frame, y.data());
    EXPECT_EQ(s.t0, 4);
    EXPECT_EQ(s.voiceGain, 0);
}

TEST(KlattSynth, OpenPhaseBeyondTheTableWithTheNaturalSource)
{
    // Kopen 80 at F0 50 Hz: 320 quarter samples of an 800-long period.
    SKlattSynth s;
    KlattInit(s, Config(KLATT_NATURAL));
    SKlattFrame frame;
    frame.fill(-1);
    frame[KP_F0] = 500;
    frame[KP_KOPEN] = 80;
    std::vector<double> y(1000);
    KlattSynthesizeFrame(s, frame, y.data());
    EXPECT_EQ(s.open, 320);
    EXPECT_EQ(s.pulseB, 27);
    for (double v : y)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(KlattSynth, FlutterFollowsTheFrameTime)
{
    // Frames of 100 samples at 10 kHz: frame k starts at k/100 s. The F0 offset of frame k
    // is the three sines at that time, scaled by F0/100 and flutter/50.
    SKlattConfig c = Config();
    c.samples = 100;
    c.flutter = 25;
    SKlattSynth s;
    KlattInit(s, c);
    SKlattFrame frame;
    frame.fill(-1);
    frame[KP_F0] = 1000;
    std::vector<double> y(100);
    for (int k = 0; k < 20; ++k) {
        KlattSynthesizeFrame(s, frame, y.data());
        const double t = k / 100.0;
        const double sines
            = std::sin(2 * M_PI * 12.7 * t) + std::sin(2 * M_PI * 7.1 * t) + std::sin(2 * M_PI * 4.7 * t);
        EXPECT_EQ(s.frame[KP_F0], 1000 + static_cast<int>(sines * 1.0 * 0.5 * 10)) << k;
    }
}

} // namespace
} // namespace qor
