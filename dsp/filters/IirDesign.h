// Design of recursive (IIR) filters: Butterworth, Chebyshev (equiripple pass band) and elliptic
// prototypes as low-pass, band-pass, high-pass or band-stop filters, mapped into the z-plane by
// the bilinear transform with pre-warped band edges. Each design fills the caller's own result,
// so designs on different threads share nothing.
#pragma once

#include <vector>

namespace qor {

enum EIirClass { IIR_BUTTERWORTH = 1, IIR_CHEBYSHEV = 2, IIR_ELLIPTIC = 3 };
enum EIirType { IIR_LOWPASS = 1, IIR_BANDPASS = 2, IIR_HIGHPASS = 3, IIR_BANDSTOP = 4 };

// Result codes of DesignIirFilter, in the order in which they are checked.
enum EIirDesignError {
    IIR_OK = 0,
    IIR_BAD_CLASS = 1,
    IIR_BAD_TYPE = 2,
    IIR_BAD_ORDER = 3,
    IIR_BAD_RIPPLE = 4,
    IIR_BAD_RATE = 5,
    IIR_BAD_EDGE1 = 6,
    IIR_BAD_EDGE2 = 7,
    IIR_STOP_LOWPASS = 8, // elliptic low-pass: stop-band edge not above the pass band
    IIR_STOP_BANDPASS = 9, // elliptic band-pass: stop-band edge inside the pass band
    IIR_STOP_HIGHPASS = 10, // elliptic high-pass: stop-band edge not below the pass band
    IIR_STOP_BANDSTOP = 11, // elliptic band-stop: stop-band edge outside the pass band
    IIR_ORDER_TOO_HIGH = 12, // more roots than the design holds (elliptic above 24, others above 25)
    IIR_BAND_ORDER_TOO_HIGH = 13, // band-pass or band-stop above 12
    IIR_NO_STOP_BAND = 14, // the stop band cannot be computed (e.g. an attenuation of 0 dB)
};

// The most roots a design holds: poles and zeros of the z-plane filter together.
inline constexpr int kIirMaxRoots = 50;

// H(z) = (b[0] + b[1] z^-1 + ... + b[N] z^-N) / (a[0] + a[1] z^-1 + ... + a[N] z^-N), a[0] = 1.
struct SIirDesign {
    int order = 0; // N: n for low-pass and high-pass, 2n for band-pass and band-stop
    std::vector<double> a; // denominator a[0..N]
    std::vector<double> b; // numerator b[0..N], scaled for the reference gain
};

// iirClass: EIirClass; type: EIirType; order: the prototype order n; ripple: pass-band ripple in
// dB (Chebyshev and elliptic); stop (elliptic only): above 0 the stop-band edge, else minus the
// stop-band attenuation in dB; edge2 is used by band-pass and band-stop only. Frequencies are in
// the units of rate. Returns an EIirDesignError; out is filled only on IIR_OK.
int DesignIirFilter(int iirClass, int type, int order, double ripple, double stop, double rate, double edge1,
    double edge2, SIirDesign& out);

} // namespace qor
