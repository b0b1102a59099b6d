// The orthonormal DCT-II and its inverse against scipy.fft.dct/idct(norm="ortho") and against
// the defining sums evaluated directly in long double.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/fft/OrthonormalDct.h"

namespace qor {
namespace {

// y[k] = c(k) sum x[i] cos(pi (2i + 1) k / 2n), or its transpose (the inverse) when inverse.
std::vector<double> DirectDct(const std::vector<double>& x, bool inverse)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> y(x.size());
    for (int k = 0; k < n; ++k) {
        long double sum = 0;
        for (int i = 0; i < n; ++i) {
            // Swapping the two indices transposes the matrix, and for an orthonormal matrix the
            // transpose is the inverse. The cosine index stays in row either way, so the scale and
            // the angle below need no second formula.
            const int row = inverse ? i : k, col = inverse ? k : i;
            // Row 0 is constant and needs the smaller factor to have unit length. For n = 2, row 0
            // is 0.7071, 0.7071 and row 1 is cos(pi / 4), cos(3 pi / 4) times 1.
            const long double scale = row == 0 ? std::sqrt(1.0L / n) : std::sqrt(2.0L / n);
            sum += scale * x[i] * std::cos(std::numbers::pi_v<long double> * (2 * col + 1) * row / (2 * n));
        }
        y[k] = static_cast<double>(sum);
    }
    return y;
}

TEST(OrthonormalDctTest, MatchesScipyOrtho)
{
    // scipy.fft.dct(x, type=2, norm="ortho") and scipy.fft.idct(x, type=2, norm="ortho").
    const std::vector<double> x { 1.0, -2.0, 3.5, 0.25, 4.0, -1.0, 2.0 };
    const std::vector<double> forward { 2.9292246658215118, -1.0549877020730418, -1.5452134780275335,
        0.07457455256785606, 1.6861346074932233, 0.08024702227463532, 4.834915536995303 };
    const std::vector<double> inverse { 2.4647992719099134, -2.1713003585983013, -1.3130996294698747,
        -0.42381925272804594, 0.7109562826947953, -1.4259558062102413, 4.804170803466345 };
    COrthonormalDct dct;
    ASSERT_TRUE(dct.Init(7));
    std::vector<double> y(7);
    dct.Forward(x, y);
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(y[k], forward[k], 1e-14) << k;
    // The inverse is fed x rather than y, so it is checked against its own reference values and an
    // error in Forward cannot cancel out here.
    dct.Inverse(x, y);
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(y[k], inverse[k], 1e-14) << k;
}

TEST(OrthonormalDctTest, DefiningSumsAndRoundTripOverLengths)
{
    // A fixed seed repeats the same inputs on each run, so a failure can be reproduced.
    std::mt19937 random(64);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (const int n : { 1, 2, 3, 8, 31, 64, 100 }) {
        std::vector<double> x(static_cast<std::size_t>(n));
        for (double& v : x)
            v = uniform(random);
        COrthonormalDct dct(n);
        ASSERT_TRUE(dct.IsUsable()) << n;
        EXPECT_EQ(dct.GetLength(), n);
        // Rounding error grows with the number of terms, so the bound does too: 2e-15 for n = 1
        // and 1.01e-13 for n = 100.
        const double tolerance = 1e-15 * n + 1e-15;
        std::vector<double> y(x.size()), back(x.size());
        dct.Forward(x, y);
        const auto forward = DirectDct(x, false);
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(y[k], forward[k], tolerance) << n << " " << k;
        dct.Inverse(x, back);
        const auto inverse = DirectDct(x, true);
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(back[k], inverse[k], tolerance) << n << " " << k;
        // In place, there and back.
        std::vector<double> z = x;
        // Input and output are the same buffer, so this fails if either direction overwrites
        // values it has yet to read.
        dct.Forward(z, z);
        dct.Inverse(z, z);
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(z[k], x[k], tolerance) << n << " " << k;
    }
}

TEST(OrthonormalDctTest, RefusesLengthsBelowOne)
{
    // A refused length must not be stored: the length reads 0 even after Init(-64).
    for (const int n : { 0, -1, -64 }) {
        COrthonormalDct dct;
        EXPECT_FALSE(dct.Init(n)) << n;
        EXPECT_FALSE(dct.IsUsable()) << n;
        EXPECT_EQ(dct.GetLength(), 0);
    }
}

} // namespace
} // namespace qor
