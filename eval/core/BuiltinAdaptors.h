// The adaptors that most built-in rows share: element-wise functions of one element or of
// an element and two optional scalars, constants, and qorNumber operations applied to a
// copy of the first argument. A row names its adaptor as its handler and carries the
// adaptor's data in its element rule.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

// result = a copy of argument with every element e replaced by function(e); false when
// the argument is invalid.
bool ApplyElementwise(const qorNumber& argument, qorNumber& result, double (*function)(double));

// call.result = a copy of the call's first argument with every element e replaced by
// function(e, second, third). The second and third arguments are used only when present and
// 1 x 1; otherwise (absent, a vector or a matrix) the defaults take their place.
bool ApplyElementwise3(
    const SBuiltinCall& call, double (*function)(double, double, double), double second, double third);

// Handlers over the row's element rule.
bool Elementwise(const SBuiltinCall& call); // rule.unary on x
bool Elementwise3(const SBuiltinCall& call); // rule.ternary with rule.second, rule.third
bool Constant(const SBuiltinCall& call); // the scalar rule.constant
bool CopyAndApply(const SBuiltinCall& call); // rule.method on a copy of x

// The element-wise step that computes a call of row with count arguments, for the rows that
// apply one element rule to their only argument (Elementwise, SquareRoot); false for any
// other row or count.
bool GetElementStep(const SBuiltinRow& row, int count, SElementStep& step);

// The function a call of row with one 1 x 1 argument computes of that argument's number,
// exactly as the call would, for the rows of GetElementStep; null for any other row.
using ScalarForm = double (*)(double);
ScalarForm GetScalarForm(const SBuiltinRow& row);

} // namespace qor
