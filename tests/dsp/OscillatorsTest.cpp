// The shared oscillator kernels against closed forms and scipy.signal: a phase advanced step by
// step gives the samples of sin(2 pi f n), a bank gives the sum of its partials, the soft
// rectangle has the square's duty cycle and its two-sample edges, the triangle is
// scipy.signal.sawtooth with the peak as its width, the ramp is (n mod N)^p / N^p.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/generators/Oscillators.h"

namespace qor {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

TEST(OscillatorsTest, AdvancedPhaseGivesTheSinesSamples)
{
    // f in cycles per sample: slow, irrational-ish, near Nyquist.
    for (double f : { 0.001, 0.1234567, 0.49 }) {
        double phase = 0.25;
        for (int n = 1; n <= 2000; ++n) {
            phase = AdvancePhase(phase, kTwoPi * f, kTwoPi);
            ASSERT_GE(phase, 0.0) << f;
            ASSERT_LT(phase, kTwoPi) << f;
            ASSERT_NEAR(std::sin(phase), std::sin(0.25 + kTwoPi * f * n), 1e-10) << "f " << f << " n " << n;
        }
    }
    // A step in samples wraps at a period of samples.
    EXPECT_DOUBLE_EQ(AdvancePhase(9.5, 1, 10), 0.5);
    EXPECT_DOUBLE_EQ(AdvancePhase(3, 1, 10), 4);
}

TEST(OscillatorsTest, SineBankSumsItsPartials)
{
    const double rate = 8000;
    const double f[] = { 440, 1234.5, 3000 };
    const double a[] = { 1, 0.5, 0.25 };
    double phases[] = { 0, std::numbers::pi / 2, 1 };
    const double start[] = { 0, std::numbers::pi / 2, 1 };
    for (int n = 1; n <= 1000; ++n) {
        const double got = SineBank(f, a, 3, kTwoPi / rate, phases);
        double expected = 0;
        for (int i = 0; i < 3; ++i)
            expected += a[i] * std::sin(start[i] + kTwoPi * f[i] * n / rate);
        ASSERT_NEAR(got, expected, 1e-10) << n;
    }
}

TEST(OscillatorsTest, SoftRectangleHasTheDutyCycleAndTwoSampleEdges)
{
    // Period, duty, and the mean of scipy.signal.square over one period with that duty.
    const struct {
        int period;
        double duty;
        double mean;
    } cases[] = { { 20, 0.25, -0.5 }, { 50, 0.5, 0.0 }, { 40, 0.9, 0.8 } };
    for (const auto& c : cases) {
        const double high = c.duty * c.period;
        double sum = 0;
        // One period read one sample late, as the sequence generator does: the edges are
        // centred on the square's own steps.
        for (int n = 0; n < c.period; ++n) {
            const double x = n - 1.0;
            const double v = SoftRectangle(x, high);
            sum += v;
            if (n >= 2 && n < high) {
                EXPECT_EQ(v, 1.0) << c.period << " " << n;
            }
            if (n >= high + 2) {
                EXPECT_EQ(v, -1.0) << c.period << " " << n;
            }
        }
        EXPECT_NEAR(sum / c.period, c.mean, 1e-12) << c.period;
        // The edges: linear through 0 over two samples.
        EXPECT_EQ(SoftRectangle(-1.0, high), -1.0);
        EXPECT_EQ(SoftRectangle(0.0, high), 0.0);
        EXPECT_EQ(SoftRectangle(0.5, high), 0.5);
        EXPECT_EQ(SoftRectangle(high - 1.0, high), 1.0);
        EXPECT_EQ(SoftRectangle(high - 0.5, high), 0.5);
        EXPECT_EQ(SoftRectangle(high, high), 0.0);
        EXPECT_EQ(SoftRectangle(high + 1.0, high), -1.0);
    }
}

TEST(OscillatorsTest, TriangleIsTheSawtoothWithThePeakAsWidth)
{
    // scipy.signal.sawtooth(2 pi x / period, width = peak / period).
    const struct {
        double period, peak, x, expected;
    } cases[] = {
        { 10, 3, 0, -1.0 },
        { 10, 3, 0.5, -0.6666666666666667 },
        { 10, 3, 1, -0.33333333333333337 },
        { 10, 3, 2.25, 0.5 },
        { 10, 3, 2.5, 0.6666666666666667 },
        { 10, 3, 3, 1.0 },
        { 10, 3, 4, 0.7142857142857143 },
        { 10, 3, 9, -0.7142857142857143 },
        { 10, 3, 9.75, -0.9285714285714286 },
        { 16, 8, 0.5, -0.875 },
        { 16, 8, 2.25, -0.4375 },
        { 16, 8, 7.5, 0.8749999999999998 },
        { 16, 8, 9, 0.75 },
        { 16, 8, 15, -0.7499999999999997 },
        { 16, 8, 15.75, -0.9375000000000002 },
        { 7, 6.5, 0.5, -0.8461538461538461 },
        { 7, 6.5, 2.25, -0.3076923076923077 },
        { 7, 6.5, 6, 0.8461538461538463 },
        { 7, 6.5, 6.75, 0.0 },
    };
    for (const auto& c : cases) {
        const double rise = 2 / c.peak, fall = 2 / (c.period - c.peak);
        EXPECT_NEAR(TriangleWave(c.x, c.peak, rise, fall), c.expected, 1e-14)
            << c.period << " " << c.peak << " " << c.x;
    }
}

TEST(OscillatorsTest, PowerRampRepeatsOverItsLength)
{
    const struct {
        int n, length;
        double power, expected;
    } cases[] = {
        { 0, 10, 1, 0.0 }, { 3, 10, 1, 0.3 }, { 13, 10, 1, 0.3 }, // the second ramp
        { 5, 10, 2, 0.25 }, { 9, 10, 0.5, 0.9486832980505138 }, // sqrt(0.9)
        { 4, 8, -1, 0.5 }, // a power not above 0 is linear
        { 7, 8, 3, 0.669921875 }, // 343 / 512
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PowerRamp(c.n, c.length, c.power), c.expected, 1e-15) << c.n << " " << c.power;
}

} // namespace
} // namespace qor
