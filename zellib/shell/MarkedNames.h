// Names inside marked command text, as the interpreter's expansion and assignments read
// them: where a name ends, and which characters may name an item before a bracket.
#pragma once

#include <cwchar>
#include <string_view>

#include "zellib/base/TextUtils.h"

namespace qor {

// Characters that end a name in marked text: the syntax characters of the language and the
// marker characters.
inline bool IsNameDelimiter(wchar_t c)
{
    static constexpr wchar_t kDelimiters[] = L" \t[]~%^()/$+-:?*._\\',;=`\"<>";
    return IsMarkerChar(c) || std::wcschr(kDelimiters, c) != nullptr;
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
