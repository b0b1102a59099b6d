// CIIRFilter and CFIRFilter: the empty filter, designs of each type from the edges, decimation,
// outputs against scipy.signal.lfilter, coefficient tables and the windowed-sinc taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "base/number/qorNumber.h"
#include "dsp/filters/FIRFilter.h"
#include "dsp/filters/IIRFilter.h"
#include "dsp/filters/IirDesign.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

// A filter that was never designed passes samples through unchanged. The return value of
// FilterFloats is the number of outputs since the last reset, not the count of the one call: 10,
// then 20, then 10 again when the last argument is true and the count starts over.
TEST(IIRFilter, EmptyFilterPassesAndCountsRun)
{
    CIIRFilter f;
    float in[10], out[10];
    // The inputs run from -3.5 to 5.5 in steps of 1, all exact in float, so the outputs can be
    // compared with plain equality.
    for (int i = 0; i < 10; ++i)
        in[i] = float(i) - 3.5f;
    EXPECT_EQ(f.FilterFloats(in, out, 10, false), 10);
    EXPECT_EQ(f.FilterFloats(in, out, 10, false), 20);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], in[i]);
    EXPECT_EQ(f.FilterFloats(in, out, 10, true), 10);
}

TEST(IIRFilter, DesignChoosesTheTypeFromTheEdges)
{
    // Edges are fractions of the sampling rate, with 0.5 as the Nyquist frequency. A low edge of 0
    // or NaN counts as absent and gives a low-pass; a high edge above 0.5 next to a real low edge
    // gives a high-pass. Designs with two edges double the order, 3 to 6, and a refused design
    // reports order 0.
    const struct {
        double low, high;
        bool bandStop;
        bool ok;
        int order; // N of the design made
    } cases[] = {
        { 0, 0.2, true, true, 3 }, // low-pass whatever bandStop says
        { 0.1, 0.7, true, true, 3 }, // high-pass from 0.1
        { 0.1, 0.2, false, true, 6 }, // band-pass
        { 0.1, 0.2, true, true, 6 }, // band-stop
        { 0.2, 0.1, false, false, 0 },
        { 0, 0.6, false, false, 0 }, // a low-pass edge at the Nyquist frequency
        { std::nan(""), 0.2, false, true, 3 },
    };
    for (const auto& c : cases) {
        CIIRFilter f;
        EXPECT_EQ(f.Design(c.low, c.high, 3, 0, 0, c.bandStop, IIR_BUTTERWORTH), c.ok)
            << c.low << " " << c.high;
        EXPECT_EQ(f.GetDenominatorOrder(), c.order);
        EXPECT_EQ(f.GetNumeratorOrder(), c.order);
    }
    // the gain at 0 Hz and at the Nyquist frequency tells low-pass, high-pass and band-stop apart
    auto gainAt = [](CIIRFilter& f, double sign) {
        double y = 0;
        for (int i = 0; i < 4000; ++i) {
            // The input is set anew on each pass because Step overwrites its argument with the
            // output.
            y = (i % 2 && sign < 0) ? -1 : 1;
            f.Step(y);
        }
        return std::fabs(y);
    };
    CIIRFilter lp, hp, bs;
    ASSERT_TRUE(lp.Design(0, 0.2, 3, 0, 0, true, IIR_BUTTERWORTH));
    ASSERT_TRUE(hp.Design(0.1, 0.7, 3, 0, 0, true, IIR_BUTTERWORTH));
    ASSERT_TRUE(bs.Design(0.1, 0.2, 3, 0, 0, true, IIR_BUTTERWORTH));
    EXPECT_NEAR(gainAt(lp, 1), 1, 1e-9);
    EXPECT_NEAR(gainAt(hp, 1), 0, 1e-9);
    EXPECT_NEAR(gainAt(hp, -1), 1, 1e-9);
    EXPECT_NEAR(gainAt(bs, 1), 1, 1e-9);
}

