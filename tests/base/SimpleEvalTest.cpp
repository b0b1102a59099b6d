/*
 * Checks the expression evaluator by running tables of texts through its entry points and
 * comparing value, success flag and error code. CSimpleEval normalises blanks and parses;
 * EvaluateDouble and EvaluateInteger give the result with an optional code.
 * EvaluateShortExpression, ReadShortTail with EvaluateShortTail, and IsShortInteger accept
 * narrower forms and refuse other text, and their values are held against fixed numbers or the
 * parser's own result. The random functions share one generator state that is advanced by each
 * evaluation, so the order of those calls decides the expected numbers.
 */
#include "base/number/SimpleEval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace qor {
namespace {

// One text and its value, shared by several tables. The first table is compared with a tolerance,
// while the short-form tables demand exact equality, so rows moved between them may need another
// expected number.
struct DoubleCase {
    const wchar_t* text;
    double expected;
};

// Values computed by hand or with Python's math module.
const DoubleCase kDoubleCases[] = {
    { L"2+3*4", 14 },
    { L"2^3^2", 64 },
    { L"-2^2", 4 },
    { L"7%3", 1 },
    { L"0x10|1", 17 },
    { L"!0", 4294967295.0 },
    { L"3  +     4", 7 },
    { L"\t3 +\t 4 ", 7 },
    { L"10-4-3", 3 },
    { L"100/10/5", 2 },
    { L"2*(3+4)", 14 },
    { L"-(2+3)*2", -10 },
    { L"2^-1", 0.5 },
    { L"5 -3", 2 },
    { L"12&10", 8 },
    { L"-1&255", 255 },
    { L"!1&0xFF", 254 },
    { L"1e3", 1000 },
    { L"1.5e-1", 0.15 },
    { L".5", 0.5 },
    { L"0xff", 255 },
    { L"pi", 3.141592653589793 },
    { L"e", 2.718281828459045 },
    { L"PI*2", 6.283185307179586 },
    { L"abs(-3)", 3 },
    { L"ABS ( -3 )", 3 },
    { L"sqrt(16)", 4 },
    { L"log(1000)", 3 },
    { L"ln(e)", 1 },
    { L"exp(0)", 1 },
    { L"sinx(0)", 1 },
    { L"sinc(pi/2)", 0.6366197723675814 },
    { L"int(-2.7)", -2 },
    { L"int(5e9)", 2147483647 },
    { L"round(2.5)", 3 },
    { L"round(-1.6)", -2 },
    { L"round(-2.5)", -3 },
    { L"round(-1.4)", -1 },
    { L"round(3e10)", 2147483647 },
    { L"round(-3e10)", -2147483648.0 },
    { L"floor(-2.5)", -3 },
    { L"db(20)", 10 },
    { L"db(-20)", 0.1 },
    { L"cent(1200)", 2 },
    { L"cent(-1200)", 0.5 },
    { L"cent(-2000000)", 0 },
    { L"sign(0)", 1 },
    { L"sign(-3)", -1 },
    { L"bit(3)", 8 },
    { L"bit(31)", 2147483648.0 },
    { L"bit(32)", 0 },
    { L"bit(-1)", 0 },
    { L"npow2(1000)", 1024 },
    { L"npow2(1024)", 1024 },
    { L"npow2(1)", 1 },
    { L"npow2(0)", 0 },
    { L"iserr(154)", 1 },
    { L"iserror(129)", 0 },
    { L"iswarn(129)", 1 },
    { L"iswarning(154)", 0 },
    { L"iserr(480)", 0 },
    { L"iserr(0)", 0 },
    { L"hz2bark(1000)", 8.510531510721993 },
    { L"hz2bark(-5)", 0 },
    { L"bark2hz(0)", 0 },
};

TEST(SimpleEvalTest, EvaluatesDoubleExpressions)
{
    for (const DoubleCase& c : kDoubleCases) {
        // No row expects -12345, so an output that was never written cannot pass as a result.
        double value = -12345;
        int code = -1;
        EXPECT_TRUE(EvaluateDouble(c.text, value, &code)) << std::wstring(c.text) << L" code " << code;
        // The tolerance is absolute up to magnitude 1 and relative above it. For an expected 0 it
        // is 1e-12, for 4294967295 about 0.0043.
        EXPECT_NEAR(value, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected))) << std::wstring(c.text);
    }
}

