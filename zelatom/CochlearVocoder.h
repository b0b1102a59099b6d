// The frequency scales of the channel vocoder CISIM1 and its band edges.
#pragma once

#include <vector>

namespace qor {

// Scales: 0 ln f, 1 linear, 2 Bark, 3 Greenwood (cochlear map), 4 mel.
inline constexpr int CISIM_SCALES = 5;

double WarpFrequency(int scale, double f);
double UnwarpFrequency(int scale, double w);

// n + 1 edges from lo to hi spaced equally on the scale.
std::vector<double> VocoderBandEdges(int scale, double lo, double hi, int n);

} // namespace qor
