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
    CArgumentSplitter splitter(words, offsets);
    splitter.Append(marked);
    return splitter.Finish();
}

CArgumentSplitter::CArgumentSplitter(std::vector<tARGV_EX>& words, std::vector<int>* offsets)
    : m_words(words)
    , m_offsets(offsets)
    , m_kept(words.size())
{
    if (m_offsets)
        m_offsets->assign(1, 0);
}

void CArgumentSplitter::StartWord(wchar_t marker, std::size_t first)
{
    m_word = nullptr;
    if (m_count >= static_cast<std::size_t>(kMaxArguments))
        return; // scanned, not recorded
    if (m_count < m_kept) {
        m_word = &m_words[m_count];
        m_word->marker = marker;
        m_word->text.clear();
    } else {
        // Room for a typical command line at once rather than growing word by word.
        if (m_words.empty())
            m_words.reserve(kTypicalWords);
        m_words.push_back({ marker, std::wstring() });
        m_word = &m_words.back();
        m_kept = m_words.size();
    }
    ++m_count;
    if (m_offsets)
        m_offsets->push_back(static_cast<int>(first + 1));
}

void CArgumentSplitter::Append(std::wstring_view piece, bool unmarkCloseBrackets)
{
    if (m_ended)
        return;
    // The command text ends at a 0 character, as the marker scheme reserves it; characters are
    // met strictly from left to right, so a 0 is taken as the end where it is met.
    const wchar_t* const base = piece.data();
    const wchar_t* const end = base + piece.size();
    const wchar_t* p = base;
    while (p < end) {
        if (m_state == State::between) {
            while (p < end && IsWordBreak(*p))
                ++p;
            if (p == end)
                break;
            if (*p == 0) {
                m_ended = true;
                return;
            }
            const std::size_t first = m_position + static_cast<std::size_t>(p - base);
            if (*p == kMarkQuote) {
                StartWord(kQuotedWord, first);
                m_state = State::quoted;
                ++p;
            } else {
                StartWord(kPlainWord, first);
                m_state = State::plain;
            }
            continue;
        }
        const wchar_t* const run = p;
        if (m_state == State::plain) {
            while (p < end && !IsWordBreak(*p) && *p != kMarkQuote && *p != 0)
                ++p;
        } else {
            while (p < end && *p != kMarkQuote && *p != 0)
                ++p;
        }
        if (m_word && p > run) {
            std::wstring& text = m_word->text;
            const std::size_t from = text.size();
            text.append(run, static_cast<std::size_t>(p - run));
            if (unmarkCloseBrackets) {
                for (std::size_t i = from; i < text.size(); ++i)
                    if (text[i] == kMarkCloseBracket)
                        text[i] = L']';
            }
        }
        if (p == end)
            break; // the word goes on in the next piece
        if (*p == 0) {
            m_ended = true;
            return;
        }
        // A break ends a plain word; a quote marker ends any word (and, after a plain word,
        // starts a quoted one right there).
        if (m_state == State::quoted)
            ++p;
        m_state = State::between;
    }
    m_position += piece.size();
}

int CArgumentSplitter::Finish()
{
    if (m_count < m_kept)
        m_words.resize(m_count);
    m_kept = m_count;
    return static_cast<int>(m_count);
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