// A text that must fail together with the code it must report. Code 0 is a real expectation here
// and means that the call failed without naming a reason.
struct FailureCase {
    const wchar_t* text;
    int code;
};

// Code 34 stands for a missing operand at the end of the text, so the empty text and "2+" share
// it. Code 28 is an unclosed parenthesis and 32 an unknown name. "+3" also gives 32, because the
// grammar has a unary minus but no unary plus.
const FailureCase kDoubleFailures[] = {
    { L"sin()", 2 },
    { L"rand(1)", 3 },
    { L"sqrt 4", 2 },
    { L"(3", 28 },
    { L"abs(3", 28 },
    { L"", 34 },
    { L"2+", 34 },
    { L"si(1)", 32 },
    { L"foo", 32 },
    { L"pix", 32 },
    { L"+3", 32 },
    // A complete expression with characters left over fails without a code of its own.
    { L"3 4", 0 },
    { L"3)", 0 },
    { L"0x", 0 },
};

TEST(SimpleEvalTest, ReportsParseErrors)
{
    for (const FailureCase& c : kDoubleFailures) {
        double value = 0;
        // Starting from -1 separates the expected code 0 from a code that was never stored.
        int code = -1;
        EXPECT_FALSE(EvaluateDouble(c.text, value, &code)) << std::wstring(c.text);
        EXPECT_EQ(code, c.code) << std::wstring(c.text);
    }
}

TEST(SimpleEvalTest, NullTextFailsWithNoExpression)
{
    // The cast gives the null argument the type of a text pointer for overload resolution. A null
    // text has its own code, 238, unlike an empty text, which reports 34.
    CSimpleEval eval(static_cast<const wchar_t*>(nullptr), true);
    EXPECT_FALSE(eval.Evaluate());
    EXPECT_EQ(eval.GetError(), 238);
    int value = 0, code = 0;
    EXPECT_FALSE(EvaluateInteger(static_cast<const wchar_t*>(nullptr), value, &code));
    EXPECT_EQ(code, 238);
}

TEST(SimpleEvalTest, DeepNestingFailsInsteadOfOverflowingTheStack)
{
    // Each prefix nests one level deeper per character. The parentheses are never closed either,
    // yet the code must be 211 and not 28, which shows that the depth limit stops the parser
    // before it reaches the end of the text.
    for (const std::wstring& prefix : { std::wstring(L"("), std::wstring(L"-"), std::wstring(L"!") }) {
        std::wstring text;
        for (int i = 0; i < 100000; ++i)
            text += prefix;
        text += L"1";
        double value = 0;
        int code = 0;
        EXPECT_FALSE(EvaluateDouble(text, value, &code));
        EXPECT_EQ(code, 211);
    }
    // Moderate nesting still works.
    double value = 0;
    // Three minus signs are applied to 1, giving -1 once the parentheses are resolved.
    EXPECT_TRUE(EvaluateDouble(L"((((((((((-(-(-1))))))))))))", value));
    EXPECT_EQ(value, -1);
}

// An expected integer outcome. On success code keeps the -1 the test puts in, and value is -99
// where the call must leave its output alone.
struct IntegerCase {
    const wchar_t* text;
    bool ok;
    int value;
    int code;
};

