// The pulse analysis on a pulse train made here, its pulse times known by construction: every
// pulse of a voiced stretch found within one sample, the stretch's ends marked, a one-frame
// stretch a lone pulse; the parabola vertex against parabolas of known vertex.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/pitch/PulseAnalysis.h"

namespace qor {
namespace {

constexpr int kRate = 8000;

// Pulses from sample 300 with periods cycling 100, 104, 108 samples; each a decaying resonance
// whose largest magnitude lies at the pulse.
struct STrain {
    std::vector<double> signal = std::vector<double>(kRate, 0.0);
    std::vector<long> pulses;
    STrain()
    {
        const int periods[] = { 100, 104, 108 };
        for (long p = 300, k = 0; p < 7600; p += periods[k % 3], ++k) {
            pulses.push_back(p);
            for (int n = 0; n < 40; ++n)
                signal[p + n] += 0.5 * std::pow(0.7, n) * std::cos(0.2 * std::numbers::pi * n);
        }
    }
};

// A track of 101 frames 10 ms apart, voiced (at the train's mean F0) from frame first to last.
void Track(int first, int last, std::vector<double>& f0, std::vector<long>& positions)
{
    for (int i = 0; i <= 100; ++i) {
        f0.push_back(i >= first && i <= last ? kRate / 104.0 : 0.0);
        positions.push_back(static_cast<long>(i * 0.01 * kRate + 0.5));
    }
}

TEST(PulseAnalysisTest, FindsEveryPulseOfAStretchAndMarksItsEnds)
{
    const STrain train;
    std::vector<double> f0;
    std::vector<long> positions;
    Track(5, 90, f0, positions); // samples 400 ... 7200
    CPulseAnalysis analysis(train.signal, f0, positions, { kRate, 0.1, 0.1, 10 });
    std::vector<SPulse> found;
    ASSERT_EQ(analysis.Run(found), EPulseResult::kDone);
    std::sort(
        found.begin(), found.end(), [](const SPulse& a, const SPulse& b) { return a.position < b.position; });
    std::vector<long> expected;
    for (long p : train.pulses)
        if (p >= 400 && p <= 7200)
            expected.push_back(p);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_LE(std::fabs(found[i].position - static_cast<double>(expected[i])), 1.0) << i;
        const int marker = i == 0 ? kPulseFirst : i + 1 == found.size() ? kPulseLast : kPulseInner;
        EXPECT_EQ(found[i].marker, marker) << i;
    }
}

TEST(PulseAnalysisTest, OneVoicedFrameGivesALonePulseAtTheStrongestExtremum)
{
    const STrain train;
    std::vector<double> f0;
    std::vector<long> positions;
    Track(50, 50, f0, positions); // sample 4000
    CPulseAnalysis analysis(train.signal, f0, positions, { kRate, 0.1, 0.1, 10 });
    std::vector<SPulse> found;
    ASSERT_EQ(analysis.Run(found), EPulseResult::kDone);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].marker, kPulseAlone);
    // The largest magnitude within half a period of 104 samples around 4000 is a pulse.
    const auto near = std::find_if(train.pulses.begin(), train.pulses.end(),
        [&](long p) { return std::fabs(found[0].position - static_cast<double>(p)) <= 1.0; });
    ASSERT_NE(near, train.pulses.end()) << found[0].position;
    EXPECT_LE(std::fabs(static_cast<double>(*near) - 4000), 52.0);
    EXPECT_NEAR(found[0].amplitude, 0.5, 1e-12);
}

TEST(PulseAnalysisTest, UnvoicedTrackGivesNoPulse)
{
    const STrain train;
    std::vector<double> f0;
    std::vector<long> positions;
    Track(1, 0, f0, positions);
    CPulseAnalysis analysis(train.signal, f0, positions, { kRate, 0.1, 0.1, 10 });
    std::vector<SPulse> found;
    EXPECT_EQ(analysis.Run(found), EPulseResult::kDone);
    EXPECT_TRUE(found.empty());
}

TEST(PulseAnalysisTest, ParabolaVertexOfKnownParabolas)
{
    // y = g (x - x0)^2 + c sampled at -1, 0, 1.
    const struct {
        double g, x0, c;
    } cases[] = { { 2, 0.3, 1 }, { -1, -0.25, 0.5 }, { 0.5, 0.0, -2 }, { -3, 0.5, 0 } };
    for (const auto& k : cases) {
        const auto y = [&](double x) { return k.g * (x - k.x0) * (x - k.x0) + k.c; };
        double offset = 9, value = 9;
        ParabolaVertex(y(-1), y(0), y(1), offset, value);
        EXPECT_NEAR(offset, k.x0, 1e-12) << k.g << " " << k.x0;
        EXPECT_NEAR(value, k.c, 1e-12) << k.g << " " << k.x0;
    }
    double offset = 9, value = 9;
    ParabolaVertex(3, 3, 3, offset, value); // flat: the middle sample
    EXPECT_EQ(offset, 0.0);
    EXPECT_EQ(value, 3.0);
}

} // namespace
} // namespace qor
