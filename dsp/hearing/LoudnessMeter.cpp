// Zwicker loudness of stationary sounds from 28 third-octave levels.
//
// The tables are those of the DIN 45631 (ISO 532 B) program: E. Zwicker, H. Fastl,
// U. Widmann, K. Kurakata, S. Kuwano and S. Namba, "Program for calculating loudness
// according to DIN 45631 (ISO 532B)", J. Acoust. Soc. Jpn. (E) 12(1), 39-42 (1991).
#include "dsp/hearing/LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qor {

namespace {

// ---- bands ----

constexpr double kCentres[kLoudnessBands] = { 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400,
    500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500 };
constexpr double kLowerEdges[kLoudnessBands] = { 22.4, 28.2, 35.5, 44.7, 56.2, 70.8, 89.1, 112, 141, 178, 224,
    282, 355, 447, 562, 708, 891, 1122, 1413, 1778, 2239, 2818, 3548, 4467, 5623, 7079, 8913, 11220 };
constexpr double kUpperEdges[kLoudnessBands] = { 28.2, 35.5, 44.7, 56.2, 70.8, 89.1, 112, 141, 178, 224, 282,
    355, 447, 562, 708, 891, 1122, 1413, 1778, 2239, 2818, 3548, 4467, 5623, 7079, 8913, 11220, 14130 };

// ---- the program's tables ----

// Bands 25 ... 250 Hz are weighted by the equal-loudness contours: a band level up to
// kRangeTops[r] - kLowWeighting[r][band] falls into range r (the first that holds it; levels
// above every range take the last) and is changed by kLowWeighting[r][band] dB.
constexpr int kWeightedBands = 11;
constexpr int kLevelRanges = 8;
constexpr double kRangeTops[kLevelRanges] = { 45, 55, 65, 71, 80, 90, 100, 120 };
constexpr double kLowWeighting[kLevelRanges][kWeightedBands] = {
    { -32, -24, -16, -10, -5, 0, -7, -3, 0, -2, 0 },
    { -29, -22, -15, -10, -4, 0, -7, -2, 0, -2, 0 },
    { -27, -19, -14, -9, -4, 0, -6, -2, 0, -2, 0 },
    { -25, -17, -12, -9, -3, 0, -5, -2, 0, -2, 0 },
    { -23, -16, -11, -7, -3, 0, -4, -1, 0, -1, 0 },
    { -20, -14, -10, -6, -3, 0, -4, -1, 0, -1, 0 },
    { -18, -12, -9, -6, -2, 0, -3, -1, 0, -1, 0 },
    { -15, -10, -8, -4, -2, 0, -3, -1, 0, -1, 0 },
};
// The weighted bands that make up the three lowest approximated critical bands:
// 25 ... 80 Hz, 100 ... 160 Hz and 200 ... 250 Hz.
constexpr int kLowCriticalBands = 3;
constexpr int kLowBandEnds[kLowCriticalBands] = { 6, 9, 11 };
// The first band level read directly is that of 315 Hz, for critical band 3.
constexpr int kFirstDirectBand = 8;

// Per approximated critical band: the critical-band level at the threshold in quiet, the
// transmission of the ear a0, the diffuse-field minus free-field level and the correction
// from third-octave to critical-band level, all in dB.
constexpr double kThresholdInQuiet[kCriticalBandCount]
    = { 30, 18, 12, 8, 7, 6, 5, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3 };
constexpr double kTransmission[kCriticalBandCount]
    = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.5, -1.6, -3.2, -5.4, -5.6, -4.0, -1.5, 2.0, 5.0, 12.0 };
constexpr double kDiffuseField[kCriticalBandCount]
    = { 0, 0, 0.5, 0.9, 1.2, 1.6, 2.3, 2.8, 3.0, 2.0, 0.0, -1.4, -2.0, -1.9, -1.0, 0.5, 3.0, 4.0, 4.3, 4.0 };
constexpr double kBandCorrection[kCriticalBandCount] = { -0.25, -0.6, -0.8, -0.8, -0.5, 0.0, 0.5, 1.1, 1.5,
    1.7, 1.8, 1.8, 1.7, 1.6, 1.4, 1.2, 0.8, 0.5, 0.0, -0.5 };

// Upper limits of the approximated critical bands in Bark (the last closes the scale).
constexpr double kUpperLimits[kCriticalBandCount + 1] = { 0.9, 1.8, 2.8, 3.5, 4.4, 5.4, 6.6, 7.9, 9.2, 10.6,
    12.3, 13.8, 15.2, 16.7, 18.1, 19.3, 20.6, 21.8, 22.7, 23.6, 24.0 };
// Shift of the limits while stepping, so that a step on a limit belongs to the band below.
constexpr double kLimitShift = 1e-4;

