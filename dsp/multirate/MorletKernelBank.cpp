/*
 * Evaluates a wavelet transform at a frame's centre for a row of evenly spaced frequencies. The
 * constructor samples one complex kernel per frequency at offsets from 0 upwards, and Analyse
 * correlates each with the frame through Convolve, which gets the negative offsets from symmetry.
 * Each Analyse call overwrites the two result arrays, whose meaning follows the format fixed at
 * construction.
 */
#include "dsp/multirate/MorletKernelBank.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qor {

namespace {

// The order matters: the format arrives as a plain int, and Analyse tests for values above
// FMT_LEVEL_PHASE. A value outside the list gives the raw parts, like FMT_PARTS.
enum EMorletFormat {
    FMT_PARTS,
    FMT_POWER_PHASE,
    FMT_REAL,
    FMT_IMAG,
    FMT_POWER,
    FMT_PHASE,
    FMT_POWER_ROTATED,
    FMT_LEVEL_PHASE,
    FMT_LEVEL_ROTATED,
    FMT_ROTATED,
    FMT_POWER_PHASE_2
};

} // namespace

CMorletKernelBank::CMorletKernelBank(
    double rate, double df, int first, int last, double f0, double cut, int family, double order, int format)
    : m_count(std::max(0, last - first + 1))
    , m_format(format)
    , m_dt(1 / rate)
{
    const std::size_t k = static_cast<std::size_t>(m_count);
    m_wr.assign(k, 0.0);
    m_wi.assign(k, 0.0);
    m_freq.resize(k);
    m_bw.resize(k);
    m_tw.resize(k);
    m_scale.resize(k);
    m_kernRe.resize(k);
    m_kernIm.resize(k);
    const double l = WLFamilyK0(family, f0);
    const double p = family == 3 ? f0 : order;
    for (std::size_t i = 0; i < k; ++i) {
        const double f = (first + static_cast<double>(i)) * df;
        m_freq[i] = f;
        m_scale[i] = l / f;
        m_bw[i] = l * f;
        m_tw[i] = f / l / (2 * std::numbers::pi);
        BuildKernel(m_scale[i], cut, l, m_dt, family, p, m_kernRe[i], m_kernIm[i]);
    }
}

void CMorletKernelBank::BuildKernel(double scale, double cut, double l, double dt, int family, double p,
    std::vector<double>& re, std::vector<double>& im)
{
    // With scale 0.125, cut 4 and dt 1/1024, d is 512 and the kernel has 513 values. The clamp
    // keeps at least offset 0, which Convolve reads for a non-empty frame.
    const int d = static_cast<int>(scale * cut / dt);
    const std::size_t size = static_cast<std::size_t>(std::max(d, 0)) + 1;
    re.assign(size, 0.0);
    im.assign(size, 0.0);
    const double delta = dt / scale;
    for (std::size_t j = 0; j < size; ++j) {
        double r = 0, i = 0;
        WLKernelValue(family, static_cast<double>(j) * delta, l, p, &r, &i);
        // The weight delta, the step in normalised time, turns Convolve's plain sum into an
        // approximate integral.
        re[j] = delta * r;
        im[j] = delta * i;
    }
}

void CMorletKernelBank::Convolve(double* re, double* im, int n, const double* x, int centre,
    const std::vector<double>& kre, const std::vector<double>& kim)
{
    const int c = std::clamp(centre, 0, std::max(n - 1, 0));
    double a = 0, b = 0;
    if (n > 0) {
        const int d = static_cast<int>(kre.size()) - 1;
        a = x[c] * kre[0];
        b = x[c] * kim[0];
        // Past the longer side of the frame both tests below fail; n = 8 and c = 4 give at most 4
        // steps. Samples outside the frame count as zero.
        const int reach = std::min(d, std::max(c, n - 1 - c));
        for (int k = 1; k <= reach; ++k) {
            const double kr = kre[static_cast<std::size_t>(k)], ki = kim[static_cast<std::size_t>(k)];
            if (c + k < n) {
                a += x[c + k] * kr;
                b += x[c + k] * ki;
            }
            if (c - k >= 0) {
                a += x[c - k] * kr;
                b -= x[c - k] * ki;
            }
        }
    }
    *re = a;
    *im = b;
}

void CMorletKernelBank::Analyse(
    const double* x, int n, double sp, double maskMin, double maskMax, double maskPhase)
{
    const bool rotates = m_format == FMT_POWER_ROTATED || m_format > FMT_LEVEL_PHASE;
    // 2 pi times the time of the frame's centre, with sp rounded to a whole sample: sp = 100.6 and
    // n = 8 give sample 105. Multiplied by a frequency, it is the angle by which that result is
    // rotated.
    const double theta = rotates ? 2 * std::numbers::pi * (std::trunc(sp + 0.5) + n / 2) * m_dt : 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(m_count); ++i) {
        double a = 0, b = 0;
        Convolve(&a, &b, n, x, n / 2, m_kernRe[i], m_kernIm[i]);
        const double power = a * a + b * b;
        // The limits are amplitudes, so they are squared to compare with power. They decide only
        // the phase outputs; power, level and the raw parts are stored unmasked.
        const bool keep = maskMin * maskMin <= power && power <= maskMax * maskMax;
        const double phase = keep ? std::atan2(b, a) : maskPhase;
        double rotated = maskPhase;
        if (rotates && keep) {
            const double phi = theta * m_freq[i];
            rotated
                = std::atan2(std::cos(phi) * b + std::sin(phi) * a, std::cos(phi) * a - std::sin(phi) * b);
        }
        // The floor keeps the logarithm finite for silence, at -300 dB.
        const double level = 10 * std::log10(std::max(power, 1e-30));
        double& wr = m_wr[i];
        double& wi = m_wi[i];
        switch (m_format) {
        case FMT_POWER_PHASE:
        case FMT_POWER_PHASE_2:
            wr = power;
            wi = phase;
            break;
        case FMT_REAL:
            wr = a;
            wi = 0;
            break;
        case FMT_IMAG:
            wr = b;
            wi = 0;
            break;
        case FMT_POWER:
            wr = power;
            wi = 0;
            break;
        case FMT_PHASE:
            wr = phase;
            wi = 0;
            break;
        case FMT_POWER_ROTATED:
            wr = power;
            wi = rotated;
            break;
        case FMT_LEVEL_PHASE:
            wr = level;
            wi = phase;
            break;
        case FMT_LEVEL_ROTATED:
            wr = level;
            wi = rotated;
            break;
        case FMT_ROTATED:
            wr = rotated;
            wi = 0;
            break;
        default:
            wr = a;
            wi = b;
            break;
        }
    }
}

} // namespace qor
