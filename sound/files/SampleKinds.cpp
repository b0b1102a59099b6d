/*
 * Converts samples between five storage kinds, and keeps sets of channel numbers. ConvertSamples
 * turns kind codes into indexes of kPairs, a table with one instantiated routine for each source
 * and target pair, and turns sample offsets and strides into bytes. At a gain of 1.0 one table
 * call does the work; otherwise blocks pass through a float buffer with two calls and a scaling
 * step between them. Integer pairs meet in a left-aligned 32-bit value, so five loaders and
 * storers serve all combinations.
 */
#include "sound/files/SampleKinds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/number/TargetClones.h"
#include "base/text/NamedValues.h"

namespace qor {

namespace {

constexpr SNamedValue kSampleKinds[] = {
    { SAMPLE_PCM8, L"PCM8" },
    { SAMPLE_PCM16, L"PCM16" },
    { SAMPLE_PCM24, L"PCM24" },
    { SAMPLE_PCM32, L"PCM32" },
    { SAMPLE_FLOAT, L"FLOAT" },
};

// ---- One sample of each kind ---------------------------------------------------------------
// Integer kinds meet as a left-aligned 32-bit value: PCM8 (u - 128) << 24, PCM16 s << 16,
// PCM24 v << 8, PCM32 v. Taking the top bits of it is each pair's shift conversion.

template <int Kind> std::int32_t LoadInt(const std::uint8_t* p)
{
    if constexpr (Kind == SAMPLE_PCM8) {
        // PCM8 is unsigned with silence at 128, and flipping the top bit makes it two's
        // complement: 128 gives 0, 255 gives 0x7F000000 and 0 gives 0x80000000, the most negative
        // value.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0] ^ 0x80u) << 24);
    } else if constexpr (Kind == SAMPLE_PCM16) {
        std::int16_t s;
        std::memcpy(&s, p, 2);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(s)) << 16);
    } else if constexpr (Kind == SAMPLE_PCM24) {
        // The three little-endian bytes fill the upper part of the word, which puts their sign bit
        // in bit 31. FF FF FF becomes 0xFFFFFF00, which is -1 shifted left by 8.
        return static_cast<std::int32_t>(
            (std::uint32_t(p[0]) << 8) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 24));
    } else {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <int Kind> void StoreInt(std::uint8_t* p, std::int32_t v)
{
    // Narrowing cuts off the low bits without rounding, so it goes downwards: PCM16 -1 is
    // 0xFFFF0000, its top byte 0xFF, and it is stored as PCM8 127, not as 128.
    const auto u = static_cast<std::uint32_t>(v);
    if constexpr (Kind == SAMPLE_PCM8) {
        p[0] = static_cast<std::uint8_t>((u >> 24) ^ 0x80u);
    } else if constexpr (Kind == SAMPLE_PCM16) {
        const auto s = static_cast<std::uint16_t>(u >> 16);
        std::memcpy(p, &s, 2);
    } else if constexpr (Kind == SAMPLE_PCM24) {
        p[0] = static_cast<std::uint8_t>(u >> 8);
        p[1] = static_cast<std::uint8_t>(u >> 16);
        p[2] = static_cast<std::uint8_t>(u >> 24);
    } else {
        std::memcpy(p, &v, 4);
    }
}

float LoadFloat(const std::uint8_t* p)
{
    float x;
    std::memcpy(&x, p, 4);
    return x;
}

// Truncates x * scale toward zero; NaN counts as silence.
inline std::int64_t TruncScaled(float x, float scale)
{
    const float y = x * scale;
    // NaN is the one value that differs from itself. It has to be caught before the cast, whose
    // result would be undefined.
    if (!(y == y))
        return 0;
    // Infinities and huge products would not fit the integer cast either. The substitutes lie far
    // outside the range of the target kinds, so the caller's own limits still take effect.
    if (y >= 4.0e9f)
        return 4000000000LL;
    if (y <= -4.0e9f)
        return -4000000000LL;
    return static_cast<std::int64_t>(y);
}

template <int Kind> void StoreFloat(std::uint8_t* p, float x)
{
    if constexpr (Kind == SAMPLE_PCM8) {
        // 0.0 is stored as 128, -1.0 as 0, and 1.0 scales to 128, one step too high, and is stored
        // as 255.
        const std::int64_t t = TruncScaled(x, 128.0f);
        p[0] = t > 127 ? 255 : t < -128 ? 0 : static_cast<std::uint8_t>(t + 128);
    } else if constexpr (Kind == SAMPLE_PCM16) {
        const auto s
            = static_cast<std::int16_t>(std::clamp<std::int64_t>(TruncScaled(x, 32768.0f), -32768, 32767));
        std::memcpy(p, &s, 2);
    } else if constexpr (Kind == SAMPLE_PCM24 || Kind == SAMPLE_PCM32) {
        // PCM32 gets 24 significant bits like PCM24, and the factor 256 left-aligns them for
        // StoreInt. 0.5 gives 4194304 and then 0x40000000; 1.0 exceeds 8388607 and becomes
        // 0x7FFFFF00.
        const std::int64_t t = TruncScaled(x, 8388608.0f);
        const std::int32_t v = t > 8388607 ? 0x7FFFFF00
            : t < -8388608                 ? std::int32_t(0x80000000u)
                                           : static_cast<std::int32_t>(t * 256);
        StoreInt<Kind>(p, v);
    } else {
        std::memcpy(p, &x, 4);
    }
}

constexpr int BytesOf(int kind)
{
    // The low four bits of a code are its byte count: SAMPLE_FLOAT is 20, or 0x14, which gives 4.
    // Unknown codes give a number too, so callers check KindIndex first.
    return kind & 0xF;
}

template <int From, int To>
void ConvertStrided(
    const std::uint8_t* src, std::int64_t srcStep, std::uint8_t* dst, std::int64_t dstStep, std::int64_t n)
{
    if constexpr (From == To) {
        for (std::int64_t i = 0; i < n; ++i)
            std::memcpy(dst + i * dstStep, src + i * srcStep, BytesOf(From));
    } else if constexpr (From == SAMPLE_FLOAT) {
        for (std::int64_t i = 0; i < n; ++i)
            StoreFloat<To>(dst + i * dstStep, LoadFloat(src + i * srcStep));
    } else if constexpr (To == SAMPLE_FLOAT) {
        // (v >> 8) * 2^-23: exact for every integer kind, and PCM32 drops its low 8 bits.
        constexpr float kScale = 1.0f / 8388608.0f;
        for (std::int64_t i = 0; i < n; ++i) {
            // For example PCM16 16384 loads as 0x40000000, shifts to 4194304 and scales to exactly
            // 0.5. Larger integers than 24 bits would be rounded by the float.
            const float x = static_cast<float>(LoadInt<From>(src + i * srcStep) >> 8) * kScale;
            std::memcpy(dst + i * dstStep, &x, 4);
        }
    } else {
        for (std::int64_t i = 0; i < n; ++i)
            StoreInt<To>(dst + i * dstStep, LoadInt<From>(src + i * srcStep));
    }
}

// Contiguous 16-bit samples to floats, s * 2^-15 (the same value as the integer kinds' shift
// conversion, exactly): what reading the commonest sound files takes, built for the widest
// vector units at hand.
QOR_VECTOR_CLONES void Pcm16ToFloat(const std::uint8_t* src, std::uint8_t* dst, std::int64_t n)
{
    constexpr float kScale = 1.0f / 32768.0f;
#pragma omp simd
    for (std::int64_t i = 0; i < n; ++i) {
        std::int16_t v;
        std::memcpy(&v, src + i * 2, 2);
        const float x = static_cast<float>(v) * kScale;
        std::memcpy(dst + i * 4, &x, 4);
    }
}

template <int From, int To>
void ConvertPair(
    const std::uint8_t* src, std::int64_t srcStep, std::uint8_t* dst, std::int64_t dstStep, std::int64_t n)
{
    constexpr std::int64_t kFromBytes = BytesOf(From);
    constexpr std::int64_t kToBytes = BytesOf(To);
    if (srcStep == kFromBytes && dstStep == kToBytes) {
        // Contiguous samples: constant steps let the compiler vectorise the loop.
        if constexpr (From == To) {
            // Unlike the strided copy, memmove allows source and target to overlap.
            std::memmove(dst, src, static_cast<std::size_t>(n * kFromBytes));
        } else if constexpr (From == SAMPLE_PCM16 && To == SAMPLE_FLOAT) {
            Pcm16ToFloat(src, dst, n);
        } else if constexpr (To == SAMPLE_FLOAT) {
            // What every reader of sound files asks for; as ConvertStrided, sample by sample.
            constexpr float kScale = 1.0f / 8388608.0f;
#pragma omp simd
            for (std::int64_t i = 0; i < n; ++i) {
                const float x = static_cast<float>(LoadInt<From>(src + i * kFromBytes) >> 8) * kScale;
                std::memcpy(dst + i * kToBytes, &x, 4);
            }
        } else {
            ConvertStrided<From, To>(src, kFromBytes, dst, kToBytes, n);
        }
        return;
    }
    ConvertStrided<From, To>(src, srcStep, dst, dstStep, n);
}

using PairFunction = void (*)(const std::uint8_t*, std::int64_t, std::uint8_t*, std::int64_t, std::int64_t);

// KindIndex returns positions in this list, and they index both dimensions of kPairs. The order
// here, in RowOf and in the rows of kPairs must stay the same, or samples go through the wrong
// pair's routine.
constexpr int kKindCodes[] = { SAMPLE_PCM8, SAMPLE_PCM16, SAMPLE_PCM24, SAMPLE_PCM32, SAMPLE_FLOAT };

template <int From> constexpr std::array<PairFunction, 5> RowOf()
{
    return { &ConvertPair<From, SAMPLE_PCM8>, &ConvertPair<From, SAMPLE_PCM16>,
        &ConvertPair<From, SAMPLE_PCM24>, &ConvertPair<From, SAMPLE_PCM32>,
        &ConvertPair<From, SAMPLE_FLOAT> };
}

constexpr std::array<std::array<PairFunction, 5>, 5> kPairs = { RowOf<SAMPLE_PCM8>(), RowOf<SAMPLE_PCM16>(),
    RowOf<SAMPLE_PCM24>(), RowOf<SAMPLE_PCM32>(), RowOf<SAMPLE_FLOAT>() };

int KindIndex(int kind)
{
    for (int i = 0; i < 5; ++i) {
        if (kKindCodes[i] == kind)
            return i;
    }
    return -1;
}

// Applied when a gain other than 1.0 meets an integer target; for PCM16 the largest result is then
// 32735, not 32767.
constexpr float kLimit = 0.999f;

} // namespace

