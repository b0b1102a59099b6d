#include "dsp/fft/FFTWPlans.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>

#include "dsp/fft/PowerOfTwo.h"

namespace qor {

namespace {

// Lengths up to this power of two are planned by measurement: a few milliseconds once per
// length for the fastest transforms of the sizes that analyses use step after step. Other
// lengths are planned by estimate, which never takes long.
constexpr int kMeasuredLimit = 1 << 16;

class CPlanCache {
public:
    ~CPlanCache()
    {
        for (auto& entry : m_plans)
            if (entry.second)
                fftw_destroy_plan(entry.second);
    }

    fftw_plan Get(EFFTWKind kind, int n, EFFTWPlanning planning)
    {
        std::lock_guard hold(m_lock);
        const bool measured = planning == EFFTWPlanning::Measured && IsPowerOfTwo(n) && n <= kMeasuredLimit;
        const auto key = std::make_tuple(static_cast<int>(kind), n, measured);
        if (auto it = m_plans.find(key); it != m_plans.end())
            return it->second;
        fftw_plan plan = Make(kind, n, measured ? FFTW_MEASURE : FFTW_ESTIMATE);
        m_plans.emplace(key, plan);
        return plan;
    }

private:
    static fftw_plan Make(EFFTWKind kind, int n, unsigned flags)
    {
        if (n < 1)
            return nullptr;
        // Scratch arrays for the planner; measurement overwrites them.
        const std::size_t complexCount = static_cast<std::size_t>(n) + 2;
        std::unique_ptr<fftw_complex, SFFTWFree> a(fftw_alloc_complex(complexCount));
        std::unique_ptr<fftw_complex, SFFTWFree> b(fftw_alloc_complex(complexCount));
        if (!a || !b)
            return nullptr;
        double* ra = reinterpret_cast<double*>(a.get());
        double* rb = reinterpret_cast<double*>(b.get());
        switch (kind) {
        case EFFTWKind::RealToComplex:
            return fftw_plan_dft_r2c_1d(n, ra, b.get(), flags);
        case EFFTWKind::ComplexToReal:
            return fftw_plan_dft_c2r_1d(n, a.get(), rb, flags);
        case EFFTWKind::ComplexForward:
            return fftw_plan_dft_1d(n, a.get(), b.get(), FFTW_FORWARD, flags);
        case EFFTWKind::ComplexBackward:
            return fftw_plan_dft_1d(n, a.get(), b.get(), FFTW_BACKWARD, flags);
        case EFFTWKind::CosineII:
            return fftw_plan_r2r_1d(n, ra, rb, FFTW_REDFT10, flags);
        case EFFTWKind::CosineIII:
            return fftw_plan_r2r_1d(n, ra, rb, FFTW_REDFT01, flags);
        }
        return nullptr;
    }

    std::mutex m_lock;
    std::map<std::tuple<int, int, bool>, fftw_plan> m_plans;
};

CPlanCache& Plans()
{
    static CPlanCache cache;
    return cache;
}

} // namespace

fftw_plan GetFFTWPlan(EFFTWKind kind, int n, EFFTWPlanning planning)
{
    return Plans().Get(kind, n, planning);
}

} // namespace qor
