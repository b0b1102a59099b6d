// qorNumber: arithmetic with its shape rules, determinant and inverse, comparisons and logic.
// Every expected value is worked out by hand.
#include "base/number/qorNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using qor::qorNumber;

namespace {

// Stands in expected values for an element that must be NaN. It equals nothing, itself included,
// so ExpectValue has to test for it with isnan instead of comparing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a matrix from rows written as they read on paper. It needs at least one row, and rows of
// equal length: the column count is taken from the first row, so a longer row would write outside
// its columns and a shorter one would leave elements unset here.
qorNumber Matrix(std::initializer_list<std::initializer_list<double>> rows)
{
    const int r = static_cast<int>(rows.size());
    const int c = static_cast<int>(rows.begin()->size());
    // Elements are then stored through GetElementPtr by row and column, so the helper does not
    // depend on the order in which qorNumber keeps them in memory.
    qorNumber m(r, c);
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (double v : row)
            *m.GetElementPtr(i, j++) = v;
        ++i;
    }
    return m;
}

// Makes an n x 1 value, the shape that the tests below call a vector.
qorNumber Column(std::initializer_list<double> values)
{
    qorNumber v;
    v.SetVector(std::data(values), static_cast<int>(values.size()));
    return v;
}

// Makes a 1 x 1 value. Arithmetic treats this shape specially, since it combines with an operand
// of another shape where a longer vector would be refused.
qorNumber Scalar(double x)
{
    qorNumber s;
    s.SetFilled(x, 1, 1);
    return s;
}

qorNumber Filled(double x, int rows, int cols)
{
    qorNumber n;
    n.SetFilled(x, rows, cols);
    return n;
}

// An expected result: its shape and its elements row by row (NaN matches NaN), compared
// within tolerance.
struct Expected {
    int rows = 0;
    int cols = 0;
    // Holds rows * cols entries in row order; ExpectValue indexes it without a bounds check, so a
    // list that is too short would be read past its end.
    std::vector<double> values;
    // With the default 0 EXPECT_NEAR accepts no difference at all. Cases that go through an
    // inverse, a logarithm or an elimination set a small tolerance where rounding can show.
    double tolerance = 0;
};

void ExpectValue(const qorNumber& n, const Expected& e)
{
    // The shape is asserted first because the loops below run over the expected shape and would
    // otherwise ask for elements the value does not have. A failed ASSERT leaves only this helper;
    // the calling test goes on.
    ASSERT_EQ(n.GetRows(), e.rows);
    ASSERT_EQ(n.GetCols(), e.cols);
    for (int i = 0; i < e.rows; ++i)
        for (int j = 0; j < e.cols; ++j) {
            // Row i starts at i * cols: in a 2 x 3 result element (1, 0) is entry 3. The cast
            // makes the product a std::size_t before it is used as an index.
            const double want = e.values[static_cast<std::size_t>(i) * e.cols + j];
            const double got = n.GetValue(i, j);
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << "element (" << i << ", " << j << ") is " << got;
            else
                EXPECT_NEAR(got, want, e.tolerance) << "element (" << i << ", " << j << ")";
        }
}

using Operation = std::function<bool(qorNumber&)>;

// One in-place operation on one left operand. The right operand, if there is one, is already bound
// inside the operation, so unary and binary operations share the same table form.
struct Case {
    std::string name;
    qorNumber left;
    Operation operation;
    // The return value the operation must give; false means that the shapes or values allow no
    // result.
    bool computes;
    Expected result; // checked only when the operation computes
};

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // Adds the case name to each failure reported in this round, including those raised inside
        // ExpectValue, whose own messages name just the element.
        SCOPED_TRACE(c.name);
        // The operation overwrites its left operand with the result, so it works on a copy and the
        // case stays as written.
        qorNumber value(c.left);
        EXPECT_EQ(c.operation(value), c.computes);
        if (c.computes)
            ExpectValue(value, c.result);
    }
}

// Turns an addition into an Operation that can wait in a table. The operand is captured by value
// because callers pass temporaries such as Column({ 1, 2 }), which are gone before RunCases calls
// the lambda; a reference would dangle. The factories below for the other operators follow the
// same rule.
Operation Add(const qorNumber& b)
{
    return [b](qorNumber& a) { return a.Add(b); };
}
Operation Subtract(const qorNumber& b)
{
    return [b](qorNumber& a) { return a.Subtract(b); };
}
Operation Multiply(const qorNumber& b)
{
    return [b](qorNumber& a) { return a.Multiply(b); };
}
Operation Divide(const qorNumber& b)
{
    return [b](qorNumber& a) { return a.Divide(b); };
}
Operation Modulo(const qorNumber& b)
{
    return [b](qorNumber& a) { return a.Modulo(b); };
}
// Unlike its neighbours this takes a plain double; exponents held in a qorNumber go through
// PowerBy, which has its own test.
Operation Power(double x)
{
    return [x](qorNumber& a) { return a.Power(x); };
}