// Code 154 marks a result that is not exactly a 32-bit integer. Fractions are cut toward zero, so
// -7/2 = -3.5 gives -3, and 3e10 is clamped to 2147483647. Names that EvaluateDouble knows, such
// as pi and abs, are unknown here and give 32.
const IntegerCase kIntegerCases[] = {
    { L"2+3*4", true, 14, -1 },
    { L"0x7fffffff", true, 2147483647, -1 },
    { L"-2147483648", true, -2147483647 - 1, -1 },
    { L"3/2", false, 1, 154 },
    { L"-7/2", false, -3, 154 },
    { L"3e10", false, 2147483647, 154 },
    { L"pi", false, -99, 32 },
    { L"abs(1)", false, -99, 32 },
    { L"rand", false, -99, 32 },
    { L"e", false, -99, 32 },
    { L"(2", false, -99, 28 },
};

TEST(SimpleEvalTest, EvaluatesIntegersWithoutFunctions)
{
    for (const IntegerCase& c : kIntegerCases) {
        int value = -99;
        int code = -1;
        EXPECT_EQ(EvaluateInteger(c.text, value, &code), c.ok) << std::wstring(c.text);
        // Failure with 154 still stores the truncated or clamped number. A parse error leaves the
        // -99 from above untouched.
        EXPECT_EQ(value, c.ok || c.code == 154 ? c.value : -99) << std::wstring(c.text);
        EXPECT_EQ(code, c.code) << std::wstring(c.text);
    }
}

TEST(SimpleEvalTest, FunctionNamesMatchWholeWordsWithoutCase)
{
    double value = 0;
    EXPECT_TRUE(EvaluateDouble(L"SiNx(0)", value));
    EXPECT_EQ(value, 1);
    int code = 0;
    // "SIN" is a prefix of SINX but a name never matches by prefix.
    EXPECT_FALSE(EvaluateDouble(L"sinxy(0)", value, &code));
    EXPECT_EQ(code, 32);
    // This is the opposite direction: the written name is shorter than the known SQRT and must not
    // be accepted as an abbreviation.
    EXPECT_FALSE(EvaluateDouble(L"sqr(4)", value, &code));
    EXPECT_EQ(code, 32);
}

TEST(SimpleEvalTest, DivisionByZeroFollowsFloatingPointRules)
{
    double value = 0;
    // Division by zero and numbers beyond the range of double count as successful evaluations. The
    // caller gets infinity, NaN or 0 and no error, so it has to test the value itself if it needs
    // a finite one.
    EXPECT_TRUE(EvaluateDouble(L"1/0", value));
    EXPECT_TRUE(std::isinf(value) && value > 0);
    EXPECT_TRUE(EvaluateDouble(L"0/0", value));
    EXPECT_TRUE(std::isnan(value));
    EXPECT_TRUE(EvaluateDouble(L"1e999", value));
    EXPECT_TRUE(std::isinf(value));
    EXPECT_TRUE(EvaluateDouble(L"1e-999", value));
    EXPECT_EQ(value, 0);
}

TEST(SimpleEvalTest, BarkToHzInvertsHzToBark)
{
    // The bisection stops within 0.00001 Bark of the target, or after 24 halvings of
    // 25000 Hz (0.0015 Hz).
    for (double hz : { 100.0, 1000.0, 4000.0, 12000.0, 20000.0 }) {
        // The round trip is checked twice, in Bark and in Hz. The Bark scale flattens toward high
        // frequencies, where the same Bark error covers more Hz, so the two bounds are not
        // interchangeable.
        const double bark = HzToBark(hz);
        EXPECT_NEAR(HzToBark(BarkToHz(bark)), bark, 0.00001) << hz;
        EXPECT_NEAR(BarkToHz(bark), hz, 0.1) << hz;
    }
    double value = 0;
    EXPECT_TRUE(EvaluateDouble(L"bark2hz(hz2bark(1000))", value));
    EXPECT_NEAR(value, 1000, 0.01);
}

// Returns the value of a text that must evaluate. The expectation records a failure but does not
// stop the test; the NaN then remains in value and makes the caller's comparison fail too, since
// NaN equals nothing.
double Evaluated(const wchar_t* text)
{
    double value = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(EvaluateDouble(text, value)) << std::wstring(text);
    return value;
}

