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

private:
    fftw_plan m_plan;
    std::unique_ptr<double, SFFTWFree> m_in;
    std::unique_ptr<double, SFFTWFree> m_out;
    EFFTWKind m_kind;
    CFFTWPlanUses m_uses;
};

} // namespace qor
