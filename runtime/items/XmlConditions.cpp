/*
 * Parses condition words into a list of SCondition and tests an element's attributes against it.
 * Parse walks the words, ParseCondition splits each condition at its first two colons and picks
 * the operator, and Holds later fetches each attribute through the caller's function, lets Test
 * judge it and joins the results. Parse has to succeed before Holds means anything: after a false
 * return the list may hold the conditions read before the bad word.
 */
#include "runtime/items/XmlConditions.h"

#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"

namespace qor {

namespace {

// Operators without a value (case respected): exists, exists, missing, missing.
constexpr const wchar_t* kTwoPartOps[] = { L"=", L"!=", L"!", L"==", nullptr };
// Operators with a numeric value, case respected.
constexpr const wchar_t* kNumericOps[] = { L"==", L"!=", L"<", L"<=", L">", L">=", nullptr };
// Text operators, matched raised; in pairs of (match, negation).
constexpr const wchar_t* kTextOps[]
    = { L"=I", L"!I", L"=R", L"!R", L"=SI", L"!SI", L"=SR", L"!SR", L"=RI", L"!RI", L"=RR", L"!RR", nullptr };
constexpr const wchar_t* kConnectors[] = { L"AND", L"&&", L"OR", L"||", nullptr };

// An exact match first, so that a word that is also the beginning of an earlier entry ("!"
// and "!=") means itself; then the keyword match of the mode.
int FindOperator(const std::wstring& word, KeywordList list, int mode)
{
    // Mode 3 raises the word before comparing, so the lists used with it must be written in
    // capitals.
    for (std::size_t i = 0; i < list.size() && list[i]; ++i)
        if (mode == 3 ? UpperText(word) == list[i] : word == list[i])
            return static_cast<int>(i);
    return FindKeyword(word, list, mode);
}

} // namespace

bool CXmlConditions::ParseCondition(const std::wstring& word, SCondition& c) const
{
    // Without a colon, find gives npos and substr takes the whole word as the name. A word that
    // begins with a colon has no name and is refused.
    const std::size_t colon = word.find(L':');
    c.name = word.substr(0, colon);
    if (c.name.empty())
        return false;
    if (colon == std::wstring::npos) {
        c.op = Op::Exists;
        return true;
    }
    const std::size_t second = word.find(L':', colon + 1);
    const std::wstring op
        = word.substr(colon + 1, second == std::wstring::npos ? std::wstring::npos : second - colon - 1);
    if (second == std::wstring::npos) {
        const int k = FindOperator(op, kTwoPartOps, 1);
        if (k < 0 || op.empty())
            return false;
        // Positions 0 and 1 of kTwoPartOps mean exists, 2 and 3 missing, so "name:!" (position 2)
        // asks for a missing attribute.
        c.op = k < 2 ? Op::Exists : Op::Missing;
        return true;
    }
    // Everything after the second colon is the value, further colons included: "t:==:12:30" has
    // the value "12:30".
    c.value = word.substr(second + 1);
    const bool numeric = EvaluateDouble(c.value, c.number);
    const int n = op.empty() ? -1 : FindOperator(op, kNumericOps, 1);
    if (n >= 0 && op.find_first_of(L"0123456789") == std::wstring::npos) {
        static constexpr Op kNumeric[] = { Op::NumEq, Op::NumNe, Op::NumLt, Op::NumLe, Op::NumGt, Op::NumGe };
        // The value decides the kind of comparison: "a:==:5" compares numbers, "a:==:red" texts.
        if (!numeric) {
            if (n >= 2)
                return false; // an order needs a number
            c.op = n == 0 ? Op::TextEq : Op::TextNe;
            return true;
        }
        c.op = kNumeric[n];
        return true;
    }
    const int t = op.empty() ? -1 : FindOperator(op, kTextOps, 3);
    if (t < 0 || op.find_first_of(L"0123456789") != std::wstring::npos || c.value.empty())
        return false;
    // Example: "!SR" is at position 7, so it is negated and of family 3, a wildcard match that
    // respects case.
    c.negated = (t % 2) == 1;
    const int family = t / 2; // 0 =I, 1 =R, 2 =SI, 3 =SR, 4 =RI, 5 =RR
    c.op = family >= 4 ? Op::Regex : Op::Wildcard;
    c.caseSensitive = family == 1 || family == 3 || family == 5;
    return true;
}

bool CXmlConditions::Parse(std::span<const std::wstring> words)
{
    m_conditions.clear();
    // Conditions sit at the even positions, each connector just before its condition at i - 1. An
    // even number of words, none included, is refused at the end because a connector would be left
    // over or there is no condition.
    for (std::size_t i = 0; i < words.size(); i += 2) {
        SCondition c;
        if (i > 0) {
            const int k = FindKeyword(words[i - 1], kConnectors, 3);
            if (k < 0 || words[i - 1].empty()
                || words[i - 1].find_first_of(L"0123456789") != std::wstring::npos)
                return false;
            c.orWithPrevious = k >= 2;
        }
        if (!ParseCondition(words[i], c))
            return false;
        m_conditions.push_back(std::move(c));
    }
    return words.size() % 2 == 1;
}

bool CXmlConditions::Test(const SCondition& c, const std::wstring& a)
{
    const bool negatedForm = c.op == Op::Missing || c.op == Op::NumNe || c.op == Op::TextNe || c.negated;
    // A missing attribute arrives as an empty text. It meets the negated forms and fails the
    // others, so "a:!=:5" holds for an element without a.
    if (a.empty())
        return negatedForm;
    switch (c.op) {
    case Op::Exists:
        return true;
    case Op::Missing:
        return false;
    case Op::TextEq:
    case Op::TextNe: {
        double x = 0;
        bool equal = false;
        if (EvaluateDouble(a, x))
            equal = x == 0;
        else
            equal = UpperText(a) == UpperText(c.value);
        return c.op == Op::TextEq ? equal : !equal;
    }
    case Op::Wildcard:
        return MatchWildcard(c.value, a, c.caseSensitive) != c.negated;
    case Op::Regex: {
        int code = 0;
        return MatchRegularExpression(c.value, a, &code, !c.caseSensitive, true) != c.negated;
    }
    default:
        break;
    }
    // Just the numeric operators get here. An attribute that has text but is no number fails them
    // all, != included.
    double x = 0;
    if (!EvaluateDouble(a, x))
        return false;
    switch (c.op) {
    case Op::NumEq:
        return x == c.number;
    case Op::NumNe:
        return x != c.number;
    case Op::NumLt:
        return x < c.number;
    case Op::NumLe:
        return x <= c.number;
    case Op::NumGt:
        return x > c.number;
    default:
        return x >= c.number;
    }
}

bool CXmlConditions::Holds(const std::function<std::wstring(std::wstring_view)>& attribute) const
{
    bool result = true;
    // No precedence: for a true, b false and c false, "a OR b AND c" is (a || b) && c, so false.
    // The first condition replaces the initial true, which remains the result for an empty list.
    // Each attribute is fetched even when the result is already settled.
    for (std::size_t i = 0; i < m_conditions.size(); ++i) {
        const bool holds = Test(m_conditions[i], attribute(m_conditions[i].name));
        if (i == 0)
            result = holds;
        else
            result = m_conditions[i].orWithPrevious ? (result || holds) : (result && holds);
    }
    return result;
}

} // namespace qor
