/*
 * Converts one frame of interleaved spectrum bins, real part at 2k and imaginary part at 2k + 1,
 * to and from magnitudes and phases, and windows, scales and overlap-adds the sample frames around
 * those conversions. The kernels hold no state of their own; what must survive from frame to
 * frame, such as the previous phases or the overlap tail, sits in arrays the caller passes back
 * in. The loops select values instead of branching, so that they can run as vector code.
 */
#include "zelatom/SpectrumKernels.h"

#include <cmath>
#include <numbers>

#include "zellib/base/PhaseAngle.h"
#include "zellib/base/SineCosine.h"
#include "zellib/base/TargetClones.h"

#define QOR_BIN_LOOP QOR_TARGET_CLONES("default", "arch=x86-64-v3", "arch=x86-64-v4")

namespace qor {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

} // namespace

QOR_BIN_LOOP void PolarToBins(const double* magnitude, const double* phase, double offset, int t, int n, double* work, int bins)
{
    int wide = 0;
#pragma omp simd reduction(| : wide)
    for (int k = 0; k < bins; ++k) {
        const double angle = offset + phase[k] + BinAngle(k, t, n);
        // Only recorded here, since leaving the loop early would stop it from vectorizing; one
        // angle out of range makes the second loop redo the whole frame. That loop reads magnitude
        // and phase again, so neither may overlap work.
        wide |= SineCosineInRange(angle) ? 0 : 1;
        double sine = 0, cosine = 0;
        SineCosine(angle, sine, cosine);
        work[2 * k] = magnitude[k] * cosine;
        work[2 * k + 1] = magnitude[k] * sine;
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
#pragma omp simd
    for (int k = 0; k < bins; ++k) {
        const double re = work[2 * k], im = work[2 * k + 1];
        const double power = re * re + im * im;
        // A power that is not a number fails this test too and gives a silent bin.
        const bool live = power > kSilentPower;
        double u = PhaseAngle(im, re) - BinAngle(k, t, n) + kPi; // in (-2 pi, 2 pi]
        // One turn either way is enough for that range: angle 3 and bin angle 0.5 give u = 5.64,
        // which becomes -0.64.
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
        // With h = 3 and previous = -3, 9.14 drops to 2.86 here and ends as -0.28.
        delta = delta >= kTwoPi ? delta - kTwoPi : delta;
        delta -= kPi;
        // The other side: h = -3 and previous = 3 give -6, which becomes 0.28.
        delta = delta < -kPi ? delta + kTwoPi : delta;
        b[k] = live ? delta : -previous[k];
        a[k] = live && amplitude ? std::sqrt(g) : g;
        // Stored last, because delta and b[k] still need the old phase; frames must therefore come
        // in order, each once.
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
    // Reads the old overlap, so it must run before the loop below replaces it. With n = 4 and
    // first = 1, out[0..2] come from sums[1..3] and the new overlap from sums[4..7].
    for (int i = first; i < n; ++i)
        out[i - first] = static_cast<float>(sums[i] * norm * scale + overlap[i]);
#pragma omp simd
    for (int i = 0; i < n; ++i)
        overlap[i] = sums[n + i] * norm * scale;
}

QOR_BIN_LOOP void WindowFrame(const double* signal, const double* window, double scale, int n, double* frame)
{
#pragma omp simd
    for (int i = 0; i < n; ++i)
        frame[i] = signal[i] * window[i] * scale;
}

QOR_BIN_LOOP void AddWindowed(const double* sums, double norm, double scale, const double* window, int n, double* row)
{
#pragma omp simd
    // Adds to what row already holds, so the caller must clear it before the first frame.
    for (int i = 0; i < n; ++i)
        row[i] += sums[i] * norm * scale * window[i];
}

} // namespace qor
