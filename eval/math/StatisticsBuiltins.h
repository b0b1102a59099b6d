// The statistics built-ins: extremes and their positions, sums over index ranges and
// weighted band sums, means, variances and covariance matrices, correlation coefficients
// and functions, distances, entropy, quantiles and the mass concentration "XCut".
#pragma once

#include <vector>

#include "eval/core/BuiltinTable.h"

namespace qor {

// A set of ranges [lower(i), upper(i)] from the call's arguments first..count-1: one
// two-column matrix (a range per row) or one increasing column vector (consecutive ranges);
// two column vectors of bounds; or three scalars low, high, count. false for any other
// shape or a range that is not increasing.
bool BuildRangeList(
    const SBuiltinCall& call, int first, std::vector<double>& lower, std::vector<double>& upper);

bool MinimumOf(const SBuiltinCall& call); // "Min"
bool MaximumOf(const SBuiltinCall& call); // "Max"
bool AbsoluteMinimumOf(const SBuiltinCall& call); // "AbsMin": the smaller of |Max| and |Min|
bool AbsoluteMaximumOf(const SBuiltinCall& call); // "AbsMax"
bool MinimumIndexOf(const SBuiltinCall& call); // "IMin"
bool MaximumIndexOf(const SBuiltinCall& call); // "IMax"
bool SumOf(const SBuiltinCall& call); // "Sum" (x[, range list])
bool WeightedBandSums(const SBuiltinCall& call); // "WSum"
bool AverageOf(const SBuiltinCall& call); // "Avr", "Avg"
bool DeviationOf(const SBuiltinCall& call); // "StdDev", "Dev"
bool VarianceOf(const SBuiltinCall& call); // "Var"
bool CorrelationOf(const SBuiltinCall& call); // "Corr"
bool CorrelationFunction(const SBuiltinCall& call); // "CorrFun"
bool DistanceOf(const SBuiltinCall& call); // "Dist"
bool EntropyOf(const SBuiltinCall& call); // "Entropy"
bool QuantileOrConcentration(const SBuiltinCall& call); // "Median" (1-2 args), "XCut" (3-4)

} // namespace qor
