// The character classes of the expression grammar, shared by the evaluator that reads the
// text and the compiler that reads its shape (ExEvalProgram.h).
#pragma once

#include <cstddef>
#include <string_view>

#include "base/text/TextUtils.h"

namespace qor {

inline bool IsEvalDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Characters of an item's name: letters, digits, "#" and ".".
inline bool IsEvalNameChar(wchar_t c)
{
    return IsLetterChar(c) || IsEvalDigit(c) || c == L'#' || c == L'.';
}

// Characters of a built-in function's name.
inline bool IsEvalFunctionNameChar(wchar_t c)
{
    return IsLetterChar(c) || IsEvalDigit(c);
}

// A "?" after the condition starts the conditional only before one of these; elsewhere it
// is a dot marker or left-over text.
inline bool StartsConditionalBranch(wchar_t c)
{
    return IsLetterChar(c) || IsEvalDigit(c) || c == L' ' || c == L'(';
}

// Calls f with every word of text that the descent may read as a name: a letter that follows
// no name character, and the name characters after it.
template <class F> void ForEachEvalNameWord(std::wstring_view text, F&& f)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsLetterChar(text[i]) || (i > 0 && IsEvalNameChar(text[i - 1])))
            continue;
        std::size_t end = i + 1;
        while (end < text.size() && IsEvalNameChar(text[end]))
            ++end;
        f(text.substr(i, end - i));
        i = end - 1;
    }
}

} // namespace qor