// The upper slopes of the specific loudness in sone per Bark: range r holds values above
// kSpecificRanges[r] (and up to the range before); column c serves the slope that starts
// in critical band c + 1 (bands from 8 on share the last column).
constexpr int kSpecificRangeCount = 18;
constexpr int kSlopeColumns = 8;
constexpr double kSpecificRanges[kSpecificRangeCount] = { 21.5, 18.0, 15.1, 11.5, 9.0, 6.1, 4.4, 3.1, 2.13,
    1.36, 0.82, 0.42, 0.30, 0.22, 0.15, 0.10, 0.035, 0.0 };
constexpr double kUpperSlopes[kSpecificRangeCount][kSlopeColumns] = {
    { 13.00, 8.20, 6.30, 5.50, 5.50, 5.50, 5.50, 5.50 },
    { 9.00, 7.50, 6.00, 5.10, 4.50, 4.50, 4.50, 4.50 },
    { 7.80, 6.70, 5.60, 4.90, 4.40, 3.90, 3.90, 3.90 },
    { 6.20, 5.40, 4.60, 4.00, 3.50, 3.20, 3.20, 3.20 },
    { 4.50, 3.80, 3.60, 3.20, 2.90, 2.70, 2.70, 2.70 },
    { 3.70, 3.00, 2.80, 2.35, 2.20, 2.20, 2.20, 2.20 },
    { 2.90, 2.30, 2.10, 1.90, 1.80, 1.70, 1.70, 1.70 },
    { 2.40, 1.70, 1.50, 1.35, 1.30, 1.30, 1.30, 1.30 },
    { 1.95, 1.45, 1.30, 1.15, 1.10, 1.10, 1.10, 1.10 },
    { 1.50, 1.20, 0.94, 0.86, 0.82, 0.82, 0.82, 0.82 },
    { 0.72, 0.67, 0.64, 0.63, 0.62, 0.62, 0.62, 0.62 },
    { 0.59, 0.53, 0.51, 0.50, 0.42, 0.42, 0.42, 0.42 },
    { 0.40, 0.33, 0.26, 0.24, 0.22, 0.22, 0.22, 0.22 },
    { 0.27, 0.21, 0.20, 0.18, 0.17, 0.17, 0.17, 0.17 },
    { 0.16, 0.15, 0.14, 0.12, 0.11, 0.11, 0.11, 0.11 },
    { 0.12, 0.11, 0.10, 0.08, 0.08, 0.08, 0.08, 0.08 },
    { 0.09, 0.08, 0.07, 0.06, 0.06, 0.06, 0.06, 0.05 },
    { 0.06, 0.05, 0.03, 0.02, 0.02, 0.02, 0.02, 0.02 },
};

constexpr double kZStep = 0.1; // Bark between values of N'(z)

// The first specific-loudness range whose lower bound lies below n (the last for n <= 0).
int RangeOf(double n)
{
    int range = 0;
    while (range < kSpecificRangeCount - 1 && !(kSpecificRanges[range] < n))
        ++range;
    return range;
}

// Core loudness in sone per Bark of a critical-band level le (dB, after the corrections for
// the ear and the field) with the threshold in quiet lq.
double CoreOfLevel(double le, double lq, double bandCorrection)
{
    if (!(le > lq))
        return 0;
    constexpr double s = 0.25;
    const double excess = std::pow(10.0, 0.1 * (le - bandCorrection - lq));
    const double core = 0.0635 * std::pow(10.0, 0.025 * lq) * (std::pow(1 - s + s * excess, 0.25) - 1);
    return core > 0 ? core : 0;
}

} // namespace

const double* GetBandCentres()
{
    return kCentres;
}

const double* GetBandLowerEdges()
{
    return kLowerEdges;
}

const double* GetBandUpperEdges()
{
    return kUpperEdges;
}

void ThirdOctaveLevels(const double* x, int m, double binWidth, double reference, double* levels)
{
    std::fill(levels, levels + kLoudnessBands, kSilentBandLevel);
    const double referenceLevel = 20 * std::log10(reference);
    int band = 0;
    double sum = 0;
    for (int k = 0; k < m && band < kLoudnessBands;) {
        const double f = k * binWidth;
        if (f > kUpperEdges[band]) {
            if (sum > 0)
                levels[band] = std::max(10 * std::log10(sum) - referenceLevel, kSilentBandLevel);
            sum = 0;
            ++band; // the bin is read again for the next band
            continue;
        }
        if (f >= kLowerEdges[band])
            sum += x[k];
        ++k;
    }
}

double LoudnessLevel(double loudness)
{
    if (loudness >= 1)
        return 40 + 10 * std::log2(loudness);
    return 40 * std::pow(loudness + 0.0005, 0.35);
}

