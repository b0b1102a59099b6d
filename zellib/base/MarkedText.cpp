// Marked command text: quotes and brackets rewritten as marker characters, split into words
// and joined back.
#include "zellib/base/TextUtils.h"

namespace qor {

namespace {

constexpr wchar_t kBackquote = L'`';

// Syntax characters that full mode replaces one for one.
struct CharMarker {
    wchar_t syntax;
    wchar_t marker;
};
constexpr CharMarker kFullModeMarkers[] = {
    { L'\'', kMarkQuote },
    { L'~', kMarkTilde },
    { L'[', kMarkOpenBracket },
    { L']', kMarkCloseBracket },
};

// The marker that replaces c in full mode, or 0 when c stays as it is.
wchar_t FullModeMarker(wchar_t c)
{
    for (const CharMarker& m : kFullModeMarkers)
        if (m.syntax == c)
            return m.marker;
    return 0;
}

} // namespace

std::wstring& MarkQuotes(std::wstring& text, bool simple)
{
    std::wstring out;
    out.reserve(text.size());
    // Parenthesis depth inside each open "$(": the innermost sub-command's depth is `depth`,
    // the outer ones wait on the stack.
    std::vector<int> outerDepths;
    int depth = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t c = text[i];
        if (c == kBackquote) {
            if (i + 1 < n)
                out += text[++i];
            continue;
        }
        if (simple) {
            out += c == L'\'' ? kMarkQuote : c;
            continue;
        }
        if (c == L'$') {
            if (i + 1 < n && text[i + 1] == L'(') {
                out += kMarkInlineOpen;
                outerDepths.push_back(depth);
                depth = 0;
                ++i;
            } else {
                out += kMarkVariable;
            }
        } else if (c == L'(') {
            out += c;
            if (!outerDepths.empty())
                ++depth;
        } else if (c == L')') {
            if (outerDepths.empty() || depth > 0) {
                out += c;
                if (!outerDepths.empty())
                    --depth;
            } else {
                out += kMarkInlineClose;
                depth = outerDepths.back();
                outerDepths.pop_back();
            }
        } else if (wchar_t marker = FullModeMarker(c)) {
            out += marker;
        } else {
            out += c;
        }
    }
    text = std::move(out);
    return text;
}

void NormalizeCommandText(std::wstring& text)
{
    MarkQuotes(text, false);
}

namespace {

// IsBlankChar with the common case (any character above the blank) decided inline.
inline bool IsWordBreak(wchar_t c)
{
    return c <= 32 && IsBlankChar(c);
}

constexpr std::size_t kTypicalWords = 8;

} // namespace

int SplitArguments(std::wstring_view marked, std::vector<tARGV_EX>& words, std::vector<int>* offsets)
{
    // The command text ends at a 0 character, as the marker scheme reserves it.
    marked = marked.substr(0, marked.find(L'\0'));
    words.clear();
    if (offsets)
        offsets->assign(1, 0);
    const std::size_t n = marked.size();
    std::size_t i = 0;
    for (;;) {
        while (i < n && IsWordBreak(marked[i]))
            ++i;
        if (i >= n)
            break;
        const std::size_t first = i;
        const bool quoted = marked[i] == kMarkQuote;
        std::size_t begin, end;
        if (quoted) {
            begin = i + 1;
            end = marked.find(kMarkQuote, begin);
            if (end == std::wstring_view::npos)
                end = n;
            i = end < n ? end + 1 : n;
        } else {
            begin = end = i;
            while (end < n && !IsWordBreak(marked[end]) && marked[end] != kMarkQuote)
                ++end;
            i = end;
        }
        if (words.size() < static_cast<std::size_t>(kMaxArguments)) {
            // Room for a typical command line at once rather than growing word by word.
            if (words.empty())
                words.reserve(kTypicalWords);
            words.push_back(
                { quoted ? kQuotedWord : kPlainWord, std::wstring(marked.substr(begin, end - begin)) });
            if (offsets)
                offsets->push_back(static_cast<int>(first + 1));
        }
    }
    return static_cast<int>(words.size());
}

std::wstring JoinArguments(std::span<const tARGV_EX> words, bool display)
{
    std::wstring out;
    bool previousPlain = false;
    for (const tARGV_EX& word : words) {
        const bool plain = word.IsPlain();
        if (plain) {
            if (previousPlain)
                out += L' ';
            out += word.text;
        } else if (display) {
            out += word.text;
        } else {
            out += word.marker;
            out += word.text;
            out += word.marker;
        }
        previousPlain = plain;
    }
    return out;
}

std::wstring JoinArgumentArray(std::span<const tARGV_EX> words)
{
    return JoinArguments(words, false);
}

} // namespace qor
