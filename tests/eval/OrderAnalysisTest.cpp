// The order-analysis built-ins: tick signals with known periods, order sampling by hand and
// "Sig2OSp" against numpy's rfft sampled by the same rule.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/EvalFixture.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::FakeResolver;

// Feeds synthetic signals and spectra to the order built-ins as expression text and compares the
// results with exact values, hand-worked maxima or a numpy run. Each test owns a FakeResolver and
// sets its inputs there before evaluating, so no test depends on another. Refused arguments are
// expected to give error 33.
qorNumber Square(int samples, int period)
{
    std::vector<double> x(static_cast<std::size_t>(samples));
    // The halving is an integer division: period 100 gives samples 0 ... 49 high and 50 ... 99
    // low. The signal starts high, so its first rising edge is at sample 100.
    for (int i = 0; i < samples; ++i)
        x[i] = (i % period) < period / 2 ? 1 : 0;
    qorNumber v;
    v.SetVector(x.data(), samples);
    return v;
}

TEST(Ticks2F1, SquareWaveGivesItsRotation)
{
    FakeResolver names;
    names.numbers[L"sq"] = Square(1000, 100);
    names.numbers[L"high"] = test::Vec({ 1, 1, 1, 1, 1, 1 });
    EXPECT_EQ(Elements(Evaluate(L"Ticks2F1(sq, 10000, 1)", &names).value), std::vector<double>({ 100 }));
    EXPECT_EQ(Elements(Evaluate(L"Ticks2F1(sq, 10000, 2)", &names).value), std::vector<double>({ 50 }));
    // Blocks of 300 every 250 samples: 0, 250, 500; each holds at least two rising edges.
    EXPECT_EQ(Elements(Evaluate(L"Ticks2F1(sq, 10000, 1, 300, 250)", &names).value),
        std::vector<double>({ 100, 100, 100 }));
    // Never below the lower threshold: 0.
    EXPECT_EQ(Elements(Evaluate(L"Ticks2F1(high, 10000, 1)", &names).value), std::vector<double>({ 0 }));
    // Each call has one argument out of bounds: a block of 4, zero ticks per rotation, a zero
    // rate, a hop of 301 above the block of 300, and a block of 2000 above the 1000 samples.
    for (const wchar_t* text : { L"Ticks2F1(sq, 10000, 1, 4)", L"Ticks2F1(sq, 10000, 0)",
             L"Ticks2F1(sq, 0, 1)", L"Ticks2F1(sq, 10000, 1, 300, 301)", L"Ticks2F1(sq, 10000, 1, 2000)" })
        EXPECT_EQ(Evaluate(text, &names).error, 33);
}

TEST(OrderSpectra, SampleTheAmplitudeSpectrum)
{
    FakeResolver names;
    // With 1 as the second argument, the step in bins is the third times the fourth: 10 * 0.1 = 1,
    // then 20 * 0.1 = 2.
    names.numbers[L"a"] = test::Vec({ 5, 1, 2, 3, 9, 4, 6, 7 });
    // Step 1 bin: out(i) = a(i) below M - 1, the rest keeps the fill.
    EXPECT_EQ(Elements(Evaluate(L"ASp2OSp(a, 1, 10, 0.1, 10, -1)", &names).value),
        std::vector<double>({ 5, 1, 2, 3, 9, 4, 6, -1, -1, -1 }));
    // Step 2 bins: maxima of a(2i - 1) ... a(2i + 2) while 2i + 2 is below 7: a(1 ... 4) and
    // a(3 ... 6).
    EXPECT_EQ(Elements(Evaluate(L"ASp2OSp(a, 1, 20, 0.1, 5)", &names).value),
        std::vector<double>({ 5, 9, 9, 0, 0 }));
    EXPECT_EQ(Evaluate(L"ASp2OSp(a, 1, 10, 0.1, 1)", &names).error, 33);
    // A non-scalar order step means 0.1.
    EXPECT_EQ(Elements(Evaluate(L"ASp2OSp(a, 1, 10, a, 3)", &names).value), std::vector<double>({ 5, 1, 2 }));
}

TEST(OrderSpectra, SignalAgreesWithNumpy)
{
    std::vector<double> x;
    for (int i = 0; i < 300; ++i)
        x.push_back(std::sin(0.3 * i) + 0.5 * std::cos(0.71 * i + 0.2) + 0.01 * (i % 7));
    FakeResolver names;
    names.numbers[L"x"].SetVector(x.data(), static_cast<int>(x.size()));
    const auto out = Evaluate(L"Sig2OSp(x, 1000, 20, 0.35, 40, -1)", &names);
    ASSERT_TRUE(out.ok);
    // The 300 samples are zero-padded to 512, which gives 257 bins, and s is 7 / 1.953125 = 3.584.
    // Order index 1 takes the maximum of bins 1 ... 6; index 39 ends at bin 142, so the break is
    // not reached and no -1 remains.
    const auto expected = test::PythonValues("x = " + test::NumpyVector(x)
        + "\na = np.abs(np.fft.rfft(x, 512))\ns = 20 * 0.35 / (1000 / 512)\nm = len(a)\n"
          "o = np.full(40, -1.0)\no[0] = a[0]\nfor i in range(1, 40):\n"
          "    lo, hi = int(i * s - s / 2), int(i * s + s / 2) + 1\n"
          "    if hi >= m - 1: break\n"
          "    o[i] = a[lo:hi + 1].max()\nout(o)");
    ASSERT_EQ(expected.size(), 40u) << "python3 with numpy is needed";
    const auto got = Elements(out.value);
    ASSERT_EQ(got.size(), 40u);
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-9) << i;
    EXPECT_EQ(Evaluate(L"Sig2OSp(x, 1000, 250)", &names).error, 33);
}

TEST(OTrack1, LonePeakAndBeyondTheSpectrum)
{
    std::vector<double> y(64, 0.0);
    y[20] = 1;
    FakeResolver names;
    names.numbers[L"y"].SetVector(y.data(), 64);
    // Order 2 times 10 lands on bin 20, the peak; order 50 would need bin 500 of 64 and gives the
    // fill, -3.
    names.numbers[L"g"] = test::Vec({ 2, 50 });
    EXPECT_EQ(
        Elements(Evaluate(L"OTrack1(y, 1, 10, g, 0.1, -3)", &names).value), std::vector<double>({ 1, -3 }));
    // Uneven neighbours: the parabola's vertex through 0.5, 1, 0.25.
    y[19] = 0.5;
    y[21] = 0.25;
    names.numbers[L"y"].SetVector(y.data(), 64);
    // Here t = -0.625 and b = -0.125, so u = -0.1: the vertex lies at bin 19.9 with level 1.00625,
    // just above the sample at 20.
    const double t = (0.25 + 0.5) / 2 - 1, b = (0.25 - 0.5) / 2, u = -b / (2 * t);
    EXPECT_NEAR(Evaluate(L"OTrack1(y, 1, 10, 2)", &names).value.GetValue(0, 0), 1 + t * u * u + b * u, 1e-12);
}

} // namespace
} // namespace qor
