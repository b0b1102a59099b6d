// "AMUD2": dispatch, peaks with background statistics, parabola smoothing, hysteresis
// regions, statistics below a threshold and two-peak shares, on cases worked by hand or by
// numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AmudExpectations.h"
#include "tests/support/EvalFixture.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::ExpectValues;
using test::FakeResolver;

class Amud2 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Peak 1 at 8 (feet 4 and 12), peak 2 at 17 (feet 14 and 20).
        names.numbers[L"peaks"]
            = test::Column({ 1, 2, 1, 2, 1, 2, 3, 6, 10, 6, 3, 2, 1, 2, 1, 2, 4, 7, 4, 2, 1, 2, 1, 2 });
        names.numbers[L"flat"] = test::Vec({ 3, 3, 3, 3, 3, 3, 3, 3, 3, 3 });
        names.numbers[L"negative"]
            = test::Column({ 1, 2, 1, 2, 1, 2, 3, 6, 10, 6, 3, 2, 1, 2, 1, 2, 4, 7, 4, 2, 1, 2, 1, -20 });
        names.numbers[L"steps"] = test::Vec({ 0, 5, 5, 1, 0, 6, 6, 6, 0, 0, 3, 0 });
        names.numbers[L"lowsteps"] = test::Vec({ 0, -5, -5, -1, 0, -6, -6, -6, 0, 0, -3, 0 });
        names.numbers[L"hill"] = test::Vec({ 0, 3, 5, 5, 3, 0 });
    }
    test::Outcome Run(const std::wstring& expression) { return Evaluate(expression, &names); }
    FakeResolver names;
};

TEST_F(Amud2, DispatchRefusesUnknownSubCommandsAndVectors)
{
    for (const wchar_t* expression : { L"AMUD2(7, peaks)", L"AMUD2(0, peaks)", L"AMUD2(flat, peaks)" }) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(Run(expression).error, 33);
    }
    // The sub-command is truncated toward zero.
    EXPECT_TRUE(Run(L"AMUD2(1.9, peaks)").ok);
}

TEST_F(Amud2, PeaksAndBackgroundAgreeWithNumpy)
{
    // Background by hand: indices 0..3, 22, 23 with half-width 4 (2 is raised to 4);
    // 0..2 and 23 with 5 (zones 3..13 and 12..22).
    const std::string program = "x = np.array([1,2,1,2,1,2,3,6,10,6,3,2,1,2,1,2,4,7,4,2,1,2,1,2.])\n"
                                "i = np.arange(len(x))\n"
                                "def stats(bg, lin):\n"
                                "    s = x.sum(); H = (i*x).sum()/s; I = math.sqrt(((i-H)**2*x).sum()/s)\n"
                                "    E = x[bg].sum(); F = (i[bg]*x[bg]).sum()/E\n"
                                "    J = math.sqrt(((i[bg]-F)**2*x[bg]).sum()/E)\n"
                                "    m = x.mean(); L = x.var(); Eb = x[bg].mean(); V = x[bg].var()\n"
                                "    a = lambda v: v if lin else 20*math.log10(v)\n"
                                "    p = lambda v: math.sqrt(v) if lin else 10*math.log10(v)\n"
                                "    out([8, a(10), 17, a(7), a(m), p(L), a(Eb), p(V), H, I, F, J])\n"
                                "stats([0,1,2,3,22,23], False)\n"
                                "stats([0,1,2,3,22,23], True)\n"
                                "stats([0,1,2,23], False)\n";
    const auto expected = test::PythonValues(program);
    ASSERT_EQ(expected.size(), 36u) << "python3 with numpy is needed";
    const std::vector<double> decibels(expected.begin(), expected.begin() + 12);
    const std::vector<double> linear(expected.begin() + 12, expected.begin() + 24);
    const std::vector<double> wider(expected.begin() + 24, expected.end());
    struct SCase {
        const wchar_t* expression;
        const std::vector<double>& expected;
    } cases[] = {
        { L"AMUD2(1, peaks)", decibels },
        { L"AMUD2(1, peaks, 2)", decibels },
        { L"AMUD2(1, peaks, 4, 1)", linear },
        { L"AMUD2(1, peaks, 5, 0)", wider },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const auto out = Run(c.expression);
        ASSERT_TRUE(out.ok) << out.error;
        ExpectValues(Elements(out.value), c.expected, 1e-9);
    }
}