// These operands are shared by many tests, so they are const and a test copies one before it
// changes it. Changing an element here alters the expected results of every case that uses it.
const qorNumber kM22 = Matrix({ { 1, 2 }, { 3, 4 } });
const qorNumber kM23 = Matrix({ { 1, 2, 3 }, { 4, 5, 6 } });
const qorNumber kM32 = Matrix({ { 1, 2 }, { 3, 4 }, { 5, 6 } });
// det 1, inverse [[-24, 18, 5], [20, -15, -4], [-5, 4, 1]]
const qorNumber kM33 = Matrix({ { 1, 2, 3 }, { 0, 1, 4 }, { 5, 6, 0 } });
// The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is [[6, -7], [-2, 4]] / 10, the 0.6, -0.7,
// -0.2, 0.4 that several tests expect.
const qorNumber kInvertible22 = Matrix({ { 4, 7 }, { 2, 6 } }); // det 10
// The second row is twice the first, and 1 * 4 - 2 * 2 is exactly 0.
const qorNumber kSingular22 = Matrix({ { 1, 2 }, { 2, 4 } });
const qorNumber kZeroRow33 = Matrix({ { 1, 2, 3 }, { 0, 0, 0 }, { 4, 5, 6 } });
const qorNumber kZeroColumn33 = Matrix({ { 1, 0, 3 }, { 4, 0, 6 }, { 7, 0, 9 } });
// Singular without a row or column of zeros: the last row is twice the second less the first, so
// the dependence shows only in the course of the elimination.
const qorNumber kDependent33 = Matrix({ { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } });
// The second row is twice the first, which gives a singular matrix of an order beyond 2 and 3.
const qorNumber kDependent44 = Matrix({ { 1, 2, 3, 4 }, { 2, 4, 6, 8 }, { 0, 1, 0, 1 }, { 1, 0, 0, 1 } });

} // namespace

// A 1 x 1 operand on either side is applied to every element of the other; two larger operands
// must have the same shape. Order matters for subtraction: 10 minus [[1, 2], [3, 4]] starts with
// 9, while the reverse starts with -9. An empty operand on either side makes the call fail.
TEST(qorNumberArithmeticTest, AddAndSubtractBroadcastOnlyScalars)
{
    RunCases({
        { "vector plus shorter vector", Column({ 1, 2, 3 }), Add(Column({ 1, 2 })), false, {} },
        { "matrix plus scalar", kM22, Add(Scalar(10)), true, { 2, 2, { 11, 12, 13, 14 } } },
        { "scalar plus matrix", Scalar(10), Add(kM22), true, { 2, 2, { 11, 12, 13, 14 } } },
        { "matrix plus matrix", kM22, Add(kM22), true, { 2, 2, { 2, 4, 6, 8 } } },
        { "scalar plus scalar", Scalar(1.5), Add(Scalar(2)), true, { 1, 1, { 3.5 } } },
        { "vector plus vector", Column({ 1, 2, 3 }), Add(Column({ 10, 20, 30 })), true,
            { 3, 1, { 11, 22, 33 } } },
        { "2x3 plus 3x2", kM23, Add(kM32), false, {} },
        { "empty left", qorNumber(), Add(Scalar(1)), false, {} },
        { "empty right", kM22, Add(qorNumber()), false, {} },
        { "scalar minus matrix", Scalar(10), Subtract(kM22), true, { 2, 2, { 9, 8, 7, 6 } } },
        { "matrix minus scalar", kM22, Subtract(Scalar(10)), true, { 2, 2, { -9, -8, -7, -6 } } },
        { "vector minus vector", Column({ 5, 5 }), Subtract(Column({ 1, 7 })), true, { 2, 1, { 4, -2 } } },
        { "vector minus matrix", Column({ 5, 5 }), Subtract(kM22), false, {} },
    });
}

// The shapes choose the kind of product. A scalar on either side scales, two vectors of equal
// length give their dot product, 1 * 4 + 2 * 5 + 3 * 6 = 32, although 3 x 1 by 3 x 1 is no matrix
// product, and other pairs need the left columns to match the right rows. In 2x3 times 3x2 the
// first element is 1 * 1 + 2 * 3 + 3 * 5 = 22.
TEST(qorNumberArithmeticTest, MultiplyIsScalingDotOrMatrixProduct)
{
    RunCases({
        { "dot product", Column({ 1, 2, 3 }), Multiply(Column({ 4, 5, 6 })), true, { 1, 1, { 32 } } },
        { "2x3 times 3x1", kM23, Multiply(Column({ 1, 0, -1 })), true, { 2, 1, { -2, -2 } } },
        { "3x1 times 2x3", Column({ 1, 2, 3 }), Multiply(kM23), false, {} },
        { "vectors of unequal length", Column({ 1, 2 }), Multiply(Column({ 1, 2, 3 })), false, {} },
        { "2x3 times 3x2", kM23, Multiply(kM32), true, { 2, 2, { 22, 28, 49, 64 } } },
        { "3x2 times 2x3", kM32, Multiply(kM23), true, { 3, 3, { 9, 12, 15, 19, 26, 33, 29, 40, 51 } } },
        { "2x3 times 2x3", kM23, Multiply(kM23), false, {} },
        { "matrix times scalar", kM22, Multiply(Scalar(-2)), true, { 2, 2, { -2, -4, -6, -8 } } },
        { "scalar times matrix", Scalar(3), Multiply(kM23), true, { 2, 3, { 3, 6, 9, 12, 15, 18 } } },
        { "scalar times vector", Scalar(0.5), Multiply(Column({ 2, 4 })), true, { 2, 1, { 1, 2 } } },
        { "empty", qorNumber(), Multiply(Scalar(2)), false, {} },
    });
}

