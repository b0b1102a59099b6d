/*
 * Stands in for an audio device without hardware: frames pass only as far as Advance has granted
 * them. Write and Read both go through Pass, which keeps the played bytes or makes up a numbered
 * input signal, and sleeps on m_changed once the grant is used up. Advance, Abort and Close wake
 * it under the shared mutex, and WaitUntilWaiting lets another thread wait until the stream has
 * come to rest.
 */
#include <chrono>
#include <cstring>

#include "sound/devices/WaveDevice.h"
#include "sound/files/SampleKinds.h"

namespace qor {

bool CNullWaveDevice::Open(bool, int channels, double rate, int framesPerBuffer, int kind)
{
    std::lock_guard hold(m_mutex);
    // Written as !(rate > 0) so that a NaN rate is refused as well.
    if (m_open || channels < 1 || !(rate > 0) || framesPerBuffer < 1 || GetSampleBytes(kind) < 2)
        return false;
    // The granted and passed counts and the played bytes are not reset: they run on over a
    // reopening, and frames granted before it still count.
    m_open = true;
    m_aborted = false;
    m_channels = channels;
    m_kind = kind;
    m_sampleBytes = GetSampleBytes(kind);
    return true;
}

int CNullWaveDevice::Pass(void* in, const void* out, int n, int timeoutMs)
{
    std::unique_lock hold(m_mutex);
    const std::chrono::milliseconds timeout(timeoutMs);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    int done = 0;
    const std::size_t frameBytes = static_cast<std::size_t>(m_channels) * m_sampleBytes;
    while (done < n && m_open && !m_aborted) {
        const std::int64_t free = m_allowed - m_passed;
        if (free <= 0) {
            // Announced on the same condition variable that WaitUntilWaiting sleeps on; the wait
            // below releases the mutex so that it can look.
            m_waiting = true;
            m_changed.notify_all();
            if (m_changed.wait_until(hold, deadline) == std::cv_status::timeout)
                break;
            continue;
        }
        // With 300 frames granted, 100 passed and 480 asked for, 200 pass now and the loop waits
        // for the other 280.
        const int k = static_cast<int>(std::min<std::int64_t>(free, n - done));
        if (out) {
            const auto* bytes = static_cast<const std::uint8_t*>(out) + done * frameBytes;
            m_played.insert(m_played.end(), bytes, bytes + k * frameBytes);
        } else {
            for (int f = 0; f < k; ++f) {
                for (int c = 0; c < m_channels; ++c) {
                    // Each frame carries its running number, which goes on from one Read to the
                    // next: frame 5 gives 5 on channel 0 and -5 on channel 1. The mask starts
                    // again at 0 after 32767.
                    const auto frame = static_cast<std::int16_t>((m_passed + f) & 0x7FFF);
                    const std::int16_t value = c == 1 ? static_cast<std::int16_t>(-frame)
                        : c == 0                      ? frame
                                                      : 0;
                    // The target position counts samples, not bytes: channel 1 of frame 3 in
                    // stereo is sample 7.
                    ConvertSamples(SAMPLE_PCM16, &value, 0, 1, m_kind, in,
                        (done + f) * std::int64_t(m_channels) + c, 1, 1, 1.0f);
                }
            }
        }
        m_passed += k;
        done += k;
        // The time-out runs from the last frames that passed.
        deadline = std::chrono::steady_clock::now() + timeout;
    }
    m_waiting = false;
    // A device closed meanwhile gives -1, while a time-out or an abort gives the frames passed so
    // far.
    return m_open ? done : -1;
}

int CNullWaveDevice::Write(const void* frames, int n, int timeoutMs)
{
    return Pass(nullptr, frames, n, timeoutMs);
}

int CNullWaveDevice::Read(void* frames, int n, int timeoutMs)
{
    return Pass(frames, nullptr, n, timeoutMs);
}

bool CNullWaveDevice::Drain(int)
{
    return true;
}

void CNullWaveDevice::Abort()
{
    std::lock_guard hold(m_mutex);
    // Stays set until the next Open, so later calls return without waiting.
    m_aborted = true;
    m_changed.notify_all();
}

void CNullWaveDevice::Close()
{
    std::lock_guard hold(m_mutex);
    m_open = false;
    m_changed.notify_all();
}

void CNullWaveDevice::Advance(std::int64_t n)
{
    std::lock_guard hold(m_mutex);
    m_allowed += n;
    m_changed.notify_all();
}

std::int64_t CNullWaveDevice::GetPassed() const
{
    std::lock_guard hold(m_mutex);
    return m_passed;
}

std::vector<std::uint8_t> CNullWaveDevice::GetPlayed() const
{
    std::lock_guard hold(m_mutex);
    return m_played;
}

bool CNullWaveDevice::IsOpen() const
{
    std::lock_guard hold(m_mutex);
    return m_open;
}

bool CNullWaveDevice::WaitUntilWaiting(int timeoutMs)
{
    std::unique_lock hold(m_mutex);
    // m_waiting stays true after an Advance until the sleeping thread runs again; comparing the
    // counts keeps that old wait from passing for a new one.
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs),
        [this] { return (m_waiting && m_passed >= m_allowed) || !m_open; });
}

} // namespace qor