TEST_F(Amud2, PeaksWithoutBackgroundOrWithNegativeLevelsFail)
{
    // A constant vector: the first value's right foot is the last index.
    EXPECT_EQ(Run(L"AMUD2(1, flat)").error, 33);
    // A half-width of 15 is lowered to 10: the zones cover everything.
    EXPECT_EQ(Run(L"AMUD2(1, peaks, 15)").error, 33);
    // A negative background mean has no level; the linear mode reports it.
    EXPECT_EQ(Run(L"AMUD2(1, negative)").error, 33);
    EXPECT_TRUE(Run(L"AMUD2(1, negative, 4, 1)").ok);
}

TEST_F(Amud2, ParabolaSmoothingFollowsTheBetterColumn)
{
    // Column 0 is r^2 with an outlier of 1000 at row 6, column 2 is r^2: windows with row 6
    // beside their centre take column 2; the window centred on row 6 keeps the outlier, takes
    // column 2 next to it (equal distances) and column 0 beyond: 16, 25, 1000, 49, 64.
    qorNumber X(12, 4);
    for (int r = 0; r < 12; ++r) {
        const double square = r * r;
        *X.GetElementPtr(r, 0) = r == 6 ? 1000 : square;
        *X.GetElementPtr(r, 1) = -1;
        *X.GetElementPtr(r, 2) = square;
        *X.GetElementPtr(r, 3) = -1;
    }
    names.numbers[L"X"] = X;
    const auto expected = test::PythonValues("c = np.polyfit([-2,-1,0,1,2], [16,25,1000,49,64], 2)\n"
                                             "res = np.polyval(c, [-2,-1,0,1,2]) - [16,25,1000,49,64]\n"
                                             "out([c[2], math.sqrt((res**2).mean())])\n");
    ASSERT_EQ(expected.size(), 2u);
    std::vector<double> smooth(12), error(12, 0.0);
    for (int r = 2; r < 10; ++r)
        smooth[r] = r == 6 ? expected[0] : r * r;
    error[6] = expected[1];
    double meanSmooth = 0;
    for (int r = 2; r < 10; ++r)
        meanSmooth += smooth[r] / 8;
    for (int r : { 0, 1, 10, 11 }) {
        smooth[r] = meanSmooth;
        error[r] = expected[1] / 8;
    }
    const auto out = Run(L"AMUD2(2, X, 2)");
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_EQ(out.value.GetCols(), 2);
    smooth.insert(smooth.end(), error.begin(), error.end());
    ExpectValues(Elements(out.value), smooth, 1e-7);
}

TEST_F(Amud2, ParabolaSmoothingOfAConstantAndItsLimits)
{
    qorNumber X(10, 4);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 4; ++c)
            *X.GetElementPtr(r, c) = c == 0 ? 3 : r;
    names.numbers[L"X"] = X;
    auto out = Run(L"AMUD2(2, X, 2)");
    ASSERT_TRUE(out.ok);
    std::vector<double> expected(10, 3.0);
    expected.resize(20, 0.0);
    ExpectValues(Elements(out.value), expected, 1e-9);
    // 2d + 1 must fit into half the rows; a table of three columns is refused.
    EXPECT_EQ(Run(L"AMUD2(2, X, 3)").error, 33);
    EXPECT_EQ(Run(L"AMUD2(2, X, 0)").error, 33);
    qorNumber narrow(10, 3);
    narrow.SetAll(1);
    names.numbers[L"narrow"] = narrow;
    EXPECT_EQ(Run(L"AMUD2(2, narrow, 2)").error, 33);
}

