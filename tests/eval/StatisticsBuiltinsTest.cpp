// The statistics built-ins against closed forms and numpy/scipy (NumericExpectations.h).
#include <cmath>
#include <limits>

#include "NumericCases.h"
#include "NumericExpectations.h"

namespace qor {
namespace {

using namespace test;

// Checks the statistics built-ins by evaluating expression texts listed in two tables: one gives
// the rows, columns and elements each result must have, the other holds calls that must be
// refused. The texts reach their operands by name through the shared resolver, which SetUp fills
// anew for each test before a table runs. An operand that a text names but SetUp does not assign,
// such as x, M or q4, has to come from AddNumericFixtures. A new case therefore needs its operand
// registered first, and changing an operand affects each row that names it.
class StatisticsBuiltins : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddNumericFixtures(names);
        names.numbers[L"v17"] = Vec({ 1, 7 });
        // The maximum 5 stands at indices 1 and 2, and IMax must give 1, so of equal values the
        // first one counts.
        names.numbers[L"i155"] = Vec({ 1, 5, 5 });
        // Max is 3 and Min is -5, so AbsMin gives 3 even though the element 1 has the smallest
        // magnitude.
        names.numbers[L"m513"] = Vec({ -5, 1, 3 });
        // Unsorted on purpose: the middle element is 1 but the median is 2, so a median taken
        // without sorting would show.
        names.numbers[L"r312"] = Vec({ 3, 1, 2 });
        names.numbers[L"r123"] = Vec({ 1, 2, 3 });
        names.numbers[L"one4"] = Vec({ 1, 1, 1, 1 });
        names.numbers[L"pe"] = Vec({ 1, 2.5, 3, 4, 0.5 });
        names.numbers[L"z10"] = Vec({ 1, 0 });
        // The ends 0 and 1 are valid inside a vector of quantiles, while a scalar 0 or 1 as second
        // argument is refused in Failures.
        names.numbers[L"qv"] = Vec({ 0, 0.1, 0.25, 0.5, 0.9, 1 });
        names.numbers[L"c181"] = Vec({ 1, 8, 1 });
        names.numbers[L"p5"] = Vec({ 0, 1, 2, 3, 4 });
        names.numbers[L"y5"] = Vec({ 1, 2, 3, 4, 5 });
        // Three bounds make two ranges that share index 2: on q4 = 1, 2, 3, 4 they give 1 + 2 + 3
        // = 6 and 3 + 4 = 7.
        names.numbers[L"b023"] = Vec({ 0, 2, 3 });
        names.numbers[L"b01"] = Vec({ 0, 1 });
        // Paired with b01 as inclusive ends: rows 0 to 1 of q4 sum to 3 and rows 1 to 3 to 9.
        names.numbers[L"b13"] = Vec({ 1, 3 });
        names.numbers[L"d03"] = Vec({ 0, 3 });
        names.numbers[L"d34"] = Vec({ 3, 4 });
        names.numbers[L"d14"] = Vec({ 1, 4 });
        names.numbers[L"p111"] = Vec({ 1, 1, 1 });
        names.numbers[L"c12"] = Vec({ 1, 2 });
        names.numbers[L"rng"] = Mat(2, 2, { 0, 2, 2, 3 });
        names.numbers[L"bad"] = Vec({ 1, 1 });
    }
    FakeResolver names;
};

