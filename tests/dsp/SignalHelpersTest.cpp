// The signal helpers shared by atoms and built-ins: Levinson-Durbin against scipy's Toeplitz
// solver, the tube areas, the straight-line fit, the transform sizes and the loudness contours.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/fft/PowerOfTwo.h"
#include "dsp/hearing/LoudnessContours.h"
#include "dsp/lpc/LinearPrediction.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

TEST(SignalHelpers, LevinsonDurbinSolvesTheNormalEquations)
{
    std::vector<double> x(200);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.3 * i) + 0.5 * std::sin(1.1 * i + 0.2) + 0.1 * std::cos(2.7 * i * i);
    constexpr int M = 10;
    std::vector<double> a(M + 1), k(M);
    const double E = LevinsonDurbin(x.data(), a.data(), k.data(), 200, M);
    // The predictor x_n ~ sum p_j x_{n-j} solves R p = r; A(z) carries the opposite sign.
    const std::vector<double> expected
        = test::PythonValues("import scipy.linalg as sl\nx = " + test::NumpyVector(x)
            + "\nr = np.array([np.dot(x[:len(x)-l], x[l:]) for l in range(" + std::to_string(M + 1)
            + ")])\np = sl.solve_toeplitz(r[:-1], r[1:])\nout(p)\nout([r[0] - np.dot(p, r[1:])])");
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(M + 1)) << "numpy/scipy missing";
    EXPECT_EQ(a[0], 1);
    for (int j = 1; j <= M; ++j)
        EXPECT_NEAR(a[j], -expected[j - 1], 1e-8) << j;
    EXPECT_NEAR(E, expected[M], 1e-8 * expected[M] + 1e-12);
    // The first reflection coefficient is R1 / R0, and all lie inside the unit circle.
    EXPECT_GT(k[0], 0);
    for (double v : k)
        EXPECT_LT(std::fabs(v), 1);
    // A caller's work buffer gives the same result.
    std::vector<double> work(2 * M + 1), a2(M + 1), k2(M);
    EXPECT_EQ(LevinsonDurbin(x.data(), a2.data(), k2.data(), 200, M, work.data()), E);
    EXPECT_EQ(a2, a);
}

TEST(SignalHelpers, LevinsonDurbinOfSilenceIsFlatNotNaN)
{
    const std::vector<double> x(32, 0.0);
    std::vector<double> a(5, 7.0), k(4, 7.0);
    EXPECT_EQ(LevinsonDurbin(x.data(), a.data(), k.data(), 32, 4), 0);
    EXPECT_EQ(a, (std::vector<double> { 1, 0, 0, 0, 0 }));
    EXPECT_EQ(k, std::vector<double>(4, 0.0));
}

TEST(SignalHelpers, PowerOfTwoSizes)
{
    const int cases[][2]
        = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 2 }, { 1024, 10 }, { 1025, 11 }, { 1 << 30, 30 } };
    for (const auto& c : cases)
        EXPECT_EQ(Log2Ceil(c[0]), c[1]) << c[0];
    EXPECT_EQ(NextPowerOfTwo(1000), 1024);
}

TEST(SignalHelpers, ReflectionToAreaTable)
{
    struct SCase {
        std::vector<double> k;
        bool plain, normalise;
        std::vector<double> area;
    };
    // A_2 = 1; A_1 = (1 - 0.5) / 1.5 = 1/3; A_0 = A_1 (1 + 0.5) / (1 - 0.5) = 1.
    const SCase cases[] = {
        { { 0, 0, 0 }, true, false, { 1, 1, 1 } },
        { { 0, 0, 0 }, false, true, { 1, 1, 1 } },
        { { -0.5, 0.5 }, true, false, { 1, 1.0 / 3 } },
        { { -0.5, 0.5 }, false, false, { 1, std::sqrt(1.0 / 3) } },
        { { 0.5 }, true, true, { 1 } },
        { { 0.5, 0 }, true, true, { 1.0 / 3, 1 } },
    };
    for (const SCase& c : cases) {
        std::vector<double> area(c.k.size());
        ReflectionToArea(c.k.data(), static_cast<int>(c.k.size()), area.data(), c.plain, c.normalise);
        for (std::size_t i = 0; i < c.area.size(); ++i)
            EXPECT_NEAR(area[i], c.area[i], 1e-12) << i;
    }
    // Normalised areas peak at exactly 1.
    const std::vector<double> k { 0.3, -0.7, 0.2 };
    std::vector<double> area(3);
    ReflectionToArea(k.data(), 3, area.data(), true, true);
    EXPECT_EQ(*std::max_element(area.begin(), area.end()), 1.0);
    EXPECT_NEAR(area[2] / area[1], 0.3 / 1.7, 1e-12); // A_1 = A_2 (1 - k_1) / (1 + k_1)
}

