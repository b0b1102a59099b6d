/*
 * Designs and runs a small recursive filter whose coefficients and states share one array. Design
 * must fill the array before Process reads it; Process then carries the states from sample to
 * sample, and Clear drops them but keeps the coefficients.
 */
#include "dsp/filters/SusyFilterSection.h"

#include <algorithm>
#include <cmath>

namespace qor {

namespace {

enum { kType, kGain, kA, kB, kY1, kY2, kX1, kX2 };

// The type 0..6 a descriptor value stands for after truncation toward zero, else -1 (also for
// NaN).
int SectionType(double v)
{
    // The range test comes before the cast, which is undefined for NaN and huge values.
    return v > -1 && v < 7 ? static_cast<int>(v) : -1;
}

} // namespace

bool SSusyFilterSection::Design(double* s, double type, double gain, double f, double r)
{
    const int kind = SectionType(type);
    if (kind < 0 || kind > 6)
        return false;
    if (kind != 0 && !(f >= 0 && f <= 0.5 && r >= 0 && r <= 1))
        return false;
    const double twoPi = 8 * std::atan(1.0);
    // Also clears the states, so a new design starts from silence.
    std::fill(s, s + kSize, 0.0);
    s[kType] = type;
    s[kGain] = gain;
    const double sine = std::sin(twoPi * f);
    if (kind == 1 || kind == 3) {
        s[kA] = 1 - sine;
        s[kB] = sine;
    } else if (kind == 2 || kind == 4) {
        s[kA] = (1 - sine) / 2;
        s[kB] = sine;
    } else if (kind == 5 || kind == 6) {
        // The factor is the denominator's size at f, so type 5 has exactly this gain there. For f
        // = 0.25 and r = 0.9 it is 0.1 * 1.9 = 0.19.
        s[kGain] = gain * (1 - r) * std::sqrt(1 - 2 * r * std::cos(2 * twoPi * f) + r * r);
        s[kA] = -2 * r * std::cos(twoPi * f);
        s[kB] = r * r;
    }
    return true;
}

double SSusyFilterSection::Process(double* s, double x)
{
    const double in = x * s[kGain];
    const double a = s[kA], b = s[kB];
    double y = 0;
    switch (SectionType(s[kType])) {
    case 0:
        return in;
    case 1:
        y = a * in + b * s[kY1];
        break;
    case 2:
        y = a * (in + s[kX1]) + b * s[kY1];
        s[kX1] = in;
        break;
    case 3:
        y = a * in - b * s[kY1];
        break;
    case 4:
        y = a * (in - s[kX1]) - b * s[kY1];
        s[kX1] = in;
        break;
    case 5:
        y = in - a * s[kY1] - b * s[kY2];
        // y2 must take the old y1 before y1 is overwritten below.
        s[kY2] = s[kY1];
        break;
    case 6:
        y = in - s[kX2] - a * s[kY1] - b * s[kY2];
        s[kY2] = s[kY1];
        s[kX2] = s[kX1];
        s[kX1] = in;
        break;
    default:
        return 0;
    }
    s[kY1] = y;
    return y;
}

void SSusyFilterSection::Clear(double* s)
{
    std::fill(s + kY1, s + kSize, 0.0);
}

} // namespace qor
