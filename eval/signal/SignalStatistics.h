// "SIGSTAT": statistics of a signal at a given quantisation: levels, digital silence (zero
// codes and their longest run) and the histogram of code magnitudes.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

// "SIGSTAT"(mode, x, bits[, difference])
bool SignalStatistics(const SBuiltinCall& call);

} // namespace qor
