// The pole-zero model helpers: the fundamental from harmonic peaks, roots in polar form
// against numpy, the level response against scipy, and the envelope's modes and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/lpc/SpectralModels.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

// A level spectrum in dB with smooth harmonic peaks of f0 over a floor, bins 10 Hz apart.
std::vector<double> HarmonicLevels(double f0, int count, double binWidth = 10)
{
    std::vector<double> y(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double f = k * binWidth;
        double power = 1e-6;
        for (int h = 1; h * f0 < count * binWidth; ++h)
            power += std::exp(-0.5 * std::pow((f - h * f0) / 12.0, 2)) / h;
        y[k] = 10 * std::log10(power);
    }
    return y;
}

TEST(SpectralModels, FundamentalFromHarmonicPeaks)
{
    const std::vector<double> y = HarmonicLevels(200, 400);
    EXPECT_NEAR(EstimateF0FromPeaks(y.data(), 400, 10, 75, 4000, 5), 200, 0.5);
    // Asking for more peaks than there are gives 0.
    EXPECT_EQ(EstimateF0FromPeaks(y.data(), 400, 10, 75, 500, 5), 0);
    // Peaks closer than five bins: only the first counts.
    std::vector<double> close(100, 0.0);
    close[20] = 10;
    close[19] = close[21] = 5;
    close[24] = 10; // four bins on: the scan resumes at 25
    close[23] = close[25] = 5;
    EXPECT_EQ(EstimateF0FromPeaks(close.data(), 100, 10, 0, 1000, 2), 0);
    EXPECT_NEAR(EstimateF0FromPeaks(close.data(), 100, 10, 0, 1000, 1), 200, 1e-9);
}

TEST(SpectralModels, RootsInPolarForm)
{
    struct SCase {
        std::vector<double> c;
        std::vector<double> modulus, angle;
    };
    const SCase cases[] = {
        { { 1, -1 }, { 1 }, { 0 } },
        { { 1, 1 }, { 1 }, { 1 } },
        { { 1, 0, 1 }, { 1 }, { 0.5 } },
        { { 2 }, {}, {} },
    };
    for (const SCase& c : cases) {
        qorNumber roots;
        ASSERT_EQ(GetPolynomialRootsPolar(c.c.data(), static_cast<int>(c.c.size()), &roots),
            static_cast<int>(c.modulus.size()));
        for (std::size_t j = 0; j < c.modulus.size(); ++j) {
            EXPECT_NEAR(roots.GetValue(0, static_cast<int>(j)), c.modulus[j], 1e-12);
            EXPECT_NEAR(roots.GetValue(1, static_cast<int>(j)), c.angle[j], 1e-12);
        }
    }
    qorNumber none;
    EXPECT_EQ(GetPolynomialRootsPolar(nullptr, 0, &none), -1);
    // A quintic against numpy: one entry per real root and per pair, sorted by angle.
    const std::vector<double> c { 0.3, -1.1, 0.7, 2.0, -0.4, 1.0 };
    qorNumber roots;
    const int m = GetPolynomialRootsPolar(c.data(), 6, &roots);
    const std::vector<double> expected = test::PythonValues("r = np.roots([1.0, -0.4, 2.0, 0.7, -1.1, 0.3])\n"
                                                            "r = r[r.imag >= -1e-12]\n"
                                                            "a = np.sort(np.abs(np.angle(r)) / np.pi)\n"
                                                            "out([len(r)]); out(a)");
    ASSERT_FALSE(expected.empty()) << "numpy missing";
    ASSERT_EQ(m, static_cast<int>(expected[0]));
    for (int j = 0; j < m; ++j)
        EXPECT_NEAR(roots.GetValue(1, j), expected[1 + j], 1e-9) << j;
}

TEST(SpectralModels, ResponseInDbMatchesFreqz)
{
    const double b[] = { 1, 0.5 }, a[] = { 1, -0.9, 0.2 };
    std::vector<double> out(9);
    ASSERT_TRUE(ComputeResponseDb(b, 2, a, 3, out.data(), 9));
    const std::vector<double> expected
        = test::PythonValues("import scipy.signal as ss\n"
                             "w, h = ss.freqz([1, 0.5], [1, -0.9, 0.2], worN=np.linspace(0, np.pi, 9))\n"
                             "out(20 * np.log10(np.abs(h)))");
    ASSERT_EQ(expected.size(), 9u) << "scipy missing";
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-9) << i;
    EXPECT_FALSE(ComputeResponseDb(b, 2, a, 3, out.data(), 1));
}

TEST(SpectralModels, EnvelopeModesAndFailures)
{
    const std::vector<double> y = HarmonicLevels(200, 200);
    for (int mode = 0; mode < 3; ++mode) {
        std::vector<double> env(200, -999.0);
        ASSERT_TRUE(ComputeSpectralEnvelope(mode, y.data(), 200, 10, 200, env.data())) << mode;
        // The envelope runs through the harmonic peaks and never falls to the floor between them.
        for (int k = 40; k < 180; ++k) {
            EXPECT_TRUE(std::isfinite(env[k])) << mode << " " << k;
            EXPECT_GT(env[k], -20) << mode << " " << k;
        }
        EXPECT_NEAR(env[40], y[40], 1e-9) << mode; // a peak point
    }
    // Only the end points (spacing of two thirds of the width or more): quadratic and spline
    // envelopes cannot be formed and leave the output alone; linear joins the ends.
    std::vector<double> env(200, -999.0);
    EXPECT_FALSE(ComputeSpectralEnvelope(2, y.data(), 200, 10, 1400, env.data()));
    EXPECT_FALSE(ComputeSpectralEnvelope(1, y.data(), 200, 10, 1400, env.data()));
    EXPECT_EQ(env, std::vector<double>(200, -999.0));
    EXPECT_FALSE(ComputeSpectralEnvelope(3, y.data(), 200, 10, 200, env.data()));
    EXPECT_TRUE(ComputeSpectralEnvelope(0, y.data(), 200, 10, 1400, env.data()));
}

} // namespace
} // namespace qor
