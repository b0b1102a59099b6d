/*
 * Expands a printf-like format with the words of a command line or with one given number.
 * FormatValue copies literal text, has ReadConversion parse what follows each percent sign, looks
 * the letter up in kConversionKinds and calls the emitter of that row, which appends to the output
 * or returns an error code. IsValidValueFormat runs the same parser and table without a value, so
 * a format can be checked beforehand by the same syntax. The functions share constant tables only;
 * the state of a run lives in local variables.
 */
#include "base/text/ValueFormatter.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

// Letters accepted as written, before folding. Each of them, once folded, needs a row in
// kConversionKinds, so a new letter has to be added in both places.
constexpr std::wstring_view kConversionLetters = L"nsSfFgGdDthHTxX%";

// One conversion as read from the format.
struct SConversion {
    // Holds at most a leading minus, digits, one dot and one length letter; ReadConversion lets
    // nothing else in.
    std::wstring spec; // between "%" and the letter, as written
    wchar_t letter = 0; // folded
};

// Where a consuming conversion takes its value from.
struct SArgument {
    const std::wstring* text = nullptr; // null for the given value
    double given = 0;
};

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Reads the conversion after a "%" at pos; pos ends after its letter. 0 or the code.
int ReadConversion(std::wstring_view format, std::size_t& pos, SConversion& conversion)
{
    // Callers reuse one conversion object for the whole format, so the spec of the previous
    // conversion has to go first.
    conversion.spec.clear();
    // A minus counts only directly after the percent sign. Further on it ends the loop below and
    // is refused as a conversion letter.
    if (pos < format.size() && format[pos] == L'-')
        conversion.spec += format[pos++];
    bool dot = false;
    bool length = false;
    for (;; ++pos) {
        // The format ended before a letter came, as in "50%"; a literal percent sign is written
        // "%%".
        if (pos >= format.size())
            return kLonelyPercent;
        const wchar_t c = format[pos];
        if (c == L'.') {
            if (dot)
                return kFormatDots;
            dot = true;
        } else if (c == L'l' || c == L'L') {
            if (length)
                return kFormatModifiers;
            length = true;
        } else if (!IsDigit(c)) {
            break;
        }
        conversion.spec += c;
    }
    const wchar_t c = format[pos];
    // Flags such as "+", "#" or "*" end up here and are refused, so printf never sees a "*" that
    // would make it fetch another argument.
    if (kConversionLetters.find(c) == std::wstring_view::npos)
        return kBadFormatCharacter;
    // Case carries meaning for three of the characters or is absent: "T" is a tab but "t" blanks,
    // and "X" prints upper-case hex digits. The others fold, so "%D" works like "%d".
    conversion.letter = (c == L'T' || c == L'X' || c == L'%') ? c : LowerChar(c);
    ++pos;
    return 0;
}

// The printf form of a conversion: the length letter is left out, since every
// value is passed as the plain int, unsigned, double or text its letter expects.
std::wstring PrintfFormat(const SConversion& conversion, wchar_t letter)
{
    // A spec of "-8.3l" with the letter f becomes "%-8.3f".
    std::wstring format = L"%";
    for (wchar_t c : conversion.spec)
        if (c != L'l' && c != L'L')
            format += c;
    format += letter;
    return format;
}

// A decimal of 0 leaves the dot in place. One character replaces another, so a width already
// applied by printf still holds.
void ReplaceFirstDot(std::wstring& text, wchar_t decimal)
{
    const std::size_t dot = text.find(L'.');
    if (dot != std::wstring::npos && decimal)
        text[dot] = decimal;
}

// A word is evaluated only when a numeric conversion asks for it; false means that it does not
// evaluate as a number.
bool NumericValue(const SArgument& argument, double& value)
{
    if (!argument.text) {
        value = argument.given;
        return true;
    }
    return EvaluateDouble(*argument.text, value);
}

// The width of a time conversion: 0 without one; false when the conversion is not an
// integer.
bool TimeWidth(const SConversion& conversion, long long& width)
{
    width = 0;
    if (conversion.spec.empty())
        return true;
    int value = 0;
    if (!EvaluateInteger(conversion.spec, value))
        return false;
    // The sign is dropped here because a leading minus only selects the short form in EmitTime.
    // Widening to long long first keeps the absolute value of the smallest int representable.
    width = std::llabs(static_cast<long long>(value));
    return true;
}

using Emitter = int (*)(const SConversion&, const SArgument&, std::wstring&, wchar_t);

int EmitPercent(const SConversion&, const SArgument&, std::wstring& out, wchar_t)
{
    out += L'%';
    return 0;
}

