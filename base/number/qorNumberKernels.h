// Element loops shared by the qorNumber operations, written so that the compiler can
// vectorise them: no early exit inside a block, no calls per element.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace qor::qorNumberDetail {

// Sum of a[i] * b[i] in four interleaved partial sums.
inline double DotProduct(const double* a, const double* b, std::size_t n) noexcept
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

// True when pred(a[i], b[i]) holds for some i. Blocks are tested whole, so the answer is
// the same as that of a loop stopping at the first such pair.
template <class Pred> bool AnyPair(const double* a, const double* b, std::size_t n, Pred pred) noexcept
{
    constexpr std::size_t kBlock = 256;
    for (std::size_t start = 0; start < n; start += kBlock) {
        const std::size_t end = std::min(n, start + kBlock);
        // A flag of the compared type keeps the loop in one vector width.
        double any = 0;
        for (std::size_t i = start; i < end; ++i)
            any = pred(a[i], b[i]) ? 1.0 : any;
        if (any != 0)
            return true;
    }
    return false;
}

// The element rules of qorNumber::Power, kept here so that every loop computing a power
// gives the same bits. The square root keeps 0 as it is.
inline double SquareRootElement(double v) noexcept
{
    return v == 0 ? v : std::sqrt(v);
}

// The power v^x for an exponent other than 0, -1, 2 and 0.5; integral tells whether x is an
// integer. A negative base has a real power only for an integral exponent: any other
// exponent gives NaN, whatever the value's length.
inline double PowerElement(double v, double x, bool integral) noexcept
{
    return v == 0 ? v : (v < 0 && !integral) ? std::numeric_limits<double>::quiet_NaN() : std::pow(v, x);
}

// True when some element is not 0 (a NaN is not 0).
inline bool AnyNonZero(const double* a, std::size_t n) noexcept
{
    return AnyPair(a, a, n, [](double x, double) { return x != 0; });
}

} // namespace qor::qorNumberDetail
