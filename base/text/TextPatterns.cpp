// Wildcard patterns and wide-character regular expressions (TRE).
#include "base/text/TextUtils.h"

#include "base/codes/ErrorCodes.h"
#include "base/text/UnicodeLocale.h"

#include <tre/tre.h>

namespace qor {

namespace {

constexpr wchar_t kBackquote = L'`';

bool IsWildcard(wchar_t c)
{
    return c == L'*' || c == L'?';
}

// Both texts already in the case they are compared in.
bool MatchWildcardExact(std::wstring_view pattern, std::wstring_view text)
{
    std::size_t p = 0;
    std::size_t t = 0;
    while (p < pattern.size()) {
        const wchar_t c = pattern[p];
        if (c == L'*') {
            // A "?" right after a "*" is swallowed by it and needs no character.
            while (p < pattern.size() && IsWildcard(pattern[p]))
                ++p;
            if (p == pattern.size())
                return true;
            // The literal run up to the next wildcard; a backquote in it is an ordinary
            // character. Only its first occurrence is tried.
            std::size_t runEnd = p;
            while (runEnd < pattern.size() && !IsWildcard(pattern[runEnd]))
                ++runEnd;
            const std::wstring_view run = pattern.substr(p, runEnd - p);
            const std::wstring_view rest = text.substr(t);
            p = runEnd;
            if (p == pattern.size())
                return rest.ends_with(run);
            const std::size_t at = rest.find(run);
            if (at == std::wstring_view::npos)
                return false;
            t += at + run.size();
        } else if (c == L'?') {
            if (t == text.size())
                return false;
            ++t;
            ++p;
        } else {
            wchar_t literal = c;
            if (c == kBackquote) {
                // A backquote that ends the pattern stands for nothing.
                if (++p == pattern.size())
                    break;
                literal = pattern[p];
            }
            if (t == text.size() || text[t] != literal)
                return false;
            ++t;
            ++p;
        }
    }
    return t == text.size();
}

struct RegexErrorCode {
    int regexError;
    int code;
};

constexpr RegexErrorCode kRegexErrorCodes[] = {
    { REG_BADPAT, 427 },
    { REG_ECTYPE, 428 },
    { REG_EESCAPE, 429 },
    { REG_ESUBREG, 430 },
    { REG_EBRACK, 431 },
    { REG_EPAREN, 432 },
    { REG_EBRACE, 433 },
    { REG_BADBR, 434 },
    { REG_ERANGE, 435 },
    { REG_ESPACE, 1 },
    { REG_BADRPT, 436 },
};

// Frees a compiled expression when it goes out of scope.
class CompiledRegex {
public:
    int Compile(std::wstring_view pattern, int flags)
    {
        const int rc = tre_regwncomp(&m_regex, pattern.data(), pattern.size(), flags);
        m_compiled = rc == REG_OK;
        return rc;
    }
    int Execute(std::wstring_view text) const
    {
        return tre_regwnexec(&m_regex, text.data(), text.size(), 0, nullptr, 0);
    }
    ~CompiledRegex()
    {
        if (m_compiled)
            tre_regfree(&m_regex);
    }

private:
    regex_t m_regex {};
    bool m_compiled = false;
};

} // namespace

bool MatchWildcard(std::wstring_view pattern, std::wstring_view text, bool caseSensitive)
{
    if (caseSensitive)
        return MatchWildcardExact(pattern, text);
    return MatchWildcardExact(UpperText(pattern), UpperText(text));
}

int MapRegexError(int regexError)
{
    for (const RegexErrorCode& e : kRegexErrorCodes)
        if (e.regexError == regexError)
            return e.code;
    return kRegexGeneralFailure;
}

bool MatchRegularExpression(
    std::wstring_view pattern, std::wstring_view text, int* code, bool caseInsensitive, bool extended)
{
    int flags = REG_NOSUB;
    if (caseInsensitive)
        flags |= REG_ICASE;
    if (extended)
        flags |= REG_EXTENDED;
    // TRE folds case and classifies characters through the thread's locale.
    CUnicodeLocaleScope unicode;
    CompiledRegex regex;
    int rc = regex.Compile(pattern, flags);
    if (rc == REG_OK)
        rc = regex.Execute(text);
    if (code)
        *code = rc == REG_OK || rc == REG_NOMATCH ? 0 : MapRegexError(rc);
    return rc == REG_OK;
}

} // namespace qor
