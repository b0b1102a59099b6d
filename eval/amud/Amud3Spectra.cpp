// "AMUD3" sub-commands 3300 and 3301: short-time magnitude spectra, and the frame-by-frame
// analysis of spectra after liftering (fine-structure peaks, band levels, roughness of the
// peak track, smoothing over time).
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "base/number/NumericAlgorithms.h"
#include "dsp/fft/OrthonormalDct.h"
#include "dsp/fft/RealFFT.h"
#include "eval/amud/Amud3Analyses.h"

namespace qor {

namespace {

// The n values of data through the orthonormal DCT of that length, in place: coefficients
// zeroBegin .. zeroEnd - 1 set to 0 (and coefficient 0 too when zeroFirst) in between.
void ZeroCoefficients(COrthonormalDct& dct, std::span<double> data, int zeroBegin, int zeroEnd,
    bool zeroFirst, std::vector<double>& scratch)
{
    const int n = dct.GetLength();
    scratch.resize(static_cast<std::size_t>(n));
    dct.Forward(data, scratch);
    std::fill(
        scratch.begin() + std::clamp(zeroBegin, 0, n), scratch.begin() + std::clamp(zeroEnd, 0, n), 0.0);
    if (zeroFirst)
        scratch[0] = 0;
    dct.Inverse(scratch, data);
}

// The smallest magnitude reported for a bin (the smallest normal float).
constexpr double kMagnitudeFloor = 1.1754943508222875e-38;

} // namespace

// x (N >= 2), window w (L even, 8 <= L <= N), hop H (1 .. L / 2)[, pre-emphasis alpha,
// smoothing beta, first bin b0, bin count nb, quantile q]
bool ShortTimeMagnitudeSpectra(const SAmudCall& call)
{
    const double *x = nullptr, *w = nullptr;
    int N = 0, L = 0, H = 0;
    if (!call.Column(0, 2, x, N) || !call.Column(1, 2, w, L) || !call.Integer(2, H))
        return false;
    const double alpha = call.ScalarOr(3, 0), beta = call.ScalarOr(4, 0);
    const int b0 = call.IntegerOr(5, 0), nb = call.IntegerOr(6, 0);
    const double q = call.ScalarOr(7, 0);
    if (N < L || L < 8 || L % 2 != 0 || H < 1 || H > L / 2 || b0 < 0 || nb <= 1 || b0 > L / 2 + 1 - nb)
        return false;
    CRealFFT fft(L);
    if (!fft.IsUsable())
        return false;
    const int F = N / H + 1;
    qorNumber& result = call.Result();
    if (!result.Allocate(nb, F))
        return false;
    const bool emphasis = alpha > 0 && alpha <= 1;
    const auto sample = [&](long i) { return i >= 0 && i < N ? x[i] : 0.0; };
    std::vector<double> frame(L), spectrum(L + 2), energy(F);
    for (int j = 0; j < F; ++j) {
        const long s = -(L / 2) + static_cast<long>(j) * H;
        for (int k = 0; k < L; ++k)
            frame[k] = (emphasis ? sample(s + k) - alpha * sample(s + k - 1) : sample(s + k)) * w[k];
        fft.Forward(frame.data(), L, spectrum.data());
        double* column = result.GetColumnData(j);
        double E = 0;
        for (int b = 0; b < nb; ++b) {
            const double re = spectrum[2 * (b0 + b)], im = spectrum[2 * (b0 + b) + 1];
            const double p = re * re + im * im;
            column[b] = p > kMagnitudeFloor ? std::sqrt(p) : kMagnitudeFloor;
            E += p;
        }
        energy[j] = E;
    }
    if (q > 0) {
        double threshold = 0;
        if (q < 1) {
            std::vector<double> sorted = energy;
            SortDoubles(false, sorted.data(), F);
            threshold = InterpolateSorted(sorted.data(), F, q);
        }
        std::vector<double> mean(nb, 0.0);
        int quiet = 0;
        for (int j = 0; j < F; ++j)
            if (energy[j] < threshold) {
                ++quiet;
                for (int b = 0; b < nb; ++b)
                    mean[b] += result.GetValue(b, j);
            }
        if (quiet >= 2)
            for (int j = 0; j < F; ++j)
                for (int b = 0; b < nb; ++b)
                    result.GetColumnData(j)[b] /= mean[b] / quiet;
    }
    if (beta > 0 && beta < 1) {
        for (int b = 0; b < nb; ++b)
            result.GetColumnData(0)[b] *= 1 - beta;
        for (int j = 1; j < F; ++j)
            for (int b = 0; b < nb; ++b)
                result.GetColumnData(j)[b]
                    = (1 - beta) * result.GetValue(b, j) + beta * result.GetValue(b, j - 1);
    }
    return true;
}

namespace {

enum : int {
    kFlagDropMean = 1, // smoothing also removes coefficient 0
    kFlagPeakMean = 2, // the peak energy is a mean per bin, not a sum
    kFlagBandMean = 4, // band levels per bin
};

struct SLifterSettings {
    int m = 0; // liftering: DCT coefficients below m are removed
    int c = 0; // smoothing over frames keeps coefficients below c
    int peaks = 3;
    const double* positions = nullptr; // b values, or null
    int flags = 7;
    int order = 2; // difference order of the roughness
    int halfWindow = 3;
    double roughnessLimit = 0;
};

// Column 4: the mean absolute difference of the given order of column 3 over a centred
// window; when a limit is set, column 3 keeps only the windows around smooth rows.
void Roughness(qorNumber& result, const SLifterSettings& s)
{
    const int C = result.GetRows(), wh = s.halfWindow, o = s.order;
    // The window fits in the track before its width is formed, so that no width overflows.
    if (wh < 2 || o < 2 || wh > (C - 1) / 2 || o > 2 * wh - 1)
        return;
    const double* track = result.GetColumnData(3);
    double* rough = result.GetColumnData(4);
    std::vector<double> diff(2 * wh + 1);
    for (int r = wh; r < C - wh; ++r) {
        std::copy(track + r - wh, track + r + wh + 1, diff.begin());
        for (int pass = 0; pass < o; ++pass)
            for (int i = 0; i + pass + 1 < 2 * wh + 1; ++i)
                diff[i] = diff[i + 1] - diff[i];
        const int count = 2 * wh + 1 - o;
        double sum = 0;
        for (int i = 0; i < count; ++i)
            sum += std::fabs(diff[i]);
        rough[r] = sum / count;
    }
    std::fill(rough, rough + wh, rough[wh]);
    std::fill(rough + C - wh, rough + C, rough[C - wh - 1]);
    if (!(s.roughnessLimit > 0))
        return;
    const std::vector<double> original(track, track + C);
    double* rebuilt = result.GetColumnData(3);
    std::fill(rebuilt, rebuilt + C, 0.0);
    for (int r = wh; r < C - wh;) {
        if (rough[r] < s.roughnessLimit) {
            std::copy(original.begin() + r - wh, original.begin() + r + wh + 1, rebuilt + r - wh);
            r += wh;
        } else {
            ++r;
        }
    }
}

} // namespace

// S (b >= 2 bins x C >= 2 frames), m (1 < m <= b - 2), c, bands (e >= 2 rows: start, length)
// [, peaks n (2..5), positions, flags, difference order, half window, roughness limit]
bool LifteredPeakAnalysis(const SAmudCall& call)
{
    if (call.Count() < 4)
        return false;
    const qorNumber& S = call.Arg(0);
    const qorNumber& bands = call.Arg(3);
    const int b = S.GetRows(), C = S.GetCols(), e = bands.GetRows();
    SLifterSettings s;
    if (b < 2 || C < 2 || !call.Integer(1, s.m) || s.m <= 1 || s.m > b - 2)
        return false;
    s.c = call.IntegerOr(2, 0);
    if (e < 2 || bands.GetCols() != 2)
        return false;
    for (int j = 0; j < e; ++j) {
        const double start = bands.GetValue(j, 0), length = bands.GetValue(j, 1);
        if (!(start >= 0 && length >= 2 && start + length <= b))
            return false;
    }
    s.peaks = call.IntegerOr(4, 3);
    if (s.peaks < 2 || s.peaks > 5)
        return false;
    if (call.Has(5) && call.Arg(5).IsColumnVector() && call.Arg(5).GetRows() == b)
        s.positions = call.Arg(5).GetColumnData(0);
    s.flags = call.IntegerOr(6, 7);
    s.order = call.IntegerOr(7, 2);
    s.halfWindow = call.IntegerOr(8, 3);
    s.roughnessLimit = call.ScalarOr(9, 0);

    const int s0 = static_cast<int>(bands.GetValue(0, 0)), v = static_cast<int>(bands.GetValue(0, 1));
    qorNumber& result = call.Result();
    // Frames with fewer positive peaks than asked keep zeros in columns 0 to 3.
    if (!result.SetFilled(0, C, e + 5))
        return false;
    COrthonormalDct lifter;
    if (s.m < v && !lifter.Init(v))
        return false;
    std::vector<double> q(v), scratch;
    for (int k = 0; k < C; ++k) {
        const double* magnitudes = S.GetColumnData(k);
        for (int j = 0; j < v; ++j)
            if (!ToLevel(magnitudes[s0 + j], 20, q[j]))
                return false;
        if (s.m < v)
            ZeroCoefficients(lifter, q, 0, s.m, false, scratch);
        double first = 0, later = 0, position = 0, energy = 0;
        int count = 0;
        bool complete = true;
        for (int p = 0; p < s.peaks; ++p) {
            const int index = IndexOfLargest(q.data(), v);
            if (!(q[index] > 0)) {
                complete = false;
                break;
            }
            if (p == 0) {
                first = q[index];
                position = s.positions ? s.positions[s0 + index] : index;
            } else {
                later += q[index];
            }
            const auto take = [&](int j) {
                q[j] = 0;
                energy += magnitudes[s0 + j] * magnitudes[s0 + j];
                ++count;
            };
            for (int j = index; j >= 0 && q[j] > 0; --j)
                take(j);
            for (int j = index + 1; j < v && q[j] > 0; ++j)
                take(j);
        }
        if (complete) {
            if (s.flags & kFlagPeakMean)
                energy /= count;
            double level = 0;
            ToLevel(energy, 10, level);
            const double row[4] = { level, first, first - later, position };
            for (int c = 0; c < 4; ++c)
                *result.GetElementPtr(k, c) = row[c];
        }
        for (int j = 0; j < e; ++j) {
            const int start = static_cast<int>(bands.GetValue(j, 0)),
                      length = static_cast<int>(bands.GetValue(j, 1));
            double bandEnergy = 0;
            for (int r = start; r < start + length; ++r)
                bandEnergy += magnitudes[r] * magnitudes[r];
            if (s.flags & kFlagBandMean)
                bandEnergy /= length;
            ToLevel(bandEnergy, 10, *result.GetElementPtr(k, 5 + j));
        }
    }
    Roughness(result, s);
    if (s.c > 1 && s.c < C) {
        COrthonormalDct smoother(C);
        if (!smoother.IsUsable())
            return false;
        for (int col = 0; col < e + 5; ++col)
            if (col != 3 && col != 4)
                ZeroCoefficients(smoother, std::span(result.GetColumnData(col), static_cast<std::size_t>(C)),
                    s.c, C, (s.flags & kFlagDropMean) != 0, scratch);
    }
    return true;
}

} // namespace qor
