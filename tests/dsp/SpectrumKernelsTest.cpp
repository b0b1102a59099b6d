// The per-bin kernels of the short-time spectrum atoms against plain loops over the library's
// functions: bin angles from integer remainders, bins from magnitudes and phases (with angles
// beyond the branch-free range), and magnitudes and phases referred to the frame's time.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/spectra/SpectrumKernels.h"

namespace qor {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

TEST(SpectrumKernelsTest, BinAnglesAreTheIntegerTurns)
{
    for (const int n : { 8, 1024, 1000, 65536 })
        for (const int t : { 0, 1, 3, n / 2, n - 1 })
            for (int k = 0; k <= n / 2 + 1; k += (k < 40 ? 1 : 37)) {
                const long long r = static_cast<long long>(k) * t % n;
                const double expected = kTwoPi * static_cast<double>(r) / n;
                const double got = BinAngle(k, t, n);
                EXPECT_GE(got, 0.0);
                EXPECT_LT(got, kTwoPi);
                EXPECT_NEAR(got, expected, 1e-15 * kTwoPi) << n << " " << t << " " << k;
            }
}

TEST(SpectrumKernelsTest, PolarBinsAsCosineAndSine)
{
    const int bins = 257, n = 512, t = 77;
    std::vector<double> magnitude(bins), phase(bins), work(2 * bins);
    for (int k = 0; k < bins; ++k) {
        magnitude[k] = 1 + 0.01 * k;
        phase[k] = std::sin(0.1 * k) * 3;
    }
    // The last case puts one angle beyond the branch-free range.
    for (const double far : { 0.0, 1e9 }) {
        phase[100] = far;
        PolarToBins(magnitude.data(), phase.data(), std::numbers::pi, t, n, work.data(), bins);
        for (int k = 0; k < bins; ++k) {
            const double angle
                = std::numbers::pi + phase[k] + kTwoPi * (static_cast<long long>(k) * t % n) / n;
            EXPECT_NEAR(work[2 * k], magnitude[k] * std::cos(angle), 1e-14 * magnitude[k]) << k;
            EXPECT_NEAR(work[2 * k + 1], magnitude[k] * std::sin(angle), 1e-14 * magnitude[k]) << k;
        }
    }
}

// Bins from phases at and beside every multiple of pi/4 over several turns (both signs), tiny
// and zero phases, against long double's sine and cosine: with no turn and no offset the
// angle is the phase itself, within two units of 2^-53; with the offset pi and a turn, the
// two roundings of the angle's sum add up to one unit in its last place.
TEST(SpectrumKernelsTest, PolarBinsAtQuadrantEdgesAgainstLongDouble)
{
    std::vector<double> phase;
    for (int j = -40; j <= 40; ++j) {
        const double edge = j * std::numbers::pi / 4;
        phase.insert(phase.end(), { edge, std::nextafter(edge, -100.0), std::nextafter(edge, 100.0) });
    }
    phase.insert(phase.end(), { 0.0, -0.0, 1e-300, -4e-320, 1e-8, -3.0, 1000.5, -65536.25, 1048575.0 });
    const int bins = static_cast<int>(phase.size());
    const std::vector<double> magnitude(bins, 1.0);
    std::vector<double> work(2 * bins);
    const long double pi = 3.141592653589793238462643383279502884L;
    struct Case {
        double offset;
        int t, n;
        bool sum; // the angle is rounded
    };
    for (const Case c :
        { Case { 0, 0, 1024, false }, Case { std::numbers::pi, 300, 1024, true }, Case { 0, 5, 8, true } }) {
        PolarToBins(magnitude.data(), phase.data(), c.offset, c.t, c.n, work.data(), bins);
        for (int k = 0; k < bins; ++k) {
            const long double angle = c.offset + static_cast<long double>(phase[k])
                + 2 * pi * (static_cast<long long>(k) * c.t % c.n) / c.n;
            const double tolerance
                = 2.3e-16 + (c.sum ? 0x1p-52 * std::fabs(static_cast<double>(angle)) : 0.0);
            EXPECT_LE(std::fabs(work[2 * k] - std::cos(angle)), tolerance) << phase[k] << " " << c.t;
            EXPECT_LE(std::fabs(work[2 * k + 1] - std::sin(angle)), tolerance) << phase[k] << " " << c.t;
        }
    }
}

TEST(SpectrumKernelsTest, MagnitudesAndPhasesReferredToTheFrame)
{
    const int bins = 129, n = 256, t = 200;
    std::vector<double> work(2 * bins), a(bins), p(bins);
    for (int k = 0; k < bins; ++k) {
        work[2 * k] = k % 7 == 3 ? 0.0 : std::cos(0.3 * k) * (1 + k);
        work[2 * k + 1] = k % 7 == 3 ? 0.0 : std::sin(0.7 * k) * (1 + k);
    }
    BinsToMagnitudesAndPhases(work.data(), a.data(), p.data(), bins, t, n);
    for (int k = 0; k < bins; ++k) {
        if (k % 7 == 3) {
            EXPECT_EQ(a[k], 0.0) << k;
            EXPECT_EQ(p[k], -std::numbers::pi) << k;
            continue;
        }
        EXPECT_NEAR(a[k], std::hypot(work[2 * k], work[2 * k + 1]), 1e-13 * a[k]) << k;
        const double turn = kTwoPi * (static_cast<long long>(k) * t % n) / n;
        const double expected = std::atan2(work[2 * k + 1], work[2 * k]) - turn + std::numbers::pi;
        EXPECT_GE(p[k], -std::numbers::pi) << k;
        EXPECT_LT(p[k], std::numbers::pi) << k;
        // equal modulo 2 pi
        EXPECT_NEAR(std::remainder(p[k] - expected, kTwoPi), 0.0, 1e-13) << k;
    }
}

TEST(SpectrumKernelsTest, BinsSplitJoinAndPolar)
{
    const int bins = 67;
    std::vector<double> work(2 * bins), re(bins), im(bins), back(2 * bins), a(bins), p(bins);
    for (int k = 0; k < bins; ++k) {
        work[2 * k] = k == 5 ? 0.0 : std::cos(0.3 * k) * (1 + k);
        work[2 * k + 1] = k == 5 ? -0.0 : std::sin(0.7 * k) * (2 - k);
    }
    SplitBins(work.data(), bins, re.data(), im.data());
    JoinBins(re.data(), im.data(), bins, back.data());
    for (int k = 0; k < bins; ++k) {
        EXPECT_EQ(re[k], work[2 * k]) << k;
        EXPECT_EQ(im[k], work[2 * k + 1]) << k;
    }
    EXPECT_EQ(back, work);
    for (const bool power : { false, true }) {
        BinsToPolar(work.data(), bins, power, a.data(), p.data());
        for (int k = 0; k < bins; ++k) {
            const double h = std::hypot(work[2 * k], work[2 * k + 1]);
            EXPECT_NEAR(a[k], power ? h * h : h, 1e-14 * (1 + h * h)) << k;
            EXPECT_NEAR(p[k], std::atan2(work[2 * k + 1], work[2 * k]), 1e-15 * std::numbers::pi) << k;
        }
        EXPECT_TRUE(std::signbit(p[5])) << "atan2(-0, 0) is -0";
    }
}

TEST(SpectrumKernelsTest, WindowingAndOverlapAdd)
{
    const int n = 37;
    std::vector<double> signal(2 * n), window(2 * n), frame(2 * n), row(2 * n), overlap(n);
    for (int i = 0; i < 2 * n; ++i) {
        signal[i] = 0.25 * i - 3;
        window[i] = 1.0 / (1 + i);
        row[i] = i;
    }
    // The last 5 places of row take the sums without what they held.
    WindowFrame(signal.data(), window.data(), 2 * n, frame.data());
    AddWindowed(signal.data(), window.data(), 2 * n, 5, row.data());
    for (int i = 0; i < 2 * n; ++i) {
        EXPECT_DOUBLE_EQ(frame[i], (0.25 * i - 3) / (1 + i)) << i;
        EXPECT_DOUBLE_EQ(row[i], (i < 2 * n - 5 ? i : 0) + (0.25 * i - 3) / (1 + i)) << i;
    }
    // The same with the first 7 places out, narrowed (row keeping them), and with more places
    // out than are kept (the fresh ones among them plain sums).
    for (const int done : { 7, 2 * n - 3 }) {
        std::vector<double> kept(2 * n);
        std::vector<float> sent(done, -1.0f);
        for (int i = 0; i < 2 * n; ++i)
            kept[i] = i;
        AddWindowedOut(signal.data(), window.data(), 2 * n, 5, done, kept.data(), sent.data());
        for (int i = 0; i < 2 * n; ++i) {
            const double sum = (i < 2 * n - 5 ? i : 0) + (0.25 * i - 3) / (1 + i);
            if (i < done) {
                EXPECT_FLOAT_EQ(sent[i], static_cast<float>(sum)) << i;
                EXPECT_EQ(kept[i], i) << i;
            } else {
                EXPECT_DOUBLE_EQ(kept[i], sum) << i;
            }
        }
    }
    // Two frames of 2n values, the first only from place 5 on: the second adds the first's
    // tail.
    std::vector<float> out(n, -1.0f);
    for (int i = 0; i < n; ++i)
        overlap[i] = 100 + i;
    OverlapAddNarrow(signal.data(), 0.5, 4.0, overlap.data(), n, 5, out.data());
    for (int i = 0; i < n; ++i) {
        if (i < n - 5)
            EXPECT_EQ(out[i], static_cast<float>(2 * (0.25 * (i + 5) - 3) + 100 + i + 5)) << i;
        else
            EXPECT_EQ(out[i], -1.0f) << i;
        EXPECT_DOUBLE_EQ(overlap[i], 2 * (0.25 * (n + i) - 3)) << i;
    }
    OverlapAddNarrow(signal.data(), 0.5, 4.0, overlap.data(), n, 0, out.data());
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(out[i], static_cast<float>(2 * (0.25 * i - 3) + 2 * (0.25 * (n + i) - 3))) << i;
}

// The angles against long double's arctangent over bins in every quadrant and octant, on the
// axes and diagonals, with signed zeros, over many magnitudes, and with a power beyond the
// doubles (its angle from the bin itself).
TEST(SpectrumKernelsTest, PhasesWithinAFewUnitsOfTheLongDoubleAngle)
{
    std::vector<double> work;
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), exponent(-150.0, 150.0);
    for (int i = 0; i < 4000; ++i)
        for (const double x : { unit(random), 1.0 })
            work.insert(work.end(),
                { x * std::pow(10.0, exponent(random) / 10),
                    unit(random) * std::pow(10.0, exponent(random) / 10) });
    for (const double x : { 1.0, -1.0, 0.0, -0.0, 3e-10, -7e5 })
        for (const double y : { 1.0, -1.0, 0.0, -0.0, 3e-10, -7e5 })
            work.insert(work.end(), { x, y });
    // powers just above silence and near the largest double
    work.insert(work.end(), { 1.1e-19, -2e-20, -3e-20, 1.1e-19, 9e153, 9e153, -1.3e154, 1e-300 });
    work.insert(work.end(), { 3e200, -1e199 });
    const int bins = static_cast<int>(work.size() / 2);
    std::vector<double> a(bins), p(bins);
    const long double pi = 3.141592653589793238462643383279502884L;
    // With no turn, and with bin k turned by 2 pi (333 k mod 1024) / 1024.
    for (const int t : { 0, 333 }) {
        BinsToMagnitudesAndPhases(work.data(), a.data(), p.data(), bins, t, 1024);
        for (int k = 0; k < bins; ++k) {
            const long double re = work[2 * k], im = work[2 * k + 1];
            const long double power = re * re + im * im;
            if (!(static_cast<double>(power) > kSilentPower)) {
                EXPECT_EQ(p[k], -std::numbers::pi) << k;
                continue;
            }
            const long double magnitude = std::hypot(re, im);
            if (std::isfinite(static_cast<double>(power))) {
                EXPECT_LE(std::fabs(a[k] - magnitude), 3e-16L * magnitude) << re << " " << im;
            }
            // atan2 less the turn plus pi, in [-pi, pi): the same turn as p, which rounding may
            // put on the other side of the cut
            const long double turn
                = 2 * pi * static_cast<long double>(static_cast<long long>(k) * t % 1024) / 1024;
            long double expected = std::remainder(std::atan2(im, re) - turn + pi, 2 * pi);
            expected = expected >= pi ? expected - 2 * pi : expected;
            long double difference = p[k] - expected;
            difference = difference > pi ? difference - 2 * pi
                                         : (difference < -pi ? difference + 2 * pi : difference);
            EXPECT_LE(std::fabs(difference), 1.5e-15L) << re << " " << im << " " << t;
            EXPECT_GE(p[k], -std::numbers::pi);
            EXPECT_LT(p[k], std::numbers::pi);
        }
    }
}

} // namespace
} // namespace qor
