#include "platform/WideFormat.h"

#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <locale.h>
#include <string_view>
#include <sys/types.h>

namespace qor {

namespace {

// Widths and precisions beyond this are clamped, so that a format taken from a script
// cannot ask for gigabytes of padding.
constexpr int kMaxField = 1 << 20;

// Numbers are printed in the "C" locale whatever the process locale is (Qt installs the
// user's), so that the decimal point is always '.'.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

class CLocaleScope {
public:
    CLocaleScope()
        : m_previous(CLocale() ? uselocale(CLocale()) : nullptr)
    {
    }
    ~CLocaleScope()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous;
};

enum class Length {
    None,
    Char,
    Short,
    Long,
    LongLong,
    LongDouble,
    IntMax,
    Size,
    PtrDiff,
    Wide,
    I64,
    I32,
    IPtr
};

// One conversion with '*' already resolved.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    wchar_t conversion = 0;

    bool LeftAligned() const { return flags.find('-') != std::string::npos; }
    bool ZeroPadded() const { return flags.find('0') != std::string::npos; }
    bool NarrowText() const
    {
        // Windows-style wide printf conventions: plain %s/%c are wide, %S/%C narrow; 'h'
        // forces narrow, 'l'/'w' force wide.
        if (length == Length::Short)
            return true;
        if (length == Length::Long || length == Length::Wide)
            return false;
        return conversion == L'S' || conversion == L'C';
    }
};

int Clamp(long long v)
{
    return v > kMaxField ? kMaxField : static_cast<int>(v);
}

// Reads a decimal number at format[pos], advancing pos.
int ReadNumber(const wchar_t* format, std::size_t& pos)
{
    long long v = 0;
    while (format[pos] >= L'0' && format[pos] <= L'9') {
        if (v <= kMaxField)
            v = v * 10 + (format[pos] - L'0');
        ++pos;
    }
    return Clamp(v);
}

Length ReadLength(const wchar_t* format, std::size_t& pos)
{
    const std::wstring_view rest(format + pos);
    struct Row {
        std::wstring_view text;
        Length length;
    };
    // Longer prefixes first.
    static constexpr Row kRows[] = {
        { L"I64", Length::I64 },
        { L"I32", Length::I32 },
        { L"hh", Length::Char },
        { L"ll", Length::LongLong },
        { L"h", Length::Short },
        { L"l", Length::Long },
        { L"L", Length::LongDouble },
        { L"q", Length::LongLong },
        { L"j", Length::IntMax },
        { L"z", Length::Size },
        { L"t", Length::PtrDiff },
        { L"w", Length::Wide },
        { L"I", Length::IPtr },
    };
    for (const Row& row : kRows) {
        if (rest.starts_with(row.text)) {
            pos += row.text.size();
            return row.length;
        }
    }
    return Length::None;
}

std::string NarrowSpec(const Spec& spec, const char* lengthModifier)
{
    std::string s(1, '%');
    s += spec.flags;
    if (spec.width >= 0)
        s += std::to_string(spec.width);
    if (spec.precision >= 0) {
        s += '.';
        s += std::to_string(spec.precision);
    }
    s += lengthModifier;
    s += static_cast<char>(spec.conversion);
    return s;
}

// Formats one value with the narrow printf (numbers only produce ASCII) and widens it.
template <class T> void AppendNumber(std::wstring& out, const Spec& spec, const char* lengthModifier, T value)
{
    const std::string fmt = NarrowSpec(spec, lengthModifier);
    char small[128];
    int n = std::snprintf(small, sizeof small, fmt.c_str(), value);
    if (n < 0)
        return;
    std::string big;
    const char* text = small;
    if (static_cast<std::size_t>(n) >= sizeof small) {
        big.resize(static_cast<std::size_t>(n) + 1);
        n = std::snprintf(big.data(), big.size(), fmt.c_str(), value);
        if (n < 0)
            return;
        text = big.c_str();
    }
    for (int i = 0; i < n; ++i)
        out += static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
}

// "00" to "99": two digits per division.
constexpr std::array<wchar_t, 200> kDigitPairs = [] {
    std::array<wchar_t, 200> pairs {};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<wchar_t>(L'0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<wchar_t>(L'0' + i % 10);
    }
    return pairs;
}();

// Appends v in decimal, as "%lld" prints it. Every integer result of the interpreter comes
// through here: values that fit 32 bits are converted in 32-bit arithmetic, two digits at a
// time.
void AppendDecimal(std::wstring& out, long long v)
{
    wchar_t digits[24];
    wchar_t* end = digits + std::size(digits);
    wchar_t* p = end;
    // Negated in unsigned arithmetic so that LLONG_MIN needs no special case.
    unsigned long long u
        = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    while (u > 0xFFFFFFFFULL) {
        *--p = static_cast<wchar_t>(L'0' + u % 10);
        u /= 10;
    }
    auto w = static_cast<std::uint32_t>(u);
    while (w >= 100) {
        const std::uint32_t pair = 2 * (w % 100);
        w /= 100;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    }
    if (w >= 10) {
        *--p = kDigitPairs[2 * w + 1];
        *--p = kDigitPairs[2 * w];
    } else {
        *--p = static_cast<wchar_t>(L'0' + w);
    }
    if (v < 0)
        *--p = L'-';
    out.append(p, static_cast<std::size_t>(end - p));
}

// Pads text to the field width: spaces, or zeros with the '0' flag (texts too, in the
// Windows-style convention), on the left unless '-' is given.
void AppendPadded(std::wstring& out, const Spec& spec, std::wstring_view text)
{
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    const std::size_t padding = width > text.size() ? width - text.size() : 0;
    if (spec.LeftAligned()) {
        out += text;
        out.append(padding, L' ');
    } else {
        out.append(padding, spec.ZeroPadded() ? L'0' : L' ');
        out += text;
    }
}

// Narrow texts handed to a wide format come from the program's byte strings: UTF-8 when
// they are valid UTF-8, else windows-1252 bytes (what older script files and data hold).
std::wstring WidenNarrow(std::string_view bytes)
{
    return IsValidUtf8(bytes) ? FromUtf8(bytes) : FromCp1252(bytes);
}

void AppendSigned(std::wstring& out, const Spec& spec, va_list& args)
{
    long long v;
    switch (spec.length) {
    case Length::Char:
        v = static_cast<signed char>(va_arg(args, int));
        break;
    case Length::Short:
        v = static_cast<short>(va_arg(args, int));
        break;
    case Length::Long:
        v = va_arg(args, long);
        break;
    case Length::LongLong:
    case Length::LongDouble:
    case Length::I64:
        v = va_arg(args, long long);
        break;
    case Length::IntMax:
        v = va_arg(args, std::intmax_t);
        break;
    case Length::Size:
        v = va_arg(args, ssize_t);
        break;
    case Length::PtrDiff:
    case Length::IPtr:
        v = va_arg(args, std::ptrdiff_t);
        break;
    default:
        v = va_arg(args, int);
        break;
    }
    // The plain conversion, by far the most frequent, needs no printf.
    if (spec.flags.empty() && spec.width < 0 && spec.precision < 0) {
        AppendDecimal(out, v);
        return;
    }
    AppendNumber(out, spec, "ll", v);
}

void AppendUnsigned(std::wstring& out, const Spec& spec, va_list& args)
{
    unsigned long long v;
    switch (spec.length) {
    case Length::Char:
        v = static_cast<unsigned char>(va_arg(args, unsigned));
        break;
    case Length::Short:
        v = static_cast<unsigned short>(va_arg(args, unsigned));
        break;
    case Length::Long:
        v = va_arg(args, unsigned long);
        break;
    case Length::LongLong:
    case Length::LongDouble:
    case Length::I64:
        v = va_arg(args, unsigned long long);
        break;
    case Length::IntMax:
        v = va_arg(args, std::uintmax_t);
        break;
    case Length::Size:
    case Length::IPtr:
        v = va_arg(args, std::size_t);
        break;
    case Length::PtrDiff:
        v = static_cast<std::size_t>(va_arg(args, std::ptrdiff_t));
        break;
    default:
        v = va_arg(args, unsigned);
        break;
    }
    AppendNumber(out, spec, "ll", v);
}

void AppendFloating(std::wstring& out, const Spec& spec, va_list& args)
{
    if (spec.length == Length::LongDouble) {
        AppendNumber(out, spec, "L", va_arg(args, long double));
        return;
    }
    const double v = va_arg(args, double);
    // A whole number below 10^15 under a plain "%.<16 or more>g" prints as its integer
    // digits (no exponent, point or trailing zeros), so printf can be skipped; -0 keeps it.
    if ((spec.conversion == L'g' || spec.conversion == L'G') && spec.flags.empty() && spec.width < 0
        && spec.precision >= 16 && std::fabs(v) < 1e15 && v == std::trunc(v)
        && !(v == 0 && std::signbit(v))) {
        AppendDecimal(out, static_cast<long long>(v));
        return;
    }
    AppendNumber(out, spec, "", v);
}

void AppendPointer(std::wstring& out, const Spec& spec, va_list& args)
{
    auto v = reinterpret_cast<std::uintptr_t>(va_arg(args, void*));
    constexpr int kDigits = 2 * sizeof(void*);
    wchar_t digits[kDigits];
    for (int i = kDigits - 1; i >= 0; --i, v >>= 4)
        digits[i] = L"0123456789ABCDEF"[v & 0xF];
    Spec field = spec;
    field.flags.clear();
    if (spec.LeftAligned())
        field.flags.push_back('-');
    AppendPadded(out, field, std::wstring_view(digits, kDigits));
}

void AppendCharacter(std::wstring& out, const Spec& spec, va_list& args)
{
    wchar_t c;
    if (spec.NarrowText()) {
        const char b = static_cast<char>(va_arg(args, int));
        c = FromCp1252(std::string_view(&b, 1))[0];
    } else {
        c = static_cast<wchar_t>(va_arg(args, wint_t));
    }
    AppendPadded(out, spec, std::wstring_view(&c, 1));
}

void AppendText(std::wstring& out, const Spec& spec, va_list& args)
{
    std::wstring text;
    if (spec.NarrowText()) {
        const char* s = va_arg(args, const char*);
        text = s ? WidenNarrow(s) : L"(null)";
    } else {
        const wchar_t* s = va_arg(args, const wchar_t*);
        if (s && spec.precision >= 0)
            text.assign(s, wcsnlen(s, static_cast<std::size_t>(spec.precision)));
        else
            text = s ? s : L"(null)";
    }
    if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision))
        text.resize(static_cast<std::size_t>(spec.precision));
    AppendPadded(out, spec, text);
}

