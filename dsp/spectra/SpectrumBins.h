// Per-sample and per-bin work of the short-time spectrum atoms on whole arrays, vectorised:
// frames scaled and padded, power and phase of packed spectra, and levels in dB of
// powers. Pure functions on caller arrays; any thread.
// Built for the processor's vector units where it has them and for any x86-64 otherwise.
#pragma once

namespace qor {

// The smallest normal double: powers below it are raised to it before their logarithm.
inline constexpr double kSmallestPower = 2.2250738585072014e-308;

// out[i] = x[i] * factor for i < n (a factor of 1 copies bit for bit), then zeros up to
// length: a frame scaled and padded for its transform.
void ScalePadded(const double* x, int n, double factor, double* out, int length);

// For the n bins of a packed spectrum (bin k as real and imaginary part at 2k and 2k + 1):
// power[k] = re² + im² and, when phase is not null, phase[k] = PhaseAngle(im, re).
void PowerAndPhase(const double* packed, int n, double* power, double* phase);

// In place, for n values: v = 10 log10(max(v, kSmallestPower)) + offset. Within a few units
// in the last place of the library's logarithm; NaN stays NaN and +inf stays +inf.
void PowerToLevel(double* values, int n, double offset);

// levels[k] = the level PowerToLevel gives for the power of bin k of a packed spectrum (as
// PowerAndPhase computes it), in one pass.
void PackedLevels(const double* packed, int n, double* levels, double offset);

// The natural logarithm of a positive normal or infinite x (NaN for NaN) as PowerToLevel
// computes it, one value at a time; for tests and for scalar users that want the same values.
double BinLog(double x);

} // namespace qor
