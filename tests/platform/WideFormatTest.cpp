/*
 * Checks printf-style formatting into strings, in a wide form, a va_list form and a narrow form,
 * along with the direct writers for integers and doubles. FormatW is compared with results written
 * out by hand, while the double writers are compared with what snprintf gives for "%.20g" over
 * many thousands of values. Those values come from generators with fixed seeds, so a failure
 * repeats on the next run.
 */
#include "platform/WideFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qor {
namespace {

// The formatted result is stored beside the expected one because variadic arguments of different
// types cannot be kept in a table.
struct Case {
    const wchar_t* format;
    std::wstring expected;
    std::wstring actual;
};

// Calls FormatW while the table is being built, so the later loop only compares. __VA_OPT__ drops
// the comma when there are no arguments: a row for "%%" calls FormatW(L"%%").
#define ROW(expected, format, ...)                                                                           \
    Case                                                                                                     \
    {                                                                                                        \
        format, expected, FormatW(format __VA_OPT__(, ) __VA_ARGS__)                                         \
    }

// The rows fix a Windows-style convention in which "%s" takes wide text and "%hs" or "%S" narrow
// text. Narrow bytes are read as UTF-8 in the "%S" row and as windows-1252 in the "%hs" row
// holding E9, and both give U+00E9. A null wide string prints as "(null)", and the zero flag pads
// text as well as numbers.
TEST(FormatW, ConversionTable)
{
    static_assert(sizeof(void*) == 8, "the %p rows assume 64-bit pointers");
    // Some rows depend on arithmetic. "%hd" of 70000 keeps 16 bits, 70000 - 65536 = 4464, and
    // "%hhd" of 300 keeps 8, 300 - 256 = 44. A "*" width of -4 means left-aligned in 4 columns.
    // "%.1g" of 100 uses the exponent form because its exponent 2 is not below the precision 1;
    // for the same reason 1e20 under "%.20lg" is "1e+20" while 1e15 is written in full. An unknown
    // conversion such as "%y" and a lone final "%" are copied unchanged.
    const Case cases[] = {
        // Wide and narrow texts and characters in the Windows-style wide printf convention.
        ROW(L"wide", L"%s", L"wide"),
        ROW(L"caf\u00E9", L"%ls", L"caf\u00E9"),
        ROW(L"caf\u00E9", L"%ws", L"caf\u00E9"),
        ROW(L"narrow", L"%hs", "narrow"),
        ROW(L"caf\u00E9", L"%S", "caf\xC3\xA9"),
        ROW(L"caf\u00E9", L"%hs", "caf\xE9"),
        ROW(L"[ab        ]", L"[%-10s]", L"ab"),
        ROW(L"[        ab]", L"[%10s]", L"ab"),
        ROW(L"[000ab]", L"[%05s]", L"ab"),
        ROW(L"ab", L"%.2s", L"abcdef"),
        ROW(L"[  abc]", L"[%5.3hs]", "abcdef"),
        ROW(L"(null)", L"%s", static_cast<const wchar_t*>(nullptr)),
        ROW(L"\u00E9", L"%c", L'\u00E9'),
        ROW(L"[  x]", L"[%3c]", L'x'),
        ROW(L"y", L"%hc", 'y'),
        ROW(L"\u20AC", L"%C", '\x80'),
        // Integers.
        ROW(L"-42", L"%d", -42),
        ROW(L"   42", L"%5d", 42),
        ROW(L"42   |", L"%-5d|", 42),
        ROW(L"-0042", L"%05d", -42),
        ROW(L"+5 5", L"%+d% d", 5, 5),
        ROW(L"    42", L"%*d", 6, 42),
        ROW(L"7   |", L"%*d|", -4, 7),
        ROW(L"007", L"%.3i", 7),
        ROW(L"4294967295", L"%u", 4294967295u),
        ROW(L"ff 0xff 10 FF", L"%x %#x %o %X", 255, 255, 8, 255),
        ROW(L"X0000BEEF", L"X%.08lX", 0xBEEFul),
        ROW(L"-9000000000", L"%I64d", -9000000000LL),
        ROW(L"18446744073709551615", L"%I64u", 18446744073709551615ULL),
        ROW(L"123456789a", L"%I64x", 0x123456789ALL),
        ROW(L"-9000000000 9000000000", L"%lld %llu", -9000000000LL, 9000000000ULL),
        ROW(L"4464 44", L"%hd %hhd", 70000, 300),
        ROW(L"-1", L"%ld", -1L),
        ROW(L"7", L"%zu", static_cast<std::size_t>(7)),
        ROW(L"12", L"%I32d", 12),
        ROW(L"0 -7 2147483647 -2147483648", L"%d %d %d %d", 0, -7, 2147483647, -2147483647 - 1),
        ROW(L"-9223372036854775808", L"%lld", -9223372036854775807LL - 1),
        // Floating point.
        ROW(L"0.1", L"%lg", 0.1),
        ROW(L"0.10000000000000000555", L"%.20lg", 0.1),
        // Whole numbers under "%.20lg" print as integers; -0, 10^15 and above, and short
        // precisions keep their printf forms.
        ROW(L"300000 -3 0 -0", L"%.20lg %.20lg %.20lg %.20lg", 300000.0, -3.0, 0.0, -0.0),
        ROW(L"999999999999999 -999999999999999", L"%.20lg %.20lg", 999999999999999.0, -999999999999999.0),
        ROW(L"1000000000000000 1e+20", L"%.20lg %.20lg", 1e15, 1e20),
        ROW(L"1e+02 100 2.5", L"%.1g %.16G %.20lg", 100.0, 100.0, 2.5),
        ROW(L"[   12]", L"[%5.20lg]", 12.0),
        ROW(L"inf nan", L"%.20lg %.20lg", HUGE_VAL, NAN),
        ROW(L" 3.14", L"%5.2f", 3.14159),
        ROW(L"2.50", L"%.*f", 2, 2.5),
        ROW(L"1.234568e+04", L"%e", 12345.678),
        ROW(L"1e-05 1E+20", L"%g %G", 1e-5, 1e20),
        ROW(L"0.5", L"%Lg", 0.5L),
        ROW(L"-3", L"%.0f", -2.75),
        // Pointers: upper-case hex of pointer width without a prefix.
        ROW(L"000000001234ABCD", L"%p", reinterpret_cast<void*>(std::uintptr_t { 0x1234ABCD })),
        ROW(L"0x0000000000000000", L"0x%p", static_cast<void*>(nullptr)),
        // Percent signs and malformed specifications.
        ROW(L"%", L"%%"),
        ROW(L"100% sure", L"%d%% sure", 100),
        ROW(L"a%yb", L"a%yb"),
        ROW(L"end%", L"end%"),
        ROW(L"", L""),
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected)
            << "format \"" << testing::PrintToString(std::wstring(c.format)) << "\"";
}

TEST(AppendDecimalW, AppendsWhatPercentLldPrints)
{
    struct DecimalCase {
        long long value;
        const wchar_t* expected;
    };
    // The values straddle changes in digit count and the 32-bit limits. The smallest values are
    // written as a subtraction because their positive counterpart does not fit the type, which is
    // also why a writer cannot simply negate them.
    const DecimalCase cases[] = {
        { 0, L"0" },
        { 7, L"7" },
        { 10, L"10" },
        { 99, L"99" },
        { 100, L"100" },
        { -1, L"-1" },
        { 3000003, L"3000003" },
        { 2147483647, L"2147483647" },
        { -2147483647 - 1, L"-2147483648" },
        { 4294967295LL, L"4294967295" },
        { 4294967296LL, L"4294967296" },
        { 1234567890123LL, L"1234567890123" },
        { 9223372036854775807LL, L"9223372036854775807" },
        { -9223372036854775807LL - 1, L"-9223372036854775808" },
    };
    for (const DecimalCase& c : cases) {
        // Text already in the string shows that the function appends instead of overwriting.
        std::wstring out = L"x=";
        AppendDecimalW(out, c.value);
        EXPECT_EQ(out, std::wstring(L"x=") + c.expected);
    }
}

// The number format without a format to read: the C library's "%.20g" for each value, the
// boundaries of its fixed and exponent forms, signed zeros, subnormals and non-finite values
// among them, and for a spread of random bit patterns.
TEST(AppendNumberW, AppendsWhatPercentPoint20lgPrints)
{
    // The three long literals near the end are the smallest subnormal, the smallest normal and the
    // largest finite double.
    std::vector<double> values = { 0.0, -0.0, 0.1, -2.5, 1e-4, 1e-5, 0.000123456, 1e19, 1e20, 1e21,
        99999999999999999999.0, 123456789.125, 2147483647.0, -2147483648.0, 4.9406564584124654e-324,
        2.2250738585072014e-308, 1.7976931348623157e308, HUGE_VAL, -HUGE_VAL, NAN, -NAN };
    // Whole numbers around the bound of those written digit by digit.
    for (const double whole :
        { 1.0, 7.0, 10.0, 123456.0, 999999999999999.0, 1e15, 1e15 + 1, 9007199254740992.0, 1e16 }) {
        values.push_back(whole);
        values.push_back(-whole);
        // Adding a half takes the value off the whole-number path. From 2^53 upwards doubles have
        // no halves, so there the sum rounds back to a whole number.
        values.push_back(whole + 0.5);
    }
    // The shifts and xors below would turn a zero state into zero forever, so the seed must not be
    // zero.
    std::uint64_t bits = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 20000; ++i) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        double value = 0;
        // Copying the raw bits reaches exponents over the whole range and can also produce NaN or
        // infinity.
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
        // Keeps the top 40 bits and divides by 2^10, giving multiples of 1/1024 below 2^30,
        // numbers of everyday size with short fractions.
        values.push_back(static_cast<double>(static_cast<std::int64_t>(bits >> 24)) / 1024.0);
    }
    // Fractions across the decimal exponents -4 to 19, with both neighbours of each power of ten
    // and of the half-way points of the last digits.
    for (int e = -4; e <= 19; ++e) {
        const double power = std::pow(10.0, e);
        // Rounding errors show up next to these points, so the closest double on either side is
        // tested too; the upper one is negated to cover the sign.
        for (const double v : { power, 0.5 * power, 2.5 * power, 9.5 * power }) {
            values.push_back(v);
            values.push_back(std::nextafter(v, 0.0));
            values.push_back(-std::nextafter(v, HUGE_VAL));
        }
    }
    for (int i = 0; i < 20000; ++i) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        // A random mantissa scaled to an exponent from 2^-11 to 2^64.
        const double unit = static_cast<double>(bits >> 11) / 9007199254740992.0;
        values.push_back(std::ldexp(1.0 + unit, static_cast<int>(bits % 76) - 11));
        // The shift leaves 53 bits, and dividing by 2^53 puts unit in the range from 0 up to but
        // not including 1. Without the added 1.0, the results can also lie well below the chosen
        // power of two.
        values.push_back(-std::ldexp(unit, static_cast<int>(bits % 70) - 6));
    }
    for (const double value : values) {
        // The longest output has a sign, 20 digits, a point and an exponent such as "e-308", 27
        // characters, so 64 leaves ample room.
        char narrow[64];
        std::snprintf(narrow, sizeof narrow, "%.20g", value);
        const std::wstring expected(narrow, narrow + std::strlen(narrow));
        std::wstring out = L"x=";
        AppendNumberW(out, value);
        // An assertion that stops at the first mismatch avoids thousands of messages when a common
        // path breaks. The appender, NumberW and FormatW with kNumberFormat must all agree, so a
        // change to one needs the others to follow.
        ASSERT_EQ(out, L"x=" + expected) << narrow;
        ASSERT_EQ(NumberW(value), expected) << narrow;
        ASSERT_EQ(FormatW(kNumberFormat, value), expected) << narrow;
    }
}

