// The vectorised per-bin kernels against the library: logarithms over the whole normal range
// and at the edges (floor, zero, subnormal, infinity, NaN), levels in dB, powers and phases,
// windowed frames, for lengths that leave vector tails.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "dsp/spectra/SpectrumBins.h"
#include "dsp/spectra/SpectrumKernels.h"

namespace qor {
namespace {

// Runs each kernel over inputs it can check independently, taking the expected value from
// std::log, std::log10, std::atan2 or a plain product. BinLog is measured alone first, then the
// array kernels PowerToLevel, PowerAndPhase, PackedLevels and WindowFrame are run at several
// lengths and compared element by element. Random inputs come from fixed seeds, so a failure
// repeats on the next run with the same library. kEps, which is 2^-52, scales the relative bounds
// for logarithms, powers and phases.
constexpr double kEps = std::numeric_limits<double>::epsilon();

TEST(SpectrumBinsTest, LogWithinTwoUlpsOverTheNormalRange)
{
    std::mt19937_64 generator(11);
    std::uniform_real_distribution<double> mantissa(0.5, 1);
    // A mantissa from 0.5 with exponent -1021 gives 2^-1022, the smallest normal double, and one
    // below 1 with exponent 1024 stays below 2^1024, so no draw is subnormal or infinite.
    std::uniform_int_distribution<int> exponent(-1021, 1024);
    double worst = 0;
    // For the values near 1, i % 40 is one of 0, 4, ... 36, so their distance from 1 shrinks from
    // at most 0.25 to at most 2^-38.
    for (int i = 0; i < 300000; ++i) {
        // every fourth value close to 1, where the logarithm is small
        const double x = i % 4 == 0 ? 1 + std::ldexp(mantissa(generator) - 0.75, -(i % 40))
                                    : std::ldexp(mantissa(generator), exponent(generator));
        const double expected = std::log(x);
        // A relative error cannot be formed against zero, so here the result must be exactly 0.
        if (expected == 0) {
            EXPECT_EQ(BinLog(x), 0.0) << x;
            continue;
        }
        worst = std::max(worst, std::fabs(BinLog(x) - expected) / std::fabs(expected));
    }
    EXPECT_LT(worst, 2 * kEps);
    EXPECT_EQ(BinLog(1.0), 0.0);
    // These are -1022 ln 2 and just under 1024 ln 2. Doubles of this size lie about 1.1e-13 apart,
    // so the bound allows some nine steps.
    EXPECT_NEAR(BinLog(std::numeric_limits<double>::min()), -708.39641853226410622, 1e-12);
    EXPECT_NEAR(BinLog(std::numeric_limits<double>::max()), 709.78271289338399678, 1e-12);
    EXPECT_EQ(BinLog(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(BinLog(std::nan(""))));
}

TEST(SpectrumBinsTest, LevelsAsTenLog10WithFloorAndOffset)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double floorLevel = 10 * std::log10(kSmallestPower);
    // The odd lengths leave a remainder for any even vector width, and 0 checks that an empty
    // array is accepted.
    for (const int n : { 0, 1, 3, 8, 257, 1025 }) {
        std::vector<double> v(static_cast<std::size_t>(n));
        std::mt19937_64 generator(static_cast<unsigned>(n));
        std::uniform_real_distribution<double> unit(0, 1);
        // Powers are spread evenly in their exponent from 1e-20 to 1e20, that is -200 to 200 dB.
        // The expected value below applies no floor, so this range must stay above kSmallestPower.
        for (double& x : v)
            x = std::pow(10.0, 40 * unit(generator) - 20);
        // PowerToLevel overwrites its argument, so the powers are kept for the comparison.
        const std::vector<double> input = v;
        PowerToLevel(v.data(), n, 3.5);
        for (int k = 0; k < n; ++k) {
            const double expected = 10 * std::log10(input[k]) + 3.5;
            // The bound is absolute below 1 dB, because the offset can nearly cancel the logarithm
            // there, and relative above it: 2e-11 at 200 dB.
            EXPECT_NEAR(v[k], expected, 1e-13 * std::max(1.0, std::fabs(expected))) << n << " " << k;
        }
    }
    // The edges, at every place of a vector and in the tail.
    const double edges[] = { 0.0, -1.0, 1e-320, kSmallestPower, 1.0, 100.0, inf, std::nan("") };
    // Entry k is the level expected for edges[k]; everything up to and including kSmallestPower,
    // negative powers too, lands on the floor.
    const double levels[] = { floorLevel, floorLevel, floorLevel, floorLevel, 0.0, 20.0, inf, std::nan("") };
    std::vector<double> v(std::begin(edges), std::end(edges));
    // Dropping the last NaN gives 8 + 7 = 15 values, an odd count that leaves a tail while k % 8
    // still finds the expected level.
    v.insert(v.end(), std::begin(edges), std::end(edges) - 1);
    PowerToLevel(v.data(), static_cast<int>(v.size()), 0);
    for (std::size_t k = 0; k < v.size(); ++k) {
        const double expected = levels[k % 8];
        // NaN equals nothing and infinity minus infinity is NaN, so neither can go through
        // EXPECT_NEAR.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(v[k])) << k;
        else if (std::isinf(expected))
            EXPECT_EQ(v[k], expected) << k;
        else
            EXPECT_NEAR(v[k], expected, 1e-13 * std::max(1.0, std::fabs(expected))) << k;
    }
}

TEST(SpectrumBinsTest, PowerAndPhaseOfPackedBins)
{
    for (const int n : { 1, 2, 5, 257 }) {
        std::vector<double> packed(static_cast<std::size_t>(2 * n));
        std::mt19937_64 generator(static_cast<unsigned>(n + 100));
        std::uniform_real_distribution<double> unit(-1, 1);
        for (double& x : packed)
            x = unit(generator);
        packed[0] = -2; // on the negative real axis
        // The sign of this zero decides the phase: +0.0 gives +pi, -0.0 would give -pi.
        packed[1] = 0.0;
        std::vector<double> power(static_cast<std::size_t>(n)), phase(static_cast<std::size_t>(n)),
            powerOnly(static_cast<std::size_t>(n), -1);
        PowerAndPhase(packed.data(), n, power.data(), phase.data());
        // A null phase pointer asks for powers alone. They must equal those of the full call, and
        // the initial -1, which no power can be, exposes a bin left unwritten.
        PowerAndPhase(packed.data(), n, powerOnly.data(), nullptr);
        for (int k = 0; k < n; ++k) {
            const double a = packed[2 * k], b = packed[2 * k + 1];
            EXPECT_NEAR(power[k], a * a + b * b, 2 * kEps * (a * a + b * b)) << k;
            EXPECT_EQ(powerOnly[k], power[k]) << k;
            EXPECT_NEAR(phase[k], std::atan2(b, a), 2 * kEps * std::fabs(std::atan2(b, a))) << k;
        }
        EXPECT_EQ(phase[0], std::atan2(0.0, -2.0));
        // The levels of the bins in one pass: those of their powers.
        std::vector<double> levels(static_cast<std::size_t>(n));
        // Bin 0 has power 4, so its level is 6.02 - 3 = 3.02 dB.
        PackedLevels(packed.data(), n, levels.data(), -3);
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(levels[k], 10 * std::log10(power[k]) - 3, 1e-13 * std::max(1.0, std::fabs(levels[k])))
                << k;
    }
}

TEST(SpectrumBinsTest, WindowedFrameIsEachProductBitForBit)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (const int n : { 0, 1, 3, 7, 8, 9, 31, 400, 1023 }) {
        // One element more than the frame, so that out[n] can serve as a guard, even for n = 0.
        std::vector<double> x(static_cast<std::size_t>(n) + 1), w(x.size());
        std::mt19937_64 generator(static_cast<unsigned>(n + 7));
        std::uniform_real_distribution<double> unit(-1, 1);
        for (std::size_t i = 0; i < x.size(); ++i) {
            x[i] = std::ldexp(unit(generator), static_cast<int>(i % 60) - 30);
            w[i] = unit(generator);
        }
        // Subnormal products, signed zeros, infinity and NaN where the frame has room for them.
        const double edges[][2] = { { 1e-300, 1e-20 }, { -0.0, 2.0 }, { inf, -0.5 }, { std::nan(""), 1.0 } };
        // The edges fill the frame from its end backwards, so n = 1 gets only the subnormal
        // product 1e-320 and n = 3 gets all but the NaN.
        for (std::size_t e = 0; e < std::size(edges) && e < static_cast<std::size_t>(n); ++e) {
            x[static_cast<std::size_t>(n) - 1 - e] = edges[e][0];
            w[static_cast<std::size_t>(n) - 1 - e] = edges[e][1];
        }
        std::vector<double> out(x.size(), 42.0);
        WindowFrame(x.data(), w.data(), n, out.data());
        for (int i = 0; i < n; ++i) {
            const double expected = x[static_cast<std::size_t>(i)] * w[static_cast<std::size_t>(i)];
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(out[static_cast<std::size_t>(i)])) << n << " " << i;
            else
                EXPECT_EQ(std::bit_cast<std::uint64_t>(out[static_cast<std::size_t>(i)]),
                    std::bit_cast<std::uint64_t>(expected))
                    << n << " " << i;
        }
        EXPECT_EQ(out[static_cast<std::size_t>(n)], 42.0) << "nothing written past " << n;
    }
}

} // namespace
} // namespace qor
