// Operands of the evaluator: number items read in place and never changed, temporaries
// changed in place, element-wise operators chained over values of one shape, and the
// results of all of these element for element as the operators define them.
#include "eval/core/EvalOperand.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "eval/core/ElementRules.h"
#include "tests/support/EvalFixture.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::FakeResolver;
using test::Mat;
using test::Vec;

// Follows one operand through its states: a view shares the item's object, Own replaces the view
// with a private copy before the change, and Take hands out a value that must not share storage
// with the item.
TEST(EvalOperand, AViewIsCopiedOnlyToBeChangedOrKept)
{
    const qorNumber item = Vec({ 1, 2, 3 });
    CEvalOperand operand;
    operand.SetView(item);
    EXPECT_TRUE(operand.IsView());
    // Comparing addresses proves that no copy was made, which equal elements could not.
    EXPECT_EQ(&operand.Get(), &item);

    operand.Own().Negate();
    EXPECT_FALSE(operand.IsView());
    EXPECT_EQ(Elements(operand.Get()), (std::vector<double> { -1, -2, -3 }));
    EXPECT_EQ(Elements(item), (std::vector<double> { 1, 2, 3 }));

    // The operand owns a value at this point; setting a view again must drop it and refer to the
    // item once more.
    operand.SetView(item);
    const qorNumber kept = operand.Take();
    EXPECT_NE(kept.GetColumnData(0), item.GetColumnData(0));
    EXPECT_EQ(Elements(kept), (std::vector<double> { 1, 2, 3 }));
}

// Builds 2 * item + right without computing it, checks that kind and shape are already known, then
// asks for the value. The item is only a view, so the result may not be written into it.
TEST(EvalOperand, AChainIsComputedWhenItsValueIsAskedFor)
{
    const qorNumber item = Vec({ 1, 2, 3 });
    CEvalOperand operand;
    operand.SetView(item);
    operand.Chain({ EElementOp::Multiply, EElementForm::ArrayScalar, 2 });
    CEvalOperand right;
    right.Set(Vec({ 10, 20, 30 }));
    // The address has to be noted before the operand is moved into the chain, since it is compared
    // with the result's storage afterwards.
    const double* rightStorage = right.Get().GetColumnData(0);
    operand.Chain({ EElementOp::Add, EElementForm::ArrayArray }, std::move(right));
    EXPECT_TRUE(operand.IsChained());
    EXPECT_FALSE(operand.IsScalar());
    EXPECT_TRUE(operand.IsArray());
    EXPECT_EQ(operand.GetRows(), 3);
    EXPECT_EQ(operand.GetCols(), 1);

    // Get is what ends the chain: the first element becomes 1 * 2 + 10 = 12, and from here on the
    // operand holds a plain value.
    const qorNumber& value = operand.Get();
    EXPECT_FALSE(operand.IsChained());
    // The temporary right operand's storage received the result.
    EXPECT_EQ(value.GetColumnData(0), rightStorage);
    EXPECT_EQ(Elements(value), (std::vector<double> { 12, 24, 36 }));
    EXPECT_EQ(Elements(item), (std::vector<double> { 1, 2, 3 }));
}

// x: 1,000 elements (more than one block of a chain), y another ramp, a: [1;2;3].
class ElementwiseEval : public ::testing::Test {
protected:
    static constexpr int kLength = 1000;

    void SetUp() override
    {
        // x runs from 0.5 to about 1.5 and y from -3 to about -1, so y is negative throughout and
        // x - 1 changes sign. The expressions below therefore reach negative bases and roots of
        // negative numbers as well as ordinary values.
        for (int i = 0; i < kLength; ++i) {
            xs.push_back(0.5 + 0.001 * i);
            ys.push_back(-3.0 + 0.002 * i);
        }
        names.numbers[L"x"].SetVector(xs.data(), kLength);
        names.numbers[L"y"].SetVector(ys.data(), kLength);
        names.numbers[L"a"] = Vec({ 1, 2, 3 });
        // c is shorter than a, to provoke shape errors. s is a vector with a single element, which
        // the expressions use like a scalar.
        names.numbers[L"c"] = Vec({ 1, 2 });
        names.numbers[L"M"] = Mat(2, 2, { 1, 2, 3, 4 });
        names.numbers[L"s"] = Vec({ 4 });
        names.AddTable(L"T", Vec({ 1, 2, 3 }));
    }

    // Call this after evaluating: a result written into an operand's storage by mistake would show
    // up here. M is listed by columns, hence 1, 3, 2, 4. The table must also not have been
    // replaced, even by an equal value.
    void ExpectItemsUnchanged()
    {
        EXPECT_EQ(Elements(names.numbers[L"x"]), xs);
        EXPECT_EQ(Elements(names.numbers[L"y"]), ys);
        EXPECT_EQ(Elements(names.numbers[L"a"]), (std::vector<double> { 1, 2, 3 }));
        EXPECT_EQ(Elements(names.numbers[L"M"]), (std::vector<double> { 1, 3, 2, 4 }));
        EXPECT_EQ(Elements(names.numbers[L"s"]), (std::vector<double> { 4 }));
        EXPECT_EQ(Elements(names.tables[L"T"]->value), (std::vector<double> { 1, 2, 3 }));
        EXPECT_EQ(names.tables[L"T"]->replaced, 0);
    }

