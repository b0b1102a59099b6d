// Element chains: each step's element rule in each operand form, chains longer than a block,
// the depth of right operands, and which storage receives the result.
#include "eval/ElementChain.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/EvalFixture.h"

namespace qor {
namespace {

using test::Elements;
using test::Mat;
using test::Vec;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal to the bit where it matters: NaN matches NaN, and 0 and -0 differ.
void ExpectSameElements(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (std::isnan(want[i])) {
            EXPECT_TRUE(std::isnan(got[i])) << "element " << i << " is " << got[i];
            continue;
        }
        EXPECT_EQ(got[i], want[i]) << "element " << i;
        EXPECT_EQ(std::signbit(got[i]), std::signbit(want[i])) << "sign of element " << i;
    }
}

double TenTimesPlusOne(double e)
{
    return 10 * e + 1;
}

struct StepCase {
    const char* name;
    SElementStep step;
    qorNumber a;
    qorNumber b; // the second chain of an ArrayArray step
    std::vector<double> expected;
};

TEST(ElementChain, EachStepAppliesItsRuleInItsForm)
{
    using enum EElementOp;
    using enum EElementForm;
    const StepCase cases[] = {
        { "a + b", { Add, ArrayArray }, Vec({ 1, 2, -3 }), Vec({ 10, 20, 30 }), { 11, 22, 27 } },
        { "a - 1", { Subtract, ArrayScalar, 1 }, Vec({ 1, 2, -3 }), {}, { 0, 1, -4 } },
        { "10 - a", { Subtract, ScalarArray, 10 }, Vec({ 1, 2, -3 }), {}, { 9, 8, 13 } },
        { "a * b", { Multiply, ArrayArray }, Vec({ 1, 2, -3 }), Vec({ 2, 0.5, 3 }), { 2, 1, -9 } },
        { "a / 4", { Divide, ArrayScalar, 4 }, Vec({ 1, 2, -3 }), {}, { 0.25, 0.5, -0.75 } },
        { "fmod(a, 2)", { Modulo, ArrayScalar, 2 }, Vec({ 5, -5, 4.5 }), {}, { 1, -1, 0.5 } },
        { "a ?/ b", { GuardedDivide, ArrayArray }, Vec({ 1, -2, 3, 4 }), Vec({ 0, 1e-39, -1e-39, 2 }),
            { DBL_MAX, DBL_MAX, DBL_MAX, 2 } },
        { "6 ?/ a", { GuardedDivide, ScalarArray, 6 }, Vec({ 0, 2, -3 }), {}, { DBL_MAX, 3, -2 } },
        { "a ?^ b", { GuardedPower, ArrayArray }, Vec({ 0, 2, -2, 4 }), Vec({ 0, 0, 3, 0.5 }),
            { 0, 1, -8, 2 } },
        { "a ?^ 2", { GuardedPower, ArrayScalar, 2 }, Vec({ 3, 0, -2 }), {}, { 9, 0, 4 } },
        { "2 ?^ a", { GuardedPower, ScalarArray, 2 }, Vec({ 0, 3, -1 }), {}, { 1, 8, 0.5 } },
        { "a ^ 3", { Power, ArrayScalar, 3 }, Vec({ 2, -2, 0 }), {}, { 8, -8, 0 } },
        { "a ^ 0.25", { Power, ArrayScalar, 0.25 }, Vec({ 16, -16, 0, -0.0 }), {}, { 2, kNaN, 0, -0.0 } },
        { "sqrt(a)", { SquareRoot, Unary }, Vec({ 16, -4, 0, -0.0, 2.25 }), {}, { 4, kNaN, 0, -0.0, 1.5 } },
        { "-a", { Negate, Unary }, Vec({ 1, -2, 0 }), {}, { -1, 2, -0.0 } },
        { "a ^ 0", { One, Unary }, Vec({ kNaN, 0, 5 }), {}, { 1, 1, 1 } },
        { "f(a)", { Function, Unary, 0, TenTimesPlusOne }, Vec({ -1.5, 2 }), {}, { -14, 21 } },
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        CElementChain chain = CElementChain::View(c.a);
        if (c.step.form == EElementForm::ArrayArray)
            chain.Append(c.step, CElementChain::View(c.b));
        else
            chain.Append(c.step);
        const qorNumber result = chain.Compute();
        EXPECT_EQ(result.GetRows(), c.a.GetRows());
        ExpectSameElements(Elements(result), c.expected);
    }
}

std::vector<double> Ramp(std::size_t n, double start, double step)
{
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = start + step * static_cast<double>(i);
    return values;
}

qorNumber VectorOf(const std::vector<double>& values)
{
    qorNumber v;
    v.SetVector(values.data(), static_cast<int>(values.size()));
    return v;
}

// sqrt(x x + y y) for lengths around the block size: whole blocks, a short last block and a
// chain shorter than one block all give every element.
TEST(ElementChain, ComputesEveryElementOfLongValues)
{
    constexpr std::size_t block = CElementChain::kBlock;
    for (const std::size_t n : { std::size_t { 2 }, block - 1, block, block + 1, 3 * block + 17 }) {
        SCOPED_TRACE(n);
        const std::vector<double> xs = Ramp(n, 0.5, 0.001);
        const std::vector<double> ys = Ramp(n, -3.0, 0.002);
        const qorNumber x = VectorOf(xs);
        const qorNumber y = VectorOf(ys);

        CElementChain chain = CElementChain::View(x);
        chain.Append({ EElementOp::Multiply, EElementForm::ArrayArray }, CElementChain::View(x));
        CElementChain squares = CElementChain::View(y);
        squares.Append({ EElementOp::Multiply, EElementForm::ArrayArray }, CElementChain::View(y));
        chain.Append({ EElementOp::Add, EElementForm::ArrayArray }, std::move(squares));
        chain.Append({ EElementOp::SquareRoot, EElementForm::Unary });
        const qorNumber result = chain.Compute();

        std::vector<double> expected(n);
        for (std::size_t i = 0; i < n; ++i)
            expected[i] = std::sqrt(xs[i] * xs[i] + ys[i] * ys[i]);
        ExpectSameElements(Elements(result), expected);
        // The viewed values are only read.
        ExpectSameElements(Elements(x), xs);
        ExpectSameElements(Elements(y), ys);
    }
}

TEST(ElementChain, KeepsTheShapeOfAMatrix)
{
    const qorNumber m = Mat(3, 2, { 1, 2, 3, 4, 5, 6 });
    CElementChain chain = CElementChain::View(m);
    chain.Append({ EElementOp::Multiply, EElementForm::ArrayScalar, 2 });
    const qorNumber result = chain.Compute();
    ASSERT_EQ(result.GetRows(), 3);
    ASSERT_EQ(result.GetCols(), 2);
    EXPECT_EQ(Elements(result), (std::vector<double> { 2, 6, 10, 4, 8, 12 }));
}

TEST(ElementChain, TheFirstValueTakenOverReceivesTheResult)
{
    const qorNumber x = Vec({ 1, 2, 3 });

    // (t * 2) + x, t taken over: the result is where t's elements were.
    qorNumber t = Vec({ 10, 20, 30 });
    const double* storage = t.GetColumnData(0);
    CElementChain chain = CElementChain::Take(std::move(t));
    chain.Append({ EElementOp::Multiply, EElementForm::ArrayScalar, 2 });
    chain.Append({ EElementOp::Add, EElementForm::ArrayArray }, CElementChain::View(x));
    qorNumber result = chain.Compute();
    EXPECT_EQ(result.GetColumnData(0), storage);
    EXPECT_EQ(Elements(result), (std::vector<double> { 21, 42, 63 }));
    EXPECT_EQ(Elements(x), (std::vector<double> { 1, 2, 3 }));

    // x - u, u taken over as the right operand: u's storage is read by the step that writes it.
    qorNumber u = Vec({ 5, 5, 5 });
    storage = u.GetColumnData(0);
    CElementChain difference = CElementChain::View(x);
    difference.Append({ EElementOp::Subtract, EElementForm::ArrayArray }, CElementChain::Take(std::move(u)));
    result = difference.Compute();
    EXPECT_EQ(result.GetColumnData(0), storage);
    EXPECT_EQ(Elements(result), (std::vector<double> { -4, -3, -2 }));

    // (x * 2) + w, w taken over: w's storage is read after x * 2 is computed, so only the
    // last step may write into it.
    qorNumber w = Vec({ 100, 200, 300 });
    storage = w.GetColumnData(0);
    CElementChain sum = CElementChain::View(x);
    sum.Append({ EElementOp::Multiply, EElementForm::ArrayScalar, 2 });
    sum.Append({ EElementOp::Add, EElementForm::ArrayArray }, CElementChain::Take(std::move(w)));
    result = sum.Compute();
    EXPECT_EQ(result.GetColumnData(0), storage);
    EXPECT_EQ(Elements(result), (std::vector<double> { 102, 204, 306 }));

    // Only viewed values: the result is new storage.
    CElementChain negation = CElementChain::View(x);
    negation.Append({ EElementOp::Negate, EElementForm::Unary });
    result = negation.Compute();
    EXPECT_NE(result.GetColumnData(0), x.GetColumnData(0));
    EXPECT_EQ(Elements(result), (std::vector<double> { -1, -2, -3 }));
    EXPECT_EQ(Elements(x), (std::vector<double> { 1, 2, 3 }));
}

// A spare value of the chain's shape receives the result when no value was taken over; one
// of another shape is left alone, and a value taken over still comes first.
TEST(ElementChain, ASpareOfTheSameShapeReceivesTheResult)
{
    const qorNumber x = Mat(2, 2, { 1, 2, 3, 4 });

    qorNumber spare = Mat(2, 2, { 9, 9, 9, 9 });
    const double* storage = spare.GetColumnData(0);
    CElementChain square = CElementChain::View(x);
    square.Append({ EElementOp::Multiply, EElementForm::ArrayArray }, CElementChain::View(x));
    qorNumber result = square.Compute(&spare);
    EXPECT_EQ(result.GetColumnData(0), storage);
    EXPECT_EQ(Elements(result), (std::vector<double> { 1, 9, 4, 16 })); // column by column
    EXPECT_FALSE(spare.IsValid());

    // Four elements as 4 x 1: not the chain's shape.
    qorNumber column = Vec({ 7, 7, 7, 7 });
    storage = column.GetColumnData(0);
    CElementChain sum = CElementChain::View(x);
    sum.Append({ EElementOp::Add, EElementForm::ArrayScalar, 1 });
    result = sum.Compute(&column);
    EXPECT_NE(result.GetColumnData(0), storage);
    EXPECT_EQ(Elements(result), (std::vector<double> { 2, 4, 3, 5 }));
    EXPECT_EQ(Elements(column), (std::vector<double> { 7, 7, 7, 7 }));

    qorNumber taken = Mat(2, 2, { 10, 20, 30, 40 });
    storage = taken.GetColumnData(0);
    spare = Mat(2, 2, { 0, 0, 0, 0 });
    CElementChain difference = CElementChain::Take(std::move(taken));
    difference.Append({ EElementOp::Subtract, EElementForm::ArrayArray }, CElementChain::View(x));
    result = difference.Compute(&spare);
    EXPECT_EQ(result.GetColumnData(0), storage);
    EXPECT_EQ(Elements(result), (std::vector<double> { 9, 27, 18, 36 }));
    EXPECT_TRUE(spare.IsValid());
}

// a - (b - (c - (d - ...))): every right operand waits on the stack of the one before.
TEST(ElementChain, RightOperandsAddToTheDepth)
{
    const qorNumber one = Vec({ 1, 10 });
    const int terms = 12;
    CElementChain chain = CElementChain::View(one);
    for (int i = 1; i < terms; ++i) {
        CElementChain left = CElementChain::View(one);
        left.Append({ EElementOp::Subtract, EElementForm::ArrayArray }, std::move(chain));
        chain = std::move(left);
    }
    EXPECT_EQ(chain.GetDepth(), terms);
    // An even number of alternating terms cancels out.
    EXPECT_EQ(Elements(chain.Compute()), (std::vector<double> { 0, 0 }));

    CElementChain flat = CElementChain::View(one);
    for (int i = 1; i < terms; ++i)
        flat.Append({ EElementOp::Add, EElementForm::ArrayArray }, CElementChain::View(one));
    EXPECT_EQ(flat.GetDepth(), 2);
    EXPECT_EQ(Elements(flat.Compute()), (std::vector<double> { 12, 120 }));
}

} // namespace
} // namespace qor