// Parses the conversion after a '%' at format[pos] and appends its output; pos ends
// after it. Returns false for an unknown or unfinished conversion, which the caller
// then copies as it stands.
bool AppendConversion(std::wstring& out, const wchar_t* format, std::size_t& pos, va_list& args)
{
    Spec spec;
    while (format[pos] && std::wstring_view(L"-+ #0").find(format[pos]) != std::wstring_view::npos)
        spec.flags += static_cast<char>(format[pos++]);

    if (format[pos] == L'*') {
        ++pos;
        const int w = va_arg(args, int);
        if (w < 0) {
            spec.flags += '-';
            spec.width = Clamp(-static_cast<long long>(w));
        } else {
            spec.width = Clamp(w);
        }
    } else {
        spec.width = format[pos] >= L'0' && format[pos] <= L'9' ? ReadNumber(format, pos) : -1;
    }

    if (format[pos] == L'.') {
        ++pos;
        if (format[pos] == L'*') {
            ++pos;
            const int p = va_arg(args, int);
            spec.precision = p < 0 ? -1 : Clamp(p);
        } else {
            spec.precision = ReadNumber(format, pos);
        }
    }

    spec.length = ReadLength(format, pos);
    spec.conversion = format[pos];
    if (!spec.conversion)
        return false;
    ++pos;

    switch (spec.conversion) {
    case L'd':
    case L'i':
        AppendSigned(out, spec, args);
        return true;
    case L'u':
    case L'o':
    case L'x':
    case L'X':
        AppendUnsigned(out, spec, args);
        return true;
    case L'e':
    case L'E':
    case L'f':
    case L'F':
    case L'g':
    case L'G':
    case L'a':
    case L'A':
        AppendFloating(out, spec, args);
        return true;
    case L'c':
    case L'C':
        AppendCharacter(out, spec, args);
        return true;
    case L's':
    case L'S':
        AppendText(out, spec, args);
        return true;
    case L'p':
        AppendPointer(out, spec, args);
        return true;
    case L'n':
        va_arg(args, void*);
        return true; // writing through it is refused
    case L'%':
        out += L'%';
        return true;
    default:
        return false;
    }
}

} // namespace

