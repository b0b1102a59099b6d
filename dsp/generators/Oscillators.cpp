/*
 * Computes single samples for tone generators; only SineBank changes anything, namely the caller's
 * phases.
 */
#include "dsp/generators/Oscillators.h"

#include <numbers>

namespace qor {

double SineBank(const double* f, const double* a, int n, double w, double* phases)
{
    constexpr double kTwoPi = 2 * std::numbers::pi;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        // The phase moves before it is read, so the first sample already lies one step past the
        // starting phase.
        phases[i] = AdvancePhase(phases[i], w * f[i], kTwoPi);
        sum += a[i] * std::sin(phases[i]);
    }
    return sum;
}

double SoftRectangle(double x, double high)
{
    if (x < 1.0)
        return x;
    if (x < high - 1.0)
        return 1.0;
    if (x < high + 1.0)
        return high - x;
    return -1.0;
}

double PowerRamp(int n, int length, double power)
{
    const double k = static_cast<double>(n % length);
    if (power == 1.0 || power <= 0)
        return k / length;
    // For n = 7, length = 4 and power = 2 this is 9 / 16.
    return std::pow(k, power) / std::pow(static_cast<double>(length), power);
}

} // namespace qor
