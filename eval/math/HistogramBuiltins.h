// Counting values into bins: "Hist" over a range list, "HistLin" over equal bins with their
// centres, and "HistMap", the transition and joint histograms.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

bool Histogram(const SBuiltinCall& call); // "Hist" (x, range list)
bool LinearHistogram(const SBuiltinCall& call); // "HistLin" (x, low, high, width)
bool HistogramMap(const SBuiltinCall& call); // "HistMap"

} // namespace qor
