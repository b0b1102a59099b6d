// Signals held as column vectors: sample coding ("sigICode"), statistics of integer-coded
// samples ("sigIStat"), spectral and waveform descriptors ("SpecADesc", "WaveADesc").
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

// Sample codings of "sigICode".
enum ESampleCoding { kCodingFloat, kCodingLinear16, kCodingLinear8, kCodingALaw, kCodingMuLaw };

bool ConvertSampleCoding(const SBuiltinCall& call); // "sigICode" (x[, from][, to][, scale])
bool IntegerSampleStatistics(const SBuiltinCall& call); // "sigIStat" (x[, bits][, histogram])
bool SpectralDescriptors(const SBuiltinCall& call); // "SpecADesc" (f, a[, which])
bool WaveformDescriptors(const SBuiltinCall& call); // "WaveADesc" (x[, rate][, centre][, flags])

} // namespace qor
