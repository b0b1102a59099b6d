// CLpcSynthesizer: refused setups, the pulse train of a voiced frame, normalised gains, noise
// from an injected seed, a one-coefficient lattice against its closed form, a period too short
// to count, and silence after the last frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "eval/LpcSynthesizer.h"

namespace qor {
namespace {

TEST(LpcSynthesizer, RefusedSetups)
{
    const double k[] = { 0, 0, 0, 0 };
    EXPECT_FALSE(CLpcSynthesizer(0, 8000, 80, 100, 1).Setup(2, k, 1, nullptr, nullptr)); // order 1
    EXPECT_FALSE(CLpcSynthesizer(0, 8000, 1, 100, 1).Setup(2, k, 2, nullptr, nullptr)); // frame length 1
    EXPECT_FALSE(CLpcSynthesizer(0, 0, 80, 100, 1).Setup(2, k, 2, nullptr, nullptr)); // rate 0
    CLpcSynthesizer once(0, 8000, 80, 100, 1);
    EXPECT_TRUE(once.Setup(2, k, 2, nullptr, nullptr));
    EXPECT_FALSE(once.Setup(2, k, 2, nullptr, nullptr));
}

TEST(LpcSynthesizer, VoicedPeriodSumsToZero)
{
    // rate 8000, F0 100: periods of 80 samples, 1 then 79 times -1/79, times the gain 0.5
    std::vector<double> k(2 * 200, 0.0);
    CLpcSynthesizer s(0, 8000, 200, 100, 0.5);
    ASSERT_TRUE(s.Setup(2, k.data(), 2, nullptr, nullptr));
    std::vector<float> out(160);
    s.Generate(out.data(), 160);
    for (int p = 0; p < 2; ++p) {
        EXPECT_FLOAT_EQ(out[80 * p], 0.5f);
        for (int i = 1; i < 80; ++i)
            EXPECT_FLOAT_EQ(out[80 * p + i], float(-0.5 / 79)) << p << " " << i;
    }
}

TEST(LpcSynthesizer, NormalisedGainsAndSilenceAfterTheLastFrame)
{
    const double k[] = { 0, 0, 0, 0, 0, 0 };
    const double gains[] = { 2, 4, 1 };
    CLpcSynthesizer s(LPC_NORMALIZE_GAIN, 8000, 2, 100, 0.5);
    ASSERT_TRUE(s.Setup(3, k, 2, nullptr, gains));
    std::vector<float> ones(8, 1.0f), out(8);
    s.Filter(ones.data(), out.data(), 8);
    // each frame starts from its row's gain; the gain moves half-way in the frame's second sample
    const float expected[] = { 0.25f, 0.375f, 0.5f, 0.3125f, 0.125f, 0.125f, 0, 0 };
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

TEST(LpcSynthesizer, NoiseFromAnInjectedSeed)
{
    const double k[] = { 0, 0 };
    const double f0[] = { 0 };
    CLpcSynthesizer s(0, 8000, 50, 1, 1);
    s.SetSeedSource([] { return 65536u + 1234u; });
    ASSERT_TRUE(s.Setup(1, k, 2, f0, nullptr));
    std::vector<float> out(50);
    s.Generate(out.data(), 50);
    unsigned seed = 1234;
    for (int i = 0; i < 50; ++i) {
        seed = (seed * 25173 + 13849) % 65536;
        EXPECT_FLOAT_EQ(out[i], float((seed / 65536.0 - 0.5) / std::sqrt(3.0))) << i;
    }
}

TEST(LpcSynthesizer, OneCoefficientLatticeIsAFirstOrderAllPole)
{
    // N = 2 with k2 = 0: y[n] = x[n] - k1 y[n-1]
    const double k[] = { 0.6, 0 };
    CLpcSynthesizer s(0, 8000, 100, 0, 1);
    ASSERT_TRUE(s.Setup(1, k, 2, nullptr, nullptr));
    std::vector<float> x(10, 0.0f);
    x[0] = 1;
    s.Filter(x.data(), x.data(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(x[i], std::pow(-0.6, i), 1e-6) << i;
}

TEST(LpcSynthesizer, FundamentalAboveTwiceTheRateStillAdvances)
{
    const double k[] = { 0, 0 };
    CLpcSynthesizer s(0, 100, 10, 1000, 1);
    ASSERT_TRUE(s.Setup(1, k, 2, nullptr, nullptr));
    std::vector<float> out(20, 9.0f);
    s.Generate(out.data(), 20);
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(out[i], 1.0f) << i; // a pulse in every sample
    for (int i = 10; i < 20; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.0f) << i; // silence after the last frame
}

} // namespace
} // namespace qor
