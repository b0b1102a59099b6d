/*
 * Turns the data in a table row into the work of a built-in call, so that many functions need no
 * handler of their own. The element-wise adaptors copy the argument into the result and then
 * rewrite the copy in place, while the others fill in a constant or run a number method on the
 * copy. GetElementStep and GetScalarForm do not compute anything: they recognise a row by its
 * handler's address and hand its function to a caller that evaluates without the full call.
 */
#include "eval/core/BuiltinAdaptors.h"

#include "base/number/qorNumberKernels.h"
#include "eval/math/ElementaryBuiltins.h"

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

// A second or third argument that is a vector or matrix is ignored without an error, and the
// default stays in force.
bool ApplyElementwise3(
    const SBuiltinCall& call, double (*function)(double, double, double), double second, double third)
{
    if (call.count > 1 && call.Arg(1).IsScalar())
        second = call.Arg(1).GetValue(0, 0);
    if (call.count > 2 && call.Arg(2).IsScalar())
        third = call.Arg(2).GetValue(0, 0);
    const qorNumber& x = call.Arg(0);
    if (!x.IsValid() || !call.result.Copy(x))
        return false;
    double* e = call.result.GetColumnData(0);
    const std::size_t n = call.result.GetElementCount();
    for (std::size_t i = 0; i < n; ++i)
        e[i] = function(e[i], second, third);
    return true;
}

bool Elementwise(const SBuiltinCall& call)
{
    return ApplyElementwise(call.Arg(0), call.result, call.row.rule.unary);
}

bool Elementwise3(const SBuiltinCall& call)
{
    const SElementRule& rule = call.row.rule;
    return ApplyElementwise3(call, rule.ternary, rule.second, rule.third);
}

bool Constant(const SBuiltinCall& call)
{
    return call.result.SetFilled(call.row.rule.constant, 1, 1);
}

bool CopyAndApply(const SBuiltinCall& call)
{
    if (!call.result.Copy(call.Arg(0)))
        return false;
    // The method's own success is not enough: a result left without a valid value also fails the
    // call.
    return (call.result.*call.row.rule.method)() && call.result.IsValid();
}

// A caller may use step only after true, since it is not written otherwise.
bool GetElementStep(const SBuiltinRow& row, int count, SElementStep& step)
{
    if (count != 1)
        return false;
    if (row.handler == Elementwise && row.rule.unary)
        step = { EElementOp::Function, EElementForm::Unary, 0, row.rule.unary };
    else if (row.handler == SquareRoot)
        step = { EElementOp::SquareRoot, EElementForm::Unary, 0, nullptr };
    else
        return false;
    return true;
}

namespace {

double SquareRootScalar(double x)
{
    return qorNumberDetail::SquareRootElement(x);
}

} // namespace

// Must accept the same rows as GetElementStep; a handler added to one needs adding to the other.
ScalarForm GetScalarForm(const SBuiltinRow& row)
{
    if (row.handler == Elementwise && row.rule.unary)
        return row.rule.unary;
    if (row.handler == SquareRoot)
        return SquareRootScalar;
    return nullptr;
}

} // namespace qor
