// The recursive descent over the normalised expression text: the conditional, the operator
// levels, the primaries and the resolution of names.
#include "eval/core/ExEval.h"

#include <array>
#include <cwchar>

#include "base/codes/ErrorCodes.h"
#include "base/text/TextUtils.h"
#include "base/text/UnicodeLocale.h"
#include "eval/core/ExEvalChars.h"
#include "eval/core/ExEvalOperators.h"

namespace qor {

namespace {

bool IsAsciiDigit(wchar_t c)
{
    return IsEvalDigit(c);
}

bool IsNameChar(wchar_t c)
{
    return IsEvalNameChar(c);
}

bool IsFunctionNameChar(wchar_t c)
{
    return IsEvalFunctionNameChar(c);
}

// Counts one level of nesting for the time a primary is being parsed.
class CNestingGuard {
public:
    explicit CNestingGuard(int& nesting)
        : m_nesting(nesting)
    {
        ++m_nesting;
    }
    ~CNestingGuard() { --m_nesting; }
    CNestingGuard(const CNestingGuard&) = delete;
    CNestingGuard& operator=(const CNestingGuard&) = delete;

private:
    int& m_nesting;
};

} // namespace

bool CExEval::ParseConditional(CEvalOperand& value, EvalSource& source)
{
    if (!ParseLevel(kOrLevel, value, source))
        return false;
    if (Peek() != L'?' || !StartsConditionalBranch(Peek(1)))
        return true;
    ++m_cursor;
    source = nullptr;
    CEvalOperand whenTrue;
    EvalSource ignored = nullptr;
    if (!ParseLevel(kOrLevel, whenTrue, ignored))
        return false;
    SkipBlank();
    const bool colon = Peek() == L':';
    if (!AtEnd())
        ++m_cursor;
    if (!colon)
        return Fail(kColonExpected);
    CEvalOperand whenFalse;
    if (!ParseLevel(kOrLevel, whenFalse, ignored))
        return false;
    // Both branches are evaluated; the condition only chooses.
    value = value.Get().IsAnyNonZero() ? std::move(whenTrue) : std::move(whenFalse);
    return true;
}

bool CExEval::ParseLevel(int level, CEvalOperand& value, EvalSource& source)
{
    if (level >= kPrimaryLevel)
        return ParsePrimary(value, source);
    // Precedence climbing: after an operand the tightest level whose operator stands at the
    // cursor takes it, its right operand being everything tighter than that level. This
    // reads the same text the same way as descending level by level, each level trying its
    // own operators, but looks at the operators once per operand instead of once per level.
    if (!ParsePrimary(value, source))
        return false;
    for (;;) {
        SkipBlank();
        int found = 0;
        bool dot = false;
        const SEvalOperator* op = MatchOperator(level, found, dot);
        if (!op)
            return true;
        CEvalOperand right;
        EvalSource ignored = nullptr;
        if (!ParseLevel(found + 1, right, ignored))
            return false;
        source = nullptr;
        if (!ApplyOperator(*op, value, right, dot))
            return Fail(op->failure);
    }
}

namespace {

// The level of the operators that begin with a character (all of one level), 0 for a
// character that begins none.
const auto kOperatorLevels = [] {
    std::array<unsigned char, 128> levels {};
    for (int level = kOrLevel; level <= kPowerLevel; ++level)
        for (const SEvalOperator& op : GetLevelOperators(level))
            levels[static_cast<std::size_t>(op.token.front())] = static_cast<unsigned char>(level);
    return levels;
}();

} // namespace

const SEvalOperator* MatchEvalOperator(
    std::wstring_view text, std::size_t& cursor, int loosest, int& level, bool& dot)
{
    dot = cursor < text.size() && text[cursor] == L'?';
    const std::size_t at = cursor + (dot ? 1 : 0);
    if (at >= text.size())
        return nullptr;
    const wchar_t first = text[at];
    // Only the level whose operators begin with this character can match.
    level = first >= 0 && first < 128 ? kOperatorLevels[static_cast<std::size_t>(first)] : 0;
    if (level == 0 || level < loosest)
        return nullptr;
    const std::wstring_view rest = text.substr(at);
    for (const SEvalOperator& op : GetLevelOperators(level)) {
        if (rest.starts_with(op.token)) {
            cursor = at + op.token.size();
            return &op;
        }
    }
    return nullptr;
}

const SEvalOperator* CExEval::MatchOperator(int loosest, int& level, bool& dot)
{
    return MatchEvalOperator(m_expression, m_cursor, loosest, level, dot);
}

bool CExEval::ApplyOperator(const SEvalOperator& op, CEvalOperand& left, CEvalOperand& right, bool dot)
{
    SElementStep step;
    if (op.element && (left.IsArray() || right.IsArray()) && op.element(left, right, dot, step)) {
        if (step.form == EElementForm::ArrayArray) {
            left.Chain(step, std::move(right));
        } else if (left.IsScalar()) {
            // The scalar is in the step; the array operand carries on.
            right.Chain(step);
            left = std::move(right);
        } else {
            left.Chain(step);
        }
        return true;
    }
    const qorNumber& r = right.Get();
    if (left.IsView() && !left.IsScalar()) {
        // An item's value is only read: the result is a new value, not a copy to change.
        qorNumber result;
        const bool ok = op.apply(result, left.Get(), r, dot);
        left.Set(std::move(result));
        return ok;
    }
    qorNumber& l = left.Own();
    return op.apply(l, l, r, dot);
}

bool CExEval::ParsePrimary(CEvalOperand& value, EvalSource& source)
{
    CNestingGuard guard(m_nesting);
    if (m_nesting > kMaxNesting)
        return Fail(kStackOverflow);
    SkipBlank();
    source = nullptr;
    EvalSource ignored = nullptr;
    const wchar_t c = Peek();
    if (AtEnd())
        return Fail(kUnexpectedEnd);
    if (c == L'!' && Peek(1) != L'=') {
        ++m_cursor;
        if (!ParsePrimary(value, ignored))
            return false;
        qorNumber result;
        const bool ok = result.LogicalNot(value.Get());
        value.Set(std::move(result));
        return ok || Fail(kLogicalNotFailed);
    }
    if (c == L'-') {
        ++m_cursor;
        if (!ParsePrimary(value, ignored))
            return false;
        if (value.IsArray()) {
            value.Chain({ EElementOp::Negate, EElementForm::Unary, 0, nullptr });
            return true;
        }
        return value.Own().Negate() || Fail(kNegationFailed);
    }
    if (c == L'(') {
        ++m_cursor;
        if (!ParseConditional(value, source))
            return false;
        SkipBlank();
        if (Peek() != L')')
            return Fail(kBracketExpected);
        ++m_cursor;
        return true;
    }
    if (c == L'|') {
        ++m_cursor;
        if (!ParseConditional(value, ignored))
            return false;
        SkipBlank();
        if (Peek() != L'|')
            return Fail(kBarExpected);
        ++m_cursor;
        // A value without magnitude (a matrix that is not square or has no determinant)
        // fails without a code of its own.
        qorNumber result;
        const bool ok = result.Magnitude(value.Get());
        value.Set(std::move(result));
        return ok;
    }
    if (IsAsciiDigit(c) || (c == L'.' && IsAsciiDigit(Peek(1))))
        return ParseNumber(value);
    if (IsLetterChar(c))
        return ParseName(value, source);
    return Fail(kOperandExpected);
}

std::size_t ReadEvalNumber(const wchar_t* start, double& value)
{
    // A whole number of up to 15 digits, the commonest operand, is exact in a double and is
    // read here; a fraction, an exponent, a hexadecimal number or a longer one goes to wcstod.
    {
        const wchar_t* digit = start;
        double whole = 0;
        while (digit - start < 16 && IsAsciiDigit(*digit))
            whole = whole * 10 + (*digit++ - L'0');
        const wchar_t next = *digit;
        if (digit > start && digit - start < 16 && !IsAsciiDigit(next) && next != L'.' && next != L'e'
            && next != L'E' && next != L'x' && next != L'X') {
            value = whole;
            return static_cast<std::size_t>(digit - start);
        }
    }
    // A decimal fraction of up to 15 digits in all is a whole number of up to 15 digits
    // divided by a power of ten, both exact in a double; their quotient is the correctly
    // rounded value, as wcstod gives it.
    {
        static constexpr double kPowersOfTen[]
            = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
        const wchar_t* digit = start;
        double whole = 0;
        int digits = 0;
        while (digits < 16 && IsAsciiDigit(*digit)) {
            whole = whole * 10 + (*digit++ - L'0');
            ++digits;
        }
        if (*digit == L'.') {
            const wchar_t* point = digit++;
            while (digits < 16 && IsAsciiDigit(*digit)) {
                whole = whole * 10 + (*digit++ - L'0');
                ++digits;
            }
            const wchar_t next = *digit;
            const auto fraction = digit - point - 1;
            if (digits > 0 && digits < 16 && !IsAsciiDigit(next) && next != L'e' && next != L'E') {
                value = whole / kPowersOfTen[fraction];
                return static_cast<std::size_t>(digit - start);
            }
        }
    }
    wchar_t* end = nullptr;
    // The decimal point is "." whatever locale the process has chosen.
    value = wcstod_l(start, &end, UnicodeLocale());
    return static_cast<std::size_t>(end - start);
}

bool CExEval::ParseNumber(CEvalOperand& value)
{
    double number = 0;
    const std::size_t length = ReadEvalNumber(m_expression.c_str() + m_cursor, number);
    if (length == 0)
        return Fail(kOperandExpected);
    m_cursor += length;
    value.SetScalar(number);
    return true;
}

bool CExEval::ParseName(CEvalOperand& value, EvalSource& source)
{
    const std::wstring_view text(m_expression);
    const std::size_t start = m_cursor;
    std::size_t end = start + 1;
    while (end < text.size() && IsNameChar(text[end]))
        ++end;
    const std::wstring_view name = text.substr(start, end - start);

    if (m_resolver && m_resolver->MayNameItem(name)) {
        // A TABLE item, else a number item or a port (both read in place where they can be);
        // one that yields no numbers leaves the name to the built-ins.
        qorNumber found;
        EvalSource table = nullptr;
        const qorNumber* item = nullptr;
        bool resolved = false;
        if (m_resolver->ViewTable(name, item, table)) {
            resolved = item && item->IsValid();
        } else if (table = nullptr; m_resolver->FindTable(name, found, table)) {
            item = nullptr;
            resolved = found.IsValid();
        } else if (m_resolver->FindNumberItem(name, item)) {
            table = nullptr;
            resolved = item && item->IsValid();
        } else if (table = nullptr; m_resolver->ViewPort(name, item)) {
            resolved = item && item->IsValid();
        } else {
            resolved = m_resolver->ReadPort(name, found) && found.IsValid();
        }
        if (resolved) {
            if (item)
                value.SetView(*item);
            else
                value.Set(std::move(found));
            source = table;
            m_cursor = end;
            return true;
        }
    }

    // Not an item: a built-in function, named by letters and digits only.
    end = start + 1;
    while (end < text.size() && IsFunctionNameChar(text[end]))
        ++end;
    const SBuiltinRow* row = m_builtins.Find(text.substr(start, end - start));
    if (!row)
        return Fail(kUnknownFunction);
    m_cursor = end;
    source = nullptr;
    return CallBuiltin(*row, value);
}

} // namespace qor
