#include "sound/devices/PortAudioDevice.h"

#include <jack/jack.h>
#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/BoundedCall.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "sound/files/SampleKinds.h"

namespace qor {

namespace {

TimedMutex& PortAudioLock()
{
    // Never destroyed: a close that went on alone may still wait for it when the process ends.
    static TimedMutex& lock = *new TimedMutex;
    return lock;
}

// A hold of the PortAudio lock, taken within timeoutMs or not at all.
class CPortAudioHold {
public:
    explicit CPortAudioHold(std::uint32_t timeoutMs = kPortAudioBusyMs)
        : m_held(PortAudioLock().Lock(timeoutMs))
    {
    }
    ~CPortAudioHold()
    {
        if (m_held)
            PortAudioLock().Unlock();
    }
    CPortAudioHold(const CPortAudioHold&) = delete;
    CPortAudioHold& operator=(const CPortAudioHold&) = delete;
    explicit operator bool() const { return m_held; }

private:
    bool m_held;
};

// What a close given up on leaves with the process: the session, and the ring of a stream that
// is not closed. Ending PortAudio closes its JACK client, and closing a stream unregisters its
// ports; PortAudio aborts the process when either fails, as it does once the server that held
// up the close is gone.
void KeepForTheProcess(std::shared_ptr<void> what)
{
    // Never destroyed: ending PortAudio among the process's static objects is what must not be.
    static std::mutex& lock = *new std::mutex;
    static std::vector<std::shared_ptr<void>>& kept = *new std::vector<std::shared_ptr<void>>;
    std::lock_guard hold(lock);
    if (std::find(kept.begin(), kept.end(), what) == kept.end())
        kept.push_back(std::move(what));
}

// A JACK stream whose server is gone cannot be closed (see above): whether the device is one
// of PortAudio's JACK host API, and its server (the process's default) still lets a client in.
bool JackServerGone(int paIndex)
{
    const PaDeviceInfo* info = Pa_GetDeviceInfo(paIndex);
    const PaHostApiInfo* host = info ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
    if (!host || host->type != paJACK)
        return false;
    jack_status_t status {};
    jack_client_t* probe = jack_client_open("qor-probe", JackNoStartServer, &status);
    if (!probe)
        return true;
    jack_client_close(probe);
    return false;
}

// PortAudio is started once for the process and ended with the last user.
std::shared_ptr<void> PortAudioSession()
{
    static std::mutex lock;
    static std::weak_ptr<void> current;
    std::lock_guard hold(lock);
    if (auto session = current.lock())
        return session;
    const CPortAudioHold calls;
    if (!calls || Pa_Initialize() != paNoError)
        return nullptr;
    std::shared_ptr<void> session(reinterpret_cast<void*>(1), [](void*) {
        // PortAudio counts its starts: one that cannot be ended now stays with the process.
        if (const CPortAudioHold ending; ending)
            Pa_Terminate();
    });
    current = session;
    return session;
}

struct SFormatRow {
    int kind;
    PaSampleFormat format;
};

constexpr SFormatRow kFormats[] = {
    { SAMPLE_PCM16, paInt16 },
    { SAMPLE_PCM24, paInt24 },
    { SAMPLE_PCM32, paInt32 },
    { SAMPLE_FLOAT, paFloat32 },
};

std::wstring DeviceName(PaDeviceIndex index)
{
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    const PaHostApiInfo* host = info ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
    if (!info)
        return {};
    return FromUtf8(std::string(host ? host->name : "?") + ": " + info->name);
}

} // namespace

std::vector<SPortAudioEntry> ListPortAudioDevices(bool input)
{
    std::vector<SPortAudioEntry> entries;
    const std::shared_ptr<void> session = PortAudioSession();
    const CPortAudioHold calls;
    if (!session || !calls)
        return entries;
    auto channelsOf = [input](const PaDeviceInfo* info) {
        return input ? info->maxInputChannels : info->maxOutputChannels;
    };
    const PaDeviceIndex fallback = input ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
    if (const PaDeviceInfo* info = fallback >= 0 ? Pa_GetDeviceInfo(fallback) : nullptr)
        entries.push_back({ L"default (" + DeviceName(fallback) + L")", fallback, channelsOf(info),
            info->defaultSampleRate });
    for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info && channelsOf(info) > 0)
            entries.push_back({ DeviceName(i), i, channelsOf(info), info->defaultSampleRate });
    }
    return entries;
}

