// "Miau": how concentrated the values of a non-negative vector are (the share of the samples,
// largest first, that carries a share of the sum), with the peak position, the level around
// it and quantile statistics.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

// The share of the n ascending values (sum s > 0), taken from the largest down and
// interpolated inside the value that crosses the target, that carries the share q of s.
double EnergyFraction(const double* ascending, int n, double s, double q);

// "Miau"(x, Q) | (x, q, r) | (x, Q, any, any)
bool EnergyConcentration(const SBuiltinCall& call);

} // namespace qor
