/*
 * Checks the conversion between the sample kinds and the small helpers around it: kind names and
 * channel sets. Single samples are built as little-endian bytes, sent through ConvertSamples and
 * compared byte for byte with results worked out by hand. Longer blocks then cover runs of
 * adjacent samples, and a further test the offsets and strides of interleaved frames.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound/files/SampleKinds.h"

namespace qor {
namespace {

// One sample of any kind as its little-endian bytes.
std::vector<std::uint8_t> Bytes(int kind, std::int64_t value)
{
    // The low four bits of a kind are its bytes per sample, so a plain width such as 2 serves as a
    // kind here as well.
    std::vector<std::uint8_t> b(static_cast<std::size_t>(kind & 0xF));
    // The value is shifted as an unsigned number, which keeps the two's complement bytes of
    // negatives: -2 in two bytes is FE FF.
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    return b;
}

std::vector<std::uint8_t> FloatBytes(float x)
{
    return Bytes(SAMPLE_FLOAT, std::bit_cast<std::uint32_t>(x));
}

std::vector<std::uint8_t> Convert(int from, const std::vector<std::uint8_t>& in, int to, float gain = 1.0f)
{
    // Filled with 0xEE so that a byte the conversion leaves unwritten is noticed.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(to & 0xF), 0xEE);
    // After each pointer come the offset and the stride, both in samples; then the count, 1, and
    // the gain.
    ConvertSamples(from, in.data(), 0, 1, to, out.data(), 0, 1, 1, gain);
    return out;
}

struct Case {
    int from;
    std::vector<std::uint8_t> in;
    int to;
    std::vector<std::uint8_t> out;
    float gain;
};

TEST(SampleKindsTest, EveryPairConvertsAsTheClosedFormsSay)
{
    // Integer kinds are matched at their top bits, and PCM8 is offset by 128. PCM8 200 is 72 and
    // becomes the top byte of a PCM24 sample; PCM24 0x923456 keeps 0x92, and 0x92 + 0x80 leaves
    // 0x12 in a byte. Narrowing drops the low bits: PCM16 -2 has the top byte 0xFF, which is -1,
    // and gives 127. With a gain other than 1 the limit is 0.999 × 32768 = 32735.2, hence 32735;
    // the last row's gain, the next float above 1, already falls under that rule.
    const Case cases[] = {
        { SAMPLE_PCM8, Bytes(1, 0), SAMPLE_PCM16, Bytes(2, -32768), 1.0f },
        { SAMPLE_PCM8, Bytes(1, 0), SAMPLE_FLOAT, FloatBytes(-1.0f), 1.0f },
        { SAMPLE_PCM8, Bytes(1, 255), SAMPLE_FLOAT, FloatBytes(0.9921875f), 1.0f },
        { SAMPLE_PCM8, Bytes(1, 200), SAMPLE_PCM24, { 0, 0, 72 }, 1.0f },
        { SAMPLE_PCM8, Bytes(1, 1), SAMPLE_PCM32, Bytes(4, -127LL * (1 << 24)), 1.0f },
        { SAMPLE_PCM16, Bytes(2, -2), SAMPLE_PCM8, Bytes(1, 127), 1.0f },
        { SAMPLE_PCM16, Bytes(2, 0x1234), SAMPLE_PCM24, { 0, 0x34, 0x12 }, 1.0f },
        { SAMPLE_PCM16, Bytes(2, -1), SAMPLE_PCM32, Bytes(4, -65536), 1.0f },
        { SAMPLE_PCM16, Bytes(2, -16384), SAMPLE_FLOAT, FloatBytes(-0.5f), 1.0f },
        { SAMPLE_PCM24, { 0x56, 0x34, 0x92 }, SAMPLE_PCM8, Bytes(1, 0x12), 1.0f },
        { SAMPLE_PCM24, { 0x56, 0x34, 0x92 }, SAMPLE_PCM16, Bytes(2, static_cast<std::int16_t>(0x9234)),
            1.0f },
        { SAMPLE_PCM24, { 0x56, 0x34, 0x92 }, SAMPLE_PCM32, Bytes(4, 0x92345600LL), 1.0f },
        { SAMPLE_PCM24, { 0xFF, 0xFF, 0xFF }, SAMPLE_FLOAT, FloatBytes(-1.0f / 8388608.0f), 1.0f },
        { SAMPLE_PCM32, Bytes(4, 0x7FFFFFFF), SAMPLE_FLOAT, FloatBytes(1.0f - 1.0f / 8388608.0f), 1.0f },
        { SAMPLE_PCM32, Bytes(4, 0x12345678), SAMPLE_PCM24, { 0x56, 0x34, 0x12 }, 1.0f },
        { SAMPLE_PCM32, Bytes(4, 0x12345678), SAMPLE_PCM16, Bytes(2, 0x1234), 1.0f },
        { SAMPLE_PCM32, Bytes(4, 0x12345678), SAMPLE_PCM8, Bytes(1, 0x92), 1.0f },
        { SAMPLE_FLOAT, FloatBytes(1.0f), SAMPLE_PCM16, Bytes(2, 32767), 1.0f },
        { SAMPLE_FLOAT, FloatBytes(1.0f), SAMPLE_PCM8, Bytes(1, 255), 1.0f },
        { SAMPLE_FLOAT, FloatBytes(1.0f), SAMPLE_PCM24, { 0xFF, 0xFF, 0x7F }, 1.0f },
        { SAMPLE_FLOAT, FloatBytes(1.0f), SAMPLE_PCM32, Bytes(4, 0x7FFFFF00), 1.0f },
        { SAMPLE_FLOAT, FloatBytes(-1.0f), SAMPLE_PCM16, Bytes(2, -32768), 1.0f },
        { SAMPLE_FLOAT, FloatBytes(-1.0f), SAMPLE_PCM8, Bytes(1, 0), 1.0f },
        { SAMPLE_FLOAT, FloatBytes(-2.0f), SAMPLE_PCM24, { 0, 0, 0x80 }, 1.0f },
        { SAMPLE_FLOAT, FloatBytes(-2.0f), SAMPLE_PCM32, Bytes(4, 0x80000000LL), 1.0f },
        { SAMPLE_FLOAT, FloatBytes(-0.7f), SAMPLE_PCM16, Bytes(2, -22937), 1.0f }, // trunc(-22937.6)
        { SAMPLE_FLOAT, FloatBytes(std::bit_cast<float>(0x7FC00000u)), SAMPLE_PCM16, Bytes(2, 0),
            1.0f }, // NaN
        // Any other gain goes through single precision and limits integer targets to ±0.999.
        { SAMPLE_PCM16, Bytes(2, 32767), SAMPLE_PCM16, Bytes(2, 32735), 2.0f },
        { SAMPLE_PCM16, Bytes(2, 32767), SAMPLE_FLOAT, FloatBytes(1.99993896484375f), 2.0f },
        { SAMPLE_PCM16, Bytes(2, 1000), SAMPLE_PCM16, Bytes(2, 500), 0.5f },
        { SAMPLE_PCM16, Bytes(2, 32767), SAMPLE_PCM16, Bytes(2, 32735), std::bit_cast<float>(0x3F800001u) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Convert(c.from, c.in, c.to, c.gain), c.out)
            << GetSampleKindName(c.from) << " -> " << GetSampleKindName(c.to) << " gain " << c.gain;
    }
}

// Blocks long enough for the vector loops of contiguous samples, with a ragged end: every
// integer kind to FLOAT is its value over its full scale, exactly.
TEST(SampleKindsTest, ContiguousBlocksToFloatAreValueOverFullScale)
{
    struct SKind {
        int kind;
        double fullScale;
        std::int64_t first, step; // the samples' signed values
    };
    // The steps are chosen so that the 37 samples span nearly the full range without leaving it:
    // PCM8 ends at -128 + 36 × 7 = 124, PCM16 at -32768 + 36 × 1771 = 30988.
    const SKind kinds[] = {
        { SAMPLE_PCM8, 128.0, -128, 7 },
        { SAMPLE_PCM16, 32768.0, -32768, 1771 },
        { SAMPLE_PCM24, 8388608.0, -8388608, 453389 },
        { SAMPLE_PCM32, 2147483648.0, -2147483648LL, 116080197 },
    };
    // An odd count, so that loops taking 4, 8 or 16 samples at a time leave a remainder to be
    // handled.
    constexpr int kCount = 37;
    for (const SKind& k : kinds) {
        const int bytes = k.kind & 0xF;
        std::vector<std::uint8_t> in;
        std::vector<double> expected;
        for (int i = 0; i < kCount; ++i) {
            const std::int64_t v = k.first + k.step * i;
            // PCM8 is stored offset by 128; PCM32 keeps 24 bits in a float.
            const auto b = Bytes(k.kind, k.kind == SAMPLE_PCM8 ? v + 128 : v);
            in.insert(in.end(), b.begin(), b.end());
            // The shift rounds down, also for negatives: -1 would become -256. Rounding to the
            // nearest float would give other values for some samples. The result fits a float's 24
            // bits, so the comparison below can be exact.
            const std::int64_t kept = k.kind == SAMPLE_PCM32 ? (v >> 8) * 256 : v;
            expected.push_back(static_cast<double>(kept) / k.fullScale);
        }
        // The value 99 lies outside the range of converted samples, so one that was skipped stands
        // out.
        std::vector<float> out(kCount, 99.0f);
        ConvertSamples(k.kind, in.data(), 0, 1, SAMPLE_FLOAT, out.data(), 0, 1, kCount, 1.0f);
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(
                static_cast<double>(out[static_cast<std::size_t>(i)]), expected[static_cast<std::size_t>(i)])
                << GetSampleKindName(k.kind) << " sample " << i << " of " << bytes << "-byte samples";
    }
}

TEST(SampleKindsTest, OffsetsAndStridesCountSamplesOfEachSide)
{
    // Channel 1 of two-channel PCM24 frames into channel 0 of three-channel PCM16 frames.
    const std::uint8_t src[] = { 1, 2, 3, 0, 0x10, 0x20, 4, 5, 6, 0, 0x30, 0x40 };
    std::int16_t dst[6] = {};
    // Source offset 1 skips one 3-byte sample, and stride 2 steps over a whole frame. The first
    // sample taken is 00 10 20, that is 0x201000, whose upper 16 bits are 0x2010. Target stride 3
    // puts the results at indexes 0 and 3.
    ConvertSamples(SAMPLE_PCM24, src, 1, 2, SAMPLE_PCM16, dst, 0, 3, 2, 1.0f);
    EXPECT_EQ(dst[0], 0x2010);
    EXPECT_EQ(dst[3], 0x4030);
    EXPECT_EQ(dst[1], 0);
    // An unknown kind converts nothing.
    ConvertSamples(7, src, 0, 1, SAMPLE_PCM16, dst, 0, 1, 2, 1.0f);
    EXPECT_EQ(dst[0], 0x2010);
}

TEST(SampleKindsTest, KindNames)
{
    // Case does not matter in a name, but the width does: a bare PCM names no kind and gives 0.
    EXPECT_EQ(ParseSampleKindName(L"float"), SAMPLE_FLOAT);
    EXPECT_EQ(ParseSampleKindName(L"Pcm24"), SAMPLE_PCM24);
    EXPECT_EQ(ParseSampleKindName(L"PCM"), 0);
    EXPECT_STREQ(GetSampleKindName(SAMPLE_PCM8), L"PCM8");
    EXPECT_EQ(GetSampleKindName(5), nullptr);
}

TEST(SampleKindsTest, ChannelSets)
{
    CChannelSet set;
    EXPECT_FALSE(set.IsSelected(0));
    // Channel 128 is the highest a set can hold; 129 is refused and leaves the set as it was.
    EXPECT_TRUE(set.Select(128));
    EXPECT_FALSE(set.Select(129));
    EXPECT_TRUE(set.IsSelected(128));
    EXPECT_FALSE(set.IsSelected(129));
    int cursor = 0;
    // The search begins after the cursor. A limit of 0 does not stop it from finding channel 128.
    EXPECT_TRUE(set.NextSelected(cursor, 0));
    EXPECT_EQ(cursor, 128);

    CChannelSet odd;
    odd.Select(1);
    odd.Select(3);
    cursor = -1;
    EXPECT_TRUE(odd.NextSelected(cursor, 2));
    EXPECT_EQ(cursor, 1);
    // The next selected channel is 3, above the limit of 2: the answer is false, yet the cursor
    // has moved to 3. Callers must therefore go by the result and not by the cursor.
    EXPECT_FALSE(odd.NextSelected(cursor, 2));
    EXPECT_EQ(cursor, 3);
    EXPECT_FALSE(odd.NextSelected(cursor, 129));
    // Channels above the given count are left out: of 1 and 3, only 1 lies within two channels.
    EXPECT_EQ(odd.CountSelected(2), 1);
    EXPECT_EQ(odd.CountSelected(4), 2);

    CChannelSet all;
    // Selecting 0 stands for selecting all channels, and IsSelected(0) then tells whether that was
    // done. The count asked for is what limits CountSelected in this state.
    all.Select(0);
    EXPECT_TRUE(all.IsSelected(0));
    EXPECT_TRUE(all.IsSelected(77));
    EXPECT_EQ(all.CountSelected(6), 6);
}

} // namespace
} // namespace qor
