#include "sound/devices/AsioSamples.h"

#include <cmath>
#include <cstring>

namespace qor {

namespace {

constexpr float kFullScale = 2147483648.0f; // 2^31

// Magnitude |x| × 2^31 is exact in float (a power-of-two scale); it is rounded by its
// truncation and its fraction, both exact below 2^31, so that no sum rounds twice. Values at
// or past full scale (and infinities) saturate; NaN is 0.
inline std::int32_t FloatToInt32(float x)
{
    float v = x * kFullScale;
    v = v == v ? v : 0.0f;
    const bool negative = v < 0.0f;
    const float a = std::fabs(v);
    const bool big = !(a < kFullScale);
    const float held = big ? 0.0f : a;
    std::int32_t t = static_cast<std::int32_t>(held);
    t += (held - static_cast<float>(t)) >= 0.5f ? 1 : 0;
    std::uint32_t magnitude = big ? 0x80000000u : static_cast<std::uint32_t>(t);
    // +2^31 does not exist: the positive side stops one below.
    magnitude -= (!negative && magnitude == 0x80000000u) ? 1u : 0u;
    return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
}

// The block loops for a stride known at compile time (mono and stereo blocks), so that the
// strided loads and stores vectorise as shuffles; other strides take the general loop.
template <std::size_t S, typename F> inline void ForStride(std::size_t stride, F&& loop)
{
    if (stride == S)
        loop(std::integral_constant<std::size_t, S> {});
    else if constexpr (S > 1)
        ForStride<S - 1>(stride, loop);
    else
        loop(stride);
}

} // namespace

void AsioFloatToInt32(const float* from, std::int32_t* to, std::size_t n)
{
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i)
        to[i] = FloatToInt32(from[i]);
}

void AsioInt32ToFloat(const std::int32_t* from, float* to, std::size_t n)
{
    constexpr float kScale = 1.0f / kFullScale;
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i)
        to[i] = static_cast<float>(from[i]) * kScale;
}

void AsioInt32ToBlock32(const std::int32_t* driver, std::int32_t* block, std::size_t stride, std::size_t n)
{
    ForStride<2>(stride, [&](auto s) {
#pragma omp simd
        for (std::size_t f = 0; f < n; ++f)
            block[f * s] = driver[f];
    });
}

void AsioInt32ToBlock16(const std::int32_t* driver, std::int16_t* block, std::size_t stride, std::size_t n)
{
    ForStride<2>(stride, [&](auto s) {
#pragma omp simd
        for (std::size_t f = 0; f < n; ++f)
            block[f * s] = static_cast<std::int16_t>(driver[f] >> 16);
    });
}

void AsioBlock32ToInt32(const std::int32_t* block, std::size_t stride, std::int32_t* driver, std::size_t n)
{
    ForStride<2>(stride, [&](auto s) {
#pragma omp simd
        for (std::size_t f = 0; f < n; ++f)
            driver[f] = block[f * s];
    });
}

void AsioBlock16ToInt32(
    const std::int16_t* frames, std::size_t stride, std::size_t channel, std::int32_t* driver, std::size_t n)
{
    if (stride == 2) {
        // A stereo frame read as one little-endian 32-bit word holds the first channel in its
        // low half and the second in its high half: a shift or a mask moves either into place.
        const auto* words = reinterpret_cast<const std::uint8_t*>(frames);
        const std::uint32_t mask = channel == 0 ? 0xFFFFu : 0xFFFF0000u;
        const unsigned shift = channel == 0 ? 16 : 0;
#pragma omp simd
        for (std::size_t f = 0; f < n; ++f) {
            std::uint32_t w;
            std::memcpy(&w, words + 4 * f, sizeof w);
            driver[f] = static_cast<std::int32_t>((w & mask) << shift);
        }
        return;
    }
    const std::int16_t* block = frames + channel;
    ForStride<1>(stride, [&](auto s) {
#pragma omp simd
        for (std::size_t f = 0; f < n; ++f)
            driver[f] = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(static_cast<std::uint16_t>(block[f * s])) << 16);
    });
}

} // namespace qor
