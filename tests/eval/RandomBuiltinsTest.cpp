// Histograms, the random-number generators (their sequences follow from the generator's
// definition, reproduced in numeric_expectations.py) and sampling.
#include <algorithm>
#include <cmath>
#include <set>

#include "NumericCases.h"
#include "NumericExpectations.h"

namespace qor {
namespace {

using namespace test;

class RandomBuiltins : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddNumericFixtures(names);
        names.numbers[L"h3"] = Vec({ 0.5, 1.5, 2.5 });
        // With a single signal HistMap counts pairs of successive values: 0 1 1 0 gives (0, 1),
        // (1, 1) and (1, 0), so three of the four cells hold 1 and the cell (0, 0) stays empty.
        names.numbers[L"t0110"] = Vec({ 0, 1, 1, 0 });
        // hx and hy are paired by index. With bins [0, 1) and [1, 2) on both axes the four points
        // fall into cells (0, 0), (1, 0), (1, 1) and (0, 1), one in each.
        names.numbers[L"hx"] = Vec({ 0.5, 1.5, 1.2, 0.1 });
        names.numbers[L"hy"] = Vec({ 0.2, 0.4, 1.9, 1.1 });
        // Four edges bound three adjoining bins: [-5, 0), [0, 2) and [2, 10).
        names.numbers[L"edges"] = Vec({ -5, 0, 2, 10 });
        names.numbers[L"lo"] = Vec({ 0, 1 });
        names.numbers[L"hi"] = Vec({ 4, 2 });
        // One range per bin, [-5, 0) and [0, 10). The matrix is symmetric, so it reads the same by
        // rows or by columns. Its second count, 6, is the sum of the last two counts for edges, 1
        // + 5.
        names.numbers[L"pairs"] = Mat(2, 2, { -5, 0, 0, 10 });
        names.numbers[L"r12"] = Vec({ 1, 2 });
        names.numbers[L"ten"] = Vec({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    }

    qorNumber Value(const wchar_t* expression) { return ValueOf(names, expression); }

    FakeResolver names;
};

TEST_F(RandomBuiltins, Histograms)
{
    // The numbers after the row and column counts are listed column by column. For HistLin the
    // first column holds the counts and the second the bin centres, so width 2.5 from 0 gives
    // 1.25, 3.75, 6.25 and 8.75.
    ExpectValueCases(names,
        {
            { L"Hist(x, -5, 10, 5)", 5, 1, kHistogramX },
            { L"Hist(x, edges)", 3, 1, { 2, 1, 5 } },
            { L"Hist(x, lo, hi)", 2, 1, { 3, 0 } }, // [0, 4) and [1, 2): 0.5, 2, 3.5 and nothing
            { L"Hist(x, pairs)", 2, 1, { 2, 6 } },
            { L"Hist(M, 0, 4, 2)", 2, 1, { 5, 7 } },
            { L"Hist(nanv, 0, 4, 2)", 2, 1, { 1, 1 } }, // NaN falls into no bin
            { L"HistLin(h3, 0, 3, 1)", 3, 2, { 1, 1, 1, 0.5, 1.5, 2.5 } },
            { L"HistLin(nanv, 0, 4, 1)", 4, 2, { 0, 1, 0, 1, 0.5, 1.5, 2.5, 3.5 } },
            { L"HistLin(infv, 0, 4, 1)", 4, 2, { 0, 1, 0, 1, 0.5, 1.5, 2.5, 3.5 } },
            // Truncation toward zero: -0.5 lands in bin 0.
            { L"HistLin(x, 0, 10, 2.5)", 4, 2, { 3, 1, 2, 1, 1.25, 3.75, 6.25, 8.75 } },
            { L"HistMap(t0110, 0, 1, 2)", 2, 2, { 0, 1, 1, 1 } },
            { L"HistMap(hx, 0, 1, 2, hy, 0, 1, 2)", 2, 2, { 1, 1, 1, 1 } },
        });
    // Besides reversed limits and zero widths, this covers paired signals of unequal length: hx
    // has four values and h3 has three.
    ExpectFailureCases(names,
        {
            { L"HistLin(h3, 0, 1, 1)" }, // one bin
            { L"HistLin(h3, 3, 0, 1)" },
            { L"HistLin(h3, 0, 3, 0)" },
            { L"HistLin(M, 0, 3, 1)" },
            { L"Hist(x, 5)" },
            { L"Hist(x, 1, 0, 2)" },
            { L"Hist(x, lo, lo)" }, // ranges that do not increase
            { L"HistMap(t0110, 0, 1, 1)" },
            { L"HistMap(t0110, 0, 0, 2)" },
            { L"HistMap(t0110, 0, 1, 5000)" },
            { L"HistMap(t0110, 0, 1, 2, 5)" },
            { L"HistMap(hx, 0, 1, 2, h3, 0, 1, 2)" },
        });
}

TEST_F(RandomBuiltins, SequencesFromASeed)
{
    // Rand takes its seed first, while GRand takes it third, after mean and deviation; the last
    // argument here is the number of draws.
    ExpectValueCases(names,
        {
            { L"Rand(1, 3)", 3, 1, kRandSeed1 },
            { L"GRand(0.5, 2, 2, 3)", 3, 1, kGRandSeed2 },
        });
    EXPECT_EQ(Value(L"Rand(0, 3)").GetRows(), 3);
    // Asking for one row of three still gives three rows, so the result is a column; the 2 by 3
    // request below keeps its shape.
    EXPECT_EQ(Value(L"Rand(0, 1, 3)").GetRows(), 3);
    qorNumber m = Value(L"Rand(0, 2, 3)");
    EXPECT_EQ(m.GetRows(), 2);
    EXPECT_EQ(m.GetCols(), 3);
    // An infinite seed continues the sequence, as no seed does: after the seed 1 (state 30092)
    // the generator's next two states are 54677 and 10898 ((25173 s + 13849) mod 65536).
    EXPECT_DOUBLE_EQ(Value(L"Rand(1)").GetValue(0, 0), 54677.0 / 32768 - 1);
    // 1e308 * 10 overflows to infinity. The generator state outlives an evaluation, so this call
    // must directly follow the seeded one: a draw in between would move the sequence on.
    EXPECT_DOUBLE_EQ(Value(L"Rand(1e308 * 10)").GetValue(0, 0), 10898.0 / 32768 - 1);
    // Seeding with 1 before each of the two compared calls puts the generator in the same state,
    // so only the missing or infinite seed differs.
    Value(L"GRand(0, 1, 1)");
    const double unseeded = Value(L"GRand(0, 1)").GetValue(0, 0);
    Value(L"GRand(0, 1, 1)");
    EXPECT_DOUBLE_EQ(Value(L"GRand(0, 1, 1e308 * 10)").GetValue(0, 0), unseeded);
    // A deviation not above 0 keeps 1: the same draws as with deviation 1.
    Value(L"GRand(0, 1, 3)");
    const double withOne = Value(L"GRand(5, 1)").GetValue(0, 0);
    Value(L"GRand(0, 1, 3)");
    EXPECT_DOUBLE_EQ(Value(L"GRand(5, 0)").GetValue(0, 0), withOne);
}

TEST_F(RandomBuiltins, GaussianSpreadIsTheDeviationArgument)
{
    // The seed is fixed, so the draws repeat. With 20000 of them the standard error is about 3 /
    // sqrt(20000) = 0.02 for the mean and 0.015 for the deviation, well inside the tolerance of
    // 0.1.
    qorNumber g = Value(L"GRand(10, 3, 1.5, 20000)");
    qorNumber stats;
    ASSERT_TRUE(g.Statistic(stats, qorNumber::kDeviation));
    EXPECT_NEAR(stats.GetValue(0, 0), 3, 0.1);
    ASSERT_TRUE(g.Statistic(stats, qorNumber::kMean));
    EXPECT_NEAR(stats.GetValue(0, 0), 10, 0.1);
}

TEST_F(RandomBuiltins, Sampling)
{
    for (const wchar_t* call : { L"Sample(10, 3)", L"Sample(10, 8)", L"Sample(65536, 5)" }) {
        SCOPED_TRACE(std::string(call, call + std::wcslen(call)));
        qorNumber s = Value(call);
        const int k = s.GetRows();
        std::set<double> seen;
        for (int i = 0; i < k; ++i) {
            seen.insert(s.GetValue(i, 0));
            if (i > 0) {
                EXPECT_LT(s.GetValue(i - 1, 0), s.GetValue(i, 0));
            }
        }
        EXPECT_EQ(static_cast<int>(seen.size()), k);
        EXPECT_GE(*seen.begin(), 0);
    }
    EXPECT_EQ(Value(L"Sample(10, 3)").GetRows(), 3);
    EXPECT_EQ(Value(L"Sample(10, 8)").GetRows(), 8);
    // The loop above showed the indices to be strictly rising, so row 7 is the largest of the
    // eight and bounds them all.
    EXPECT_LT(Value(L"Sample(10, 8)").GetValue(7, 0), 10);

    // One exchange between two rows can only swap them, so the result does not depend on the
    // random draw.
    ExpectValueCases(names, { { L"Shuffle(r12, 1)", 2, 1, { 2, 1 } } });
    qorNumber shuffled = Value(L"Shuffle(ten, 5, 1, 7)");
    std::vector<double> sorted = Elements(shuffled);
    std::sort(sorted.begin(), sorted.end());
    // ten is already ascending, so equality after sorting proves that no value was lost or
    // repeated; the next check proves that the order did change.
    EXPECT_EQ(sorted, Elements(names.numbers[L"ten"]));
    EXPECT_NE(Elements(shuffled), Elements(names.numbers[L"ten"]));

    // A sample must be smaller than its range: 8 of 10 passes above, 3 of 3 fails.
    ExpectFailureCases(names,
        {
            { L"Sample(3, 3)" }, { L"Sample(1, 1)" }, { L"Sample(10, 0)" }, { L"Sample(r12, 1)" },
            { L"Sample(70000, 2)" }, // more indices than the generator reaches
            { L"Shuffle(5)" }, { L"Shuffle(ten, 6, 1)" }, // more distinct exchanges than rows / 2
        });
}

} // namespace
} // namespace qor
