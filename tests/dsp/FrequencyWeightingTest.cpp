/*
 * Checks FrequencyWeighting as a linear gain against both curves. The gain must be one at 1 kHz,
 * match tabulated decibel values within 0.1 dB after conversion by Decibels, and be exactly zero
 * for unknown kinds, negative frequencies, NaN and, on curve A, 0 Hz.
 */
#include "dsp/hearing/FrequencyWeighting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qor {
namespace {

double Decibels(double gain)
{
    // The factor is 20 because the gain is an amplitude ratio: 0.5 gives about -6.02 dB. A gain of
    // zero would give minus infinity, so the table keeps to frequencies above zero.
    return 20 * std::log10(gain);
}

TEST(FrequencyWeightingTest, BothCurvesAreOneAtOneKilohertz)
{
    EXPECT_NEAR(FrequencyWeighting(1000, kWeightingA), 1, 1e-6);
    EXPECT_NEAR(FrequencyWeighting(1000, kWeightingC), 1, 1e-6);
}

TEST(FrequencyWeightingTest, FollowsTheStandardCurves)
{
    // Values of the sound level meter standard, given to 0.1 dB at the exact band
    // frequencies (31.5 Hz is nominal for 10^1.5 Hz).
    struct Case {
        double f;
        int kind;
        double db;
    };
    const Case cases[] = {
        { 31.6228, kWeightingA, -39.4 },
        { 100, kWeightingA, -19.1 },
        { 10000, kWeightingA, -2.5 },
        { 31.6228, kWeightingC, -3.0 },
        { 100, kWeightingC, -0.3 },
        { 10000, kWeightingC, -4.4 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Decibels(FrequencyWeighting(c.f, c.kind)), c.db, 0.1) << c.f << " " << c.kind;
}

TEST(FrequencyWeightingTest, OtherKindsAndNegativeFrequenciesGiveZero)
{
    EXPECT_EQ(FrequencyWeighting(1000, 2), 0);
    EXPECT_EQ(FrequencyWeighting(1000, -1), 0);
    EXPECT_EQ(FrequencyWeighting(-1, kWeightingA), 0);
    EXPECT_EQ(FrequencyWeighting(std::nan(""), kWeightingC), 0);
    EXPECT_EQ(FrequencyWeighting(0, kWeightingA), 0);
}

} // namespace
} // namespace qor
