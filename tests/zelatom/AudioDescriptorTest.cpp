// ADSET2: critical-band edges from the Bark formula (scipy's brentq on
// 13 atan(0.00076 f) + 3.5 atan((f/7500)^2) = z gives 0, 101.35, 203.77, 308.52, 416.93 Hz:
// bins 0, 10, 20, 31, 42 at DF 10) and third-octave edges (100 Hz times 2^(k/3): bins 10, 13,
// 16, 20, 25), band levels over shared edge bins, N rows, refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AtomHarness.h"

namespace qor::test {
namespace {

// x[i] = i + 1: the level of bins first .. last is 10 log10(sum (i + 1)^2).
double Level(int first, int last, double scale = 1)
{
    double sum = 0;
    for (int i = first; i <= last; ++i)
        sum += (i + 1.0) * (i + 1.0) * scale * scale;
    return 10 * std::log10(sum);
}

Vector Ramp(double scale = 1)
{
    Vector x(100);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = (static_cast<double>(i) + 1) * scale;
    return x;
}

TEST(AdSet2, BandEdgesAndLevels)
{
    const struct {
        double type, fmin;
        std::vector<int> edges;
    } cases[] = {
        { 1, 0, { 0, 10, 20, 31, 42 } },
        { 0, 100, { 10, 13, 16, 20, 25 } },
    };
    for (const auto& c : cases) {
        CAtomHarness h(L"ADSET2", { 2.0, Ramp(), 1.0, 0.0, 10.0, c.fmin, 4.0, c.type });
        ASSERT_TRUE(h.Prepare()) << c.type;
        for (int s = 0; s < 3; ++s) {
            h.SetVector(2, Ramp(s + 1.0));
            ASSERT_TRUE(h.Step());
        }
        const CSPData& res = h.Y();
        const CSPData::ColumnPointers m = res.GetMatrix();
        ASSERT_EQ(m.GetCount(), 4);
        ASSERT_EQ(m.GetRows(), 2);
        for (int b = 0; b < 4; ++b)
            for (int row = 0; row < 2; ++row)
                EXPECT_NEAR(m[b][row],
                    Level(c.edges[static_cast<std::size_t>(b)], c.edges[static_cast<std::size_t>(b) + 1],
                        row + 1.0),
                    1e-9)
                    << c.type << " band " << b << " row " << row;
    }
}

TEST(AdSet2, Refusals)
{
    // 40 critical bands reach beyond 100 bins of 10 Hz; N 1; no bands
    const std::vector<std::vector<Value>> cases = {
        { 2.0, Ramp(), 1.0, 0.0, 10.0, 0.0, 40.0, 1.0 },
        { 1.0, Ramp(), 1.0, 0.0, 10.0, 0.0, 4.0, 1.0 },
        { 2.0, Ramp(), 1.0, 0.0, 10.0, 0.0, 0.0, 1.0 },
        { 2.0, Ramp(), 0.0, 0.0, 10.0, 0.0, 4.0, 1.0 },
    };
    for (const auto& c : cases) {
        CAtomHarness h(L"ADSET2", c);
        EXPECT_FALSE(h.Prepare());
    }
}

} // namespace
} // namespace qor::test