TEST(qorNumberArithmeticTest, LongDotProductAndProductSums)
{
    // 1 + 2 + ... + 1000 = 500500, past the unrolled part.
    std::vector<double> ramp(1000);
    for (int i = 0; i < 1000; ++i)
        ramp[i] = i + 1;
    qorNumber a;
    a.SetVector(ramp.data(), 1000);
    // The partial sums are whole numbers far below 2^53, so the result is exact in whatever order
    // the terms are added, and it can be compared without tolerance.
    ASSERT_TRUE(a.Multiply(Filled(1, 1000, 1)));
    ExpectValue(a, { 1, 1, { 500500 } });

    // Ones(3 x 7) times Ones(7 x 2) is 7 everywhere.
    qorNumber ones = Filled(1, 3, 7);
    // Seven inner terms per element make a sum length that is odd and no multiple of 2, 4 or 8, so
    // a sum taken in blocks of such a size has a remainder to add.
    ASSERT_TRUE(ones.Multiply(Filled(1, 7, 2)));
    ExpectValue(ones, { 3, 2, { 7, 7, 7, 7, 7, 7 } });
}

// Dividing by a matrix multiplies the left operand by its inverse from the right. In "2x2 by 2x2"
// the first element is 1 * 0.6 + 2 * -0.2 = 0.2; with the inverse on the left it would be 0.6 * 1
// - 0.7 * 3 = -1.5. That order also explains why a 2 x 1 vector cannot be divided by a 2 x 2
// matrix.
TEST(qorNumberArithmeticTest, DivideUsesTheInverse)
{
    RunCases({
        { "by scalar 0", kM22, Divide(Scalar(0)), false, {} },
        { "scalar by 0", Scalar(1), Divide(Scalar(0)), false, {} },
        { "by scalar", kM22, Divide(Scalar(2)), true, { 2, 2, { 0.5, 1, 1.5, 2 } } },
        { "1 by a 2x2 matrix", Scalar(1), Divide(kInvertible22), true,
            { 2, 2, { 0.6, -0.7, -0.2, 0.4 }, 1e-15 } },
        { "2 by a 2x2 matrix", Scalar(2), Divide(kInvertible22), true,
            { 2, 2, { 1.2, -1.4, -0.4, 0.8 }, 1e-15 } },
        { "2x2 by 2x2", kM22, Divide(kInvertible22), true, { 2, 2, { 0.2, 0.1, 1.0, -0.5 }, 1e-15 } },
        { "1 by a 3x3 matrix", Scalar(1), Divide(kM33), true,
            { 3, 3, { -24, 18, 5, 20, -15, -4, -5, 4, 1 }, 1e-12 } },
        { "3x3 by itself", kM33, Divide(kM33), true, { 3, 3, { 1, 0, 0, 0, 1, 0, 0, 0, 1 }, 1e-12 } },
        { "by a singular 2x2", Scalar(1), Divide(kSingular22), false, {} },
        { "vector by matrix", Column({ 1, 2 }), Divide(kInvertible22), false, {} },
        { "2x2 by 3x3", kM22, Divide(kM33), false, {} },
        { "by a non-square matrix", kM23, Divide(kM23), false, {} },
        { "by a vector", kM22, Divide(Column({ 1, 2 })), false, {} },
    });
}

// A singular divisor of any order fails as its determinant does, instead of yielding an
// "inverse" with elements near 1e38.
TEST(qorNumberArithmeticTest, DivideBySingularMatrixOfAnyOrderFails)
{
    // The list holds pointers, so the shared matrices are not copied merely to loop over them.
    for (const qorNumber* divisor :
        { &kSingular22, &kZeroRow33, &kZeroColumn33, &kDependent33, &kDependent44 }) {
        SCOPED_TRACE(testing::Message() << divisor->GetRows() << " x " << divisor->GetCols());
        // Four ways lead to an inverse: a scalar divided by the matrix, the matrix divided by an
        // equal one, Invert and the power -1. Each must fail, and each gets a value of its own so
        // that no check depends on what a failed call before it left behind.
        qorNumber one = Scalar(1);
        EXPECT_FALSE(one.Divide(*divisor));
        qorNumber same(*divisor);
        EXPECT_FALSE(same.Divide(*divisor));
        qorNumber inverted(*divisor);
        EXPECT_FALSE(inverted.Invert());
        qorNumber powered(*divisor);
        EXPECT_FALSE(powered.Power(-1));
    }
}

// The remainder follows the element and not the divisor, as with std::fmod: -7 by 3 is -1 rather
// than 2, and 7 by -3 is 1. Fractions are kept, so 5.5 by 3 is 2.5. The divisor must be a scalar
// other than 0.
TEST(qorNumberArithmeticTest, ModuloKeepsTheSignOfTheElement)
{
    RunCases({
        { "by 3", Column({ 7, -7, 5.5 }), Modulo(Scalar(3)), true, { 3, 1, { 1, -1, 2.5 } } },
        { "by -3", Column({ 7, -7 }), Modulo(Scalar(-3)), true, { 2, 1, { 1, -1 } } },
        { "scalar", Scalar(10), Modulo(Scalar(4)), true, { 1, 1, { 2 } } },
        { "by 0", Column({ 7, 8 }), Modulo(Scalar(0)), false, {} },
        { "by a vector", Column({ 7, 8 }), Modulo(Column({ 2, 3 })), false, {} },
        { "empty", qorNumber(), Modulo(Scalar(3)), false, {} },
    });
}