TEST(SimpleEvalTest, RandomSequenceFollowsTheLinearCongruence)
{
    // Fraction seeds: 0.5 -> seed 32768 -> v = (25173 * 32768 + 13849) mod 65536 = 46617.
    EXPECT_EQ(Evaluated(L"SETLRAN(0.5)"), 46617 / 65536.0);
    // The state is the last v itself. LRAN steps it to (25173 * 46617 + 13849) mod 65536 = 15974
    // and returns v / 65536. RAND steps once more to 63991 and stretches the fraction from 0..1 to
    // -1..1. Reordering these lines changes the numbers.
    EXPECT_EQ(GetRandomState(), 46617u);
    EXPECT_EQ(Evaluated(L"LRAN"), 15974 / 65536.0);
    EXPECT_EQ(Evaluated(L"RAND()"), (63991 / 65536.0 - 0.5) * 2);
    EXPECT_EQ(Evaluated(L"SETLRAN(0.25)"), 30233 / 65536.0);
}

TEST(SimpleEvalTest, WholeNumberSeedsGiveTheirOwnSequences)
{
    // A whole number is used as the seed directly: 25173 * 7 + 13849 = 190060, and mod 65536 that
    // is 58988. Seed 42 gives 22539 in the same way.
    const double seven = Evaluated(L"SETLRAN(7)");
    const double fortyTwo = Evaluated(L"SETLRAN(42)");
    EXPECT_EQ(seven, 58988 / 65536.0);
    EXPECT_EQ(fortyTwo, 22539 / 65536.0);
    EXPECT_NE(seven, fortyTwo);
    // The sign of the seed is dropped, so -7 starts the same sequence as 7.
    EXPECT_EQ(Evaluated(L"SETLRAN(-7)"), seven);
    // 70000 mod 65536 = 4464.
    EXPECT_EQ(Evaluated(L"SETLRAN(70000)"), 57417 / 65536.0);
    // Seeding with 7 again after other seeds gives the first value back, so nothing of the earlier
    // state survives SETLRAN.
    EXPECT_EQ(Evaluated(L"SETLRAN(7)"), seven);
}

TEST(SimpleEvalTest, RandomValuesStayInTheirRanges)
{
    // A fixed starting state makes the 1000 rounds the same on each run and independent of the
    // tests that ran before. Both ranges include their lower end and exclude the upper one.
    SetRandomState(12345);
    for (int i = 0; i < 1000; ++i) {
        const double r = Evaluated(L"rand");
        const double l = Evaluated(L"lran");
        EXPECT_GE(r, -1);
        EXPECT_LT(r, 1);
        EXPECT_GE(l, 0);
        EXPECT_LT(l, 1);
    }
}

TEST(SimpleEvalTest, ConversionsTo32BitIntegers)
{
    // 2147483648 is one more than the largest int, so it is clamped. Converting such a double with
    // a plain cast is undefined in C++, which is why these helpers define the outcome for
    // out-of-range values, infinity and NaN.
    EXPECT_EQ(SaturateToInt32(2147483648.0), 2147483647);
    // The smallest int is written as a subtraction because the literal 2147483648 does not fit in
    // an int before the minus is applied.
    EXPECT_EQ(SaturateToInt32(-1e300), -2147483647 - 1);
    EXPECT_EQ(SaturateToInt32(std::nan("")), 0);
    EXPECT_EQ(SaturateToInt32(-2.9), -2);
    EXPECT_EQ(WrapToUInt32(-1), 0xFFFFFFFFu);
    // Wrapping keeps the remainder modulo 4294967296, so 4294967296 + 5 becomes 5 and -1 becomes
    // the largest value.
    EXPECT_EQ(WrapToUInt32(4294967296.0 + 5), 5u);
    EXPECT_EQ(WrapToUInt32(std::numeric_limits<double>::infinity()), 0u);
}

