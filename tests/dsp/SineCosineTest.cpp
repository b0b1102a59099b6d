// SineCosine against the library's sin and cos: within two units in the last place (of 1/16
// for smaller results), over octant edges and scales up to the limit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "dsp/spectra/SineCosine.h"

namespace qor {
namespace {

// The error of got against expected in units in the last place of expected; results below
// 1/16 count as 1/16 (a reduced argument near a multiple of pi carries the rounding of pi's
// last part, a few units of 2^-56).
double Ulps(double got, double expected)
{
    const double scale = std::max(std::fabs(expected), 1.0 / 16);
    return std::fabs(got - expected)
        / (std::ldexp(1.0, std::ilogb(scale)) * std::numeric_limits<double>::epsilon());
}

TEST(SineCosineTest, SignedZerosAndOctantEdges)
{
    double s = 1, c = 0;
    SineCosine(0.0, s, c);
    EXPECT_EQ(s, 0.0);
    EXPECT_FALSE(std::signbit(s));
    EXPECT_EQ(c, 1.0);
    SineCosine(-0.0, s, c);
    EXPECT_TRUE(std::signbit(s));
    EXPECT_EQ(c, 1.0);
    // Multiples of pi/4 and their neighbours, where the octant changes.
    for (int k = -64; k <= 64; ++k) {
        const double edge = k * std::numbers::pi / 4;
        for (const double x : { edge, std::nextafter(edge, -10.0), std::nextafter(edge, 10.0) }) {
            SineCosine(x, s, c);
            EXPECT_NEAR(s, std::sin(x), 2.3e-16) << x;
            EXPECT_NEAR(c, std::cos(x), 2.3e-16) << x;
        }
    }
}

TEST(SineCosineTest, WithinTwoUlpsUpToTheLimit)
{
    struct Range {
        double limit; // arguments uniform in [-limit, limit]
        double ulps; // allowed
    };
    const Range ranges[]
        = { { 1e-6, 1 }, { 1, 2 }, { 8 * std::numbers::pi, 2 }, { 1000, 2 }, { kSineCosineLimit, 2 } };
    std::mt19937_64 generator(11);
    for (const Range& r : ranges) {
        std::uniform_real_distribution<double> argument(-r.limit, r.limit);
        double worstSine = 0, worstCosine = 0;
        for (int i = 0; i < 100000; ++i) {
            const double x = argument(generator);
            double s = 0, c = 0;
            SineCosine(x, s, c);
            // Results near zero are judged against 1 ulp of the argument's reduction.
            worstSine = std::max(worstSine, Ulps(s, std::sin(x)));
            worstCosine = std::max(worstCosine, Ulps(c, std::cos(x)));
        }
        EXPECT_LE(worstSine, r.ulps) << "up to " << r.limit;
        EXPECT_LE(worstCosine, r.ulps) << "up to " << r.limit;
    }
    EXPECT_TRUE(SineCosineInRange(kSineCosineLimit));
    EXPECT_FALSE(SineCosineInRange(std::nextafter(kSineCosineLimit, 2 * kSineCosineLimit)));
    EXPECT_FALSE(SineCosineInRange(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(SineCosineInRange(-std::numeric_limits<double>::infinity()));
}

} // namespace
} // namespace qor
