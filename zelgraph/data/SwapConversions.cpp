#include "zelgraph/data/SwapConversions.h"

#include <bit>
#include <cmath>

namespace qor {

namespace {
constexpr std::uint32_t kFloatAbsMask = 0x7FFFFFFFu;
constexpr std::uint32_t kFloatInfinity = 0x7F800000u;
// 65520: the first magnitude that rounds past the largest half (65504).
constexpr std::uint32_t kHalfOverflow = 0x477FF000u;
// 2^-14: the smallest normal half.
constexpr std::uint32_t kHalfMinNormal = 0x38800000u;

// q rounded to nearest even after dropping its low `shift` bits.
std::uint32_t RoundShift(std::uint32_t q, int shift)
{
    const std::uint32_t kept = q >> shift;
    const std::uint32_t rest = q & ((1u << shift) - 1);
    const std::uint32_t half = 1u << (shift - 1);
    return rest > half || (rest == half && (kept & 1)) ? kept + 1 : kept;
}
} // namespace

std::uint16_t FloatToHalf(float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const auto sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    const std::uint32_t magnitude = bits & kFloatAbsMask;
    if (magnitude > kFloatInfinity)
        return sign | 0x7DFFu;
    if (magnitude >= kHalfOverflow)
        return sign | 0x7C00u;
    if (magnitude >= kHalfMinNormal) {
        // Rebias the exponent (127 → 15) and round the mantissa from 23 to 10 bits; a carry
        // out of the mantissa steps the exponent, which is the correctly rounded result.
        const std::uint32_t rebased = magnitude - ((127u - 15u) << 23);
        return static_cast<std::uint16_t>(sign | RoundShift(rebased, 13));
    }
    const int exponent = static_cast<int>(magnitude >> 23);
    if (exponent == 0)
        return sign; // float subnormals lie far below half's smallest subnormal
    // A subnormal half counts units of 2^-24: the value is m × 2^(exponent − 150).
    const std::uint32_t mantissa = (magnitude & 0x7FFFFFu) | 0x800000u;
    const int shift = 126 - exponent;
    if (shift > 24)
        return sign;
    return static_cast<std::uint16_t>(sign | RoundShift(mantissa, shift));
}

float HalfToFloat(std::uint16_t half)
{
    const std::uint32_t sign = static_cast<std::uint32_t>(half & 0x8000u) << 16;
    const std::uint32_t exponent = (half >> 10) & 0x1Fu;
    const std::uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0x1F)
        return std::bit_cast<float>(sign | kFloatInfinity | (mantissa << 13));
    if (exponent != 0)
        return std::bit_cast<float>(sign | ((exponent + 127u - 15u) << 23) | (mantissa << 13));
    // Zero or subnormal: mantissa × 2^-24, exact in a float.
    const float magnitude = std::ldexp(static_cast<float>(mantissa), -24);
    return sign ? -magnitude : magnitude;
}

void DoublesToFloats(const double* in, float* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = ToSwapFloat(in[i]);
}

void FloatsToDoubles(const float* in, double* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = in[i];
}

void FloatsToHalves(const float* in, std::uint16_t* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = FloatToHalf(in[i]);
}

void HalvesToFloats(const std::uint16_t* in, float* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = HalfToFloat(in[i]);
}

} // namespace qor
