// The expression grammar: precedence and associativity of every level, the element-wise
// marker, magnitude bars, names of items, the exact error codes of each failing step.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "eval/core/ExEval.h"
#include "platform/UserPrompt.h"
#include "tests/support/EvalFixture.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::FakeResolver;
using test::Mat;
using test::Scalar;
using test::Vec;

// Used in two ways: as the parameter of ScalarExpression, where the value may differ by rounding,
// and as a plain table in ReadsExactly, where it must match to the last bit.
struct ScalarCase {
    const wchar_t* text;
    double expected;
};

// Empty because it only carries the parameter type. Each row of the Precedence list below becomes
// one test of its own.
class ScalarExpression : public ::testing::TestWithParam<ScalarCase> { };

TEST_P(ScalarExpression, GivesItsValue)
{
    const auto& c = GetParam();
    auto out = Evaluate(c.text);
    // The assertions end the test before element (0, 0) is read from a result that failed or is no
    // scalar.
    ASSERT_TRUE(out.ok) << "error " << out.error;
    ASSERT_TRUE(out.value.IsScalar());
    // Allows a few units in the last place, since some expected values are themselves computed,
    // such as 2 * pi.
    EXPECT_DOUBLE_EQ(out.value.GetValue(0, 0), c.expected);
}

// Rows worth tracing before a change: 2^3^2 is (2^3)^2 = 64, so powers group from the left; -2^2
// is (-2)^2 = 4, so the sign binds tighter than the power; 3 > 2 > 1 compares 1 > 1 and gives 0; 0
// ? 1 : 2 || 0 gives 1 because the whole of 2 || 0 is the last branch. Element-wise division by
// zero gives DBL_MAX where the plain operator fails, and -3 ?/ 1e-39 gives the same positive
// DBL_MAX although -3e39 would fit a double. 0 ?^ 0 is 0, not 1.
INSTANTIATE_TEST_SUITE_P(Precedence, ScalarExpression,
    ::testing::Values(
        // add below multiply below power, left to right within a level
        ScalarCase { L"1+2*3", 7 }, ScalarCase { L"(1+2)*3", 9 }, ScalarCase { L"2*3+1", 7 },
        ScalarCase { L"10-4-3", 3 }, ScalarCase { L"10-(4-3)", 9 }, ScalarCase { L"100/10/5", 2 },
        ScalarCase { L"7-2+1", 6 }, ScalarCase { L"2*3%4", 2 }, ScalarCase { L"10%3", 1 },
        ScalarCase { L"-7%3", -1 }, ScalarCase { L"2^3^2", 64 }, ScalarCase { L"-2^2", 4 },
        ScalarCase { L"2^-1", 0.5 }, ScalarCase { L"2*3^2", 18 }, ScalarCase { L"2^3*2", 16 },
        ScalarCase { L"1+2^2", 5 },
        // compare below add, chaining compares the 0/1 results
        ScalarCase { L"1+2 == 3", 1 }, ScalarCase { L"3 > 2 > 1", 0 }, ScalarCase { L"1 < 2 == 1", 1 },
        ScalarCase { L"1 <> 2", 1 }, ScalarCase { L"1 != 1", 0 }, ScalarCase { L"2 >= 2", 1 },
        ScalarCase { L"2 <= 1", 0 }, ScalarCase { L"2 > 1", 1 }, ScalarCase { L"2 < 1", 0 },
        ScalarCase { L"2 == 2.0", 1 },
        // and below compare, or below and
        ScalarCase { L"1 || 0 && 0", 1 }, ScalarCase { L"(1 || 0) && 0", 0 }, ScalarCase { L"0 || 0", 0 },
        ScalarCase { L"2 && 3", 1 }, ScalarCase { L"1 == 1 && 2 > 3", 0 }, ScalarCase { L"0 && 1 || 5", 1 },
        // the conditional is the loosest level
        ScalarCase { L"1 ? 2 : 3", 2 }, ScalarCase { L"0 ? 2 : 3", 3 }, ScalarCase { L"1?2:3", 2 },
        ScalarCase { L"1 == 1 ? 5 : 6", 5 }, ScalarCase { L"1 ? 2+3 : 4", 5 },
        ScalarCase { L"0 ? 1 : 2 || 0", 1 }, ScalarCase { L"0 ?(4) : 5", 5 },
        ScalarCase { L"(1 ? 0 : 1) ? 3 : 4", 4 },
        // primaries
        ScalarCase { L"!0", 1 }, ScalarCase { L"!5", 0 }, ScalarCase { L"!0 + 1", 2 },
        ScalarCase { L"- -3", 3 }, ScalarCase { L"--3", 3 }, ScalarCase { L"|3 - 5|", 2 },
        ScalarCase { L"|-4| * 2", 8 }, ScalarCase { L"|2-3|+|4|", 5 }, ScalarCase { L".5+1", 1.5 },
        ScalarCase { L"1e3", 1000 }, ScalarCase { L"2.5E-1", 0.25 }, ScalarCase { L"007", 7 },
        // blanks and tabs are normalised
        ScalarCase { L"  1 +\t\t2  ", 3 }, ScalarCase { L"\t( 1 )", 1 },
        // constants and calls without brackets
        ScalarCase { L"Pi", std::numbers::pi }, ScalarCase { L"Pi()", std::numbers::pi },
        ScalarCase { L"Pi( )", std::numbers::pi }, ScalarCase { L"pI*2", 2 * std::numbers::pi },
        ScalarCase { L"E", std::numbers::e }, ScalarCase { L"True+True", 2 }, ScalarCase { L"False", 0 },
        ScalarCase { L"Sin (0)", 0 }, ScalarCase { L"True ? 1 : 2", 1 },
        // the element-wise marker on scalars
        ScalarCase { L"2 ?* 3", 6 }, ScalarCase { L"7 ?/ 2", 3.5 }, ScalarCase { L"3 ?/ 0", DBL_MAX },
        ScalarCase { L"-3 ?/ 1e-39", DBL_MAX }, ScalarCase { L"2 ?^ 3", 8 }, ScalarCase { L"0 ?^ 0", 0 },
        ScalarCase { L"5 ?^ 0", 1 }, ScalarCase { L"-2 ?^ 3", -8 }, ScalarCase { L"5 ?+ 1", 6 },
        ScalarCase { L"5 ?- 1", 4 }, ScalarCase { L"5 ?% 3", 2 }, ScalarCase { L"5 ?== 5", 1 },
        ScalarCase { L"2 ?* 3 ?+ 1", 7 }));

