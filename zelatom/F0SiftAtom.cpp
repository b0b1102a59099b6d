// F0SIFT  X, SR, FMIN, FMAX, MODE, TABLE, COL -> F0, ACF, SRD
//
// The fundamental frequency of one frame per step by inverse-filter autocorrelation (SIFT):
// the frame is low-pass filtered and decimated by K, a 4th-order predictor is fitted to the
// windowed first difference, the decimated frame is inverse filtered, and the strongest peak
// of the windowed residual's autocorrelation between the lags of FMAX and FMIN gives F0.
// With tracking (MODE yes) the lag is smoothed over frames at the price of two frames of
// delay; Stop writes the two rows still owed, so the table gets one row per frame.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/number/TargetClones.h"
#include "dsp/filters/IIRFilter.h"
#include "dsp/lpc/LinearPrediction.h"
#include "dsp/multirate/BlockDecimator.h"
#include "dsp/spectra/WindowShapes.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomValues.h"
#include "zelatom/ParAtom.h"

namespace qor {

namespace {

constexpr const wchar_t* kInputs[] = { L"X", L"SR", L"FMIN", L"FMAX", L"MODE", L"TABLE", L"COL", nullptr };
constexpr const wchar_t* kOutputs[] = { L"F0", L"ACF", L"SRD", nullptr };
enum { IN_X, IN_SR, IN_FMIN, IN_FMAX, IN_MODE, IN_TABLE, IN_COL };

constexpr int kOrder = 4; // P
// The decimating filter exists for factors 2 to 50.
constexpr int kMinFactor = 2;
constexpr int kMaxFactor = 50;

// Four doubles side by side: one AVX register in the clone built for processors that have
// them, two SSE2 registers otherwise.
using Double4 = double __attribute__((vector_size(32)));

// acc += p[0 ... 3] * factor, by reference so that no vector crosses a call.
__attribute__((always_inline)) inline void MulAdd(Double4& acc, const double* p, double factor)
{
    Double4 v;
    __builtin_memcpy(&v, p, sizeof v);
    acc += v * factor;
}

// r[lag ... lag + W - 1] (W a multiple of 4) of e, which has zeros from d on: W sums side by
// side over every sample that reaches one of them (the zeros add nothing), the even and the
// odd samples in separate sums so that no addition waits on the one before.
template <int W>
__attribute__((always_inline)) inline void LagBlock(const double* e, int d, int lag, double* r)
{
    Double4 even[W / 4] = {};
    Double4 odd[W / 4] = {};
    const int count = d - lag;
    int i = 0;
    for (; i + 2 <= count; i += 2) {
#pragma GCC unroll 4
        for (int k = 0; k < W / 4; ++k) {
            MulAdd(even[k], e + i + lag + 4 * k, e[i]);
            MulAdd(odd[k], e + i + 1 + lag + 4 * k, e[i + 1]);
        }
    }
    if (i < count) {
#pragma GCC unroll 4
        for (int k = 0; k < W / 4; ++k)
            MulAdd(even[k], e + i + lag + 4 * k, e[i]);
    }
#pragma GCC unroll 4
    for (int k = 0; k < W / 4; ++k) {
        const Double4 sum = even[k] + odd[k];
        __builtin_memcpy(r + lag + 4 * k, &sum, sizeof sum);
    }
}

// r[lag] = the sum of e[i] e[i + lag] over i < d - lag for lag < lags, eight lags at a time.
// e must be followed by kAcfPad zeros and r must hold lags rounded up to kAcfPad.
constexpr int kAcfPad = 8;

QOR_TARGET_CLONES("arch=x86-64-v3", "default")
void FrameAutocorrelation(const double* e, int d, double* r, int lags)
{
    for (int lag = 0; lag < lags; lag += kAcfPad)
        LagBlock<kAcfPad>(e, d, lag, r);
}

// The decimated frame y (d values followed by P zeros) becomes the windowed first difference
// diff[i] = (y[i] - y[i - 1]) w[i] (y[-1] = 0) and, once the predictor a is known, the windowed
// residual e[i] = w[i] sum over j of a[j] y[i + P - j].
QOR_TARGET_CLONES("arch=x86-64-v3", "default")
void WindowedDifference(const double* y, const double* w, int d, double* diff)
{
    diff[0] = y[0] * w[0];
#pragma omp simd
    for (int i = 1; i < d; ++i)
        diff[i] = (y[i] - y[i - 1]) * w[i];
}

QOR_TARGET_CLONES("arch=x86-64-v3", "default")
void WindowedResidual(const double* y, const double* w, int d, const double* a, double* e)
{
    static_assert(kOrder == 4, "the predictor's terms are written out");
    const double a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4];
#pragma omp simd
    for (int i = 0; i < d; ++i)
        e[i] = w[i] * ((((a0 * y[i + 4] + a1 * y[i + 3]) + a2 * y[i + 2]) + a3 * y[i + 1]) + a4 * y[i]);
}

class CSPAtomPARF0SIFT final : public CSPAtomPAR {
public:
    static constexpr SAtomPorts kPorts { kInputs, kOutputs };

