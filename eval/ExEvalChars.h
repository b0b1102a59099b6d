// The character classes of the expression grammar, shared by the evaluator that reads the
// text and the compiler that reads its shape (ExEvalProgram.h).
#pragma once

#include "base/TextUtils.h"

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

} // namespace qor
