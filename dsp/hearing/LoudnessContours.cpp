#include "dsp/hearing/LoudnessContours.h"

#include <array>
#include <cmath>

namespace qor {

namespace {

// The grid in its stored order; the 0 Hz entry makes the interval from 10 Hz empty and the
// logarithmic fraction of the next one not a number, so that no frequency below 12.15 Hz
// finds a curve.
constexpr std::array<double, kContourFrequencies> kFrequencies
    = { 10.0, 0.0, 12.15, 14.77, 17.94, 21.81, 26.5, 32.2, 39.13, 47.55, 57.78, 70.21, 85.32, 103.7, 126.0,
          153.1, 186.0, 226.1, 274.7, 333.9, 405.7, 493.0, 599.1, 728.0, 884.6, 1075.0, 1306.0, 1587.0,
          1929.0, 2344.0, 2848.0, 3461.0, 4206.0, 5111.0, 6211.0, 7548.0, 9172.0, 11150.0, 13540.0, 16460.0 };

// Equal-loudness contours of ISO 226:2003 (section 4.1): the exponent af, the magnitude of the
// linear transfer function Lu and the threshold of hearing Tf at the standard's 29 frequencies.
constexpr int kIsoPoints = 29;
constexpr double kIsoF[kIsoPoints] = { 20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500,
    630, 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500 };
constexpr double kIsoAf[kIsoPoints] = { 0.532, 0.506, 0.480, 0.455, 0.432, 0.409, 0.387, 0.367, 0.349, 0.330,
    0.315, 0.301, 0.288, 0.276, 0.267, 0.259, 0.253, 0.250, 0.246, 0.244, 0.243, 0.243, 0.243, 0.242, 0.242,
    0.245, 0.254, 0.271, 0.301 };
constexpr double kIsoLu[kIsoPoints]
    = { -31.6, -27.2, -23.0, -19.1, -15.9, -13.0, -10.3, -8.1, -6.2, -4.5, -3.1, -2.0, -1.1, -0.4, 0.0, 0.3,
          0.5, 0.0, -2.7, -4.1, -1.0, 1.7, 2.5, 1.2, -2.1, -7.1, -11.2, -10.7, -3.1 };
constexpr double kIsoTf[kIsoPoints] = { 78.5, 68.7, 59.5, 51.1, 44.0, 37.5, 31.5, 26.5, 22.1, 17.9, 14.4,
    11.4, 8.6, 6.2, 4.4, 3.0, 2.2, 2.4, 3.5, 1.7, -1.3, -4.2, -6.0, -5.4, -1.5, 6.0, 12.6, 13.9, 12.3 };

// The standard's formula holds up to 90 phon; above it the contours continue with the slope
// between 80 and 90 phon.
double IsoLevel(int i, double phon)
{
    const auto level = [i](double p) {
        const double Af = 4.47e-3 * (std::pow(10.0, 0.025 * p) - 1.15)
            + std::pow(0.4 * std::pow(10.0, (kIsoTf[i] + kIsoLu[i]) / 10 - 9), kIsoAf[i]);
        return 10 / kIsoAf[i] * std::log10(Af) - kIsoLu[i] + 94;
    };
    if (phon <= 90)
        return level(phon);
    const double at90 = level(90);
    return at90 + (phon - 90) / 10 * (at90 - level(80));
}

// The contour of phon at f: linear in log f between the standard's frequencies, and continued
// linearly in log f from its first or last interval outside 20 Hz ... 12.5 kHz.
double IsoContour(double f, double phon)
{
    int i = 0;
    while (i < kIsoPoints - 2 && f > kIsoF[i + 1])
        ++i;
    const double t = std::log10(f / kIsoF[i]) / std::log10(kIsoF[i + 1] / kIsoF[i]);
    const double lo = IsoLevel(i, phon);
    return lo + t * (IsoLevel(i + 1, phon) - lo);
}

// The table: the standard's contours, with the values below kept exactly as this system has
// always had them: the 1075 Hz column, the 0- and 140-phon levels at 12.15 Hz (the levels
// between them linear in phon), the 0-phon level at 3461 Hz, and 135 + j dB for curve j at
// the first two and the last stored frequency, where no level is ever read.
struct SContourTable {
    std::array<double, kContourFrequencies * kContourCurves> levels {};

    SContourTable()
    {
        constexpr double at1075[kContourCurves] = { 3.14, 9.58, 19.94, 29.77, 39.86, 50.15, 60.11, 70.04,
            79.72, 90.05, 99.16, 109.1, 118.5, 127.8, 137.3 };
        for (int j = 0; j < kContourCurves; ++j) {
            double* curve = levels.data() + j * kContourFrequencies;
            for (int n = 0; n < kContourFrequencies; ++n) {
                const double f = kFrequencies[static_cast<std::size_t>(n)];
                if (n <= 1 || n == kContourFrequencies - 1)
                    curve[n] = 135 + j;
                else if (f == 12.15)
                    curve[n] = 90.38 + (148.9 - 90.38) * j / (kContourCurves - 1);
                else if (f == 1075.0)
                    curve[n] = at1075[j];
                else if (f == 3461.0 && j == 0)
                    curve[n] = -3.58;
                else
                    curve[n] = IsoContour(f, 10.0 * j);
            }
        }
    }
};

} // namespace

double InterpolateContours(double f, double L, const double* F, int N, const double* table, int M, double b,
    double s, bool logarithmic)
{
    int k = 0;
    while (k <= N - 2 && !(F[k] <= f && f <= F[k + 1]))
        ++k;
    if (k > N - 2 || M < 1)
        return b;
    const double t
        = logarithmic ? std::log10(f / F[k]) / std::log10(F[k + 1] / F[k]) : (f - F[k]) / (F[k + 1] - F[k]);
    const auto curve = [&](int j) {
        const double* c = table + static_cast<std::ptrdiff_t>(j) * N;
        return c[k] + t * (c[k + 1] - c[k]);
    };
    double previous = curve(0);
    if (!(L > previous))
        return b;
    for (int j = 1; j < M; ++j) {
        const double c = curve(j);
        if (c >= L)
            return b + (j - 1) * s + s * (L - previous) / (c - previous);
        previous = c;
    }
    return b + (M - 1) * s;
}

const double* GetContourFrequencies()
{
    return kFrequencies.data();
}

const double* GetContourTable()
{
    static const SContourTable table;
    return table.levels.data();
}

double LevelToPhon(double f, double level)
{
    return InterpolateContours(f, level, GetContourFrequencies(), kContourFrequencies, GetContourTable(),
        kContourCurves, 0, 10, true);
}

} // namespace qor
