// Filtering and resampling inside expressions: windowed-sinc band-pass design and FIR
// filtering ("FIR1"), recursive design and filtering ("IIR1"), and windowed-sinc
// interpolation at a fractional step ("Resample"). The state-keeping forms of "FIR1" and
// "IIR1" hand their second argument back to the TABLE item it came from.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

bool FirFilterBuiltin(const SBuiltinCall& call); // "FIR1"
bool IirFilterBuiltin(const SBuiltinCall& call); // "IIR1"
bool ResampleBuiltin(const SBuiltinCall& call); // "Resample"

// Windowed-sinc interpolation of the column x[0..n) at the times j * step: out gets
// trunc(n / step) values. The sinc spans max(step, 1) input samples, so that a step below 1
// keeps the input's own band edge; false for step <= 0 or n <= 2 * halfWidth.
bool ResampleColumn(const double* x, int n, double step, int halfWidth, double* out);
int ResampledLength(int n, double step);

} // namespace qor
