#include "eval/signal/TransformBuiltins.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "dsp/fft/FFTWPlans.h"
#include "dsp/fft/OrthonormalDct.h"
#include "dsp/fft/PlainTransform.h"
#include "dsp/fft/PowerOfTwo.h"
#include "dsp/fft/RealFFT.h"
#include "dsp/fft/RealFFTColumns.h"
#include "platform/ParallelFor.h"

namespace qor {

namespace {

// A squared magnitude at or below the smallest normal float counts as silence.
constexpr double kPowerFloor = 1.1754943508222875e-38;
constexpr double kTwoPi = 2 * std::numbers::pi;

enum ESpectrumKind : int {
    SPECTRUM_CCS = 0,
    SPECTRUM_POLAR,
    SPECTRUM_MAGNITUDE,
    SPECTRUM_POWER,
    SPECTRUM_LEVEL
};

// The scalar argument index truncated toward zero and held to the int range, or fallback when
// it is absent, no scalar or NaN. A number beyond the range keeps its side of zero, so that a
// flag stays set and a mode stays unknown.
int IntArg(const SBuiltinCall& call, int index, int fallback)
{
    double v = 0;
    if (!call.GetScalar(index, v) || std::isnan(v))
        return fallback;
    return static_cast<int>(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// A transform length argument as IntArg reads it; false when it is NaN or above the int range:
// no transform of that length can be made. One below the range is as small as any.
bool LengthArg(const SBuiltinCall& call, int index, int fallback, int& length)
{
    double v = 0;
    if (call.GetScalar(index, v) && (std::isnan(v) || std::trunc(v) > 2147483647.0))
        return false;
    length = IntArg(call, index, fallback);
    return true;
}

// Columns per share of the work when many columns are transformed at once: each share has
// its own transform object (its own buffers) over the one cached plan, so the results do not
// depend on the split.
constexpr int kColumnsPerShare = 256;

// body(fft, column) for every column, shares of columns on a few threads.
template <class Body> bool ForEachColumn(int columns, int n, Body body)
{
    bool usable = true;
    ParallelFor(columns, kColumnsPerShare, [&](int begin, int end) {
        CRealFFT fft(n);
        if (!fft.IsUsable()) {
            usable = false;
            return;
        }
        for (int c = begin; c < end; ++c)
            body(fft, c);
    });
    return usable;
}

// Every column of x, padded with zeros to the length n, as a CCS spectrum column of result
// (n + 2 rows).
bool ForwardColumns(const qorNumber& x, int n, qorNumber& result)
{
    if (!result.Allocate(n + 2, x.GetCols()))
        return false;
    return ForwardRealColumns(x.GetColumnData(0), x.GetRows(), x.GetCols(), n, result.GetColumnData(0));
}

// (re, im) pairs become (magnitude, phase) in place, the phase delayed by delay samples.
void ToPolar(double* bins, int n, int delay, bool wrap)
{
    const double step = kTwoPi * delay / n;
    double accumulated = 0;
    for (int k = 0; k <= n / 2; ++k, accumulated += step) {
        double& re = bins[2 * k];
        double& im = bins[2 * k + 1];
        const double p = re * re + im * im;
        double magnitude = 0;
        double phi = 0;
        if (p > kPowerFloor) {
            magnitude = std::sqrt(p);
            phi = std::fmod(std::atan2(im, re) - accumulated, kTwoPi);
            if (phi < 0)
                phi += kTwoPi;
        }
        if (wrap && phi > std::numbers::pi)
            phi -= kTwoPi;
        re = magnitude;
        im = phi;
    }
}

double MagnitudeOf(double p, int kind, double refLevel)
{
    switch (kind) {
    case SPECTRUM_MAGNITUDE:
        return p > kPowerFloor ? std::sqrt(p) : 0.0;
    case SPECTRUM_POWER:
        return p > kPowerFloor ? p : 0.0;
    default:
        return 10 * std::log10(std::max(p, kPowerFloor)) - refLevel;
    }
}

bool SpectrumOfLength(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (x.GetRows() < 2)
        return false;
    const int rows = x.GetRows();
    int length = rows;
    if (!LengthArg(call, 1, rows, length))
        return false;
    const int n = std::max(length, rows);
    int kind = IntArg(call, 2, SPECTRUM_CCS);
    if (kind < SPECTRUM_CCS || kind > SPECTRUM_LEVEL)
        kind = SPECTRUM_CCS;
    const int delay = IntArg(call, 3, 0);
    const bool wrap = IntArg(call, 4, 0) == 1;
    const int ref = std::max(IntArg(call, 5, 1), 1);
    if (n < 8 || n % 2 != 0)
        return false;
    if (!CRealFFT(n).IsUsable())
        return false;
    if (kind == SPECTRUM_CCS || kind == SPECTRUM_POLAR) {
        if (!ForwardColumns(x, n, call.result))
            return false;
        if (kind == SPECTRUM_POLAR)
            for (int c = 0; c < x.GetCols(); ++c)
                ToPolar(call.result.GetColumnData(c), n, delay, wrap);
        return true;
    }
    const int bins = n / 2 + 1;
    if (!call.result.Allocate(bins, x.GetCols()))
        return false;
    const double refLevel = 20 * std::log10(static_cast<double>(ref));
    const int used = std::min(rows, n);
    return ForEachColumn(x.GetCols(), n, [&](CRealFFT& fft, int c) {
        thread_local std::vector<double> scratch;
        scratch.resize(static_cast<std::size_t>(n) + 2);
        fft.Forward(x.GetColumnData(c), used, scratch.data());
        double* out = call.result.GetColumnData(c);
        for (int k = 0; k < bins; ++k) {
            const double re = scratch[2 * k];
            const double im = scratch[2 * k + 1];
            out[k] = MagnitudeOf(re * re + im * im, kind, refLevel);
        }
    });
}

// The smallest power of two >= m as a number (beyond the int range too); 1 for m = 1.
double PowerOfTwoNotBelow(double m)
{
    double p = 1;
    while (p < m)
        p *= 2;
    return p;
}

} // namespace

bool SpectrumOf(const SBuiltinCall& call)
{
    if (call.count >= 2)
        return SpectrumOfLength(call);
    const qorNumber& x = call.Arg(0);
    if (x.IsScalar()) {
        // The even length of at least 8 that a transform object takes.
        double v = std::max(std::trunc(x.GetValue(0, 0)), 8.0);
        if (!std::isfinite(v) || v > 2147483646.0)
            return false;
        if (std::fmod(v, 2.0) != 0)
            v += 1;
        call.result.SetFilled(v, 1, 1);
        return true;
    }
    if (x.GetRows() < 2)
        return false;
    const int n = NextPowerOfTwo(x.GetRows());
    return CRealFFT(n).IsUsable() && ForwardColumns(x, n, call.result);
}

bool SignalOfSpectrum(const SBuiltinCall& call)
{
    const qorNumber& s = call.Arg(0);
    if (s.GetRows() < 10 || s.GetCols() < 1)
        return false;
    const int n = s.GetRows() - 2;
    CRealFFT fft(n);
    if (!fft.IsUsable())
        return false;
    const bool polar = IntArg(call, 1, 0) == 1;
    const int delay = IntArg(call, 2, 0);
    const bool halfmod = IntArg(call, 3, 0) != 0;
    std::vector<double> bins(static_cast<std::size_t>(n) + 2);
    qorNumber result;
    if (!result.Allocate(n, s.GetCols()))
        return false;
    const double step = kTwoPi * delay / n;
    for (int c = 0; c < s.GetCols(); ++c) {
        const double* source = s.GetColumnData(c);
        std::copy(source, source + n + 2, bins.begin());
        if (polar) {
            for (int k = 0; k <= n / 2; ++k) {
                const double magnitude = bins[2 * k];
                double phi = std::fmod(bins[2 * k + 1], halfmod ? std::numbers::pi : kTwoPi);
                if (phi < 0)
                    phi += kTwoPi;
                phi = std::fmod(phi + k * step, kTwoPi);
                bins[2 * k] = magnitude * std::cos(phi);
                bins[2 * k + 1] = magnitude * std::sin(phi);
            }
        }
        fft.Inverse(bins.data(), result.GetColumnData(c));
    }
    call.result = std::move(result);
    return true;
}

bool DiscreteFourier(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    const int r = x.GetRows();
    if (x.GetCols() != 1 || r < 4 || r % 2 != 0)
        return false;
    const int mode = IntArg(call, 1, 0);
    const double* in = x.GetColumnData(0);
    const std::size_t rs = static_cast<std::size_t>(r);
    switch (mode) {
    case 0: { // forward real, CCS out
        CPlainTransform t(EFFTWKind::RealToComplex, r, rs, rs + 2);
        if (!t.IsUsable() || !call.result.Allocate(r + 2, 1))
            return false;
        std::copy(in, in + r, t.In());
        t.Execute();
        std::copy(t.Out(), t.Out() + r + 2, call.result.GetColumnData(0));
        call.result.GetColumnData(0)[1] = 0;
        call.result.GetColumnData(0)[r + 1] = 0;
        return true;
    }
    case 1:
    case 3: { // complex, interleaved pairs
        const bool inverse = mode == 3;
        CPlainTransform t(inverse ? EFFTWKind::ComplexBackward : EFFTWKind::ComplexForward, r / 2, rs, rs);
        if (!t.IsUsable() || !call.result.Allocate(r, 1))
            return false;
        std::copy(in, in + r, t.In());
        t.Execute();
        const double norm = inverse ? 2.0 / r : 1.0;
        double* out = call.result.GetColumnData(0);
        for (int i = 0; i < r; ++i)
            out[i] = t.Out()[i] * norm;
        return true;
    }
    case 2: { // inverse real of a CCS spectrum of a signal of r - 2 samples
        const int m = r - 2;
        CPlainTransform t(EFFTWKind::ComplexToReal, m, rs, static_cast<std::size_t>(m));
        if (!t.IsUsable() || !call.result.Allocate(m, 1))
            return false;
        std::copy(in, in + r, t.In());
        t.Execute();
        double* out = call.result.GetColumnData(0);
        for (int i = 0; i < m; ++i)
            out[i] = t.Out()[i] / m;
        return true;
    }
    default:
        return false;
    }
}

bool CepstrumOf(const SBuiltinCall& call)
{
    const qorNumber& spectrum = call.Arg(0);
    const int L = spectrum.GetRows();
    if (spectrum.GetCols() != 1 || L < 2 || !IsPowerOfTwo(L - 1))
        return false;
    int skip = 0;
    int keep = 0;
    if (call.count == 2) {
        double k = 0;
        if (!call.GetScalar(1, k))
            return false;
        keep = static_cast<int>(std::trunc(std::clamp(k, -1.0, 2147483647.0)));
        if (keep < 2 || keep > L - 1)
            return false;
    } else if (call.count >= 3) {
        double s = 0;
        double k = 0;
        if (!call.GetScalar(1, s) || !call.GetScalar(2, k))
            return false;
        skip = static_cast<int>(std::trunc(std::clamp(s, -1.0, 2147483647.0)));
        keep = static_cast<int>(std::trunc(std::clamp(k, -1.0, 2147483647.0)));
        if (skip < 0 || keep < 2 || static_cast<long long>(skip) + keep > L - 1)
            return false;
    }
    const int N = 2 * (L - 1);
    const std::size_t ns = static_cast<std::size_t>(N);
    CPlainTransform inverse(EFFTWKind::ComplexToReal, N, ns + 2, ns);
    if (!inverse.IsUsable())
        return false;
    const double* values = spectrum.GetColumnData(0);
    for (int k = 0; k < L; ++k) {
        inverse.In()[2 * k] = values[k];
        inverse.In()[2 * k + 1] = 0;
    }
    inverse.Execute();
    std::vector<double> c(inverse.Out(), inverse.Out() + N);
    for (double& v : c)
        v /= N;
    if (call.count == 1)
        return call.result.SetVector(c.data(), N / 2);

    if (skip > 0) {
        std::fill(c.begin(), c.begin() + skip, 0.0);
        std::fill(c.end() - skip, c.end(), 0.0);
    }
    const int e = skip + keep;
    if (e < N - e)
        std::fill(c.begin() + e, c.begin() + (N - e), 0.0);
    CPlainTransform forward(EFFTWKind::RealToComplex, N, ns, ns + 2);
    if (!forward.IsUsable() || !call.result.Allocate(L, 1))
        return false;
    std::copy(c.begin(), c.end(), forward.In());
    forward.Execute();
    double* out = call.result.GetColumnData(0);
    for (int k = 0; k < L; ++k)
        out[k] = forward.Out()[2 * k];
    return true;
}

bool CosineTransform(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    const int r = x.GetRows();
    if (x.GetCols() != 1 || r < 2)
        return false;
    // A length that cannot be made leaves n at r: the forward transform keeps all r
    // coefficients, the inverse one fails.
    int n = r;
    const bool fits = LengthArg(call, 1, r, n);
    const bool inverse = IntArg(call, 2, 0) != 0;
    const double* in = x.GetColumnData(0);
    if (!inverse) {
        COrthonormalDct dct;
        if (!dct.Init(r))
            return false;
        std::vector<double> coefficients(static_cast<std::size_t>(r));
        dct.Forward(std::span(in, static_cast<std::size_t>(r)), coefficients);
        const int count = n > 0 && n < r ? n : r;
        if (!call.result.Allocate(count, 1))
            return false;
        std::copy_n(coefficients.begin(), count, call.result.GetColumnData(0));
        return true;
    }
    if (!fits)
        return false;
    const int M = std::max(r, n);
    COrthonormalDct dct;
    if (!dct.Init(M) || !call.result.Allocate(M, 1))
        return false;
    const int used = n > 0 && n < r ? n : r;
    std::vector<double> coefficients(static_cast<std::size_t>(M), 0.0);
    std::copy(in, in + used, coefficients.begin());
    dct.Inverse(coefficients, std::span(call.result.GetColumnData(0), static_cast<std::size_t>(M)));
    return true;
}

bool PowerOfTwoAbove(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    double m = 0;
    if (x.IsScalar())
        m = std::trunc(x.GetValue(0, 0));
    else if (x.GetRows() >= 2 && x.GetCols() >= 1)
        m = x.GetRows();
    const double result = m >= 1 && std::isfinite(m) ? PowerOfTwoNotBelow(m) : 0.0;
    return call.result.SetFilled(result, 1, 1);
}

} // namespace qor
