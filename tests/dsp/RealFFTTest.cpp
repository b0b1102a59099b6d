// CRealFFT against closed forms: unusable lengths, an impulse, a constant with and without a
// scale, round trips for a power of two and for other even lengths, and the helpers of the
// signal routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/fft/RealFFT.h"

namespace qor {
namespace {

TEST(RealFFT, OddShortAndNegativeLengthsAreUnusable)
{
    for (int n : { 7, 9, 0, -2, 6 }) {
        CRealFFT fft(n);
        EXPECT_FALSE(fft.IsUsable()) << n;
        EXPECT_EQ(fft.GetLength(), 0) << n;
        std::vector<double> data { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
        const std::vector<double> before = data;
        fft.Forward(data.data());
        fft.Inverse(data.data(), data.data());
        EXPECT_EQ(data, before) << n;
    }
    EXPECT_TRUE(CRealFFT(8).IsPowerOfTwoLength());
    EXPECT_FALSE(CRealFFT(10).IsPowerOfTwoLength());
    EXPECT_TRUE(CRealFFT(10).IsUsable());
}

TEST(RealFFT, ImpulseAndConstant)
{
    std::vector<double> impulse(10, 0.0);
    impulse[0] = 1;
    CRealFFT(8).Forward(impulse.data());
    for (int k = 0; k < 5; ++k) {
        EXPECT_DOUBLE_EQ(impulse[2 * k], 1) << k;
        EXPECT_DOUBLE_EQ(impulse[2 * k + 1], 0) << k;
    }
    for (double scale : { 1.0, 0.5 }) {
        std::vector<double> ones(18, 1.0);
        CRealFFT(16, scale).Forward(ones.data());
        EXPECT_DOUBLE_EQ(ones[0], 16 * scale);
        for (int i = 1; i < 18; ++i)
            EXPECT_NEAR(ones[i], 0, 1e-15) << i;
    }
}

TEST(RealFFT, RoundTripsAndTheKnownBinOfACosine)
{
    for (int n : { 16, 12, 10, 1000 }) {
        std::vector<double> x(static_cast<std::size_t>(n) + 2);
        for (int t = 0; t < n; ++t)
            x[t] = std::cos(2 * M_PI * 3 * t / n) + 0.25 * t / n;
        const std::vector<double> original(x.begin(), x.begin() + n);
        CRealFFT fft(n);
        fft.Forward(x.data());
        EXPECT_EQ(x[1], 0);
        EXPECT_EQ(x[n + 1], 0);
        std::vector<double> back(static_cast<std::size_t>(n));
        fft.Inverse(x.data(), back.data());
        for (int t = 0; t < n; ++t)
            EXPECT_NEAR(back[t], original[t], 1e-13) << n << " " << t;
    }
}

TEST(RealFFT, ACosineFillsItsBin)
{
    // Adaptive and estimated requests alike.
    for (EFFTWPlanning planning : { EFFTWPlanning::Adaptive, EFFTWPlanning::Estimated })
        for (int n : { 16, 12, 10, 1024 }) {
            std::vector<double> x(static_cast<std::size_t>(n) + 2);
            for (int t = 0; t < n; ++t)
                x[t] = std::cos(2 * M_PI * 3 * t / n);
            CRealFFT(n, 1, planning).Forward(x.data());
            // Rounding grows with the length: 1e-13 up to 16 points.
            const double tolerance = 1e-13 * std::max(1, n / 16);
            for (int k = 0; k <= n / 2; ++k) {
                EXPECT_NEAR(x[2 * k], k == 3 ? n / 2.0 : 0.0, tolerance) << n << " bin " << k;
                EXPECT_NEAR(x[2 * k + 1], 0, tolerance) << n << " bin " << k;
            }
        }
}

TEST(RealFFT, SignalHelpersScaleAsTheirCallersExpect)
{
    std::vector<double> x { 1, 2, 3, 4, 5, 6, 7, 8, 0, 0 };
    const std::vector<double> original(x.begin(), x.begin() + 8);
    ASSERT_TRUE(ForwardRealFFT(x.data(), 8, 1));
    std::vector<double> y = x;
    ASSERT_TRUE(InverseRealFFT(x.data(), 8, 1));
    ASSERT_TRUE(InverseRealFFT(y.data(), 8, 8));
    for (int t = 0; t < 8; ++t) {
        EXPECT_NEAR(x[t], original[t], 1e-14);
        EXPECT_NEAR(y[t], 8 * original[t], 1e-13);
    }
    EXPECT_FALSE(ForwardRealFFT(x.data(), 12, 1));
}

// The in-place buffers: the transform of the samples built in the object's storage is the
// cosine's closed form (bin 3 holds n/2), and its plain inverse is n times the samples.
TEST(RealFFT, BuffersTransformInPlace)
{
    EXPECT_EQ(CRealFFT(7).SampleBuffer(), nullptr);
    EXPECT_EQ(CRealFFT(7).ForwardBuffer(), nullptr);
    EXPECT_EQ(CRealFFT(7).SpectrumBuffer(), nullptr);
    EXPECT_EQ(CRealFFT(7).InverseBuffer(), nullptr);
    for (int n : { 16, 12 }) {
        CRealFFT fft(n, 0.5); // the scale is not applied to the buffers
        double* x = fft.SampleBuffer();
        for (int t = 0; t < n; ++t)
            x[t] = std::cos(2 * M_PI * 3 * t / n);
        const double* bins = fft.ForwardBuffer();
        for (int k = 0; k <= n / 2; ++k) {
            EXPECT_NEAR(bins[2 * k], k == 3 ? n / 2.0 : 0.0, 1e-12) << n << " bin " << k;
            EXPECT_NEAR(bins[2 * k + 1], 0.0, 1e-12) << n << " bin " << k;
        }
        EXPECT_EQ(bins[1], 0);
        EXPECT_EQ(bins[n + 1], 0);
        double* spectrum = fft.SpectrumBuffer();
        std::fill(spectrum, spectrum + n + 2, 0.0);
        spectrum[6] = n / 2.0; // bin 3, real
        const double* back = fft.InverseBuffer();
        for (int t = 0; t < n; ++t)
            EXPECT_NEAR(back[t], n * std::cos(2 * M_PI * 3 * t / n), 1e-12) << n << " sample " << t;
    }
}

} // namespace
} // namespace qor
