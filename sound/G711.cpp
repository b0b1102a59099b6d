#include "sound/G711.h"

namespace qor {

// ITU-T G.711 A-law: 13-bit magnitude in segments of doubling step, even bits inverted.
std::int16_t ALawToLinear(std::uint8_t code)
{
    code ^= 0x55;
    int value = (code & 0x0F) << 4;
    const int segment = (code & 0x70) >> 4;
    if (segment == 0)
        value += 8;
    else
        value = (value + 0x108) << (segment - 1);
    return static_cast<std::int16_t>((code & 0x80) ? value : -value);
}

std::uint8_t LinearToALaw(std::int16_t sample)
{
    int value = sample >> 3; // 13 significant bits
    int mask = 0xD5; // sign bit set, even bits inverted
    if (value < 0) {
        mask = 0x55;
        value = -value - 1;
    }
    int segment = 0;
    for (int bound = 0x1F; segment < 8 && value > bound; bound = (bound << 1) | 1)
        ++segment;
    if (segment >= 8)
        return static_cast<std::uint8_t>(0x7F ^ mask);
    const int shift = segment < 2 ? 1 : segment;
    const int code = (segment << 4) | ((value >> shift) & 0x0F);
    return static_cast<std::uint8_t>(code ^ mask);
}

} // namespace qor
