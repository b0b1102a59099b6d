#include "runtime/macro/Condition.h"

#include <array>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/shell/PlanSwitch.h"
#include "base/text/FilePaths.h"

namespace qor {

namespace {

enum class CompareKind { difference, wildcard, regex, file };

// One compare operator. Difference operators test the sign of A - B; the others test a
// match, which "!" operators negate. The name check of the N variants requires A to be a
// valid name and B a valid name pattern; when it fails the match counts as false.
struct SCompareOperator {
    const wchar_t* text;
    CompareKind kind;
    bool (*sign)(double difference); // difference operators only
    bool negate = false;
    bool caseSensitive = false;
    bool nameCheck = false;
};

// Written so that a NaN difference makes every test but != false.
bool IsNegative(double d)
{
    return d < 0;
}
bool IsNotPositive(double d)
{
    return d <= 0;
}
bool IsZero(double d)
{
    return d == 0;
}
bool IsNotZero(double d)
{
    return d != 0;
}
bool IsNotNegative(double d)
{
    return d >= 0;
}
bool IsPositive(double d)
{
    return d > 0;
}

constexpr CompareKind kDiff = CompareKind::difference;
constexpr CompareKind kWild = CompareKind::wildcard;
constexpr CompareKind kRegex = CompareKind::regex;
constexpr CompareKind kFile = CompareKind::file;

// The order is the operators' index.
const std::array<SCompareOperator, kConditionCompareOperatorCount> kCompareOperators = { {
    { L"<", kDiff, IsNegative },
    { L"<=", kDiff, IsNotPositive },
    { L"==", kDiff, IsZero },
    { L"!=", kDiff, IsNotZero },
    { L">=", kDiff, IsNotNegative },
    { L">", kDiff, IsPositive },
    { L"=SI", kWild, nullptr, false, false, false },
    { L"!SI", kWild, nullptr, true, false, false },
    { L"=SR", kWild, nullptr, false, true, false },
    { L"!SR", kWild, nullptr, true, true, false },
    { L"=NI", kWild, nullptr, false, false, true },
    { L"!NI", kWild, nullptr, true, false, true },
    { L"=NR", kWild, nullptr, false, true, true },
    { L"!NR", kWild, nullptr, true, true, true },
    { L"=RSI", kRegex, nullptr, false, false, false },
    { L"!RSI", kRegex, nullptr, true, false, false },
    { L"=RSR", kRegex, nullptr, false, true, false },
    { L"!RSR", kRegex, nullptr, true, true, false },
    { L"=RNI", kRegex, nullptr, false, false, true },
    { L"!RNI", kRegex, nullptr, true, false, true },
    { L"=RNR", kRegex, nullptr, false, true, true },
    { L"!RNR", kRegex, nullptr, true, true, true },
    { L"=FN", kFile, nullptr, false },
    { L"!FN", kFile, nullptr, true },
} };

struct SLogicalOperator {
    const wchar_t* text;
    bool isOr;
};

constexpr SLogicalOperator kLogicalOperators[] = {
    { L"||", true },
    { L"OR", true },
    { L"&&", false },
    { L"AND", false },
};

// Whether the word is the keyword (0-terminated) without regard to case. Conditions ask for
// every statement, so the keyword is not measured first.
bool SameWordIgnoringCase(std::wstring_view word, const wchar_t* keyword)
{
    std::size_t i = 0;
    for (; i < word.size(); ++i) {
        const wchar_t k = keyword[i];
        if (k == 0)
            return false;
        const wchar_t c = word[i];
        if (c == k)
            continue;
        if (LowerChar(c) != LowerChar(k))
            return false;
    }
    return keyword[i] == 0;
}

const SLogicalOperator* FindLogicalOperator(std::wstring_view word)
{
    for (const SLogicalOperator& op : kLogicalOperators)
        if (SameWordIgnoringCase(word, op.text))
            return &op;
    return nullptr;
}

// Case-insensitive text order by lower-cased code points: negative, zero or positive.
double CompareTextIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t ca = LowerChar(a[i]);
        const wchar_t cb = LowerChar(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A - B of the operands' values when both are numbers, else their text order.
double Difference(std::wstring_view a, std::wstring_view b)
{
    double x = 0;
    double y = 0;
    // Two whole numbers, the commonest operands, are read directly.
    if (PlansOn() && IsShortInteger(a, x) && IsShortInteger(b, y))
        return x - y;
    if (EvaluateDouble(a, x) && EvaluateDouble(b, y))
        return x - y;
    return CompareTextIgnoringCase(a, b);
}

// An operand of Difference with its whole number read first; its other numbers may be
// known beforehand.
struct SOperand {
    std::wstring_view text;
    const SConditionSide* known = nullptr; // null: the full number is read from the text
    bool isShort = false;
    double shortValue = 0;
};

[[gnu::always_inline]] inline bool ReadNumber(const SOperand& operand, double& value)
{
    if (operand.known) {
        value = operand.known->number;
        return operand.known->isNumber;
    }
    // A whole number reads as the same number in full.
    if (operand.isShort) {
        value = operand.shortValue;
        return true;
    }
    return EvaluateDouble(operand.text, value);
}

// Difference of two operands, reading only what it must: a known operand is not read at
// all, and a text that cannot change the evaluator's state is not read in full when the
// other operand decided the outcome already.
[[gnu::always_inline]] inline double Difference(const SOperand& a, const SOperand& b)
{
    if (a.isShort && b.isShort)
        return a.shortValue - b.shortValue;
    double x = 0;
    double y = 0;
    if (b.known && !b.known->isNumber) {
        if (!a.known && !a.isShort && MayUseRandomState(a.text))
            EvaluateDouble(a.text, x);
        return CompareTextIgnoringCase(a.text, b.text);
    }
    if (ReadNumber(a, x) && ReadNumber(b, y))
        return x - y;
    return CompareTextIgnoringCase(a.text, b.text);
}

bool PassesNameCheck(const std::wstring& a, const std::wstring& b)
{
    return IsValidName(b, true) && IsValidName(a, false);
}

bool SameFile(const std::wstring& a, const std::wstring& b, bool negate)
{
    // A comparison that throws decides nothing, so the group is false either way.
    try {
        return IsSameFile(a, b) != negate;
    } catch (...) {
        return false;
    }
}

// The truth value of one group, or the code of a failed regular expression.
int EvaluateGroup(const SCompareOperator& op, const std::wstring& a, const std::wstring& b, bool& value)
{
    switch (op.kind) {
    case CompareKind::difference:
        value = op.sign(Difference(a, b));
        return 0;
    case CompareKind::wildcard: {
        const bool match = (!op.nameCheck || PassesNameCheck(a, b)) && MatchWildcard(b, a, op.caseSensitive);
        value = match != op.negate;
        return 0;
    }
    case CompareKind::regex: {
        bool match = false;
        if (!op.nameCheck || PassesNameCheck(a, b)) {
            int code = 0;
            match = MatchRegularExpression(b, a, &code, !op.caseSensitive, true);
            if (code)
                return code;
        }
        value = match != op.negate;
        return 0;
    }
    case CompareKind::file:
        value = SameFile(a, b, op.negate);
        return 0;
    }
    return kConditionSyntax;
}

} // namespace

int FindConditionCompareOperator(std::wstring_view word)
{
    // The difference operators, the commonest by far, at their indexes in the table; no other
    // operator is as short.
    if (word.size() == 1)
        return word[0] == L'<' ? 0 : word[0] == L'>' ? 5 : -1;
    if (word.size() == 2) {
        if (word[1] != L'=')
            return -1;
        switch (word[0]) {
        case L'<':
            return 1;
        case L'=':
            return 2;
        case L'!':
            return 3;
        case L'>':
            return 4;
        default:
            return -1;
        }
    }
    for (std::size_t i = 0; i < kCompareOperators.size(); ++i)
        if (SameWordIgnoringCase(word, kCompareOperators[i].text))
            return static_cast<int>(i);
    return -1;
}

int EvaluateConditionList(std::span<const tARGV_EX> words, bool& result, int* consumed)
{
    int used = 0;
    auto finish = [&](int code) {
        if (consumed)
            *consumed = used;
        return code;
    };
    result = false;
    const std::size_t count = words.size();
    if (count < 3 || (count + 1) % 4 != 0)
        return finish(2);

    bool running = false;
    const SLogicalOperator* join = nullptr;
    for (std::size_t i = 0; i < count; i += 4) {
        if (i > 0) {
            join = FindLogicalOperator(words[i - 1].text);
            if (!join)
                return finish(12);
            ++used;
        }
        const int index = FindConditionCompareOperator(words[i + 1].text);
        if (index < 0)
            return finish(12);
        bool group = false;
        if (const int code = EvaluateGroup(kCompareOperators[index], words[i].text, words[i + 2].text, group))
            return finish(code);
        used += 3;
        if (!join)
            running = group;
        else if (join->isOr)
            running = running || group;
        else
            running = running && group;
    }
    result = running;
    return finish(0);
}

bool EvaluatePlainComparison(std::wstring_view marked, bool& result)
{
    // The words as SplitArguments finds them, without quoted words or a 0 that ends the text.
    std::wstring_view words[3];
    std::size_t count = 0;
    std::size_t i = 0;
    const std::size_t n = marked.size();
    for (;;) {
        while (i < n && IsBlankChar(marked[i]))
            ++i;
        if (i == n)
            break;
        const std::size_t begin = i;
        for (; i < n; ++i) {
            const wchar_t c = marked[i];
            if (c > 32)
                continue;
            if (c == kMarkQuote || c == 0)
                return false;
            if (IsBlankChar(c))
                break;
        }
        if (count == 3)
            return false;
        words[count++] = marked.substr(begin, i - begin);
    }
    if (count != 3)
        return false;
    const int index = FindConditionCompareOperator(words[1]);
    if (index < 0 || kCompareOperators[static_cast<std::size_t>(index)].kind != CompareKind::difference)
        return false;
    result = kCompareOperators[static_cast<std::size_t>(index)].sign(Difference(words[0], words[2]));
    return true;
}

namespace {

// Whether the text is one word as SplitArguments finds it in an unquoted text: not empty, no
// blank, quote marker or 0 character in it.
[[gnu::always_inline]] inline bool IsPlainWord(std::wstring_view text)
{
    if (text.empty())
        return false;
    for (const wchar_t c : text)
        if (c <= 32 && (c == kMarkQuote || c == 0 || IsBlankChar(c)))
            return false;
    return true;
}

// The words of a condition's operands: a variable stands for a whole word when blanks or
// the ends of the text surround it.
struct SLayoutWord {
    int operand = -1; // a variable operand; -1: the literal text
    std::wstring_view text;
};

bool SplitLayout(const SMacroOperandList& operands, std::vector<SLayoutWord>& words)
{
    // Whether the text before the next operand ends in a blank (or there is none).
    bool separated = true;
    for (std::size_t i = 0; i < operands.size(); ++i) {
        const SMacroOperand& operand = operands[i];
        const int type = operand.type & ~MOP_SHORT;
        if (type == MOP_VARIABLE) {
            const bool followed = i + 1 == operands.size()
                || ((operands[i + 1].type & ~MOP_SHORT) == MOP_TEXT && !operands[i + 1].text.empty()
                    && IsBlankChar(operands[i + 1].text.front()));
            if (!separated || !followed)
                return false;
            words.push_back({ static_cast<int>(i), {} });
            separated = false;
            continue;
        }
        if (type != MOP_TEXT)
            return false;
        const std::wstring_view text = operand.text;
        std::size_t p = 0;
        while (p < text.size()) {
            const wchar_t c = text[p];
            if (IsMarkerChar(c))
                return false;
            if (IsBlankChar(c)) {
                ++p;
                continue;
            }
            const std::size_t begin = p;
            while (p < text.size() && !IsBlankChar(text[p])) {
                if (IsMarkerChar(text[p]))
                    return false;
                ++p;
            }
            words.push_back({ -1, text.substr(begin, p - begin) });
        }
        separated = text.empty() || IsBlankChar(text.back());
    }
    return true;
}

SConditionSide MakeSide(const SLayoutWord& word)
{
    SConditionSide side;
    side.operand = word.operand;
    if (word.operand >= 0)
        return side;
    side.literal.assign(word.text);
    if (MayUseRandomState(side.literal))
        return side;
    side.known = true;
    side.isShort = IsShortInteger(side.literal, side.shortValue);
    side.isNumber = EvaluateDouble(side.literal, side.number);
    return side;
}

} // namespace

std::shared_ptr<const SConditionForm> PrepareCondition(const SMacroOperandList& operands)
{
    std::vector<SLayoutWord> words;
    if (!SplitLayout(operands, words) || words.size() != 3 || words[1].operand >= 0)
        return nullptr;
    // A condition without a variable is left to the expansion, which reads it as it is.
    if (words[0].operand < 0 && words[2].operand < 0)
        return nullptr;
    const int index = FindConditionCompareOperator(words[1].text);
    if (index < 0 || kCompareOperators[static_cast<std::size_t>(index)].kind != CompareKind::difference)
        return nullptr;
    auto form = std::make_shared<SConditionForm>();
    form->compare = index;
    form->left = MakeSide(words[0]);
    form->right = MakeSide(words[2]);
    return form;
}

namespace {

// One side of a prepared condition: false when a variable's text is not one plain word.
[[gnu::always_inline]] inline bool ReadSide(
    const SConditionSide& side, std::wstring_view value, SOperand& operand)
{
    if (side.operand < 0) {
        operand.text = side.literal;
        if (side.known) {
            operand.known = &side;
            operand.isShort = side.isShort;
            operand.shortValue = side.shortValue;
            return true;
        }
    } else {
        operand.text = value;
    }
    // A whole number is one plain word.
    operand.isShort = IsShortInteger(operand.text, operand.shortValue);
    return operand.isShort || side.operand < 0 || IsPlainWord(operand.text);
}

} // namespace

bool EvaluatePreparedCondition(
    const SConditionForm& form, std::wstring_view left, std::wstring_view right, bool& result)
{
    SOperand a;
    SOperand b;
    if (!ReadSide(form.left, left, a) || !ReadSide(form.right, right, b))
        return false;
    result = kCompareOperators[static_cast<std::size_t>(form.compare)].sign(Difference(a, b));
    return true;
}

bool ComparePreparedShortIntegers(const SConditionForm& form, double left, double right)
{
    return kCompareOperators[static_cast<std::size_t>(form.compare)].sign(left - right);
}

} // namespace qor
