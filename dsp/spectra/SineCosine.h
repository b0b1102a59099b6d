// SineCosine(x, s, c): the sine and the cosine of x together, within about one unit in the
// last place of std::sin and std::cos for |x| <= kSineCosineLimit, without branches, so that a
// loop over the bins of a spectrum that calls it vectorises. Beyond the limit (and for NaN or
// infinite arguments) the result is not meaningful: SineCosineInRange tells the caller to use
// the library there instead.
//
// The reduction takes x modulo pi/2 with pi/4 split into three parts (each product with the
// octant number is exact below the limit); the kernels are the minimax polynomials of the
// Cephes library (S. L. Moshier) for sin and cos on [-pi/4, pi/4].
#pragma once

#include <cmath>

namespace qor {

inline constexpr double kSineCosineLimit = 1048576.0; // 2^20

inline bool SineCosineInRange(double x)
{
    return std::fabs(x) <= kSineCosineLimit;
}

// The minimax kernels on [-pi/4, pi/4], of z and of zz = z^2.
inline double SineKernel(double z, double zz)
{
    return z
        + z * zz
        * (((((1.58962301576546568060e-10 * zz - 2.50507477628578072866e-8) * zz + 2.75573136213857245213e-6)
                    * zz
                - 1.98412698295895385996e-4)
                   * zz
               + 8.33333333332211858878e-3)
                * zz
            - 1.66666666666666307295e-1);
}

inline double CosineKernel(double zz)
{
    return 1.0 - 0.5 * zz
        + zz * zz
        * (((((-1.13585365213876817300e-11 * zz + 2.08757008419747316778e-9) * zz - 2.75573141792967388112e-7)
                    * zz
                + 2.48015872888517045348e-5)
                   * zz
               - 1.38888888888730564116e-3)
                * zz
            + 4.16666666666665929218e-2);
}

inline void SineCosine(double x, double& s, double& c)
{
    constexpr double kFourOverPi = 1.27323954473516268615;
    constexpr double kPart1 = 7.85398125648498535156e-1;
    constexpr double kPart2 = 3.77489470793079817668e-8;
    constexpr double kPart3 = 2.69515142907905952645e-15;
    constexpr double kShift = 4503599627370496.0; // 2^52: adding it rounds to an integer
    const double ax = std::fabs(x);
    // The even octant q = 2m nearest to |x| / (pi/4): the reduced argument lies in
    // [-pi/4, pi/4]. Everything is rounded in doubles (adding 2^52 rounds to an integer).
    const double m = (ax * (0.5 * kFourOverPi) + kShift) - kShift;
    const double y = 2.0 * m;
    const double quarter = (m * 0.25 + kShift) - kShift;
    double octant = m - 4.0 * quarter; // m mod 4 in -2 .. 2
    octant = octant < 0 ? octant + 4.0 : octant;
    const double z = ((ax - y * kPart1) - y * kPart2) - y * kPart3;
    const double zz = z * z;
    const double sinPoly = SineKernel(z, zz);
    const double cosPoly = CosineKernel(zz);
    // With q = 2m: odd m (octants 2 and 6) swaps the kernels; sin turns negative from octant
    // 4 on (and with x), cos in octants 2 and 4.
    const bool swap = octant == 1.0 || octant == 3.0;
    const double sine = swap ? cosPoly : sinPoly;
    const double cosine = swap ? sinPoly : cosPoly;
    s = std::copysign(1.0, x) * (octant >= 2.0 ? -sine : sine);
    c = octant == 1.0 || octant == 2.0 ? -cosine : cosine;
}

} // namespace qor
