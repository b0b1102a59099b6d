// CShellTable: condition lists ("field:op:value" words joined by AND and OR), testing entries
// against them, and TABLE FIND, which narrows the tags to the entries that satisfy them.
#include "runtime/items/ShellTable.h"

#include <array>

#include "base/number/SimpleEval.h"
#include "base/text/FilePaths.h"
#include "base/text/TextUtils.h"

namespace qor {

namespace {

// The numbers carry meaning. Up to OP_NOT_EQUAL, and again for the file pair, an even code is the
// positive form and the next odd code its negation, which TextHolds uses. OP_EQUAL to
// OP_GREATER_EQUAL follow the order of kNumberOps. The codes also index kOps.
enum ConditionOp {
    OP_NOT_EMPTY = 0,
    OP_EMPTY = 1,
    OP_WILDCARD_NOCASE = 2,
    OP_NOT_WILDCARD_NOCASE = 3,
    OP_WILDCARD_CASE = 4,
    OP_NOT_WILDCARD_CASE = 5,
    OP_REGEX_NOCASE = 6,
    OP_NOT_REGEX_NOCASE = 7,
    OP_REGEX_CASE = 8,
    OP_NOT_REGEX_CASE = 9,
    OP_EQUAL = 10,
    OP_NOT_EQUAL = 11,
    OP_LESS = 12,
    OP_LESS_EQUAL = 13,
    OP_GREATER = 14,
    OP_GREATER_EQUAL = 15,
    OP_SAME_FILE = 16,
    OP_NOT_SAME_FILE = 17,
    OP_COUNT
};

// Which cells an operator applies to, and what it gives for an empty cell.
enum class OpCells { Any, Text, Number, TextOrNumber };
// MatchEntry tests the positive form and flips the result when negated is set. An empty cell is
// never compared; onEmpty is its answer, so "!=" holds on an empty cell and "<" does not.
struct SConditionOp {
    OpCells cells;
    bool negated; // the operator holds where its positive form does not
    bool onEmpty;
};

// One row for each code, in the order of ConditionOp. A row left out would still compile: the
// later ones would shift and the last would become a plain non-empty test.
constexpr std::array<SConditionOp, OP_COUNT> kOps = { {
    { OpCells::Any, false, false }, // non-empty
    { OpCells::Any, true, true }, // empty
    { OpCells::Text, false, false },
    { OpCells::Text, true, true },
    { OpCells::Text, false, false },
    { OpCells::Text, true, true },
    { OpCells::Text, false, false },
    { OpCells::Text, true, true },
    { OpCells::Text, false, false },
    { OpCells::Text, true, true },
    { OpCells::TextOrNumber, false, false },
    { OpCells::TextOrNumber, true, true },
    { OpCells::Number, false, false },
    { OpCells::Number, false, false },
    { OpCells::Number, false, false },
    { OpCells::Number, false, false },
    { OpCells::Text, false, false },
    { OpCells::Text, true, true },
} };

// Operator words without a value: the first list, then the second; both give codes 0 and 1.
constexpr std::array<const wchar_t*, 2> kBareOps = { L"=", L"!" };
// Index 0 means non-empty and index 1 empty, as in the short list. So "F:=" asks for a filled
// cell, but "F:==" for an empty one.
constexpr std::array<const wchar_t*, 2> kBareOpsLong = { L"!=", L"==" };
// ParseCondition adds the index to OP_EQUAL: ">=" is at 5, and 10 + 5 is OP_GREATER_EQUAL.
constexpr std::array<const wchar_t*, 6> kNumberOps = { L"==", L"!=", L"<", L"<=", L">", L">=" };
constexpr std::array<const wchar_t*, 16> kTextOps = { L"==", L"!=", L"=I", L"=R", L"!I", L"!R", L"=SI",
    L"=SR", L"!SI", L"!SR", L"=RI", L"!RI", L"=RR", L"!RR", L"=FN", L"!FN" };
// Parallel to kTextOps, entry by entry. The wildcard operators have two spellings each, such as
// "=I" and "=SI", which share a code.
constexpr std::array<int, 16> kTextOpCodes = { OP_EQUAL, OP_NOT_EQUAL, OP_WILDCARD_NOCASE, OP_WILDCARD_CASE,
    OP_NOT_WILDCARD_NOCASE, OP_NOT_WILDCARD_CASE, OP_WILDCARD_NOCASE, OP_WILDCARD_CASE,
    OP_NOT_WILDCARD_NOCASE, OP_NOT_WILDCARD_CASE, OP_REGEX_NOCASE, OP_NOT_REGEX_NOCASE, OP_REGEX_CASE,
    OP_NOT_REGEX_CASE, OP_SAME_FILE, OP_NOT_SAME_FILE };
constexpr std::array<const wchar_t*, 4> kCombiners = { L"OR", L"||", L"AND", L"&&" };
constexpr std::array<int, 4> kCombinerCodes = { CShellTable::COMBINE_OR, CShellTable::COMBINE_OR,
    CShellTable::COMBINE_AND, CShellTable::COMBINE_AND };

constexpr int kCaseSensitivePrefix = 1;
constexpr int kUppercasedPrefix = 3;

bool IsRegexOp(int op)
{
    return op >= OP_REGEX_NOCASE && op <= OP_NOT_REGEX_CASE;
}

bool IsCaseSensitiveOp(int op)
{
    return op == OP_WILDCARD_CASE || op == OP_NOT_WILDCARD_CASE || op == OP_REGEX_CASE
        || op == OP_NOT_REGEX_CASE;
}

// The positive form of a text operator on a non-empty text cell.
bool TextHolds(int op, const std::wstring& cell, const std::wstring& value)
{
    // Clearing the lowest bit maps a negated code to its positive form, 11 to 10 for instance. The
    // case test below still gets the original code, since IsCaseSensitiveOp knows both forms.
    switch (op & ~1) {
    case OP_WILDCARD_NOCASE:
    case OP_WILDCARD_CASE:
        return MatchWildcard(value, cell, IsCaseSensitiveOp(op));
    case OP_REGEX_NOCASE:
    case OP_REGEX_CASE:
        // No error code is requested, because ParseCondition has already refused patterns that do
        // not compile.
        return MatchRegularExpression(value, cell, nullptr, !IsCaseSensitiveOp(op), true);
    case OP_EQUAL:
        // Equality on text ignores case, so "abc" equals "ABC".
        return UpperText(cell) == UpperText(value);
    case OP_SAME_FILE:
        return IsSameFile(cell, value);
    default:
        return false;
    }
}

// The positive form of a numeric operator on a non-empty numeric cell.
bool NumberHolds(int op, double cell, double value)
{
    // The low bit cannot be cleared here as in TextHolds: it would turn "<=" into "<".
    // OP_NOT_EQUAL is therefore listed beside OP_EQUAL and answers the positive question, which
    // MatchEntry negates.
    switch (op) {
    case OP_EQUAL:
    case OP_NOT_EQUAL:
        return cell == value;
    case OP_LESS:
        return cell < value;
    case OP_LESS_EQUAL:
        return cell <= value;
    case OP_GREATER:
        return cell > value;
    case OP_GREATER_EQUAL:
        return cell >= value;
    default:
        return false;
    }
}

// Splits "field:op:value" at its first two colons; field and op trimmed, the value as it is.
void SplitConditionWord(const std::wstring& word, std::wstring& field, std::wstring& op, std::wstring& value)
{
    const std::size_t first = word.find(L':');
    field = word.substr(0, first);
    op.clear();
    value.clear();
    if (first != std::wstring::npos) {
        // Further colons belong to the value: "Path:==:C:\tmp" gives Path, "==" and "C:\tmp".
        const std::size_t second = word.find(L':', first + 1);
        op = word.substr(first + 1, second == std::wstring::npos ? std::wstring::npos : second - first - 1);
        if (second != std::wstring::npos)
            value = word.substr(second + 1);
    }
    TrimBlanks(field);
    TrimBlanks(op);
}

// One condition word into condition; false when it is malformed.
bool ParseCondition(
    const CShellTable& table, const std::wstring& word, CShellTable::STableCondition& condition)
{
    std::wstring fieldText;
    std::wstring op;
    std::wstring value;
    SplitConditionWord(word, fieldText, op, value);
    condition.field = table.FindFieldText(fieldText);
    if (condition.field < 0)
        return false;
    // A field by itself, as in "Name", "Name:" or "Name::", asks for a non-empty cell.
    if (op.empty() && value.empty()) {
        condition.op = OP_NOT_EMPTY;
        return true;
    }
    // An empty value is never compared with; here the operator must be one of the bare words.
    if (value.empty()) {
        int found = FindKeyword(op, kBareOps, kCaseSensitivePrefix);
        if (found < 0)
            found = FindKeyword(op, kBareOpsLong, kCaseSensitivePrefix);
        if (found < 0)
            return false;
        condition.op = found == 0 ? OP_NOT_EMPTY : OP_EMPTY;
        return true;
    }
    // The field's type decides which operators are known and how the value is read. A numeric
    // value is evaluated once here, so that MatchEntry only compares doubles.
    const int type = table.GetField(condition.field)->type;
    if (IsNumericFieldType(type)) {
        const int found = FindKeyword(op, kNumberOps, kCaseSensitivePrefix);
        if (found < 0 || !EvaluateDouble(value, condition.number, nullptr))
            return false;
        condition.op = OP_EQUAL + found;
        return true;
    }
    // This applies whatever the operator, so a wildcard or regular expression on a NAME field must
    // pass the name check too.
    if (type == TFIELD_NAME && !IsValidName(value, true))
        return false;
    const int found = FindKeyword(op, kTextOps, kUppercasedPrefix);
    if (found < 0)
        return false;
    condition.op = kTextOpCodes[static_cast<std::size_t>(found)];
    // A pattern that does not compile would make every negated test hold: refuse it here.
    if (IsRegexOp(condition.op)) {
        int code = 0;
        MatchRegularExpression(value, L"", &code, !IsCaseSensitiveOp(condition.op), true);
        if (code != 0)
            return false;
    }
    condition.text = std::move(value);
    return true;
}

// Conditions stand at even positions and combiners at odd ones, so a valid list has an odd number
// of words. An empty result means a malformed list and cannot be confused with success, which
// yields at least one condition.
template <typename Word, typename TextOf>
std::vector<CShellTable::STableCondition> ParseConditionWords(
    const CShellTable& table, std::span<const Word> words, TextOf textOf)
{
    if (words.size() % 2 == 0)
        return {};
    // Five words give three conditions, from words 0, 2 and 4, joined by words 1 and 3.
    std::vector<CShellTable::STableCondition> conditions((words.size() + 1) / 2);
    for (std::size_t c = 0; c < conditions.size(); ++c) {
        if (!ParseCondition(table, textOf(words[2 * c]), conditions[c]))
            return {};
        if (c + 1 < conditions.size()) {
            const int combiner = FindKeyword(textOf(words[2 * c + 1]), kCombiners, kUppercasedPrefix);
            if (combiner < 0)
                return {};
            // The combiner is kept with the condition on its left; MatchEntry applies it when it
            // reaches the next one.
            conditions[c].combiner = kCombinerCodes[static_cast<std::size_t>(combiner)];
        }
    }
    return conditions;
}

} // namespace

std::vector<CShellTable::STableCondition> CShellTable::ParseConditions(
    const CShellTable& table, std::span<const std::wstring> words)
{
    // The explicit reference return type matters: without it the lambda would return a copy of
    // each word.
    return ParseConditionWords(
        table, words, [](const std::wstring& word) -> const std::wstring& { return word; });
}

std::vector<CShellTable::STableCondition> CShellTable::ParseConditions(
    const CShellTable& table, std::span<const tARGV_EX> words)
{
    return ParseConditionWords(
        table, words, [](const tARGV_EX& word) -> const std::wstring& { return word.text; });
}

// Evaluates strictly from left to right, with no precedence of AND over OR: "A OR B AND C" means
// (A OR B) AND C, so with A true and C false the entry fails. An empty list matches nothing.
bool CShellTable::MatchEntry(const CTEntry& entry, std::span<const STableCondition> conditions) const
{
    bool result = false;
    int combiner = 0;
    for (std::size_t c = 0; c < conditions.size(); ++c) {
        const STableCondition& condition = conditions[c];
        bool holds = false;
        // An unknown operator or undefined field leaves the condition false, even for a negated
        // operator.
        if (condition.op >= 0 && condition.op < OP_COUNT && GetField(condition.field)) {
            const SConditionOp& op = kOps[static_cast<std::size_t>(condition.op)];
            const bool numberOp = op.cells == OpCells::Number || op.cells == OpCells::TextOrNumber;
            const bool textOp = op.cells == OpCells::Text || op.cells == OpCells::TextOrNumber;
            if (entry.IsRow()) {
                // Parameter rows have no empty cells.
                if (op.cells == OpCells::Any)
                    holds = !op.negated;
                else if (numberOp)
                    holds = NumberHolds(condition.op, entry.Row()[condition.field], condition.number)
                        != op.negated;
            } else {
                // An operator that does not suit the kind of a filled cell also stays false,
                // negated or not: "!I" on a number does not hold.
                const CTCell& cell = entry.Cell(condition.field);
                if (cell.IsEmpty())
                    holds = op.onEmpty;
                else if (op.cells == OpCells::Any)
                    holds = !op.negated;
                else if (const std::wstring* text = cell.GetTextValue(); text && textOp)
                    holds = TextHolds(condition.op, *text, condition.text) != op.negated;
                else if (!text && numberOp) {
                    // Integers are compared as doubles, so an integer cell never equals a value
                    // such as 2.5.
                    const double value
                        = cell.GetType() == TFIELD_INTEGER ? cell.GetIntegerValue() : cell.GetNumberValue();
                    // With a cell of 7 and "!=:5", the equality is false, and false != true makes
                    // the condition hold.
                    holds = NumberHolds(condition.op, value, condition.number) != op.negated;
                }
            }
        }
        if (c == 0)
            result = holds;
        else if (combiner == COMBINE_AND)
            result = result && holds;
        else
            result = result || holds;
        // Saved for the next round, as it joins this condition to the following one.
        combiner = condition.combiner;
    }
    return result;
}

bool CShellTable::SelectEntries(std::span<const std::wstring> words, std::span<const tARGV_EX> options)
{
    MarkChanged(CHANGED_TAGS);
    if (words.empty()) {
        TagEntries(1);
        return true;
    }
    // Parsed before the tags are touched, so a malformed list leaves them as they were.
    const std::vector<STableCondition> conditions = ParseConditions(*this, words);
    if (conditions.empty())
        return false;
    // Must come before the loop, which only removes tags: an entry untagged at that point is not
    // tested and stays out.
    if (HasOption(options, L"sS"))
        TagEntries(1);
    // Every entry counts here, whatever the ranged switch.
    for (const auto& entry : m_entries)
        if (entry->IsTagged() && !MatchEntry(*entry, conditions)) {
            entry->SetTagged(false);
            // Only tagged entries get here, so each decrement matches one cleared tag and the
            // count stays in step with the flags.
            --m_taggedCount;
        }
    // Runs after the narrowing and so works on its result.
    if (HasOption(options, L"iI"))
        TagEntries(2);
    if (HasOption(options, L"tT"))
        m_ranged = true;
    // The loop changes the flags directly in the entries, so the index has to be rebuilt from them
    // afterwards.
    RebuildTagIndex();
    return true;
}

bool CShellTable::SelectEntries(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    std::vector<std::wstring> texts;
    texts.reserve(words.size());
    for (const tARGV_EX& word : words)
        texts.push_back(word.text);
    // The vector selects the overload taking strings, so this does not call itself; the copies
    // live until that call returns.
    return SelectEntries(texts, options);
}

} // namespace qor
