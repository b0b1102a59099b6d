// Sample kinds, sound-file types and access modes as scripts and file headers number them;
// the one conversion routine between kinds, and channel sets.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qor {

inline constexpr int SAMPLE_PCM8 = 1;
inline constexpr int SAMPLE_PCM16 = 2;
inline constexpr int SAMPLE_PCM24 = 3;
inline constexpr int SAMPLE_PCM32 = 4;
inline constexpr int SAMPLE_FLOAT = 20;
inline constexpr int SAMPLE_KIND_MASK = 0xFF;

inline constexpr int SOUNDFILE_BINARY = 256; // raw samples behind an optional header
inline constexpr int SOUNDFILE_QO5 = 512;
inline constexpr int SOUNDFILE_WAVE = 768;
inline constexpr int SOUNDFILE_TYPE_MASK = 0xFF00;

inline constexpr int SOUNDFILE_READ = 0x1000;
inline constexpr int SOUNDFILE_READWRITE = 0x3000;
inline constexpr int SOUNDFILE_BACKWARDS = 0x4000;
inline constexpr int SOUNDFILE_ACCESS_MASK = 0x3000;

// The kind code of "PCM8", "PCM16", "PCM24", "PCM32" or "FLOAT", compared without case;
// 0 when unknown.
int ParseSampleKindName(std::wstring_view name);
// The name of a kind code, or null when unknown.
const wchar_t* GetSampleKindName(int kind);
// Bytes of one sample of a known kind (kind & 0xF); 0 for an unknown kind.
int GetSampleBytes(int kind);

// Converts n samples: sample i is read at srcOffset + i * srcStride of src and written at
// dstOffset + i * dstStride of dst, offsets and strides counted in samples of each side's
// kind. A gain of exactly 1.0 converts directly (integer kinds by shifting); any other gain
// goes through single precision, is multiplied and, for integer targets, limited to ±0.999.
// An unknown kind on either side converts nothing.
void ConvertSamples(int srcKind, const void* src, std::int64_t srcOffset, std::int64_t srcStride, int dstKind,
    void* dst, std::int64_t dstOffset, std::int64_t dstStride, std::int64_t n, float gain);

// Channels 1 to 128, or all channels of whatever source.
class CChannelSet {
public:
    static constexpr int kMaxChannels = 128;

    // i <= 0 selects all channels; false for i > 128.
    bool Select(int i);
    void SelectAll() { m_all = true; }
    void Copy(const CChannelSet& other) { *this = other; }
    bool IsAll() const { return m_all; }
    // i < 1 asks for the all-channels flag.
    bool IsSelected(int i) const;
    // Steps cursor to the next selected channel up to n (0: 128); false past n, with the
    // cursor at n + 1.
    bool NextSelected(int& cursor, int n) const;
    // The number of channels 1..channels that the set selects.
    int CountSelected(int channels) const;

private:
    bool m_all = false;
    std::array<std::uint64_t, 2> m_mask {};
};

} // namespace qor