TEST_F(StatisticsBuiltins, Values)
{
    // Standard deviation of the index in c181 with its values as weights: shares 0.1, 0.8 and 0.1
    // at 0, 1 and 2 have mean 1 and variance 0.1 + 0.1 = 0.2.
    const double spread = std::sqrt(0.2);
    // CorrFun(q4) sums products per lag: 1 + 4 + 9 + 16 = 30, then 2 + 6 + 12 = 20; the form with
    // a final 2 divides by the number of products, 30 / 4 and 20 / 3. WSum from 0 to 4 in 2
    // windows covers positions 0 to 2 and 2 to 4, so position 2 counts twice: 6 and 12.
    ExpectValueCases(names,
        {
            { L"Max(3, v17, 5)", 1, 1, { 7 } },
            { L"Min(M)", 1, 1, { -1 } },
            { L"Min(4, M22, 2)", 1, 1, { 1 } },
            { L"Max(nanv)", 1, 1, { 3 } }, // a NaN is never strictly larger
            { L"Sum(infv)", 1, 1, { std::numeric_limits<double>::infinity() } },
            { L"IMax(i155)", 1, 1, { 1 } },
            { L"IMin(x)", 1, 1, { 6 } },
            { L"IMax(7)", 1, 1, { 0 } },
            { L"AbsMax(m513)", 1, 1, { 5 } },
            { L"AbsMin(m513)", 1, 1, { 3 } }, // the smaller of |Max| and |Min|
            { L"Sum(q4)", 1, 1, { 10 } },
            { L"Sum(q4, 1, 3, 1)", 1, 1, { 9 } },
            { L"Sum(q4, b023)", 2, 1, { 6, 7 } },
            { L"Sum(q4, b01, b13)", 2, 1, { 3, 9 } },
            { L"Sum(q4, rng)", 2, 1, { 6, 7 } },
            { L"Avr(7)", 1, 1, { 7 } },
            { L"Avg(q4)", 1, 1, { 2.5 } },
            { L"Avr(M22)", 1, 1, { 2.5 } },
            { L"Avr(M22, 0)", 2, 1, { 2, 3 } },
            { L"Avr(M22, 1)", 2, 1, { 1.5, 3.5 } },
            { L"Avr(M, 1)", 5, 1, kAverageRowsM },
            { L"Avr(M, 0)", 3, 1, kAverageColumnsM },
            { L"StdDev(5)", 1, 1, { 0 } },
            { L"Dev(x)", 1, 1, kDeviationX },
            { L"Var(r123)", 1, 1, { 1 } },
            { L"Var(x)", 1, 1, kVarianceX },
            { L"Var(x, y)", 1, 1, kCovarianceXY },
            { L"Var(M)", 3, 3, kCovarianceM },
            { L"Corr(x, y)", 1, 1, kPearsonXY },
            { L"Corr(M)", 3, 3, kCorrelationM },
            { L"CorrFun(q4)", 2, 1, { 30, 20 } },
            { L"CorrFun(x, 4)", 4, 1, kAutoCorrelationX },
            { L"CorrFun(x, y, 3, 1)", 3, 1, kCrossCorrelationXY },
            { L"CorrFun(q4, 2, 2)", 2, 1, { 7.5, 20.0 / 3 } },
            { L"Dist(d14)", 2, 2, { 0, 3, 3, 0 } },
            { L"Dist(M)", 5, 5, kRowDistancesM },
            { L"Dist(M, 0)", 5, 5, kRowDistancesM },
            { L"Dist(M, 1)", 3, 3, kColumnDistancesM },
            { L"Dist(M, p111)", 5, 1, kDistancesToPoint },
            { L"Dist(2, 5)", 1, 1, { 3 } },
            { L"Dist(d03, d34)", 1, 1, { std::sqrt(10.0) } },
            { L"Dist(d14, 2)", 2, 1, { 1, 2 } },
            { L"Entropy(one4)", 1, 1, { 2 } },
            { L"Entropy(pe)", 1, 1, kEntropyY },
            { L"Median(r312)", 1, 1, { 2 } },
            { L"Median(q4)", 1, 1, { 2.5 } },
            { L"Median(x)", 1, 1, kMedianX },
            { L"Median(x, 0.25)", 1, 1, { kQuantilesX[2] } },
            { L"Median(x, qv)", 6, 1, kQuantilesX },
            { L"Median(q4, b01)", 2, 1, { 1, 4 } },
            // NaN sorts last and spreads into the quantile beside it, as numpy's median.
            { L"Median(nanv)", 1, 1, { std::nan("") } },
            { L"Median(nanv, 0.25)", 1, 1, { 2 } },
            { L"XCut(c181, 0.5, 0)", 1, 1, { 1 } },
            { L"XCut(c181, 0.5, 1)", 1, 1, { 1.0 / 3 } },
            { L"XCut(c181, 0.5, 2)", 10, 1, { 1, 1.0 / 3, 1, 8, 1, 0, 8, 1, spread, 10 } },
            { L"XCut(c181, 0.9, 0, 2)", 1, 1, { 2 } },
            { L"WSum(p5, y5, 0, 0, 0, 4, 2)", 2, 1, { 6, 12 } },
            { L"WSum(p5, y5, 1, 1, 0, 4, 2)", 2, 1, { 2, 4 } },
            { L"WSum(p5, y5, 2, 0, 0, 4, 2)", 2, 1, { 2, 4 } },
            { L"WSum(p5, y5, 3, 0, 0, 4, 2)", 2, 1, { 0.08 + 2 + 0.08 * 3, 0.08 * 3 + 4 + 0.08 * 5 } },
            { L"WSum(p5, y5, 0, 1, b01, d34)", 2, 1, { 2.5, 3.5 } },
        });
}

// Many of these calls differ from a valid one in Values by a single argument, so a failure here
// points at one rule, such as a matching length or an allowed mode.
TEST_F(StatisticsBuiltins, Failures)
{
    ExpectFailureCases(names,
        {
            { L"Var(5)" },
            { L"Var(M, c12)" }, // two centres for three columns
            { L"Corr(5)" },
            { L"Corr(x, r123)" },
            { L"Corr(one4, q4)" }, // a variance of 0
            { L"Entropy(z10)" },
            { L"Entropy(nanv)" },
            { L"Entropy(x, y)" },
            { L"Median(x, 1)" },
            { L"Median(x, 0)" },
            { L"Median(M)" },
            { L"Median(5)" },
            { L"Sum(q4, 1, 4, 1)" }, // index 4 lies beyond the rows
            { L"Sum(q4, bad)" }, // a range that does not increase
            { L"Sum(q4, 3, 1, 1)" },
            { L"Sum(q4, 1, 3, 0)" },
            { L"Sum(M, 0, 1, 1)" },
            { L"Avr(x, 1)" },
            { L"Avr(M, c12)" },
            { L"CorrFun(x, 9)" },
            { L"CorrFun(x, 2, 3)" },
            { L"CorrFun(M)" },
            { L"Dist(5)" },
            { L"Dist(M, c12)" },
            { L"XCut(x, 1.5, 0)" },
            { L"XCut(x, 0.5, 3)" },
            { L"XCut(x, 0.5, 0, -1)" },
            { L"WSum(p5, y5, 0, 0, 0, 4, 2, 1)" },
            { L"WSum(p5, r123, 0, 0, 0, 4, 2)" },
            { L"IMin()", 2 },
        });
}

} // namespace
} // namespace qor