    // Separate copies of what went into x and y, so that a changed item cannot also change the
    // values it is compared with.
    std::vector<double> xs;
    std::vector<double> ys;
    FakeResolver names;
};

// Element i of each expression against the same arithmetic written out in C++, to the bit.
TEST_F(ElementwiseEval, LongValuesGiveTheElementRulesBitForBit)
{
    struct Case {
        const wchar_t* text;
        std::function<double(double x, double y)> element;
    };
    // Each lambda keeps the evaluator's order of operations, because the comparison is exact: x *
    // 3 / 7 and x * (3.0 / 7) can differ in the last bit. The operators ?/ and ?^ are matched by
    // the guarded functions, and the power 0.5 by a square root.
    const Case cases[] = {
        { L"Sqrt(x?*x + y?*y)", [](double x, double y) { return std::sqrt(x * x + y * y); } },
        { L"x ?* x + x", [](double x, double) { return x * x + x; } },
        { L"(x + 1) ?/ (y - 2)", [](double x, double y) { return GuardedQuotient(x + 1, y - 2); } },
        { L"10 - x * 3", [](double x, double) { return 10 - x * 3; } },
        { L"3 * x / 7", [](double x, double) { return x * 3 / 7; } },
        { L"x % 0.3", [](double x, double) { return std::fmod(x, 0.3); } },
        { L"-x ?^ 3", [](double x, double) { return GuardedPower(-x, 3); } },
        { L"2 ?^ (y ?* 0.5)", [](double, double y) { return GuardedPower(2, y * 0.5); } },
        { L"x ?^ y", [](double x, double y) { return GuardedPower(x, y); } },
        { L"1 ?/ y", [](double, double y) { return GuardedQuotient(1, y); } },
        { L"y ^ 3", [](double, double y) { return std::pow(y, 3); } },
        { L"(x - 1) ^ 0.5", [](double x, double) { return std::sqrt(x - 1); } },
        { L"y ^ 0", [](double, double) { return 1.0; } },
        { L"Sin(x) ?* Cos(y) - Absv(y)",
            [](double x, double y) { return std::sin(x) * std::cos(y) - std::fabs(y); } },
        { L"Sqrt(Absv(y)) + s", [](double, double y) { return std::sqrt(std::fabs(y)) + 4; } },
        { L"(x) ? y : x", [](double, double y) { return y; } },
    };
    for (const Case& c : cases) {
        // The expression is wide text, so it is converted to something the trace can print.
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        auto out = Evaluate(c.text, &names);
        ASSERT_TRUE(out.ok) << out.error;
        ASSERT_EQ(out.value.GetRows(), kLength);
        ASSERT_EQ(out.value.GetCols(), 1);
        for (int i = 0; i < kLength; ++i) {
            const double want = c.element(xs[i], ys[i]);
            const double got = out.value.GetValue(i, 0);
            // NaN is not equal to itself and needs its own check; (x - 1) ^ 0.5 gives it as long
            // as x is below 1.
            if (std::isnan(want))
                ASSERT_TRUE(std::isnan(got)) << "element " << i;
            else
                ASSERT_EQ(got, want) << "element " << i;
        }
    }
    ExpectItemsUnchanged();
}

