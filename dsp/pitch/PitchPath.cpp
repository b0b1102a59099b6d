// Candidate slots and the dynamic-programming path of the autocorrelation pitch trackers.
#include "dsp/pitch/PitchPath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "base/number/TargetClones.h"
#include "dsp/fft/FFTWPlans.h"

namespace qor {

namespace {

bool IsVoiced(double frequency, double fmax)
{
    return frequency > 0 && frequency <= fmax;
}

} // namespace

void OfferPitchCandidate(
    PitchFrame& frame, int maxSlots, double frequency, double strength, double octaveCost, double fmin)
{
    if (frame.empty())
        frame.push_back({});
    const double rank = strength - octaveCost * std::log2(fmin / frequency);
    if (static_cast<int>(frame.size()) < maxSlots) {
        frame.push_back({ frequency, strength, rank });
        return;
    }
    std::size_t weakest = 0;
    for (std::size_t i = 1; i < frame.size(); ++i)
        if (weakest == 0 || frame[i].rank < frame[weakest].rank)
            weakest = i;
    if (weakest != 0 && rank > frame[weakest].rank)
        frame[weakest] = { frequency, strength, rank };
}

void SetLocalStrengths(PitchFrame& frame, double unvoicedStrength, double octaveCost, double fmax)
{
    for (SPitchSlot& slot : frame)
        slot.strength = IsVoiced(slot.frequency, fmax)
            ? slot.strength - octaveCost * std::log2(fmax / slot.frequency)
            : unvoicedStrength;
}

double UnvoicedStrength(double intensity, double silence, double voicing)
{
    if (silence <= 0)
        return voicing;
    return voicing + std::max(0.0, 2 - intensity / (silence / (1 + voicing)));
}

std::vector<double> BestPitchPath(const std::vector<PitchFrame>& frames, const SPitchPathCosts& costs)
{
    const std::size_t n = frames.size();
    std::vector<double> result(n, 0.0);
    if (n == 0)
        return result;
    // Per slot of every frame, frame after frame in one array each (frame k's slots from
    // first[k]): the log2 frequency (NaN when unvoiced), the path score and the back pointer.
    std::vector<std::size_t> first(n + 1, 0);
    for (std::size_t k = 0; k < n; ++k)
        first[k + 1] = first[k] + frames[k].size();
    std::vector<double> logs(first[n]), scores(first[n]);
    std::vector<int> back(first[n], 0);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t j = 0; j < frames[k].size(); ++j)
            logs[first[k] + j]
                = IsVoiced(frames[k][j].frequency, costs.fmax) ? std::log2(frames[k][j].frequency) : NAN;
    for (std::size_t j = 0; j < frames[0].size(); ++j)
        scores[j] = frames[0][j].strength;
    for (std::size_t k = 1; k < n; ++k) {
        const double* prevLog = logs.data() + first[k - 1];
        const double* prevScore = scores.data() + first[k - 1];
        const std::size_t prevCount = first[k] - first[k - 1];
        for (std::size_t j = 0; j < frames[k].size(); ++j) {
            const double lj = logs[first[k] + j];
            const bool voiced = !std::isnan(lj);
            double best = -INFINITY;
            int from = 0;
            for (std::size_t l = 0; l < prevCount; ++l) {
                const bool prevVoiced = !std::isnan(prevLog[l]);
                double cost = 0;
                if (voiced && prevVoiced)
                    cost = costs.octaveJump * std::fabs(prevLog[l] - lj);
                else if (voiced != prevVoiced)
                    cost = costs.voicedUnvoiced;
                const double score = prevScore[l] - cost;
                if (score > best) {
                    best = score;
                    from = static_cast<int>(l);
                }
            }
            scores[first[k] + j] = frames[k][j].strength + (prevCount == 0 ? 0.0 : best);
            back[first[k] + j] = from;
        }
    }
    // The end slot among the slots the last frame used (first of equal ones).
    const auto lastBegin = scores.begin() + static_cast<std::ptrdiff_t>(first[n - 1]);
    int slot = static_cast<int>(std::max_element(lastBegin, scores.end()) - lastBegin);
    for (std::size_t k = n; k-- > 0;) {
        if (frames[k].empty())
            slot = 0;
        else {
            const double f = frames[k][static_cast<std::size_t>(slot)].frequency;
            result[k] = IsVoiced(f, costs.fmax) ? f : 0.0;
            if (k > 0)
                slot = back[first[k] + static_cast<std::size_t>(slot)];
        }
    }
    return result;
}

