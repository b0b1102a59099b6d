#include "dsp/fft/RealFFTColumns.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

#include "dsp/fft/FFTWPlans.h"
#include "dsp/fft/RealFFT.h"
#include "platform/ParallelFor.h"

namespace qor {

namespace {

// Columns per share of the work on a few threads.
constexpr int kColumnsPerShare = 256;

// FFTW executes a plan on new arrays that lie as its planning arrays did, modulo its SIMD
// alignment: the plans of the cache were made on fftw_malloc'ed arrays.
bool LiesAsPlanned(const double* p)
{
    return fftw_alignment_of(const_cast<double*>(p)) == 0;
}

} // namespace

bool ForwardRealColumns(const double* x, int rows, int count, int n, double* spectra)
{
    if (n < 8 || n % 2 != 0 || count < 1 || rows < 0)
        return false;
    // Made without FFTW_DESTROY_INPUT: a real-to-complex plan leaves its input as it is.
    fftw_plan plan = GetFFTWPlan(EFFTWKind::RealToComplex, n);
    if (!plan)
        return false;
    const std::size_t dist = static_cast<std::size_t>(n) + 2;
    const int used = std::min(rows, n);
    std::atomic<bool> usable { true };
    ParallelFor(count, kColumnsPerShare, [&](int begin, int end) {
        std::unique_ptr<double, SFFTWFree> frame; // a frame gathered and padded
        std::unique_ptr<CRealFFT> copying; // for spectra that do not lie as planned
        CFFTWPlanUses uses(EFFTWKind::RealToComplex, n); // of the plan (CRealFFT counts its own)
        for (int c = begin; c < end; ++c) {
            const double* in = x + static_cast<std::size_t>(c) * rows;
            double* out = spectra + static_cast<std::size_t>(c) * dist;
            if (!LiesAsPlanned(out)) {
                if (!copying)
                    copying = std::make_unique<CRealFFT>(n);
                if (!copying->IsUsable()) {
                    usable = false;
                    return;
                }
                copying->Forward(in, used, out);
                continue;
            }
            if (used < n || !LiesAsPlanned(in)) {
                if (!frame)
                    frame.reset(fftw_alloc_real(static_cast<std::size_t>(n)));
                if (!frame) {
                    usable = false;
                    return;
                }
                std::copy_n(in, used, frame.get());
                std::fill(frame.get() + used, frame.get() + n, 0.0);
                in = frame.get();
            }
            fftw_execute_dft_r2c(plan, const_cast<double*>(in), reinterpret_cast<fftw_complex*>(out));
            uses.Add();
            // The imaginary parts of bins 0 and n/2, as CRealFFT gives them.
            out[1] = 0;
            out[n + 1] = 0;
        }
    });
    return usable;
}

} // namespace qor
