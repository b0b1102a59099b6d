// Element chains: each step's element rule in each operand form, chains longer than a block,
// the depth of right operands, and which storage receives the result.
#include "eval/core/ElementChain.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <unistd.h>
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

// x_k = ((k mod 7) - 3) / 4: every square and every partial sum of the squares is exact, so
// their sum has a closed form whatever the order of the additions.
double SevenCycle(std::size_t k)
{
    return (static_cast<double>(k % 7) - 3) / 4;
}

double SumOfSevenCycleSquares(std::size_t n)
{
    // A whole period of 7 holds (9 + 4 + 1 + 0 + 1 + 4 + 9) / 16 = 1.75.
    double sum = static_cast<double>(n / 7) * 1.75;
    for (std::size_t r = 0; r < n % 7; ++r)
        sum += SevenCycle(r) * SevenCycle(r);
    return sum;
}

qorNumber SevenCycleValue(int rows, int cols)
{
    qorNumber value(rows, cols);
    for (std::size_t k = 0; k < value.GetElementCount(); ++k)
        value.GetColumnData(0)[k] = SevenCycle(k);
    return value;
}

// The same bits: NaN matches NaN.
void ExpectSameSum(double got, double want)
{
    if (std::isnan(want))
        EXPECT_TRUE(std::isnan(got)) << got;
    else
        EXPECT_EQ(got, want);
}

// A chain's sum over shapes around the block size: every element once, in column-major order.
TEST(ElementChain, SumsEveryElementOfEveryShape)
{
    constexpr int block = static_cast<int>(CElementChain::kBlock);
    const struct {
        int rows, cols;
    } shapes[] = { { 2, 1 }, { block - 1, 1 }, { block, 1 }, { block + 1, 1 }, { 3 * block + 17, 1 },
        { 3, 2 }, { block + 3, 3 }, { 7, 5 } };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.rows) + " x " + std::to_string(shape.cols));
        const qorNumber x = SevenCycleValue(shape.rows, shape.cols);
        CElementChain squares = CElementChain::View(x);
        squares.Append({ EElementOp::Multiply, EElementForm::ArrayArray }, CElementChain::View(x));
        const std::size_t n = static_cast<std::size_t>(shape.rows) * shape.cols;
        EXPECT_EQ(squares.Sum(), SumOfSevenCycleSquares(n));
        // The chain is still whole afterwards, and the viewed value unchanged.
        EXPECT_EQ(Elements(squares.Compute())[n - 1], SevenCycle(n - 1) * SevenCycle(n - 1));
        EXPECT_EQ(Elements(x)[n - 1], SevenCycle(n - 1));
    }
}

// Sums whose bits depend on the order of the additions, and special values: the chain adds as
// a plain loop over its elements does.
TEST(ElementChain, SumAddsInOrderAsALoopOverTheValue)
{
    constexpr std::size_t block = CElementChain::kBlock;
    const std::size_t n = 2 * block + 101;
    const std::vector<double> xs = Ramp(n, 0.1, 0.013);
    const std::vector<double> ys = Ramp(n, -7.3, 0.029);
    std::vector<double> withNaN = xs;
    withNaN[block + 5] = kNaN;
    std::vector<double> withInfinity = xs;
    withInfinity[3] = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::vector<double> x;
    } cases[] = { { "ramp", xs }, { "NaN", withNaN }, { "infinity", withInfinity } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qorNumber x = VectorOf(c.x);
        const qorNumber y = VectorOf(ys);
        // sqrt(x x + y y) - 3: a right operand of its own and steps after it.
        CElementChain chain = CElementChain::View(x);
        chain.Append({ EElementOp::Multiply, EElementForm::ArrayArray }, CElementChain::View(x));
        CElementChain squares = CElementChain::View(y);
        squares.Append({ EElementOp::Multiply, EElementForm::ArrayArray }, CElementChain::View(y));
        chain.Append({ EElementOp::Add, EElementForm::ArrayArray }, std::move(squares));
        chain.Append({ EElementOp::SquareRoot, EElementForm::Unary });
        chain.Append({ EElementOp::Subtract, EElementForm::ArrayScalar, 3 });
        double want = 0;
        for (std::size_t i = 0; i < n; ++i)
            want += std::sqrt(c.x[i] * c.x[i] + ys[i] * ys[i]) - 3;
        ExpectSameSum(chain.Sum(), want);
    }
}

// The evaluator's Sum(x) and Avr(x) of an element-wise expression: the values a loop over the
// expression's elements gives, for vectors, matrices and scalars; Sum with ranges as before.
TEST(ElementChain, SumAndMeanOfAnExpressionInTheEvaluator)
{
    test::FakeResolver names;
    const int rows = 3 * static_cast<int>(CElementChain::kBlock) + 5;
    names.numbers[L"v"] = SevenCycleValue(rows, 1);
    names.numbers[L"m"] = SevenCycleValue(rows, 3);
    names.numbers[L"s"] = Vec({ -1.5 });
    names.numbers[L"r"] = Vec({ 0, 6, 13 });
    const double vSquares = SumOfSevenCycleSquares(static_cast<std::size_t>(rows));
    const double mSquares = SumOfSevenCycleSquares(static_cast<std::size_t>(rows) * 3);
    const struct {
        const wchar_t* text;
        std::vector<double> want;
    } cases[] = {
        { L"Sum(v ?* v)", { vSquares } },
        { L"Avr(v ?* v)", { vSquares / rows } },
        { L"Avg(m ?* m)", { mSquares / (3.0 * rows) } },
        { L"Sum(m ?* m)", { mSquares } },
        { L"Sqrt(Sum(v ?* v) / Rows(v))", { std::sqrt(vSquares / rows) } },
        { L"Sum(v ?* v + 1)", { vSquares + rows } },
        { L"Sum(s ?* s)", { 2.25 } },
        { L"Avr(s ?* s)", { 2.25 } },
        // Rows 0 to 6, a whole period, and 6 to 13: (9 + 9 + 4 + 1 + 0 + 1 + 4 + 9) / 16.
        { L"Sum(v ?* v, r)", { 1.75, 2.3125 } },
    };
    for (const auto& c : cases) {
        const std::wstring text = c.text;
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        const test::Outcome out = test::Evaluate(text, &names);
        ASSERT_TRUE(out.ok) << out.error;
        EXPECT_EQ(Elements(out.value), c.want);
    }
}

// Sum(v ?* v) needs no memory for a value of v's size: it works where a second array of
// that size cannot be had. The child process limits its address space to what it uses with v,
// plus a margin far smaller than v.
TEST(ElementChainDeathTest, SumOfAnExpressionNeedsNoArrayOfItsSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not run under an address-space limit";
#endif
    // The child starts afresh, without the threads earlier tests left.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto sumUnderLimit = [] {
        constexpr int kRows = 16 << 20; // 128 MB of doubles
        constexpr long kMarginBytes = 32L << 20;
        test::FakeResolver names;
        names.numbers[L"v"] = SevenCycleValue(kRows, 1);
        long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (!statm || std::fscanf(statm, "%ld", &pages) != 1)
            std::exit(2);
        std::fclose(statm);
        const rlim_t limit
            = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + kMarginBytes;
        const rlimit bound { limit, limit };
        if (setrlimit(RLIMIT_AS, &bound) != 0)
            std::exit(3);
        const test::Outcome out = test::Evaluate(L"Sum(v ?* v)", &names);
        std::exit(out.ok && out.value.GetValue(0, 0) == SumOfSevenCycleSquares(kRows) ? 0 : 1);
    };
    EXPECT_EXIT(sumUnderLimit(), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
} // namespace qor
