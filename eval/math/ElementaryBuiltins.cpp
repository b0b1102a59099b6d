/*
 * Applies real functions element by element, plus two shape queries and an outer product. The
 * element rules are plain functions that ApplyElementwise can take directly; rules that need a
 * captured parameter go through Transform, and two operands of one shape through Pairwise. Both
 * helpers copy the first operand into the result and then overwrite it in place. A handler returns
 * false when an operand or parameter does not fit.
 */
#include "eval/math/ElementaryBuiltins.h"

#include <algorithm>
#include <cmath>

#include "dsp/hearing/FrequencyScales.h"
#include "dsp/hearing/FrequencyWeighting.h"
#include "eval/core/BuiltinAdaptors.h"
#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

// What a conversion to a 32-bit integer gives for a value outside its range (and NaN).
// Integer results stay in the 32-bit range: values beyond it saturate and NaN gives 0, as in
// the simple evaluator (the conversion's "indefinite" value would turn 3e9 into -2147483648).
double ThroughInt32(double t)
{
    // NaN needs its own test, since the comparisons inside clamp are all false for it and would
    // let it through.
    if (std::isnan(t))
        return 0.0;
    return std::clamp(t, -2147483648.0, 2147483647.0);
}

// result = x with every element e replaced by rule(e); the rule may capture.
template <class Rule> bool Transform(const qorNumber& x, qorNumber& result, Rule rule)
{
    if (!x.IsValid() || !result.Copy(x))
        return false;
    double* e = result.GetColumnData(0);
    const std::size_t n = result.GetElementCount();
    for (std::size_t i = 0; i < n; ++i)
        e[i] = rule(e[i]);
    return true;
}

// result = a's shape, element i = rule(a(i), b(i)); a and b must have one shape.
template <class Rule> bool Pairwise(const qorNumber& a, const qorNumber& b, qorNumber& result, Rule rule)
{
    if (!a.IsValid() || a.GetRows() != b.GetRows() || a.GetCols() != b.GetCols())
        return false;
    if (!result.Copy(a))
        return false;
    // The result already holds a's elements, so each is read as the rule's first argument and then
    // overwritten. The order matters for rules such as atan2 and pow.
    double* e = result.GetColumnData(0);
    const double* other = b.GetColumnData(0);
    const std::size_t n = result.GetElementCount();
    for (std::size_t i = 0; i < n; ++i)
        e[i] = rule(e[i], other[i]);
    return true;
}

} // namespace

double TruncateElement(double e)
{
    return ThroughInt32(std::trunc(e));
}

double RoundElement(double e)
{
    // Halves round away from zero, as in the simple evaluator: -1.6 gives -2, -2.5 gives -3.
    return ThroughInt32(std::round(e));
}

// Unlike the two rules above, this one does not saturate: 3000000000.5 gives 3000000000, and NaN
// stays NaN.
double FloorElement(double e)
{
    return std::floor(e);
}

double SignElement(double e)
{
    return e >= 0 ? 1 : -1;
}

double SinXElement(double e)
{
    // The test avoids 0 / 0, which would give NaN; 1 is the limit of the quotient at 0.
    return e == 0 ? 1 : std::sin(e) / e;
}

bool ColumnCount(const SBuiltinCall& call)
{
    return call.Arg(0).IsValid() && call.result.SetFilled(call.Arg(0).GetCols(), 1, 1);
}

bool RowCount(const SBuiltinCall& call)
{
    return call.Arg(0).IsValid() && call.result.SetFilled(call.Arg(0).GetRows(), 1, 1);
}

bool ArcTangent(const SBuiltinCall& call)
{
    if (call.count < 2)
        return Transform(call.Arg(0), call.result, [](double e) { return std::atan(e); });
    // The first argument is y and the second x, so the signs pick the quadrant: (1, -1) gives
    // 2.356. A scalar is not spread over an array here; the shapes must agree.
    return Pairwise(
        call.Arg(0), call.Arg(1), call.result, [](double y, double x) { return std::atan2(y, x); });
}

// The exponent is the first argument and the base the second: (3, 2) gives 8. A scalar on either
// side is spread over the other operand, whose shape the result takes.
bool Exponential(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (call.count < 2)
        return Transform(x, call.result, [](double e) { return std::exp(e); });
    const qorNumber& base = call.Arg(1);
    if (!x.IsValid() || !base.IsValid())
        return false;
    if (base.IsScalar()) {
        const double b = base.GetValue(0, 0);
        return Transform(x, call.result, [b](double e) { return std::pow(b, e); });
    }
    if (x.IsScalar()) {
        const double exponent = x.GetValue(0, 0);
        return Transform(base, call.result, [exponent](double b) { return std::pow(b, exponent); });
    }
    // Pairwise passes the exponent first, as x is its first operand, so the rule swaps the two for
    // pow.
    return Pairwise(x, base, call.result, [](double e, double b) { return std::pow(b, e); });
}