TEST(qorNumberArithmeticTest, Negate)
{
    qorNumber m = kM22;
    EXPECT_TRUE(m.Negate());
    ExpectValue(m, { 2, 2, { -1, -2, -3, -4 } });
    qorNumber empty;
    EXPECT_FALSE(empty.Negate());
}

TEST(qorNumberArithmeticTest, PowerRules)
{
    // Twelve rows with one negative and one zero element set among the fours, for comparison with
    // the short vectors that hold the same kinds of element.
    qorNumber twelve = Filled(4, 12, 1);
    *twelve.GetElementPtr(3, 0) = -4;
    *twelve.GetElementPtr(7, 0) = 0;
    // The NaN and the 0 must appear at rows 3 and 7, where the -4 and the 0 were put, and must not
    // spread to their neighbours.
    Expected twelveRoots { 12, 1, { 2, 2, 2, kNaN, 2, 2, 2, 0, 2, 2, 2, 2 } };
    qorNumber twelveNegative = Filled(-2, 12, 1);

    // Exponent 2 is the product of the value with itself, so [1, 2, 3] gives the single number 14
    // and not three squares, and a 2 x 3 matrix fails. Exponent -1 is the inverse and fails for 0.
    // The other exponents here work element by element, where 0 to the power -2 stays 0 instead of
    // becoming infinite.
    RunCases({
        { "power 0", Column({ 0, 2, -3 }), Power(0), true, { 3, 1, { 1, 1, 1 } } },
        { "power 0 of a matrix", kM23, Power(0), true, { 2, 3, { 1, 1, 1, 1, 1, 1 } } },
        { "power 3", Column({ -2, 0, 2 }), Power(3), true, { 3, 1, { -8, 0, 8 } } },
        { "power 3 of 12 rows", twelveNegative, Power(3), true, { 12, 1, std::vector<double>(12, -8) } },
        { "power 2 of a vector is its dot product", Column({ 1, 2, 3 }), Power(2), true, { 1, 1, { 14 } } },
        { "power 2 of a square matrix", kM22, Power(2), true, { 2, 2, { 7, 10, 15, 22 } } },
        { "power 2 of a scalar", Scalar(-3), Power(2), true, { 1, 1, { 9 } } },
        { "power 2 of a non-square matrix", kM23, Power(2), false, {} },
        { "power -1 of a matrix", kInvertible22, Power(-1), true, { 2, 2, { 0.6, -0.7, -0.2, 0.4 }, 1e-15 } },
        { "power -1 of 0", Scalar(0), Power(-1), false, {} },
        { "power -1 of 4", Scalar(4), Power(-1), true, { 1, 1, { 0.25 } } },
        { "power -2 keeps 0", Column({ 0, 2, -2 }), Power(-2), true, { 3, 1, { 0, 0.25, 0.25 } } },
        { "power 0.5", Column({ 4, 0, 2.25 }), Power(0.5), true, { 3, 1, { 2, 0, 1.5 } } },
        // A negative base with a non-integral exponent is NaN at every length.
        { "power 0.5 of -4", Column({ -4, 9 }), Power(0.5), true, { 2, 1, { kNaN, 3 } } },
        { "power 0.5 of 12 rows", twelve, Power(0.5), true, twelveRoots },
        { "power 1.5 of -4", Scalar(-4), Power(1.5), true, { 1, 1, { kNaN } } },
        { "power -0.5 of -4", Column({ -4, 4 }), Power(-0.5), true, { 2, 1, { kNaN, 0.5 } } },
        { "power 0.5 of 12 rows of -2", twelveNegative, Power(0.5), true,
            { 12, 1, std::vector<double>(12, kNaN) } },
        { "empty", qorNumber(), Power(3), false, {} },
    });
}

TEST(qorNumberArithmeticTest, PowerByNeedsAScalarExponent)
{
    qorNumber v = Column({ 2, 3 });
    EXPECT_TRUE(v.PowerBy(Scalar(3)));
    ExpectValue(v, { 2, 1, { 8, 27 } });
    // A refused exponent must leave the base untouched, which is why the values 8 and 27 are
    // compared again after both failures.
    EXPECT_FALSE(v.PowerBy(Column({ 1, 2 })));
    EXPECT_FALSE(v.PowerBy(qorNumber()));
    ExpectValue(v, { 2, 1, { 8, 27 } });
}

// Invert works in place: a scalar becomes its reciprocal, a square matrix its inverse, and a
// vector, a non-square or an empty value fails. In the 4 x 4 case the second diagonal element is
// 0, so elimination cannot go on without exchanging rows two and three; the inverse then holds 1
// and 1/3 in exchanged places.
TEST(qorNumberArithmeticTest, Invert)
{
    RunCases({
        { "scalar", Scalar(-8), [](qorNumber& n) { return n.Invert(); }, true, { 1, 1, { -0.125 } } },
        { "zero", Scalar(0), [](qorNumber& n) { return n.Invert(); }, false, {} },
        { "2x2", kInvertible22, [](qorNumber& n) { return n.Invert(); }, true,
            { 2, 2, { 0.6, -0.7, -0.2, 0.4 }, 1e-15 } },
        { "3x3", kM33, [](qorNumber& n) { return n.Invert(); }, true,
            { 3, 3, { -24, 18, 5, 20, -15, -4, -5, 4, 1 }, 1e-12 } },
        // Row exchanges: the inverse of [[2,0,0,0],[0,0,3,0],[0,1,0,0],[0,0,0,5]].
        { "4x4 with pivoting", Matrix({ { 2, 0, 0, 0 }, { 0, 0, 3, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 5 } }),
            [](qorNumber& n) { return n.Invert(); }, true,
            { 4, 4, { 0.5, 0, 0, 0, 0, 0, 1, 0, 0, 1.0 / 3, 0, 0, 0, 0, 0, 0.2 }, 1e-15 } },
        { "vector", Column({ 1, 2 }), [](qorNumber& n) { return n.Invert(); }, false, {} },
        { "non-square", kM23, [](qorNumber& n) { return n.Invert(); }, false, {} },
        { "empty", qorNumber(), [](qorNumber& n) { return n.Invert(); }, false, {} },
    });
}

