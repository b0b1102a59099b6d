// Marked command text: quotes and brackets rewritten as marker characters, split into words
// and joined back.
#include "base/text/TextUtils.h"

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

void AppendSourceText(std::wstring& out, std::wstring_view marked, ESourceForm form)
{
    static constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";
    const auto isBlank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    bool quoted = false;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        const wchar_t c = marked[i];
        switch (c) {
        case kMarkQuote:
            // Two quoted sections that meet stay together, as a script writes 'a''b'.
            if (form == ESourceForm::command && !quoted && !out.empty() && !isBlank(out.back())
                && !(i > 0 && marked[i - 1] == kMarkQuote))
                out += L' ';
            out += L'\'';
            if (form == ESourceForm::command && quoted && i + 1 < marked.size() && !isBlank(marked[i + 1])
                && marked[i + 1] != kMarkQuote)
                out += L' ';
            quoted = !quoted;
            break;
        case kMarkTilde:
            out += L'~';
            break;
        case kMarkOpenBracket:
            out += L'[';
            break;
        case kMarkCloseBracket:
            out += L']';
            break;
        case kMarkVariable:
            out += L'$';
            break;
        case kMarkInlineOpen:
            out += L"$(";
            break;
        case kMarkInlineClose:
            out += L')';
            break;
        case L'\'':
        case kBackquote:
            if (form != ESourceForm::value)
                out += kBackquote;
            out += c;
            break;
        case L'~':
        case L'[':
        case L']':
        case L'$':
            if (form == ESourceForm::compiled)
                out += kBackquote;
            out += c;
            break;
        default:
            if (c >= 0 && c < 32) {
                out += L"\\x";
                out += kHexDigits[(c >> 4) & 0xF];
                out += kHexDigits[c & 0xF];
            } else {
                out += c;
            }
        }
    }
}

namespace {

constexpr std::size_t kTypicalWords = 8;

} // namespace

int SplitArguments(std::wstring_view marked, std::vector<tARGV_EX>& words, std::vector<int>* offsets,
    std::vector<std::wstring>* spare)
{
    // The command text ends at a 0 character, as the marker scheme reserves it. The scan
    // below meets characters strictly from left to right, so a 0 is taken as the end where
    // it is met (command lines are short: a separate search would cost more than it saves).
    const wchar_t* const base = marked.data();
    const wchar_t* end = base + marked.size();
    // Words already in the list are overwritten rather than freed, so that a list used for
    // line after line keeps the storage of its texts.
    std::size_t count = 0;
    std::size_t kept = words.size();
    if (offsets)
        offsets->assign(1, 0);
    const wchar_t* p = base;
    for (;;) {
        while (p < end && IsBlankChar(*p))
            ++p;
        if (p < end && *p == 0)
            end = p;
        if (p >= end)
            break;
        const wchar_t* const first = p;
        const bool quoted = *p == kMarkQuote;
        const wchar_t* begin;
        const wchar_t* stop;
        if (quoted) {
            begin = p + 1;
            stop = begin;
            while (stop < end && *stop != kMarkQuote && *stop != 0)
                ++stop;
            if (stop < end && *stop == 0)
                end = stop;
            p = stop < end ? stop + 1 : end;
        } else {
            begin = stop = p;
            while (stop < end && !IsBlankChar(*stop) && *stop != kMarkQuote && *stop != 0)
                ++stop;
            if (stop < end && *stop == 0)
                end = stop;
            p = stop;
        }
        if (count < static_cast<std::size_t>(kMaxArguments)) {
            const wchar_t marker = quoted ? kQuotedWord : kPlainWord;
            const auto length = static_cast<std::size_t>(stop - begin);
            if (count == kept) {
                // Room for a typical command line at once rather than growing word by word.
                if (words.empty())
                    words.reserve(kTypicalWords);
                tARGV_EX& added = words.emplace_back();
                if (spare && !spare->empty()) {
                    added.text = std::move(spare->back());
                    spare->pop_back();
                }
                kept = words.size();
            }
            tARGV_EX& word = words[count];
            word.marker = marker;
            word.text.assign(begin, length);
            ++count;
            if (offsets)
                offsets->push_back(static_cast<int>(first - base + 1));
        }
    }
    if (spare) {
        for (std::size_t i = count; i < kept; ++i)
            spare->push_back(std::move(words[i].text));
    }
    if (count < kept)
        words.resize(count);
    return static_cast<int>(count);
}

namespace {

// Whether a character below 33 other than a space stops a text from being its own join.
bool StopsJoinedText(wchar_t c)
{
    return c == kMarkQuote || c == 0 || IsBlankChar(c);
}

// The number of words of a text that is its own join: plain words separated by single spaces,
// without a blank at either end, a quote marker or a 0 character. 0 for any other text.

int CountJoinedWords(std::wstring_view marked)
{
    if (marked.empty() || marked.front() == L' ' || marked.back() == L' ')
        return 0;
    int spaces = 0;
    const wchar_t* const end = marked.data() + marked.size();
    for (const wchar_t* p = marked.data(); p < end; ++p) {
        if (*p > 32) [[likely]]
            continue;
        if (*p == L' ') {
            // Not the first character: checked above.
            if (p[-1] == L' ')
                return 0;
            ++spaces;
        } else if (StopsJoinedText(*p)) {
            return 0;
        }
    }
    return spaces + 1;
}

} // namespace

bool JoinPlainWords(std::wstring_view marked, std::wstring& out, int& count, int maxWords)
{
    // Texts made by expanding a statement are mostly joined already: taken as they are.
    if (const int words = CountJoinedWords(marked); words > 0 && words <= maxWords) {
        out.assign(marked);
        count = words;
        return true;
    }
    count = 0;
    // The joined text is never longer than the line: the words are written in place, a
    // character at a time, instead of appended one by one (a text built word by word in a
    // loop makes long lines of many words).
    out.resize(marked.size());
    wchar_t* const base = out.data();
    wchar_t* w = base;
    const wchar_t* p = marked.data();
    const wchar_t* const end = p + marked.size();
    for (;;) {
        while (p < end && IsBlankChar(*p))
            ++p;
        if (p == end)
            break;
        if (++count > maxWords) {
            out.clear();
            return false;
        }
        if (count > 1)
            *w++ = L' ';
        while (p < end) {
            const wchar_t c = *p;
            if (c <= 32) {
                if (c == kMarkQuote || c == 0) {
                    out.clear();
                    return false;
                }
                if (IsBlankChar(c))
                    break;
            }
            *w++ = c;
            ++p;
        }
    }
    out.resize(static_cast<std::size_t>(w - base));
    return true;
}

std::wstring JoinArguments(std::span<const tARGV_EX> words, bool display)
{
    std::wstring out;
    JoinArguments(words, display, out);
    return out;
}

void JoinArguments(std::span<const tARGV_EX> words, bool display, std::wstring& out)
{
    out.clear();
    // Room for every word with a separator or two markers: one allocation at most.
    std::size_t size = 0;
    for (const tARGV_EX& word : words)
        size += word.text.size() + 2;
    out.reserve(size);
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
}

std::wstring JoinArgumentArray(std::span<const tARGV_EX> words)
{
    return JoinArguments(words, false);
}

} // namespace qor
