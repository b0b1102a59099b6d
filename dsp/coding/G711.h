// ITU-T G.711 A-law and mu-law coding of 16-bit linear samples, as the ITU-T G.191
// reference software computes it (A-law 0xD5 expands to 8, mu-law 0xFF to 0).
#pragma once

#include <cstdint>

namespace qor {

std::uint8_t LinearToALaw(std::int16_t sample);
std::int16_t ALawToLinear(std::uint8_t code);
std::uint8_t LinearToMuLaw(std::int16_t sample);
std::int16_t MuLawToLinear(std::uint8_t code);

} // namespace qor