TEST(SimpleEvalTest, NormalizesBlanks)
{
    // Blanks and tabs at the ends disappear and each run between characters shrinks to a single
    // blank. No blank is inserted where the text had none.
    EXPECT_EQ(CSimpleEval::Normalize(L" \t 3 \t+  4\t "), L"3 + 4");
    CSimpleEval eval(L"  1 +\t\t2  ", false);
    EXPECT_EQ(eval.GetText(), L"1 + 2");
    EXPECT_TRUE(eval.Evaluate());
    EXPECT_EQ(eval.GetResult(), 3);
    EXPECT_TRUE(eval.IsOk());
}

// Whole numbers with at most one operator are read without the parser; the values must be
// those of the parser, and texts just outside that form must still reach the parser.
TEST(SimpleEvalTest, ShortIntegerExpressionsKeepTheParsersValues)
{
    // Operands of 15 digits are the longest in the short form. Integers of that size are exact in
    // a double, whose exact range reaches 2^53, a 16-digit number, so the sum 999999999999999 + 1
    // can be compared exactly.
    const DoubleCase cases[] = {
        { L"12", 12 },
        { L"  12  ", 12 },
        { L"12 + 1", 13 },
        { L"12+1", 13 },
        { L"\t4\t*\t5", 20 },
        { L"7 - 10", -3 },
        { L"-5 * 3", -15 },
        { L"3 - -2", 5 },
        { L"1 -2", -1 },
        { L"7 / 2", 3.5 },
        { L"7 % 3", 1 },
        { L"2 ^ 10", 1024 },
        { L"-2^2", 4 },
        { L"5 & 3", 1 },
        { L"5 | 3", 7 },
        { L"007", 7 },
        { L"999999999999999 + 1", 1e15 },
        { L"2 + 3 * 4", 14 },
        // Outside the short form: the parser decides.
        { L"1234567890123456 + 1", 1234567890123457.0 },
        { L"1.5 + 1", 2.5 },
        { L"0x10 + 1", 17 },
        { L"- 5", -5 },
        { L"1e3 + 1", 1001 },
    };
    for (const DoubleCase& c : cases) {
        double value = -12345;
        EXPECT_TRUE(EvaluateDouble(c.text, value)) << std::wstring(c.text);
        EXPECT_EQ(value, c.expected) << std::wstring(c.text);
    }
    double zero = 1;
    EXPECT_TRUE(EvaluateDouble(L"-0", zero));
    // Negative zero compares equal to zero, so only the sign bit can show that the minus was kept.
    EXPECT_TRUE(std::signbit(zero));
}

// The in-place reader of integer chains against the parser itself: every text it takes must
// give the parser's value, bit for bit; the texts are random chains of whole numbers (some
// negative, some too long), the eight operators and uneven blanks and tabs.
TEST(SimpleEvalTest, ShortChainsGiveTheParsersValuesBitForBit)
{
    const wchar_t operators[] = L"+-*/%&|^";
    const wchar_t* const gaps[] = { L"", L" ", L"  ", L"\t", L" \t " };
    unsigned state = 12345;
    // A small linear congruence with a fixed seed, so the same texts are built on each run. The
    // low 8 bits are shifted out because they repeat with short periods. The unsigned arithmetic
    // may wrap freely, and n must not be 0.
    auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    int taken = 0;
    for (int round = 0; round < 4000; ++round) {
        std::wstring text = gaps[next(5)];
        const unsigned operands = 1 + next(6);
        for (unsigned k = 0; k < operands; ++k) {
            if (k > 0) {
                text += gaps[next(5)];
                text += operators[next(8)];
                text += gaps[next(5)];
            }
            if (next(4) == 0)
                text += L'-';
            // The inner draw sets the bound of the outer one: about one operand in eight may have
            // up to 17 digits and the others have 1 to 4. This crosses the 15-digit limit now and
            // then while keeping most chains short.
            const unsigned digits = 1 + next(next(8) == 0 ? 17 : 4);
            for (unsigned d = 0; d < digits; ++d)
                text += static_cast<wchar_t>(L'0' + next(10));
        }
        text += gaps[next(5)];
        double quick = 0;
        // Refusing a text is no failure, since the parser then handles it. Just the accepted texts
        // are compared, and taken proves that enough of them were.
        if (!EvaluateShortExpression(text, quick))
            continue;
        ++taken;
        CSimpleEval parser(text, true);
        ASSERT_TRUE(parser.Evaluate()) << ToUtf8(text);
        const double expected = parser.GetResult();
        // NaN can have different bit patterns, so it is tested by kind. For other values the bytes
        // are compared, which also tells -0 from 0.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(quick)) << ToUtf8(text);
        else
            EXPECT_EQ(std::memcmp(&quick, &expected, sizeof quick), 0)
                << ToUtf8(text) << " " << quick << " " << expected;
    }
    // Most chains are short forms; the rest (lone minus signs, 16 digits and more) are not.
    EXPECT_GT(taken, 2000);
}

