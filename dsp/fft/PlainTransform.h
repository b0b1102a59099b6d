// An FFTW transform of any kind and length, unscaled, on a plan of the process's cache and
// buffers of its own: for exact-length transforms whose lengths may be below what CRealFFT
// takes. One thread at a time per object.
#pragma once

#include <cstddef>
#include <memory>

#include "dsp/fft/FFTWPlans.h"

namespace qor {

class CPlainTransform {
public:
    // The transform of that kind and length n, reading In() (inDoubles values) into Out()
    // (outDoubles values); complex values are interleaved pairs.
    CPlainTransform(EFFTWKind kind, int n, std::size_t inDoubles, std::size_t outDoubles);
    bool IsUsable() const { return m_plan && m_in && m_out; }
    double* In() { return m_in.get(); }
    double* Out() { return m_out.get(); }
    void Execute();

    // The packed forms below need In() and Out() of n and 2 (n/2 + 1) doubles at least.
    // For a RealToComplex transform of length n: count samples at x (at most n; zeros after
    // them) become at out the bins 0 ... n/2 of their spectrum as (real, imaginary) pairs,
    // 2 (n/2 + 1) doubles, the layout of CRealFFT's spectra (the imaginary parts of bin 0 and,
    // for an even n, of bin n/2 are 0). For lengths too short for CRealFFT.
    void ForwardPacked(const double* x, int count, double* out);
    // For a ComplexToReal transform of length n: the 2 (n/2 + 1) doubles of a spectrum laid
    // out as ForwardPacked's become the n samples of its inverse, divided by n, at out (the
    // imaginary parts of bin 0 and, for an even n, of bin n/2 are not read).
    void InversePacked(const double* spectrum, double* out);

private:
    fftw_plan m_plan;
    std::unique_ptr<double, SFFTWFree> m_in;
    std::unique_ptr<double, SFFTWFree> m_out;
    EFFTWKind m_kind;
    int m_length;
    CFFTWPlanUses m_uses;
};

} // namespace qor
