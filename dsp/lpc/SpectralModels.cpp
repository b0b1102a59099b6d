/*
 * Derives a fundamental, a response, polar roots and an envelope in four separate calculations
 * that keep no state between calls. Both spectrum readers pick local maxima and refine their
 * frequency with the same parabola helper. Levels are averaged as linear amplitudes and then
 * turned back to dB. Every failure return comes before an output is written.
 */
#include "dsp/lpc/SpectralModels.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "base/number/NumericAlgorithms.h"
#include "dsp/lpc/PolyRootSolver.h"

namespace qor {

namespace {

// The frequency of the parabola's vertex through bins i - 1, i, i + 1.
double ParabolicPeak(const double* y, int i, double binWidth)
{
    // For a proper peak the curvature is negative and the offset stays within half a bin. Levels
    // 4, 6, 5 give curvature -3 and offset (4 - 5) / -6 = 0.17, toward the higher neighbour.
    const double curvature = y[i - 1] + y[i + 1] - 2 * y[i];
    const double offset = curvature != 0 ? (y[i - 1] - y[i + 1]) / (2 * curvature) : 0;
    return (i + offset) * binWidth;
}

bool IsProperPeak(const double* y, int p)
{
    // The mean test refuses three equal levels, yet a two-bin plateau such as 3, 5, 5 passes.
    return y[p - 1] <= y[p] && y[p + 1] <= y[p] && (y[p - 1] + y[p + 1]) / 2 < y[p];
}

double Amplitude(double level)
{
    return std::pow(10.0, level / 20);
}

struct SEnvelopePoint {
    double position; // bin
    double level;
};

} // namespace

double EstimateF0FromPeaks(const double* y, int count, double binWidth, double fmin, double fmax, int npeaks)
{
    if (!y || count < 5 || !(binWidth > 0) || npeaks < 1)
        return 0;
    std::vector<int> peaks;
    // Two bins stay free at each end because the peak test reads i - 2 and i + 2.
    const int last = std::min(count - 3, static_cast<int>(std::trunc(fmax / binWidth)));
    for (int i = std::max(2, static_cast<int>(std::trunc(fmin / binWidth))); i <= last;) {
        if (y[i - 1] <= y[i] && y[i + 1] <= y[i] && (y[i - 1] + y[i + 1]) / 2 < y[i] && y[i - 2] < y[i - 1]
            && y[i + 2] < y[i + 1]) {
            peaks.push_back(i);
            i += 5;
        } else {
            ++i;
        }
    }
    if (static_cast<int>(peaks.size()) < npeaks)
        return 0;
    // Loudest first, so that the cut to npeaks drops the quietest; sorting by bin afterwards
    // restores the frequency order the differences below need.
    for (std::size_t p = 0; p + 1 < peaks.size(); ++p)
        for (std::size_t q = p + 1; q < peaks.size(); ++q)
            if (y[peaks[q]] > y[peaks[p]])
                std::swap(peaks[p], peaks[q]);
    peaks.resize(static_cast<std::size_t>(npeaks));
    std::sort(peaks.begin(), peaks.end());
    std::vector<double> f;
    for (int i : peaks)
        f.push_back(ParabolicPeak(y, i, binWidth));
    // Running estimate of the harmonic spacing. Peaks at 200, 300 and 500 Hz start it at 200; the
    // gap of 100 is far from that, so the smaller value wins, and the later gap of 200 loses to
    // 100 in turn. Values whose ratio is within a tenth of 1 are averaged instead.
    double d = f[0], e = f[0];
    for (std::size_t k = 1; k < f.size(); ++k) {
        e = f[k] - f[k - 1];
        e = 0.9 < d / e && d / e < 1.1 ? (d + e) / 2 : std::min(e, d);
        d = e;
    }
    double sum = 0, harmonics = 0;
    for (double fk : f) {
        sum += fk;
        // Rounds to the nearest harmonic number: 200, 300 and 500 Hz at a spacing of 100 give 2 +
        // 3 + 5 = 10, and 1000 / 10 = 100 Hz.
        harmonics += std::trunc(fk / e + 0.5);
    }
    return harmonics > 0 ? sum / harmonics : 0;
}

bool ComputeResponseDb(const double* b, int nb, const double* a, int na, double* out, int n)
{
    if (n < 2 || nb < 1 || na < 1 || !b || !a || !out)
        return false;
    const auto power = [](const double* c, int m, double w) {
        std::complex<double> sum = 0;
        for (int k = 0; k < m; ++k)
            sum += c[k] * std::polar(1.0, -k * w);
        return std::norm(sum);
    };
    for (int i = 0; i < n; ++i) {
        const double w = i * std::numbers::pi / (n - 1);
        // The lambda returns squared magnitudes, hence 10 and not 20 before the logarithm.
        out[i] = 10 * std::log10(power(b, nb, w)) - 10 * std::log10(power(a, na, w));
    }
    return true;
}

int GetPolynomialRootsPolar(const double* c, int n, qorNumber* roots)
{
    if (n < 1 || !c || !roots)
        return -1;
    if (n == 1) {
        roots->Allocate(2, 0);
        return 0;
    }
    std::vector<double> re(static_cast<std::size_t>(n - 1)), im(static_cast<std::size_t>(n - 1));
    int found = 0;
    bool converged = false;
    // A partial set of roots from a solver that gave up counts as failure too.
    if (!SolvePolynomialRoots(c, n, false, re.data(), im.data(), found, converged) || !converged)
        return -1;
    std::vector<std::pair<double, double>> polar; // modulus, angle / pi
    for (int i = 0; i < found; ++i) {
        // The partner with positive imaginary part stands for the pair: 1 + z^2 has roots i and -i
        // and yields one column, modulus 1 and angle 0.5.
        if (im[i] < 0)
            continue;
        if (im[i] == 0)
            polar.push_back({ std::fabs(re[i]), re[i] >= 0 ? 0.0 : 1.0 });
        else
            polar.push_back(
                { std::hypot(re[i], im[i]), std::atan2(std::fabs(im[i]), re[i]) / std::numbers::pi });
    }
    for (std::size_t p = 0; p + 1 < polar.size(); ++p)
        for (std::size_t q = p + 1; q < polar.size(); ++q)
            if (polar[q].second < polar[p].second)
                std::swap(polar[p], polar[q]);
    const int m = static_cast<int>(polar.size());
    roots->Allocate(2, m);
    for (int j = 0; j < m; ++j) {
        roots->At(0, j) = polar[j].first;
        roots->At(1, j) = polar[j].second;
    }
    return m;
}

bool ComputeSpectralEnvelope(
    int mode, const double* L, int count, double binWidth, double spacing, double* out)
{
    if (mode < 0 || mode > 2 || !L || !out || count < 3 || !(binWidth > 0) || !(spacing > 0))
        return false;
    std::vector<SEnvelopePoint> points;
    // Levels 0, 0 and 20 dB average to amplitude (1 + 1 + 10) / 3 = 4, about 12 dB.
    points.push_back({ 0, 20 * std::log10((Amplitude(L[0]) + Amplitude(L[1]) + Amplitude(L[2])) / 3) });
    const double fmax = (count - 1) * binWidth - spacing / 2;
    for (double a = spacing; a < fmax;) {
        const double w = spacing / 2.5;
        // The window is kept to inner bins so that the peak test has both neighbours. With spacing
        // 100 and bins of 10, a = 100 searches bins 6 to 14 around m = 10.
        const int lo = std::max(1, static_cast<int>(std::trunc((a - w) / binWidth)));
        const int hi = std::min(count - 2, static_cast<int>(std::trunc((a + w) / binWidth + 0.5)));
        const int m = std::min(count - 2, static_cast<int>(std::trunc(a / binWidth + 0.5)));
        double sum = 0;
        int p = m;
        for (int k = lo; k <= hi; ++k) {
            sum += Amplitude(L[k]);
            if (L[k] > L[p])
                p = k;
        }
        // A maximum at the window's edge with a louder bin just outside lies on a slope and fails
        // here.
        if (p >= 1 && p <= count - 2 && IsProperPeak(L, p)) {
            points.push_back({ double(p), L[p] });
            // Stepping from the refined peak, not from a, lets the search follow harmonics that
            // drift off the nominal grid.
            a = ParabolicPeak(L, p, binWidth) + spacing;
        } else {
            points.push_back({ double(m), 20 * std::log10(sum / 5) });
            a += spacing;
        }
    }
    points.push_back({ double(count - 1),
        20 * std::log10((Amplitude(L[count - 3]) + Amplitude(L[count - 2]) + Amplitude(L[count - 1])) / 3) });
    const int n = static_cast<int>(points.size());
    // Quadratic and spline envelopes need an inner point; without one no envelope is formed.
    if (mode > 0 && n < 3)
        return false;
    if (mode == 0) {
        for (int j = 0; j + 1 < n; ++j) {
            const SEnvelopePoint &p = points[j], &q = points[j + 1];
            for (int k = static_cast<int>(std::ceil(p.position)); k <= q.position && k < count; ++k)
                out[k] = q.position > p.position
                    ? p.level + (k - p.position) / (q.position - p.position) * (q.level - p.level)
                    : p.level;
        }
        return true;
    }
    if (mode == 1) {
        std::vector<double> sum(static_cast<std::size_t>(count), 0.0);
        std::vector<int> covered(static_cast<std::size_t>(count), 0);
        // Each parabola spans two segments, so neighbouring ones overlap and are averaged. With
        // points at bins 0, 10, 20 and 30, bin 15 averages two parabolas while bin 5 has only the
        // first.
        for (int j = 1; j + 1 < n; ++j) {
            const double x0 = points[j - 1].position, x1 = points[j].position, x2 = points[j + 1].position;
            const double y0 = points[j - 1].level, y1 = points[j].level, y2 = points[j + 1].level;
            for (int k = static_cast<int>(x0); k <= x2 && k < count; ++k) {
                // Lagrange form of the parabola through the three points.
                const double v = y0 * (k - x1) * (k - x2) / ((x0 - x1) * (x0 - x2))
                    + y1 * (k - x0) * (k - x2) / ((x1 - x0) * (x1 - x2))
                    + y2 * (k - x0) * (k - x1) / ((x2 - x0) * (x2 - x1));
                sum[k] += v;
                ++covered[k];
            }
        }
        for (int k = 0; k < count; ++k)
            out[k] = covered[k] > 0 ? sum[k] / covered[k] : points[0].level;
        return true;
    }
    std::vector<double> x, y;
    for (const SEnvelopePoint& p : points) {
        x.push_back(p.position);
        y.push_back(p.level);
    }
    CNaturalSpline spline;
    // The knots are bin numbers, so the spline is evaluated at k directly.
    if (!spline.Init(x.data(), y.data(), n, 1e30, 1e30))
        return false;
    for (int k = 0; k < count; ++k)
        out[k] = spline.Evaluate(k);
    return true;
}

} // namespace qor
