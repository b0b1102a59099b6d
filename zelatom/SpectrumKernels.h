// The per-bin loops of the short-time spectrum atoms (MULAC, phase vocoder): branch-free
// passes over the bins of one frame, each compiled for several instruction sets (the widest
// the processor offers is taken when the program loads) with the same results on every one:
// no contraction into fused multiply-adds, and every selection computes both sides.
#pragma once

namespace qor {

// Powers at or below the smallest normal float count as silence.
inline constexpr double kSilentPower = 1.1754943508222875e-38;

// The bins of a spectrum from magnitudes and angles: work holds 2 bins doubles, bin k as
// (real, imaginary) at 2k and 2k + 1; on entry the angle of bin k is at 2k + 1. Every angle
// must satisfy SineCosineInRange.
void PolarToBins(const double* magnitude, double* work, int bins);

// Magnitudes and phases of the bins at work (as above) with their phases referred to angles
// (MULAC analysis): on entry p[k] holds the angle k h (in [0, 2 pi)) of bin k; on exit
// a[k] = |bin k| and p[k] = its angle less k h, plus pi, in [-pi, pi); a silent bin
// (power <= kSilentPower) gives a[k] = 0 and p[k] = -pi.
void BinsToMagnitudesAndPhases(const double* work, double* a, double* p, int bins);

// The phase vocoder's analysis of the bins at frame (as above): with the power g of bin k and
// its negated angle h, a bin above threshold gives a[k] = sqrt(g) (amplitude) or g, and
// b[k] = h less previous[k], wrapped into [-pi, pi); a bin at or below it gives a[k] = g,
// b[k] = -previous[k] and h = 0. previous[k] becomes h.
void VocoderBinsToPhaseDifferences(
    const double* frame, double* a, double* b, double* previous, int bins, double threshold, bool amplitude);

} // namespace qor