// Both the marked and the plain power succeed with a NaN here instead of failing with an error
// code. The check has to be isnan, because a NaN compares unequal even to itself.
TEST(Expression, NegativeBaseWithFractionalExponentHasNoRealPower)
{
    EXPECT_TRUE(std::isnan(Scalar(L"-8 ?^ (1/3)")));
    EXPECT_TRUE(std::isnan(Scalar(L"-8 ^ 0.5")));
}

struct ErrorCase {
    const wchar_t* text;
    int code;
};

// A fixture apart from ScalarExpression, so that the Codes list runs only against the failing test
// body and the Precedence list only against the succeeding one.
class FailingExpression : public ::testing::TestWithParam<ErrorCase> { };

TEST_P(FailingExpression, FailsWithItsCode)
{
    const auto& c = GetParam();
    auto out = Evaluate(c.text);
    EXPECT_FALSE(out.ok);
    // A failure must also leave no number behind, so a caller can't pick up a partial result along
    // with the code.
    EXPECT_FALSE(out.value.IsValid());
    EXPECT_EQ(out.error, c.code);
}

// Number operands read exactly, whole numbers of every length beside fractions, exponents and
// hexadecimal numbers that begin with the same digits; the values are the compiler's reading
// of the same literals.
TEST(NumberOperand, ReadsExactly)
{
    // The lengths straddle the point where whole numbers stop fitting a double exactly:
    // 9007199254740993 is 2^53 + 1 and has to round as the compiler rounds the same literal.
    // 2147483648 is one past the largest signed 32-bit integer. The rows with an operator, a
    // bracket or a trailing blank check that reading stops at the first character that is not part
    // of the number.
    const ScalarCase cases[] = {
        { L"0", 0.0 },
        { L"7", 7.0 },
        { L"007", 7.0 },
        { L"2147483648", 2147483648.0 },
        { L"123456789012345", 123456789012345.0 },
        { L"999999999999999", 999999999999999.0 },
        { L"1234567890123456", 1234567890123456.0 },
        { L"9007199254740993", 9007199254740993.0 },
        { L"123456789012345678901234", 123456789012345678901234.0 },
        { L"3.", 3.0 },
        { L"3.25", 3.25 },
        { L"0.1", 0.1 },
        { L".5", 0.5 },
        { L"12e3", 12e3 },
        { L"12E-3", 12E-3 },
        { L"0x1A", 26.0 },
        { L"0X10", 16.0 },
        { L"12+3", 15.0 },
        { L"5*2", 10.0 },
        { L"(4)", 4.0 },
        { L"12 ", 12.0 },
    };
    for (const ScalarCase& c : cases) {
        auto out = Evaluate(c.text);
        ASSERT_TRUE(out.ok) << testing::PrintToString(std::wstring(c.text)) << " error " << out.error;
        ASSERT_TRUE(out.value.IsScalar());
        // Exact equality on purpose: a tolerance of a few units in the last place would hide a
        // wrongly rounded operand.
        EXPECT_EQ(out.value.GetValue(0, 0), c.expected) << testing::PrintToString(std::wstring(c.text));
    }
}

