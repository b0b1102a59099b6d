/*
 * Gives each two-operand operator of the grammar up to three forms: a whole-value apply, an
 * element-wise step for arrays, and a function on two plain doubles. CExEval::ApplyOperator tries
 * the element form first when an operand is an array; a false from it is no failure but hands the
 * operands to apply, whose false ends the parse with the operator's code. CompileExpressionShape
 * marks a program as scalar only when its binary steps have the double form. The forms must decide
 * alike, so a changed rule in one has to be repeated in the others. GetLevelOperators hands the
 * tables to the matcher.
 */
#include "eval/core/ExEvalOperators.h"

#include "eval/core/ElementRules.h"

#include <cmath>
#include <limits>

namespace qor {

namespace {

bool SameShape(const qorNumber& a, const qorNumber& b)
{
    return a.GetRows() == b.GetRows() && a.GetCols() == b.GetCols();
}

bool SameShape(const CEvalOperand& a, const CEvalOperand& b)
{
    return a.GetRows() == b.GetRows() && a.GetCols() == b.GetCols();
}

// For the operations that qorNumber computes in place only: result receives left first
// unless it is left.
qorNumber& StartFrom(qorNumber& result, const qorNumber& left)
{
    if (&result != &left)
        result.Copy(left);
    return result;
}

// The last field stays null here; for ArrayArray, CExEval::ApplyOperator passes the right operand
// to Chain as an argument of its own.
SElementStep Step(EElementOp op, EElementForm form, double scalar = 0)
{
    return { op, form, scalar, nullptr };
}

// ---- the operations ----

bool Or(qorNumber& result, const qorNumber& left, const qorNumber& right, bool dot)
{
    // A dot has no meaning for the logical operators, so "a?||b" fails with code 335 before
    // LogicalOr is called.
    return !dot && result.LogicalOr(left, right);
}

bool And(qorNumber& result, const qorNumber& left, const qorNumber& right, bool dot)
{
    return !dot && result.LogicalAnd(left, right);
}

bool Equal(qorNumber& result, const qorNumber& left, const qorNumber& right, bool)
{
    return result.IsEqual(left, right);
}

bool NotEqual(qorNumber& result, const qorNumber& left, const qorNumber& right, bool)
{
    return result.IsNotEqual(left, right);
}

bool Greater(qorNumber& result, const qorNumber& left, const qorNumber& right, bool)
{
    return result.IsGreater(left, right);
}

bool Less(qorNumber& result, const qorNumber& left, const qorNumber& right, bool)
{
    return result.IsLess(left, right);
}

bool GreaterOrEqual(qorNumber& result, const qorNumber& left, const qorNumber& right, bool)
{
    return result.IsGreaterOrEqual(left, right);
}

bool LessOrEqual(qorNumber& result, const qorNumber& left, const qorNumber& right, bool)
{
    return result.IsLessOrEqual(left, right);
}

bool Add(qorNumber& result, const qorNumber& left, const qorNumber& right, bool)
{
    return StartFrom(result, left).Add(right);
}

bool Subtract(qorNumber& result, const qorNumber& left, const qorNumber& right, bool)
{
    return StartFrom(result, left).Subtract(right);
}

bool Multiply(qorNumber& result, const qorNumber& left, const qorNumber& right, bool dot)
{
    // Only a dotted product of equal shapes pairs the elements, so [1 2]?*[3 4] gives [3 8].
    // Everything else, a dot between unequal shapes included, is left to qorNumber::Multiply.
    if (!dot || !left.IsValid() || !SameShape(left, right))
        return result.Multiply(left, right);
    qorNumber& out = StartFrom(result, left);
    // One run from column 0 covers the whole value, so both operands must keep their elements
    // contiguous and in the same order.
    double* e = out.GetColumnData(0);
    const double* r = right.GetColumnData(0);
    const std::size_t n = out.GetElementCount();
    for (std::size_t i = 0; i < n; ++i)
        e[i] *= r[i];
    return true;
}

bool Divide(qorNumber& result, const qorNumber& left, const qorNumber& right, bool dot)
{
    if (!dot || !left.IsValid() || !right.IsValid())
        return StartFrom(result, left).Divide(right);
    // Two dotted scalars also have equal shapes and are divided here, so the scalar case below
    // only meets a right operand of another shape.
    if (SameShape(left, right)) {
        qorNumber& out = StartFrom(result, left);
        double* e = out.GetColumnData(0);
        const double* r = right.GetColumnData(0);
        const std::size_t n = out.GetElementCount();
        for (std::size_t i = 0; i < n; ++i)
            e[i] = GuardedQuotient(e[i], r[i]);
        return true;
    }
    if (left.IsScalar()) {
        // Read before the copy: result may be left itself, and copying right into it would
        // overwrite the dividend.
        const double a = left.GetValue(0, 0);
        if (!result.Copy(right))
            return false;
        double* e = result.GetColumnData(0);
        const std::size_t n = result.GetElementCount();
        for (std::size_t i = 0; i < n; ++i)
            e[i] = GuardedQuotient(a, e[i]);
        return true;
    }
    // A dotted array over a scalar ends here, where the dot changes nothing; DivideElements
    // likewise picks the unguarded Divide for it.
    return StartFrom(result, left).Divide(right);
}

bool Modulo(qorNumber& result, const qorNumber& left, const qorNumber& right, bool)
{
    return StartFrom(result, left).Modulo(right);
}

bool Power(qorNumber& result, const qorNumber& left, const qorNumber& right, bool dot)
{
    if (!dot || !left.IsValid() || !right.IsValid())
        return result.PowerBy(left, right);
    if (left.IsScalar() && !right.IsScalar()) {
        // Taken out first because result may be left, which SetFilled overwrites. The base is then
        // repeated in the shape of right, so that the pairwise loop at the end serves this case
        // too.
        const double base = left.GetValue(0, 0);
        if (!result.SetFilled(base, right.GetRows(), right.GetCols()))
            return false;
    } else {
        StartFrom(result, left);
    }
    double* e = result.GetColumnData(0);
    const std::size_t n = result.GetElementCount();
    if (right.IsScalar()) {
        const double exponent = right.GetValue(0, 0);
        for (std::size_t i = 0; i < n; ++i)
            e[i] = GuardedPower(e[i], exponent);
        return true;
    }
    // The test is on result, not left, since a spread base already has the shape of right. Two
    // arrays of different shapes go on to PowerBy, with result holding the value of left.
    if (!SameShape(result, right))
        return result.PowerBy(right);
    const double* r = right.GetColumnData(0);
    for (std::size_t i = 0; i < n; ++i)
        e[i] = GuardedPower(e[i], r[i]);
    return true;
}

// ---- their element-wise steps, case for case as the operations above decide ----

// Add and Subtract: a scalar is spread over the other operand; equal shapes pair up.
bool Spread(EElementOp op, const CEvalOperand& left, const CEvalOperand& right, SElementStep& step)
{
    // The scalar's value travels in the step, so its operand is not needed afterwards. ScalarArray
    // keeps the scalar on the left, which Subtract depends on: 10-[1 2] is 9 and 8, not -9 and -8.
    if (right.IsScalar())
        step = Step(op, EElementForm::ArrayScalar, right.GetScalar());
    else if (left.IsScalar())
        step = Step(op, EElementForm::ScalarArray, left.GetScalar());
    else if (SameShape(left, right))
        step = Step(op, EElementForm::ArrayArray);
    else
        return false;
    return true;
}

bool AddElements(const CEvalOperand& left, const CEvalOperand& right, bool, SElementStep& step)
{
    return Spread(EElementOp::Add, left, right, step);
}

bool SubtractElements(const CEvalOperand& left, const CEvalOperand& right, bool, SElementStep& step)
{
    return Spread(EElementOp::Subtract, left, right, step);
}

bool MultiplyElements(const CEvalOperand& left, const CEvalOperand& right, bool dot, SElementStep& step)
{
    // Without a dot, two arrays match no branch here even when their shapes are equal, and apply
    // forms their product.
    if (dot && SameShape(left, right))
        step = Step(EElementOp::Multiply, EElementForm::ArrayArray);
    // Scaling: each element times the scalar, whichever side the scalar is on.
    else if (right.IsScalar())
        step = Step(EElementOp::Multiply, EElementForm::ArrayScalar, right.GetScalar());
    else if (left.IsScalar())
        step = Step(EElementOp::Multiply, EElementForm::ArrayScalar, left.GetScalar());
    else
        return false;
    return true;
}

bool DivideElements(const CEvalOperand& left, const CEvalOperand& right, bool dot, SElementStep& step)
{
    // A zero divisor without a matching dotted case is refused, so that apply decides the outcome.
    // An undotted scalar over an array is refused as well.
    if (dot && SameShape(left, right))
        step = Step(EElementOp::GuardedDivide, EElementForm::ArrayArray);
    else if (dot && left.IsScalar())
        step = Step(EElementOp::GuardedDivide, EElementForm::ScalarArray, left.GetScalar());
    else if (right.IsScalar() && right.GetScalar() != 0)
        step = Step(EElementOp::Divide, EElementForm::ArrayScalar, right.GetScalar());
    else
        return false;
    return true;
}

bool ModuloElements(const CEvalOperand&, const CEvalOperand& right, bool, SElementStep& step)
{
    // Only an array by a non-zero scalar has a step; a scalar left of an array goes to apply.
    if (!right.IsScalar() || right.GetScalar() == 0)
        return false;
    step = Step(EElementOp::Modulo, EElementForm::ArrayScalar, right.GetScalar());
    return true;
}

bool PowerElements(const CEvalOperand& left, const CEvalOperand& right, bool dot, SElementStep& step)
{
    if (dot) {
        if (right.IsScalar())
            step = Step(EElementOp::GuardedPower, EElementForm::ArrayScalar, right.GetScalar());
        else if (left.IsScalar())
            step = Step(EElementOp::GuardedPower, EElementForm::ScalarArray, left.GetScalar());
        else if (SameShape(left, right))
            step = Step(EElementOp::GuardedPower, EElementForm::ArrayArray);
        else
            return false;
        return true;
    }
    if (!right.IsScalar())
        return false;
    // qorNumber::Power with a scalar exponent on an array; -1 (the inverse) and 2 (the
    // product with itself) are no element rules.
    const double x = right.GetScalar();
    // Exponent 0 needs no element's value, hence the unary form: [3 0]^0 gives [1 1]. The special
    // exponents are tested before the general Power step, in the order PowerScalar uses.
    if (x == 0)
        step = Step(EElementOp::One, EElementForm::Unary);
    else if (x == -1 || x == 2)
        return false;
    else if (x == 0.5)
        step = Step(EElementOp::SquareRoot, EElementForm::Unary);
    else
        step = Step(EElementOp::Power, EElementForm::ArrayScalar, x);
    return true;
}

// ---- the operations on two scalars, case for case as the operations above decide ----

double Truth(bool value)
{
    return value ? 1 : 0;
}

bool OrScalar(double& a, double b, bool dot)
{
    // A NaN differs from 0 and so counts as true. With a dot, a has already been overwritten when
    // false is returned.
    a = Truth(a != 0 || b != 0);
    return !dot;
}

bool AndScalar(double& a, double b, bool dot)
{
    a = Truth(a != 0 && b != 0);
    return !dot;
}

bool EqualScalar(double& a, double b, bool)
{
    // A NaN equals nothing, not even itself, and gives 0 here, while the ordered comparisons below
    // give 1 for it.
    a = Truth(!(a != b));
    return true;
}

bool NotEqualScalar(double& a, double b, bool)
{
    a = Truth(a != b);
    return true;
}

// An ordered comparison holds unless the pair stops it; a NaN stops none.
bool GreaterScalar(double& a, double b, bool)
{
    // Writing a > b instead would change the result for NaN: with a NaN and b 5, 5 >= NaN is false
    // and the result is 1. For 2 and 2 it is 0.
    a = Truth(!(b >= a));
    return true;
}

bool GreaterOrEqualScalar(double& a, double b, bool)
{
    a = Truth(!(b > a));
    return true;
}

bool LessScalar(double& a, double b, bool)
{
    a = Truth(!(b <= a));
    return true;
}

bool LessOrEqualScalar(double& a, double b, bool)
{
    a = Truth(!(b < a));
    return true;
}

bool AddScalar(double& a, double b, bool)
{
    a += b;
    return true;
}

bool SubtractScalar(double& a, double b, bool)
{
    a -= b;
    return true;
}

bool MultiplyScalar(double& a, double b, bool)
{
    a *= b;
    return true;
}

bool DivideScalar(double& a, double b, bool dot)
{
    if (dot) {
        a = GuardedQuotient(a, b);
        return true;
    }
    // Refuses negative zero too, as it compares equal to 0; a keeps its value.
    if (b == 0)
        return false;
    a /= b;
    return true;
}

bool ModuloScalar(double& a, double b, bool)
{
    if (b == 0)
        return false;
    // The result takes the sign of the dividend and keeps fractions: -7 % 3 is -1 and 7.5 % 2 is
    // 1.5.
    a = std::fmod(a, b);
    return true;
}

bool PowerScalar(double& a, double x, bool dot)
{
    if (dot) {
        a = GuardedPower(a, x);
        return true;
    }
    // qorNumber::Power of a scalar: the rules for 0, -1, 2 and 0.5 first.
    if (x == 0) {
        a = 1;
    } else if (x == -1) {
        // Zero has no inverse, so 0^-1 fails and a stays as it was.
        if (a == 0)
            return false;
        a = 1.0 / a;
    } else if (x == 2) {
        a *= a;
    } else if (x == 0.5) {
        a = a == 0 ? a : std::sqrt(a);
    } else {
        // A zero base stays zero for every exponent that gets this far, so 0^-2 is 0 where
        // std::pow would give infinity. A negative base takes whole exponents only: (-2)^3 is -8,
        // (-8)^1.5 is NaN.
        a = a == 0                          ? a
            : (a < 0 && std::trunc(x) != x) ? std::numeric_limits<double>::quiet_NaN()
                                            : std::pow(a, x);
    }
    return true;
}

// The null third field sends arrays straight to apply. The tables are constexpr, so they are ready
// when kOperatorLevels is filled from them during static initialisation, whichever source file's
// statics run first.
constexpr SEvalOperator kOrOperators[] = { { L"||", Or, nullptr, 335, OrScalar } };
constexpr SEvalOperator kAndOperators[] = { { L"&&", And, nullptr, 334, AndScalar } };
// MatchEvalOperator takes the first row that the text starts with. With ">" ahead of ">=", the "="
// would be left where the right operand is expected.
constexpr SEvalOperator kCompareOperators[] = {
    { L"==", Equal, nullptr, 336, EqualScalar },
    { L"!=", NotEqual, nullptr, 337, NotEqualScalar },
    { L"<>", NotEqual, nullptr, 337, NotEqualScalar },
    { L">=", GreaterOrEqual, nullptr, 340, GreaterOrEqualScalar },
    { L"<=", LessOrEqual, nullptr, 341, LessOrEqualScalar },
    { L">", Greater, nullptr, 338, GreaterScalar },
    { L"<", Less, nullptr, 339, LessScalar },
};
constexpr SEvalOperator kAddOperators[]
    = { { L"+", Add, AddElements, 19, AddScalar }, { L"-", Subtract, SubtractElements, 20, SubtractScalar } };
// Operators that begin with the same character must share a level, because kOperatorLevels stores
// one level per first character and a later level would replace an earlier one.
constexpr SEvalOperator kMultiplyOperators[] = {
    { L"*", Multiply, MultiplyElements, 21, MultiplyScalar },
    { L"/", Divide, DivideElements, 22, DivideScalar },
    { L"%", Modulo, ModuloElements, 23, ModuloScalar },
};
constexpr SEvalOperator kPowerOperators[] = { { L"^", Power, PowerElements, 24, PowerScalar } };

} // namespace

std::span<const SEvalOperator> GetLevelOperators(int level)
{
    // Indexed by the level itself, so the two empty entries stand for levels 0 and 1, below
    // kOrLevel.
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
    // Checked before indexing: the array ends at kPowerLevel, so kPrimaryLevel would already read
    // past it.
    if (level < kOrLevel || level > kPowerLevel)
        return {};
    return levels[level];
}

} // namespace qor
