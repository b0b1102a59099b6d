// Resampling of curves and matrices ("Interp", "Map2Map"), smoothing ("Smooth"),
// differences ("YDiff") and running integrals ("YInt").
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

bool Interpolate(const SBuiltinCall& call); // "Interp" (y, n[, method][, gap]) or (x, y, xi)
bool ResampleMap(const SBuiltinCall& call); // "Map2Map" (mode, M, L, t)
bool SmoothValues(const SBuiltinCall& call); // "Smooth" (y[, mode][, w][, hop])
bool Differences(const SBuiltinCall& call); // "YDiff"
bool RunningIntegral(const SBuiltinCall& call); // "YInt"

} // namespace qor