// Decimal fractions of every digit count up to and beyond 15, with the decimal point at every
// place, read as Python's float() reads the same text (the correctly rounded value).
TEST(NumberOperand, ReadsDecimalFractionsAsCorrectlyRounded)
{
    std::vector<std::wstring> texts = { L"0.1", L"0.2", L"0.3", L"2.675", L"1.005", L"9.999999999999999",
        L"0.000000000000001", L"99999999999999.9", L"123456789012345.", L"0.30000000000000004",
        L"1.0000000000000002", L"4.35", L"0.5", L"00.25" };
    // A fixed start value gives the same texts on every run, so a failure can be repeated. The
    // arithmetic below relies on unsigned 64-bit wraparound.
    std::uint64_t state = 0x243F6A8885A308D3ULL;
    // A text of n digits has n + 1 places for the point, so the two loops add 2 + 3 + ... + 18 =
    // 170 texts to the 14 written out above.
    for (int digits = 1; digits <= 17; ++digits) {
        for (int point = 0; point <= digits; ++point) {
            std::wstring text;
            for (int d = 0; d < digits; ++d) {
                // A linear congruential step. The digit is taken from the upper bits, since the
                // low bits of such a generator repeat after short periods.
                state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                // The point goes in before digit number point, so 0 gives a text such as .123 with
                // no whole part.
                if (d == point)
                    text += L'.';
                text += static_cast<wchar_t>(L'0' + (state >> 33) % 10);
            }
            // The inner loop never reaches this position, so the point after the last digit, as in
            // 123., is added here.
            if (point == digits)
                text += L'.';
            texts.push_back(text);
        }
    }
    std::string program = "for t in [";
    // The texts hold only digits and points, so narrowing each character loses nothing. Python
    // accepts the comma left after the last list element.
    for (const std::wstring& t : texts)
        program += "'" + std::string(t.begin(), t.end()) + "',";
    // repr prints enough digits to read back to the very same double, so the passage through text
    // costs no precision.
    program += "]: print(repr(float(t)))";
    const std::vector<double> expected = test::PythonValues(program);
    // An empty answer is reported as a missing interpreter. The size check after it keeps
    // expected[i] in range and each value paired with its own text.
    ASSERT_FALSE(expected.empty()) << "python3 is needed";
    ASSERT_EQ(expected.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto out = Evaluate(texts[i].c_str());
        ASSERT_TRUE(out.ok) << testing::PrintToString(texts[i]) << " error " << out.error;
        EXPECT_EQ(out.value.GetValue(0, 0), expected[i]) << testing::PrintToString(texts[i]);
    }
}