// Operators that are no element rule (products, comparisons, magnitude, logic) read the
// items in place as well and leave them as they were.
TEST_F(ElementwiseEval, ItemsAreNeverChanged)
{
    struct Case {
        const wchar_t* text;
        std::vector<double> expected;
    };
    // Without the question mark the operators act on whole values: a * a is 1 + 4 + 9 = 14, M * M
    // is [7 10; 15 22] read by columns, and a == a is a single 1. Bars around a matrix give its
    // determinant, -2 for M.
    const Case cases[] = {
        { L"a * a", { 14 } },
        { L"a ^ 2", { 14 } },
        { L"M * M", { 7, 15, 10, 22 } },
        { L"M ^ 2", { 7, 15, 10, 22 } },
        { L"M ^ -1", { -2, 1.5, 1, -0.5 } },
        { L"1 / M", { -2, 1.5, 1, -0.5 } },
        { L"a == a", { 1 } },
        { L"a > a", { 0 } },
        { L"a && 0", { 0 } },
        { L"!a", { 0 } },
        { L"|a - a == a ?* 0|", { 1 } },
        { L"|M|", { -2 } },
        { L"a", { 1, 2, 3 } },
        { L"(a)", { 1, 2, 3 } },
        { L"-a", { -1, -2, -3 } },
        { L"-s", { -4 } },
        { L"s * 2 + s", { 12 } },
        { L"1 ? a : c", { 1, 2, 3 } },
        { L"Sqrt(a ?* a)", { 1, 2, 3 } },
        { L"Sqrt(s)", { 2 } },
        { L"T ?* T + T", { 2, 6, 12 } },
        { L"a ?* T", { 1, 4, 9 } },
        { L"a ?* 2 + T", { 3, 6, 9 } },
        { L"Rows(x)", { 1000 } },
        { L"Hz2Cent(a ?* 440, 440)", { 0, 1200, 1200 * std::log2(3.0) } },
        { L"limit(a + 0, 1.5, 2.5)", { 1.5, 2, 2.5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        auto out = Evaluate(c.text, &names);
        ASSERT_TRUE(out.ok) << out.error;
        const std::vector<double> got = Elements(out.value);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-9) << "element " << i;
        // Checked inside the loop so that the trace names the expression that changed an item.
        ExpectItemsUnchanged();
    }
}

// An operator that cannot apply element by element fails with its own code also when its
// operands are chains, and the chain is computed where a product needs it.
TEST_F(ElementwiseEval, ChainsMeetShapesAndFailuresAsOperatorsDo)
{
    struct ErrorCase {
        const wchar_t* text;
        int code;
    };
    // Adding 0 or negating first turns the left side into a chain. The code follows the operator
    // that fails: 19 for plus, 20 minus, 21 products, 22 division, 23 remainder, 24 powers, 338
    // for the comparison and 334 for the logic. In the last case the code of the inner sum must
    // come through Sqrt unchanged.
    const ErrorCase failures[] = {
        { L"(a + 1) + c", 19 },
        { L"c - (a ?* a)", 20 },
        { L"-a ?* c", 21 },
        { L"-a * M", 21 },
        { L"(a + 0) / c", 22 },
        { L"(a + 0) / 0", 22 },
        { L"-a ?/ 0", 22 },
        { L"(a + 0) % c", 23 },
        { L"-a % 0", 23 },
        { L"2 % a", 23 },
        { L"(a + 0) ^ a", 24 },
        { L"-a ?^ c", 24 },
        { L"(a + 0) ^ -1", 24 },
        { L"(a ?* a) > c", 338 },
        { L"-a ?&& a", 334 },
        { L"Sqrt(a + c)", 19 },
    };
    for (const ErrorCase& c : failures) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        auto out = Evaluate(c.text, &names);
        EXPECT_FALSE(out.ok);
        // A failed evaluation must not leave a half-computed value behind.
        EXPECT_FALSE(out.value.IsValid());
        EXPECT_EQ(out.error, c.code);
    }

    struct ValueCase {
        const wchar_t* text;
        std::vector<double> expected;
    };
    // The chained a ?* a is 1, 4, 9, so its product with a is 1 + 8 + 27 = 36. A zero inside an
    // array divisor gives DBL_MAX for that element, whereas the scalar divisor 0 above is an
    // error. Likewise 0 ?^ 0 gives 0, so a - 2, which is -1, 0, 1, becomes 1, 0, 1.
    const ValueCase values[] = {
        { L"(a ?* a) * a", { 36 } },
        { L"(a + 0) ^ 2", { 14 } },
        { L"(M + 0) ^ 2", { 7, 15, 10, 22 } },
        { L"(M ?* 1) * (M - 0)", { 7, 15, 10, 22 } },
        { L"-M ?/ M", { -1, -1, -1, -1 } },
        { L"(a ?* a) ? a : c", { 1, 2, 3 } },
        { L"0 ? (a ?* a) : c + 1", { 2, 3 } },
        { L"|(a - a) ?* 5|", { 0 } },
        { L"|c + 2|", { 5 } },
        { L"(a ?* 2) == (a + a)", { 1 } },
        { L"!(a - a)", { 1 } },
        { L"2 * a ?/ (a - 1)", { DBL_MAX, 4, 3 } },
        { L"a ?^ 0", { 1, 1, 1 } },
        { L"(a - 2) ?^ 0", { 1, 0, 1 } },
    };
    for (const ValueCase& c : values) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        auto out = Evaluate(c.text, &names);
        ASSERT_TRUE(out.ok) << out.error;
        EXPECT_EQ(Elements(out.value), c.expected);
    }
    ExpectItemsUnchanged();
}

// a + (a + (a + ...)): right operands nest deeper than a chain holds at once.
TEST_F(ElementwiseEval, DeeplyNestedRightOperands)
{
    // Three times the limit, so that the nesting passes it more than once and the inner parts have
    // to be computed on the way.
    const int terms = 3 * CElementChain::kMaxDepth;
    std::wstring text = L"a";
    for (int i = 1; i < terms; ++i)
        text = L"a ?+ (" + text + L")";
    auto out = Evaluate(text, &names);
    ASSERT_TRUE(out.ok) << out.error;
    // The text adds a to itself until it occurs terms times, so element i is terms times a's
    // element i. These are small whole numbers, hence the exact comparison.
    EXPECT_EQ(Elements(out.value), (std::vector<double> { 1.0 * terms, 2.0 * terms, 3.0 * terms }));
    ExpectItemsUnchanged();
}

} // namespace
} // namespace qor
