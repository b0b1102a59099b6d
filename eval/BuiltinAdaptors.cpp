/*
 * Lets plain functions of doubles, constants and qorNumber methods serve as handlers of the
 * built-in table. Each handler takes what to apply from call.row.rule, works on a copy of the
 * first argument where there is one, and leaves the outcome in call.result; false reports failure.
 */
#include "eval/BuiltinAdaptors.h"

namespace qor {

bool ApplyElementwise(const qorNumber& argument, qorNumber& result, double (*function)(double))
{
    if (!argument.IsValid() || !result.Copy(argument))
        return false;
    double* e = result.GetColumnData(0);
    const std::size_t n = result.GetElementCount();
    for (std::size_t i = 0; i < n; ++i)
        e[i] = function(e[i]);
    return true;
}

bool ApplyElementwise3(int count, const qorNumber* args, qorNumber& result,
    double (*function)(double, double, double), double second, double third)
{
    if (count > 1 && args[1].IsScalar())
        second = args[1].GetValue(0, 0);
    // A missing or non-scalar argument leaves the default: Lin2Log(x) uses 1 and 20, Lin2Log(x, 2)
    // uses 2 and 20.
    if (count > 2 && args[2].IsScalar())
        third = args[2].GetValue(0, 0);
    if (!args[0].IsValid() || !result.Copy(args[0]))
        return false;
    double* e = result.GetColumnData(0);
    const std::size_t n = result.GetElementCount();
    for (std::size_t i = 0; i < n; ++i)
        e[i] = function(e[i], second, third);
    return true;
}

bool Elementwise(const SBuiltinCall& call)
{
    return ApplyElementwise(call.args[0], call.result, call.row.rule.unary);
}

bool Elementwise3(const SBuiltinCall& call)
{
    const SElementRule& rule = call.row.rule;
    return ApplyElementwise3(call.count, call.args, call.result, rule.ternary, rule.second, rule.third);
}

bool Constant(const SBuiltinCall& call)
{
    return call.result.SetFilled(call.row.rule.constant, 1, 1);
}

bool CopyAndApply(const SBuiltinCall& call)
{
    if (!call.result.Copy(call.args[0]))
        return false;
    // A method can return true and still leave an invalid number, so both are checked.
    return (call.result.*call.row.rule.method)() && call.result.IsValid();
}

} // namespace qor