// Several codes depend on where parsing stops. In 5 ?-1 : 2 the ?- is taken as a marked minus, so
// the colon is left over and gives 17; 1 ? 2 : 0 ? 3 : 4 gives 17 as well, because a conditional
// doesn't chain without brackets. Once a conditional has begun, a missing colon is 161. Text left
// over inside brackets or bars is reported as the missing closing sign, 28 or 27. An error inside
// an argument keeps its own code through the call: Sin(1/0) is 22, as 7 / 0 is.
INSTANTIATE_TEST_SUITE_P(Codes, FailingExpression,
    ::testing::Values(ErrorCase { L"", 34 }, ErrorCase { L"   ", 34 }, ErrorCase { L"1 +", 34 },
        ErrorCase { L"2 ^ (1+", 34 }, ErrorCase { L"Sin(", 34 }, ErrorCase { L"1 2", 17 },
        ErrorCase { L"1 = 1", 17 }, ErrorCase { L"5 ?-1 : 2", 17 }, ErrorCase { L"1 ? 2 : 0 ? 3 : 4", 17 },
        ErrorCase { L"1 ?|2| : 3", 17 }, ErrorCase { L"1 | 2", 17 }, ErrorCase { L"1 & 2", 17 },
        ErrorCase { L"2(3)", 17 }, ErrorCase { L"1 ? 2 3", 161 }, ErrorCase { L"1 ? 2", 161 },
        ErrorCase { L"7 / 0", 22 }, ErrorCase { L"7 % 0", 23 }, ErrorCase { L"1 ?&& 1", 334 },
        ErrorCase { L"0 ?|| 1", 335 }, ErrorCase { L"(1", 28 }, ErrorCase { L"(1 2)", 28 },
        ErrorCase { L"|1", 27 }, ErrorCase { L"|1 2|", 27 }, ErrorCase { L"#", 300 },
        ErrorCase { L"!=1", 300 }, ErrorCase { L"1 + )", 300 }, ErrorCase { L"1 + ,", 300 },
        ErrorCase { L"Foo(1)", 32 }, ErrorCase { L"Sin.x", 2 }, ErrorCase { L"Sin(1 2)", 213 },
        ErrorCase { L"Sin(1", 213 }, ErrorCase { L"Sin", 2 }, ErrorCase { L"Pi(1)", 3 },
        ErrorCase { L"Sum(1,2,3,4,5)", 3 }, ErrorCase { L"Sum()", 2 }, ErrorCase { L"Sin(Pi(1))", 3 },
        ErrorCase { L"Sin(1/0)", 22 }, ErrorCase { L"Log(8, 1)", 33 }));

TEST(Expression, BarErrorTextNamesTheBar)
{
    auto out = Evaluate(L"|1");
    EXPECT_EQ(out.error, 27);
    // Ties the number to its message, so renumbering the codes or reordering the texts shows up
    // here.
    EXPECT_STREQ(GetErrorMessageText(out.error), L"\"|\" expected");
}

TEST(Expression, WithoutTextTheExpressionIsEmpty)
{
    // An evaluator that was never given a text reports 16, which is distinct from the 34 of an
    // empty one. It works without a resolver as long as no item has to be looked up.
    CExEval eval(nullptr);
    EXPECT_FALSE(eval.Evaluate());
    EXPECT_EQ(eval.GetError(), 16);
    EXPECT_EQ(eval.GetResult(), nullptr);

    // A null text counts as given but empty, so the code changes from 16 to 34, the same as for
    // L"" in the Codes list.
    eval.SetExpression(static_cast<const wchar_t*>(nullptr));
    EXPECT_FALSE(eval.Evaluate());
    EXPECT_EQ(eval.GetError(), 34);
}

TEST(Expression, NormalisesBlanksAndTabs)
{
    CExEval eval(nullptr);
    // Each run of blanks and tabs becomes one blank and those at both ends go, and GetExpression
    // returns this normalised form even before an evaluation.
    eval.SetExpression(L" \t1 \t +  2\t");
    EXPECT_EQ(eval.GetExpression(), L"1 + 2");
}