namespace {

// Four doubles side by side: one AVX register in the clones built for processors that have
// them, two SSE2 registers otherwise.
using Double4 = double __attribute__((vector_size(32)));

__attribute__((always_inline)) inline void Load(Double4& v, const double* p)
{
    __builtin_memcpy(&v, p, sizeof v);
}

__attribute__((always_inline)) inline void Store(double* p, const Double4& v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

} // namespace

// Products and quotients have one rounding each whether taken one or four at a time, so the
// vectors give the loops' own values.
QOR_TARGET_CLONES("arch=x86-64-v3", "default")
void DivideByProducts(double* r, double scale, const double* by, int n)
{
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        Double4 v, d;
        Load(v, r + k);
        Load(d, by + k);
        Store(r + k, v / (scale * d));
    }
    for (; k < n; ++k)
        r[k] /= scale * by[k];
}

QOR_TARGET_CLONES("arch=x86-64-v3", "default")
void DivideTwice(double* r, double scale, const double* by, int n)
{
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        Double4 v, d;
        Load(v, r + k);
        Load(d, by + k);
        Store(r + k, v / scale / d);
    }
    for (; k < n; ++k)
        r[k] = r[k] / scale / by[k];
}

double LargestMagnitude(const double* x, int from, int to)
{
    // Four running maxima: the largest value does not depend on the order it is looked for in.
    double m0 = 0, m1 = 0, m2 = 0, m3 = 0;
    int j = from;
    for (; j + 4 <= to; j += 4) {
        m0 = std::max(m0, std::fabs(x[j]));
        m1 = std::max(m1, std::fabs(x[j + 1]));
        m2 = std::max(m2, std::fabs(x[j + 2]));
        m3 = std::max(m3, std::fabs(x[j + 3]));
    }
    for (; j < to; ++j)
        m0 = std::max(m0, std::fabs(x[j]));
    return std::max(std::max(m0, m1), std::max(m2, m3));
}

struct CFrameAutocorrelation::SBuffers {
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr;
    std::unique_ptr<fftw_complex, SFFTWFree> spectrum;
    std::unique_ptr<double, SFFTWFree> result;
};

CFrameAutocorrelation::CFrameAutocorrelation() = default;
CFrameAutocorrelation::~CFrameAutocorrelation() = default;

bool CFrameAutocorrelation::Init(int width, int lags)
{
    m_buffers.reset();
    m_frame.reset();
    m_length = m_lags = 0;
    if (width < 2 || width > (1 << 28) || lags < 1 || lags > width)
        return false;
    int length = 8;
    while (length < width + lags)
        length *= 2;
    const std::size_t n = static_cast<std::size_t>(length);
    auto buffers = std::make_unique<SBuffers>();
    std::unique_ptr<double, void (*)(void*)> frame(fftw_alloc_real(n), &fftw_free);
    buffers->spectrum.reset(fftw_alloc_complex(n / 2 + 1));
    buffers->result.reset(fftw_alloc_real(n));
    if (!frame || !buffers->spectrum || !buffers->result)
        return false;
    // Out of place, so the forward transform keeps the frame and its zero padding.
    buffers->forward = GetFFTWPlan(EFFTWKind::RealToComplex, length, EFFTWPlanning::Estimated);
    buffers->inverse = GetFFTWPlan(EFFTWKind::ComplexToReal, length, EFFTWPlanning::Estimated);
    if (!buffers->forward || !buffers->inverse)
        return false;
    std::fill_n(frame.get(), n, 0.0);
    m_buffers = std::move(buffers);
    m_frame = std::move(frame);
    m_length = length;
    m_lags = lags;
    return true;
}

double* CFrameAutocorrelation::Compute()
{
    if (!m_buffers)
        return nullptr;
    fftw_complex* spectrum = m_buffers->spectrum.get();
    double* r = m_buffers->result.get();
    fftw_execute_dft_r2c(m_buffers->forward, m_frame.get(), spectrum);
    // Each bin becomes its power (re, im) -> (re^2 + im^2, 0).
    double* bins = reinterpret_cast<double*>(spectrum);
    const int values = m_length + 2;
    for (int k = 0; k < values; k += 2) {
        const double re = bins[k], im = bins[k + 1];
        bins[k] = re * re + im * im;
        bins[k + 1] = 0;
    }
    fftw_execute_dft_c2r(m_buffers->inverse, spectrum, r);
    // The inverse is not normalised; only the lags asked for are.
    const double norm = 1.0 / m_length;
    for (int k = 0; k < m_lags; ++k)
        r[k] *= norm;
    return r;
}

} // namespace qor
