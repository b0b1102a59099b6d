// The raw-buffer mode of CDeviceWaveEngine: callers hand over one block of float arrays at a
// time; the engine's thread moves it between the arrays and the device and signals the
// caller's event, so that a caller that waits on the event is paced by the device.
#include <algorithm>
#include <vector>

#include "sound/devices/DeviceWaveEngine.h"
#include "sound/files/SampleKinds.h"

namespace qor {

bool CDeviceWaveEngine::OpenBufferStream(int kind, double rate, int channels, int buffers, int frames)
{
    // Opening and the buffer state below change only under m_commands, and a stream that is still
    // running is refused, not replaced.
    std::lock_guard hold(m_commands);
    if (m_running.load() || channels < 1 || buffers < 2 || frames < kMinimumFrames || rate < 1
        || (kind != SAMPLE_PCM16 && kind != SAMPLE_PCM32) || !EngineBlocksFitInMemory(kind, channels, frames))
        return false;
    // A thread that ended by itself clears m_running but leaves its object behind; it is joined
    // before the state it used is set up anew.
    if (m_thread) {
        m_thread->Join();
        m_thread.reset();
    }
    // Holds one interleaved block: 512 frames of two PCM16 channels take 512 * 2 * 2 = 2048 bytes.
    m_deviceBlock.assign(static_cast<std::size_t>(frames) * channels * GetSampleBytes(kind), 0);
    if (!m_device->Open(m_input, channels, rate, frames, kind))
        return false;
    m_bufferMode = true;
    m_bufferKind = kind;
    m_deviceChannels = channels;
    m_framesPerBuffer = frames;
    // A device may need a whole block's time to move the block, so that time is added to the
    // time-out: 4800 frames at 48000 Hz add 100 ms.
    m_blockTimeoutMs = m_timeoutMs + static_cast<int>(1000.0 * frames / rate);
    m_total = 0;
    m_done.store(0);
    if (StartThread(&CDeviceWaveEngine::RunBuffers))
        return true;
    m_bufferMode = false;
    return false;
}

bool CDeviceWaveEngine::QueueBuffer(float* const* blocks, Event& done)
{
    std::lock_guard block(m_blockMutex);
    // One block is held at a time. A refusal sets the event too, so that a caller that waits on it
    // regardless does not hang.
    if (!m_bufferMode || !m_running.load() || m_stopRequested.load() || m_pendingDone || !blocks) {
        done.Set();
        return false;
    }
    // Reset while the lock still hides the block from the thread: a reset after the thread's Set
    // would wipe out the signal.
    done.Reset();
    // Only the pointers are kept, so the arrays and the event must live until the event is set.
    m_pendingBlocks = blocks;
    m_pendingDone = &done;
    m_blockQueued.notify_all();
    return true;
}

int CDeviceWaveEngine::RunBuffers()
{
    const int frames = m_framesPerBuffer;
    const int channels = m_deviceChannels;
    std::vector<std::uint8_t>& device = m_deviceBlock;
    for (;;) {
        float* const* blocks = nullptr;
        Event* done = nullptr;
        {
            std::unique_lock block(m_blockMutex);
            // Stop wins over a pending block: that block is not moved, and EndBuffers signals its
            // event.
            m_blockQueued.wait(block, [this] { return m_stopRequested.load() || m_pendingDone != nullptr; });
            if (m_stopRequested.load())
                break;
            blocks = m_pendingBlocks;
            done = m_pendingDone;
        }
        bool ok = true;
        if (m_input) {
            // A short read counts as a failure: the caller's arrays stay untouched, its event is
            // still set, and the loop ends.
            ok = m_device->Read(device.data(), frames, m_blockTimeoutMs) == frames;
            for (int c = 0; ok && c < channels; ++c)
                ConvertSamples(
                    m_bufferKind, device.data(), c, channels, SAMPLE_FLOAT, blocks[c], 0, 1, frames, 1.0f);
        } else {
            for (int c = 0; c < channels; ++c)
                ConvertSamples(SAMPLE_FLOAT, blocks[c], 0, 1, m_bufferKind, device.data(), c, channels,
                    frames, m_gain.load());
        }
        {
            // The caller has its block back before the device takes the copy.
            std::lock_guard block(m_blockMutex);
            // Cleared before the Set, under one lock, so that the woken caller finds the place
            // free for its next block.
            m_pendingBlocks = nullptr;
            m_pendingDone = nullptr;
            done->Set();
        }
        if (ok && !m_input)
            ok = m_device->Write(device.data(), frames, m_blockTimeoutMs) == frames;
        if (!ok)
            break;
        m_done.fetch_add(frames);
    }
    EndBuffers();
    return 0;
}

// Runs on the engine's thread as its last step. m_running falls under the lock that QueueBuffer
// takes, so no block can slip in after the last pending one was signalled.
void CDeviceWaveEngine::EndBuffers()
{
    if (!m_input)
        m_device->Drain(m_blockTimeoutMs);
    m_device->Close();
    std::lock_guard block(m_blockMutex);
    if (m_pendingDone)
        m_pendingDone->Set();
    m_pendingBlocks = nullptr;
    m_pendingDone = nullptr;
    m_running.store(false);
}

} // namespace qor
