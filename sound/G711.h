// G.711 A-law companding between 16-bit samples and 8-bit codes.
#pragma once

#include <cstdint>

namespace qor {

std::int16_t ALawToLinear(std::uint8_t code);
std::uint8_t LinearToALaw(std::int16_t sample);

} // namespace qor
