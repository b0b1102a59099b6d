// A signal stream: a sound file range, a synthesised sequence, an input or output device or
// a view of another stream. The stream kinds come with the sound subsystem; the shell and
// the WAVE items hold them through this base.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

class CSFIO {
public:
    virtual ~CSFIO() = default;
    // True when the stream was set up.
    virtual bool IsValid() const = 0;
    virtual double GetSampleRate() const = 0;
    virtual int GetChannelCount() const = 0;
    // Frames of the stream's range and its first frame.
    virtual std::int64_t GetLength() const = 0;
    virtual std::int64_t GetFirst() const = 0;
    // "Stream", "Sequence", "ADC" or "DAC".
    virtual void GetKindName(std::wstring& name) const = 0;
};

} // namespace qor