TEST(qorNumberArithmeticTest, LogBase)
{
    // Zero and negative elements have no real logarithm. They yield this finite floor, the
    // logarithm of the smallest positive normal double, instead of minus infinity or NaN, and the
    // operation still succeeds.
    const double logSmallest = -307.6526555685888; // log10(2.2250738585072014e-308)
    // The inner lambda keeps its own copy of the base, since it is called long after this outer
    // call has returned.
    auto logBase = [](double x) { return [x](qorNumber& n) { return n.LogBase(x); }; };
    // The base is checked before the elements matter: 1 and 0.5 are refused even though the
    // elements 1 and 2 are fine.
    RunCases({
        { "base 10", Column({ 100, 1, 0, -5 }), logBase(10), true,
            { 4, 1, { 2, 0, logSmallest, logSmallest }, 1e-12 } },
        { "base 2", kM22, logBase(2), true, { 2, 2, { 0, 1, std::log2(3.0), 2 }, 1e-15 } },
        { "base e", Column({ 1, std::exp(2.0) }), logBase(std::exp(1.0)), true, { 2, 1, { 0, 2 }, 1e-15 } },
        { "base 1", Column({ 1, 2 }), logBase(1), false, {} },
        { "base 0.5", Column({ 1, 2 }), logBase(0.5), false, {} },
        { "empty", qorNumber(), logBase(10), false, {} },
    });
}

// Magnitude means the absolute value for a scalar, the length for a vector and the signed
// determinant for a square matrix, so [3, 4] gives 5 while [[1, 2], [3, 4]] gives 1 * 4 - 2 * 3 =
// -2. Singular matrices differ: the dependent 2 x 2 succeeds with 0, but a row or column of zeros
// in a 3 x 3 makes the call fail.
TEST(qorNumberArithmeticTest, MagnitudeAndDeterminant)
{
    auto magnitude = [](qorNumber& n) { return n.Magnitude(); };
    RunCases({
        { "scalar", Scalar(-3), magnitude, true, { 1, 1, { 3 } } },
        { "vector", Column({ 3, 4 }), magnitude, true, { 1, 1, { 5 } } },
        { "zero vector", Column({ 0, 0 }), magnitude, true, { 1, 1, { 0 } } },
        { "diagonal 3x3", Matrix({ { 2, 0, 0 }, { 0, 3, 0 }, { 0, 0, 4 } }), magnitude, true,
            { 1, 1, { 24 } } },
        { "2x2", kM22, magnitude, true, { 1, 1, { -2 } } },
        { "singular 2x2", kSingular22, magnitude, true, { 1, 1, { 0 } } },
        { "3x3", kM33, magnitude, true, { 1, 1, { 1 }, 1e-12 } },
        { "exchanged rows", Matrix({ { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } }), magnitude, true,
            { 1, 1, { -1 } } },
        { "zero row", kZeroRow33, magnitude, false, {} },
        { "zero column", kZeroColumn33, magnitude, false, {} },
        { "non-square", kM23, magnitude, false, {} },
    });

    // A magnitude that cannot be formed frees the value.
    qorNumber freed = kZeroRow33;
    // Work on a copy matters here: after the failure the old elements are gone and IsValid reports
    // false, so a caller cannot fall back on the previous value.
    EXPECT_FALSE(freed.Magnitude());
    EXPECT_FALSE(freed.IsValid());

    EXPECT_EQ(kM22.GetDeterminant(0), -2);
    EXPECT_EQ(kM22.GetDeterminant(1), -2);
    // The factors are 2 and 5 from the diagonal and 0 * 0 - 3 * 1 = -3 from the middle block,
    // together -30.
    EXPECT_NEAR(Matrix({ { 2, 0, 0, 0 }, { 0, 0, 3, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 5 } }).GetDeterminant(0),
        -30, 1e-12);
    // GetDeterminant returns a plain number and reports no failure: 0 comes back for a singular
    // matrix, for a scalar and for a non-square one alike. A caller that must tell these apart
    // needs ToDeterminant or Magnitude, which return a bool.
    EXPECT_EQ(kZeroRow33.GetDeterminant(0), 0);
    EXPECT_EQ(Scalar(5).GetDeterminant(0), 0);
    EXPECT_EQ(kM23.GetDeterminant(1), 0);

    // ToDeterminant is stricter than Magnitude: scalars and vectors, for which Magnitude gives an
    // absolute value or a length, are refused.
    auto toDeterminant = [](qorNumber& n) { return n.ToDeterminant(); };
    RunCases({
        { "3x3", Matrix({ { 2, 0, 0 }, { 0, 3, 0 }, { 0, 0, 4 } }), toDeterminant, true, { 1, 1, { 24 } } },
        { "singular 2x2", kSingular22, toDeterminant, true, { 1, 1, { 0 } } },
        { "scalar", Scalar(-3), toDeterminant, false, {} },
        { "vector", Column({ 3, 4 }), toDeterminant, false, {} },
        { "zero row", kZeroRow33, toDeterminant, false, {} },
    });
    qorNumber scalar = Scalar(-3);
    EXPECT_FALSE(scalar.ToDeterminant());
    EXPECT_FALSE(scalar.IsValid());
}

