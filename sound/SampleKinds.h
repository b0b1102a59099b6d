// Sample kinds, sound-file types and access modes as scripts and file headers number them.
#pragma once

#include <string_view>

namespace qor {

inline constexpr int SAMPLE_PCM8 = 1;
inline constexpr int SAMPLE_PCM16 = 2;
inline constexpr int SAMPLE_PCM24 = 3;
inline constexpr int SAMPLE_PCM32 = 4;
inline constexpr int SAMPLE_FLOAT = 20;

inline constexpr int SOUNDFILE_BINARY = 256; // raw samples behind an optional header
inline constexpr int SOUNDFILE_QO5 = 512;
inline constexpr int SOUNDFILE_WAVE = 768;
inline constexpr int SOUNDFILE_TYPE_MASK = 0xFF00;

inline constexpr int SOUNDFILE_READ = 0x1000;
inline constexpr int SOUNDFILE_READWRITE = 0x3000;
inline constexpr int SOUNDFILE_BACKWARDS = 0x4000;

// The kind code of "PCM8", "PCM16", "PCM24", "PCM32" or "FLOAT", compared without case;
// 0 when unknown.
int ParseSampleKindName(std::wstring_view name);
// The name of a kind code, or null when unknown.
const wchar_t* GetSampleKindName(int kind);

} // namespace qor