TEST(Expression, AnEvaluatorEvaluatesANewTextAfresh)
{
    CExEval eval(nullptr);
    eval.SetExpression(L"7 / 0");
    EXPECT_FALSE(eval.Evaluate());
    EXPECT_EQ(eval.GetError(), 22);

    eval.SetExpression(L"6 / 3");
    // Setting a new text already clears the code of the previous failure, before Evaluate is
    // called.
    EXPECT_EQ(eval.GetError(), 0);
    ASSERT_TRUE(eval.Evaluate());
    EXPECT_EQ(eval.GetError(), 0);
    ASSERT_NE(eval.GetResult(), nullptr);
    EXPECT_EQ(eval.GetResult()->GetValue(0, 0), 2);

    eval.ClearResult();
    EXPECT_EQ(eval.GetResult(), nullptr);
}

TEST(Expression, DeepNestingFailsInsteadOfExhaustingTheStack)
{
    // The limit is tested from both sides: ten levels above it must fail, one level below it must
    // still give the value.
    const int deep = CExEval::kMaxNesting + 10;
    EXPECT_EQ(Evaluate(std::wstring(deep, L'(') + L"1" + std::wstring(deep, L')')).error, 211);
    // Signs nest without any bracket, so a long run of them has to count towards the limit too.
    EXPECT_EQ(Evaluate(std::wstring(100000, L'-') + L"1").error, 211);
    // The brackets are never closed, yet the code is 211 and not the 34 of a text that ends early:
    // the limit stops the descent before the end is reached.
    EXPECT_EQ(Evaluate(std::wstring(100000, L'(')).error, 211);

    const int fine = CExEval::kMaxNesting - 1;
    EXPECT_EQ(Scalar(std::wstring(fine, L'(') + L"1" + std::wstring(fine, L')')), 1);
    std::wstring calls;
    // The sign inside each call adds to the depth, so this count of calls goes over the limit,
    // while the same count without signs, below, stays within it.
    for (int i = 0; i < fine; ++i)
        calls += L"Absv(-";
    EXPECT_EQ(Evaluate(calls + L"1" + std::wstring(fine, L')')).error, 211);
    calls.clear();
    for (int i = 0; i < fine; ++i)
        calls += L"Absv(";
    EXPECT_EQ(Scalar(calls + L"1" + std::wstring(fine, L')')), 1);
}

class NamedValues : public ::testing::Test {
protected:
    // Runs before every test of the fixture, so each starts with the same names. The values are
    // picked for their shapes: a and b are equal, c is shorter to provoke mismatches, and z starts
    // with a zero but is not all zero.
    void SetUp() override
    {
        names.numbers[L"a"] = Vec({ 1, 2, 3 });
        names.numbers[L"b"] = Vec({ 1, 2, 3 });
        names.numbers[L"c"] = Vec({ 1, 2 });
        names.numbers[L"z"] = Vec({ 0, 1, 2 });
        names.numbers[L"v"] = Vec({ 3, 4 });
        // Mat takes its numbers row by row while Elements returns them column by column, so M is
        // [1 2; 3 4] but reads back as 1, 3, 2, 4. The expected lists for matrices below follow
        // the column order.
        names.numbers[L"M"] = Mat(2, 2, { 1, 2, 3, 4 });
        names.numbers[L"W"] = Mat(2, 3, { 1, 2, 3, 4, 5, 6 });
        // Names that are known but hold no numbers, for the tests of falling through to the
        // built-ins.
        names.numbers[L"empty"] = qorNumber();
        names.numbers[L"E"] = qorNumber();
        names.numbers[L"x#1.y"] = Vec({ 5 });
        names.ports[L"V.out"] = Vec({ 7, 8 });
        names.ports[L"V.none"] = qorNumber();
        names.AddTable(L"T", Mat(2, 2, { 1, 2, 3, 4 }));
        names.AddTable(L"Pi", qorNumber());
    }

    std::vector<double> Vector(const std::wstring& text)
    {
        auto out = Evaluate(text, &names);
        // An EXPECT and not an ASSERT, because the fatal form returns without a value and so can't
        // be used in a function that returns one.
        EXPECT_TRUE(out.ok) << "error " << out.error;
        return Elements(out.value);
    }

    // A returned 0 does not prove success: |W| fails with code 0, so that case has to look at ok
    // as well.
    int Error(const std::wstring& text) { return Evaluate(text, &names).error; }

    FakeResolver names;
};