bool SquareRoot(const SBuiltinCall& call)
{
    return call.result.Copy(call.Arg(0)) && call.result.Power(0.5);
}

bool Logarithm(const SBuiltinCall& call)
{
    // The default base comes from the table row, so one handler can serve rows with different
    // bases. A second argument that is present but not a usable scalar refuses the call and does
    // not fall back to the default.
    double base = call.row.rule.constant;
    if (call.count > 1 && !GetScalarArgument(call, 1, base))
        return false;
    return call.result.Copy(call.Arg(0)) && call.result.LogBase(base);
}

bool Integer(const SBuiltinCall& call)
{
    double (*rule)(double) = TruncateElement;
    double mode = 0;
    // A missing or unusable mode is no error and leaves truncation in place, as does any number
    // other than 1 or 2. The mode is truncated first, so 1.9 selects rounding.
    if (GetScalarArgument(call, 1, mode)) {
        const double m = std::trunc(mode);
        if (m == 1)
            rule = RoundElement;
        else if (m == 2)
            rule = FloorElement;
    }
    return ApplyElementwise(call.Arg(0), call.result, rule);
}

bool Limit(const SBuiltinCall& call)
{
    double low = 0;
    double high = 0;
    if (!GetScalarArgument(call, 1, low) || !GetScalarArgument(call, 2, high))
        return false;
    // Low first, then high: with low above high every element ends at high.
    return Transform(call.Arg(0), call.result, [low, high](double e) {
        // NaN passes through unchanged, since both comparisons are false for it. With low 5 and
        // high 3, an element 7 stays 7 here and becomes 3 in the next step.
        e = e < low ? low : e;
        return e > high ? high : e;
    });
}

bool LimitLow(const SBuiltinCall& call)
{
    double low = 0;
    return GetScalarArgument(call, 1, low)
        && Transform(call.Arg(0), call.result, [low](double e) { return e < low ? low : e; });
}

bool LimitHigh(const SBuiltinCall& call)
{
    double high = 0;
    return GetScalarArgument(call, 1, high)
        && Transform(call.Arg(0), call.result, [high](double e) { return e > high ? high : e; });
}

bool HearingThresholdOf(const SBuiltinCall& call)
{
    double mode = 0;
    // The return value is ignored on purpose: without a mode argument the initial 0 stands and
    // selects decibels.
    GetScalarArgument(call, 1, mode);
    const double m = std::trunc(mode);
    const qorNumber& f = call.Arg(0);
    if (m == 0)
        return ApplyElementwise(f, call.result, HearingThreshold);
    // Decibels become an amplitude factor, so a threshold of 20 dB gives 10.
    if (m == 1)
        return Transform(f, call.result, [](double e) { return std::pow(10.0, HearingThreshold(e) / 20); });
    // The negated form also refuses a NaN mode.
    if (!(m >= 2 && m <= 5))
        return false;
    const int kind = m < 4 ? kWeightingA : kWeightingC;
    if (m == 3 || m == 5)
        return Transform(f, call.result, [kind](double e) { return FrequencyWeighting(e, kind); });
    return Transform(f, call.result, [kind](double e) {
        const double gain = FrequencyWeighting(e, kind);
        // A gain of 0 has no logarithm, so its attenuation is set to 80 dB; a gain of 0.1 gives 20
        // dB.
        return gain == 0 ? 80 : -20 * std::log10(gain);
    });
}

bool OuterProduct(const SBuiltinCall& call)
{
    const qorNumber& a = call.Arg(0);
    const qorNumber& b = call.Arg(1);
    // Only two column vectors take the loop below, where lengths 3 and 2 give a 3 x 2 result.
    if (!a.IsColumnVector() || !b.IsColumnVector())
        return call.result.Copy(a) && call.result.Multiply(b);
    const int rows = a.GetRows();
    const int cols = b.GetRows();
    if (!call.result.Allocate(rows, cols))
        return false;
    // The data pointers are taken after the result has been allocated, so call.result must be
    // separate from both arguments.
    const double* av = a.GetColumnData(0);
    const double* bv = b.GetColumnData(0);
    for (int j = 0; j < cols; ++j) {
        double* column = call.result.GetColumnData(j);
        for (int i = 0; i < rows; ++i)
            column[i] = av[i] * bv[j];
    }
    return true;
}

} // namespace qor