// ---- comparisons ----

TEST(qorNumberArithmeticTest, Comparisons)
{
    using Compare = bool (qorNumber::*)(const qorNumber&);
    struct CompareCase {
        std::string name;
        qorNumber left;
        // The type names the form with one parameter, which is what picks it from the overloads
        // when a row takes an address such as &qorNumber::IsEqual; the form with a separate left
        // operand has two.
        Compare compare;
        qorNumber right;
        // Says whether a comparison was possible, apart from its outcome in result. Different
        // shapes can be compared for equality and count as unequal, while an ordered comparison of
        // them fails.
        bool computes;
        double result;
    };
    // The NaN pair comes first, so the second pair decides: 3 > 2 gives 1, 3 < 4 gives 1 and 3 < 2
    // gives 0.
    const qorNumber nanFirst = Column({ kNaN, 3 });
    const CompareCase cases[] = {
        { "equal vectors", Column({ 1, 2 }), &qorNumber::IsEqual, Column({ 1, 2 }), true, 1 },
        { "unequal vectors", Column({ 1, 2 }), &qorNumber::IsEqual, Column({ 1, 3 }), true, 0 },
        { "equal, shapes differ", Column({ 1, 2 }), &qorNumber::IsEqual, Column({ 1, 2, 3 }), true, 0 },
        { "equal, scalar and vector", Scalar(1), &qorNumber::IsEqual, Column({ 1, 1 }), true, 0 },
        { "equal NaN", Scalar(kNaN), &qorNumber::IsEqual, Scalar(kNaN), true, 0 },
        { "not equal, shapes differ", Column({ 1, 2 }), &qorNumber::IsNotEqual, Column({ 1, 2, 3 }), true,
            1 },
        { "not equal, same", kM22, &qorNumber::IsNotEqual, kM22, true, 0 },
        { "not equal, last differs", kM22, &qorNumber::IsNotEqual, Matrix({ { 1, 2 }, { 3, 5 } }), true, 1 },
        { "greater", Column({ 2, 3 }), &qorNumber::IsGreater, Column({ 1, 2 }), true, 1 },
        { "greater, one tie", Column({ 2, 2 }), &qorNumber::IsGreater, Column({ 1, 2 }), true, 0 },
        { "greater, shapes differ", Column({ 2, 3 }), &qorNumber::IsGreater, Scalar(1), false, 0 },
        { "greater or equal, one tie", Column({ 2, 2 }), &qorNumber::IsGreaterOrEqual, Column({ 1, 2 }), true,
            1 },
        { "greater or equal, one less", Column({ 2, 1 }), &qorNumber::IsGreaterOrEqual, Column({ 1, 2 }),
            true, 0 },
        { "less", Scalar(1), &qorNumber::IsLess, Scalar(2), true, 1 },
        { "less, equal", Scalar(2), &qorNumber::IsLess, Scalar(2), true, 0 },
        { "less or equal", kM22, &qorNumber::IsLessOrEqual, kM22, true, 1 },
        { "less or equal, one greater", kM22, &qorNumber::IsLessOrEqual, Matrix({ { 1, 2 }, { 2, 4 } }), true,
            0 },
        { "less, shapes differ", kM22, &qorNumber::IsLess, kM23, false, 0 },
        // A pair with a NaN never stops an ordered comparison.
        { "greater with NaN", nanFirst, &qorNumber::IsGreater, Column({ 1, 2 }), true, 1 },
        { "less with NaN", nanFirst, &qorNumber::IsLess, Column({ 1, 4 }), true, 1 },
        { "less with NaN and a stop", nanFirst, &qorNumber::IsLess, Column({ 1, 2 }), true, 0 },
        { "equal, empty", qorNumber(), &qorNumber::IsEqual, Scalar(1), false, 0 },
        { "not equal, empty", Scalar(1), &qorNumber::IsNotEqual, qorNumber(), false, 0 },
        { "greater, empty", qorNumber(), &qorNumber::IsGreater, qorNumber(), false, 0 },
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.name);
        qorNumber value(c.left);
        EXPECT_EQ((value.*c.compare)(c.right), c.computes);
        // A comparison replaces the left value with a single 1 or 0, whatever its shape was
        // before.
        if (c.computes)
            ExpectValue(value, { 1, 1, { c.result } });
    }
}

TEST(qorNumberArithmeticTest, ComparisonsOfLongValues)
{
    qorNumber a = Filled(1, 700, 3);
    qorNumber b = Filled(1, 700, 3);
    *b.GetElementPtr(699, 2) = 2; // the very last element, past the first blocks
    qorNumber equal(a);
    ASSERT_TRUE(equal.IsEqual(b));
    // One unequal element among 2100 is enough, so a comparison that stopped short of the end
    // would wrongly give 1 here.
    EXPECT_EQ(equal.GetValue(0, 0), 0);
    qorNumber less(a);
    ASSERT_TRUE(less.IsLessOrEqual(b));
    EXPECT_EQ(less.GetValue(0, 0), 1);
    qorNumber greater(b);
    ASSERT_TRUE(greater.IsGreater(a));
    // All pairs but the last are ties, and "greater" must hold for each pair, so the single larger
    // element does not help.
    EXPECT_EQ(greater.GetValue(0, 0), 0);
}