int ParseSampleKindName(std::wstring_view name)
{
    return FindValueOfName(kSampleKinds, name).value_or(0);
}

const wchar_t* GetSampleKindName(int kind)
{
    return FindNameOfValue(kSampleKinds, kind);
}

int GetSampleBytes(int kind)
{
    return KindIndex(kind) >= 0 ? BytesOf(kind) : 0;
}

void ConvertSamples(int srcKind, const void* src, std::int64_t srcOffset, std::int64_t srcStride, int dstKind,
    void* dst, std::int64_t dstOffset, std::int64_t dstStride, std::int64_t n, float gain)
{
    const int from = KindIndex(srcKind);
    const int to = KindIndex(dstKind);
    // Nothing is reported to the caller here: the target simply stays as it was.
    if (from < 0 || to < 0 || n <= 0)
        return;
    const std::int64_t srcBytes = BytesOf(srcKind);
    const std::int64_t dstBytes = BytesOf(dstKind);
    const auto* s = static_cast<const std::uint8_t*>(src) + srcOffset * srcBytes;
    auto* d = static_cast<std::uint8_t*>(dst) + dstOffset * dstBytes;
    // The bit patterns must match exactly. Integer samples then keep all the bits the target can
    // hold, where the float route would cost PCM32 its low 8 bits.
    if (std::bit_cast<std::uint32_t>(gain) == std::bit_cast<std::uint32_t>(1.0f)) {
        kPairs[from][to](s, srcStride * srcBytes, d, dstStride * dstBytes, n);
        return;
    }
    // Through single precision in blocks: convert, scale, limit, convert back.
    constexpr std::int64_t kBlock = 1024;
    float block[kBlock];
    auto* blockBytes = reinterpret_cast<std::uint8_t*>(block);
    const int floatIndex = KindIndex(SAMPLE_FLOAT);
    // Float targets may keep values beyond 1.0, so they are scaled without a limit.
    const bool limit = dstKind != SAMPLE_FLOAT;
    // 2500 samples go in blocks of 1024, 1024 and 452; both sides advance by done times their own
    // stride in bytes.
    for (std::int64_t done = 0; done < n; done += kBlock) {
        const std::int64_t m = std::min(kBlock, n - done);
        kPairs[from][floatIndex](s + done * srcStride * srcBytes, srcStride * srcBytes, blockBytes, 4, m);
        for (std::int64_t i = 0; i < m; ++i) {
            float x = block[i] * gain;
            if (limit)
                x = x < -kLimit ? -kLimit : x > kLimit ? kLimit : x;
            block[i] = x;
        }
        kPairs[floatIndex][to](blockBytes, 4, d + done * dstStride * dstBytes, dstStride * dstBytes, m);
    }
}

