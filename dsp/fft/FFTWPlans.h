// The process's FFTW plans: one per transform kind and length, made on first use under one
// lock (the FFTW planner is not reentrant) and kept until the process ends. Plans are executed
// with FFTW's new-array calls on buffers from fftw_malloc, which is safe from any thread.
#pragma once

#include <fftw3.h>

namespace qor {

enum class EFFTWKind : int {
    RealToComplex, // n reals -> n/2 + 1 complex values
    ComplexToReal, // n/2 + 1 complex values -> n reals, not normalised
    ComplexForward, // n complex values, e^-j
    ComplexBackward, // n complex values, e^+j, not normalised
    CosineII, // n reals, DCT-II without normalisation (FFTW_REDFT10)
    CosineIII, // n reals, DCT-III without normalisation (FFTW_REDFT01)
};

// How a plan is chosen: by measuring candidate transforms (the fastest plan, at a planning cost
// of up to a few tenths of a second per length on a busy machine) or by FFTW's estimate (made at
// once, executing a little slower).
enum class EFFTWPlanning : int { Measured, Estimated };

// The plan of that kind for length n (n >= 1), or null when FFTW cannot make one. Measured
// plans are made for powers of two up to 65536, estimated ones for other lengths and whenever
// asked for. Any thread.
fftw_plan GetFFTWPlan(EFFTWKind kind, int n, EFFTWPlanning planning = EFFTWPlanning::Measured);

// fftw_malloc'ed storage released with fftw_free.
struct SFFTWFree {
    void operator()(void* p) const { fftw_free(p); }
};

} // namespace qor
