// Linear prediction and related fits on caller arrays: the Levinson-Durbin recursion over a
// frame's autocorrelation, the area function of a lossless tube from reflection coefficients,
// and a least-squares straight line. Shared by the LPC atoms, the parameter atoms and the
// evaluator's LPC built-ins. Pure functions; any thread.
#pragma once

namespace qor {

// Predictor of order M for the N samples at x: a receives M + 1 values (a[0] = 1, then the
// coefficients of A(z) = 1 + sum a_j z^-j), k the M reflection coefficients. work, when not
// null, holds 2M + 1 doubles (else the routine uses its own). Returns the final prediction
// error. A frame without energy, or a recursion whose error reaches 0, leaves the remaining
// reflection coefficients and predictor terms 0 instead of dividing by 0.
double LevinsonDurbin(const double* x, double* a, double* k, int N, int M, double* work = nullptr);

// The same from the autocorrelation R_0 ... R_M of the frame (M + 1 values) already made;
// work holds M doubles. For callers that compute R their own way.
double LevinsonRecursion(const double* R, double* a, double* k, int M, double* work);

// The autocorrelation R_l = sum x_i x_{i+l} for l = 0 ... M into r (M + 1 values).
void Autocorrelation(const double* x, int N, int M, double* r);

// Tube areas from n reflection coefficients: A_n = 1 and A_i = A_{i+1} (1 - k_i) / (1 + k_i)
// for i = n - 1 down to 0; stores A_i (plain) or sqrt(A_i) for i = 0 ... n - 1, divided by the
// largest stored value when normalise is set.
void ReflectionToArea(const double* k, int n, double* area, bool plain, bool normalise);

// Least-squares line through n points: false (nothing written) when all x are equal.
bool FitLine(const double* x, const double* y, int n, double& slope, double& intercept);

} // namespace qor