// "%t" is eight blanks and not a tab character; a width in the spec is accepted but has no effect.
int EmitBlanks(const SConversion&, const SArgument&, std::wstring& out, wchar_t)
{
    out.append(8, L' ');
    return 0;
}

int EmitTab(const SConversion&, const SArgument&, std::wstring& out, wchar_t)
{
    out += L'\t';
    return 0;
}

int EmitLineFeed(const SConversion&, const SArgument&, std::wstring& out, wchar_t)
{
    out += L'\n';
    return 0;
}

// A word is inserted as written, without evaluation or a change of its decimal sign. A precision
// cuts it: "%.3s" makes "abc" of "abcdef".
int EmitText(const SConversion& conversion, const SArgument& argument, std::wstring& out, wchar_t decimal)
{
    const std::wstring format = PrintfFormat(conversion, L's');
    if (argument.text) {
        out += FormatW(format.c_str(), argument.text->c_str());
    } else {
        // A given value has no text of its own: it shows as NUM would show it.
        std::wstring text = FormatW(L"%.20lg", argument.given);
        ReplaceFirstDot(text, decimal);
        // The number is already text at this point, so width and precision count characters:
        // "%.2s" of 2.5 gives "2.", not two decimals.
        out += FormatW(format.c_str(), text.c_str());
    }
    return 0;
}

int EmitInteger(const SConversion& conversion, const SArgument& argument, std::wstring& out, wchar_t)
{
    double value = 0;
    if (!NumericValue(argument, value))
        return kNonNumericArgument;
    const std::int32_t integer = SaturateToInt32(value);
    const std::wstring format = PrintfFormat(conversion, conversion.letter);
    // Hex conversions expect an unsigned argument, so the 32-bit pattern is passed on and -1
    // prints as "ffffffff".
    if (conversion.letter == L'd')
        out += FormatW(format.c_str(), static_cast<int>(integer));
    else
        out += FormatW(format.c_str(), static_cast<unsigned>(integer));
    return 0;
}

int EmitReal(const SConversion& conversion, const SArgument& argument, std::wstring& out, wchar_t decimal)
{
    double value = 0;
    if (!NumericValue(argument, value))
        return kNonNumericArgument;
    // With "%8.2f", 3.14159 and a decimal of "," this ends as "3,14" behind four blanks.
    std::wstring text = FormatW(PrintfFormat(conversion, conversion.letter).c_str(), value);
    ReplaceFirstDot(text, decimal);
    out += text;
    return 0;
}

// Takes the value as seconds and writes hours, minutes and seconds: 3725 becomes "1:02:05". A word
// that is not a number, an infinite or NaN value and a spec that gives no width all return the
// same code.
int EmitTime(const SConversion& conversion, const SArgument& argument, std::wstring& out, wchar_t decimal)
{
    double value = 0;
    long long width = 0;
    if (!NumericValue(argument, value) || !std::isfinite(value) || !TimeWidth(conversion, width))
        return kBadTimeFormatLength;
    const bool negative = value < 0;
    if (negative)
        value = -value;
    // A dot in the spec keeps the fraction. Without it the value is rounded before it is split, so
    // that 59.6 carries over to "0:01:00" and does not show 60 seconds.
    const bool withFraction = conversion.spec.find(L'.') != std::wstring::npos;
    if (!withFraction)
        value = std::trunc(value + 0.5);

    // fmod is exact, so the parts add up to the value; hours may exceed the int range.
    const double hours = std::trunc(value / 3600);
    double rest = std::fmod(value, 3600.0);
    // The rest is below 3600, so minutes and seconds fit an int and stay below 60.
    const int minutes = static_cast<int>(rest / 60);
    rest -= minutes * 60.0;
    const int seconds = static_cast<int>(rest);
    const double fraction = rest - seconds;

    std::wstring text;
    // A leading minus drops empty leading parts: 125 gives "2:05" and 5 gives "5". From one hour
    // on, the full form is used regardless.
    if (!conversion.spec.empty() && conversion.spec[0] == L'-' && hours == 0)
        text = minutes ? FormatW(L"%d:%02d", minutes, seconds) : FormatW(L"%d", seconds);
    else
        text = FormatW(L"%.0f:%02d:%02d", hours, minutes, seconds);
    const wchar_t* sign = negative ? L"-" : L"";
    // Milliseconds are cut off, not rounded: a fraction of 0.9999 gives 999, so there is never a
    // carry into the seconds already written.
    if (withFraction)
        text = FormatW(
            L"%s%s%c%03d", sign, text.c_str(), decimal ? decimal : L'.', static_cast<int>(fraction * 1000));
    else
        text = FormatW(L"%s%s", sign, text.c_str());
    // The width serves as minimum and maximum alike. For 125, "%10h" puts three blanks before
    // "0:02:05", while "%4h" keeps only "0:02". The minus is not passed on, so the short form is
    // aligned to the right as well.
    if (width > 0)
        text = FormatW(FormatW(L"%c%lld.%llds", L'%', width, width).c_str(), text.c_str());
    out += text;
    return 0;
}

