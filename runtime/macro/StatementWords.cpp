// Word splitting and joining of code lines for the macro compiler.
#include "runtime/macro/StatementWords.h"

#include "platform/WideFormat.h"

namespace qor {

namespace {

// Both characters steer the splitter, and the apostrophe is also what JoinStatementWords writes
// around a quoted word.
constexpr wchar_t kBackquote = L'`';
constexpr wchar_t kApostrophe = L'\'';

bool FailEndOfLine(int lineNumber, int level, std::wstring& error)
{
    error += FormatW(L"[line %d] error: invalid end-of-line (inline-level=%d)", lineNumber, level);
    return false;
}

} // namespace

bool SplitStatementWords(
    std::wstring_view line, std::vector<tARGV_EX>& words, int lineNumber, std::wstring& error)
{
    // Words are overwritten in place so that their texts keep the capacity of earlier lines.
    std::size_t count = 0;
    const std::size_t n = line.size();
    std::size_t i = 0;
    for (;;) {
        // Codes up to 32 count as blanks, so tabs and other control characters separate words too.
        while (i < n && line[i] <= 32)
            ++i;
        if (i >= n) {
            words.resize(count);
            return true;
        }
        // Tested only once another word has begun, so a line with exactly kMaxArguments words and
        // trailing blanks still passes.
        if (count >= static_cast<std::size_t>(kMaxArguments)) {
            words.resize(count);
            error += FormatW(L"[line %d] error: too much arguments (max.=%d)", lineNumber, kMaxArguments);
            return false;
        }
        const bool quoted = line[i] == kApostrophe;
        if (quoted)
            ++i;
        const std::size_t start = i;
        std::size_t end = n;
        bool closed = !quoted; // a plain word may end with the line
        int level = 0; // open "$(" parts
        while (i < n) {
            const wchar_t c = line[i];
            // Handled before the nesting and apostrophe tests, so the character after a backquote
            // can neither end the word nor change the level. Both characters stay in the text; a
            // backquote that ends the line has nothing to follow it and fails.
            if (c == kBackquote) {
                if (i + 1 >= n) {
                    words.resize(count);
                    return FailEndOfLine(lineNumber, level, error);
                }
                i += 2;
                continue;
            }
            // Inside "$(" blanks and apostrophes are ordinary text and only parentheses count. In
            // a$(f (1) 'x y')b the level runs 1, 2, 1, 0, and the whole is one word.
            if (level > 0) {
                if (c == L'(')
                    ++level;
                else if (c == L')')
                    --level;
                ++i;
                continue;
            }
            if (c == L'$' && i + 1 < n && line[i + 1] == L'(') {
                level = 1;
                i += 2;
                continue;
            }
            if (quoted) {
                if (c == kApostrophe) {
                    // The text stops before the apostrophe while i moves past it, so '' gives an
                    // empty quoted word and 'a'b gives a quoted a, then a plain b.
                    end = i++;
                    closed = true;
                    break;
                }
            } else if (c <= 32 || c == kApostrophe) {
                // An apostrophe ends a plain word and starts a quoted one right there.
                end = i;
                break;
            }
            ++i;
        }
        // A missing apostrophe is reported with level 0, an unclosed "$(" with its depth.
        if (level > 0 || !closed) {
            words.resize(count);
            return FailEndOfLine(lineNumber, level, error);
        }
        tARGV_EX& word = count < words.size() ? words[count] : words.emplace_back();
        ++count;
        word.marker = quoted ? kCompiledQuotedWord : kPlainWord;
        word.text.assign(line.substr(start, end - start));
    }
}

std::wstring JoinStatementWords(std::span<const tARGV_EX> words)
{
    std::size_t size = 0;
    for (const tARGV_EX& word : words)
        size += word.text.size() + 2;
    std::wstring text;
    text.reserve(size);
    bool previousPlain = false;
    for (const tARGV_EX& word : words) {
        const bool plain = word.marker == kPlainWord;
        if (plain) {
            // Only two plain words would run together without a blank. The words a, quoted "b c"
            // and d join as a'b c'd, which SplitStatementWords takes apart into the same three.
            if (previousPlain)
                text += L' ';
            text += word.text;
        } else {
            text += kApostrophe;
            text += word.text;
            text += kApostrophe;
        }
        previousPlain = plain;
    }
    return std::move(MarkQuotes(text, false));
}

} // namespace qor