// ---- truth and logic ----

TEST(qorNumberArithmeticTest, Truth)
{
    EXPECT_TRUE(Column({ 0, 0, 3 }).IsAnyNonZero());
    // Minus zero compares equal to zero and so does not count as non-zero.
    EXPECT_FALSE(Column({ 0, -0.0 }).IsAnyNonZero());
    // NaN counts as non-zero, because it compares unequal to 0.
    EXPECT_TRUE(Column({ 0, kNaN }).IsAnyNonZero());
    EXPECT_FALSE(qorNumber().IsAnyNonZero());
    EXPECT_TRUE(Filled(0, 300, 2).IsAllZero());
    EXPECT_FALSE(Column({ 0, kNaN }).IsAllZero());
    // An empty value is false for both questions, so IsAllZero is not simply the negation of
    // IsAnyNonZero.
    EXPECT_FALSE(qorNumber().IsAllZero());
}

TEST(qorNumberArithmeticTest, Logic)
{
    using Logic = bool (qorNumber::*)(const qorNumber&);
    // Each operand is first reduced to one truth value, true if any element is non-zero. The
    // shapes therefore need not match: a scalar goes with a 2 x 2 matrix, and [0, 1] counts as
    // true.
    struct LogicCase {
        std::string name;
        qorNumber left;
        Logic logic;
        qorNumber right;
        bool computes;
        double result;
    };
    const LogicCase cases[] = {
        { "and, both non-zero", Column({ 0, 1 }), &qorNumber::LogicalAnd, Scalar(2), true, 1 },
        { "and, right zero", Column({ 0, 1 }), &qorNumber::LogicalAnd, Column({ 0, 0 }), true, 0 },
        { "and, left zero", Scalar(0), &qorNumber::LogicalAnd, kM22, true, 0 },
        { "or, one non-zero", Scalar(0), &qorNumber::LogicalOr, Column({ 0, 5 }), true, 1 },
        { "or, both zero", Scalar(0), &qorNumber::LogicalOr, Filled(0, 2, 2), true, 0 },
        { "or, NaN", Scalar(kNaN), &qorNumber::LogicalOr, Scalar(0), true, 1 },
        { "and, empty", qorNumber(), &qorNumber::LogicalAnd, Scalar(1), false, 0 },
        { "or, empty", Scalar(1), &qorNumber::LogicalOr, qorNumber(), false, 0 },
    };
    for (const LogicCase& c : cases) {
        SCOPED_TRACE(c.name);
        qorNumber value(c.left);
        EXPECT_EQ((value.*c.logic)(c.right), c.computes);
        if (c.computes)
            ExpectValue(value, { 1, 1, { c.result } });
    }

    qorNumber zeros = Filled(0, 3, 1);
    // The whole vector is negated as one truth value: three zeros give a single 1, not three of
    // them.
    EXPECT_TRUE(zeros.LogicalNot());
    ExpectValue(zeros, { 1, 1, { 1 } });
    qorNumber some = Column({ 0, 2 });
    EXPECT_TRUE(some.LogicalNot());
    ExpectValue(some, { 1, 1, { 0 } });
    qorNumber empty;
    EXPECT_FALSE(empty.LogicalNot());
}

// Operations on a value with itself as the other operand.
TEST(qorNumberArithmeticTest, OperandIsThisValue)
{
    qorNumber m = kM22;
    // The operand is the very object being overwritten. If results were stored while elements were
    // still being read, later sums would use new values: the 7 in place of the 1 would spoil the
    // 10 and the 15.
    ASSERT_TRUE(m.Multiply(m));
    ExpectValue(m, { 2, 2, { 7, 10, 15, 22 } });
    qorNumber v = Column({ 1, 2 });
    ASSERT_TRUE(v.Add(v));
    ExpectValue(v, { 2, 1, { 2, 4 } });
    qorNumber d = kInvertible22;
    // The divisor must be inverted before the left operand changes, as both are the same object;
    // the result is then the identity within rounding.
    ASSERT_TRUE(d.Divide(d));
    ExpectValue(d, { 2, 2, { 1, 0, 0, 1 }, 1e-15 });
    qorNumber e = kM22;
    ASSERT_TRUE(e.IsEqual(e));
    ExpectValue(e, { 1, 1, { 1 } });
}

