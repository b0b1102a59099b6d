// Linear systems against numpy.linalg, sequence alignment by dynamic time warping, and the
// signal coding built-ins (G.711 against audioop's tables of the ITU reference coding).
#include <cmath>
#include <numeric>
#include <vector>

#include "NumericCases.h"
#include "NumericExpectations.h"

namespace qor {
namespace {

using namespace test;

// Evaluates built-ins for linear systems, alignment, signal coding and signal statistics, mostly
// from tables of cases. A value case gives an expression, the expected rows and columns, the
// elements column by column and sometimes a tolerance; a failure case gives an expression and
// sometimes its error code. SetUp fills the resolver with the operands that the expressions name.
// GoogleTest builds a new fixture for each test, so a table changed in one test does not reach
// another.
class LinearSystemBuiltins : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddNumericFixtures(names);
        // 3 x 3 complex system: real parts from A, imaginary parts below, interleaved rows.
        const double re[3][3] = { { 4, -2, 1 }, { 1, 5, -1 }, { 2, 1, 6 } };
        const double im[3][3] = { { 1, 0, -2 }, { 0.5, 2, 1 }, { -1, 1, 3 } };
        qorNumber Ac(6, 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                *Ac.GetElementPtr(2 * r, c) = re[r][c];
                *Ac.GetElementPtr(2 * r + 1, c) = im[r][c];
            }
        names.numbers[L"Ac"] = Ac;
        // Real and imaginary parts alternate here too: the right side is 1+2i, -i and 3.
        names.numbers[L"bc"] = Vec({ 1, 2, 0, -1, 3, 0 });
        names.numbers[L"A23"] = Mat(2, 3, { 1, 2, 3, 4, 5, 6 });
        // The second row is twice the first, so the matrix has no inverse.
        names.numbers[L"Sing"] = Mat(3, 3, { 1, 2, 3, 2, 4, 6, 1, 0, 1 });
        names.numbers[L"b3"] = Vec({ 1, 2, 3 });
        names.numbers[L"b2"] = Vec({ 1, 2 });
        names.numbers[L"C2"] = Mat(2, 2, { 1, 2, 3, 4 });
        names.numbers[L"C5"] = Mat(5, 2, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
        names.numbers[L"X3"] = Mat(3, 1, { 0, 1, 2 });
        names.numbers[L"Y5"] = Mat(5, 1, { 0, 0.5, 1, 1.5, 2 });
        names.numbers[L"X2"] = Vec({ 0, 1 });
        // Row numbers for gathering count from 0 and may repeat. Ibad, Ineg and Ihalf probe the
        // limits of the same argument.
        names.numbers[L"I"] = Vec({ 2, 0, 2 });
        names.numbers[L"Ibad"] = Vec({ 2, 5 });
        names.numbers[L"Ineg"] = Vec({ 2, -1 });
        names.numbers[L"Ihalf"] = Vec({ -0.5, 4 });
        std::vector<double> codes(256);
        std::iota(codes.begin(), codes.end(), 0.0);
        names.numbers[L"codes"].SetVector(codes.data(), 256);
        names.numbers[L"pcm"].SetVector(kCodingSamples.data(), static_cast<int>(kCodingSamples.size()));
        names.numbers[L"f12"] = Vec({ 100, 200 });
        names.numbers[L"a11"] = Vec({ 1, 1 });
        names.numbers[L"a00"] = Vec({ 0, 0 });
        names.numbers[L"f3"] = Vec({ 100, 200, 400 });
        names.numbers[L"a3"] = Vec({ 1, 2, 1 });
        names.numbers[L"alt"] = Vec({ 1, -1, 1, -1 });
        names.numbers[L"flat"] = Vec({ 0, 0, 0 });
        names.numbers[L"stat"] = Vec({ 0, 1, 1, 5 });
        names.numbers[L"wave"] = Vec({ 3, 1, -2, 2 });
        names.numbers[L"half"] = Vec({ 0.5, -1 });
        // 40000 lies beyond the 16-bit maximum of 32767, so converting it has to saturate.
        names.numbers[L"big"] = Vec({ 40000, 1 });
    }

    qorNumber Value(const wchar_t* expression) { return ValueOf(names, expression); }

