// The element rules of the evaluator's element-wise operators ("?/" and "?^"), shared by
// the operators and by element chains so that both give the same bits.
#pragma once

#include <cmath>
#include <limits>

namespace qor {

// Divisors closer to 0 than the smallest normal float give the largest double.
inline double GuardedQuotient(double a, double b) noexcept
{
    constexpr double tiny = 1.1754943508222875e-38;
    return b > -tiny && b < tiny ? std::numeric_limits<double>::max() : a / b;
}

// A 0 base gives 0, a 0 exponent 1. A negative base with an exponent that is not integral
// has no real power and gives NaN, as qorNumber::Power does.
inline double GuardedPower(double base, double exponent) noexcept
{
    if (base == 0)
        return 0;
    if (exponent == 0)
        return 1;
    return std::pow(base, exponent);
}

} // namespace qor