// The values a script's arithmetic gives, spread evenly over the decimal exponents of the
// range written with integer arithmetic (10^-3 up to 10^19) and just outside it.
TEST(AppendNumberW, AppendsWhatPercentPoint20lgPrintsForComputedValues)
{
    std::uint64_t bits = 0x2545F4914F6CDD1DULL;
    auto next = [&bits] {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        return bits;
    };
    std::vector<double> values;
    // Mixes whole and irrational results: i = 4 gives 2 + 2 = 4, while i = 2 gives 1 plus the root
    // of 2.
    for (int i = 0; i < 2000; ++i)
        values.push_back(i * 0.5 + std::sqrt(static_cast<double>(i)));
    for (int i = 0; i < 60000; ++i) {
        const double unit = static_cast<double>(next() >> 11) / 9007199254740992.0;
        // Draws an exponent from -3.5 up to 19.5. A power of ten with a uniform exponent gives
        // small and large magnitudes equal weight, which a uniform value would not.
        const double exponent = -3.5 + 23.0 * static_cast<double>(next() >> 11) / 9007199254740992.0;
        // The low bit of a third draw picks the sign. The factor from 0.5 to 1.5 stretches the
        // magnitudes to between roughly 1.6e-4 and 4.7e19, past both ends of the range.
        values.push_back((next() & 1 ? -1 : 1) * std::pow(10.0, exponent) * (0.5 + unit));
    }
    for (const double value : values) {
        char narrow[64];
        std::snprintf(narrow, sizeof narrow, "%.20g", value);
        std::wstring out = L"=";
        AppendNumberW(out, value);
        ASSERT_EQ(out, L"=" + std::wstring(narrow, narrow + std::strlen(narrow))) << narrow;
    }
}

