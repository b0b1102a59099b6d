#include "zellib/base/SpectrumBins.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "zellib/base/PhaseAngle.h"
#include "zellib/base/TargetClones.h"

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
    constexpr std::uint64_t kMantissa = 0x000FFFFFFFFFFFFFull;
    constexpr std::uint64_t kOne = 0x3FF0000000000000ull; // the exponent bits of [1, 2)
    constexpr std::uint64_t kTwoTo52 = 0x4330000000000000ull;
    constexpr double kSqrt2 = 1.41421356237309504880;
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
    // The biased exponent as a double without an integer conversion: 2^52 + b - 2^52.
    double e = std::bit_cast<double>((bits >> 52) | kTwoTo52) - 4503599627370496.0 - 1023.0;
    double m = std::bit_cast<double>((bits & kMantissa) | kOne);
    const bool high = m >= kSqrt2;
    m = high ? 0.5 * m : m;
    e = high ? e + 1 : e;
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

QOR_VECTOR_CLONES void PowerAndPhase(
    const double* packed, int n, double* power, double* phase)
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

QOR_VECTOR_CLONES void PowerToLevel(double* values, int n, double offset)
{
    constexpr double kDecibels = 4.34294481903251827651; // 10 / ln 10
    constexpr double kLargest = std::numeric_limits<double>::max();
#pragma omp simd
    for (int k = 0; k < n; ++k) {
        const double v = values[k];
        const double x = v < kSmallestPower ? kSmallestPower : v; // NaN stays
        const double level = kDecibels * LogOfNormal(x) + offset;
        values[k] = x <= kLargest ? level : x + offset;
    }
}

} // namespace qor
