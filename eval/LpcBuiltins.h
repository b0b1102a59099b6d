// Linear prediction of one frame ("LPC": model spectrum, predictor, reflection coefficients,
// areas, radii) and the linking of per-frame formant candidates into numbered tracks
// ("FORMANTS").
#pragma once

#include <vector>

#include "eval/BuiltinTable.h"

namespace qor {

bool LpcBuiltin(const SBuiltinCall& call); // "LPC"
bool FormantsBuiltin(const SBuiltinCall& call); // "FORMANTS"

// The tracks of a frames x slots candidate matrix (column-major, frames rows): frames whose
// valid entry is <= 0 take no part (valid may be null). Returns false for a frame whose
// candidates do not increase; otherwise result is frames x (D + 1), empty when no track of
// minLength frames was found.
bool LinkFormantTracks(const double* candidates, int frames, int slots, const double* valid, double offset,
    int minLength, qorNumber& result);

} // namespace qor