    FakeResolver names;
};

TEST_F(LinearSystemBuiltins, Systems)
{
    ExpectValueCases(names,
        {
            { L"RLEQS(A, B)", 4, 2, kSolveAB },
            { L"RLEQS(A, B, 1)", 4, 2, kSolveAB, 1e-10 },
            { L"RLEQS(A, B, 1.9)", 4, 2, kSolveAB, 1e-10 }, // truncated to 1
            { L"RLEQS(A, B, b2)", 4, 2, kSolveAB }, // not 1 x 1: automatic
            { L"CLEQS(Ac, bc)", 6, 1, kComplexSolution },
            { L"CLEQS(Ac, bc, 1)", 6, 1, kComplexSolution, 1e-10 },
        });
    // Least squares: the unknowns, then residual components whose squares sum to the
    // residual sum of squares.
    qorNumber ls = Value(L"RLEQS(Aover, bover)");
    ASSERT_EQ(ls.GetRows(), 5);
    ASSERT_EQ(ls.GetCols(), 1);
    EXPECT_NEAR(ls.GetValue(0, 0), kLeastSquares[0], 1e-12);
    EXPECT_NEAR(ls.GetValue(1, 0), kLeastSquares[1], 1e-12);
    // Only the sum of squares is compared, which leaves the sign and the split of the three
    // residual components free.
    double rss = 0;
    for (int i = 2; i < 5; ++i)
        rss += ls.GetValue(i, 0) * ls.GetValue(i, 0);
    EXPECT_NEAR(rss, kLeastSquaresResidual[0], 1e-12);

    ExpectFailureCases(names,
        {
            { L"RLEQS(A23, b2)" }, // underdetermined
            { L"RLEQS(Sing, b3)" },
            { L"RLEQS(A, B, 2)" },
            { L"RLEQS(A, B, -1)" },
            { L"RLEQS(A, b3)" },
            { L"RLEQS(5, 5)" },
            { L"RLEQS(b3, b3)" },
            { L"RLEQS(Ainf, b2)" },
            { L"CLEQS(C5, C5)" }, // odd row count
            { L"CLEQS(C2, C2)" }, // one complex row
            { L"CLEQS(Ac, b3)" },
            { L"RLEQS(A)", 2 },
        });
}

TEST_F(LinearSystemBuiltins, AlignmentAndGathering)
{
    // M aligned with itself gives the diagonal path 0 to 4 in both columns. Gathering with I = {2,
    // 0, 2} returns rows 2, 0 and 2 of M, so the first and last result rows agree. Ihalf shows
    // that indices are cut toward zero: -0.5 selects row 0, while the -1 in Ineg fails.
    ExpectValueCases(names,
        {
            { L"MAPMIND(0, M, M)", 5, 2, { 0, 1, 2, 3, 4, 0, 1, 2, 3, 4 } },
            { L"MAPMIND(1, I, M)", 3, 3, { 0, 1, 0, 4, 2, 4, 1, 0.5, 1 } },
            { L"MAPMIND(1, Ihalf, M)", 2, 3, { 1, -1, 2, 0, 0.5, 3 } },
        });
    qorNumber path = Value(L"MAPMIND(0, X3, Y5)");
    ASSERT_EQ(path.GetCols(), 2);
    // Sample 0.5 is equally far from 0 and 1, so several paths cost the same and the test checks
    // only what they share. A path has at least as many points as the longer input, 5, and at most
    // 3 + 5 - 1 = 7.
    const int P = path.GetRows();
    EXPECT_GE(P, 5);
    EXPECT_LE(P, 7);
    EXPECT_EQ(path.GetValue(0, 0), 0);
    EXPECT_EQ(path.GetValue(0, 1), 0);
    EXPECT_EQ(path.GetValue(P - 1, 0), 2);
    EXPECT_EQ(path.GetValue(P - 1, 1), 4);
    // Neither index may step back, and together they advance by at most 2, which admits the
    // diagonal step of one each.
    for (int i = 1; i < P; ++i) {
        EXPECT_GE(path.GetValue(i, 0), path.GetValue(i - 1, 0));
        EXPECT_GE(path.GetValue(i, 1), path.GetValue(i - 1, 1));
        EXPECT_LE(
            path.GetValue(i, 0) - path.GetValue(i - 1, 0) + path.GetValue(i, 1) - path.GetValue(i - 1, 1), 2);
    }
    // M has five rows, so index 5 in Ibad is one past the last. M and Y5 cannot be aligned because
    // their column counts differ, 3 against 1.
    ExpectFailureCases(names,
        {
            { L"MAPMIND(0, X2, Y5)" },
            { L"MAPMIND(0, M, Y5)" },
            { L"MAPMIND(1, Ibad, M)" },
            { L"MAPMIND(1, Ineg, M)" },
            { L"MAPMIND(1, 2, M)" },
            { L"MAPMIND(2, M, M)" },
            { L"MAPMIND(b2, M, M)" },
        });
}

TEST_F(LinearSystemBuiltins, SignalCoding)
{
    // Coding 0 is scaled by 32768 to reach coding 1, so 0.5 becomes 16384; a fourth argument of 2
    // halves that. Expanding all 256 A-law codes and compressing them again must return each code.
    // For WaveADesc the last argument picks results by bits: 17 = 1 + 16 gives the mean and the
    // peak over the RMS. The wave {3, 1, -2, 2} has mean 1 and mean square 18 / 4 = 4.5; a third
    // argument of 1 removes the mean first, leaving {2, 0, -3, 1} and 14 / 4 = 3.5. A flat signal
    // yields 0 for the ratios too.
    ExpectValueCases(names,
        {
            { L"sigICode(half, 0, 1)", 2, 1, { 16384, -32768 } },
            { L"sigICode(half, 0, 1, 2)", 2, 1, { 8192, -16384 } },
            { L"sigICode(big, 1, 1)", 2, 1, { 40000, 1 } }, // same coding: a copy
            { L"sigICode(big, 1, 2)", 2, 1, { 127, 0 } },
            { L"sigICode(big, 1, 0)", 2, 1, { 32767.0 / 32768, 1.0 / 32768 } },
            { L"sigICode(codes, 3, 1)", 256, 1, kALawExpanded },
            { L"sigICode(codes, 4, 1)", 256, 1, kMuLawExpanded },
            { L"sigICode(pcm, 1, 3)", 19, 1, kALawCompressed },
            { L"sigICode(pcm, 1, 4)", 19, 1, kMuLawCompressed },
            { L"sigICode(sigICode(codes, 3, 1), 1, 3)", 256, 1, Elements(names.numbers[L"codes"]) },
            { L"sigIStat(stat, 8)", 10, 1, { 4, 4, 0, 5, 256, -128, 127, 0, 5, 3 } },
            { L"sigIStat(infv, 8)", 10, 1, { 3, 2, 1, 3, 256, -128, 127, 1, 3, 1 } },
            { L"SpecADesc(f12, a11)", 3, 1, { 150, 50, 0 } },
            { L"SpecADesc(f12, a11, 1)", 1, 1, { 150 } },
            { L"SpecADesc(f12, a11, 2)", 1, 1, { 50 } },
            // Centroid 225, spread sqrt(11875), third moment 843750.
            { L"SpecADesc(f3, a3)", 3, 1, { 225, std::sqrt(11875.0), 843750 / std::pow(11875.0, 1.5) } },
            { L"WaveADesc(alt, 4, 0, 32)", 1, 1, { 3 } },
            { L"WaveADesc(alt, 4, 0, 2)", 1, 1, { 1 } },
            { L"WaveADesc(flat, 1, 0, 63)", 6, 1, { 0, 0, 0, 0, 0, 0 } },
            { L"WaveADesc(wave, 1, 1, 63)", 6, 1,
                { 1, std::sqrt(3.5), 3, std::sqrt(3.5) / 6, 3 / std::sqrt(3.5), 0.5 } },
            { L"WaveADesc(wave, 1)", 6, 1,
                { 1, std::sqrt(4.5), 3, std::sqrt(4.5) / 8, 3 / std::sqrt(4.5), 0.5 } },
            { L"WaveADesc(wave, 1, 0, 17)", 2, 1, { 1, 3 / std::sqrt(4.5) } },
        });
    // Amplitudes that are all zero leave the centroid without a weight to divide by, and three
    // amplitudes do not match two frequencies.
    ExpectFailureCases(names,
        {
            { L"sigICode(half, 5, 1)" },
            { L"sigICode(half, 0, -1)" },
            { L"sigICode(half, 0, 1, 0)" },
            { L"sigICode(M, 0, 1)" },
            { L"sigIStat(stat, 3)" }, // bits below 8
            { L"sigIStat(stat, 25)" },
            { L"sigIStat(stat, 8, stat+0)", 38 }, // the histogram must come from a table
            { L"SpecADesc(f12, a00)" },
            { L"SpecADesc(f12, b3)" },
            { L"WaveADesc(b2, 1)" },
            { L"WaveADesc(wave, 0.5)" },
        });
}

TEST_F(LinearSystemBuiltins, IntegerStatisticsAccumulateInATable)
{
    // Two elements do not fit the 256 bins of 8 bits, so the first call replaces the table with a
    // new histogram instead of adding to it.
    auto& table = names.AddTable(L"H", Vec({ 1, 2 }));
    ExpectValueCases(names, { { L"sigIStat(stat, 8, H)", 10, 1, { 4, 4, 0, 5, 256, -128, 127, 0, 5, 3 } } });
    ASSERT_EQ(table.replaced, 1);
    ASSERT_EQ(table.value.GetRows(), 256);
    // Bin 128 stands for the value 0, as the codes start at -128. The samples 0, 1, 1, 5 thus fall
    // into bins 128, 129 twice and 133.
    EXPECT_EQ(table.value.GetValue(128, 0), 1);
    EXPECT_EQ(table.value.GetValue(129, 0), 2);
    EXPECT_EQ(table.value.GetValue(133, 0), 1);
    // The returned statistics describe this call's four samples alone and so repeat, while the
    // table goes on counting.
    ExpectValueCases(names, { { L"sigIStat(stat, 8, H)", 10, 1, { 4, 4, 0, 5, 256, -128, 127, 0, 5, 3 } } });
    EXPECT_EQ(table.value.GetValue(129, 0), 4); // counts accumulate over calls
    qorNumber stats;
    ASSERT_TRUE(table.value.Statistic(stats, qorNumber::kSum));
    // Two calls of four samples make 8; the table's first contents, 1 and 2, have left no trace in
    // the sum.
    EXPECT_EQ(stats.GetValue(0, 0), 8);
}

} // namespace
} // namespace qor