TEST_F(NamedValues, DotMarkerSelectsElementwiseForms)
{
    EXPECT_EQ(Vector(L"a ?* b"), (std::vector<double> { 1, 4, 9 }));
    EXPECT_EQ(Scalar(L"a * b", &names), 14);
    EXPECT_EQ(Error(L"a ?&& b"), 334);
    EXPECT_EQ(Error(L"a ?|| b"), 335);
    // Element by element this is 1/0, 2/1 and 3/2; the zero divisor gives DBL_MAX in its own place
    // and leaves the others alone.
    EXPECT_EQ(Vector(L"a ?/ z"), (std::vector<double> { DBL_MAX, 2, 1.5 }));
    EXPECT_EQ(Vector(L"6 ?/ a"), (std::vector<double> { 6, 3, 2 }));
    EXPECT_EQ(Vector(L"6 ?/ z"), (std::vector<double> { DBL_MAX, 6, 3 }));
    EXPECT_EQ(Vector(L"2 ?^ a"), (std::vector<double> { 2, 4, 8 }));
    EXPECT_EQ(Vector(L"a ?^ 2"), (std::vector<double> { 1, 4, 9 }));
    EXPECT_EQ(Vector(L"a ?^ a"), (std::vector<double> { 1, 4, 27 }));
    EXPECT_EQ(Vector(L"z ?^ 0"), (std::vector<double> { 0, 1, 1 }));
    // Without the marker a vector squared is its dot product with itself.
    EXPECT_EQ(Scalar(L"a ^ 2", &names), 14);
    // A vector exponent needs the marker, and with it both vectors need the same length; either
    // breach gives 24.
    EXPECT_EQ(Error(L"a ^ a"), 24);
    EXPECT_EQ(Error(L"a ?^ c"), 24);
    // Other shapes fall back to the plain operator.
    EXPECT_EQ(Error(L"a ?* c"), 21);
    // The marked product multiplies matching elements, [1 4; 9 16], and the plain one is the
    // matrix product, [7 10; 15 22]; both are listed by column.
    EXPECT_EQ(Vector(L"M ?* M"), (std::vector<double> { 1, 9, 4, 16 }));
    EXPECT_EQ(Vector(L"M * M"), (std::vector<double> { 7, 15, 10, 22 }));
}

TEST_F(NamedValues, OperatorsOnVectorsAndMatrices)
{
    EXPECT_EQ(Vector(L"a + 1"), (std::vector<double> { 2, 3, 4 }));
    EXPECT_EQ(Vector(L"10 - a"), (std::vector<double> { 9, 8, 7 }));
    EXPECT_EQ(Vector(L"-a"), (std::vector<double> { -1, -2, -3 }));
    EXPECT_EQ(Vector(L"a % 2"), (std::vector<double> { 1, 0, 1 }));
    // Mismatched shapes give each arithmetic operator its own code, 19 to 23. For / and % these
    // are the same codes as for a zero divisor.
    EXPECT_EQ(Error(L"a + c"), 19);
    EXPECT_EQ(Error(L"a - c"), 20);
    EXPECT_EQ(Error(L"a * M"), 21);
    EXPECT_EQ(Error(L"a / c"), 22);
    EXPECT_EQ(Error(L"a % c"), 23);
    EXPECT_EQ(Vector(L"W * a"), (std::vector<double> { 14, 32 }));
    // 1 / M is the inverse of [1 2; 3 4], [-2 1; 1.5 -0.5]
    EXPECT_EQ(Vector(L"1 / M"), (std::vector<double> { -2, 1.5, 1, -0.5 }));
    // Comparing vectors gives a single 0 or 1. Different lengths are simply unequal for == and !=,
    // whereas the ordering operators fail, each with its own code.
    EXPECT_EQ(Scalar(L"a == b", &names), 1);
    EXPECT_EQ(Scalar(L"a == c", &names), 0);
    EXPECT_EQ(Scalar(L"a != c", &names), 1);
    EXPECT_EQ(Scalar(L"a >= b", &names), 1);
    EXPECT_EQ(Scalar(L"a > z", &names), 1);
    EXPECT_EQ(Error(L"a > c"), 338);
    EXPECT_EQ(Error(L"a < c"), 339);
    EXPECT_EQ(Error(L"a >= c"), 340);
    EXPECT_EQ(Error(L"a <= c"), 341);
    // z is {0, 1, 2} and counts as true in spite of its leading zero, here as well as in && and as
    // a condition.
    EXPECT_EQ(Scalar(L"!z", &names), 0);
    EXPECT_EQ(Scalar(L"z && a", &names), 1);
    EXPECT_EQ(Vector(L"0 ? a : z"), (std::vector<double> { 0, 1, 2 }));
    EXPECT_EQ(Vector(L"z ? a : c"), (std::vector<double> { 1, 2, 3 }));
}

