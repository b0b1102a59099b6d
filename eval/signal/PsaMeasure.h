// "PsaMeasure": the third-octave bands, band levels of power spectra, and the loudness (N in
// sone, LN in phon, N'(z)) of stationary sounds in a free or diffuse field; without a valid
// mode, a self-test against two reference sounds.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

// "PsaMeasure"(0[, any]) | (1, spectrum, binWidth, reference)
//   | (2 or 3, field, levels) | (2 or 3, field, spectrum, binWidth, reference) | (other)
bool PsaMeasure(const SBuiltinCall& call);

} // namespace qor
