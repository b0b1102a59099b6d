// A wave engine over one CWaveDevice: an item-mode run moves a stream's frames through a
// cursor to or from the device on the engine's own thread, block by block, and reports
// progress after every block, the end of the range (STOP) or an early end (EXIT: stopped,
// a failed transfer, or a device that did not answer within the time-out).
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Thread.h"
#include "sound/devices/WaveDevice.h"
#include "sound/devices/WaveEngine.h"

namespace qor {

class CSFIOAccess;

class CDeviceWaveEngine : public CQORWaveEngine {
public:
    static constexpr int kDefaultBuffers = 4;
    static constexpr int kMinimumFrames = 128;
    static constexpr int kMinimumTimeoutMs = 2000;

    // input: a recording engine. timeoutMs: how long the device may go without moving a
    // frame (beyond one block's duration) before the run ends with EXIT; a device that moves
    // its frames late but goes on is waited for.
    CDeviceWaveEngine(std::unique_ptr<CWaveDevice> device, bool input, int timeoutMs = kMinimumTimeoutMs);
    // Stops a run and ends the thread.
    ~CDeviceWaveEngine() override;

    // Refused (false) while a run is on, for a stream that is invalid, has the wrong
    // direction or kind (PCM8 included), fewer than 2 buffers or 128 frames per buffer, or
    // a device that does not open.
    bool OpenItemStream(SEngineRequest request) override;
    int Stop() override;
    bool GetProgress(
        std::uint32_t& flags, std::int64_t& position, std::int64_t& total, int& percent) override;
    void SetPlayGain(float gain) override { m_gain.store(gain); }
    float GetPlayGain() const override { return m_gain.load(); }

    bool OpenBufferStream(int kind, double rate, int channels, int buffers, int frames) override;
    bool QueueBuffer(float* const* blocks, Event& done) override;

    CWaveDevice& GetDevice() const { return *m_device; }

private:
    // Starts the engine's thread on run, for a run whose device is open. When no thread can be
    // made the run is refused (false) and the device closed, as every other refusal leaves it.
    bool StartThread(int (CDeviceWaveEngine::*run)());
    int Run();
    int RunBuffers();
    void EndBuffers();
    void Finish(EngineEvent event);

    std::unique_ptr<CWaveDevice> m_device;
    const bool m_input;
    const int m_timeoutMs;
    std::mutex m_commands; // serialises the commands of calling threads
    std::atomic<float> m_gain { 1.0f };
    std::atomic<bool> m_stopRequested { false };
    std::atomic<bool> m_running { false };
    std::atomic<std::int64_t> m_done { 0 };
    std::int64_t m_total = 0;
    SEngineRequest m_request;
    std::unique_ptr<CSFIOAccess> m_cursor;
    int m_deviceChannels = 0;
    int m_framesPerBuffer = 0;
    int m_blockTimeoutMs = 0;
    // The device's side of one block, made by the opening call (which may throw when no memory
    // holds it) so that the engine's thread never allocates; the thread's until it ends.
    std::vector<std::uint8_t> m_deviceBlock;
    std::unique_ptr<Thread> m_thread;

    // Raw-buffer mode: the block waiting for the engine's thread.
    std::mutex m_blockMutex;
    std::condition_variable m_blockQueued;
    bool m_bufferMode = false;
    int m_bufferKind = 0;
    float* const* m_pendingBlocks = nullptr;
    Event* m_pendingDone = nullptr;
};

} // namespace qor
