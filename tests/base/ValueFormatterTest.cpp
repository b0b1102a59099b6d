/*
 * Checks the formatting of texts and numbers by printf-like format strings, and the test that
 * accepts or refuses such a format beforehand. Three tables feed three functions: one takes its
 * values from a list of words, one from a single given double, and one only judges the format. The
 * first two report through a bool, an error code and the output text, and the loops demand that
 * the bool is true exactly when the code is 0.
 */
#include "base/text/ValueFormatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "platform/Text.h"

namespace qor {
namespace {

// Wraps texts as plain word arguments without reading them; "2+3*4" is evaluated by FormatValue,
// not here.
std::vector<tARGV_EX> Words(const std::vector<std::wstring>& texts)
{
    std::vector<tARGV_EX> words;
    for (const std::wstring& text : texts)
        words.push_back({ kPlainWord, text });
    return words;
}

struct FormatCase {
    const wchar_t* format;
    std::vector<std::wstring> arguments;
    // Goes into formatted reals and times but not into text arguments: with ',' the word 3.5 under
    // %s stays 3.5, while %f turns 1.5 into 1,500000.
    wchar_t decimal;
    const wchar_t* expected; // the text, or what was built before the fault
    int code;
};

// In the time rows 3725 seconds are 1 hour, 2 minutes and 5 seconds. "%-0h" drops leading parts
// that are zero, so 125 gives 2:05, and 59.5 rounds to 60 and carries into 1:00. A width pads or
// cuts: "%8h" puts a blank before the seven characters of 0:01:05, and "%3h" keeps just 1:0.
// "%5.1Lf" gives 2.2 because 2.25 is an exact tie and goes to the even digit.
const FormatCase kFormatCases[] = {
    // Literal text and the conversions without argument.
    { L"plain text", {}, L'.', L"plain text", 0 },
    { L"", {}, L'.', L"", 0 },
    { L"a%%b%tc%Td%ne", {}, L'.', L"a%b        c\td\ne", 0 },
    { L"%5%", {}, L'.', L"%", 0 },
    // Texts as they stand, with width and precision.
    { L"<%s>", { L"a b" }, L'.', L"<a b>", 0 },
    { L"%-5s|", { L"ab" }, L'.', L"ab   |", 0 },
    { L"%5s|", { L"ab" }, L'.', L"   ab|", 0 },
    { L"%.2s", { L"abcd" }, L'.', L"ab", 0 },
    { L"%S", { L"1+1" }, L'.', L"1+1", 0 },
    { L"%s", { L"3.5" }, L',', L"3.5", 0 },
    // Integers: truncated toward zero, saturated at the 32-bit range.
    { L"%d", { L"2.9" }, L'.', L"2", 0 },
    { L"%d", { L"-2.9" }, L'.', L"-2", 0 },
    { L"%x", { L"255" }, L'.', L"ff", 0 },
    { L"%X", { L"255" }, L'.', L"FF", 0 },
    { L"%x", { L"-1" }, L'.', L"ffffffff", 0 },
    { L"%D", { L"2+3*4" }, L'.', L"14", 0 },
    { L"%05d|%-4d|", { L"42", L"7" }, L'.', L"00042|7   |", 0 },
    { L"%ld", { L"7" }, L'.', L"7", 0 },
    { L"%d", { L"1e10" }, L'.', L"2147483647", 0 },
    { L"%d", { L"-1e10" }, L'.', L"-2147483648", 0 },
    { L"%d", { L"0/0" }, L'.', L"0", 0 },
    // Reals with the decimal character in place of the first ".".
    { L"%5.2f", { L"3.14159" }, L',', L" 3,14", 0 },
    { L"%f", { L"1.5" }, L',', L"1,500000", 0 },
    { L"%.3g", { L"3.14159" }, L',', L"3,14", 0 },
    { L"%g", { L"1e20" }, L',', L"1e+20", 0 },
    { L"%.20lg", { L"0.5" }, L'.', L"0.5", 0 },
    { L"%5.1Lf", { L"2.25" }, L'.', L"  2.2", 0 },
    { L"%F|%G", { L"0.25", L"0.25" }, L'.', L"0.250000|0.25", 0 },
    { L"x=%.1f;y=%.1f", { L"1", L"2" }, L';', L"x=1;0;y=2;0", 0 },
    // Time: whole seconds unless the conversion has a ".".
    { L"%h", { L"3725" }, L'.', L"1:02:05", 0 },
    { L"%H", { L"3725.5" }, L'.', L"1:02:06", 0 },
    { L"%h", { L"0" }, L'.', L"0:00:00", 0 },
    { L"%h", { L"-3725" }, L'.', L"-1:02:05", 0 },
    { L"%h", { L"90000" }, L'.', L"25:00:00", 0 },
    { L"%-0h", { L"125" }, L'.', L"2:05", 0 },
    { L"%-0h", { L"5" }, L'.', L"5", 0 },
    { L"%-0h", { L"59.5" }, L'.', L"1:00", 0 },
    { L"%-0h", { L"3725" }, L'.', L"1:02:05", 0 },
    { L"%-0h", { L"-125" }, L'.', L"-2:05", 0 },
    { L"%10.h", { L"3.25" }, L'.', L"0:00:03.25", 0 },
    { L"%0.h", { L"3725.5" }, L',', L"1:02:05,500", 0 },
    { L"%-0.h", { L"65.25" }, L'.', L"1:05.250", 0 },
    { L"%-0.h", { L"0.5" }, L'.', L"0.500", 0 },
    { L"%8h|", { L"65" }, L'.', L" 0:01:05|", 0 },
    { L"%-8h|", { L"65" }, L'.', L"    1:05|", 0 },
    { L"%3h", { L"3725" }, L'.', L"1:0", 0 },
    // Faults, with the text made before them.
    { L"%-h", { L"5" }, L'.', L"", 123 },
    { L"a%5.3h", { L"5" }, L'.', L"a", 123 },
    { L"%lh", { L"5" }, L'.', L"", 123 },
    { L"%h", { L"five" }, L'.', L"", 123 },
    { L"%h", { L"1/0" }, L'.', L"", 123 },
    { L"%d %d", { L"1" }, L'.', L"1 ", 121 },
    { L"%h %h", { L"1" }, L'.', L"0:00:01 ", 121 },
    { L"%s", {}, L'.', L"", 121 },
    { L"ab%q", { L"1" }, L'.', L"ab", 120 },
    { L"%N", {}, L'.', L"", 120 },
    { L"%5-d", { L"1" }, L'.', L"", 120 },
    { L"x%5", { L"1" }, L'.', L"x", 117 },
    { L"%", {}, L'.', L"", 117 },
    { L"%-", {}, L'.', L"", 117 },
    { L"%5.2.1f", { L"1" }, L'.', L"", 118 },
    { L"%llf", { L"1" }, L'.', L"", 119 },
    { L"%lLd", { L"1" }, L'.', L"", 119 },
    { L"<%d>", { L"abc" }, L'.', L"<", 442 },
    { L"%f", { L"9a" }, L'.', L"", 442 },
    { L"%x", { L"" }, L'.', L"", 442 },
    // printf's own flags and conversions are not part of the grammar.
    { L"%+d", { L"1" }, L'.', L"", 120 },
    { L"% d", { L"1" }, L'.', L"", 120 },
    { L"%#x", { L"1" }, L'.', L"", 120 },
    { L"%*d", { L"1" }, L'.', L"", 120 },
    { L"%p", { L"1" }, L'.', L"", 120 },
    { L"%c", { L"1" }, L'.', L"", 120 },
    { L"%e", { L"1" }, L'.', L"", 120 },
    { L"%i", { L"1" }, L'.', L"", 120 },
    { L"%I64d", { L"1" }, L'.', L"", 120 },
};

TEST(ValueFormatterTest, FormatsArgumentsByTheFormat)
{
    for (const FormatCase& c : kFormatCases) {
        const std::vector<tARGV_EX> arguments = Words(c.arguments);
        // Starting from a non-empty text shows whether the formatter replaces the output or
        // appends to it.
        std::wstring out = L"stale";
        // No row expects -1, so success has to write the 0 itself.
        int code = -1;
        const bool ok = FormatValue(arguments, c.format, out, code, false, 0.0, c.decimal);
        const std::string label = ToUtf8(c.format);
        EXPECT_EQ(code, c.code) << label;
        EXPECT_EQ(ok, c.code == 0) << label;
        EXPECT_EQ(out, c.expected) << label;
    }
}

TEST(ValueFormatterTest, NullFormatIsRefused)
{
    std::wstring out = L"stale";
    int code = -1;
    // Even a refusal clears the output: "stale" must be gone when the call returns with 116.
    EXPECT_FALSE(FormatValue({}, nullptr, out, code));
    EXPECT_EQ(code, 116);
    EXPECT_EQ(out, L"");
    // The message texts are matched letter by letter, so rewording one in the message table means
    // changing it here as well.
    EXPECT_STREQ(GetErrorMessageText(116), L"missing or empty format string");
    EXPECT_STREQ(GetErrorMessageText(121), L"format string without arguments");
    EXPECT_STREQ(GetErrorMessageText(442), L"supplying a non-numeric value for a numerical format");
}

struct GivenCase {
    const wchar_t* format;
    double value;
    wchar_t decimal;
    const wchar_t* expected;
    int code;
};

// 61.75 is one minute and 1.75 seconds, hence 0:01:01,750, and 48879 is BEEF in hexadecimal. In
// "%d;%d" the first conversion uses up the value, so the second fails with 121 after "1;" has been
// written.
const GivenCase kGivenCases[] = {
    { L"%.2f", 2.5, L'.', L"2.50", 0 },
    { L"%.0f ", 2.5, L'.', L"2 ", 0 }, // round half to even, as printf does
    { L"%.20lg ", 0.25, L',', L"0,25 ", 0 },
    { L"%d", -7.9, L'.', L"-7", 0 },
    { L"%X", 48879, L'.', L"BEEF", 0 },
    { L"%0.h", 61.75, L',', L"0:01:01,750", 0 },
    { L"%s", 2.5, L',', L"2,5", 0 },
    { L"[%6s]", 0.5, L'.', L"[   0.5]", 0 },
    { L"%d;%d", 1, L'.', L"1;", 121 },
    { L"%q", 1, L'.', L"", 120 },
};

TEST(ValueFormatterTest, GivenValueServesOneConversion)
{
    for (const GivenCase& c : kGivenCases) {
        std::wstring out;
        int code = -1;
        const bool ok = FormatGivenValue(c.value, c.format, out, code, c.decimal);
        const std::string label = ToUtf8(c.format);
        EXPECT_EQ(code, c.code) << label;
        EXPECT_EQ(ok, c.code == 0) << label;
        EXPECT_EQ(out, c.expected) << label;
    }
    // With the given value the arguments are not read.
    const std::vector<tARGV_EX> arguments = Words({ L"not a number", L"3" });
    std::wstring out;
    int code = -1;
    // The first word would give 442 if it were read as a number, so the 7 can come only from the
    // given value.
    EXPECT_TRUE(FormatValue(arguments, L"%d", out, code, true, 7.0, L'.'));
    EXPECT_EQ(out, L"7");
}

struct ValidityCase {
    const wchar_t* format;
    // The set of conversion kinds a format may use: "%d" passes for numbers but not for reals or
    // text, and with the empty set 0 it is refused.
    unsigned kinds;
    bool valid;
};

// Literal text, "%%", "%t", "%n" and "%T" do not count as conversions: "%t%n%T%d" holds one and
// passes, "%%" alone holds none and fails, "%d%f" fails with two. The whole string is judged, so a
// fault after a good conversion, as in "%d%q", still refuses it.
const ValidityCase kValidityCases[] = {
    { L"%.20lg", kValueFormatNumber, true },
    { L"%d", kValueFormatNumber, true },
    { L"%i", kValueFormatNumber, false },
    { L"%.0f ", kValueFormatReal, true },
    { L"%d", kValueFormatReal, false },
    { L"%d", kValueFormatText, false },
    { L"%s ", kValueFormatText, true },
    { L"%-12.12s", kValueFormatText, true },
    { L"%s", kValueFormatNumber, false },
    { L"%h", kValueFormatNumber, true },
    { L"%10.h", kValueFormatTime, true },
    { L"%-0h", kValueFormatTime, true },
    { L"%5.3h", kValueFormatTime, false },
    { L"%-h", kValueFormatTime, false },
    { L"%x", kValueFormatAnyKind, true },
    { L"%5.2f%%", kValueFormatNumber, true },
    { L"%t%n%T%d", kValueFormatNumber, true },
    { L"value %g units", kValueFormatAnyKind, true },
    { L"%s %s", kValueFormatText, false },
    { L"%d%f", kValueFormatNumber, false },
    { L"abc", kValueFormatAnyKind, false },
    { L"%%", kValueFormatAnyKind, false },
    { L"", kValueFormatAnyKind, false },
    { nullptr, kValueFormatAnyKind, false },
    { L"%+d", kValueFormatNumber, false },
    { L"%*d", kValueFormatNumber, false },
    { L"%p", kValueFormatAnyKind, false },
    { L"%ls", kValueFormatText, true },
    { L"%lls", kValueFormatText, false },
    { L"%5.2.f", kValueFormatReal, false },
    { L"%d%", kValueFormatNumber, false },
    { L"%d%q", kValueFormatNumber, false },
    { L"%d", 0, false },
};

TEST(ValueFormatterTest, ValidFormatsHoldOneConversionOfAnAllowedKind)
{
    // One row has a null format, which must not reach ToUtf8, so its label is the word "null".
    for (const ValidityCase& c : kValidityCases)
        EXPECT_EQ(IsValidValueFormat(c.format, c.kinds), c.valid) << (c.format ? ToUtf8(c.format) : "null");
}

} // namespace
} // namespace qor
