// The measures of the audio descriptors over spectra: band bins from frequencies, bin
// frequencies, a least-squares line with its correlation, and the centroid, spread and
// skewness of non-negative weights, and the weights of a band. None of them allocates except
// BandFrequencies and BandGains (for the preparation of an analysis).
#pragma once

#include <cmath>
#include <vector>

#include "base/number/NumericAlgorithms.h"
#include "dsp/hearing/FrequencyWeighting.h"

namespace qor {

// Least-squares line through (x, y) with the correlation of x and y; a constant x or y gives
// a correlation of 0 (and a constant x a slope of 0) instead of a division by zero.
struct SLineFit {
    double slope = 0, intercept = 0, correlation = 0;
};

inline SLineFit LineFit(const double* x, const double* y, int n)
{
    SLineFit fit;
    LinearRegression(x, y, n, fit.slope, fit.intercept, fit.correlation);
    if (!std::isfinite(fit.slope)) {
        fit.slope = 0;
        fit.intercept = 0;
    }
    if (!std::isfinite(fit.correlation))
        fit.correlation = 0;
    return fit;
}

// Centroid of the non-negative weights p over x (their sum s > 0), the spread about it
// relative to the centroid, and the skewness; a zero centroid or spread gives 0 for the
// measures that divide by it.
struct SCentroid {
    double centroid = 0, spread = 0, skewness = 0;
};

inline SCentroid Centroid(const double* p, const double* x, int n, double s)
{
    SCentroid r;
    for (int i = 0; i < n; ++i)
        r.centroid += p[i] * x[i];
    r.centroid /= s;
    double m2 = 0, m3 = 0;
    for (int i = 0; i < n; ++i) {
        const double d = x[i] - r.centroid;
        m2 += p[i] * d * d;
        m3 += p[i] * d * d * d;
    }
    const double sd = std::sqrt(m2 / s);
    r.spread = r.centroid != 0 ? sd / r.centroid : 0;
    r.skewness = sd > 0 ? m3 / s / (sd * sd * sd) : 0;
    return r;
}

// Centroid of the excess of p over threshold (only where it is positive); all zeros when no
// value exceeds it.
inline SCentroid ExcessCentroid(const double* p, const double* x, int n, double threshold)
{
    double s = 0, c = 0;
    for (int i = 0; i < n; ++i) {
        const double d = p[i] - threshold;
        if (d > 0) {
            s += d;
            c += d * x[i];
        }
    }
    SCentroid r;
    if (!(s > 0))
        return r;
    r.centroid = c / s;
    double m2 = 0, m3 = 0;
    for (int i = 0; i < n; ++i) {
        const double d = p[i] - threshold;
        if (d > 0) {
            const double e = x[i] - r.centroid;
            m2 += d * e * e;
            m3 += d * e * e * e;
        }
    }
    const double sd = std::sqrt(m2 / s);
    r.spread = r.centroid != 0 ? sd / r.centroid : 0;
    r.skewness = sd > 0 ? m3 / s / (sd * sd * sd) : 0;
    return r;
}

// Bin frequencies kmin DF, (kmin + 1) DF, ... accumulated step by step.
inline std::vector<double> BandFrequencies(int kmin, int n, double df)
{
    std::vector<double> f(static_cast<std::size_t>(n));
    double x = kmin * df;
    for (auto& v : f) {
        v = x;
        x += df;
    }
    return f;
}

// Per frequency scale times the A-weighting factor (when aWeighted) or times 1.
inline std::vector<double> BandGains(const std::vector<double>& frequencies, bool aWeighted, double scale = 1)
{
    std::vector<double> gains(frequencies.size(), scale);
    if (aWeighted)
        for (std::size_t i = 0; i < gains.size(); ++i)
            gains[i] *= FrequencyWeighting(frequencies[i], kWeightingA);
    return gains;
}

// The bin trunc(frequency/df + 0.5); false when not representable.
inline bool BandBin(double frequency, double df, int& bin)
{
    const double b = std::trunc(frequency / df + 0.5);
    if (!(b >= -1e8 && b <= 1e8))
        return false;
    bin = static_cast<int>(b);
    return true;
}

} // namespace qor
