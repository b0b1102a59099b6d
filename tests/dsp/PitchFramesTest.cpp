// The frame analysis of the autocorrelation pitch trackers against signals whose pitch is known
// in closed form: a pure tone and a pulse train, in both the built-in's and the atom's variant.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/pitch/PitchFrames.h"

namespace qor {
namespace {

constexpr double kRate = 16000;
// A frame runs over 2 * kHalf = 640 samples, which is 3 * 16000 / 75.
constexpr int kHalf = 320; // three periods of 75 Hz

SPitchFrameSetup TrackerSetup(EPitchNormalising normalising, double peak)
{
    // The longest period in whole samples: 16000 / 75 = 213.3, cut to 213.
    const int longest = static_cast<int>(kRate / 75);
    SPitchFrameSetup s;
    s.rate = kRate;
    s.fmin = 75;
    s.fmax = 600;
    s.slots = 15;
    s.silence = 0.05;
    s.voicing = 0.45;
    s.octaveCost = 0.01;
    s.peak = peak;
    s.meanReach = longest;
    // The peak range sits around the middle of the 640-sample frame and is one longest period
    // wide: from 320 - 107 = 213 to 213 + 213 = 426.
    s.peakFrom = kHalf - (longest / 2 + 1);
    s.peakTo = s.peakFrom + longest;
    s.firstLag = 2;
    // A third of the frame less 2: 640 / 3 gives 213, so the last lag is 211.
    s.lastLag = 2 * kHalf / 3 - 2;
    s.normalising = normalising;
    // The two variants differ in this gate as well as in the normalising.
    s.gateOnIntensity = normalising == EPitchNormalising::ByProduct;
    return s;
}

// The frequency of the strongest voiced slot, 0 when the frame has none.
double StrongestFrequency(const PitchFrame& frame)
{
    // The very low start lets a voiced slot win even when its strength is negative. Slot 0 is
    // skipped because it holds the unvoiced candidate.
    double frequency = 0, strength = -1e300;
    for (std::size_t i = 1; i < frame.size(); ++i)
        if (frame[i].frequency > 0 && frame[i].strength > strength) {
            strength = frame[i].strength;
            frequency = frame[i].frequency;
        }
    return frequency;
}

struct SKnownPitch {
    const char* name;
    double f0;
    bool pulses; // a train of single-sample pulses rather than a sine
    double tolerance; // Hz
};

class PitchFramesKnownSignal : public testing::TestWithParam<SKnownPitch> { };

TEST_P(PitchFramesKnownSignal, FindsThePitchInEveryFrameOfBothVariants)
{
    const SKnownPitch& p = GetParam();
    const int n = 8000;
    std::vector<double> x(n, 0.0);
    for (int i = 0; i < n; ++i) {
        // The remainder is below 1 once per period, which sets a single sample: 160 Hz has a
        // period of 100 samples, so pulses fall at 0, 100, 200 and so on.
        if (p.pulses)
            x[static_cast<std::size_t>(i)] = std::fmod(i, kRate / p.f0) < 1 ? 1.0 : 0.0;
        else
            x[static_cast<std::size_t>(i)] = 0.3 + std::sin(2 * std::numbers::pi * p.f0 * i / kRate);
    }
    // RemoveMean changes x in place, taking out the sine's 0.3 offset, and returns the peak that
    // the setup needs, so it has to run before Analyse.
    const double peak = RemoveMean(x);
    ASSERT_GT(peak, 0);
    std::vector<long> starts;
    // Only frames lying wholly inside the signal are used: starts go from 0 to 7360 in steps of
    // 160, 47 in all.
    for (long start = 0; start + 2 * kHalf <= n; start += 160)
        starts.push_back(start);
    CPitchFrameAnalysis analysis;
    ASSERT_TRUE(analysis.Init(kHalf));
    for (EPitchNormalising normalising : { EPitchNormalising::ByProduct, EPitchNormalising::Twice }) {
        // There must be one output frame for each start before the call, as Analyse refuses a
        // shorter vector.
        std::vector<PitchFrame> frames(starts.size());
        ASSERT_TRUE(analysis.Analyse(TrackerSetup(normalising, peak), x.data(), n, starts, frames));
        for (std::size_t i = 0; i < frames.size(); ++i) {
            ASSERT_LE(frames[i].size(), 15U);
            EXPECT_EQ(frames[i][0].frequency, 0) << "the unvoiced slot comes first";
            EXPECT_NEAR(StrongestFrequency(frames[i]), p.f0, p.tolerance)
                << p.name << " frame " << i << " variant " << static_cast<int>(normalising);
        }
    }
}

// GoogleTest builds the test names from these strings, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Signals, PitchFramesKnownSignal,
    testing::Values(SKnownPitch { "tone220", 220, false, 0.5 }, SKnownPitch { "tone97", 97, false, 0.5 },
        SKnownPitch { "pulses160", 160, true, 0.5 }, SKnownPitch { "pulses125", 125, true, 0.5 }),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PitchFrames, FramesOutsideTheSignalOrInSilenceHaveOnlyTheUnvoicedSlot)
{
    // A tone in the first half, silence in the second; frames wholly before and after it.
    const int n = 4000;
    std::vector<double> x(n, 0.0);
    for (int i = 0; i < n / 2; ++i)
        x[static_cast<std::size_t>(i)] = std::sin(2 * std::numbers::pi * 200 * i / kRate);
    // The peak is given as the sine's amplitude and the mean is left alone, so the second half
    // stays exactly zero.
    const double peak = 1;
    // With 640 samples to a frame and 4000 in the signal, these cover -960 to -321 (before it), 0
    // to 639 (in the tone), 2100 to 2739 (in the silence) and 4050 onwards (past its end).
    const std::vector<long> starts { -3 * kHalf, 0, n / 2 + 100, n + 50 };
    CPitchFrameAnalysis analysis;
    ASSERT_TRUE(analysis.Init(kHalf));
    for (EPitchNormalising normalising : { EPitchNormalising::ByProduct, EPitchNormalising::Twice }) {
        std::vector<PitchFrame> frames(starts.size());
        ASSERT_TRUE(analysis.Analyse(TrackerSetup(normalising, peak), x.data(), n, starts, frames));
        EXPECT_EQ(frames[0].size(), 1U);
        EXPECT_NEAR(StrongestFrequency(frames[1]), 200, 0.5);
        EXPECT_EQ(frames[2].size(), 1U);
        EXPECT_EQ(frames[3].size(), 1U);
    }
}

TEST(PitchFrames, RefusesNoWindowAndTooFewFrames)
{
    CPitchFrameAnalysis analysis;
    EXPECT_FALSE(analysis.Init(0));
    std::vector<double> x(1000, 0.0);
    const std::vector<long> starts { 0, 10 };
    std::vector<PitchFrame> frames(2);
    // The failed Init above must leave the object unusable, so Analyse has to return false
    // although its other arguments fit together.
    EXPECT_FALSE(analysis.Analyse(TrackerSetup(EPitchNormalising::Twice, 1), x.data(), 1000, starts, frames))
        << "not initialised";
    ASSERT_TRUE(analysis.Init(kHalf));
    // Now the window is valid and only the sizes disagree: two starts but one frame to write to.
    frames.resize(1);
    EXPECT_FALSE(analysis.Analyse(TrackerSetup(EPitchNormalising::Twice, 1), x.data(), 1000, starts, frames));
}

TEST(PitchFrames, RemoveMeanLeavesTheDeviationsAndTheirLargestMagnitude)
{
    // The first case has mean 12 / 4 = 3, leaving -2, -1, 0, 3. A constant or empty input gives a
    // peak of 0. The means are whole numbers, so exact comparison works.
    const struct {
        std::vector<double> in, out;
        double peak;
    } cases[] = {
        { { 1, 2, 3, 6 }, { -2, -1, 0, 3 }, 3 },
        { { -4, 4 }, { -4, 4 }, 4 },
        { { 5, 5, 5 }, { 0, 0, 0 }, 0 },
        { {}, {}, 0 },
    };
    for (const auto& c : cases) {
        std::vector<double> x = c.in;
        EXPECT_EQ(RemoveMean(x), c.peak);
        EXPECT_EQ(x, c.out);
    }
}

} // namespace
} // namespace qor
