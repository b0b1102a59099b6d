// The pitch built-ins: "F0AC" (autocorrelation pitch track with candidates and a best path)
// and "HCOMB" (fundamental and harmonic peaks of one magnitude spectrum).
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

// "F0AC"(signal, fs[, step, fmin, fmax, periods, slots, silence, voicing, octaveCost,
// octaveJumpCost, voicedUnvoicedCost]) -> one frequency per frame, 0 when unvoiced.
bool PitchByAutocorrelation(const SBuiltinCall& call);
// "HCOMB"(comb, marks, spectrum[, lowBin, highBin, d, s, o, w, q, v, c]) -> harmonics table
// or mask.
bool HarmonicComb(const SBuiltinCall& call);

} // namespace qor
