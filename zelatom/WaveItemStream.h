// CWaveItemStream: the side of an atom that reads or writes a mono WAVE item block by block.
// The atom binds it in Prepare to the item its text input names (Bind makes the FLOAT cursor
// over the item's whole range) and reserves a float buffer for the largest block it moves, so
// that Read and Write, called by Evaluate, allocate nothing: samples move as 32-bit floats
// through the cursor (gain 1) and are widened to or narrowed from the atom's doubles.
//
// Threads: the unit's thread. The stream is shared with other users through its own lock,
// which the cursor takes for every transfer; the cursor holds one usage of the stream until
// the object is destroyed or bound anew.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/SFIO.h"

namespace qor {

class CSPData;
class CSPUnit;

// What Bind found; each refusal has its own text in the atom that asked.
enum EWaveBind {
    WAVE_BOUND,
    WAVE_NOT_TEXT, // the input holds no text
    WAVE_NO_ITEM, // no WAVE item of that name
    WAVE_BAD_STREAM, // no stream, an invalid one, or more than one channel
    WAVE_NO_ACCESS, // no FLOAT cursor in that direction
};

class CWaveItemStream {
public:
    // Binds to the WAVE item named by name (found through unit) for reading or writing. Any
    // previous binding is dropped first. With channels > 1 the stream must have exactly that
    // many channels and frames move interleaved.
    EWaveBind Bind(CSPUnit* unit, const CSPData* name, bool write, int channels = 1);
    // Makes the buffer for blocks of up to maxFrames frames; false when unbound or short of
    // storage.
    bool Reserve(int maxFrames);
    void Unbind();
    bool IsBound() const { return m_access != nullptr; }

    // The bound stream's rate and length in frames (0 when unbound).
    double GetSampleRate() const;
    std::int64_t GetLength() const;
    // The first frame of the bound range (0 when unbound).
    std::int64_t GetFirst() const;

    // Reads the next n samples (n <= maxFrames) into dest, widened; the number read, 0 at the
    // end of the range or after a failed transfer. Places of dest past it are untouched.
    int Read(double* dest, int n);
    // Writes n samples (n <= maxFrames) from src, narrowed; the number written, 0 at the end
    // of the range or after a failed transfer.
    int Write(const double* src, int n);
    // Frame i of the buffer (channels floats), to be filled before WriteBuffer.
    float* Frame(int i) { return m_floats.data() + static_cast<std::size_t>(i) * m_channels; }
    // Writes the first n frames of the buffer as they are; the number written.
    int WriteBuffer(int n);

private:
    // Points the cursor at the first n floats of the buffer (borrowed: no allocation).
    bool UseFrames(int n);

    std::unique_ptr<CSFIOAccess> m_access;
    std::vector<float> m_floats;
    int m_frames = 0;
    int m_channels = 1;
};

// The whole signal of the mono WAVE item that name names, into signal, with its rate. The
// bind result; read tells whether every sample arrived (false also when storage ran out).
EWaveBind ReadWholeWave(
    CSPUnit* owner, const CSPData* name, std::vector<double>& signal, double& rate, bool& read);

} // namespace qor
