// The value conversions of graph swap files: doubles stored as IEEE binary32 limited to the
// float range, or further as IEEE binary16 rounded to nearest even, and widened back exactly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// Rounds to the nearest float; values beyond the float range become the largest float of
// their sign, and a NaN the negative limit.
inline float ToSwapFloat(double value)
{
    constexpr double kMax = 3.4028234663852886e38;
    // A NaN fails the first test and takes the negative limit. Selections rather than
    // branches, so that loops over arrays vectorise.
    const double low = value >= -kMax ? value : -kMax;
    return static_cast<float>(low <= kMax ? low : kMax);
}
// binary32 to binary16, rounding to nearest even: magnitudes at or above 65520 become
// infinity of their sign, infinities stay, a NaN becomes 0x7DFF with its sign, and what
// rounds below the smallest subnormal becomes a zero of its sign.
std::uint16_t FloatToHalf(float value);
// binary16 to binary32, exactly (subnormals included).
float HalfToFloat(std::uint16_t half);

// The same over arrays of n values.
void DoublesToFloats(const double* in, float* out, std::size_t n);
void FloatsToDoubles(const float* in, double* out, std::size_t n);
void FloatsToHalves(const float* in, std::uint16_t* out, std::size_t n);
void HalvesToFloats(const std::uint16_t* in, float* out, std::size_t n);

} // namespace qor
