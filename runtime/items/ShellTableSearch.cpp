// CShellTable: finding entries by the contents of one cell, and tagging the matches.
#include "runtime/items/ShellTable.h"

#include <cmath>
#include <optional>

#include <tre/tre.h>

#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"
#include "base/text/UnicodeLocale.h"

namespace qor {

namespace {

// A regular expression compiled once for a whole scan.
class CScanRegex {
public:
    CScanRegex() = default;
    CScanRegex(const CScanRegex&) = delete;
    CScanRegex& operator=(const CScanRegex&) = delete;
    ~CScanRegex()
    {
        if (m_compiled)
            tre_regfree(&m_regex);
    }
    bool Compile(std::wstring_view pattern, bool caseSensitive)
    {
        const int flags = REG_NOSUB | REG_EXTENDED | (caseSensitive ? 0 : REG_ICASE);
        m_compiled = tre_regwncomp(&m_regex, pattern.data(), pattern.size(), flags) == REG_OK;
        return m_compiled;
    }
    bool Matches(std::wstring_view text) const
    {
        return tre_regwnexec(&m_regex, text.data(), text.size(), 0, nullptr, 0) == REG_OK;
    }

private:
    regex_t m_regex {};
    bool m_compiled = false;
};

// One search over one field: the pattern checked once and brought into the form every cell
// is compared with.
class CCellMatcher {
public:
    // False for a pattern that cannot match anything in the field: a NAME pattern that is no
    // valid name, a numeric pattern that does not evaluate, a regular expression that does
    // not compile.
    bool Prepare(const CTField& field, std::wstring_view pattern, bool caseSensitive, int kind)
    {
        m_any = pattern.empty();
        m_caseSensitive = caseSensitive;
        m_kind = kind >= CShellTable::MATCH_REGULAR && kind <= CShellTable::MATCH_XWILDCARD
            ? kind
            : CShellTable::MATCH_WILDCARD;
        if (m_any)
            return true;
        if (IsNumericFieldType(field.type)) {
            if (!EvaluateDouble(pattern, m_number, nullptr))
                return false;
            if (field.type == TFIELD_INTEGER)
                m_number = std::trunc(m_number);
            return true;
        }
        if (field.type == TFIELD_NAME && !IsValidName(pattern, true))
            return false;
        if (m_kind == CShellTable::MATCH_REGULAR) {
            // TRE folds case through the thread's locale.
            m_unicode.emplace();
            return m_regex.Compile(pattern, caseSensitive);
        }
        m_pattern = caseSensitive ? std::wstring(pattern) : UpperText(pattern);
        return true;
    }

    bool Matches(const CTCell& cell) const
    {
        switch (cell.GetType()) {
        case TFIELD_NAME:
        case TFIELD_STRING:
            return m_any || MatchesText(*cell.GetTextValue());
        case TFIELD_INTEGER:
            return m_any || static_cast<double>(cell.GetIntegerValue()) == m_number;
        case TFIELD_NUMBER:
            return m_any || cell.GetNumberValue() == m_number;
        default:
            return false;
        }
    }

private:
    // Without the case flag the pattern is kept in upper case and each cell is compared in
    // upper case too, folded into a buffer that serves the whole scan.
    std::wstring_view Folded(const std::wstring& cell) const
    {
        if (m_caseSensitive)
            return cell;
        m_folded.resize(cell.size());
        for (std::size_t i = 0; i < cell.size(); ++i)
            m_folded[i] = UpperChar(cell[i]);
        return m_folded;
    }

    bool MatchesText(const std::wstring& cell) const
    {
        if (m_kind == CShellTable::MATCH_REGULAR)
            return m_regex.Matches(cell);
        const std::wstring_view text = Folded(cell);
        const std::wstring_view pattern = m_pattern;
        switch (m_kind) {
        case CShellTable::MATCH_XWILDCARD:
            return MatchWildcard(text, pattern, true);
        case CShellTable::MATCH_SUBSTRING:
            return pattern.find(text) != std::wstring_view::npos;
        case CShellTable::MATCH_FULL:
            return text == pattern;
        case CShellTable::MATCH_XSUBSTRING:
            return text.find(pattern) != std::wstring_view::npos;
        default:
            return MatchWildcard(pattern, text, true);
        }
    }

    bool m_any = true;
    bool m_caseSensitive = false;
    int m_kind = CShellTable::MATCH_WILDCARD;
    double m_number = 0;
    std::wstring m_pattern;
    mutable std::wstring m_folded;
    std::optional<CUnicodeLocaleScope> m_unicode;
    CScanRegex m_regex;
};

} // namespace

bool CShellTable::FindEntry(
    int& entry, bool taggedOnly, int field, std::wstring_view pattern, bool caseSensitive, int kind) const
{
    const CTField* definition = GetField(field);
    CCellMatcher matcher;
    if (definition && (IsParameter() || !matcher.Prepare(*definition, pattern, caseSensitive, kind)))
        return false;
    int next = entry;
    while (NextEntry(next)) {
        const CTEntry& candidate = *m_entries[static_cast<std::size_t>(next)];
        if (taggedOnly && !candidate.IsTagged())
            continue;
        if (!definition || matcher.Matches(candidate.Cell(field))) {
            entry = next;
            return true;
        }
    }
    entry = next;
    return false;
}

int CShellTable::QueryEntries(
    int start, bool taggedOnly, int field, std::wstring_view pattern, bool caseSensitive, int kind)
{
    const CTField* definition = GetField(field);
    CCellMatcher matcher;
    if (!definition || IsParameter() || !matcher.Prepare(*definition, pattern, caseSensitive, kind))
        return 0;
    int matches = 0;
    int next = start;
    while (NextEntry(next)) {
        CTEntry& candidate = *m_entries[static_cast<std::size_t>(next)];
        if (taggedOnly && !candidate.IsTagged())
            continue;
        const bool hit = matcher.Matches(candidate.Cell(field));
        if (hit)
            ++matches;
        if (hit != candidate.IsTagged()) {
            candidate.SetTagged(hit);
            m_taggedCount += hit ? 1 : -1;
        }
    }
    RebuildTagIndex();
    MarkChanged(CHANGED_TAGS);
    return matches;
}

} // namespace qor
