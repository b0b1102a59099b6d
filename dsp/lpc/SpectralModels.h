// Helpers of the pole-zero models shared by the evaluator's spectral built-ins and the PZTF
// atom: the fundamental frequency from harmonic peaks of a spectrum, the harmonic envelope of
// a level spectrum, the roots of a polynomial in polar form and the level response of a
// rational transfer function. Pure functions; any thread.
#pragma once

#include "base/number/qorNumber.h"

namespace qor {

// The fundamental frequency from the npeaks loudest harmonic peaks of a spectrum (any level
// scale in which larger is louder) between fmin and fmax; 0 when fewer peaks are found.
double EstimateF0FromPeaks(
    const double* spectrum, int count, double binWidth, double fmin, double fmax, int npeaks);

// out[i] = 20 log10 |B(w_i)| - 20 log10 |A(w_i)| at w_i = i pi / (n - 1), with B(w) =
// sum b[k] e^(-jkw) over nb coefficients and A likewise. false for n < 2 or no coefficients.
bool ComputeResponseDb(const double* b, int nb, const double* a, int na, double* out, int n);

// The roots of c[0] + c[1] z + ... + c[n-1] z^(n-1), one column per real root and per
// complex-conjugate pair (its member with non-negative imaginary part): row 0 the modulus,
// row 1 the angle in units of pi (0 ... 1), sorted by angle. Returns the column count; 0 for
// n = 1; -1 for n < 1 or when the root finder fails.
int GetPolynomialRootsPolar(const double* c, int n, qorNumber* roots);

// The harmonic envelope in dB of count levels levelsDb (bins binWidth apart) through points
// spacing Hz apart, interpolated linearly (mode 0), by overlapping parabolas (1) or by a
// natural spline (2). false (out untouched) when no envelope can be formed: a mode outside
// 0 ... 2, fewer than 3 bins, or a quadratic or spline envelope with only its two end points.
bool ComputeSpectralEnvelope(
    int mode, const double* levelsDb, int count, double binWidth, double spacing, double* out);

} // namespace qor
