// The sample loops of the driver host's process callback: JACK's float samples to and from
// the shim's 32-bit integers (full scale 2^31), and one channel of an interleaved block of
// 16- or 32-bit samples to and from a driver buffer. Each runs once per channel and period on
// the server's thread; they are branch-free so that they vectorise, and never allocate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// x × 2^31 rounded half away from zero, saturating to the int32 range; NaN is silence.
void AsioFloatToInt32(const float* from, std::int32_t* to, std::size_t n);
// x / 2^31: exact up to the float's rounding of the integer.
void AsioInt32ToFloat(const std::int32_t* from, float* to, std::size_t n);

// The driver samples of one channel into channel samples of a block whose frames hold
// stride samples: 32-bit samples as they are, 16-bit ones as their high halves.
void AsioInt32ToBlock32(const std::int32_t* driver, std::int32_t* block, std::size_t stride, std::size_t n);
void AsioInt32ToBlock16(const std::int32_t* driver, std::int16_t* block, std::size_t stride, std::size_t n);
// The other way: 16-bit block samples fill the high halves of the driver samples; frames is
// the block's first frame, channel the block channel (below stride).
void AsioBlock32ToInt32(const std::int32_t* block, std::size_t stride, std::int32_t* driver, std::size_t n);
void AsioBlock16ToInt32(
    const std::int16_t* frames, std::size_t stride, std::size_t channel, std::int32_t* driver, std::size_t n);

} // namespace qor