TEST(IIRFilter, OutputMatchesLfilterAndDecimatorKeepsEveryThird)
{
    // A band-pass of order 2 has order 4 in all, so the coefficient table has five rows, for
    // delays 0 to 4.
    CIIRFilter f;
    ASSERT_TRUE(f.Design(0.05, 0.15, 2, 1, 0, false, IIR_CHEBYSHEV));
    qorNumber coefficients;
    f.GetCoefficients(coefficients);
    ASSERT_EQ(coefficients.GetRows(), 5);
    ASSERT_EQ(coefficients.GetCols(), 2);
    EXPECT_EQ(coefficients.GetValue(0, 0), 1);
    std::vector<double> x(60);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.3 * i) + (i % 7 == 0 ? 1 : 0);
    std::ostringstream program;
    // With 17 significant digits a double survives the trip through text unchanged, so both
    // filters see the same input. The edges 0.05 and 0.15 become 0.1 and 0.3 below because scipy
    // takes the Nyquist frequency as 1.
    program.precision(17);
    program << "import scipy.signal as ss\nb, a = ss.cheby1(2, 1, [0.1, 0.3], "
               "btype='bandpass')\nout(ss.lfilter(b, a, [";
    for (double v : x)
        program << v << ",";
    program << "]))\n";
    const std::vector<double> reference = test::PythonValues(program.str());
    ASSERT_FALSE(reference.empty()) << "python3 with scipy is needed";
    ASSERT_EQ(reference.size(), x.size());
    std::vector<double> y(x.size());
    EXPECT_EQ(f.FilterDoubles(x.data(), y.data(), 60, true), 60);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(y[i], reference[i], 1e-12) << i;

    // a decimator of factor 3 delivers the filter's outputs at inputs 3, 6, 9 ...
    CIIRFilter d;
    ASSERT_TRUE(d.DesignDecimator(3, 4, 0, 0, IIR_BUTTERWORTH));
    EXPECT_EQ(d.GetFactor(), 3);
    CIIRFilter plain;
    // The decimator's low-pass edge is the Nyquist frequency of the reduced rate, 0.5 / 3, so this
    // plain filter has the same recursion and delivers every output.
    ASSERT_TRUE(plain.Design(0, 0.5 / 3, 4, 0, 0, false, IIR_BUTTERWORTH));
    std::vector<double> full(9), decimated(x.begin(), x.begin() + 9);
    plain.FilterDoubles(x.data(), full.data(), 9, true);
    // Input and output are the same buffer. The outputs land at indices 0 to 2, behind the inputs
    // already read.
    EXPECT_EQ(d.FilterDoubles(decimated.data(), decimated.data(), 9, true), 3);
    // Output i belongs to the last input of its group of three: full[2], full[5] and full[8].
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(decimated[i], full[3 * i + 2]);
    // Both factors lie just outside the accepted range; 2 and 50 are designed in the block
    // decimator's test. A refusal also discards the earlier factor 3 and leaves 1.
    for (int factor : { 1, 51 }) {
        EXPECT_FALSE(d.DesignDecimator(factor, 4, 0, 0, IIR_BUTTERWORTH));
        EXPECT_EQ(d.GetFactor(), 1);
    }
}

TEST(IIRFilter, FeedForwardOnly)
{
    CIIRFilter f;
    const double b[] = { 0.5, -2 };
    ASSERT_TRUE(f.SetCoefficients(0, nullptr, 1, b));
    double x[] = { 1, 2, 3, 4 };
    f.FilterDoubles(x, x, 4, false);
    // Each output is 0.5 x[n] - 2 x[n-1]; the third is 1.5 - 4 = -2.5. As the call works in place,
    // x[n-1] has to come from the filter's history, since the buffer already holds an output
    // there.
    EXPECT_EQ(std::vector<double>(x, x + 4), (std::vector<double> { 0.5, -1, -2.5, -4 }));
    EXPECT_FALSE(f.SetCoefficients(0, nullptr, 0, b));
}

