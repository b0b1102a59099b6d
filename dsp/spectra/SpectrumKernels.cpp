#include "dsp/spectra/SpectrumKernels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/number/TargetClones.h"
#include "dsp/fft/PowerOfTwo.h"
#include "dsp/spectra/PhaseAngle.h"
#include "dsp/spectra/SineCosine.h"

#define QOR_BIN_LOOP QOR_TARGET_CLONES("default", "arch=x86-64-v3", "arch=x86-64-v4")

namespace qor {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kLargestPower = 1.7976931348623157e308; // the largest double

// The angle of the point (x, y), as std::atan2 gives it, from its distance r from the origin
// (r = sqrt(x^2 + y^2), finite, and not 0): with the smaller of |x| and |y| as s and the
// larger as l, the angle of (l, s) in [0, pi/4] is 2 atan(s / (r + l)), whose argument lies in
// [0, tan(pi/8)]; there one polynomial gives the arctangent within about one unit in the last
// place (a Chebyshev fit in t^2 of (atan t - t) / t^3, degree 10), so that the only division
// is s / (r + l): cheaper than a rational approximation where the magnitude is needed anyway.
inline double AngleOfBin(double x, double y, double r)
{
    constexpr double kHalfPi = 1.57079632679489661923;
    constexpr double kMoreBits = 6.123233995736765886130e-17; // pi/2 - kHalfPi
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool steep = ay > ax;
    const double small = steep ? ax : ay;
    const double large = steep ? ay : ax;
    const double t = small / (r + large);
    const double w = t * t;
    const double poly
        = (((((((((-1.84021822019164623e-02 * w + 3.85324140736229837e-02) * w - 5.05839344620005460e-02) * w
                    + 5.85228762711328052e-02)
                       * w
                   - 6.66373261437033376e-02)
                      * w
                  + 7.69211780768248865e-02)
                     * w
                 - 9.09090113519810117e-02)
                    * w
                + 1.11111109061631491e-01)
                   * w
               - 1.42857142827633815e-01)
                  * w
              + 1.99999999999802475e-01)
            * w
        - 3.33333333333332926e-01;
    double a = 2.0 * (t + t * (w * poly));
    a = steep ? (kHalfPi - a) + kMoreBits : a;
    a = std::copysign(1.0, x) < 0 ? kPi - a : a;
    return std::copysign(a, y);
}

// The sine and the cosine of x for |x| <= kSineCosineLimit, as SineCosine gives them (the same
// reduction by parts of pi/2 and the same kernels), with the quadrant read from the bits of the
// rounded multiple of pi/2 (adding 1.5 2^52 leaves it in the low bits of the sum) and applied
// by swapping the kernels and flipping sign bits: fewer operations in a loop over bins.
inline void BinSineCosine(double x, double& s, double& c)
{
    constexpr double kTwoOverPi = 0.63661977236758134308;
    constexpr double kPart1 = 1.57079625129699707031; // pi/2 in three parts, each product with
    constexpr double kPart2 = 7.54978941586159635336e-8; // a multiple below 2^21 exact
    constexpr double kPart3 = 5.39030285815811905290e-15;
    constexpr double kShift = 6755399441055744.0; // 1.5 2^52
    const double shifted = x * kTwoOverPi + kShift;
    const double q = shifted - kShift;
    const std::uint64_t quadrant = std::bit_cast<std::uint64_t>(shifted);
    const double z = ((x - q * kPart1) - q * kPart2) - q * kPart3; // in [-pi/4, pi/4]
    const double zz = z * z;
    const double sinPoly = SineKernel(z, zz);
    const double cosPoly = CosineKernel(zz);
    // Quadrant j of x: odd j swaps the kernels; the sine is negated in quadrants 2 and 3, the
    // cosine in 1 and 2.
    const bool swap = (quadrant & 1) != 0;
    const std::uint64_t sineSign = (quadrant & 2) << 62;
    const std::uint64_t cosineSign = ((quadrant + 1) & 2) << 62;
    s = std::bit_cast<double>(std::bit_cast<std::uint64_t>(swap ? cosPoly : sinPoly) ^ sineSign);
    c = std::bit_cast<double>(std::bit_cast<std::uint64_t>(swap ? sinPoly : cosPoly) ^ cosineSign);
}

} // namespace

// For a power-of-two n the turn k t mod n of bin k is (k t) & (n - 1) in wrapping unsigned
// arithmetic, and 2 pi / n an exact scaling; other lengths take the library's functions.

QOR_BIN_LOOP void PolarToBins(
    const double* magnitude, const double* phase, double offset, int t, int n, double* work, int bins)
{
    int wide = IsPowerOfTwo(n) ? 0 : 1;
    if (!wide) {
        const unsigned mask = static_cast<unsigned>(n) - 1, turn = static_cast<unsigned>(t);
        const double unit = kTwoPi / n;
#pragma omp simd reduction(| : wide)
        for (int k = 0; k < bins; ++k) {
            const int r = static_cast<int>((static_cast<unsigned>(k) * turn) & mask);
            const double angle = offset + phase[k] + unit * static_cast<double>(r);
            wide |= SineCosineInRange(angle) ? 0 : 1;
            double sine = 0, cosine = 0;
            BinSineCosine(angle, sine, cosine);
            work[2 * k] = magnitude[k] * cosine;
            work[2 * k + 1] = magnitude[k] * sine;
        }
    }
    if (!wide)
        return;
    // Some angle too large for the branch-free pass (or not finite): the library's.
    for (int k = 0; k < bins; ++k) {
        const double angle = offset + phase[k] + BinAngle(k, t, n);
        work[2 * k] = magnitude[k] * std::cos(angle);
        work[2 * k + 1] = magnitude[k] * std::sin(angle);
    }
}

