// "ASeg1": segments of a parameter track that rise above thresholds, by peaks (mode 0) or by
// runs with hysteresis (mode 1).
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

// "ASeg1"(track, mode, minLength, smooth, t1, t2)
bool SegmentTrack(const SBuiltinCall& call);

} // namespace qor
