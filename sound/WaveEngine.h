// One real-time audio device on a thread of its own (wave-device and JACK variants). The
// engines come with the sound subsystem; the environment keeps them in its engine list and
// deletes them, which ends their threads.
#pragma once

#include <cstdint>

namespace qor {

// Progress flags of GetProgress.
inline constexpr std::uint32_t ENGINE_PLAYING = 0x10000000;
inline constexpr std::uint32_t ENGINE_RECORDING = 0x20000000;

class CQORWaveEngine {
public:
    // Ends the engine's thread.
    virtual ~CQORWaveEngine() = default;
    // A synchronous stop request to the engine's thread.
    virtual int Stop() = 0;
    // False when no status is available.
    virtual bool GetProgress(std::uint32_t& flags, std::int64_t& position, std::int64_t& total, int& percent)
        = 0;
};

} // namespace qor