// The two-operand forms compute into a separate value and leave the left operand as it was.
TEST(qorNumberArithmeticTest, FormsFromALeftOperandLeaveItUnchanged)
{
    using Into = std::function<bool(qorNumber&, const qorNumber&)>; // (result, left)
    // Here the operation receives the result and the left operand as separate objects, so that the
    // loop can look at both afterwards.
    struct IntoCase {
        std::string name;
        qorNumber left;
        Into operation;
        bool computes;
        Expected result;
    };
    // Some lambdas below hold a reference to this vector. That works because it is declared before
    // the table and lives until the end of the test, after the last call.
    const qorNumber v = Column({ 1, 2, 3 });
    const std::vector<IntoCase> cases = {
        { "vector times scalar", v, [](qorNumber& r, const qorNumber& l) { return r.Multiply(l, Scalar(2)); },
            true, { 3, 1, { 2, 4, 6 } } },
        { "scalar times vector", Scalar(3),
            [&v](qorNumber& r, const qorNumber& l) { return r.Multiply(l, v); }, true,
            { 3, 1, { 3, 6, 9 } } },
        { "dot product", v, [&v](qorNumber& r, const qorNumber& l) { return r.Multiply(l, v); }, true,
            { 1, 1, { 14 } } },
        { "matrix product", kM23, [&v](qorNumber& r, const qorNumber& l) { return r.Multiply(l, v); }, true,
            { 2, 1, { 14, 32 } } },
        { "vector times matrix", v, [](qorNumber& r, const qorNumber& l) { return r.Multiply(l, kM23); },
            false, {} },
        { "square of a vector is its dot product", v,
            [](qorNumber& r, const qorNumber& l) { return r.PowerBy(l, Scalar(2)); }, true,
            { 1, 1, { 14 } } },
        { "square of a matrix", kM22,
            [](qorNumber& r, const qorNumber& l) { return r.PowerBy(l, Scalar(2)); }, true,
            { 2, 2, { 7, 10, 15, 22 } } },
        { "cube element by element", Column({ 2, -1 }),
            [](qorNumber& r, const qorNumber& l) { return r.PowerBy(l, Scalar(3)); }, true,
            { 2, 1, { 8, -1 } } },
        { "exponent no scalar", v, [&v](qorNumber& r, const qorNumber& l) { return r.PowerBy(l, v); }, false,
            {} },
        { "length of a vector", Column({ 3, 4 }),
            [](qorNumber& r, const qorNumber& l) { return r.Magnitude(l); }, true, { 1, 1, { 5 } } },
        { "determinant", kM22, [](qorNumber& r, const qorNumber& l) { return r.Magnitude(l); }, true,
            { 1, 1, { -2 }, 1e-12 } },
        { "no magnitude", kM23, [](qorNumber& r, const qorNumber& l) { return r.Magnitude(l); }, false, {} },
        { "equal", v, [&v](qorNumber& r, const qorNumber& l) { return r.IsEqual(l, v); }, true,
            { 1, 1, { 1 } } },
        { "not equal", v,
            [](qorNumber& r, const qorNumber& l) {
                // The lengths 3 and 2 differ, which counts as unequal and gives 1 rather than a
                // failure.
                return r.IsNotEqual(l, Column({ 1, 2 }));
            },
            true, { 1, 1, { 1 } } },
        { "greater", v,
            [](qorNumber& r, const qorNumber& l) {
                // The last pair is the tie 3 and 3, so "greater" gives 0 here, and "greater or
                // equal" on the same operands gives 1.
                return r.IsGreater(l, Column({ 0, 1, 3 }));
            },
            true, { 1, 1, { 0 } } },
        { "greater or equal", v,
            [](qorNumber& r, const qorNumber& l) {
                return r.IsGreaterOrEqual(l, Column({ 0, 1, 3 }));
            },
            true, { 1, 1, { 1 } } },
        { "less of other shapes", v, [](qorNumber& r, const qorNumber& l) { return r.IsLess(l, kM22); },
            false, {} },
        { "less or equal", v, [&v](qorNumber& r, const qorNumber& l) { return r.IsLessOrEqual(l, v); }, true,
            { 1, 1, { 1 } } },
        { "and", v, [](qorNumber& r, const qorNumber& l) { return r.LogicalAnd(l, Scalar(0)); }, true,
            { 1, 1, { 0 } } },
        { "or", v, [](qorNumber& r, const qorNumber& l) { return r.LogicalOr(l, Scalar(0)); }, true,
            { 1, 1, { 1 } } },
        { "not", Filled(0, 4, 1), [](qorNumber& r, const qorNumber& l) { return r.LogicalNot(l); }, true,
            { 1, 1, { 1 } } },
    };
    for (const IntoCase& c : cases) {
        SCOPED_TRACE(c.name);
        const qorNumber left(c.left);
        // The result starts empty, so its shape and elements must come entirely from the
        // operation.
        qorNumber result;
        EXPECT_EQ(c.operation(result, left), c.computes);
        if (c.computes)
            ExpectValue(result, c.result);
        // The left operand keeps its shape and every element.
        ASSERT_EQ(left.GetRows(), c.left.GetRows());
        ASSERT_EQ(left.GetCols(), c.left.GetCols());
        // This runs after failed operations too, since a refused call must not touch the left
        // operand either. Plain equality is enough because no left operand in the table contains a
        // NaN.
        for (int j = 0; j < left.GetCols(); ++j)
            for (int i = 0; i < left.GetRows(); ++i)
                EXPECT_EQ(left.GetValue(i, j), c.left.GetValue(i, j));
    }

    // With this value as the left operand they are the in-place forms.
    qorNumber w = Column({ 1, 2, 3 });
    ASSERT_TRUE(w.Multiply(w, Scalar(10)));
    ExpectValue(w, { 3, 1, { 10, 20, 30 } });
    // The exponent 2 makes this a dot product again: 100 + 400 + 900 = 1400, and the three rows
    // shrink to one element.
    ASSERT_TRUE(w.PowerBy(w, Scalar(2)));
    ExpectValue(w, { 1, 1, { 1400 } });
}
