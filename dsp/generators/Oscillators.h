// The shared core of the tone generators: a phase that advances by a step and wraps at its
// period, a bank of sine partials on such phases, and the two band-limited shapes read from a
// position within the period. The callers keep their own state and compute their own steps
// (radians or samples per sample) from their parameters; these kernels only do the arithmetic,
// so that every generator's samples stay exactly as they were.
#pragma once

#include <cmath>

namespace qor {

// The phase after one step, wrapped into [0, period) for a non-negative phase and step.
inline double AdvancePhase(double phase, double step, double period)
{
    return std::fmod(phase + step, period);
}

// Advances phase i by w * f[i] (wrapped at 2 pi) and returns the sum of a[i] sin(phase i).
double SineBank(const double* f, const double* a, int n, double w, double* phases);

// A rectangle with two-sample edges at position x of its period: rising through 0 at x = 0
// (x on its way from -1 to 1), 1 until high - 1, falling through 0 at x = high, -1 after
// high + 1.
double SoftRectangle(double x, double high);

// A triangle at position x of its period: -1 at 0, up to 1 at peak with slope rise, then down
// with slope fall (2 / (period - peak) to reach -1 at the period's end).
inline double TriangleWave(double x, double peak, double rise, double fall)
{
    const double q = x - peak;
    return q < 0 ? 1.0 + q * rise : 1.0 - q * fall;
}

// (n mod length)^power / length^power: a ramp from 0 towards 1 over length samples, repeated;
// linear for a power of 1 or not above 0.
double PowerRamp(int n, int length, double power);

} // namespace qor
