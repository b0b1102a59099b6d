// One real-time audio device on a thread of its own. The environment keeps the engines in
// its engine list and deletes them, which ends their threads.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/Sync.h"

namespace qor {

class CSFIO;

// Progress flags of GetProgress.
inline constexpr std::uint32_t ENGINE_PLAYING = 0x10000000;
inline constexpr std::uint32_t ENGINE_RECORDING = 0x20000000;

// What an engine reports to the owner of the stream it runs: progress (frames so far), the
// end of the range (frames moved) and an early end (frames moved).
enum class EngineEvent { Run, Stop, Exit };

// A PLAY or RECORD of a stream's frames [first, last).
struct SEngineRequest {
    int mode = 0; // sample kind | 0x1000 play or 0x3000 record | 0x4000 backwards
    CSFIO* stream = nullptr;
    std::int64_t first = 0;
    std::int64_t last = 0;
    int buffers = 0; // 0: the engine's default
    int frames = 0; // per buffer; 0: the engine's default
    std::vector<std::pair<int, int>> routing; // stream channel → device channel, 1-based
    // Called on the engine's thread; must not block.
    std::function<void(EngineEvent event, std::int64_t frames)> notify;
};

// Whether the memory for an engine's blocks of frames frames of channels samples of kind can
// be had now: its device block and its device's ring, with callerBytes more per sample that the
// caller keeps beside them. Asked before any of them is made. Any thread.
[[nodiscard]] bool EngineBlocksFitInMemory(int kind, int channels, int frames, std::uint64_t callerBytes = 0);

class CQORWaveEngine {
public:
    // Ends the engine's thread.
    virtual ~CQORWaveEngine() = default;
    // Opens the device for the request and starts the transfer; false when it cannot.
    virtual bool OpenItemStream(SEngineRequest request) = 0;
    // A synchronous stop request to the engine's thread; returns once the device is closed.
    virtual int Stop() = 0;
    // False when no status is available.
    virtual bool GetProgress(std::uint32_t& flags, std::int64_t& position, std::int64_t& total, int& percent)
        = 0;
    virtual void SetPlayGain(float gain) = 0;
    virtual float GetPlayGain() const = 0;

    // Raw-buffer mode: the device is opened for kind, rate and channels with buffers device
    // buffers of frames frames, and moves blocks that callers hand over with QueueBuffer.
    // Engines without this mode refuse it.
    virtual bool OpenBufferStream(int, double, int, int, int) { return false; }
    // Hands over one block: channels float arrays of frames samples. The engine resets done,
    // fills the arrays (recording) or takes their samples (playback) and sets done; the
    // arrays are the engine's until then. A refused block (no buffer stream, one already
    // pending) sets done at once and gives false.
    virtual bool QueueBuffer(float* const*, Event& done)
    {
        done.Set();
        return false;
    }
};

} // namespace qor