QOR_BIN_LOOP void BinsToMagnitudesAndPhases(const double* work, double* a, double* p, int bins, int t, int n)
{
    int wide = IsPowerOfTwo(n) ? 0 : 1;
    if (!wide) {
        const unsigned mask = static_cast<unsigned>(n) - 1, turn = static_cast<unsigned>(t);
        const unsigned half = static_cast<unsigned>(n) / 2;
        const double unit = kTwoPi / n;
#pragma omp simd reduction(| : wide)
        for (int k = 0; k < bins; ++k) {
            const double re = work[2 * k], im = work[2 * k + 1];
            const double power = re * re + im * im;
            const bool live = power > kSilentPower;
            wide |= power > kLargestPower ? 1 : 0;
            const double r = std::sqrt(power);
            // pi less the bin's turn, 2 pi m / n with m = (n/2 - k t) mod n - n: in [-2 pi, 0)
            const int m = static_cast<int>((half - static_cast<unsigned>(k) * turn) & mask) - n;
            double u = AngleOfBin(re, im, r) + unit * static_cast<double>(m); // in [-3 pi, pi)
            u = u < -kPi ? u + kTwoPi : u;
            a[k] = live ? r : 0.0;
            p[k] = live ? u : -kPi;
        }
    }
    if (!wide)
        return;
    // Some power beyond the doubles (a magnitude above 1e154): its distance is no help to the
    // angle there, which the arctangent takes from the bin itself.
    for (int k = 0; k < bins; ++k) {
        const double re = work[2 * k], im = work[2 * k + 1];
        const double power = re * re + im * im;
        const bool live = power > kSilentPower;
        double u = PhaseAngle(im, re) - BinAngle(k, t, n) + kPi;
        u = u >= kPi ? u - kTwoPi : (u < -kPi ? u + kTwoPi : u);
        a[k] = live ? std::sqrt(power) : 0.0;
        p[k] = live ? u : -kPi;
    }
}

QOR_BIN_LOOP void VocoderBinsToPhaseDifferences(
    const double* frame, double* a, double* b, double* previous, int bins, double threshold, bool amplitude)
{
#pragma omp simd
    for (int k = 0; k < bins; ++k) {
        const double x = frame[2 * k], y = frame[2 * k + 1];
        const double g = x * x + y * y;
        const bool live = g > threshold;
        const double h = live ? -PhaseAngle(y, x) : 0.0;
        // h - previous + pi lies in [-pi, 3 pi]: fmod by 2 pi is this subtraction, which is
        // exact there.
        double delta = h - previous[k] + kPi;
        delta = delta >= kTwoPi ? delta - kTwoPi : delta;
        delta -= kPi;
        delta = delta < -kPi ? delta + kTwoPi : delta;
        b[k] = live ? delta : -previous[k];
        a[k] = live && amplitude ? std::sqrt(g) : g;
        previous[k] = h;
    }
}

QOR_BIN_LOOP void SplitBins(const double* work, int bins, double* re, double* im)
{
#pragma omp simd
    for (int k = 0; k < bins; ++k) {
        re[k] = work[2 * k];
        im[k] = work[2 * k + 1];
    }
}

QOR_BIN_LOOP void JoinBins(const double* re, const double* im, int bins, double* work)
{
#pragma omp simd
    for (int k = 0; k < bins; ++k) {
        work[2 * k] = re[k];
        work[2 * k + 1] = im[k];
    }
}

QOR_BIN_LOOP void BinsToPolar(const double* work, int bins, bool power, double* magnitude, double* phase)
{
#pragma omp simd
    for (int k = 0; k < bins; ++k) {
        const double re = work[2 * k], im = work[2 * k + 1];
        const double g = re * re + im * im;
        magnitude[k] = power ? g : std::sqrt(g);
        phase[k] = PhaseAngle(im, re);
    }
}

QOR_BIN_LOOP void OverlapAddNarrow(
    const double* sums, double norm, double scale, double* overlap, int n, int first, float* out)
{
#pragma omp simd
    for (int i = first; i < n; ++i)
        out[i - first] = static_cast<float>(sums[i] * norm * scale + overlap[i]);
#pragma omp simd
    for (int i = 0; i < n; ++i)
        overlap[i] = sums[n + i] * norm * scale;
}

QOR_BIN_LOOP void WindowFrame(const double* signal, const double* window, int n, double* frame)
{
#pragma omp simd
    for (int i = 0; i < n; ++i)
        frame[i] = signal[i] * window[i];
}

QOR_BIN_LOOP void AddWindowed(const double* sums, const double* window, int n, int fresh, double* row)
{
    const int kept = n - fresh;
#pragma omp simd
    for (int i = 0; i < kept; ++i)
        row[i] += sums[i] * window[i];
#pragma omp simd
    for (int i = kept; i < n; ++i)
        row[i] = sums[i] * window[i];
}

QOR_BIN_LOOP void AddWindowedOut(
    const double* sums, const double* window, int n, int fresh, int done, double* row, float* out)
{
    const int kept = n - fresh;
    const int added = std::min(done, kept);
#pragma omp simd
    for (int i = 0; i < added; ++i)
        out[i] = static_cast<float>(row[i] + sums[i] * window[i]);
#pragma omp simd
    for (int i = added; i < done; ++i)
        out[i] = static_cast<float>(sums[i] * window[i]);
#pragma omp simd
    for (int i = done; i < kept; ++i)
        row[i] += sums[i] * window[i];
#pragma omp simd
    for (int i = std::max(done, kept); i < n; ++i)
        row[i] = sums[i] * window[i];
}

} // namespace qor