TEST(SignalHelpers, FitLineTable)
{
    struct SCase {
        std::vector<double> x, y;
        bool ok;
        double slope, intercept;
    };
    const SCase cases[] = {
        { { 0, 1, 2 }, { 1, 3, 5 }, true, 2, 1 },
        { { 1, 2, 3, 4 }, { 2, 1, 4, 3 }, true, 0.6, 1 },
        { { 0.1, 0.1, 0.1 }, { 1, 2, 3 }, false, 0, 0 },
        { { 5 }, { 1 }, false, 0, 0 },
    };
    for (const SCase& c : cases) {
        double slope = -9, intercept = -9;
        ASSERT_EQ(FitLine(c.x.data(), c.y.data(), static_cast<int>(c.x.size()), slope, intercept), c.ok);
        if (c.ok) {
            EXPECT_NEAR(slope, c.slope, 1e-12);
            EXPECT_NEAR(intercept, c.intercept, 1e-12);
        } else {
            EXPECT_EQ(slope, -9);
        }
    }
}

TEST(SignalHelpers, LoudnessContoursKeepTheirQuotedLevels)
{
    const double* F = GetContourFrequencies();
    const double* T = GetContourTable();
    constexpr int N = kContourFrequencies;
    const double at1075[] = { 3.14, 9.58, 19.94, 29.77, 39.86, 50.15, 60.11, 70.04, 79.72, 90.05, 99.16,
        109.1, 118.5, 127.8, 137.3 };
    ASSERT_EQ(F[25], 1075.0);
    for (int j = 0; j < kContourCurves; ++j) {
        EXPECT_EQ(T[j * N + 25], at1075[j]) << j;
        EXPECT_EQ(T[j * N], 135 + j);
        EXPECT_EQ(T[j * N + N - 1], 135 + j);
        // Level at 1075 Hz on curve j is j * 10 phon.
        EXPECT_NEAR(LevelToPhon(1075, at1075[j]), 10.0 * j, 1e-9) << j;
    }
    EXPECT_EQ(T[2], 90.38);
    EXPECT_EQ(T[14 * N + 2], 148.9);
    ASSERT_EQ(F[31], 3461.0);
    EXPECT_EQ(T[31], -3.58);
    // Every curve lies above the one below it.
    for (int n = 2; n < N - 1; ++n)
        for (int j = 1; j < kContourCurves; ++j)
            EXPECT_GT(T[j * N + n], T[(j - 1) * N + n]) << n << " " << j;
}

TEST(SignalHelpers, LevelToPhonEdges)
{
    struct SCase {
        double f, level, phon;
    };
    const SCase cases[] = {
        { 1075, 39.86, 40 },
        { 1075, (39.86 + 50.15) / 2, 45 },
        { 1075, 3.14, 0 }, // at the 0-phon curve
        { 1075, -20, 0 },
        { 1075, 200, 140 },
        { 10, 60, 0 }, // below 12.15 Hz nothing is found
        { 11, 200, 0 },
        { 20000, 60, 0 },
        { 3461, -3.58, 0 },
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(LevelToPhon(c.f, c.level), c.phon, 1e-9) << c.f << " Hz " << c.level << " dB";
    // The ISO 226 contours around 1 kHz: 60 dB at 1 kHz is about 60 phon.
    EXPECT_NEAR(LevelToPhon(1000, 60), 60, 1.5);
    // Linear fraction on a linear grid.
    const double grid[] = { 0, 10 };
    const double curves[] = { 0, 0, 10, 20 };
    EXPECT_DOUBLE_EQ(InterpolateContours(5, 7.5, grid, 2, curves, 2, 100, 5, false), 100 + 5 * 7.5 / 15);
}

} // namespace
} // namespace qor
