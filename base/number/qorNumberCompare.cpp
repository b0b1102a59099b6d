// Comparisons, truth and logic of qorNumber. Every result replaces this value as the
// scalar 1 or 0; the operands are only read, so this value may be one of them.
#include "base/number/qorNumber.h"

#include "base/number/qorNumberKernels.h"

namespace qor {

using qorNumberDetail::AnyNonZero;
using qorNumberDetail::AnyPair;

namespace {

// Reduces two operands to one truth value by scanning their elements, with equality and ordering
// treating shapes differently. Equality accepts operands of unlike shape and calls them different,
// ordering refuses them, and logic ignores shape because it asks each operand only whether it
// holds a non-zero element. The one-operand forms pass this value as the left operand to the
// two-operand forms, which compute the answer completely before SetScalar overwrites anything. An
// empty operand gives false and leaves this value unchanged.
bool SameShape(const qorNumber& a, const qorNumber& b)
{
    return a.GetRows() == b.GetRows() && a.GetCols() == b.GetCols();
}

// The count comes from a alone, so both values must have the same shape. A NaN differs even from
// itself, so a value containing one is not equal to its own copy.
bool AnyDifference(const qorNumber& a, const qorNumber& b)
{
    return AnyPair(a.GetColumnData(0), b.GetColumnData(0), a.GetElementCount(),
        [](double x, double y) { return x != y; });
}

} // namespace

bool qorNumber::IsEqual(const qorNumber& other)
{
    return IsEqual(*this, other);
}

bool qorNumber::IsEqual(const qorNumber& left, const qorNumber& right)
{
    if (!left.IsValid() || !right.IsValid())
        return false;
    // The shape test must come first: it keeps the scan from running past the end of a smaller
    // right operand.
    const bool equal = SameShape(left, right) && !AnyDifference(left, right);
    SetScalar(equal ? 1 : 0);
    return true;
}

bool qorNumber::IsNotEqual(const qorNumber& other)
{
    return IsNotEqual(*this, other);
}

bool qorNumber::IsNotEqual(const qorNumber& left, const qorNumber& right)
{
    if (!left.IsValid() || !right.IsValid())
        return false;
    const bool differs = !SameShape(left, right) || AnyDifference(left, right);
    SetScalar(differs ? 1 : 0);
    return true;
}

// The stop condition is the opposite of the wanted relation, so 1 means that no pair broke it. A
// scalar is not stretched over a vector; that pairing returns false.
template <class Stop>
bool qorNumber::CompareOrdered(const qorNumber& left, const qorNumber& right, Stop stops)
{
    if (!left.IsValid() || !right.IsValid() || !SameShape(left, right))
        return false;
    // A pair with a NaN satisfies no relation, so it never stops the comparison.
    const bool stopped = AnyPair(left.Elements(), right.Elements(), left.GetElementCount(), stops);
    SetScalar(stopped ? 0 : 1);
    return true;
}

bool qorNumber::IsGreater(const qorNumber& other)
{
    return IsGreater(*this, other);
}

bool qorNumber::IsGreater(const qorNumber& left, const qorNumber& right)
{
    // For {3, 5} against {1, 5} the second pair stops, since 5 >= 5, and the result is 0. Writing
    // the condition as !(element > partner) would make NaN pairs stop too.
    return CompareOrdered(left, right, [](double element, double partner) { return partner >= element; });
}

bool qorNumber::IsGreaterOrEqual(const qorNumber& other)
{
    return IsGreaterOrEqual(*this, other);
}

bool qorNumber::IsGreaterOrEqual(const qorNumber& left, const qorNumber& right)
{
    return CompareOrdered(left, right, [](double element, double partner) { return partner > element; });
}

bool qorNumber::IsLess(const qorNumber& other)
{
    return IsLess(*this, other);
}

bool qorNumber::IsLess(const qorNumber& left, const qorNumber& right)
{
    return CompareOrdered(left, right, [](double element, double partner) { return partner <= element; });
}

bool qorNumber::IsLessOrEqual(const qorNumber& other)
{
    return IsLessOrEqual(*this, other);
}

bool qorNumber::IsLessOrEqual(const qorNumber& left, const qorNumber& right)
{
    return CompareOrdered(left, right, [](double element, double partner) { return partner < element; });
}

bool qorNumber::IsAnyNonZero() const noexcept
{
    return AnyNonZero(Elements(), GetElementCount());
}

bool qorNumber::IsAllZero() const noexcept
{
    // An empty value is neither all zero nor any non-zero, hence the validity test.
    return IsValid() && !IsAnyNonZero();
}

bool qorNumber::LogicalAnd(const qorNumber& other)
{
    return LogicalAnd(*this, other);
}

bool qorNumber::LogicalAnd(const qorNumber& left, const qorNumber& right)
{
    if (!left.IsValid() || !right.IsValid())
        return false;
    // The operands may differ in size: {0, 0, 3} and {0, 1} give 1.
    const bool result = left.IsAnyNonZero() && right.IsAnyNonZero();
    SetScalar(result ? 1 : 0);
    return true;
}

bool qorNumber::LogicalOr(const qorNumber& other)
{
    return LogicalOr(*this, other);
}

bool qorNumber::LogicalOr(const qorNumber& left, const qorNumber& right)
{
    if (!left.IsValid() || !right.IsValid())
        return false;
    const bool result = left.IsAnyNonZero() || right.IsAnyNonZero();
    SetScalar(result ? 1 : 0);
    return true;
}

bool qorNumber::LogicalNot()
{
    return LogicalNot(*this);
}

bool qorNumber::LogicalNot(const qorNumber& value)
{
    if (!value.IsValid())
        return false;
    // The scan finishes before SetScalar runs, so value may be this object. {0, 0} gives 1, {0, 2}
    // gives 0.
    SetScalar(value.IsAllZero() ? 1 : 0);
    return true;
}

} // namespace qor
