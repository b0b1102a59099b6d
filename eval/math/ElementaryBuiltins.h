// The handlers of the elementary built-ins that are more than one element function: shape
// queries, functions with an optional second operand, clipping, the threshold of hearing
// and the outer product; and the element rules of the rounding built-ins.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

// Element rules. Results that leave the 32-bit integer range become -2147483648.
double TruncateElement(double e); // toward zero
double RoundElement(double e); // to the nearest integer, halves upward
double FloorElement(double e);
double SignElement(double e); // 1 for e >= 0, else -1 (also for NaN)
double SinXElement(double e); // sin(e) / e, 1 at 0

bool ColumnCount(const SBuiltinCall& call);
bool RowCount(const SBuiltinCall& call);
// atan(x), or atan2(x, y) element by element for two values of one shape.
bool ArcTangent(const SBuiltinCall& call);
// e^x, or with a second argument b: b^x (b or x a scalar, or pairs of one shape).
bool Exponential(const SBuiltinCall& call);
bool SquareRoot(const SBuiltinCall& call);
// The logarithm to the base rule.constant, or to a scalar second argument.
bool Logarithm(const SBuiltinCall& call);
// Truncation; a scalar second argument 1 selects rounding, 2 the floor.
bool Integer(const SBuiltinCall& call);
bool Limit(const SBuiltinCall& call); // (x, low, high)
bool LimitLow(const SBuiltinCall& call); // (x, low)
bool LimitHigh(const SBuiltinCall& call); // (x, high)
// Threshold of hearing (f[, mode]): 0 dB, 1 linear; 2/3 A-weighting, 4/5 C-weighting as
// attenuation in dB (even) or linear gain (odd).
bool HearingThresholdOf(const SBuiltinCall& call);
// Outer product of two column vectors, else the product of qorNumber::Multiply.
bool OuterProduct(const SBuiltinCall& call);

} // namespace qor
