// The process's FFTW plans: per transform kind and length an estimated plan, made on first use,
// and a measured one once the length has been used enough; made one at a time (the FFTW
// planner is not reentrant) and kept until the process ends. Plans are executed with FFTW's
// new-array calls on buffers from fftw_malloc, which is safe from any thread.
#pragma once

#include <cstdint>
#include <utility>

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

// How a plan is chosen. Adaptive: by FFTW's estimate at first (made at once), replaced by a
// measured plan (the fastest FFTW finds by timing candidates, at a planning cost of a tenth of
// a second to a second per length) once the transforms counted for that kind and length
// (CountFFTWTransforms) have come to so many samples that the measurement pays back; only
// powers of two up to 65536 are measured. Estimated: by FFTW's estimate, never measured.
enum class EFFTWPlanning : int { Adaptive, Estimated };

// Samples transformed at one kind and length (transforms times the length) after which the
// next adaptive request measures. On this kind of machine a measured plan saves 0 to 40% of an
// estimated one's time, and measuring costs what a few hundred thousand short transforms take
// (70 ms at 256 points, 230 ms at 4096, a second at 65536): about 2^30 samples (a couple of
// seconds of transforms) is where the saving catches up with the measurement at the lengths
// in between, and an analysis of minutes of sound never pays for it.
inline constexpr std::int64_t kFFTWMeasureAfterSamples = std::int64_t { 1 } << 30;

// The plan of that kind for length n (n >= 1), or null when FFTW cannot make one. A plan once
// handed out stays valid until the process ends, also after a measured plan has replaced it
// for later callers; the two may differ by rounding. Any thread.
fftw_plan GetFFTWPlan(EFFTWKind kind, int n, EFFTWPlanning planning = EFFTWPlanning::Adaptive);

// Tells the cache that count transforms of that kind and length n have been executed with its
// plans (a holder of plans tells it once, when it is done), so that the next adaptive
// GetFFTWPlan can decide whether measuring pays. Any thread; never waits for a planning.
void CountFFTWTransforms(EFFTWKind kind, int n, std::int64_t count);

// The transforms a holder executes with a plan of the cache, told to the cache
// (CountFFTWTransforms) when the holder is done with the plan: at Start for another one, at
// Report, or when destroyed. Counting costs an addition; one thread at a time.
class CFFTWPlanUses {
public:
    CFFTWPlanUses() = default;
    CFFTWPlanUses(EFFTWKind kind, int n) { Start(kind, n); }
    ~CFFTWPlanUses() { Report(); }
    CFFTWPlanUses(const CFFTWPlanUses&) = delete;
    CFFTWPlanUses& operator=(const CFFTWPlanUses&) = delete;
    // A holder that moves takes its count along.
    CFFTWPlanUses(CFFTWPlanUses&& other) noexcept
        : m_kind(other.m_kind)
        , m_n(other.m_n)
        , m_count(std::exchange(other.m_count, 0))
    {
    }
    CFFTWPlanUses& operator=(CFFTWPlanUses&& other) noexcept
    {
        if (this != &other) {
            Report();
            m_kind = other.m_kind;
            m_n = other.m_n;
            m_count = std::exchange(other.m_count, 0);
        }
        return *this;
    }

    // Reports what was counted so far and counts for the plan of kind and length n from now.
    void Start(EFFTWKind kind, int n)
    {
        Report();
        m_kind = kind;
        m_n = n;
    }
    void Add(std::int64_t transforms = 1) { m_count += transforms; }
    void Report()
    {
        if (m_count > 0)
            CountFFTWTransforms(m_kind, m_n, m_count);
        m_count = 0;
    }

private:
    EFFTWKind m_kind = EFFTWKind::RealToComplex;
    int m_n = 0;
    std::int64_t m_count = 0;
};

// fftw_malloc'ed storage released with fftw_free.
struct SFFTWFree {
    void operator()(void* p) const { fftw_free(p); }
};

} // namespace qor
