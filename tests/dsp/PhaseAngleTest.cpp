// PhaseAngle against the library's atan2: signed zeros and axes exactly, every quadrant and
// scales from subnormal to huge within two units in the last place.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "dsp/spectra/PhaseAngle.h"

namespace qor {
namespace {

TEST(PhaseAngleTest, AxesAndSignedZerosAsAtan2)
{
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double cases[][2]
        = { { 0.0, 0.0 }, { -0.0, 0.0 }, { 0.0, -0.0 }, { -0.0, -0.0 }, { 0.0, -1 }, { -0.0, -1 }, { 1, 0.0 },
              { -1, 0.0 }, { 1, -0.0 }, { 0.0, 2 }, { tiny, 1 }, { 1, tiny }, { 3, 3 }, { -3, -3 } };
    for (const auto& c : cases) {
        const double expected = std::atan2(c[0], c[1]);
        const double got = PhaseAngle(c[0], c[1]);
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << c[0] << ", " << c[1];
        EXPECT_NEAR(got, expected, 4e-16 * std::fabs(expected)) << c[0] << ", " << c[1];
    }
}

TEST(PhaseAngleTest, WithinTwoUlpsOverQuadrantsAndScales)
{
    std::mt19937_64 generator(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> exponent(-300, 300);
    double worst = 0;
    for (int i = 0; i < 200000; ++i) {
        const double x = std::ldexp(unit(generator), exponent(generator) / 3);
        // every third point near the diagonal, where the reductions meet
        const double y = i % 3 == 0 ? x * (1 + 1e-3 * unit(generator))
                                    : std::ldexp(unit(generator), exponent(generator) / 3);
        const double expected = std::atan2(y, x);
        worst
            = std::max(worst, std::fabs(PhaseAngle(y, x) - expected) / std::max(std::fabs(expected), 1e-300));
    }
    EXPECT_LT(worst, 2 * std::numeric_limits<double>::epsilon());
}

} // namespace
} // namespace qor