// Guards against output cut off at a buffer size, with the length coming in turn from a long
// argument, a wide field and a high precision.
TEST(FormatW, LongOutputIsComplete)
{
    const std::wstring xs(3000, L'x');
    const std::wstring out = FormatW(L"<%s|%d>", xs.c_str(), 7);
    EXPECT_EQ(out, L"<" + xs + L"|7>");

    const std::wstring padded = FormatW(L"%2000d", 1234);
    ASSERT_EQ(padded.size(), 2000u);
    // Four digits at the end of a 2000-character field leave 1996 spaces before them.
    EXPECT_EQ(padded.find_first_not_of(L' '), 1996u);
    EXPECT_EQ(padded.substr(1996), L"1234");

    const std::wstring digits = FormatW(L"%.1500f", 1.0);
    // "1." and 1500 zeros make 1502 characters.
    ASSERT_EQ(digits.size(), 1502u);
    EXPECT_EQ(digits.substr(0, 2), L"1.");
    EXPECT_EQ(digits.find_first_not_of(L'0', 2), std::wstring::npos);
}

TEST(FormatW, ValistForm)
{
    // The caller starts and ends the argument list, and FormatWV only reads from it in between.
    auto viaList = [](const wchar_t* format, ...) {
        va_list args;
        va_start(args, format);
        std::wstring s = FormatWV(format, args);
        va_end(args);
        return s;
    };
    // 0.25 is exact in binary and lies halfway between 0.2 and 0.3, so rounding to the even digit
    // gives 0.2.
    EXPECT_EQ(viaList(L"%s=%d (%.1f)", L"n", 3, 0.25), L"n=3 (0.2)");
}

TEST(FormatA, NarrowPrintf)
{
    // Here "%s" takes narrow text, unlike in FormatW, so a format string cannot be moved from one
    // to the other unchanged.
    EXPECT_EQ(FormatA("%s=%d", "a", 1), "a=1");
    EXPECT_EQ(FormatA("%5.2f|%-3s|%x", 3.14159, "z", 255), " 3.14|z  |ff");
    const std::string long_(1000, 'q');
    EXPECT_EQ(FormatA("[%s]", long_.c_str()), "[" + long_ + "]");
    EXPECT_EQ(FormatA(""), "");
}

} // namespace
} // namespace qor