    bool SecondPass() override
    {
        const CSPData* x = InputData(IN_X + 1);
        const CSPData* sr = InputData(IN_SR + 1);
        if (TypeOf(x) != SPDATA_VECTOR || TypeOf(sr) != SPDATA_NUMBER || !(sr->GetNumber() >= 1))
            return false;
        m_nFrame = x->GetLength();
        m_rate = sr->GetNumber();
        if (!In(IN_FMIN)->GetNumberParam(m_fmin, 50.0) || !In(IN_FMAX)->GetNumberParam(m_fmax, 400.0))
            return false;
        if (!(m_fmin >= 0 && m_fmax >= 0 && m_fmin < m_fmax && m_fmax <= m_rate / 2))
            return false;
        int tracking = 1;
        if (!In(IN_MODE)->GetBoolParam(tracking, 1))
            return false;
        m_bTracking = tracking != 0;
        if (!BindTable(IN_TABLE, IN_COL, 1))
            return false;
        // A factor below 2 has no decimating filter; one above 50 is held at 50, which keeps
        // the decimated frame inside its buffers.
        m_nFactor = static_cast<int>(m_rate / std::max(2000.0, 4 * m_fmax));
        if (m_nFactor < kMinFactor)
            return false;
        m_nFactor = std::min(m_nFactor, kMaxFactor);
        m_nDecimated = m_nFrame / m_nFactor;
        if (m_nDecimated < 15)
            return false;
        if (!m_decimator.DesignDecimator(m_nFactor, 3, 0.5, 40.0, 3) || !m_blocks.Init(m_decimator, m_nFrame))
            return false;
        const int d = m_nDecimated;
        m_window.resize(static_cast<std::size_t>(d));
        MakeWindow(WINDOW_HAMMING, false, m_window.data(), d, 0);
        m_signal.assign(static_cast<std::size_t>(d + kOrder), 0.0);
        m_residual.assign(static_cast<std::size_t>(d + kAcfPad), 0.0);
        m_difference.assign(static_cast<std::size_t>(d + kAcfPad), 0.0);
        m_acf.assign(static_cast<std::size_t>(d / 2 + kAcfPad), 0.0);
        const double srd = m_rate / m_nFactor;
        m_lagMin = std::max(4, static_cast<int>(srd / m_fmax));
        m_lagMax = d / 2 - 2;
        if (m_fmin > 0)
            m_lagMax = std::min(m_lagMax, static_cast<int>(srd / m_fmin));
        m_r1 = m_r2 = m_s1 = 0;
        if (!PrepareNumberOutput(*this, 1, 0) || !PrepareVectorOutput(*this, 2, d / 2)
            || !PrepareNumberOutput(*this, 3, srd))
            return false;
        return true;
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        const CSPData* x = in[IN_X];
        if (TypeOf(x) != SPDATA_VECTOR || x->GetLength() != m_nFrame)
            return AbortStep(L"atom F0SIFT, the frame X changed its length since preparation");
        const int d = m_nDecimated;
        // Every frame is filtered from cleared histories; only the decimated outputs are made,
        // into the first D values of y (the P after them stay 0).
        m_blocks.Decimate(x->GetVector(0), m_signal.data(), m_nFrame);
        const double* y = m_signal.data();
        WindowedDifference(y, m_window.data(), d, m_difference.data());
        double a[kOrder + 1] = {};
        double k[kOrder] = {};
        double r[kAcfPad];
        double work[kOrder];
        FrameAutocorrelation(m_difference.data(), d, r, kOrder + 1);
        LevinsonRecursion(r, a, k, kOrder, work);
        // The inverse filter A(z) over the decimated frame and its P trailing zeros, of which
        // the last D outputs are windowed and analysed.
        WindowedResidual(y, m_window.data(), d, a, m_residual.data());
        FrameAutocorrelation(m_residual.data(), d, m_acf.data(), d / 2);
        std::copy_n(m_acf.begin(), d / 2, out[1]->GetVector(0));
        double f0 = ToFrequency(PickPitch(m_acf.data()));
        if (f0 < m_fmin || f0 > m_fmax)
            f0 = 0;
        if (m_bTracking && GetOwner() && GetOwner()->GetStepCount(0) <= 1)
            return EStep::KeepOutputs;
        const double row[] = { f0 };
        WriteRow(row);
        out[0]->UpdateNumber(f0);
        return EStep::Done;
    }

