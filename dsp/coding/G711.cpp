/*
 * Converts single samples between 16-bit linear and 8-bit logarithmic codes by arithmetic alone,
 * without tables or state. The encoders take the one's complement of negative samples, so -32768
 * becomes 32767 and cannot overflow.
 */
#include "dsp/coding/G711.h"

namespace qor {

std::uint8_t LinearToALaw(std::int16_t sample)
{
    // 13-bit magnitude, negative values by their one's complement.
    int ix = sample < 0 ? (~sample) >> 4 : sample >> 4;
    if (ix > 15) {
        int exponent = 1;
        while (ix > 16 + 15) {
            ix >>= 1;
            ++exponent;
        }
        // The loop leaves 16 to 31, whose leading bit the exponent implies. Sample 1000 gives 62,
        // then 31 with exponent 2, hence code 0xFA, which ALawToLinear expands to 1008.
        ix -= 16;
        ix += exponent << 4;
    }
    if (sample >= 0)
        ix |= 0x80;
    return static_cast<std::uint8_t>(ix ^ 0x55); // even bits inverted
}

std::int16_t ALawToLinear(std::uint8_t code)
{
    const int ix = (code ^ 0x55) & 0x7F;
    const int exponent = ix >> 4;
    int mantissa = ix & 0x0F;
    if (exponent > 0)
        mantissa += 16;
    mantissa = (mantissa << 4) + 0x08;
    if (exponent > 1)
        mantissa <<= exponent - 1;
    return static_cast<std::int16_t>(code > 127 ? mantissa : -mantissa);
}

std::uint8_t LinearToMuLaw(std::int16_t sample)
{
    int magnitude = (sample < 0 ? (~sample) >> 2 : sample >> 2) + 33;
    if (magnitude > 0x1FFF)
        magnitude = 0x1FFF;
    // The bias of 33 keeps the magnitude at 33 or more, so the segment runs from 1 to 8. Sample
    // 1000 gives 283, segment 4 and code 0xCE, which expands to 988.
    int segment = 1;
    for (int i = magnitude >> 6; i != 0; i >>= 1)
        ++segment;
    const int high = 0x08 - segment;
    const int low = 0x0F - ((magnitude >> segment) & 0x0F);
    int code = (high << 4) | low;
    if (sample >= 0)
        code |= 0x80;
    return static_cast<std::uint8_t>(code);
}

std::int16_t MuLawToLinear(std::uint8_t code)
{
    const int sign = code < 0x80 ? -1 : 1;
    const int inverted = ~code;
    const int exponent = (inverted >> 4) & 0x07;
    const int mantissa = inverted & 0x0F;
    const int step = 4 << (exponent + 1);
    return static_cast<std::int16_t>(sign * ((0x80 << exponent) + step * mantissa + step / 2 - 4 * 33));
}

} // namespace qor
