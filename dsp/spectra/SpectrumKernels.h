// The per-bin loops of the short-time spectrum atoms (MULAC, phase vocoder): branch-free
// passes over the bins of one frame (every selection computes both sides), each compiled for
// several instruction sets, the widest the processor offers being taken when the program
// loads. The builds with fused multiply-adds round a little differently from the plain one:
// results agree within the accuracy each function states.
#pragma once

namespace qor {

// Powers at or below the smallest normal float count as silence.
inline constexpr double kSilentPower = 1.1754943508222875e-38;

// The angle k delta modulo 2 pi of bin k for delta = 2 pi t / n (0 <= t < n): 2 pi r / n with
// the integer r = k t mod n, so that there is one rounding however large k grows. In doubles
// (all values exact integers below 2^52), so that a loop over the bins vectorises.
inline double BinAngle(int k, int t, int n)
{
    constexpr double kShift = 4503599627370496.0; // 2^52: adding it rounds to an integer
    constexpr double kTwoPi = 6.283185307179586477;
    // Multiplications by 1 / n (exact for a power of two n, the transforms' lengths; else
    // the quotient may be one off, which the corrections of r take back).
    const double kt = static_cast<double>(k) * t, dn = n, inverse = 1.0 / dn;
    const double q = (kt * inverse + kShift) - kShift; // kt / n rounded to the nearest
    double r = kt - dn * q; // in -n .. 2n
    r = r < 0 ? r + dn : r;
    r = r >= dn ? r - dn : r;
    return kTwoPi * r * inverse;
}

// The bins of a spectrum from magnitudes and phases: bin k (real and imaginary part at 2k and
// 2k + 1 of work, 2 bins doubles) gets the magnitude magnitude[k] and the angle
// offset + phase[k] + BinAngle(k, t, n).
void PolarToBins(
    const double* magnitude, const double* phase, double offset, int t, int n, double* work, int bins);

// Magnitudes and phases of the bins at work (as above) with their phases referred to the
// frame's time (MULAC analysis): a[k] = |bin k| and p[k] = its angle less BinAngle(k, t, n),
// plus pi, in [-pi, pi); a silent bin (power <= kSilentPower) gives a[k] = 0 and p[k] = -pi.
void BinsToMagnitudesAndPhases(const double* work, double* a, double* p, int bins, int t, int n);

// The phase vocoder's analysis of the bins at frame (as above): with the power g of bin k and
// its negated angle h, a bin above threshold gives a[k] = sqrt(g) (amplitude) or g, and
// b[k] = h less previous[k], wrapped into [-pi, pi); a bin at or below it gives a[k] = g,
// b[k] = -previous[k] and h = 0. previous[k] becomes h.
void VocoderBinsToPhaseDifferences(
    const double* frame, double* a, double* b, double* previous, int bins, double threshold, bool amplitude);

// The bins of a spectrum (as above) split into their real parts re and imaginary parts im,
// and back.
void SplitBins(const double* work, int bins, double* re, double* im);
void JoinBins(const double* re, const double* im, int bins, double* work);

// The bins at work (as above) as magnitudes (with power: powers) and angles, as std::atan2
// gives them.
void BinsToPolar(const double* work, int bins, bool power, double* magnitude, double* phase);

// The overlap-add of a synthesis frame of 2n values sums[i] norm scale: out[i - first] becomes
// sums[i] norm scale + overlap[i], narrowed, for first <= i < n; then overlap[i] becomes
// sums[n + i] norm scale for every i < n.
void OverlapAddNarrow(
    const double* sums, double norm, double scale, double* overlap, int n, int first, float* out);

// frame[i] = signal[i] window[i] for i < n.
void WindowFrame(const double* signal, const double* window, int n, double* frame);
// row[i] += sums[i] window[i] for i < n - fresh; row[i] = sums[i] window[i] for the last fresh
// places (whose values the overlap-add has not reached yet).
void AddWindowed(const double* sums, const double* window, int n, int fresh, double* row);
// The same for a frame whose first done values are complete with these sums and leave it:
// they go to out, narrowed, instead of back into row.
void AddWindowedOut(
    const double* sums, const double* window, int n, int fresh, int done, double* row, float* out);

} // namespace qor