    bool Stop() override
    {
        if (GetState() == ATOM_RUNNING && m_bTracking) {
            for (int i = 0; i < 2; ++i) {
                const double row[] = { ToFrequency(PickPitch(nullptr)) };
                WriteRow(row);
            }
            return StopFinished();
        }
        return CSPAtomPAR::Stop();
    }

protected:
    const wchar_t* AtomName() const override { return L"F0SIFT"; }

private:
    CSPIn* In(int index) const { return GetInput(index + 1); }

    double ToFrequency(double lag) const { return lag > 0 ? m_rate / m_nFactor / lag : 0; }

    // The lag of the strongest voiced peak of r (or 0), smoothed when tracking.
    double PickPitch(const double* r)
    {
        double lag = 0;
        if (r && m_lagMin <= m_lagMax && r[0] > 0) {
            int best = m_lagMin;
            for (int j = m_lagMin + 1; j <= m_lagMax; ++j)
                if (r[j] > r[best])
                    best = j;
            const double y0 = r[best], yl = r[best - 1], yr = r[best + 1];
            if (y0 > 0 && y0 >= yr && y0 > yl) {
                const double curvature = 2 * y0 - yl - yr;
                const double vertex = best + (yr - yl) / (2 * curvature);
                const double peak = y0 + (yr - yl) * (yr - yl) / (8 * curvature);
                const double threshold = m_bTracking && m_r1 != 0 ? 0.3 : 0.35;
                if (peak / r[0] >= threshold)
                    lag = vertex;
            }
        }
        if (!m_bTracking)
            return lag;
        const double thr = 0.375 * m_s1;
        double s = std::fabs(m_r1 - m_s1) <= thr ? (m_s1 + m_r1) / 2 : m_r2;
        if (m_s1 == 0 && s != 0 && std::fabs(lag - m_r1) <= 0.2 * s)
            s = 2 * m_r1 - lag;
        if (m_r1 == 0 && std::fabs(s - m_s1) > thr)
            s = 0;
        m_r2 = m_r1;
        m_r1 = lag;
        m_s1 = s;
        return s;
    }

    CIIRFilter m_decimator;
    CBlockDecimator m_blocks; // m_decimator's outputs a block of K inputs at a time
    int m_nFrame = 0; // N
    double m_rate = 0; // SR
    double m_fmin = 50;
    double m_fmax = 400;
    int m_nFactor = 1; // K
    int m_nDecimated = 0; // D
    int m_lagMin = 0;
    int m_lagMax = 0;
    bool m_bTracking = true;
    std::vector<double> m_window; // D
    std::vector<double> m_signal; // D + P: y, the decimator's outputs and P zeros
    std::vector<double> m_residual; // D windowed values of e, then zeros for the lags
    std::vector<double> m_difference; // D, then zeros for the lags
    std::vector<double> m_acf; // D / 2, then room for a whole block of lags
    double m_r1 = 0, m_r2 = 0, m_s1 = 0;
};

} // namespace

std::unique_ptr<CSPAtom> MakeF0SiftPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomPARF0SIFT>();
}

} // namespace qor
