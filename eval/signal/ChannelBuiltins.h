// Built-ins over signal channels and phase runs: "OPTMM" (the summed centred correlations of
// signal columns with coefficient columns) and "CVPhase" (a run of phases moved between two
// linear phase references).
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

// "OPTMM"(0, x, h)
bool ChannelCorrelationSum(const SBuiltinCall& call);
// "CVPhase"(phase, a, b, c, d, e, f, n, g, h, l, m)
bool ConvertPhaseRun(const SBuiltinCall& call);

} // namespace qor