double GetPortAudioMaximumRate(int paIndex, bool input)
{
    static constexpr double kRates[]
        = { 192000, 176400, 96000, 88200, 48000, 44100, 32000, 22050, 16000, 11025, 8000 };
    const std::shared_ptr<void> session = PortAudioSession();
    const CPortAudioHold calls;
    const PaDeviceInfo* info = session && calls ? Pa_GetDeviceInfo(paIndex) : nullptr;
    if (!info)
        return 0;
    PaStreamParameters parameters {};
    parameters.device = paIndex;
    parameters.channelCount = 1;
    parameters.sampleFormat = paInt16;
    parameters.suggestedLatency = input ? info->defaultLowInputLatency : info->defaultLowOutputLatency;
    for (double rate : kRates) {
        if (Pa_IsFormatSupported(input ? &parameters : nullptr, input ? nullptr : &parameters, rate)
            == paFormatIsSupported)
            return rate;
    }
    return 0;
}

struct CPortAudioDevice::SRing {
    bool input = false;
    std::size_t frameBytes = 0;
    std::vector<std::uint8_t> bytes;
    std::atomic<std::size_t> written { 0 }; // bytes ever put into the ring
    std::atomic<std::size_t> read { 0 }; // bytes ever taken out
    // Abort, or the stream ended without us (its driver lost the device): waits end at once.
    std::atomic<bool> aborted { false };
    std::mutex mutex;
    std::condition_variable moved;

    std::size_t Filled() const { return written.load() - read.load(); }
    void End()
    {
        aborted.store(true);
        std::lock_guard hold(mutex);
        moved.notify_all();
    }

    // The device callback: only moves frames between the device and the ring.
    static int OnDevice(const void* input, void* output, unsigned long frames,
        const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* self)
    {
        auto& ring = *static_cast<SRing*>(self);
        const std::size_t size = ring.bytes.size();
        const std::size_t n = frames * ring.frameBytes;
        if (ring.input) {
            const std::size_t room = size - ring.Filled();
            const std::size_t k = std::min(n, room - room % ring.frameBytes);
            const std::size_t at = ring.written.load() % size;
            const std::size_t first = std::min(k, size - at);
            std::memcpy(&ring.bytes[at], input, first);
            std::memcpy(&ring.bytes[0], static_cast<const std::uint8_t*>(input) + first, k - first);
            ring.written.fetch_add(k);
        } else {
            const std::size_t k = std::min(n, ring.Filled());
            const std::size_t at = ring.read.load() % size;
            const std::size_t first = std::min(k, size - at);
            std::memcpy(output, &ring.bytes[at], first);
            std::memcpy(static_cast<std::uint8_t*>(output) + first, &ring.bytes[0], k - first);
            std::memset(static_cast<std::uint8_t*>(output) + k, 0, n - k);
            ring.read.fetch_add(k);
        }
        ring.moved.notify_all();
        return paContinue;
    }

    static void OnFinished(void* self) { static_cast<SRing*>(self)->End(); }
};

CPortAudioDevice::CPortAudioDevice(int paIndex)
    : m_paIndex(paIndex)
    , m_session(PortAudioSession())
{
}

CPortAudioDevice::~CPortAudioDevice()
{
    Close();
}

bool CPortAudioDevice::Open(bool input, int channels, double rate, int framesPerBuffer, int kind)
{
    if (!m_session || m_stream)
        return false;
    PaSampleFormat format = 0;
    for (const SFormatRow& row : kFormats)
        if (row.kind == kind)
            format = row.format;
    if (!format)
        return false;
    auto ring = std::make_shared<SRing>();
    ring->input = input;
    ring->frameBytes = static_cast<std::size_t>(channels) * GetSampleBytes(kind);
    ring->bytes.assign(ring->frameBytes * static_cast<std::size_t>(framesPerBuffer) * kDeviceRingBlocks, 0);
    const CPortAudioHold calls;
    const PaDeviceInfo* info = calls ? Pa_GetDeviceInfo(m_paIndex) : nullptr;
    if (!info)
        return false;
    PaStreamParameters parameters {};
    parameters.device = m_paIndex;
    parameters.channelCount = channels;
    parameters.sampleFormat = format;
    parameters.suggestedLatency = input ? info->defaultLowInputLatency : info->defaultLowOutputLatency;
    PaStream* stream = nullptr;
    if (Pa_OpenStream(&stream, input ? &parameters : nullptr, input ? nullptr : &parameters, rate,
            paFramesPerBufferUnspecified, paNoFlag, &SRing::OnDevice, ring.get())
        != paNoError)
        return false;
    if (Pa_SetStreamFinishedCallback(stream, &SRing::OnFinished) != paNoError
        || Pa_StartStream(stream) != paNoError) {
        Pa_CloseStream(stream); // never started: nothing to wait for
        return false;
    }
    m_stream = stream;
    m_ring = std::move(ring);
    return true;
}

CPortAudioDevice::SStallTimer CPortAudioDevice::StartTimer(
    const std::atomic<std::size_t>& moved, int timeoutMs)
{
    const std::chrono::milliseconds timeout(timeoutMs);
    return { timeout, moved.load(), std::chrono::steady_clock::now() + timeout };
}

