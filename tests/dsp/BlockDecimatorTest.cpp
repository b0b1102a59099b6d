// CBlockDecimator: every factor-th output of a decimating filter's recursion from cleared
// histories, a block at a time, against the filter's own sample-by-sample steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "dsp/filters/IIRFilter.h"
#include "dsp/filters/IirDesign.h"
#include "dsp/multirate/BlockDecimator.h"

namespace qor {
namespace {

// The outputs CIIRFilter::Step delivers over the frame, starting from cleared histories.
std::vector<double> StepOutputs(CIIRFilter& filter, const std::vector<double>& x)
{
    filter.Reset(false);
    std::vector<double> out;
    for (double v : x)
        if (filter.Step(v))
            out.push_back(v);
    return out;
}

TEST(BlockDecimator, MatchesTheRecursionForEveryFactorAndOrder)
{
    const struct {
        int factor, order, iirClass;
        int length;
    } cases[] = {
        { 2, 3, IIR_ELLIPTIC, 480 }, { 3, 3, IIR_ELLIPTIC, 481 }, { 8, 3, IIR_ELLIPTIC, 480 },
        { 13, 3, IIR_ELLIPTIC, 500 }, { 50, 3, IIR_ELLIPTIC, 640 },
        { 8, 5, IIR_ELLIPTIC, 480 }, // another order: the general path
        { 4, 2, IIR_BUTTERWORTH, 97 }, // a frame that leaves a partial block
    };
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 1000);
    for (const auto& c : cases) {
        CIIRFilter filter;
        ASSERT_TRUE(filter.DesignDecimator(c.factor, c.order, 0.5, 40.0, c.iirClass)) << c.factor;
        std::vector<double> x(static_cast<std::size_t>(c.length));
        for (int frame = 0; frame < 3; ++frame) {
            for (double& v : x)
                v = noise(random);
            // A step at the start finds errors in the first block's history.
            x[0] = 30000;
            const std::vector<double> expected = StepOutputs(filter, x);
            CBlockDecimator block;
            ASSERT_TRUE(block.Init(filter, c.length));
            EXPECT_EQ(block.GetFactor(), c.factor);
            std::vector<double> got(x.size() + 1, -1.0);
            ASSERT_EQ(block.Decimate(x.data(), got.data(), c.length), static_cast<int>(expected.size()));
            EXPECT_EQ(got[expected.size()], -1.0) << "wrote past its outputs";
            double level = 0;
            for (double v : expected)
                level = std::max(level, std::fabs(v));
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR(got[i], expected[i], 1e-9 * level)
                    << c.factor << " " << c.order << " output " << i;
        }
    }
}

TEST(BlockDecimator, FramesShorterOrLongerThanTheOnePreparedFor)
{
    CIIRFilter filter;
    ASSERT_TRUE(filter.DesignDecimator(8, 3, 0.5, 40.0, IIR_ELLIPTIC));
    CBlockDecimator block;
    ASSERT_TRUE(block.Init(filter, 480));
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0, 1);
    // 60 blocks as prepared, fewer (a partial last stretch, a frame without stretches of its
    // own length) and more, in turns on the same object.
    for (int length : { 480, 400, 13 * 8 + 5, 560, 480 }) {
        std::vector<double> x(static_cast<std::size_t>(length));
        for (double& v : x)
            v = noise(random);
        const std::vector<double> expected = StepOutputs(filter, x);
        std::vector<double> got(expected.size() + 1, -1.0);
        ASSERT_EQ(block.Decimate(x.data(), got.data(), length), static_cast<int>(expected.size())) << length;
        EXPECT_EQ(got[expected.size()], -1.0) << "wrote past its outputs";
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR(got[i], expected[i], 1e-9) << length << " output " << i;
    }
}

TEST(BlockDecimator, RefusesFiltersThatDoNotDecimate)
{
    CIIRFilter plain;
    CBlockDecimator block;
    EXPECT_FALSE(block.Init(plain, 100));
    ASSERT_TRUE(plain.Design(0, 0.2, 3, 0.5, 40, false, IIR_ELLIPTIC));
    EXPECT_FALSE(block.Init(plain, 100)) << "factor 1";
    EXPECT_FALSE(block.IsUsable());
    double out[4] = {};
    const double in[8] = {};
    EXPECT_EQ(block.Decimate(in, out, 8), 0);
}

} // namespace
} // namespace qor
