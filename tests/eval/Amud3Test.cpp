// "AMUD3" sub-commands 1 to 5: strongest components, agreed regions, correlation decisions
// and stable runs of candidate paths, on cases worked by hand or by numpy.
#include <gtest/gtest.h>

#include <cmath>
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

class Amud3 : public ::testing::Test {
protected:
    test::Outcome Run(const std::wstring& expression) { return Evaluate(expression, &names); }
    FakeResolver names;
};

TEST_F(Amud3, DispatchRefusesUnknownSubCommands)
{
    names.numbers[L"x"] = test::Vec({ 1, 2, 3 });
    for (const wchar_t* expression : { L"AMUD3(7, x)", L"AMUD3(3299, x)", L"AMUD3(x, x)" }) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(Run(expression).error, 33);
    }
}

TEST_F(Amud3, StrongestComponentsAgreeWithNumpy)
{
    // Runs of positive weight: {1, 2}, {4}, {6, 7}, {9, 10}, {12}; taken: {6, 7} (9 at 6),
    // {1, 2} (5 at 2), {9, 10} (2 at 9); the rest {4, 12}.
    std::vector<double> P, A;
    for (int k = 0; k < 14; ++k) {
        P.push_back(10 * k);
        A.push_back(k + 1);
    }
    names.numbers[L"P"] = test::Column(P);
    names.numbers[L"A"] = test::Column(A);
    names.numbers[L"W"] = test::Vec({ 0, 3, 5, 0, 1, 0, 9, 8, 0, 2, 0.5, 0, 1.5, 0 });
    names.numbers[L"W2"] = test::Vec({ 0, 3, 5, 0, 1, 0, 9, 8, 0, 2, 0.5, 0, 0, 0 });
    names.numbers[L"Wtwo"] = test::Vec({ 0, 3, 5, 0, 0, 0, 9, 8, 0, 0, 0, 0, 1.5, 0 });
    const auto expected = test::PythonValues(
        "A = np.arange(1, 15.0); lg = np.log10\n"
        "pw = (A**2).mean(); rest = A[[4, 12]]; peak = A[[6, 7, 1, 2, 9, 10]]\n"
        "Rm = rest.mean(); Rv = rest.var(); Pm = peak.mean(); Pv = peak.var()\n"
        "out([10*lg(pw), 20*lg(Rm), 20*lg(Pm), 10*lg(Rv), 10*lg(Pv), 60, 20*lg(7), 9, 20, 20*lg(3), 5, 90, "
        "20, 2])\n"
        "out([10*lg(pw), 10*(lg(Pv) - lg(Rv)), 2, 60, 9, 20, 5, 90, 2])\n"
        "out([10*lg(pw), 10*(lg(Pv) - lg(Rv)), 2, 60, 20, 90, 9, 5, 2, 20*lg(7), 20*lg(3), 20])\n");
    ASSERT_EQ(expected.size(), 35u) << "python3 with numpy is needed";
    const std::pair<const wchar_t*, std::vector<double>> cases[] = {
        { L"AMUD3(1, P, A, W)", { expected.begin(), expected.begin() + 14 } },
        { L"AMUD3(1, P, A, W, 1)", { expected.begin() + 14, expected.begin() + 23 } },
        { L"AMUD3(1, P, A, W, 2)", { expected.begin() + 23, expected.end() } },
    };
    for (const auto& [expression, values] : cases) {
        SCOPED_TRACE(expression);
        const auto out = Run(expression);
        ASSERT_TRUE(out.ok) << out.error;
        ExpectValues(Elements(out.value), values, 1e-9);
    }
    for (const wchar_t* failing : {
             L"AMUD3(1, P, A, W2)", // one positive weight left outside the runs
             L"AMUD3(1, P, A, Wtwo)", // two runs only
             L"AMUD3(1, P, A, W, 3)", // no such mode
         }) {
        SCOPED_TRACE(failing);
        EXPECT_EQ(Run(failing).error, 33);
    }
}