// Block filtering takes a faster loop for small equal orders and keeps the histories in
// local copies: its outputs must equal those of Step to the bit, across block boundaries,
// with and without decimation and with a[0] other than 1.
TEST(IIRFilter, BlocksEqualStepToTheBit)
{
    struct SCase {
        int na, nb, factor;
        double a0;
    };
    // The case with nb 0 passes a null b and so runs on feedback alone.
    const SCase cases[] = { { 1, 1, 1, 1.0 }, { 3, 3, 1, 1.0 }, { 3, 3, 4, 1.0 }, { 3, 3, 3, 1.7 },
        { 8, 8, 2, 1.0 }, { 9, 9, 1, 1.0 }, { 2, 5, 3, 1.0 }, { 4, 0, 1, 0.9 }, { 17, 17, 1, 1.0 } };
    for (const SCase& c : cases) {
        std::vector<double> a(static_cast<std::size_t>(c.na) + 1), b(static_cast<std::size_t>(c.nb) + 1);
        a[0] = c.a0;
        // The feedback coefficients stay small so that each recursion is stable: even for 17 of
        // them their sizes add up to less than 0.75, below every a0 used here.
        for (int k = 1; k <= c.na; ++k)
            a[static_cast<std::size_t>(k)] = 0.3 * std::sin(1.3 * k) / (k + 1);
        for (int j = 0; j <= c.nb; ++j)
            b[static_cast<std::size_t>(j)] = 0.2 * std::cos(0.7 * j + 0.1);
        std::vector<double> x(500);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = std::sin(0.05 * static_cast<double>(i))
                + 0.3 * std::cos(1.9 * static_cast<double>(i) + 0.2);
        CIIRFilter step, block;
        ASSERT_TRUE(step.SetCoefficients(c.na, a.data(), c.nb, c.nb > 0 ? b.data() : nullptr));
        ASSERT_TRUE(block.SetCoefficients(c.na, a.data(), c.nb, c.nb > 0 ? b.data() : nullptr));
        if (c.factor > 1) {
            // Decimation cases run the decimator's own design (its orders) at the case's factor.
            ASSERT_TRUE(step.DesignDecimator(c.factor, 3, 0.5, 40.0, 3));
            ASSERT_TRUE(block.DesignDecimator(c.factor, 3, 0.5, 40.0, 3));
        }
        std::vector<double> expected;
        for (double v : x)
            if (step.Step(v))
                expected.push_back(v);
        std::vector<double> got(x.size());
        int outputs = 0;
        // Blocks of 7 are no multiple of the factors 2, 3 and 4, so the decimation phase must
        // carry over between calls as well as the histories. The last block has 3 samples, as 500
        // = 71 * 7 + 3.
        for (std::size_t at = 0; at < x.size(); at += 7) {
            const int n = static_cast<int>(std::min<std::size_t>(7, x.size() - at));
            const int before = outputs;
            // The returned total serves as the write offset of the next block, which holds only
            // while no call resets the filter.
            outputs = block.FilterDoubles(x.data() + at, got.data() + before, n, false);
        }
        got.resize(static_cast<std::size_t>(outputs));
        ASSERT_EQ(got.size(), expected.size()) << c.na << " " << c.nb << " " << c.factor;
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << c.na << " " << c.nb << " " << c.factor << " at " << i;
        std::vector<float> xf(x.begin(), x.end()), gf(x.size());
        const int n = block.FilterFloats(xf.data(), gf.data(), static_cast<int>(xf.size()), true);
        // The copy takes over the coefficients together with the histories of the run just made,
        // so it is reset before it is stepped from the start.
        CIIRFilter fstep = block;
        fstep.Reset(false);
        int k = 0;
        for (float v : xf) {
            double d = v;
            if (fstep.Step(d)) {
                // The recursion runs in double, and only the finished output is rounded to float.
                ASSERT_EQ(gf[static_cast<std::size_t>(k++)], static_cast<float>(d));
            }
        }
        EXPECT_EQ(k, n);
    }
}

TEST(FIRFilter, WindowedSincTaps)
{
    // The middle tap is 2 (high - low), for example 0.4 for 0.1 to 0.3, and the others are the
    // sinc difference times a Hamming window: one step from the middle of the 7 taps, 0.115633 *
    // 0.77 = 0.089037. Requests for 2 and for 4 taps both give 5.
    const struct {
        double low, high;
        int taps;
        std::vector<double> expected;
    } cases[] = {
        { 0, 0.25, 5, { 0, 0.171887, 0.5, 0.171887, 0 } },
        { 0.25, 0.5, 5, { 0, -0.171887, 0.5, -0.171887, 0 } },
        { 0.1, 0.3, 7, { -0.013062, -0.075923, 0.089037, 0.4, 0.089037, -0.075923, -0.013062 } },
        { 0, 0.25, 2, { 0, 0.171887, 0.5, 0.171887, 0 } },
        { 0, 0.25, 4, { 0, 0.171887, 0.5, 0.171887, 0 } },
    };
    for (const auto& c : cases) {
        CFIRFilter f;
        ASSERT_TRUE(f.DesignBandpass(c.low, c.high, c.taps));
        qorNumber taps;
        f.GetCoefficients(taps);
        ASSERT_EQ(taps.GetRows(), int(c.expected.size()));
        // The expected values are rounded to six decimals, so half a unit of the last one is the
        // tolerance.
        for (int i = 0; i < taps.GetRows(); ++i)
            EXPECT_NEAR(taps.GetValue(i, 0), c.expected[i], 5e-7) << c.low << " " << i;
    }
    CFIRFilter f;
    EXPECT_FALSE(f.DesignBandpass(0.3, 0.2, 9));
    EXPECT_EQ(f.GetTapCount(), 0);
}

TEST(FIRFilter, ImpulseGivesTheTapsReversed)
{
    CFIRFilter f;
    ASSERT_TRUE(f.DesignBandpass(0.05, 0.2, 11));
    qorNumber taps;
    f.GetCoefficients(taps);
    std::vector<double> x(11, 0.0);
    x[0] = 1;
    EXPECT_EQ(f.FilterBlock(x.data(), x.data(), 11), 11);
    // At output i the impulse is i samples old and meets row 10 - i: the last row weighs the
    // newest sample, row 0 the one ten samples back.
    for (int i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ(x[i], taps.GetValue(10 - i, 0));
    // Without taps FilterBlock copies its input and still returns the number of samples.
    CFIRFilter empty;
    double y[] = { 1, 2 };
    double z[2];
    EXPECT_EQ(empty.FilterBlock(y, z, 2), 2);
    EXPECT_EQ(z[1], 2);
}

} // namespace
} // namespace qor
