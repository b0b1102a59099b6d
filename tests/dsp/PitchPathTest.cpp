// The pieces the autocorrelation pitch trackers share: the frame autocorrelation against
// direct sums, the vector helpers against the scalar loops they stand for (every length up to
// a few vectors, so that the tails count), and the path through hand-made frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "dsp/pitch/PitchPath.h"

namespace qor {
namespace {

TEST(FrameAutocorrelation, EqualsTheDirectSumsFrameAfterFrame)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-1, 1);
    for (const auto& [width, lags] : { std::pair { 2, 1 }, { 37, 20 }, { 640, 320 }, { 100, 100 } }) {
        CFrameAutocorrelation correlation;
        ASSERT_TRUE(correlation.Init(width, lags)) << width;
        for (int frame = 0; frame < 3; ++frame) {
            std::vector<double> x(static_cast<std::size_t>(width));
            for (double& v : x)
                v = value(random);
            std::copy(x.begin(), x.end(), correlation.Frame());
            const double* r = correlation.Compute();
            for (int k = 0; k < lags; ++k) {
                double sum = 0;
                for (int t = 0; t + k < width; ++t)
                    sum += x[t] * x[t + k];
                ASSERT_NEAR(r[k], sum, 1e-12 * width) << width << " lag " << k << " frame " << frame;
            }
        }
    }
    CFrameAutocorrelation refused;
    EXPECT_FALSE(refused.Init(1, 1));
    EXPECT_FALSE(refused.Init(10, 11));
    EXPECT_FALSE(refused.Init(10, 0));
}

TEST(PitchVectorHelpers, GiveTheScalarLoopsValuesAtEveryLength)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(-3, 3);
    for (int n = 0; n <= 13; ++n) {
        std::vector<double> r(static_cast<std::size_t>(n) + 1), by(r.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            r[i] = value(random);
            by[i] = 0.1 + std::fabs(value(random));
        }
        const double guard = r[static_cast<std::size_t>(n)];
        std::vector<double> once = r, twice = r;
        DivideByProducts(once.data(), 0.7, by.data(), n);
        DivideTwice(twice.data(), 0.7, by.data(), n);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(once[k], r[k] / (0.7 * by[k])) << n << " " << k;
            EXPECT_EQ(twice[k], r[k] / 0.7 / by[k]) << n << " " << k;
        }
        EXPECT_EQ(once[static_cast<std::size_t>(n)], guard) << "wrote past n";
        EXPECT_EQ(twice[static_cast<std::size_t>(n)], guard) << "wrote past n";
        for (int from = 0; from <= n; ++from) {
            double largest = 0;
            for (int j = from; j < n; ++j)
                largest = std::max(largest, std::fabs(r[j]));
            EXPECT_EQ(LargestMagnitude(r.data(), from, n), largest) << from << " " << n;
        }
    }
    const double x[] = { 1, -5, 2 };
    EXPECT_EQ(LargestMagnitude(x, 2, 1), 0) << "an empty range";
}

TEST(BestPitchPath, TakesTheCheapestPathAndReportsUnvoicedSlotsAsZero)
{
    // Frame 1 offers 200 Hz (strong) and 100 Hz (a little stronger): the octave jump from 200 Hz
    // in frames 0 and 2 costs more than the difference, so the path stays at 200 Hz. The path
    // ends in the last frame's strongest slot, above fmax: unvoiced, so 0.
    const auto slot = [](double f, double s) { return SPitchSlot { f, s, 0 }; };
    const std::vector<PitchFrame> frames {
        { slot(0, 0.1), slot(200, 0.9) },
        { slot(0, 0.1), slot(200, 0.8), slot(100, 0.85) },
        { slot(0, 0.1), slot(200, 0.9) },
        { slot(0, 0.5), slot(900, 0.99) },
    };
    const std::vector<double> path = BestPitchPath(frames, { 500, 0.35, 0.14 });
    EXPECT_EQ(path, (std::vector<double> { 200, 200, 200, 0 }));
    EXPECT_TRUE(BestPitchPath({}, { 500, 0.35, 0.14 }).empty());
}

} // namespace
} // namespace qor
