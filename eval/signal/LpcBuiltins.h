// Linear prediction of one frame ("LPC": model spectrum, predictor, reflection coefficients,
// areas, radii) and the linking of per-frame formant candidates into numbered tracks
// ("FORMANTS").
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

bool LpcBuiltin(const SBuiltinCall& call); // "LPC"
bool FormantsBuiltin(const SBuiltinCall& call); // "FORMANTS"

} // namespace qor
