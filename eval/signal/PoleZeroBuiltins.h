// Rational transfer functions and spectra inside expressions: roots, level responses and
// pole-zero fits of coefficient models ("pztf"), conversions and magnitude responses of
// coefficient and pole-zero models ("zplane"), the harmonic envelope of a level spectrum
// ("spenv") and the fundamental frequency from harmonic peaks ("f0sp").
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

bool PoleZeroTransfer(const SBuiltinCall& call); // "pztf"
bool PoleZeroPlane(const SBuiltinCall& call); // "zplane"
bool SpectralEnvelopeBuiltin(const SBuiltinCall& call); // "spenv"
bool SpectralF0Builtin(const SBuiltinCall& call); // "f0sp"

} // namespace qor
