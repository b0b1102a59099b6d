// The seven wavelet families of the wavelet analysers, as values of their kernels at a
// normalised time τ (time divided by the kernel's scale l/f):
//   0 morlet, 1 generalised Gaussian, 2 laplace, 3 n-th derivative of the Gaussian,
//   4 Mexican hat, 5 corrected Morlet ("gouppillaud"), 6 second Morlet variant ("morletii").
// l is the family's number of carrier cycles (k0) and p its order.
#pragma once

namespace qor {

inline constexpr int kWLFamilyCount = 7;

// ln Γ(x) for x > 0 by the Lanczos series (six terms).
double WLLogGamma(double x);
// The centre-cycle count l of a family: family 3 √n/(2π) with n = max(0, trunc(f0 + 0.5)),
// family 4 a fixed 0.225079079, the others f0.
double WLFamilyK0(int family, double f0);
// The kernel value at τ without the time step factor: *re and *im (0 for the real
// families 3 and 4). False for a family outside 0 ... 6. Family 5's correction term uses
// e^(−π²·base·l), base the bank's first k0 (l itself when k0 does not vary).
bool WLKernelValue(int family, double tau, double l, double p, double* re, double* im, double base = -1);

} // namespace qor
