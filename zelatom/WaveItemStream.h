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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/files/SFIO.h"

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

// What readers of small blocks read ahead at a time (ReadAhead), at least.
inline constexpr int kWaveReadAheadFrames = 16384;

// Sequential reads of small blocks from a forward reading cursor, served from a larger block
// of frames read ahead at a time. Where the cursor's stream can tell changes of its samples
// (CSFIO::GetChangeCount), samples read ahead are read anew once they have changed, so a
// reader sees what a plain transfer at that point would have moved. The cursor's buffer is
// borrowed for the reads ahead: its owner sets its own anew before transferring directly.
class CSFIOReadAhead {
public:
    // Reads ahead frames frames of cursor at a time from its position on; stays off (IsOn
    // false) for cursors that write or walk backwards and for streams that cannot tell
    // changes. False when short of storage.
    bool Start(CSFIOAccess& cursor, int frames);
    void Stop();
    bool IsOn() const { return !m_ahead.empty(); }
    // The frames of one block that Next serves, at most.
    int GetFrames() const;
    // The next n (<= GetFrames) frames of cursor, interleaved, in its sample kind, at frames:
    // the number of frames, 0 at the end of its range, or the cursor's negative error.
    int Next(CSFIOAccess& cursor, int n, const void*& frames);

private:
    // The frames at cursor positions m_start .. + m_count - 1, of which m_used went out, read
    // while the stream's change count was m_stamp.
    std::vector<std::uint8_t> m_ahead;
    std::size_t m_frameBytes = 1;
    std::int64_t m_start = 0;
    int m_count = 0;
    int m_used = 0;
    std::uint64_t m_stamp = 0;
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
    // A writer of small blocks asks the stream to hold its writes behind (CSFIO::HoldWrites)
    // until it is unbound, so that they reach the file in larger writes; it then calls Flush
    // whenever its unit stops (false when the write of the held samples failed).
    void HoldWrites();
    bool Flush();
    // A reader of small blocks asks for frames samples to be read ahead of its blocks at a
    // time (when the stream can tell changes of its samples, CSFIO::GetChangeCount: samples
    // read ahead are read anew once they have changed). False when short of storage; Read
    // works either way.
    bool ReadAhead(int frames);
    ~CWaveItemStream() { Unbind(); }
    CWaveItemStream() = default;
    CWaveItemStream(const CWaveItemStream&) = delete;
    CWaveItemStream& operator=(const CWaveItemStream&) = delete;

    // The bound stream's rate and length in frames (0 when unbound).
    double GetSampleRate() const;
    std::int64_t GetLength() const;
    // The first frame of the bound range (0 when unbound).
    std::int64_t GetFirst() const;

    // Reads the next n samples (n <= maxFrames) into dest, widened and multiplied by scale; the
    // number read, 0 at the end of the range or after a failed transfer. Places of dest past
    // it are untouched.
    int Read(double* dest, int n, double scale = 1);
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
    // Read through the samples read ahead.
    int ReadAhead(double* dest, int n, double scale);

    std::unique_ptr<CSFIOAccess> m_access;
    std::vector<float> m_floats;
    int m_frames = 0;
    int m_channels = 1;
    bool m_holdsWrites = false;
    CSFIOReadAhead m_ahead;
};

// The whole signal of the mono WAVE item that name names, into signal, with its rate. The
// bind result; read tells whether every sample arrived (false also when storage ran out).
EWaveBind ReadWholeWave(
    CSPUnit* owner, const CSPData* name, std::vector<double>& signal, double& rate, bool& read);

} // namespace qor
