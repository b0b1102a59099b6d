// The wave engine of the driver host: plays or records a stream's range through the open
// driver. Blocks of a ring change hands between the driver's thread and the engine's thread
// by atomic block states and two counters; the driver side never waits or makes a system
// call: it posts to the engine thread by an atomic count, which the engine thread looks at
// several times per driver buffer, and ends the run by a close flag when it finds no block
// in the state it needs. One such engine runs at a time in the process.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Thread.h"
#include "sound/devices/AsioDriverList.h"
#include "sound/devices/WaveEngine.h"

namespace qor {

class CSFIOAccess;

// Start codes.
inline constexpr int ASIO_START_OK = 0;
inline constexpr int ASIO_START_BUSY = 1;
inline constexpr int ASIO_START_BAD_STREAM = 3;
inline constexpr int ASIO_START_NO_CURSOR = 4;
inline constexpr int ASIO_START_NO_DRIVER = 5;

class CQORASIOEngine : public CQORWaveEngine {
public:
    static constexpr int kMinimumBlocks = 4;

    // deviceId: the driver's index in drivers; input: a recording engine.
    CQORASIOEngine(std::shared_ptr<AsioDriverList> drivers, int deviceId, bool input);
    ~CQORASIOEngine() override;

    // A code of the list above.
    int Start(SEngineRequest request);
    bool OpenItemStream(SEngineRequest request) override
    {
        return Start(std::move(request)) == ASIO_START_OK;
    }
    int Stop() override;
    bool GetProgress(
        std::uint32_t& flags, std::int64_t& position, std::int64_t& total, int& percent) override;
    void SetPlayGain(float gain) override { m_gain.store(gain); }
    float GetPlayGain() const override { return m_gain.load(); }

    // The chosen driver buffer size of the current or last run.
    int GetBufferSize() const { return m_bufferSize; }

private:
    static void OnDriverCallback(void* self, int half);
    void OnDriverBuffer(int half);
    void OnBlockDone();
    void PostBlock();
    void PostClose();
    int Run();
    void Finish();
    void FreeRun();
    bool OpenAndStart(double rate);

    std::shared_ptr<AsioDriverList> m_drivers;
    const int m_deviceId;
    const int m_direction; // 0 playback, 1 recording
    std::mutex m_commands; // serialises the commands of calling threads
    std::atomic<float> m_gain { 1.0f };
    std::atomic<int> m_state { 1 }; // 1 idle, 2 running, 4 stopping
    std::int64_t m_total = 0;
    int m_bufferSize = 0;
    double m_rate = 0;
    SEngineRequest m_request;
    std::unique_ptr<CSFIOAccess> m_cursor;

    // The ring: a block is free (0) or holds frames (1); the driver side advances
    // m_driverCounter, the engine side m_engineCounter. Each block's state has a cache line
    // of its own (the engine sets one block's while the driver reads another's).
    struct alignas(kAsioCacheLine) SBlockState {
        std::atomic<int> value { 0 };
    };
    std::vector<SAsioBlock> m_ring;
    std::unique_ptr<SBlockState[]> m_blockState;
    std::vector<std::pair<int, int>> m_routes; // source channel → device channel, 1-based

    // Written by the driver's thread in every callback, on lines of their own. Each count has
    // one writer at a time (frames done: the driver's thread in playback, the engine's in
    // recording), so it advances by a load and a store.
    alignas(kAsioCacheLine) std::uint64_t m_driverCounter = 0; // the driver's thread only
    std::atomic<std::uint64_t> m_posted { 0 };
    std::atomic<std::int64_t> m_done { 0 };
    std::atomic<bool> m_closePosted { false };

    // Written by the engine's thread.
    alignas(kAsioCacheLine) std::uint64_t m_engineCounter = 0; // the engine's thread only
    std::atomic<bool> m_stopAsked { false };
    sem_t m_wake;
    std::unique_ptr<Thread> m_thread;
};

} // namespace qor
