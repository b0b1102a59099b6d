/*
 * Converts between wide strings and the zero-terminated byte forms of DDE text, and shortens long
 * names for display. EncodeDdeText picks one of the two encoders by clipboard format. The decoders
 * take raw bytes and stop at the first zero or at the end, so data without a terminator is
 * accepted.
 */
#include "ipc/dde/DdeText.h"

#include "ipc/dde/DdeFormats.h"
#include "platform/Text.h"

namespace qor {

namespace {

constexpr std::size_t kMaxShownName = 200;

void AppendUnit(DdeBytes& out, std::uint32_t unit)
{
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

} // namespace

DdeBytes EncodeDdeAnsiText(std::wstring_view text)
{
    const std::string bytes = ToUtf8(text);
    DdeBytes out(bytes.begin(), bytes.end());
    out.push_back(0);
    return out;
}

DdeBytes EncodeDdeUnicodeText(std::wstring_view text)
{
    DdeBytes out;
    out.reserve(2 * text.size() + 2);
    for (wchar_t c : text) {
        auto cp = static_cast<std::uint32_t>(c);
        // A character above 0xFFFF takes two units: 0x1F600 less 0x10000 is 0xF600, whose upper
        // bits give 0xD83D and lower ten bits 0xDE00. Where wchar_t has 16 bits this branch is not
        // taken, and existing pairs pass through as they are.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            AppendUnit(out, 0xD800 + (cp >> 10));
            AppendUnit(out, 0xDC00 + (cp & 0x3FF));
        } else {
            AppendUnit(out, cp > 0x10FFFF ? 0xFFFD : cp);
        }
    }
    AppendUnit(out, 0);
    return out;
}

std::wstring DecodeDdeAnsiText(std::span<const std::uint8_t> data)
{
    std::size_t n = 0;
    while (n < data.size() && data[n] != 0)
        ++n;
    return FromUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), n));
}

std::wstring DecodeDdeUnicodeText(std::span<const std::uint8_t> data)
{
    std::wstring text;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const std::uint32_t unit = data[i] | (static_cast<std::uint32_t>(data[i + 1]) << 8);
        if (unit == 0)
            break;
        // A high surrogate joins the next unit only when that is a low one inside the data;
        // otherwise it becomes U+FFFD and the next unit is decoded on its own.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < data.size()) {
            const std::uint32_t low = data[i + 2] | (static_cast<std::uint32_t>(data[i + 3]) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                i += 2;
                continue;
            }
        }
        text.push_back(unit >= 0xD800 && unit < 0xE000 ? L'\xFFFD' : static_cast<wchar_t>(unit));
    }
    return text;
}

bool EncodeDdeText(std::uint16_t format, std::wstring_view text, DdeBytes& data)
{
    data.clear();
    if (format == CF_TEXT)
        data = EncodeDdeAnsiText(text);
    else if (format == CF_UNICODETEXT)
        data = EncodeDdeUnicodeText(text);
    else
        return false;
    return true;
}

std::wstring BoundedDdeName(std::wstring_view name)
{
    // A name of 200 characters comes back whole; one of 201 comes back as its first 200 and the
    // dots, 203 in all.
    if (name.size() <= kMaxShownName)
        return std::wstring(name);
    return std::wstring(name.substr(0, kMaxShownName)) + L"...";
}

} // namespace qor
