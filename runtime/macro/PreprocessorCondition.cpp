// Conditions of !if and !elif: "||" of terms, "&&" of factors, "!" prefixes, brackets,
// defined NAME, defined(NAME), true and false.
#include <new>

#include "base/shell/IdList.h"
#include "base/text/TextUtils.h"
#include "runtime/macro/Preprocessor.h"

namespace qor {

namespace {

// Bounds the brackets open at one time, not their total: "(true) && (false)" never has more than
// one open. The 257th nested one is refused.
constexpr int kMaxBrackets = 256;

bool IsAsciiDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Recursive descent with one method per precedence level, from ParseOr down to ParsePrimary, so
// "defined A || defined B && !defined C" groups as A || (B && !C). The methods share m_pos, which
// never moves past the end of the text. The first error leaves by exception, so no method returns
// a failure value.
class CConditionParser {
public:
    CConditionParser(std::wstring_view text, CIdList& symbols)
        : m_text(text)
        , m_symbols(symbols)
    {
    }

    // Good for one call per object, since m_pos is not set back.
    bool Parse()
    {
        SkipBlanks();
        if (AtEnd())
            Fail(L"empty conditional preprocessor expression");
        const bool value = ParseOr();
        SkipBlanks();
        // ParseOr stops at the first thing it can't continue with, so "true false" yields true and
        // is refused here.
        if (!AtEnd())
            Fail(L"expecting end of conditional preprocessor expression");
        return value;
    }

private:
    // Being noreturn lets ParsePrimary end in a call to this without a return value.
    [[noreturn]] static void Fail(const wchar_t* message) { throw PreprocessorConditionError(message); }

    bool AtEnd() const { return m_pos >= m_text.size(); }
    wchar_t Peek() const { return AtEnd() ? L'\0' : m_text[m_pos]; }
    void SkipBlanks()
    {
        while (!AtEnd() && (m_text[m_pos] == L' ' || m_text[m_pos] == L'\t'))
            ++m_pos;
    }
    // Skips no blanks itself, so callers call SkipBlanks first where blanks are allowed.
    bool Accept(std::wstring_view token)
    {
        if (m_text.substr(m_pos).starts_with(token)) {
            m_pos += token.size();
            return true;
        }
        return false;
    }
    // Folds the text but not the word, so the word must be passed in lower case. What follows is
    // not looked at: "truex" matches "true" and the "x" is left for Parse to refuse.
    bool AcceptWord(std::wstring_view word)
    {
        // Compared before the loop so that indexing stays inside the text.
        if (m_text.size() - m_pos < word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (LowerChar(m_text[m_pos + i]) != word[i])
                return false;
        m_pos += word.size();
        return true;
    }

    // No short-circuit: every operand is parsed and evaluated.
    bool ParseOr()
    {
        bool value = ParseAnd();
        for (;;) {
            SkipBlanks();
            if (!Accept(L"||"))
                return value;
            // Parsed before it is combined, so a syntax error on the right is reported even when
            // the left side already decides: "true || (" fails.
            const bool next = ParseAnd();
            value = value || next;
        }
    }

    bool ParseAnd()
    {
        bool value = ParseNot();
        for (;;) {
            SkipBlanks();
            if (!Accept(L"&&"))
                return value;
            const bool next = ParseNot();
            value = value && next;
        }
    }

    // Counts the prefixes in a loop rather than by recursion, so a long run of "!" uses no stack.
    // "!!!true" flips three times and gives false.
    bool ParseNot()
    {
        bool invert = false;
        for (;;) {
            SkipBlanks();
            // "!=" is no operator here, and "||" begins with no "!".
            if (Peek() != L'!')
                break;
            ++m_pos;
            invert = !invert;
        }
        const bool value = ParsePrimary();
        return invert ? !value : value;
    }

    bool ParsePrimary()
    {
        SkipBlanks();
        if (AtEnd())
            Fail(L"unexpected end of conditional preprocessor expression");
        if (Accept(L"(")) {
            // Brackets nest by recursion; a bound keeps a hostile line from exhausting the stack.
            if (++m_brackets > kMaxBrackets)
                throw std::bad_alloc();
            const bool value = ParseOr();
            --m_brackets;
            SkipBlanks();
            if (AtEnd())
                Fail(L"unexpected end of bracketized conditional preprocessor expression");
            if (!Accept(L")"))
                Fail(L"closing bracket missing in conditional preprocessor expression");
            return value;
        }
        if (AcceptWord(L"defined"))
            return ParseDefined();
        if (AcceptWord(L"true"))
            return true;
        if (AcceptWord(L"false"))
            return false;
        Fail(L"unintelligible conditional preprocessor expression");
    }

    bool ParseDefined()
    {
        SkipBlanks();
        if (AtEnd())
            Fail(L"the preprocessor functor 'defined' requires an argument");
        const bool bracketed = Accept(L"(");
        if (bracketed)
            SkipBlanks();
        const std::wstring_view name = ParseName();
        // An empty name is how ParseName reports that no letter stands here, as in "defined 1A".
        if (name.empty())
            Fail(L"illformed argument to preprocessor functor 'defined'");
        if (bracketed) {
            SkipBlanks();
            if (!Accept(L")"))
                Fail(L"if the argument to the preprocessor functor 'defined' is preceded by '(', it must be "
                     L"followed by ')'");
        }
        // An unknown symbol is no error, just false.
        return m_symbols.Find(name) != nullptr;
    }

    // A letter followed by letters and digits.
    std::wstring_view ParseName()
    {
        const std::size_t start = m_pos;
        if (AtEnd() || !IsLetterChar(m_text[m_pos]))
            return {};
        while (!AtEnd() && (IsLetterChar(m_text[m_pos]) || IsAsciiDigit(m_text[m_pos])))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    std::wstring_view m_text;
    CIdList& m_symbols;
    std::size_t m_pos = 0;
    int m_brackets = 0;
};

} // namespace

bool ParsePreprocessorCondition(std::wstring_view text, CIdList& symbols)
{
    try {
        // Syntax errors pass through unchanged; the bracket limit and a real lack of memory both
        // become the same exception type, so callers have one to catch for these.
        return CConditionParser(text, symbols).Parse();
    } catch (const std::bad_alloc&) {
        throw PreprocessorConditionError(L"short on storage during preprocessor parsing phase");
    }
}

bool IsIdentifier(std::wstring_view text)
{
    if (text.empty() || !(IsLetterChar(text.front()) || text.front() == L'_'))
        return false;
    for (const wchar_t c : text.substr(1))
        if (!IsLetterChar(c) && !IsAsciiDigit(c) && c != L'_')
            return false;
    return true;
}

} // namespace qor
