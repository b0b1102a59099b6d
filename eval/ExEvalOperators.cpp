/*
 * Supplies the binary operators of the expression language, grouped by precedence level. Each
 * function works in place on the left operand and returns false when it fails; most hand over to a
 * qorNumber method. The dot flag selects elementwise work for *, / and ^, makes || and && fail,
 * and has no effect on the others.
 */
#include "eval/ExEvalOperators.h"

#include <cmath>
#include <limits>

namespace qor {

namespace {

bool SameShape(const qorNumber& a, const qorNumber& b)
{
    return a.GetRows() == b.GetRows() && a.GetCols() == b.GetCols();
}

// Divisors closer to 0 than the smallest normal float give the largest double.
double GuardedQuotient(double a, double b)
{
    constexpr double tiny = 1.1754943508222875e-38;
    // 6 / 1e-40 gives the largest double, and so does -6 / 0, as the sign is not carried over. A
    // NaN divisor fails both comparisons and reaches the division, which gives NaN.
    return b > -tiny && b < tiny ? std::numeric_limits<double>::max() : a / b;
}

// A 0 base gives 0, a 0 exponent 1. A negative base with an exponent that is not integral
// has no real power and gives NaN, as qorNumber::Power does.
double GuardedPower(double base, double exponent)
{
    // Tested before the exponent, so 0 ^ 0 is 0, and 0 ^ -1 is 0 instead of infinity.
    if (base == 0)
        return 0;
    if (exponent == 0)
        return 1;
    return std::pow(base, exponent);
}

bool Or(qorNumber& left, const qorNumber& right, bool dot)
{
    return !dot && left.LogicalOr(right);
}

bool And(qorNumber& left, const qorNumber& right, bool dot)
{
    return !dot && left.LogicalAnd(right);
}

bool Equal(qorNumber& left, const qorNumber& right, bool)
{
    return left.IsEqual(right);
}

bool NotEqual(qorNumber& left, const qorNumber& right, bool)
{
    return left.IsNotEqual(right);
}

bool Greater(qorNumber& left, const qorNumber& right, bool)
{
    return left.IsGreater(right);
}

bool Less(qorNumber& left, const qorNumber& right, bool)
{
    return left.IsLess(right);
}

bool GreaterOrEqual(qorNumber& left, const qorNumber& right, bool)
{
    return left.IsGreaterOrEqual(right);
}

bool LessOrEqual(qorNumber& left, const qorNumber& right, bool)
{
    return left.IsLessOrEqual(right);
}

bool Add(qorNumber& left, const qorNumber& right, bool)
{
    return left.Add(right);
}

bool Subtract(qorNumber& left, const qorNumber& right, bool)
{
    return left.Subtract(right);
}

bool Multiply(qorNumber& left, const qorNumber& right, bool dot)
{
    // Without the dot, or with differing shapes, the product is left to qorNumber::Multiply.
    if (!dot || !left.IsValid() || !SameShape(left, right))
        return left.Multiply(right);
    double* e = left.GetColumnData(0);
    const double* r = right.GetColumnData(0);
    const std::size_t n = left.GetElementCount();
    for (std::size_t i = 0; i < n; ++i)
        e[i] *= r[i];
    return true;
}

bool Divide(qorNumber& left, const qorNumber& right, bool dot)
{
    if (!dot || !left.IsValid() || !right.IsValid())
        return left.Divide(right);
    // Comes before the scalar case, so two scalars divided with the dot also get the guarded
    // quotient.
    if (SameShape(left, right)) {
        double* e = left.GetColumnData(0);
        const double* r = right.GetColumnData(0);
        const std::size_t n = left.GetElementCount();
        for (std::size_t i = 0; i < n; ++i)
            e[i] = GuardedQuotient(e[i], r[i]);
        return true;
    }
    if (left.IsScalar()) {
        // Saved first because the copy overwrites left. With 6 on the left and (2, 3, 0) on the
        // right, left becomes (3, 2, largest double).
        const double a = left.GetValue(0, 0);
        if (!left.Copy(right))
            return false;
        double* e = left.GetColumnData(0);
        const std::size_t n = left.GetElementCount();
        for (std::size_t i = 0; i < n; ++i)
            e[i] = GuardedQuotient(a, e[i]);
        return true;
    }
    return left.Divide(right);
}

bool Modulo(qorNumber& left, const qorNumber& right, bool)
{
    return left.Modulo(right);
}

bool Power(qorNumber& left, const qorNumber& right, bool dot)
{
    if (!dot || !left.IsValid() || !right.IsValid())
        return left.PowerBy(right);
    if (left.IsScalar() && !right.IsScalar()) {
        const double base = left.GetValue(0, 0);
        // Repeats the base in the shape of the exponents so that the loop below can pair them: 2
        // with (1, 2, 3) becomes (2, 2, 2), then (2, 4, 8).
        if (!left.SetFilled(base, right.GetRows(), right.GetCols()))
            return false;
    }
    // Fetched only now, since SetFilled may have given left new storage and another element count.
    double* e = left.GetColumnData(0);
    const std::size_t n = left.GetElementCount();
    if (right.IsScalar()) {
        const double exponent = right.GetValue(0, 0);
        for (std::size_t i = 0; i < n; ++i)
            e[i] = GuardedPower(e[i], exponent);
        return true;
    }
    if (!SameShape(left, right))
        return left.PowerBy(right);
    const double* r = right.GetColumnData(0);
    for (std::size_t i = 0; i < n; ++i)
        e[i] = GuardedPower(e[i], r[i]);
    return true;
}

constexpr SEvalOperator kOrOperators[] = { { L"||", Or, 335 } };
constexpr SEvalOperator kAndOperators[] = { { L"&&", And, 334 } };
// The two-character spellings stand before > and <, so a search that takes the first match does
// not read >= as > with = left over.
constexpr SEvalOperator kCompareOperators[] = {
    { L"==", Equal, 336 },
    { L"!=", NotEqual, 337 },
    { L"<>", NotEqual, 337 },
    { L">=", GreaterOrEqual, 340 },
    { L"<=", LessOrEqual, 341 },
    { L">", Greater, 338 },
    { L"<", Less, 339 },
};
constexpr SEvalOperator kAddOperators[] = { { L"+", Add, 19 }, { L"-", Subtract, 20 } };
constexpr SEvalOperator kMultiplyOperators[]
    = { { L"*", Multiply, 21 }, { L"/", Divide, 22 }, { L"%", Modulo, 23 } };
constexpr SEvalOperator kPowerOperators[] = { { L"^", Power, 24 } };

} // namespace

std::span<const SEvalOperator> GetLevelOperators(int level)
{
    static constexpr std::span<const SEvalOperator> levels[] = {
        {},
        {},
        kOrOperators,
        kAndOperators,
        kCompareOperators,
        kAddOperators,
        kMultiplyOperators,
        kPowerOperators,
    };
    // The two empty entries in front make the index equal to the level. A level outside the range
    // gives an empty span instead of a read past the array.
    if (level < kOrLevel || level > kPowerLevel)
        return {};
    return levels[level];
}

} // namespace qor
