// The beamformer's Kaiser band-pass design against scipy.signal (kaiser_beta, kaiserord and
// firwin with the same band edges and window) and its circular multichannel filter against
// scipy.signal.lfilter, with decimation and priming.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/filters/NumacFir.h"

namespace qor {
namespace {

struct SDesignCase {
    double a, ft, fl, fu; // at fs = 16000
    double beta; // scipy.signal.kaiser_beta (0 at or below 21 dB)
    int length; // scipy.signal.kaiserord(a, 2 ft / fs)[0]
    double first, fourth,
        middle; // firwin(length, [2 lo, 2 hi], window=('kaiser', beta), pass_zero=False, scale=False)
    double weighted; // sum taps[i] sqrt(i + 1)
};

constexpr SDesignCase kDesignCases[] = {
    { 60, 400, 1000, 3000, 5.65326, 147, 1.9667508040459114e-05, -6.971350269458448e-19, 0.30000000000000004,
        -0.0028340175200489703 },
    { 40, 1000, 800, 2000, 3.3953210522614574, 37, -0.004648444799105699, -0.0009820101745469391, 0.275,
        1.1358725427793352 },
    { 15, 2000, 1500, 4000, 0.0, 5, -0.1734454994199153, 0.2319808106446886, 0.5625, 1.2050291826566477 },
};

TEST(NumacFir, KaiserDesignMatchesScipy)
{
    for (const SDesignCase& c : kDesignCases) {
        EXPECT_NEAR(KaiserBeta(c.a), c.beta, 1e-12) << c.a;
        const std::vector<double> taps = DesignKaiserBandpass(c.a, 16000, c.fl, c.fu, c.ft);
        ASSERT_EQ(static_cast<int>(taps.size()), c.length) << c.a;
        EXPECT_NEAR(taps[0], c.first, 1e-12) << c.a;
        EXPECT_NEAR(taps[3], c.fourth, 1e-12) << c.a;
        EXPECT_NEAR(taps[taps.size() / 2], c.middle, 1e-12) << c.a;
        double weighted = 0;
        for (std::size_t i = 0; i < taps.size(); ++i)
            weighted += taps[i] * std::sqrt(static_cast<double>(i + 1));
        EXPECT_NEAR(weighted, c.weighted, 1e-10) << c.a;
    }
}

TEST(NumacFir, DesignWithoutTapsIsRefused)
{
    // 5 dB over a narrow transition: half length 1 + trunc(-2.95 / ...) < 1
    EXPECT_TRUE(DesignKaiserBandpass(5, 16000, 1000, 3000, 100).empty());
}

TEST(NumacFir, CircularFilterMatchesLfilter)
{
    const std::vector<double> taps = DesignKaiserBandpass(60, 16000, 1000, 3000, 400);
    ASSERT_EQ(taps.size(), 147u);
    CNumacFir fir;
    fir.Reset(taps, 2);
    // scipy.signal.lfilter(taps, 1, x), x[t] = sin(0.3 t) + 0.5 cos(0.0005 t^2): y[146],
    // y[147], y[152], y[399]; the second channel carries -2 x.
    const struct {
        int t;
        double y;
    } expected[] = { { 146, 0.0303559217795627 }, { 147, -0.069642697789539 }, { 152, -0.3321581463142169 },
        { 399, -0.4374017054928161 } };
    std::size_t next = 0;
    int outputs = 0;
    for (int t = 0; t < 400; ++t) {
        const double x = std::sin(0.3 * t) + 0.5 * std::cos(0.0005 * t * t);
        const double in[2] = { x, -2 * x };
        double out[2] = {};
        const bool produced = fir.Push(in, out, 1);
        EXPECT_EQ(produced, t >= 146) << t;
        outputs += produced;
        if (next < std::size(expected) && expected[next].t == t) {
            EXPECT_NEAR(out[0], expected[next].y, 1e-12) << t;
            EXPECT_NEAR(out[1], -2 * expected[next].y, 1e-12) << t;
            ++next;
        }
    }
    EXPECT_EQ(outputs, 400 - 146);
    // Decimation by 3: outputs at the priming input and every third after it.
    fir.Reset(taps, 1);
    int first = -1, count = 0;
    for (int t = 0; t < 400; ++t) {
        const double x = std::sin(0.3 * t) + 0.5 * std::cos(0.0005 * t * t);
        double out = 0;
        if (fir.Push(&x, &out, 3)) {
            if (first < 0)
                first = t;
            EXPECT_EQ((t - 146) % 3, 0) << t;
            if (t == 152) {
                EXPECT_NEAR(out, -0.3321581463142169, 1e-12);
            }
            ++count;
        }
    }
    EXPECT_EQ(first, 146);
    EXPECT_EQ(count, (399 - 146) / 3 + 1);
}

} // namespace
} // namespace qor
