// The matrix algorithms of qorNumber and the shared numeric routines, against closed forms
// and numpy/scipy (tests/eval/NumericExpectations.h, scipy.special.i0).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/number/NumericAlgorithms.h"
#include "base/number/qorNumber.h"
#include "tests/eval/NumericExpectations.h"

namespace qor {
namespace {

qorNumber Column(std::vector<double> values)
{
    qorNumber v;
    v.SetVector(values.data(), static_cast<int>(values.size()));
    return v;
}

// The values are written row by row, as one reads a matrix, while the storage is column-major, so
// each is placed through its element pointer. In a 2 by 2 matrix element (0, 1) takes byRows[1].
// The vector must hold rows * cols values.
qorNumber Matrix(int rows, int cols, std::vector<double> byRows)
{
    qorNumber m(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            *m.GetElementPtr(i, j) = byRows[static_cast<std::size_t>(i) * cols + j];
    return m;
}

// A failed Statistic is recorded by EXPECT_TRUE without ending the test, so the value returned
// then means nothing.
double StatisticOf(const qorNumber& v, int mode)
{
    qorNumber r;
    EXPECT_TRUE(v.Statistic(r, mode));
    return r.GetValue(0, 0);
}

TEST(NumericAlgorithms, StatisticModes)
{
    const qorNumber v = Column({ 3, 1, 1 });
    // Indexed by mode. The variance divides by n - 1: the squared deviations from 5/3 add up to
    // 8/3, and half of that is 4/3. The last two are 1, the index of the first of the two smallest
    // values, and 0, that of the largest.
    const double expected[] = { 1, 3, 5, 5.0 / 3, 4.0 / 3, std::sqrt(4.0 / 3), 1, 0 };
    for (int mode = 0; mode < 8; ++mode)
        EXPECT_NEAR(StatisticOf(v, mode), expected[mode], 1e-15) << mode;
    const qorNumber scalar = Column({ 4 });
    // With one value n - 1 is 0, yet variance and deviation must be 0, not the NaN of 0 / 0.
    const double scalarExpected[] = { 4, 4, 4, 4, 0, 0, 0, 0 };
    for (int mode = 0; mode < 8; ++mode)
        EXPECT_EQ(StatisticOf(scalar, mode), scalarExpected[mode]) << mode;
    qorNumber r;
    // Modes run from 0 to 7, and a value without elements has no statistic.
    EXPECT_FALSE(v.Statistic(r, 8));
    EXPECT_FALSE(v.Statistic(r, -1));
    EXPECT_FALSE(qorNumber().Statistic(r, 0));
    // The sum is added up, not the mean scaled back: 1 / 49 * 49 is not 1.
    std::vector<double> single(49, 0.0);
    single[0] = 1;
    EXPECT_EQ(StatisticOf(Column(single), qorNumber::kSum), 1);
    // Column-major over a matrix: the maximum 9 is element (0, 1), running index 2.
    EXPECT_EQ(StatisticOf(Matrix(2, 2, { 1, 9, 2, 3 }), qorNumber::kMaximumIndex), 2);
}

TEST(NumericAlgorithms, CorrelationAndCentring)
{
    qorNumber r;
    const qorNumber a = Column({ 1, 2, 3 });
    const qorNumber b = Column({ 2, 4, 6 });
    // The deviations are -1, 0, 1 and -2, 0, 2. Their products add up to 4, and over n - 1 = 2
    // that is the covariance 2, the result for mode 0. Mode 1 divides further by the deviations 1
    // and 2, which gives 1.
    ASSERT_TRUE(a.Correlation(b, 1, r));
    EXPECT_DOUBLE_EQ(r.GetValue(0, 0), 1);
    ASSERT_TRUE(a.Correlation(b, 0, r));
    EXPECT_DOUBLE_EQ(r.GetValue(0, 0), 2);
    // A constant column has deviation 0, so there is nothing to divide by. Columns of different
    // length are refused too.
    EXPECT_FALSE(a.Correlation(Column({ 1, 1, 1 }), 1, r));
    EXPECT_FALSE(a.Correlation(Column({ 1, 2 }), 0, r));

    qorNumber c = Column({ 1, 3 });
    // Mode 3 also scales by the standard deviation: 1 and 3 become -1 and 1, and over sqrt(2)
    // these are -sqrt(0.5) and sqrt(0.5).
    ASSERT_TRUE(c.RemoveMean(3));
    EXPECT_NEAR(c.GetValue(0, 0), -std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(c.GetValue(1, 0), std::sqrt(0.5), 1e-15);
    qorNumber flat = Column({ 2, 2 });
    EXPECT_FALSE(flat.RemoveMean(3));
    EXPECT_FALSE(c.RemoveMean(5));

    // [[1, 2], [3, 8]]: overall mean 3.5, column means 2 and 5, row means 1.5 and 5.5.
    const qorNumber m = Matrix(2, 2, { 1, 2, 3, 8 });
    // RemoveMean changes the value in place, so each mode gets its own copy. Mode 1 takes off the
    // overall mean, mode 2 the column means. Mode 4 takes off column and row means and adds the
    // overall mean back, as it was removed twice.
    qorNumber m1 = m, m2 = m, m4 = m;
    ASSERT_TRUE(m1.RemoveMean(1));
    EXPECT_DOUBLE_EQ(m1.GetValue(1, 1), 4.5);
    ASSERT_TRUE(m2.RemoveMean(2));
    EXPECT_DOUBLE_EQ(m2.GetValue(0, 1), -3);
    ASSERT_TRUE(m4.RemoveMean(4));
    EXPECT_DOUBLE_EQ(m4.GetValue(0, 0), 1 - 2 - 1.5 + 3.5);
    EXPECT_DOUBLE_EQ(m4.GetValue(1, 1), 8 - 5 - 5.5 + 3.5);

    qorNumber gram;
    // Sums of products of the columns: 1 + 9 = 10, 2 + 24 = 26 and 4 + 64 = 68.
    ASSERT_TRUE(m.TransposeTimesSelf(gram));
    EXPECT_EQ(gram.GetValue(0, 0), 10);
    EXPECT_EQ(gram.GetValue(0, 1), 26);
    EXPECT_EQ(gram.GetValue(1, 0), 26);
    EXPECT_EQ(gram.GetValue(1, 1), 68);
}

TEST(NumericAlgorithms, SingularValueDecomposition)
{
    const qorNumber M = Matrix(5, 3, { 1, 2, 0.5, 3, -1, 2, 0, 4, 1, 2, 2, 2, -1, 0, 3 });
    qorNumber U, W, V;
    ASSERT_TRUE(M.SingularValueDecomposition(U, W, V));
    ASSERT_EQ(U.GetRows(), 5);
    ASSERT_EQ(U.GetCols(), 3);
    ASSERT_EQ(W.GetRows(), 3);
    ASSERT_EQ(V.GetRows(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(W.GetValue(k, 0), test::kSingularValuesM[k], 1e-12);
    // U diag(W) V^T gives M back.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) {
            // The product is checked rather than U and V alone, since a pair of matching columns
            // may change sign together and still be a correct result.
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += U.GetValue(i, k) * W.GetValue(k, 0) * V.GetValue(j, k);
            EXPECT_NEAR(sum, M.GetValue(i, j), 1e-12);
        }
    // A wide value keeps the factors' shapes: U like the value, one value per column (the last
    // 0, as the rank is 2) and a square, orthonormal V; U diag(W) V^T is the value again.
    const qorNumber wide = Matrix(2, 3, { 1, 2, 3, 4, 5, 6 });
    // U, W and V still hold the factors of the 5 by 3 matrix, so they must take on the new shapes.
    ASSERT_TRUE(wide.SingularValueDecomposition(U, W, V));
    ASSERT_EQ(U.GetRows(), 2);
    ASSERT_EQ(U.GetCols(), 3);
    ASSERT_EQ(W.GetRows(), 3);
    ASSERT_EQ(V.GetRows(), 3);
    ASSERT_EQ(V.GetCols(), 3);
    EXPECT_EQ(W.GetValue(2, 0), 0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += U.GetValue(i, k) * W.GetValue(k, 0) * V.GetValue(j, k);
            EXPECT_NEAR(sum, wide.GetValue(i, j), 1e-12);
        }
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double dot = 0;
            for (int i = 0; i < 3; ++i)
                dot += V.GetValue(i, a) * V.GetValue(i, b);
            EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-12);
        }
}

TEST(NumericAlgorithms, NaturalSpline)
{
    const double x[] = { 0, 1, 2 };
    const double y[] = { 0, 1, 0 };
    CNaturalSpline spline;
    EXPECT_EQ(spline.Evaluate(1), 0); // not set up
    // Three points are the least that Init accepts.
    EXPECT_FALSE(spline.Init(x, y, 2, 1e30, 1e30));
    EXPECT_FALSE(spline.Init(nullptr, y, 3, 1e30, 1e30));
    ASSERT_TRUE(spline.Init(x, y, 3, 1e30, 1e30));
    EXPECT_FALSE(spline.Init(x, y, 3, 1e30, 1e30)); // already set up
    EXPECT_DOUBLE_EQ(spline.Evaluate(1), 1);
    // With 1e30 as both slopes the curvature at the ends is 0, which gives -3 at the middle point.
    // Halfway to it the line gives 0.5 and the curvature adds 0.1875.
    EXPECT_DOUBLE_EQ(spline.Evaluate(0.5), 0.6875);
    spline.FreeScratchArray();
    // Freeing takes the spline back to the state that is not set up, where Evaluate gives 0.
    EXPECT_EQ(spline.Evaluate(1), 0);

    const double same[] = { 0, 1, 1 };
    CNaturalSpline flat;
    // Init accepts the repeated x. Evaluate has to catch the interval of width 0, which it would
    // otherwise divide by.
    ASSERT_TRUE(flat.Init(same, y, 3, 1e30, 1e30));
    EXPECT_EQ(flat.Evaluate(1.5), 0); // the bracketing points share one x

    // Given end slopes: a parabola y = x^2 through three points with its own slopes is exact.
    const double px[] = { 0, 1, 2, 3 };
    const double py[] = { 0, 1, 4, 9 };
    CNaturalSpline clamped;
    // The slopes 0 and 6 are those of x^2, 2x, at the ends 0 and 3.
    ASSERT_TRUE(clamped.Init(px, py, 4, 0, 6));
    EXPECT_NEAR(clamped.Evaluate(1.5), 2.25, 1e-12);
    EXPECT_NEAR(clamped.Evaluate(2.75), 7.5625, 1e-12);
}

TEST(NumericAlgorithms, BesselQuantilesSortingRegression)
{
    EXPECT_EQ(BesselI0(0), 1);
    EXPECT_NEAR(BesselI0(1), 1.2660658777520082, 1e-15);
    EXPECT_NEAR(BesselI0(-2), 2.279585302336067, 1e-14);
    // The value is near 1e302, so the ratio is compared, which makes the tolerance a relative one.
    EXPECT_NEAR(BesselI0(700) / 1.5295933476718735e+302, 1, 1e-12);
    // The terms overflow: the sum is infinite, and it ends.
    EXPECT_EQ(BesselI0(800), std::numeric_limits<double>::infinity());
    EXPECT_EQ(BesselI0(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());

    const double sorted[] = { 1, 2, 3, 4 };
    // The position is 0.5 * (4 - 1) = 1.5, halfway between 2 and 3.
    EXPECT_DOUBLE_EQ(InterpolateSorted(sorted, 4, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(InterpolateSorted(sorted, 4, 1), 4);
    EXPECT_DOUBLE_EQ(InterpolateSorted(sorted, 4, 0), 1);
    EXPECT_DOUBLE_EQ(InterpolateSorted(sorted, 1, 0.7), 1);

    // In range as numpy.quantile (linear) of [0.25, 1, 3, 4, 7.5, 9]; outside, the nearer end;
    // NaN for a NaN fraction. A lone value is every quantile, at any fraction that is a number.
    const double six[] = { 0.25, 1, 3, 4, 7.5, 9 };
    const double inf = std::numeric_limits<double>::infinity();
    // Fraction 0.1 is position 0.1 * 5 = 0.5, so 0.25 + 0.5 * 0.75 = 0.625. The fractions just
    // past the 32-bit integer range, and the infinite ones, would break an index converted before
    // it is limited.
    const struct {
        double fraction, expected;
    } quantiles[] = { { 0, 0.25 }, { 0.1, 0.625 }, { 0.25, 1.5 }, { 0.5, 3.5 }, { 0.7, 5.75 },
        { 0.99, 8.925 }, { 1, 9 }, { -5, 0.25 }, { -0.5, 0.25 }, { -1e-300, 0.25 }, { -1e308, 0.25 },
        { -2147483649.0, 0.25 }, { -inf, 0.25 }, { 1.5, 9 }, { 1e308, 9 }, { 2147483648.0, 9 }, { inf, 9 } };
    for (const auto& q : quantiles)
        EXPECT_NEAR(InterpolateSorted(six, 6, q.fraction), q.expected, 1e-12) << q.fraction;
    EXPECT_TRUE(std::isnan(InterpolateSorted(six, 6, std::numeric_limits<double>::quiet_NaN())));
    for (double f : { -5.0, 1.5, inf, -inf })
        EXPECT_EQ(InterpolateSorted(six, 1, f), 0.25) << f;

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with everything, so a plain less-than gives no valid order for sorting.
    // Ascending order puts the NaNs last and descending order first. They are tested with isnan,
    // as NaN does not equal itself.
    std::vector<double> values = { 3, nan, -1, 2, nan, 0 };
    SortDoubles(false, values.data(), 6);
    EXPECT_EQ(
        (std::vector<double>(values.begin(), values.begin() + 4)), (std::vector<double> { -1, 0, 2, 3 }));
    EXPECT_TRUE(std::isnan(values[4]) && std::isnan(values[5]));
    SortDoubles(true, values.data(), 6);
    EXPECT_TRUE(std::isnan(values[0]) && std::isnan(values[1]));
    EXPECT_EQ((std::vector<double>(values.begin() + 2, values.end())), (std::vector<double> { 3, 2, 0, -1 }));

    double slope = 0, intercept = 0, r = 0;
    const double y[] = { 1, 3, 5 };
    // Without x the indices 0, 1, 2 serve as x, so y = 2x + 1 fits exactly.
    LinearRegression(nullptr, y, 3, slope, intercept, r);
    EXPECT_DOUBLE_EQ(slope, 2);
    EXPECT_DOUBLE_EQ(intercept, 1);
    EXPECT_DOUBLE_EQ(r, 1);
    const double x[] = { 1, 1, 1 };
    // All x are equal, so their spread is 0 and no finite slope exists.
    LinearRegression(x, y, 3, slope, intercept, r);
    EXPECT_FALSE(std::isfinite(slope));
}

// Quantiles by a = n q (not numpy's (n - 1) q): on the values 1 .. 10 shuffled, a = 2.5
// gives s[2] + 0.5 (s[3] - s[2]) = 3.5; a at or beyond n - 1 gives the largest value.
TEST(NumericAlgorithms, ComputeQuantilesTakesPositionNq)
{
    const std::vector<double> ten = { 7, 3, 9, 1, 4, 8, 2, 6, 10, 5 };
    // 37 has no factor in common with 100, so this is 0 to 99 in mixed order, and after sorting
    // each value equals its index.
    std::vector<double> hundred(100);
    for (std::size_t i = 0; i < hundred.size(); ++i)
        hundred[i] = static_cast<double>((i * 37) % 100);
    // For ten values and 0.05, a is 0.5, halfway from 1 to 2. A negative a gives the smallest
    // value. For 0.9, a is 9 = n - 1, already the largest.
    const struct {
        const std::vector<double>* x;
        double q, expected;
    } cases[] = {
        { &ten, 0.25, 3.5 },
        { &ten, 0.05, 1.5 },
        { &ten, 0.0, 1 },
        { &ten, -0.1, 1 },
        { &ten, -0.05, 1 },
        { &ten, 0.9, 10 },
        { &ten, 0.95, 10 },
        { &ten, 1.5, 10 },
        { &hundred, 0.99, 99 },
        { &hundred, 0.5, 50 },
    };
    // Shared by calls with 10, 100 and 4 values, so contents left by a longer input must not
    // affect a shorter one.
    std::vector<double> work;
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ComputeQuantile(c.x->data(), static_cast<int>(c.x->size()), c.q, work), c.expected)
            << c.q;
    const double four[] = { 4, 1, 3, 2 };
    // Here a = 4 * 0.5 = 2, a whole number, so the result is s[2] = 3 with no interpolation.
    EXPECT_EQ(ComputeQuantile(four, 4, 0.5, work), 3);
    const double fractions[] = { 0.05, 0.95, 0.99, std::nan("") };
    double out[4] = {};
    // Several fractions in one call give the same values as single calls. A NaN fraction spoils
    // only its own result.
    ComputeQuantiles(ten.data(), 10, fractions, 4, out, work);
    EXPECT_DOUBLE_EQ(out[0], 1.5);
    EXPECT_DOUBLE_EQ(out[1], 10);
    EXPECT_DOUBLE_EQ(out[2], 10);
    EXPECT_TRUE(std::isnan(out[3]));
    EXPECT_TRUE(std::isnan(ComputeQuantile(nullptr, 0, 0.5, work)));
}

} // namespace
} // namespace qor
