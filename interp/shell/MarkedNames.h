// Names inside marked command text, as the interpreter's expansion and assignments read
// them: where a name ends, and which characters may name an item before a bracket.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/text/TextUtils.h"

namespace qor {

// Characters that end a name in marked text: the syntax characters of the language and the
// marker characters.
inline bool IsNameDelimiter(wchar_t c)
{
    // All of them are below 128: a table of those, made once at compile time.
    static constexpr std::array<bool, 128> kDelimiters = [] {
        std::array<bool, 128> table {};
        for (const wchar_t d : std::wstring_view(L" \t[]~%^()/$+-:?*._\\',;=`\"<>"))
            table[static_cast<std::size_t>(d)] = true;
        for (wchar_t m = 0; m < 128; ++m)
            if (IsMarkerChar(m))
                table[static_cast<std::size_t>(m)] = true;
        return table;
    }();
    return c >= 0 && c < 128 && kDelimiters[static_cast<std::size_t>(c)];
}

// The first delimiter at or after from, or npos.
inline std::size_t FindDelimiter(std::wstring_view text, std::size_t from = 0)
{
    for (std::size_t i = from; i < text.size(); ++i)
        if (IsNameDelimiter(text[i]))
            return i;
    return std::wstring_view::npos;
}

// The characters of an item name written right before a bracket (no underscore).
inline bool IsBracketNameChar(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'#';
}

} // namespace qor