TEST_F(Amud3, StrongestComponentsRefuseLevelsOfNegativeValues)
{
    std::vector<double> P, A;
    for (int k = 0; k < 14; ++k) {
        P.push_back(k);
        A.push_back(k == 4 ? -3 : (k == 12 ? -5 : 1));
    }
    names.numbers[L"P"] = test::Column(P);
    names.numbers[L"A"] = test::Column(A);
    names.numbers[L"W"] = test::Vec({ 0, 3, 5, 0, 1, 0, 9, 8, 0, 2, 0.5, 0, 1.5, 0 });
    // The rest's mean amplitude is negative: no level in mode 0; mode 1 does not use it.
    EXPECT_EQ(Run(L"AMUD3(1, P, A, W)").error, 33);
    const auto out = Run(L"AMUD3(1, P, A, W, 1)");
    ASSERT_TRUE(out.ok) << out.error;
    // Constant peak amplitudes: a peak variance of 0 is minus infinity (rest variance 1).
    EXPECT_EQ(out.value.GetValue(1, 0), -std::numeric_limits<double>::infinity());
}

TEST_F(Amud3, AgreedRegions)
{
    names.numbers[L"steps"] = test::Vec({ 0, 5, 5, 1, 0, 6, 6, 6, 0, 0, 3, 0 });
    names.numbers[L"whole"] = test::Vec({ 5, 5, 5, 5, 5, 5 });
    names.numbers[L"X"] = test::Mat(8, 3,
        { 0, 0, 0, //
            5, 0, 5, //
            5, 5, 5, //
            5, 5, 5, //
            5, 5, 0, //
            0, 5, 0, //
            0, 0, 0, //
            0, 0, 0 });
    names.numbers[L"H"] = test::Vec({ 4, 4, 4 });
    names.numbers[L"L"] = test::Vec({ 2, 2, 2 });
    names.numbers[L"Lhigh"] = test::Vec({ 2, 5, 2 });
    struct SCase {
        const wchar_t* expression;
        std::vector<double> expected;
    } cases[] = {
        { L"AMUD3(2, steps, 4, 2, 2, 0, 2)", { 1, 2, 5, 7 } },
        { L"AMUD3(2, steps, 4, 2, 2, 2, 2)", { 1, 7 } },
        // the whole signal is one region: only a given maximum lets it through
        { L"AMUD3(2, whole, 4, 2, 2, 0, 2, 7)", { 0, 5 } },
        // votes 0 2 3 3 2 1 0 0: all three columns agree on rows 2 and 3 only
        { L"AMUD3(2, X, H, L, 2, 0, 2)", { 2, 3 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const auto out = Run(c.expression);
        ASSERT_TRUE(out.ok) << out.error;
        EXPECT_EQ(Elements(out.value), c.expected);
    }
    for (const wchar_t* failing : {
             L"AMUD3(2, whole, 4, 2, 2, 0, 2)", // region as long as the signal
             L"AMUD3(2, steps, 2, 4, 2, 0, 2)", // onset below continuation
             L"AMUD3(2, X, H, Lhigh, 2, 0, 2)", // the same in one column
             L"AMUD3(2, steps, 4, 2, 1, 0, 2)", // minimum length 1
             L"AMUD3(2, steps, 4, 2, 2, 0, 7)", // 2d above the rows
             L"AMUD3(2, steps, 9, 2, 2, 0, 2)", // no region
         }) {
        SCOPED_TRACE(failing);
        EXPECT_EQ(Run(failing).error, 33);
    }
}

TEST_F(Amud3, CorrelationDecisionsAgreeWithNumpy)
{
    const std::vector<double> a = { 1, 2, 3, 4, 5, 6 }, b = { -8, -5, -2, 1, 2, 4 },
                              c = { 5, 12, 16, 20, 11, 30 };
    qorNumber X(6, 9);
    X.SetAll(0);
    for (int r = 0; r < 6; ++r) {
        *X.GetElementPtr(r, 0) = 100 - r * r; // unused columns
        *X.GetElementPtr(r, 1) = a[r];
        *X.GetElementPtr(r, 2) = b[r];
        *X.GetElementPtr(r, 4) = c[r];
    }
    names.numbers[L"X"] = X;
    names.numbers[L"R"] = test::Vec({ 0.1, 0.2 });
    const std::string program = "a = " + test::NumpyVector(a) + "; b = " + test::NumpyVector(b)
        + "; c = " + test::NumpyVector(c)
        + "\n"
          "def run(t1, t2, t3, t4, t5, R):\n"
          "    n = len(a); r = lambda u, v: np.corrcoef(u, v)[0, 1]\n"
          "    e = [r(b, c), r(a, c), r(a, b)]; s = c > t1\n"
          "    e += [c[s].mean(), b[s].mean(), s.sum()/n, (c > t2).sum()/n, (b > t4).sum()/n, (b > "
          "t5).sum()/n, (b < t3).sum()/n]\n"
          "    p = [0.5, 0.66, 0.5, 0.66, 0.3, t1, t2, 0.5, 0.5, 0.3, t4]\n"
          "    p[:len(R)] = R\n"
          "    prod = e[0]*e[1]*e[2]\n"
          "    e.append(0 if p[0]**3 > prod else (2 if prod > p[1]**3 else 1))\n"
          "    if p[2] > e[5] or p[5] > e[3]: d = 0\n"
          "    elif p[6] < e[3]: d = 2\n"
          "    elif e[5] > p[3]: d = 2 if e[6] > p[4]*e[5] else 1\n"
          "    else: d = 0\n"
          "    e.append(d)\n"
          "    if p[7] < e[9] or p[10] > e[4]: d = 0\n"
          "    elif e[4] > t5: d = 2\n"
          "    elif p[8] < e[7]: d = 2 if e[8] > p[9]*e[7] else 1\n"
          "    else: d = 0\n"
          "    e.append(d)\n"
          "    out(e)\n"
          "run(10, 15, -6, -3, 0, [])\n"
          "run(10, 15, -6, -3, 0, [0.1, 0.2])\n"
          "run(4, 25, -6, -3, 3, [])\n";
    const auto expected = test::PythonValues(program);
    ASSERT_EQ(expected.size(), 39u) << "python3 with numpy is needed";
    const std::pair<const wchar_t*, int> cases[] = {
        { L"AMUD3(3, X)", 0 },
        { L"AMUD3(3, X, 10, 15, -6, -3, 0, R)", 13 },
        { L"AMUD3(3, X, 4, 25, -6, -3, 3)", 26 },
    };
    for (const auto& [expression, first] : cases) {
        SCOPED_TRACE(expression);
        const auto out = Run(expression);
        ASSERT_TRUE(out.ok) << out.error;
        ExpectValues(Elements(out.value), { expected.begin() + first, expected.begin() + first + 13 }, 1e-12);
    }
    // The default decisions by hand: 15 < mean c (17.8) gives 2; b > 0 in 3 of 6 rows, above
    // 0.3 times the share above -3 (4 of 6), gives 2.
    EXPECT_EQ(expected[11], 2);
    EXPECT_EQ(expected[12], 2);
    for (const wchar_t* failing : { L"AMUD3(3, X, 15, 15)", L"AMUD3(3, X, 10, 15, -3, -3)",
             L"AMUD3(3, X, 10, 15, -6, -3, -3)", L"AMUD3(3, X, 40)" }) {
        SCOPED_TRACE(failing);
        EXPECT_EQ(Run(failing).error, 33);
    }
}

// A 9-column table with the values in column 3 and the strengths in column 4.
qorNumber SingleCandidateTable(const std::vector<double>& values)
{
    qorNumber X(static_cast<int>(values.size()), 9);
    X.SetAll(0);
    for (int r = 0; r < X.GetRows(); ++r) {
        *X.GetElementPtr(r, 3) = values[r];
        *X.GetElementPtr(r, 4) = values[r] > 0 ? 1 : 0;
    }
    return X;
}

TEST_F(Amud3, PathsThroughCandidates)
{
    // Candidates (value, strength) in columns 3/4, 5/6, 7/8; segment anchors by column 6.
    names.numbers[L"X"] = test::Mat(5, 9,
        { 0, 0, 0, 100, 1, 200, 1, 0, 0, //
            0, 0, 0, 110, 1, 190, 3, 0, 0, //
            0, 0, 0, 999, 0, 999, 0, 999, 0, //
            0, 0, 0, 300, 1, 120, 2, 210, 1, //
            0, 0, 0, 205, 1, 0, 0, 0, 0 });
    names.numbers[L"thr"] = test::Vec({ 0.5, 0.5, 0.5 });
    names.numbers[L"gap"] = SingleCandidateTable({ 10, 11, 12, 0, 14, 15 });
    struct SCase {
        const wchar_t* expression;
        std::vector<double> expected;
    } cases[] = {
        { L"AMUD3(4, X, thr)", { 100, 110, 0, 300, 205 } },
        // the gap between 110 and 300 is filled when their distance is below 2T
        { L"AMUD3(4, X, thr, 0, 100)", { 100, 110, 205, 300, 205 } },
        { L"AMUD3(4, X, thr, 0, 95)", { 100, 110, 0, 300, 205 } },
        { L"AMUD3(4, gap, 0.5)", { 10, 11, 12, 0, 14, 15 } },
        { L"AMUD3(4, gap, 0.5, 3, 1.5)", { 10, 11, 12, 13, 14, 15 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const auto out = Run(c.expression);
        ASSERT_TRUE(out.ok) << out.error;
        EXPECT_EQ(Elements(out.value), c.expected);
    }
    // A window of 3 returns the path and a summary of zeros.
    const auto out = Run(L"AMUD3(5, gap, 0.5, 3, 1.5)");
    ASSERT_TRUE(out.ok);
    std::vector<double> expected = { 10, 11, 12, 13, 14, 15 };
    expected.resize(26, 0.0);
    EXPECT_EQ(Elements(out.value), expected);
    names.numbers[L"four"] = test::Vec({ 1, 1, 1, 1 });
    names.numbers[L"eight"]
        = test::Mat(3, 8, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(Run(L"AMUD3(4, X, four)").error, 33);
    EXPECT_EQ(Run(L"AMUD3(4, eight, 1)").error, 33);
}

TEST_F(Amud3, StableRunsAndTheirSummary)
{
    // Two straight runs broken by an outlier at row 6; windows of 4 start at 0 .. 9, so rows
    // 0..5 and 7..12 are kept; the first of the two equal runs is the longest.
    names.numbers[L"broken"]
        = SingleCandidateTable({ 10, 11, 12, 13, 14, 15, 30, 17, 18, 19, 20, 21, 22, 23 });
    // A hump 30 - (k - 5)^2: the last row never ends a window.
    std::vector<double> hump;
    for (int k = 0; k <= 10; ++k)
        hump.push_back(30 - (k - 5) * (k - 5));
    names.numbers[L"hump"] = SingleCandidateTable(hump);
    names.numbers[L"flat"] = test::Vec({ 20, 0 });

    auto out = Run(L"AMUD3(5, broken, 0.5, 4, 0.5)");
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_EQ(out.value.GetRows(), 14);
    std::vector<double> expected = { 10, 11, 12, 13, 14, 15, 0, 17, 18, 19, 20, 21, 22, 0 };
    // runs; all kept rows: share, mean, min, max, rms, code (rising); the longest run alike
    const std::vector<double> summary = { 2, 12.0 / 14, 16, 10, 22, 0, 2, 6.0 / 14, 12.5, 10, 15, 0, 2, 0 };
    auto all = expected;
    all.insert(all.end(), summary.begin(), summary.end());
    ExpectValues(Elements(out.value), all, 1e-9);
    // A flatness tolerance wider than the fitted ranges makes the code 1.
    out = Run(L"AMUD3(5, broken, 0.5, 4, 0.5, flat)");
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.value.GetValue(6, 1), 1);
    EXPECT_EQ(out.value.GetValue(12, 1), 1);
    out = Run(L"AMUD3(4, broken, 0.5, 4, 0.5)");
    ASSERT_TRUE(out.ok);
    ExpectValues(Elements(out.value), expected, 1e-9);

    out = Run(L"AMUD3(5, hump, 0.5, 4, 0.5)");
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_EQ(out.value.GetRows(), 13);
    expected.assign(hump.begin(), hump.end() - 1);
    expected.resize(13, 0.0);
    // The vertex inside the range lies above both ends: code 4.
    const std::vector<double> humpSummary = { 1, 10.0 / 11, 21.5, 5, 30, 0, 4, 10.0 / 11, 21.5, 5, 30, 0, 4 };
    expected.insert(expected.end(), humpSummary.begin(), humpSummary.end());
    ExpectValues(Elements(out.value), expected, 1e-9);
}

} // namespace
} // namespace qor