CLoudnessMeter::CLoudnessMeter()
{
    m_levels.fill(kSilentBandLevel);
}

void CLoudnessMeter::SelectField(double field)
{
    if (field == 0)
        m_field = EField::Diffuse;
    else if (field > 0)
        m_field = EField::Free;
}

bool CLoudnessMeter::SetLevels(const double* levels)
{
    for (int i = 0; i < kLoudnessBands; ++i)
        if (std::isnan(levels[i]) || levels[i] == std::numeric_limits<double>::infinity())
            return false;
    std::copy(levels, levels + kLoudnessBands, m_levels.begin());
    return true;
}

void CLoudnessMeter::CoreLoudness(std::array<double, kCriticalBandCount + 1>& core) const
{
    // Weighted intensities of the lowest bands, summed into the three lowest critical bands.
    double lowIntensity[kLowCriticalBands] = {};
    for (int band = 0, group = 0; band < kWeightedBands; ++band) {
        const double level = m_levels[band];
        int range = 0;
        while (range < kLevelRanges - 1 && level > kRangeTops[range] - kLowWeighting[range][band])
            ++range;
        if (band == kLowBandEnds[group])
            ++group;
        lowIntensity[group] += std::pow(10.0, 0.1 * (level + kLowWeighting[range][band]));
    }

    const bool diffuse = m_field == EField::Diffuse;
    for (int b = 0; b < kCriticalBandCount; ++b) {
        double le = 0;
        if (b < kLowCriticalBands)
            le = lowIntensity[b] > 0 ? 10 * std::log10(lowIntensity[b])
                                     : -std::numeric_limits<double>::infinity();
        else
            le = m_levels[b + kFirstDirectBand];
        le -= kTransmission[b];
        if (diffuse)
            le += kDiffuseField[b];
        core[b] = CoreOfLevel(le, kThresholdInQuiet[b], kBandCorrection[b]);
    }
    core[kCriticalBandCount] = 0;

    // The threshold in quiet varies inside the lowest critical band.
    const double factor = 0.4 + 0.32 * std::pow(core[0], 0.2);
    if (factor < 1)
        core[0] *= factor;
}

void CLoudnessMeter::SpreadOverBands(const std::array<double, kCriticalBandCount + 1>& core)
{
    m_specific.fill(0);
    int next = 0; // the next value of N'(z) to write, at z = (next + 1) kZStep
    auto writeUpTo = [this, &next](double z2, double z1, double n1, double slope) {
        for (; next < kSpecificLoudnessSteps; ++next) {
            const double z = (next + 1) * kZStep;
            if (!(z < z2))
                break;
            m_specific[next] = n1 - (z - z1) * slope;
        }
    };

    double total = 0;
    double z1 = 0, n1 = 0;
    int range = 0;
    for (int band = 0; band <= kCriticalBandCount; ++band) {
        const double zUp = m_bandLimits[band];
        const double nm = core[band];
        const int column = std::clamp(band, 1, kSlopeColumns) - 1;
        while (z1 < zUp) {
            double z2 = zUp, n2 = nm;
            if (n1 > nm) {
                // The slope of the louder band below masks this band up to where it meets
                // the band's own core loudness or the range's lower bound.
                const double slope = kUpperSlopes[range][column];
                n2 = std::max(kSpecificRanges[range], nm);
                z2 = z1 + (n1 - n2) / slope;
                if (z2 > zUp) {
                    z2 = zUp;
                    n2 = n1 - (z2 - z1) * slope;
                }
                total += (z2 - z1) * (n1 + n2) / 2;
                writeUpTo(z2, z1, n1, slope);
            } else {
                if (n1 < nm)
                    range = RangeOf(nm);
                total += nm * (zUp - z1);
                writeUpTo(zUp, z1, nm, 0);
            }
            while (range < kSpecificRangeCount - 1 && n2 <= kSpecificRanges[range])
                ++range;
            z1 = z2;
            n1 = n2;
        }
    }
    m_loudness = total > 0 ? total : 0;
}

void CLoudnessMeter::Compute()
{
    for (int i = 0; i <= kCriticalBandCount; ++i)
        m_bandLimits[i] = kUpperLimits[i] + kLimitShift;
    std::array<double, kCriticalBandCount + 1> core {};
    CoreLoudness(core);
    SpreadOverBands(core);
    m_loudnessLevel = LoudnessLevel(m_loudness);
}

void CLoudnessMeter::GetRecord(double* record) const
{
    record[0] = m_loudness;
    record[1] = m_loudnessLevel;
    std::copy(m_specific.begin(), m_specific.end(), record + 2);
}

} // namespace qor
