// Comparisons, truth and logic of qorNumber. Every result replaces this value as the
// scalar 1 or 0.
#include "zellib/number/qorNumber.h"

#include "zellib/number/qorNumberKernels.h"

namespace qor {

using qorNumberDetail::AnyNonZero;
using qorNumberDetail::AnyPair;

// Numbers of different shape are a valid comparison with result 0; false is returned only for an
// invalid operand and leaves this value unchanged. The shape test comes first so that the pairs
// are read only when both have the same number of elements. A NaN differs even from itself, so a
// number containing one is not equal to its own copy.
bool qorNumber::IsEqual(const qorNumber& other)
{
    if (!IsValid() || !other.IsValid())
        return false;
    const bool equal = m_rows == other.m_rows && m_cols == other.m_cols
        && !AnyPair(
            Elements(), other.Elements(), GetElementCount(), [](double a, double b) { return a != b; });
    SetScalar(equal ? 1 : 0);
    return true;
}

bool qorNumber::IsNotEqual(const qorNumber& other)
{
    if (!IsValid() || !other.IsValid())
        return false;
    const bool differs = m_rows != other.m_rows || m_cols != other.m_cols
        || AnyPair(
            Elements(), other.Elements(), GetElementCount(), [](double a, double b) { return a != b; });
    SetScalar(differs ? 1 : 0);
    return true;
}

// The caller passes the opposite of the relation it wants, and one pair that meets it makes the
// result 0. For [3 5] > [1 5] the second pair stops at 5 >= 5, giving 0. Unlike equality,
// differing shapes fail here and leave this value as it was.
template <class Stop> bool qorNumber::CompareOrdered(const qorNumber& other, Stop stops)
{
    if (!IsValid() || !other.IsValid() || m_rows != other.m_rows || m_cols != other.m_cols)
        return false;
    // A pair with a NaN satisfies no relation, so it never stops the comparison.
    const bool stopped = AnyPair(Elements(), other.Elements(), GetElementCount(), stops);
    SetScalar(stopped ? 0 : 1);
    return true;
}

bool qorNumber::IsGreater(const qorNumber& other)
{
    return CompareOrdered(other, [](double element, double partner) { return partner >= element; });
}

bool qorNumber::IsGreaterOrEqual(const qorNumber& other)
{
    return CompareOrdered(other, [](double element, double partner) { return partner > element; });
}

bool qorNumber::IsLess(const qorNumber& other)
{
    // Equal elements must stop a strict comparison: 2 < 2 gives 0, while IsLessOrEqual lets that
    // pair pass.
    return CompareOrdered(other, [](double element, double partner) { return partner <= element; });
}

bool qorNumber::IsLessOrEqual(const qorNumber& other)
{
    return CompareOrdered(other, [](double element, double partner) { return partner < element; });
}

bool qorNumber::IsAnyNonZero() const noexcept
{
    return AnyNonZero(Elements(), GetElementCount());
}

bool qorNumber::IsAllZero() const noexcept
{
    // An invalid number is not all zero, so false here does not prove that a non-zero element
    // exists.
    return IsValid() && !IsAnyNonZero();
}

// Each operand is first reduced to one truth value, so the shapes need not match: [0 2] and [3 0
// 0] give 1.
bool qorNumber::LogicalAnd(const qorNumber& other)
{
    if (!IsValid() || !other.IsValid())
        return false;
    const bool result = IsAnyNonZero() && other.IsAnyNonZero();
    SetScalar(result ? 1 : 0);
    return true;
}

bool qorNumber::LogicalOr(const qorNumber& other)
{
    if (!IsValid() || !other.IsValid())
        return false;
    const bool result = IsAnyNonZero() || other.IsAnyNonZero();
    SetScalar(result ? 1 : 0);
    return true;
}

// Negates the truth of the whole number, not each element: [0 0] becomes 1 and [0 4] becomes 0.
bool qorNumber::LogicalNot()
{
    if (!IsValid())
        return false;
    SetScalar(IsAllZero() ? 1 : 0);
    return true;
}

} // namespace qor
