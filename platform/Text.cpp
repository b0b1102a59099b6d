/*
 * Converts between wide texts and UTF-8, UTF-16 and windows-1252 bytes through hand-written tables
 * and bit arithmetic. The decoders put one whole character into each wchar_t, so the code relies
 * on a 32-bit wchar_t. Malformed UTF input and characters without a target byte are replaced
 * rather than reported as errors, with U+FFFD or '?'. DecodeTextBytes ties the parts together: it
 * looks for a byte-order mark, cuts it off and hands the remaining bytes to the matching decoder.
 * The only shared state is constant tables.
 */
#include "platform/Text.h"

#include <array>
#include <cstdint>

namespace qor {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}
bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The caller must have replaced surrogates and values above U+10FFFF, as nothing is checked here.
// U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, giving E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 character at bytes[pos] and advances pos. An ill-formed sequence
// yields U+FFFD and consumes only its longest valid prefix (at least one byte), the
// replacement practice Unicode recommends; *valid tells which case it was.
char32_t DecodeUtf8At(std::string_view bytes, std::size_t& pos, bool* valid)
{
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // pos must lie inside bytes. The lead is consumed before it is judged, so even a bad byte
    // advances pos and the callers' loops end.
    const unsigned char lead = byteAt(pos++);
    *valid = true;
    if (lead < 0x80)
        return lead;

    int continuation;
    char32_t c;
    // The range of the first continuation byte excludes overlong forms, surrogates and
    // values above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 could only start overlong forms and F5..FF would exceed U+10FFFF; they and stray
    // continuation bytes fall through to the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        c = lead & 0x0F;
        // E0 80..9F would spell a value below 0x800, and ED A0..BF one in D800..DFFF.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        *valid = false;
        return kReplacement;
    }

    for (int i = 0; i < continuation; ++i) {
        if (pos >= bytes.size()) {
            *valid = false;
            return kReplacement;
        }
        // The offending byte is looked at but not consumed, so it starts the next character: E2 82
        // 41 decodes to U+FFFD and then 'A'.
        const unsigned char b = byteAt(pos);
        if (b < low || b > high) {
            *valid = false;
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
        ++pos;
        // Only the first continuation byte has a narrowed range; later ones may be any of 80..BF.
        low = 0x80;
        high = 0xBF;
    }
    return c;
}

// windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves undefined keep
// their own value so that every byte survives a round trip.
constexpr std::array<char16_t, 32> kCp1252High {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

wchar_t Cp1252ToWide(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return static_cast<wchar_t>(kCp1252High[b - 0x80]);
    // Outside 80..9F the code page agrees with Unicode's first 256 values.
    return static_cast<wchar_t>(b);
}

// The 1252 byte of c, or -1 when the code page has none.
int WideToCp1252(wchar_t wc)
{
    const auto c = static_cast<std::uint32_t>(wc);
    // U+0080..U+009F must go through the table: U+0081 is found there and gives 0x81, while U+0080
    // is absent and gives -1, because byte 0x80 means U+20AC.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] == c)
            return static_cast<int>(0x80 + i);
    return -1;
}

} // namespace

std::wstring FromUtf16(std::string_view bytes, bool bigEndian)
{
    std::wstring out;
    out.reserve(bytes.size() / 2);
    const std::size_t units = bytes.size() / 2; // a dangling odd byte is dropped
    const auto unitAt = [&](std::size_t i) -> char32_t {
        const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = unitAt(i);
        // The next unit is consumed only when it completes a pair. D83D DE00 becomes 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600, whereas D83D 0041 becomes U+FFFD followed by 'A'.
        if (IsHighSurrogate(u) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
            const char32_t lowUnit = unitAt(++i);
            out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (lowUnit - 0xDC00));
        } else if (IsSurrogate(u)) {
            out += static_cast<wchar_t>(kReplacement);
        } else {
            out += static_cast<wchar_t>(u);
        }
    }
    return out;
}

std::string ToUtf16LE(std::wstring_view text)
{
    std::string out;
    // Exact unless the text holds characters above U+FFFF, which take four bytes; the string then
    // grows.
    out.reserve(text.size() * 2);
    const auto appendUnit = [&](char32_t unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>((unit >> 8) & 0xFF);
    };
    for (const wchar_t wc : text) {
        auto c = static_cast<char32_t>(wc);
        if (IsSurrogate(c) || c > 0x10FFFF)
            c = kReplacement;
        if (c >= 0x10000) {
            // Taking off 0x10000 leaves 20 bits, ten for each half: U+1F600 leaves 0xF600, which
            // splits into 0x3D and 0x200 and is written as D83D DE00.
            c -= 0x10000;
            appendUnit(0xD800 + (c >> 10));
            appendUnit(0xDC00 + (c & 0x3FF));
        } else {
            appendUnit(c);
        }
    }
    return out;
}