TEST_F(NamedValues, MagnitudeBars)
{
    EXPECT_EQ(Scalar(L"|v|", &names), 5);
    // For a square matrix the bars give the determinant, 1*4 - 2*3 = -2, so the result may be
    // negative.
    EXPECT_EQ(Scalar(L"|M|", &names), -2);
    EXPECT_EQ(Scalar(L"|-3|", &names), 3);
    // A matrix that is not square has no magnitude: the failure has no code of its own,
    // and a call whose argument fails so reports an internal parser error.
    auto out = Evaluate(L"|W|", &names);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(Error(L"Sin(|W|)"), 26);
}

TEST_F(NamedValues, NamesResolveToTablesNumberItemsPortsThenBuiltins)
{
    // Element order again: the table holds [1 2; 3 4] and is listed by column.
    EXPECT_EQ(Vector(L"T"), (std::vector<double> { 1, 3, 2, 4 }));
    EXPECT_EQ(Vector(L"V.out+1"), (std::vector<double> { 8, 9 }));
    // The # and the point belong to the name, so this is one lookup of x#1.y, 5, times 2.
    EXPECT_EQ(Scalar(L"x#1.y*2", &names), 10);
    // A table without numbers, an empty number item and a port without numbers leave the
    // name to the built-ins.
    EXPECT_DOUBLE_EQ(Scalar(L"Pi", &names), std::numbers::pi);
    EXPECT_DOUBLE_EQ(Scalar(L"E", &names), std::numbers::e);
    // No built-in has this name either, so an item without numbers ends with the same code as a
    // name nobody knows.
    EXPECT_EQ(Error(L"empty"), 32);
    EXPECT_EQ(Error(L"V.none"), 32);
    EXPECT_EQ(Error(L"nothing"), 32);
}

TEST(ExpressionExceptions, MemoryExhaustionIsCodeOne)
{
    FakeResolver names;
    // The exception is thrown while T is being looked up, in the middle of an evaluation. It must
    // come back as a code and not escape to the caller.
    names.throwOnLookup = FakeResolver::Throw::badAlloc;
    auto out = Evaluate(L"1 + T", &names);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, 1);
}

TEST(ExpressionExceptions, AnExceptionWithATextEndsWithDoesNotCompute)
{
    FakeResolver names;
    names.throwOnLookup = FakeResolver::Throw::accessError;
    auto out = Evaluate(L"T", &names);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, 18);
    // The text of the exception is kept as the detail beside the general code 18.
    EXPECT_EQ(out.detail, L"qorNumber: row index out of bounds");
}

TEST(ExpressionExceptions, AnUnnamedExceptionIsShownAndDoesNotCompute)
{
    HeadlessPrompt prompt;
    prompt.ForceAnswer(PromptAnswer::Ok);
    // The installed prompt is shared state, so the previous one is kept to be put back.
    UserPrompt* previous = UserPrompt::Install(&prompt);
    FakeResolver names;
    names.throwOnLookup = FakeResolver::Throw::unnamed;
    auto out = Evaluate(L"2 * T", &names);
    // Put back before the checks: a failing ASSERT returns at once, and the installed pointer
    // would then outlive the local prompt.
    UserPrompt::Install(previous);

    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, 18);
    // Fatal, so that LastRequest is read only when exactly one question was asked.
    ASSERT_EQ(prompt.AskedCount(), 1);
    EXPECT_EQ(prompt.LastRequest().text,
        L"Evaluating the EVAL expression \"2 * T\" lead to an unnamed exception. (This message will not be "
        L"shown in the release version)");
    EXPECT_EQ(prompt.LastRequest().buttons, PromptButtons::Ok);
}

} // namespace
} // namespace qor
