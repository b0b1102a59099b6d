#include "dsp/spectra/SpectrumBins.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "base/number/TargetClones.h"
#include "dsp/spectra/PhaseAngle.h"

namespace qor {

namespace {

// ln x for x >= kSmallestPower, branch-free so that a loop of it becomes vector code: with
// x = m 2^e, m in [sqrt(1/2), sqrt(2)), f = m - 1 and s = f / (2 + f), ln x = e ln 2 + ln(1 + f)
// and ln(1 + f) = f - s (f - R(s²)) arranged as in fdlibm's log (Sun Microsystems, freely
// redistributable), whose minimax coefficients Lg1 ... Lg7 R uses (error below 2^-58 of the
// result of R). ln 2 is split so that e times its upper part is exact. Exponent bits 2047
// (infinity, NaN) give garbage that the caller replaces.
inline double LogOfNormal(double x)
{
    constexpr std::uint64_t kHalfSqrt2Bits = 0x3FE6A09E667F3BCDull; // sqrt(1/2)
    constexpr std::uint64_t kTwoTo52 = 0x4330000000000000ull;
    constexpr double kLn2Hi = 6.93147180369123816490e-01; // trailing zeros: e kLn2Hi is exact
    constexpr double kLn2Lo = 1.90821492927058770002e-10;
    constexpr double kLg1 = 6.666666666666735130e-01;
    constexpr double kLg2 = 3.999999999940941908e-01;
    constexpr double kLg3 = 2.857142874366239149e-01;
    constexpr double kLg4 = 2.222219843214978396e-01;
    constexpr double kLg5 = 1.818357216161805012e-01;
    constexpr double kLg6 = 1.531383769920937332e-01;
    constexpr double kLg7 = 1.479819860511658591e-01;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    // x = m 2^e with m in [sqrt(1/2), sqrt(2)) by integer arithmetic alone (no selection, so
    // that a vector loop computes the rest once): counted from the bits of sqrt(1/2), the
    // exponent field gives e + 1024 (the 2^62 keeps the difference positive for every
    // positive x), and taking e from the exponent bits leaves m.
    const std::uint64_t shifted = bits + (std::uint64_t { 0x400 } << 52) - kHalfSqrt2Bits;
    const std::uint64_t biased = shifted >> 52; // e + 1024
    // e as a double without an integer conversion: 2^52 + (e + 1024) - 2^52 - 1024.
    const double e = std::bit_cast<double>(biased | kTwoTo52) - 4503599627370496.0 - 1024.0;
    const double m = std::bit_cast<double>(bits - ((biased - 1024) << 52));
    const double f = m - 1; // exact
    const double s = f / (2 + f);
    const double z = s * s;
    const double w = z * z;
    const double t1 = w * (kLg2 + w * (kLg4 + w * kLg6));
    const double t2 = z * (kLg1 + w * (kLg3 + w * (kLg5 + w * kLg7)));
    const double r = t2 + t1;
    const double halfSquare = 0.5 * f * f;
    return e * kLn2Hi - ((halfSquare - (s * (halfSquare + r) + e * kLn2Lo)) - f);
}

} // namespace

double BinLog(double x)
{
    const double y = LogOfNormal(x);
    return x <= std::numeric_limits<double>::max() ? y : x;
}

QOR_VECTOR_CLONES void ScalePadded(const double* x, int n, double factor, double* out, int length)
{
#pragma omp simd
    for (int i = 0; i < n; ++i)
        out[i] = x[i] * factor;
    for (int i = n; i < length; ++i)
        out[i] = 0;
}

QOR_VECTOR_CLONES void PowerAndPhase(const double* packed, int n, double* power, double* phase)
{
    if (!phase) {
#pragma omp simd
        for (int k = 0; k < n; ++k) {
            const double a = packed[2 * k], b = packed[2 * k + 1];
            power[k] = a * a + b * b;
        }
        return;
    }
#pragma omp simd
    for (int k = 0; k < n; ++k) {
        const double a = packed[2 * k], b = packed[2 * k + 1];
        power[k] = a * a + b * b;
        phase[k] = PhaseAngle(b, a);
    }
}

// 10 log10(max(v, kSmallestPower)) + offset; NaN stays NaN, +inf stays +inf.
inline double Level(double v, double offset)
{
    constexpr double kDecibels = 4.34294481903251827651; // 10 / ln 10
    constexpr double kLargest = std::numeric_limits<double>::max();
    const double x = v < kSmallestPower ? kSmallestPower : v; // NaN stays
    const double level = kDecibels * LogOfNormal(x) + offset;
    return x <= kLargest ? level : x + offset;
}

QOR_VECTOR_CLONES void PowerToLevel(double* values, int n, double offset)
{
#pragma omp simd
    for (int k = 0; k < n; ++k)
        values[k] = Level(values[k], offset);
}

QOR_VECTOR_CLONES void PackedLevels(const double* packed, int n, double* levels, double offset)
{
#pragma omp simd
    for (int k = 0; k < n; ++k) {
        const double a = packed[2 * k], b = packed[2 * k + 1];
        levels[k] = Level(a * a + b * b, offset);
    }
}

} // namespace qor
