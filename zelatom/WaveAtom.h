// Helpers of the atoms that read and write the signal streams of WAVE items: the stream an
// input names and a cursor on it.
#pragma once

#include <memory>

#include "sound/files/SFIO.h"

namespace qor {

class CSPData;
class CSPUnit;

// Where the texts of the wave atoms say they come from.
inline constexpr const wchar_t* kWaveSource = L"LIB_SPATOMWaveSFIO";

// The valid stream of the WAVE item that the text value names; null for anything else.
CSFIO* FindWaveStream(const CSPUnit* owner, const CSPData* value);

// A float cursor over the whole stream in mode (SOUNDFILE_READ or SOUNDFILE_READWRITE, maybe
// with SOUNDFILE_BACKWARDS) with an own buffer of bufferFrames frames (none for 0); null
// when refused.
std::unique_ptr<CSFIOAccess> MakeFloatCursor(CSFIO& stream, int mode, int bufferFrames);
// The same in the sample kind kind (SAMPLE_FLOAT, SAMPLE_PCM16, ...).
std::unique_ptr<CSFIOAccess> MakeSampleCursor(CSFIO& stream, int kind, int mode, int bufferFrames);

} // namespace qor
