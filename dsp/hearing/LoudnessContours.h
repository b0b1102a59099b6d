// Loudness level from equal-loudness contours: interpolation in a table of curves over a
// frequency grid, and the built-in table of 15 contours (0 to 140 phon) over 40 frequencies.
// Used by the AWEIGHTS atom. Pure functions; any thread.
#pragma once

namespace qor {

// The curve value b + j s at which level L lies at frequency f, for M curves of N values each
// over the frequency grid F (curve j at table[j N ... j N + N - 1]). The fraction inside the
// grid interval holding f is linear, or with logarithmic set log10(f / F_k) / log10(F_k+1 /
// F_k). b when f lies outside the grid or L is at or below the lowest curve; b + (M - 1) s
// when L is above the highest.
double InterpolateContours(double f, double L, const double* F, int N, const double* table, int M, double b,
    double s, bool logarithmic);

// The loudness level in phon of a tone of f Hz at level dB, from the built-in contours.
double LevelToPhon(double f, double level);

// The built-in contours: 40 frequencies and 15 curves of 40 levels (0, 10, ... 140 phon).
inline constexpr int kContourFrequencies = 40;
inline constexpr int kContourCurves = 15;
const double* GetContourFrequencies();
const double* GetContourTable();

} // namespace qor