std::wstring FormatWV(const wchar_t* format, va_list args)
{
    std::wstring out;
    if (!format)
        return out;
    // The program's number format, most texts' only conversion: made without reading it.
    if (std::wcscmp(format, kNumberFormat) == 0) {
        va_list ap;
        va_copy(ap, args);
        AppendNumberW(out, va_arg(ap, double));
        va_end(ap);
        return out;
    }
    CLocaleScope cLocale;
    va_list ap;
    va_copy(ap, args);
    std::size_t pos = 0;
    while (format[pos]) {
        if (format[pos] != L'%') {
            out += format[pos++];
            continue;
        }
        const std::size_t start = pos++;
        if (!AppendConversion(out, format, pos, ap))
            out.append(format + start, pos - start);
    }
    va_end(ap);
    return out;
}

void AppendDecimalW(std::wstring& out, long long value)
{
    AppendDecimal(out, value);
}

namespace {

// The ten decimal digits of value (below 10^10), leading zeros included, two at a time.
[[gnu::always_inline]] inline void WriteTenDigits(wchar_t* text, std::uint64_t value)
{
    // "00" to "99" as two wide characters in one 64-bit word, stored with one copy.
    static constexpr auto kPairs = [] {
        std::array<std::array<wchar_t, 2>, 100> pairs {};
        for (int i = 0; i < 100; ++i)
            pairs[static_cast<std::size_t>(i)]
                = { static_cast<wchar_t>(L'0' + i / 10), static_cast<wchar_t>(L'0' + i % 10) };
        return pairs;
    }();
    auto pair
        = [](wchar_t* at, std::uint32_t two) { std::memcpy(at, kPairs[two].data(), sizeof kPairs[two]); };
    // Two digits, then eight as two fours, in 32-bit arithmetic.
    pair(text, static_cast<std::uint32_t>(value / 100000000));
    const auto eight = static_cast<std::uint32_t>(value % 100000000);
    const std::uint32_t upper = eight / 10000;
    const std::uint32_t lower = eight % 10000;
    pair(text + 2, upper / 100);
    pair(text + 4, upper % 100);
    pair(text + 6, lower / 100);
    pair(text + 8, lower % 100);
}

// "%.20g" of a finite value from 10^-3 up to below 10^19 written from its exact binary value
// with integer arithmetic, as printf writes it (the digits rounded half to even, trailing
// zeros and a bare point dropped); false, with nothing written, for any other value.
bool AppendTwentyDigits(std::wstring& out, double value)
{
    if (!(std::fabs(value) >= 1e-3 && std::fabs(value) < 1e19))
        return false;
    using Wide = unsigned __int128;
    // 10^0 ... 10^22, exact.
    static constexpr auto kPowers = [] {
        std::array<Wide, 23> powers {};
        powers[0] = 1;
        for (std::size_t k = 1; k < powers.size(); ++k)
            powers[k] = powers[k - 1] * 10;
        return powers;
    }();
    // |value| == mantissa * 2^binaryExponent (a normal number in this range).
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t mantissa = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int binaryExponent = biased - 1075;
    // The decimal exponent d, 10^d <= |value| < 10^(d+1): |value| lies in [2^(b+52), 2^(b+53)),
    // so the estimate below is d or d - 1; the loop checks it exactly.
    // floor(e * log10(2)) for the e of this range, as 78913 / 2^18 approximates log10(2).
    int decimal = ((binaryExponent + 52) * 78913) >> 18;
    const Wide lowest = kPowers[19]; // 20 digits lie in [10^19, 10^20)
    const Wide highest = kPowers[20];
    Wide digits = 0;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 3 || decimal < -3 || decimal > 18)
            return false;
        // digits = |value| * 10^(19 - d), rounded half to even; below 2^126 for d >= -3.
        const Wide scaled = Wide(mantissa) * kPowers[static_cast<std::size_t>(19 - decimal)];
        Wide whole = scaled;
        bool roundUp = false;
        if (binaryExponent >= 0) {
            whole <<= binaryExponent;
        } else {
            const int shift = -binaryExponent;
            if (shift >= 127)
                return false;
            whole = scaled >> shift;
            const Wide rest = scaled - (whole << shift);
            const Wide half = Wide(1) << (shift - 1);
            roundUp = rest > half || (rest == half && (whole & 1) != 0);
        }
        if (whole < lowest) {
            --decimal;
            continue;
        }
        if (whole >= highest) {
            ++decimal;
            continue;
        }
        digits = whole + (roundUp ? 1 : 0);
        if (digits == highest) {
            digits = lowest;
            if (++decimal > 18)
                return false;
        }
        break;
    }
    // The 20 digits as two halves of 10 below 10^10 each, from the 64-bit halves of the
    // number (the upper one below 8): 2^64 = 1844674407 * 10^10 + 3709551616.
    constexpr std::uint64_t kTenTo10 = 10000000000ULL;
    const auto upperBits = static_cast<std::uint64_t>(digits >> 64);
    const auto lowerBits = static_cast<std::uint64_t>(digits);
    const std::uint64_t carry = lowerBits % kTenTo10 + upperBits * 3709551616ULL;
    const std::uint64_t high = upperBits * 1844674407ULL + lowerBits / kTenTo10 + carry / kTenTo10;
    const std::uint64_t low = carry % kTenTo10;
    // Sign, at most 19 whole digits or "0." and 2 zeros, a point and the digits, written in
    // place here and appended at once; trailing zeros of the fraction are left out.
    wchar_t shown[48];
    wchar_t* at = shown;
    if (value < 0)
        *at++ = L'-';
    auto writeDigits = [&](wchar_t* digitsAt) {
        WriteTenDigits(digitsAt, high);
        WriteTenDigits(digitsAt + 10, low);
        int used = 20;
        while (used > 1 && digitsAt[used - 1] == L'0')
            --used;
        return used;
    };
    const wchar_t* end = nullptr;
    if (decimal >= 0) {
        // The digits one place to the right; the whole digits then move into that place and
        // the point follows them.
        const int whole = decimal + 1;
        wchar_t* const digitsAt = at + 1;
        const int used = writeDigits(digitsAt);
        for (int k = 0; k < whole; ++k)
            at[k] = digitsAt[k];
        if (used > whole) {
            at[whole] = L'.';
            end = digitsAt + used;
        } else {
            end = at + whole;
        }
    } else {
        *at++ = L'0';
        *at++ = L'.';
        at = std::fill_n(at, -1 - decimal, L'0');
        end = at + writeDigits(at);
    }
    out.append(shown, static_cast<std::size_t>(end - shown));
    return true;
}

} // namespace