// ---- Channel sets --------------------------------------------------------------------------

bool CChannelSet::Select(int i)
{
    // The flag is set beside the mask, which keeps the channels selected before.
    if (i <= 0) {
        m_all = true;
        return true;
    }
    if (i > kMaxChannels)
        return false;
    // Channel numbers start at 1 and bits at 0: channel 64 is bit 63 of the first word, channel 65
    // bit 0 of the second.
    m_mask[(i - 1) / 64] |= std::uint64_t(1) << ((i - 1) % 64);
    return true;
}

bool CChannelSet::IsSelected(int i) const
{
    if (i < 1)
        return m_all;
    if (i > kMaxChannels)
        return false;
    return m_all || (m_mask[(i - 1) / 64] >> ((i - 1) % 64) & 1) != 0;
}

bool CChannelSet::NextSelected(int& cursor, int n) const
{
    if (n == 0)
        n = kMaxChannels;
    if (n > kMaxChannels)
        return false;
    // The search starts after the cursor, so a cursor of 0 begins at channel 1 and the returned
    // cursor can be passed back unchanged.
    for (int i = std::max(cursor, 0) + 1; i <= n; ++i) {
        if (IsSelected(i)) {
            cursor = i;
            return true;
        }
    }
    cursor = n + 1;
    return false;
}

int CChannelSet::CountSelected(int channels) const
{
    int count = 0;
    for (int i = 1; i <= std::min(channels, kMaxChannels); ++i)
        count += IsSelected(i) ? 1 : 0;
    // With the flag set the answer is the source's own count, also above 128 where IsSelected says
    // false: 200 channels give 200.
    return m_all ? channels : count;
}

} // namespace qor