bool CPortAudioDevice::WaitMoved(
    std::unique_lock<std::mutex>& hold, const std::atomic<std::size_t>& moved, SStallTimer& timer)
{
    constexpr auto kSlice = std::chrono::milliseconds(5);
    const auto now = std::chrono::steady_clock::now();
    if (const std::size_t count = moved.load(); count != timer.count) {
        timer.count = count;
        timer.deadline = now + timer.timeout;
    }
    if (now >= timer.deadline)
        return false;
    m_ring->moved.wait_until(hold, std::min(timer.deadline, now + kSlice));
    return true;
}

int CPortAudioDevice::Write(const void* frames, int n, int timeoutMs)
{
    if (!m_stream || m_ring->input)
        return -1;
    SRing& ring = *m_ring;
    // Room appears as the callback takes frames out.
    SStallTimer timer = StartTimer(ring.read, timeoutMs);
    const auto* bytes = static_cast<const std::uint8_t*>(frames);
    const std::size_t total = static_cast<std::size_t>(n) * ring.frameBytes;
    const std::size_t size = ring.bytes.size();
    std::size_t done = 0;
    std::unique_lock hold(ring.mutex);
    while (done < total && !ring.aborted.load()) {
        const std::size_t room = size - ring.Filled();
        if (room < ring.frameBytes) {
            if (!WaitMoved(hold, ring.read, timer))
                break;
            continue;
        }
        const std::size_t k = std::min(total - done, room - room % ring.frameBytes);
        const std::size_t at = ring.written.load() % size;
        const std::size_t first = std::min(k, size - at);
        std::memcpy(&ring.bytes[at], bytes + done, first);
        std::memcpy(&ring.bytes[0], bytes + done + first, k - first);
        ring.written.fetch_add(k);
        done += k;
    }
    return static_cast<int>(done / ring.frameBytes);
}

int CPortAudioDevice::Read(void* frames, int n, int timeoutMs)
{
    if (!m_stream || !m_ring->input)
        return -1;
    SRing& ring = *m_ring;
    SStallTimer timer = StartTimer(ring.written, timeoutMs);
    auto* bytes = static_cast<std::uint8_t*>(frames);
    const std::size_t total = static_cast<std::size_t>(n) * ring.frameBytes;
    const std::size_t size = ring.bytes.size();
    std::size_t done = 0;
    std::unique_lock hold(ring.mutex);
    while (done < total && !ring.aborted.load()) {
        const std::size_t filled = ring.Filled();
        if (filled < ring.frameBytes) {
            if (!WaitMoved(hold, ring.written, timer))
                break;
            continue;
        }
        const std::size_t k = std::min(total - done, filled - filled % ring.frameBytes);
        const std::size_t at = ring.read.load() % size;
        const std::size_t first = std::min(k, size - at);
        std::memcpy(bytes + done, &ring.bytes[at], first);
        std::memcpy(bytes + done + first, &ring.bytes[0], k - first);
        ring.read.fetch_add(k);
        done += k;
    }
    return static_cast<int>(done / ring.frameBytes);
}

bool CPortAudioDevice::Drain(int timeoutMs)
{
    if (!m_stream || m_ring->input)
        return true;
    SRing& ring = *m_ring;
    SStallTimer timer = StartTimer(ring.read, timeoutMs);
    std::unique_lock hold(ring.mutex);
    while (ring.Filled() > 0 && !ring.aborted.load()) {
        if (!WaitMoved(hold, ring.read, timer))
            return false;
    }
    return true;
}

void CPortAudioDevice::Abort()
{
    if (const std::shared_ptr<SRing> ring = m_ring)
        ring->End();
}

void CPortAudioDevice::Close()
{
    if (!m_stream)
        return;
    // The close owns the stream, its ring and the session: when it outlives its wait (a driver
    // that waits for a server that is gone), the device is free all the same.
    auto* stream = static_cast<PaStream*>(m_stream);
    m_stream = nullptr;
    m_ring->End();
    // Set when the wait is given up: the driver held up the abort, so its server may be frozen
    // or gone. The stream is then closed only if its server still answers, and PortAudio is not
    // ended for the rest of the process, as the server may go at any time.
    auto givenUp = std::make_shared<std::atomic<bool>>(false);
    const bool closed = RunWithin(
        [stream, givenUp, paIndex = m_paIndex, ring = m_ring, session = m_session] {
            const CPortAudioHold calls(INFINITE_WAIT);
            Pa_AbortStream(stream);
            if (givenUp->load() && JackServerGone(paIndex))
                KeepForTheProcess(ring);
            else
                Pa_CloseStream(stream);
        },
        kPortAudioCloseMs);
    if (!closed) {
        givenUp->store(true);
        KeepForTheProcess(m_session);
    }
}

} // namespace qor