TEST(SimpleEvalTest, ShortChainsFollowPrecedenceAndLeftGrouping)
{
    // Grouping from the left makes 2 ^ 3 ^ 2 equal to 8 ^ 2 = 64, and 7 % 4 * 3 equal to 3 * 3 =
    // 9. The minus belongs to its number, so -2 ^ 2 * 3 is 4 * 3 = 12.
    const DoubleCase cases[] = {
        { L"2 + 3 * 4", 14 },
        { L"2 * 3 + 4", 10 },
        { L"10 - 2 - 3", 5 },
        { L"2 ^ 3 ^ 2", 64 },
        { L"100 / 10 / 5", 2 },
        { L"1 + 2 * 3 ^ 2 - 4 / 2", 17 },
        { L"-2 ^ 2 * 3", 12 },
        { L"7 % 4 * 3", 9 },
        { L"6 & 3 | 8", 10 },
        { L"2000 + 17 * 2", 2034 },
    };
    for (const DoubleCase& c : cases) {
        double value = -12345;
        EXPECT_TRUE(EvaluateShortExpression(c.text, value)) << std::wstring(c.text);
        EXPECT_EQ(value, c.expected) << std::wstring(c.text);
    }
    double value = 0;
    // False means "not a short form" and not "invalid": 2 * (3 + 4) is a good expression for the
    // parser. A minus sign must touch its digits, so "2 * - 3" is refused too.
    for (const wchar_t* other : { L"2 * (3 + 4)", L"1.5 * 2", L"2 * - 3", L"2 +", L"+ 2", L"", L"2 3" })
        EXPECT_FALSE(EvaluateShortExpression(other, value)) << std::wstring(other);
}

TEST(SimpleEvalTest, FailuresLeaveTheValueAndReportTheParsersCode)
{
    const FailureCase cases[] = {
        { L"12 +", 34 },
        { L"12 3", 0 },
        { L"12 + 3 4", 0 },
        { L"+5", 32 },
        { L"5 $ 3", 0 },
    };
    for (const FailureCase& c : cases) {
        // 42 must survive, so callers may keep a default in the variable and ignore a failed call.
        double value = 42;
        int code = -1;
        EXPECT_FALSE(EvaluateDouble(c.text, value, &code)) << std::wstring(c.text);
        EXPECT_EQ(code, c.code) << std::wstring(c.text);
        EXPECT_EQ(value, 42) << std::wstring(c.text);
    }
    int integer = 0;
    int code = 0;
    // Here the output is written in spite of the failure: 3.5 is stored as 3 and reported with
    // 154.
    EXPECT_FALSE(EvaluateInteger(L"7 / 2", integer, &code));
    EXPECT_EQ(integer, 3);
    EXPECT_EQ(code, 154);
    EXPECT_FALSE(EvaluateInteger(L"3000000000", integer, &code));
    EXPECT_EQ(integer, 2147483647);
    EXPECT_EQ(code, 154);
    EXPECT_TRUE(EvaluateInteger(L"-2147483648", integer, &code));
    EXPECT_EQ(integer, -2147483647 - 1);
}

