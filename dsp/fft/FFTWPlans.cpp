#include "dsp/fft/FFTWPlans.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "dsp/fft/PowerOfTwo.h"
#include "platform/Memory.h"

namespace qor {

namespace {

// Lengths up to this power of two may get a measured plan; other lengths keep the estimated
// one, which never takes long to make.
constexpr int kMeasuredLimit = 1 << 16;

// What planning a length takes per point: the two scratch arrays of complex values below and
// about as much again for the plan's own twiddle factors and buffers.
constexpr std::uint64_t kPlanningBytesPerPoint = 4 * sizeof(fftw_complex);

class CPlanCache {
public:
    ~CPlanCache()
    {
        for (auto& entry : m_plans) {
            if (entry.second.estimated)
                fftw_destroy_plan(entry.second.estimated);
            if (entry.second.measured)
                fftw_destroy_plan(entry.second.measured);
        }
    }

    fftw_plan Get(EFFTWKind kind, int n, EFFTWPlanning planning)
    {
        if (n < 1)
            return nullptr;
        const SKey key { static_cast<int>(kind), n };
        const bool measurable = planning == EFFTWPlanning::Adaptive && IsPowerOfTwo(n) && n <= kMeasuredLimit;
        if (auto plan = Find(key, measurable))
            return *plan;
        // A length the machine cannot hold is refused before FFTW allocates for it, and not
        // remembered: the same length may fit later.
        if (!FitsInMemory(static_cast<std::uint64_t>(n) + 2, kPlanningBytesPerPoint))
            return nullptr;
        // One planning at a time: the FFTW planner is not reentrant. Counting goes on meanwhile,
        // and so does every request whose plan is made.
        std::lock_guard oneAtATime(m_planner);
        if (auto plan = Find(key, measurable))
            return *plan; // made by another thread meanwhile
        bool measure = false;
        {
            std::lock_guard hold(m_lock);
            measure = m_plans[key].estimateMade; // else the first request, which estimates
        }
        fftw_plan plan = Make(kind, n, measure ? FFTW_MEASURE : FFTW_ESTIMATE);
        std::lock_guard hold(m_lock);
        SEntry& entry = m_plans[key];
        if (!measure) {
            entry.estimated = plan;
            entry.estimateMade = true;
            return plan;
        }
        entry.measured = plan;
        entry.measureMade = true;
        // A measurement FFTW cannot make leaves the estimated plan in use.
        return plan ? plan : entry.estimated;
    }

    void Count(EFFTWKind kind, int n, std::int64_t count)
    {
        if (n < 1 || count < 1)
            return;
        std::lock_guard hold(m_lock);
        auto it = m_plans.find(SKey { static_cast<int>(kind), n });
        if (it == m_plans.end())
            return; // no plan of the cache made them
        std::int64_t& samples = it->second.samples;
        samples = count > (kFFTWMeasureAfterSamples - samples) / n ? kFFTWMeasureAfterSamples
                                                                   : samples + count * n;
    }

private:
    struct SKey {
        int kind;
        int n;
        auto operator<=>(const SKey&) const = default;
    };
    struct SEntry {
        fftw_plan estimated = nullptr; // made at the first request
        fftw_plan measured = nullptr; // made once the samples pay for it
        bool estimateMade = false; // the plans are tried once each: null when FFTW cannot
        bool measureMade = false;
        std::int64_t samples = 0; // counted so far, held at kFFTWMeasureAfterSamples
    };

    // The plan a request gets without planning (null too when FFTW could not make one), or
    // nothing when a plan is to be made: the estimated one at the first request, the measured
    // one at the first request that may measure once the samples counted pay for it.
    std::optional<fftw_plan> Find(const SKey& key, bool measurable)
    {
        std::lock_guard hold(m_lock);
        auto it = m_plans.find(key);
        if (it == m_plans.end() || !it->second.estimateMade)
            return std::nullopt;
        const SEntry& entry = it->second;
        if (!measurable)
            return entry.estimated;
        if (entry.measureMade)
            return entry.measured ? entry.measured : entry.estimated;
        if (entry.samples >= kFFTWMeasureAfterSamples)
            return std::nullopt;
        return entry.estimated;
    }

    static fftw_plan Make(EFFTWKind kind, int n, unsigned flags)
    {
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

    std::mutex m_planner; // held while FFTW plans; taken before m_lock, never after
    std::mutex m_lock; // guards m_plans, held briefly
    std::map<SKey, SEntry> m_plans;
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

void CountFFTWTransforms(EFFTWKind kind, int n, std::int64_t count)
{
    Plans().Count(kind, n, count);
}

} // namespace qor
