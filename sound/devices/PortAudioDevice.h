// Audio devices through PortAudio: the process-wide session, the device table of one
// direction, and a CWaveDevice on one PortAudio device. The device callback only moves
// frames between the device and a ring buffer; the engine thread fills or empties the ring
// and waits on it with a time-out.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sound/devices/WaveDevice.h"

namespace qor {

// One device of a direction as the device lists show it.
struct SPortAudioEntry {
    std::wstring name;
    int index = -1; // PortAudio's device index
    int channels = 0;
    double defaultRate = 0;
};

// The devices with channels of a direction, the default device first ("default" plus its
// name). Empty when PortAudio cannot start.
std::vector<SPortAudioEntry> ListPortAudioDevices(bool input);
// The highest of the usual rates (8 kHz to 192 kHz) at which the device opens one PCM16
// channel of the direction; 0 when none does.
double GetPortAudioMaximumRate(int paIndex, bool input);

// PortAudio's host APIs are not made for calls from several threads at once: every call that
// lists devices or opens, starts, stops, aborts or closes a stream goes through one lock. A
// caller that cannot have it within kPortAudioBusyMs (another thread is stuck in a driver) finds
// the device busy: its device list is empty, its open fails.
inline constexpr std::uint32_t kPortAudioBusyMs = 5000;
// How long closing a stream is waited for. A driver whose server is gone may wait far longer;
// the close then goes on alone, holding what the stream uses, and the device is free at once.
// PortAudio aborts the process when it closes a stream or ends itself while the JACK server is
// gone: after such a close, PortAudio is not ended for the rest of the process, and the stream
// is left open when its JACK server no longer answers.
inline constexpr std::uint32_t kPortAudioCloseMs = 3000;

class CPortAudioDevice : public CWaveDevice {
public:
    explicit CPortAudioDevice(int paIndex);
    ~CPortAudioDevice() override;

    bool Open(bool input, int channels, double rate, int framesPerBuffer, int kind) override;
    int Write(const void* frames, int n, int timeoutMs) override;
    int Read(void* frames, int n, int timeoutMs) override;
    bool Drain(int timeoutMs) override;
    void Abort() override;
    void Close() override;

    // The ring of one open stream, shared by the device, the device callback and a close that
    // outlives the device.
    struct SRing;

private:
    // The time-out of one Write, Read or Drain. It runs from the last time the callback moved
    // frames (count: what the side it waits for had moved then), so that a device that moves
    // its frames late, as the audio thread of a busy machine does, is waited for as long as
    // it goes on, and only one that stopped ends the wait.
    struct SStallTimer {
        std::chrono::milliseconds timeout;
        std::size_t count;
        std::chrono::steady_clock::time_point deadline;
    };
    static SStallTimer StartTimer(const std::atomic<std::size_t>& moved, int timeoutMs);
    // Waits for the callback to move frames (moved: the count it advances); false once the
    // timer ran out. The callback never takes the lock, so a wake-up may be missed: the wait
    // is cut into short slices.
    bool WaitMoved(
        std::unique_lock<std::mutex>& hold, const std::atomic<std::size_t>& moved, SStallTimer& timer);

    int m_paIndex;
    std::shared_ptr<void> m_session;
    void* m_stream = nullptr; // PaStream
    std::shared_ptr<SRing> m_ring;
};

} // namespace qor