// Ties a letter to its emitter and to the kind of value it takes. The kind is tested with &
// against the caller's allowedKinds, and 0 means that no argument is used up.
struct SConversionKind {
    wchar_t letter; // folded
    unsigned kind; // 0 for conversions without argument
    Emitter emit;
};

constexpr SConversionKind kConversionKinds[] = {
    { L'%', 0, EmitPercent },
    { L't', 0, EmitBlanks },
    { L'T', 0, EmitTab },
    { L'n', 0, EmitLineFeed },
    { L's', kValueFormatText, EmitText },
    { L'd', kValueFormatInteger, EmitInteger },
    { L'x', kValueFormatInteger, EmitInteger },
    { L'X', kValueFormatInteger, EmitInteger },
    { L'f', kValueFormatReal, EmitReal },
    { L'g', kValueFormatReal, EmitReal },
    { L'h', kValueFormatTime, EmitTime },
};

// The reference points into the constant table and stays valid. A letter without a row would be
// treated as "%" and print a percent sign.
const SConversionKind& FindConversionKind(wchar_t letter)
{
    for (const SConversionKind& row : kConversionKinds)
        if (row.letter == letter)
            return row;
    // ReadConversion admits only letters of the table.
    return kConversionKinds[0];
}

} // namespace

// "%d of %d%%" with the words 3 and 7 gives "3 of 7%". Surplus words are ignored, while a
// conversion without a word left is an error. On failure out keeps what was written up to that
// point.
bool FormatValue(std::span<const tARGV_EX> arguments, const wchar_t* format, std::wstring& out, int& code,
    bool useGivenValue, double givenValue, wchar_t decimal)
{
    // Cleared before anything is read, so out must be neither one of the argument texts nor the
    // string that format points into.
    out.clear();
    code = 0;
    if (!format) {
        code = kMissingFormat;
        return false;
    }
    const std::wstring_view text(format);
    // A given value counts as a single argument, so a second conversion that takes a value fails.
    const std::size_t available = useGivenValue ? 1 : arguments.size();
    std::size_t next = 0;
    std::size_t pos = 0;
    SConversion conversion;
    while (pos < text.size()) {
        const std::size_t percent = text.find(L'%', pos);
        if (percent == std::wstring_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, percent - pos));
        pos = percent + 1;
        code = ReadConversion(text, pos, conversion);
        if (code)
            return false;
        const SConversionKind& kind = FindConversionKind(conversion.letter);
        SArgument argument;
        // Only conversions that take a value advance next; "%%", "%n", "%t" and "%T" leave the
        // next word for a later conversion.
        if (kind.kind) {
            if (next >= available) {
                code = kFormatWithoutArguments;
                return false;
            }
            if (useGivenValue)
                argument.given = givenValue;
            else
                argument.text = &arguments[next].text;
            ++next;
        }
        code = kind.emit(conversion, argument, out, decimal);
        if (code)
            return false;
    }
    return true;
}

// The word list stays empty because the flag makes FormatValue take the number instead.
bool FormatGivenValue(double value, const wchar_t* format, std::wstring& out, int& code, wchar_t decimal)
{
    return FormatValue({}, format, out, code, true, value, decimal);
}

// Accepts a format with exactly one conversion that takes a value, of an allowed kind. With
// integers allowed, "%d%%" passes, while "100%%" (none) and "%d %d" (two) fail.
bool IsValidValueFormat(const wchar_t* format, unsigned allowedKinds)
{
    if (!format)
        return false;
    const std::wstring_view text(format);
    int taking = 0;
    SConversion conversion;
    for (std::size_t pos = text.find(L'%'); pos != std::wstring_view::npos; pos = text.find(L'%', pos)) {
        ++pos;
        // Leaves pos after the letter, so the search for the next percent sign does not take the
        // second half of "%%" for a new conversion.
        if (ReadConversion(text, pos, conversion))
            return false;
        const SConversionKind& kind = FindConversionKind(conversion.letter);
        if (!kind.kind)
            continue;
        long long width = 0;
        // A time spec is also evaluated here, since EmitTime would refuse a bad one only when a
        // value is formatted; the width itself is not needed.
        if (++taking > 1 || !(kind.kind & allowedKinds)
            || (kind.kind == kValueFormatTime && !TimeWidth(conversion, width)))
            return false;
    }
    return taking == 1;
}

} // namespace qor
