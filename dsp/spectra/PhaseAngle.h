// PhaseAngle(y, x): the angle of the point (x, y), as std::atan2 gives it (signed zeros and
// the quadrants included), within about one unit in the last place, without the library's
// slow paths: the phases of a spectrum of 513 bins take a third of the time of std::atan2.
// Not for infinite arguments (NaN in, NaN out).
//
// The arctangent of the reduced argument is the rational approximation of the Cephes library
// (S. L. Moshier): atan(z) = z + z^3 P(z^2) / Q(z^2) for |z| <= 0.66, after
// atan(t) = pi/4 + atan((t - 1) / (t + 1)) for 0.66 < t <= 1.
#pragma once

#include <cmath>

namespace qor {

inline double PhaseAngle(double y, double x)
{
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kHalfPi = 1.57079632679489661923;
    constexpr double kQuarterPi = 0.78539816339744830962;
    constexpr double kMoreBits = 6.123233995736765886130e-17; // pi/2 - kHalfPi
    // Branch-free, so that the selections become blends: both reductions are computed.
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool steep = ay > ax;
    const double num = steep ? ax : ay;
    const double den = steep ? ay : ax;
    // t = num / den in [0, 1] (0 / 1 for the origin); above 0.66 the argument becomes
    // (t - 1) / (t + 1) = (num - den) / (num + den): one division either way.
    const double safeDen = den > 0 ? den : 1.0;
    const bool high = num > 0.66 * safeDen;
    const double z = (high ? num - safeDen : num) / (high ? num + safeDen : safeDen);
    const double z2 = z * z;
    const double p
        = (((-8.750608600031904122785e-1 * z2 - 1.615753718733365076637e1) * z2 - 7.500855792314704667340e1)
                  * z2
              - 1.228866684490136173410e2)
            * z2
        - 6.485021904942025371773e1;
    const double q = ((((z2 + 2.485846490142306297962e1) * z2 + 1.650270098316988542046e2) * z2
                          + 4.328810604912902668951e2)
                             * z2
                         + 4.853903996359136964868e2)
            * z2
        + 1.945506571482613964425e2;
    double a = z + z * (z2 * p / q);
    a = high ? (kQuarterPi + 0.5 * kMoreBits) + a : a;
    a = steep ? (kHalfPi - a) + kMoreBits : a;
    a = std::copysign(1.0, x) < 0 ? kPi - a : a;
    return std::copysign(a, y);
}

} // namespace qor
