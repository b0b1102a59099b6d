/*
 * Plays or records a range of a stream on a thread of its own, between a CSFIOAccess cursor and a
 * CWaveDevice. OpenItemStream checks the request, opens the device and stores the run's state
 * before StartThread launches Run, which carries blocks through the routing until the range, a
 * stop request or a failed transfer ends it. Finish then releases the device and the cursor and
 * sends the last notification. Commands take m_commands in turn, while m_running and m_done are
 * atomics that GetProgress reads without that lock.
 */
#include "sound/devices/DeviceWaveEngine.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/Memory.h"
#include "sound/devices/WaveDevice.h"
#include "sound/files/SFIO.h"

namespace qor {

bool EngineBlocksFitInMemory(int kind, int channels, int frames, std::uint64_t callerBytes)
{
    // A negative count would become a huge value in the unsigned casts below.
    if (channels < 0 || frames < 0)
        return false;
    const std::uint64_t samples = static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(frames);
    const auto sampleBytes = static_cast<std::uint64_t>(GetSampleBytes(kind));
    // Each sample is charged for one device block and kDeviceRingBlocks ring blocks, plus the
    // caller's own bytes per sample.
    return FitsInMemory(samples, sampleBytes * (1 + kDeviceRingBlocks) + callerBytes);
}

CDeviceWaveEngine::CDeviceWaveEngine(std::unique_ptr<CWaveDevice> device, bool input, int timeoutMs)
    : m_device(std::move(device))
    , m_input(input)
    , m_timeoutMs(timeoutMs)
{
}

CDeviceWaveEngine::~CDeviceWaveEngine()
{
    Stop();
}

bool CDeviceWaveEngine::OpenItemStream(SEngineRequest request)
{
    std::lock_guard hold(m_commands);
    if (m_running.load() || !request.stream || !request.stream->IsValid())
        return false;
    m_bufferMode = false;
    // A run that ended by itself leaves its thread object behind, perhaps still in its last
    // notification, so it is joined before any state of the new run is written.
    if (m_thread) {
        m_thread->Join();
        m_thread.reset();
    }
    const bool record = (request.mode & SOUNDFILE_ACCESS_MASK) == SOUNDFILE_READWRITE;
    if (record != m_input)
        return false;
    const int kind = request.mode & SAMPLE_KIND_MASK;
    int error = 0;
    std::unique_ptr<CSFIOAccess> cursor(
        request.stream->CreateAccess(request.mode & 0xFFFF, error, 0, request.first, request.last));
    if (!cursor)
        return false;
    const double rate = request.stream->GetDeviceRate();
    const int buffers = request.buffers > 0 ? request.buffers : kDefaultBuffers;
    // The default block lasts a quarter of a second: 11025 frames at 44100 Hz.
    const int frames = request.frames > 0 ? request.frames : static_cast<int>(rate) / 4;
    if (buffers < 2 || frames < kMinimumFrames || !EngineBlocksFitInMemory(kind, 2, frames)
        || !cursor->SetBuffer(frames))
        return false;
    const int sourceChannels = request.stream->GetChannelCount();
    if (request.routing.empty()) {
        // Without routing, a mono source opens one device channel, and a source with more than two
        // channels uses its first two.
        m_deviceChannels = std::min(sourceChannels, 2);
        for (int c = 1; c <= m_deviceChannels; ++c)
            request.routing.emplace_back(c, c);
    } else {
        m_deviceChannels = 2;
    }
    // Routes outside either side's channels are dropped.
    std::erase_if(request.routing, [&](const std::pair<int, int>& r) {
        return r.first < 1 || r.first > sourceChannels || r.second < 1 || r.second > m_deviceChannels;
    });
    // Allocated before the device opens, so a throw here leaves no open device behind.
    m_deviceBlock.assign(static_cast<std::size_t>(frames) * m_deviceChannels * GetSampleBytes(kind), 0);
    if (!m_device->Open(m_input, m_deviceChannels, rate, frames, kind))
        return false;
    m_framesPerBuffer = frames;
    // At 44100 Hz, 11025 frames add 250 ms, so a 2000 ms time-out becomes 2250 ms per block.
    m_blockTimeoutMs = m_timeoutMs + static_cast<int>(1000.0 * frames / rate);
    m_total = cursor->GetLast() - cursor->GetFirst();
    m_done.store(0);
    m_cursor = std::move(cursor);
    m_request = std::move(request);
    if (StartThread(&CDeviceWaveEngine::Run))
        return true;
    m_cursor.reset(); // lets go of the stream
    m_request = SEngineRequest {};
    return false;
}

bool CDeviceWaveEngine::StartThread(int (CDeviceWaveEngine::*run)())
{
    m_stopRequested.store(false);
    // Set before the thread exists: a very short run could otherwise clear the flag in Finish
    // first and then have it set again for good.
    m_running.store(true);
    try {
        m_thread = std::make_unique<Thread>([this, run](Thread&) { return (this->*run)(); }, false);
    } catch (const std::exception&) {
        m_running.store(false);
        m_device->Close();
        return false;
    }
    return true;
}

int CDeviceWaveEngine::Run()
{
    const int kind = m_request.mode & SAMPLE_KIND_MASK;
    const int sourceChannels = m_cursor->GetChannelCount();
    std::vector<std::uint8_t>& device = m_deviceBlock;
    void* block = m_cursor->GetBuffer<void>();
    while (!m_stopRequested.load()) {
        // The last block may be short: 25000 frames in blocks of 11025 go as 11025, 11025 and
        // 2950, and the next pass finds 0 left.
        const int n = static_cast<int>(std::min<std::int64_t>(m_framesPerBuffer, m_total - m_done.load()));
        if (n <= 0) {
            // Playback reports Stop only once the device has drained; a failed drain reports Exit.
            Finish(m_input || m_device->Drain(m_blockTimeoutMs) ? EngineEvent::Stop : EngineEvent::Exit);
            return 0;
        }
        // Device channels that no route fills stay silent instead of repeating the previous block.
        std::fill(device.begin(), device.end(), std::uint8_t(0));
        int moved = 0;
        if (m_input) {
            if (m_device->Read(device.data(), n, m_blockTimeoutMs) < n)
                break;
            for (const auto& [source, target] : m_request.routing)
                ConvertSamples(kind, device.data(), target - 1, m_deviceChannels, kind, block, source - 1,
                    sourceChannels, n, 1.0f);
            moved = m_cursor->Transfer();
        } else {
            moved = m_cursor->Transfer(m_gain.load());
            if (moved <= 0)
                break;
            for (const auto& [source, target] : m_request.routing)
                ConvertSamples(kind, block, source - 1, sourceChannels, kind, device.data(), target - 1,
                    m_deviceChannels, moved, 1.0f);
            if (m_device->Write(device.data(), moved, m_blockTimeoutMs) < moved)
                break;
        }
        if (moved <= 0)
            break;
        m_done.fetch_add(moved);
        if (m_request.notify)
            m_request.notify(EngineEvent::Run, m_done.load());
    }
    Finish(EngineEvent::Exit);
    return 0;
}

void CDeviceWaveEngine::Finish(EngineEvent event)
{
    m_device->Close();
    m_cursor.reset();
    // Moved out because the request is cleared before the call. The notification comes last, when
    // the device is closed and m_running is already false.
    const auto notify = std::move(m_request.notify);
    m_request = SEngineRequest {};
    m_running.store(false);
    if (notify)
        notify(event, m_done.load());
}

int CDeviceWaveEngine::Stop()
{
    std::lock_guard hold(m_commands);
    m_stopRequested.store(true);
    {
        // Locking after the flag is set keeps a waiter that tests it under this mutex from missing
        // the wake-up.
        std::lock_guard block(m_blockMutex);
        m_blockQueued.notify_all();
    }
    // A player of handed-over blocks finishes the block it is writing (the writes have
    // time-outs); everything else ends its wait at once.
    if (!(m_bufferMode && !m_input))
        m_device->Abort();
    // The join is bounded: every wait of the thread has a time-out, and its last step, the
    // device's Close, returns in bounded time even when the driver lost its server.
    if (m_thread) {
        m_thread->Join();
        m_thread.reset();
    }
    return 0;
}

bool CDeviceWaveEngine::GetProgress(
    std::uint32_t& flags, std::int64_t& position, std::int64_t& total, int& percent)
{
    const bool running = m_running.load();
    flags = running ? (m_input ? ENGINE_RECORDING : ENGINE_PLAYING) : 0;
    position = running ? m_done.load() : 0;
    total = running ? m_total : 0;
    // Truncated, not rounded: 11025 of 25000 frames gives 44. An idle engine has total 0 and so
    // reports 0.
    percent = total >= 1
        ? static_cast<int>(100.0 * static_cast<double>(position) / static_cast<double>(total))
        : 0;
    return true;
}

} // namespace qor