TEST_F(Amud2, HysteresisRegions)
{
    struct SCase {
        const wchar_t* expression;
        int cols;
        std::vector<double> expected;
    } cases[] = {
        { L"AMUD2(3, steps, 4, 2, 0, 2, 0, 2)", 2, { 1, 2, 5, 7 } },
        { L"AMUD2(3, lowsteps, -4, -2, 1, 2, 0, 2)", 2, { 1, 2, 5, 7 } },
        // a gap of two samples merges
        { L"AMUD2(3, steps, 4, 2, 0, 2, 2, 2)", 1, { 1, 7 } },
        // the minimum output length drops the first region
        { L"AMUD2(3, steps, 4, 2, 0, 2, 0, 3)", 1, { 5, 7 } },
        // the minimum length drops regions before merging
        { L"AMUD2(3, steps, 4, 2, 0, 3, 5, 3)", 1, { 5, 7 } },
        // onset below the continuation: each onset is extended while x >= 4
        { L"AMUD2(3, hill, 2, 4, 0, 2, 0, 2)", 1, { 1, 4 } },
        // masks
        { L"AMUD2(3, steps, 4, 2, 0, 2, 0, 2, 1)", 1, { 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0 } },
        { L"AMUD2(3, steps, 4, 2, 0, 2, 0, 3, 0)", 1, { 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1 } },
        { L"AMUD2(3, steps, 9, 2, 0, 2, 0, 2, 1)", 1, std::vector<double>(12, 0.0) },
        { L"AMUD2(3, steps, 9, 2, 0, 2, 0, 2, -1)", 1, std::vector<double>(12, 1.0) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const auto out = Run(c.expression);
        ASSERT_TRUE(out.ok) << out.error;
        EXPECT_EQ(out.value.GetCols(), c.cols);
        EXPECT_EQ(Elements(out.value), c.expected);
    }
    for (const wchar_t* failing : {
             L"AMUD2(3, steps, 9, 2, 0, 2, 0, 2)", // no region
             L"AMUD2(3, steps, 4, 2, 0, 2, 0, 4)", // none long enough
             L"AMUD2(3, steps, 4, 2, 0, 1, 0, 2)", // minimum length below 2
             L"AMUD2(3, steps, 4, 2, 0, 3, 0, 2)", // output length below the minimum length
             L"AMUD2(3, steps, 4, 2, 2, 2, 0, 2)", // no such direction
             L"AMUD2(3, steps, 4, 2, 0, 2, -1, 2)", // negative gap
             L"AMUD2(3, steps, 4, 2, 0, 2, 0)", // too few arguments
         }) {
        SCOPED_TRACE(failing);
        EXPECT_EQ(Run(failing).error, 33);
    }
}

TEST_F(Amud2, StatisticsBelowAThreshold)
{
    // Rows 0, 1, 3, 4, 5 lie below 1: x = 0, 0.5, 1, 1.5, 2 and y = 1 + 2x - x^2.
    names.numbers[L"Y"] = test::Vec({ 1, 1.75, 99, 2, 1.75, 1, 42 });
    names.numbers[L"Z"] = test::Vec({ 0, 0, 5, 0, 0, 0, 0 });
    names.numbers[L"W"] = test::Vec({ 1, 2, 3, 4, 5, 6, 7 });
    // y = x^2 on x = 0, 1, 2: vertex at the first x, opening upwards.
    names.numbers[L"Q"] = test::Vec({ 0, 1, 4, 0 });
    names.numbers[L"Z4"] = test::Vec({ 0, 0, 0, 0 });
    names.numbers[L"W4"] = test::Vec({ 1, 1, 1, 1 });
    struct SCase {
        const wchar_t* expression;
        std::vector<double> expected;
    } cases[] = {
        { L"AMUD2(4, 0, 5, 0.5, 1, Y, Z, W)", { 1.5, 1, 2, 3.6, 6, 1, 2, -1, 0, 2 } },
        { L"AMUD2(4, 0, 2, 1, 1, Q, Z4, W4)", { 5.0 / 3, 0, 4, 1, 1, 0, 0, 1, 0, -1 } },
        // two rows: statistics only
        { L"AMUD2(4, 0, 2, 1, 0.5, Y, Z, W)", { 1.375, 1, 1.75, 1.5, 2, 0, 0, 0, 0, 0 } },
        // no row below the threshold
        { L"AMUD2(4, 0, 5, 1, 0, Y, Z, W)", std::vector<double>(10, 0.0) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const auto out = Run(c.expression);
        ASSERT_TRUE(out.ok) << out.error;
        ExpectValues(Elements(out.value), c.expected, 1e-9);
    }
    for (const wchar_t* failing : {
             L"AMUD2(4, 0, 1, 1, 1, Y, Z, W)", // i1 - i0 < 2
             L"AMUD2(4, 0, 7, 1, 1, Y, Z, W)", // i1 beyond the rows
             L"AMUD2(4, 0, 5, 0, 1, Y, Z, W)", // step 0
             L"AMUD2(4, 0, 5, 1, -1, Y, Z, W)", // negative threshold
             L"AMUD2(4, 0, 3, 1, 1, Y, Z4, W)", // lengths differ
         }) {
        SCOPED_TRACE(failing);
        EXPECT_EQ(Run(failing).error, 33);
    }
}

class Amud2Shares : public Amud2 {
protected:
    void SetUp() override
    {
        Amud2::SetUp();
        // Two peaks per frame; the stronger one changes sides.
        names.numbers[L"S"] = test::Mat(5, 10,
            { 0, 1, 5, 1, 0, 0, 2, 4, 2, 0, //
                0, 1, 3, 1, 0, 0, 2, 6, 2, 0, //
                0, 0, 1, 8, 1, 0, 2, 1, 0, 0, //
                0, 0, 1, 4, 1, 0, 1, 5, 1, 0, //
                0, 0, 2, 6, 2, 0, 0, 3, 0, 1 });
    }
};

TEST_F(Amud2Shares, TableOfTwoPeakShares)
{
    // Feet by hand: row 0 peak 1 [0, 5], peak 2 [4, 9]; row 1 [4, 9] and [0, 5]; row 2 [0, 5]
    // and [5, 9]; row 3 [5, 9] and [0, 5]; row 4 [0, 6] and [5, 8].
    const std::vector<double> positions1 = { 2, 7, 3, 7, 3 },
                              shares1 = { 7.0 / 15, 10.0 / 15, 10.0 / 13, 7.0 / 13, 10.0 / 14 };
    const std::vector<double> positions2 = { 7, 2, 6, 3, 7 },
                              shares2 = { 8.0 / 15, 5.0 / 15, 3.0 / 13, 6.0 / 13, 3.0 / 14 };
    const std::vector<double> sums = { 15, 15, 13, 13, 14 };
    std::vector<double> expected;
    for (double p : positions1)
        expected.push_back(p * 2 + 100);
    expected.insert(expected.end(), shares1.begin(), shares1.end());
    for (double p : positions2)
        expected.push_back(p * 2 + 100);
    expected.insert(expected.end(), shares2.begin(), shares2.end());
    expected.insert(expected.end(), sums.begin(), sums.end());
    const auto out = Run(L"AMUD2(5, S, 100, 2)");
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_EQ(out.value.GetCols(), 5);
    ExpectValues(Elements(out.value), expected, 1e-12);
}

TEST_F(Amud2Shares, TrackFollowedFromTheStrongestRow)
{
    // Row 2 has the largest share of peak 1 (position 3); rows 1 and 3 take their peak 2,
    // rows 0 and 4 their peak 1.
    auto out = Run(L"AMUD2(6, S, 0, 1, 0.1)");
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_EQ(out.value.GetCols(), 4);
    ExpectValues(Elements(out.value),
        { 2, 2, 3, 3, 3, 0, 0.1, 0.2, 0.3, 0.4, 7.0 / 15, 5.0 / 15, 10.0 / 13, 6.0 / 13, 10.0 / 14, 15, 15,
            13, 13, 14 },
        1e-12);
    // Only the shares above the threshold make rows.
    out = Run(L"AMUD2(6, S, 0, 1, 1, 2, 0.7)");
    ASSERT_TRUE(out.ok) << out.error;
    ExpectValues(Elements(out.value), { 3, 3, 2, 4, 10.0 / 13, 10.0 / 14, 13, 14 }, 1e-12);
    // One row above the threshold is too few.
    EXPECT_EQ(Run(L"AMUD2(6, S, 0, 1, 1, 2, 0.72)").error, 33);
    for (const wchar_t* failing : { L"AMUD2(5, S, 0, 0)", L"AMUD2(5, S, 0, 1, 0)", L"AMUD2(5, S, 0, 1, 1, 1)",
             L"AMUD2(5, S, 0, 1, 1, 2, 1)", L"AMUD2(5, peaks)" }) {
        SCOPED_TRACE(failing);
        EXPECT_EQ(Run(failing).error, 33);
    }
}

} // namespace
} // namespace qor