TEST(SimpleEvalTest, LongTextsAreNormalisedAndEvaluated)
{
    // 150 terms of "1", past the length the evaluator keeps inside itself.
    std::wstring text = L"1";
    for (int i = 1; i < 150; ++i)
        text += L" \t+  1";
    CSimpleEval eval(text, false);
    // Each of the 149 appended pieces shrinks to the four characters " + 1" behind the first "1",
    // which makes 597 characters.
    EXPECT_EQ(eval.GetText().size(), 1 + 149 * 4u);
    EXPECT_EQ(eval.GetText().substr(0, 9), L"1 + 1 + 1");
    EXPECT_TRUE(eval.Evaluate());
    EXPECT_EQ(eval.GetResult(), 150);
}

// Builds an unquoted word; quoted ones in the table below are written out with their own marker.
tARGV_EX PlainWord(const wchar_t* text)
{
    return { kPlainWord, text };
}

TEST(SimpleEvalTest, WordsAreReadAsTheirJoinedText)
{
    struct Case {
        std::vector<tARGV_EX> words;
        bool ok;
        double expected;
    };
    // The words are read as the line they join to. "12", "+1" works because the plus follows a
    // number, while "++" leaves a second plus where an operand must stand. The expected 0 of
    // failing rows is not compared.
    const Case cases[] = {
        { { PlainWord(L"12"), PlainWord(L"+"), PlainWord(L"1") }, true, 13 },
        { { PlainWord(L"12") }, true, 12 },
        { { PlainWord(L"2"), PlainWord(L"+"), PlainWord(L"3"), PlainWord(L"*"), PlainWord(L"4") }, true, 14 },
        { { PlainWord(L"12"), PlainWord(L"+1") }, true, 13 },
        { { PlainWord(L"12"), PlainWord(L"++"), PlainWord(L"1") }, false, 0 },
        { { PlainWord(L"1.5"), PlainWord(L"*"), PlainWord(L"2") }, true, 3 },
        // Quoted words join without blanks: "1" "2" "+3" reads 12+3.
        { { PlainWord(L"1"), { kQuotedWord, L"2" }, PlainWord(L"+3") }, true, 15 },
        { { PlainWord(L"abc") }, false, 0 },
    };
    for (const Case& c : cases) {
        double value = -1;
        const std::wstring joined = JoinArguments(c.words, true);
        EXPECT_EQ(EvaluateDouble(std::span<const tARGV_EX>(c.words), value), c.ok) << joined;
        if (c.ok) {
            EXPECT_EQ(value, c.expected) << joined;
        }
    }
    // A line too long to be joined on the stack.
    std::vector<tARGV_EX> many { PlainWord(L"1") };
    // Eighty pairs after the first word give 81 ones.
    for (int i = 0; i < 80; ++i) {
        many.push_back(PlainWord(L"+"));
        many.push_back(PlainWord(L"1"));
    }
    double value = 0;
    EXPECT_TRUE(EvaluateDouble(std::span<const tARGV_EX>(many), value));
    EXPECT_EQ(value, 81);
}

