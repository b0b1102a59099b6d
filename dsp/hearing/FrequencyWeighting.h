// The A and C frequency-weighting curves of sound level meters as linear amplitude factors,
// normalised to 1 at 1 kHz. Used by the threshold-of-hearing built-in and by the spectral and
// psychoacoustic atoms. Pure function; any thread.
#pragma once

namespace qor {

inline constexpr int kWeightingA = 0;
inline constexpr int kWeightingC = 1;

// The gain of curve kind at frequency f in Hz; 0 for another kind, a negative frequency or a
// frequency that is not a number.
double FrequencyWeighting(double f, int kind);

} // namespace qor
