// One audio device as a wave engine drives it: opened for a direction, channel count, rate,
// block size and sample kind, then written (playback) or read (recording) block by block.
// Every wait has a time-out, which runs from the last frame the device moved: a device that
// moves its frames late but goes on is waited for, one that stopped is not. Abort from
// another thread ends any wait at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace qor {

// The device blocks a device keeps between its engine and the hardware.
inline constexpr int kDeviceRingBlocks = 4;

class CWaveDevice {
public:
    virtual ~CWaveDevice() = default;
    // Interleaved frames of channels samples of kind (PCM16, PCM24, PCM32 or FLOAT).
    virtual bool Open(bool input, int channels, double rate, int framesPerBuffer, int kind) = 0;
    // Frames taken (playback) or delivered (recording); fewer than n when the device moved no
    // frame for the time-out or was aborted, -1 on a device error.
    virtual int Write(const void* frames, int n, int timeoutMs) = 0;
    virtual int Read(void* frames, int n, int timeoutMs) = 0;
    // Waits until what was written has played; false when the device moved no frame for the
    // time-out.
    virtual bool Drain(int timeoutMs) = 0;
    // Ends every wait at once; later waits return at once too, until the next Open.
    virtual void Abort() = 0;
    // Returns within a bounded time, whatever the driver does: an engine's thread closes its
    // device as its last step, and the engine's Stop waits for that thread.
    virtual void Close() = 0;
};

// A device without hardware, driven by a manual clock: Advance(n) lets n more frames pass
// (played frames are kept; recorded frames are the running frame number of channel 1 and
// its negation for channel 2, as PCM16, or scaled to 1/32768 as FLOAT). Tests use it to run
// engines without waiting for wall-clock time.
class CNullWaveDevice : public CWaveDevice {
public:
    bool Open(bool input, int channels, double rate, int framesPerBuffer, int kind) override;
    int Write(const void* frames, int n, int timeoutMs) override;
    int Read(void* frames, int n, int timeoutMs) override;
    bool Drain(int timeoutMs) override;
    void Abort() override;
    void Close() override;

    // The clock: n more frames may pass.
    void Advance(std::int64_t n);
    // Frames that passed, and the samples played so far (bytes as written).
    std::int64_t GetPassed() const;
    std::vector<std::uint8_t> GetPlayed() const;
    bool IsOpen() const;
    int GetChannels() const { return m_channels; }
    // Waits until a writer or reader has used up the clock and waits on it (or the device was
    // closed).
    bool WaitUntilWaiting(int timeoutMs);

private:
    int Pass(void* in, const void* out, int n, int timeoutMs);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_aborted = false;
    bool m_waiting = false;
    int m_channels = 0;
    int m_sampleBytes = 0;
    int m_kind = 0;
    std::int64_t m_allowed = 0;
    std::int64_t m_passed = 0;
    std::vector<std::uint8_t> m_played;
};

} // namespace qor