void AppendNumberW(std::wstring& out, double value)
{
    // std::to_chars in the general format with a precision writes what printf's "%.*g" writes
    // in the "C" locale, "inf" and "nan" included.
    // A whole number below 10^15 has at most 15 digits and is written as such ("-0" keeps its
    // sign through the general path).
    if (value > -1e15 && value < 1e15 && value == static_cast<double>(static_cast<long long>(value))
        && (value != 0 || !std::signbit(value))) {
        AppendDecimal(out, static_cast<long long>(value));
        return;
    }
    if (AppendTwentyDigits(out, value))
        return;
    char text[64];
    const std::to_chars_result written
        = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 20);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(written.ptr - text));
    std::copy(static_cast<const char*>(text), static_cast<const char*>(written.ptr),
        out.begin() + static_cast<std::ptrdiff_t>(at));
}

std::wstring NumberW(double value)
{
    std::wstring out;
    AppendNumberW(out, value);
    return out;
}

std::wstring DecimalW(long long value)
{
    std::wstring out;
    AppendDecimal(out, value);
    return out;
}

std::wstring FormatW(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring out = FormatWV(format, args);
    va_end(args);
    return out;
}

std::string FormatA(const char* format, ...)
{
    if (!format)
        return {};
    CLocaleScope cLocale;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

} // namespace qor
