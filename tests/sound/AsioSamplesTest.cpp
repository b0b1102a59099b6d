/*
 * Checks the conversions between the driver's 32-bit integer samples, floats and interleaved
 * blocks of 16 or 32 bits. Float conversion is compared with a table of rounding and saturation
 * cases, the way back with exact powers of two. The block conversions run for each channel of one
 * to three, in both directions, and look at the neighbouring channels as well. Output buffers are
 * filled beforehand with values that no case expects, so a sample left unwritten shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "sound/devices/AsioSamples.h"

namespace qor {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// x × 2^31, rounded half away from zero, saturating; expected values worked by hand.
struct SToInt {
    float x;
    std::int32_t expected;
};
const SToInt kToInt[] = {
    { 0.0f, 0 },
    { 0.5f, 1 << 30 },
    { -0.5f, -(1 << 30) },
    { 1.0f, kMax },
    { -1.0f, kMin },
    { 2.0f, kMax },
    { -3.0f, kMin },
    { std::numeric_limits<float>::infinity(), kMax },
    { -std::numeric_limits<float>::infinity(), kMin },
    { std::numeric_limits<float>::quiet_NaN(), 0 },
    { std::ldexp(1.0f, -32), 1 }, // 0.5 rounds away from zero
    { -std::ldexp(1.0f, -32), -1 },
    { std::ldexp(1.0f, -33), 0 }, // 0.25
    { 3 * std::ldexp(1.0f, -33), 1 }, // 0.75
    { std::ldexp(0.5f - std::ldexp(1.0f, -25), -31), 0 }, // just below 0.5: a float sum would round up
    { 1.5f * std::ldexp(1.0f, -31), 2 },
    { -2.5f * std::ldexp(1.0f, -31), -3 },
    { 1.0f - std::ldexp(1.0f, -24), 2147483520 }, // 2^31 − 2^7
    { -0.25f, -(1 << 29) },
};

TEST(AsioSamplesTest, FloatToInt32RoundsAndSaturates)
{
    constexpr std::size_t n = std::size(kToInt);
    std::vector<float> from;
    for (const SToInt& c : kToInt)
        from.push_back(c.x);
    // The whole table in one call (vector loop and its tail) and each case on its own.
    std::vector<std::int32_t> to(n, 12345);
    // Position in the array can decide which code path converts a value, so a result that is right
    // here but wrong alone, or the reverse, points at one of the two paths.
    AsioFloatToInt32(from.data(), to.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(to[i], kToInt[i].expected) << "case " << i;
        std::int32_t one = 12345;
        AsioFloatToInt32(&from[i], &one, 1);
        EXPECT_EQ(one, kToInt[i].expected) << "case " << i;
    }
}

TEST(AsioSamplesTest, Int32ToFloatScalesByTwoToTheMinus31)
{
    // A float holds 24 significant bits, so two inputs are rounded: kMax becomes 2^31 and gives
    // exactly 1.0, and 2^24 + 1 becomes 2^24, which scaled by 2^-31 gives 2^-7.
    const std::int32_t from[] = { 1 << 30, kMin, kMax, 1, -3, (1 << 24) + 1, 0 };
    const float expected[] = { 0.5f, -1.0f, 1.0f, std::ldexp(1.0f, -31), -3 * std::ldexp(1.0f, -31),
        std::ldexp(1.0f, -7), 0.0f };
    float to[std::size(from)] {};
    AsioInt32ToFloat(from, to, std::size(from));
    for (std::size_t i = 0; i < std::size(from); ++i)
        EXPECT_EQ(to[i], expected[i]) << "case " << i;
}

// One channel of blocks of 1, 2 and 3 channels, over an odd number of frames; the other
// channels of the block stay as they were.
TEST(AsioSamplesTest, BlockChannelsToAndFromDriverSamples)
{
    // Eleven frames with both 16-bit limits; times 65536 even these fit into 32 bits, -32768
    // giving exactly the lowest value.
    const std::int16_t samples[] = { 0, 1, -1, 32767, -32768, 1000, -1000, 12345, -12345, 2, -2 };
    constexpr std::size_t n = std::size(samples);
    constexpr std::int16_t kOther = 0x5A5A;
    for (std::size_t stride = 1; stride <= 3; ++stride)
        for (std::size_t channel = 0; channel < stride; ++channel) {
            std::vector<std::int16_t> block16(n * stride, kOther);
            std::vector<std::int32_t> block32(n * stride, kOther);
            for (std::size_t f = 0; f < n; ++f) {
                block16[f * stride + channel] = samples[f];
                // The low half is 7 rather than 0, so that a conversion which kept only the upper
                // 16 bits would be noticed.
                block32[f * stride + channel] = samples[f] * 65536 + 7;
            }
            std::vector<std::int32_t> driver(n, -7);
            AsioBlock16ToInt32(block16.data(), stride, channel, driver.data(), n);
            for (std::size_t f = 0; f < n; ++f)
                EXPECT_EQ(driver[f], samples[f] * 65536) << stride << "/" << channel << " frame " << f;
            // Here the pointer is already moved to the channel, while the 16-bit call above takes
            // the block's start and the channel number.
            AsioBlock32ToInt32(block32.data() + channel, stride, driver.data(), n);
            for (std::size_t f = 0; f < n; ++f)
                EXPECT_EQ(driver[f], samples[f] * 65536 + 7) << stride << "/" << channel << " frame " << f;

            // Back: 16-bit block samples are the high halves (the low bytes are dropped).
            for (std::size_t f = 0; f < n; ++f)
                driver[f] = samples[f] * 65536 + (f % 2 ? 65535 : 0);
            std::vector<std::int16_t> back16(n * stride, kOther);
            std::vector<std::int32_t> back32(n * stride, kOther);
            // Odd frames carry the largest low half, to tell dropping from rounding: frame 1 is
            // 65536 + 65535 = 131071, whose high half is 1, whereas rounding would give 2. Frame 3
            // reaches the highest 32-bit value and must still give 32767.
            AsioInt32ToBlock16(driver.data(), back16.data() + channel, stride, n);
            AsioInt32ToBlock32(driver.data(), back32.data() + channel, stride, n);
            for (std::size_t f = 0; f < n; ++f)
                for (std::size_t c = 0; c < stride; ++c) {
                    // Visits every sample of the block, so a write to a wrong channel is caught as
                    // well as a wrong value.
                    const std::size_t at = f * stride + c;
                    EXPECT_EQ(back16[at], c == channel ? samples[f] : kOther)
                        << stride << "/" << channel << " at " << at;
                    EXPECT_EQ(back32[at], c == channel ? driver[f] : kOther)
                        << stride << "/" << channel << " at " << at;
                }
        }
}

} // namespace
} // namespace qor
