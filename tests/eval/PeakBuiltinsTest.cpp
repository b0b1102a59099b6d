// "IPeak", "KPeak", "QInterp" and "ZCross" on small signals whose peaks, refinements and
// crossings are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "eval/core/ExEval.h"
#include "tests/support/EvalFixture.h"

namespace qor {
namespace {

using test::Column;
using test::Elements;
using test::Evaluate;
using test::FakeResolver;
using test::Mat;
using test::Vec;

struct SCase {
    const wchar_t* call;
    std::vector<double> want; // empty: the call fails with error 33
};

void RunCases(FakeResolver& names, const std::vector<SCase>& cases)
{
    for (const SCase& c : cases) {
        auto out = Evaluate(c.call, &names);
        if (c.want.empty()) {
            EXPECT_EQ(out.error, 33) << std::string(c.call, c.call + std::wcslen(c.call));
            continue;
        }
        ASSERT_TRUE(out.ok) << std::string(c.call, c.call + std::wcslen(c.call)) << " error " << out.error;
        const auto got = Elements(out.value);
        ASSERT_EQ(got.size(), c.want.size()) << std::string(c.call, c.call + std::wcslen(c.call));
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-12)
                << std::string(c.call, c.call + std::wcslen(c.call)) << " " << i;
    }
}

TEST(PeakBuiltins, IPeakQInterpAndZCrossCases)
{
    FakeResolver names;
    names.numbers[L"y"] = Vec({ 0, 1, 0, 2, 0 });
    names.numbers[L"flank"] = Vec({ 0, 1, 0.5, 3, 4, 5, 4, 3, 2, 0, 1 });
    names.numbers[L"x"] = Vec({ 0, 10, 20, 30, 40 });
    names.numbers[L"tri"] = Vec({ 0, 1, 2, 1, 0 });
    names.numbers[L"flat"] = Vec({ 0, 1, 2, 2, 0 });
    names.numbers[L"alt"] = Vec({ 1, -1, 1, -1 });
    names.numbers[L"neg"] = Vec({ -3, -1, -3, -1, -3 });
    names.numbers[L"th"] = Vec({ 5, 5, 5, 1, 5 });
    names.numbers[L"k"] = Vec({ 2, 0 });
    // Vertex of the parabola through (1,1), (2,2), (3,2) at 2.5, level 2.125.
    const double flatPos = 2.5, flatLevel = 2.125;
    RunCases(names,
        {
            { L"IPeak(y)", { 1 } },
            { L"IPeak(y, 5)", { 1, 3 } },
            { L"IPeak(y, 5, 2)", { 3 } },
            { L"IPeak(y, 5, 0, 2)", { 1 } },
            { L"IPeak(y, 5, 0, 4, 1, 1.5)", { 3 } },
            { L"IPeak(y, 5, 0, 4, 1, th)", { 3 } },
            { L"IPeak(y, 5, 0, 4, 1, 3)", {} },
            { L"IPeak(y, 5, 0, 4, 1, k)", {} },
            // Width 2: the flank of 5 must fall twice on both sides; 1 at index 1 rises again.
            { L"IPeak(flank, 5, 0, 10, 2)", { 5 } },
            { L"IPeak(flank, 5)", { 1, 5 } },
            { L"IPeak(tri, 1, 0, 4, 1, 0, x)", { 20 } },
            { L"IPeak(flat, 1, 0, 4, 1, 0, x)", { 25 } }, // the vertex through (10,1), (20,2), (30,2)
            { L"IPeak(y, 3, 0, 4, 1, 0, x, 1)", { 10, 30, 0 } },
            { L"IPeak(y, 3, 0, 4, 1, 0, x, 2)", {} },
            { L"QInterp(1, tri, 2)", { 2, 2 } },
            { L"QInterp(2, flat, 2)", { 2 * flatPos, flatLevel } },
            { L"QInterp(x, flat, 2)", { 10 * flatPos, flatLevel } },
            { L"QInterp(1, tri, k)", { 2, 2, 0, 0 } },
            { L"QInterp(1, tri, 5)", {} },
            { L"QInterp(1, tri, -1)", {} },
            { L"QInterp(1, tri, 2, 2)", {} }, // the step must stay below N/2 = 2
            { L"ZCross(alt)", { 3 } },
            { L"ZCross(alt, 1)", { 2.0 / 3 } },
            { L"ZCross(alt, 2)", { 1.0 / 3 } },
            { L"ZCross(alt, 3)", { 3 } },
            { L"ZCross(alt, 1, 100)", { 200.0 / 3 } },
            { L"ZCross(alt, 0, 1, 2)", { 0 } },
            { L"ZCross(alt, 2, 1, 2)", { 0 } },
            // A signal that stays below zero never crosses, whatever the hysteresis.
            { L"ZCross(neg, 0, 1, 2)", { 0 } },
            { L"ZCross(neg)", { 0 } },
            { L"ZCross(alt, 0, 0)", {} },
            { L"ZCross(alt, 0, 1, -1)", {} },
        });
}

// Two Gaussian bumps of height 10 at 12.3 and 30 and a small one at 21, 42 samples.
std::vector<double> Bumps()
{
    std::vector<double> y(42);
    for (int i = 0; i < 41; ++i)
        y[i] = 10 * std::exp(-0.5 * (i - 12.3) * (i - 12.3)) + 10 * std::exp(-0.5 * (i - 30) * (i - 30))
            + 2 * std::exp(-0.5 * (i - 21) * (i - 21) / 1);
    y[41] = 1; // the rise after the last fall ends it for the rise-and-fall picker
    return y;
}

TEST(PeakBuiltins, KPeakModesRefineAndMark)
{
    const auto y = Bumps();
    FakeResolver names;
    names.numbers[L"y"] = Column(y);
    auto refine = [&](int k, double& pos, double& level) {
        const double a = (y[k + 1] + y[k - 1]) / 2 - y[k], b = (y[k + 1] - y[k - 1]) / 2;
        const double d = -b / (2 * a);
        pos = k + d;
        level = y[k] + a * d * d + b * d;
    };
    double p12, l12, p30, l30;
    refine(12, p12, l12);
    refine(30, p30, l30);
    for (const wchar_t* call : { L"KPeak(10, y)", L"KPeak(11, y, 3)", L"KPeak(12, y, 3)" }) {
        auto out = Evaluate(call, &names);
        ASSERT_TRUE(out.ok) << out.error << " " << std::wstring(call).size();
        ASSERT_EQ(out.value.GetRows(), 2) << std::wstring(call).size();
        EXPECT_NEAR(out.value.GetValue(0, 0), 6 * p12, 1e-9);
        EXPECT_NEAR(out.value.GetValue(0, 1), l12, 1e-9);
        EXPECT_NEAR(out.value.GetValue(1, 0), 6 * p30, 1e-9);
        EXPECT_NEAR(out.value.GetValue(0, 2), 6 * (p30 - p12), 1e-9);
        EXPECT_EQ(out.value.GetValue(1, 2), 0);
    }
    // Mode 11 with a threshold below the small bump reports it as well.
    EXPECT_EQ(Evaluate(L"KPeak(11, y, 0)", &names).value.GetRows(), 3);
    // Offset and scale.
    auto scaled = Evaluate(L"KPeak(10, y, 0, 2, 6, 100, 1)", &names);
    ASSERT_TRUE(scaled.ok);
    EXPECT_NEAR(scaled.value.GetValue(0, 0), p12 + 100, 1e-9);
    // A threshold above the bumps leaves nothing; one peak alone fails as well.
    EXPECT_EQ(Evaluate(L"KPeak(10, y, 20)", &names).error, 33);
    // Capping removes the peak above the cap (10 at 30; the refined 12.3 bump stays lower).
    names.numbers[L"cap"] = Vec({ 0, 0, 0, 0, 1, std::max(l12, l30) - 1e-6 });
    EXPECT_EQ(Evaluate(L"KPeak(10, y, cap)", &names).error, 33);
    // Marks: the levels land at the peak indexes of the table, written back.
    auto& marks = names.AddTable(L"M", Column(std::vector<double>(42, 0.0)));
    ASSERT_TRUE(Evaluate(L"KPeak(10, y, 0, 2, 6, 0, 6, M)", &names).ok);
    EXPECT_NEAR(marks.value.GetValue(12, 0), l12, 1e-9);
    EXPECT_NEAR(marks.value.GetValue(30, 0), l30, 1e-9);
    EXPECT_EQ(marks.value.GetValue(13, 0), 0);
    names.numbers[L"m"] = Column(std::vector<double>(42, 0.0));
    EXPECT_EQ(Evaluate(L"KPeak(10, y, 0, 2, 6, 0, 6, m)", &names).error, 43); // eighth argument

    names.numbers[L"ten"] = Column(std::vector<double>(y.begin(), y.begin() + 10));
    EXPECT_EQ(Evaluate(L"KPeak(10, ten)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"KPeak(13, y)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"KPeak(10, y, 0, 0)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"KPeak(10, y, 0, 2, 0)", &names).error, 33);
}

TEST(PeakBuiltins, KPeakRateOfEvents)
{
    // Times 0 ... 9 and one more row that is never read.
    qorNumber events(11, 3);
    for (int i = 0; i < 11; ++i) {
        events.At(i, 0) = i < 10 ? i : 1000;
        events.At(i, 1) = 0;
        events.At(i, 2) = i < 10 ? 0.5 : 99;
    }
    FakeResolver names;
    names.numbers[L"e"] = events;
    auto rate = Evaluate(L"KPeak(20, e, 2, 1, 0, 0)", &names);
    ASSERT_TRUE(rate.ok) << rate.error;
    // G = 9: windows start at 0 ... 7 (the smallest I with 9 <= I + 2 is 7).
    ASSERT_EQ(rate.value.GetRows(), 8);
    for (int w = 0; w < 8; ++w) {
        EXPECT_EQ(rate.value.GetValue(w, 0), w + 1);
        EXPECT_EQ(rate.value.GetValue(w, 1), 1) << w;
    }
    auto inverse = Evaluate(L"KPeak(21, e, 2, 1, 0, 0)", &names);
    ASSERT_TRUE(inverse.ok);
    EXPECT_EQ(inverse.value.GetValue(3, 1), 2);
    EXPECT_EQ(Evaluate(L"KPeak(20, e, 1, 2, 0, 0)", &names).error, 33); // hop above window
    EXPECT_EQ(Evaluate(L"KPeak(20, e, 2, 1)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"KPeak(22, e, 2, 1, 0, 0)", &names).error, 33);
}

} // namespace
} // namespace qor