TEST(SimpleEvalTest, ShortTailsAfterAFirstNumberFollowPrecedenceAndLeftGrouping)
{
    // The first number is already known as a double, and only the text behind it is read.
    // ReadShortTail turns that text into steps, which EvaluateShortTail then applies to the
    // number.
    struct TailCase {
        double first;
        const wchar_t* tail;
        double expected;
    };
    // The tail begins with an operator, so " -2" after 5 subtracts and gives 3, whereas in " * -2
    // + 1" the minus belongs to the operand. An empty tail returns the first number. The last row
    // has eight steps, the most that are accepted.
    const TailCase cases[] = {
        { 2, L"", 2 },
        { 2, L" + 3 * 4", 14 },
        { 2, L"*3+4", 10 },
        { 10, L" - 2 - 3", 5 },
        { 2, L" ^ 3 ^ 2", 64 },
        { 1, L" + 2 * 3 ^ 2 - 4 / 2", 17 },
        { -2, L" ^ 2 * 3", 12 },
        { 7, L" % 4 * 3", 9 },
        { 6, L"\t& 3 | 8", 10 },
        { 5, L" -2", 3 },
        { 5, L" * -2 + 1", -9 },
        { 1, L" + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1", 9 },
    };
    for (const TailCase& c : cases) {
        SShortTail steps;
        // The assertion stops the test, because the steps have no agreed content after a refused
        // tail.
        ASSERT_TRUE(ReadShortTail(c.tail, steps)) << std::wstring(c.tail);
        EXPECT_EQ(EvaluateShortTail(c.first, steps), c.expected) << std::wstring(c.tail);
    }
    // Texts that would not read with a number before them, and one step too many.
    for (const wchar_t* other : { L"2 + 1", L" + (1)", L" + 1.5", L" +", L" + 1 x", L".5", L" 3",
             L" + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1" }) {
        SShortTail steps;
        EXPECT_FALSE(ReadShortTail(other, steps)) << std::wstring(other);
    }
}

TEST(SimpleEvalTest, ReadDecimalReadsWholeNumbersAndFractionsAlike)
{
    struct Case {
        const wchar_t* text;
        double expected;
        std::size_t used;
    };
    // The used column counts the characters consumed. An "e" without digits is left unread, so
    // "12e" uses 2. A leading plus is accepted here, although the evaluator refuses it in front of
    // an expression.
    const Case cases[] = {
        { L"123", 123, 3 },
        { L"123 ", 123, 3 },
        { L"-45+", -45, 3 },
        { L"+7", 7, 2 },
        { L"12.5x", 12.5, 4 },
        { L"1e3", 1000, 3 },
        { L"12e", 12, 2 },
        { L"1234567890123456789", 1234567890123456789.0, 19 },
    };
    for (const Case& c : cases) {
        const wchar_t* cursor = c.text;
        double value = 0;
        EXPECT_TRUE(ReadDecimal(cursor, value)) << std::wstring(c.text);
        EXPECT_EQ(value, c.expected) << std::wstring(c.text);
        // The cursor is passed by reference and must stop just behind the number, so that the
        // caller can go on reading there.
        EXPECT_EQ(static_cast<std::size_t>(cursor - c.text), c.used) << std::wstring(c.text);
    }
}

} // namespace
} // namespace qor

namespace qor {
namespace {

// A whole number of up to 15 digits with an optional minus sign, and nothing else, reads as
// EvaluateDouble reads it.
TEST(SimpleEvalTest, ShortIntegersAreWholeWordsOfFifteenDigits)
{
    // The word is a std::wstring with its own length because one row holds a null character, which
    // a plain literal pointer would cut off.
    struct SCase {
        std::wstring word;
        bool whole;
    };
    const SCase cases[] = { { L"0", true }, { L"-0", true }, { L"7", true }, { L"-42", true },
        { L"123456789012345", true }, { L"-999999999999999", true }, { L"1234567890123456", false },
        { L"", false }, { L"-", false }, { L"--1", false }, { L"+1", false }, { L"1.0", false },
        { L"1 ", false }, { L" 1", false }, { L"12a", false }, { L"1e3", false }, { L"1+2", false },
        { L"0x10", false }, { std::wstring(L"1\0", 2), false } };
    for (const SCase& c : cases) {
        double value = 12345;
        EXPECT_EQ(IsShortInteger(c.word, value), c.whole) << ToUtf8(c.word);
        if (!c.whole)
            continue;
        double full = 0;
        ASSERT_TRUE(EvaluateDouble(c.word, full)) << ToUtf8(c.word);
        EXPECT_EQ(value, full) << ToUtf8(c.word);
        // The sign bit covers "-0", where comparing the values cannot show a lost minus.
        EXPECT_EQ(std::signbit(value), c.word.front() == L'-') << ToUtf8(c.word);
    }
}

} // namespace
} // namespace qor