std::wstring FromUtf16LE(std::string_view bytes)
{
    return FromUtf16(bytes, false);
}

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        // The bounds test comes first, so a high surrogate at the very end of the text is not
        // paired with anything and is replaced below.
        if (IsHighSurrogate(c) && i + 1 < text.size()
            && IsLowSurrogate(static_cast<std::uint32_t>(text[i + 1]))) {
            // A pair that came in from UTF-16 unmerged still names one character.
            const auto lowUnit = static_cast<std::uint32_t>(text[++i]);
            AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (lowUnit - 0xDC00));
        } else if (IsSurrogate(c) || c > 0x10FFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

// A leading byte-order mark is not skipped here but decodes to U+FEFF; DecodeTextBytes removes it
// beforehand.
std::wstring FromUtf8(std::string_view bytes)
{
    std::wstring out;
    // An upper bound, since each decoded character uses up at least one byte.
    out.reserve(bytes.size());
    std::size_t pos = 0;
    bool valid;
    while (pos < bytes.size())
        out += static_cast<wchar_t>(DecodeUtf8At(bytes, pos, &valid));
    return out;
}

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t pos = 0;
    bool valid = true;
    // Stops at the first ill-formed sequence; empty input counts as valid.
    while (pos < bytes.size() && valid)
        DecodeUtf8At(bytes, pos, &valid);
    return valid;
}

std::wstring FromCp1252(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    // The cast matters where char is signed: 0x80 would otherwise arrive as a negative number.
    for (char b : bytes)
        out += Cp1252ToWide(static_cast<unsigned char>(b));
    return out;
}

std::string ToCp1252(std::wstring_view text, bool* lossless)
{
    std::string out;
    out.reserve(text.size());
    bool all = true;
    for (wchar_t c : text) {
        const int b = WideToCp1252(c);
        if (b < 0) {
            all = false;
            // One byte is written per element in either case, so positions in the result match
            // those in text.
            out += '?';
        } else {
            out += static_cast<char>(b);
        }
    }
    if (lossless)
        *lossless = all;
    return out;
}

// Uses the same look-up as ToCp1252, so true here means that ToCp1252 reports a lossless result.
// An empty text fits.
bool FitsCp1252(std::wstring_view text)
{
    for (wchar_t c : text)
        if (WideToCp1252(c) < 0)
            return false;
    return true;
}

ByteOrderMark DetectByteOrderMark(std::string_view bytes, std::size_t* length)
{
    // substr shortens itself to the bytes present. The marks containing zero bytes are given with
    // an explicit length, as a plain literal would end at its first zero.
    const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    ByteOrderMark bom = ByteOrderMark::None;
    // Stays 0 when no mark is found, so a caller can cut off this many bytes in every case.
    std::size_t n = 0;
    // The order matters: FF FE 00 00 is UTF-32LE before it is UTF-16LE.
    if (bytes.size() > 2 && starts(kUtf8Bom)) {
        bom = ByteOrderMark::Utf8;
        n = 3;
    } else if (bytes.size() > 3 && starts(std::string_view("\xFF\xFE\x00\x00", 4))) {
        bom = ByteOrderMark::Utf32LE;
        n = 4;
    } else if (bytes.size() > 3 && starts(std::string_view("\x00\x00\xFE\xFF", 4))) {
        bom = ByteOrderMark::Utf32BE;
        n = 4;
    } else if (bytes.size() >= 2 && starts("\xFF\xFE")) {
        bom = ByteOrderMark::Utf16LE;
        n = 2;
    } else if (bytes.size() >= 2 && starts("\xFE\xFF")) {
        bom = ByteOrderMark::Utf16BE;
        n = 2;
    }
    if (length)
        *length = n;
    return bom;
}

std::optional<std::wstring> DecodeTextBytes(std::string_view bytes)
{
    std::size_t markLength = 0;
    switch (DetectByteOrderMark(bytes, &markLength)) {
    case ByteOrderMark::Utf8:
        return FromUtf8(bytes.substr(markLength));
    case ByteOrderMark::Utf16LE:
        return FromUtf16(bytes.substr(markLength), false);
    case ByteOrderMark::Utf16BE:
        return FromUtf16(bytes.substr(markLength), true);
    case ByteOrderMark::Utf32LE:
    case ByteOrderMark::Utf32BE:
        // Kept apart from an empty file, which yields an empty text.
        return std::nullopt;
    case ByteOrderMark::None:
        break;
    }
    // Unmarked UTF-8 is not recognised: the bytes C3 A9 become the two characters U+00C3 and
    // U+00A9.
    return FromCp1252(bytes);
}

std::wstring DecodeText(std::string_view bytes)
{
    // Here an unsupported mark and an empty file look alike; callers that must tell them apart
    // need DecodeTextBytes.
    return DecodeTextBytes(bytes).value_or(std::wstring());
}

} // namespace qor
