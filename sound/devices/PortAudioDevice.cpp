#include "sound/devices/PortAudioDevice.h"

#include <portaudio.h>

#include <chrono>
#include <cstring>

#include "platform/Text.h"
#include "sound/files/SampleKinds.h"

namespace qor {

namespace {

// PortAudio is started once for the process and ended with the last user.
std::shared_ptr<void> PortAudioSession()
{
    static std::mutex lock;
    static std::weak_ptr<void> current;
    std::lock_guard hold(lock);
    if (auto session = current.lock())
        return session;
    if (Pa_Initialize() != paNoError)
        return nullptr;
    std::shared_ptr<void> session(reinterpret_cast<void*>(1), [](void*) { Pa_Terminate(); });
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
    if (!session)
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
    const PaDeviceInfo* info = session ? Pa_GetDeviceInfo(paIndex) : nullptr;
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

struct SPortAudioCallback {
    static int Call(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
        PaStreamCallbackFlags, void* self)
    {
        return static_cast<CPortAudioDevice*>(self)->OnDevice(input, output, frames);
    }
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
    const PaDeviceInfo* info = Pa_GetDeviceInfo(m_paIndex);
    if (!format || !info)
        return false;
    PaStreamParameters parameters {};
    parameters.device = m_paIndex;
    parameters.channelCount = channels;
    parameters.sampleFormat = format;
    parameters.suggestedLatency = input ? info->defaultLowInputLatency : info->defaultLowOutputLatency;
    m_input = input;
    m_frameBytes = static_cast<std::size_t>(channels) * GetSampleBytes(kind);
    m_ring.assign(m_frameBytes * static_cast<std::size_t>(framesPerBuffer) * kDeviceRingBlocks, 0);
    m_written.store(0);
    m_read.store(0);
    m_aborted.store(false);
    PaStream* stream = nullptr;
    if (Pa_OpenStream(&stream, input ? &parameters : nullptr, input ? nullptr : &parameters, rate,
            paFramesPerBufferUnspecified, paNoFlag, &SPortAudioCallback::Call, this)
        != paNoError)
        return false;
    m_stream = stream;
    if (Pa_StartStream(stream) != paNoError) {
        Close();
        return false;
    }
    return true;
}

CPortAudioDevice::SStallTimer CPortAudioDevice::StartTimer(
    const std::atomic<std::size_t>& moved, int timeoutMs) const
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
    m_moved.wait_until(hold, std::min(timer.deadline, now + kSlice));
    return true;
}

int CPortAudioDevice::OnDevice(const void* input, void* output, unsigned long frames)
{
    const std::size_t size = m_ring.size();
    const std::size_t bytes = frames * m_frameBytes;
    if (m_input) {
        const std::size_t room = size - Filled();
        const std::size_t n = std::min(bytes, room - room % m_frameBytes);
        const std::size_t at = m_written.load() % size;
        const std::size_t first = std::min(n, size - at);
        std::memcpy(&m_ring[at], input, first);
        std::memcpy(&m_ring[0], static_cast<const std::uint8_t*>(input) + first, n - first);
        m_written.fetch_add(n);
    } else {
        const std::size_t n = std::min(bytes, Filled());
        const std::size_t at = m_read.load() % size;
        const std::size_t first = std::min(n, size - at);
        std::memcpy(output, &m_ring[at], first);
        std::memcpy(static_cast<std::uint8_t*>(output) + first, &m_ring[0], n - first);
        std::memset(static_cast<std::uint8_t*>(output) + n, 0, bytes - n);
        m_read.fetch_add(n);
    }
    m_moved.notify_all();
    return paContinue;
}

int CPortAudioDevice::Write(const void* frames, int n, int timeoutMs)
{
    if (!m_stream || m_input)
        return -1;
    // Room appears as the callback takes frames out.
    SStallTimer timer = StartTimer(m_read, timeoutMs);
    const auto* bytes = static_cast<const std::uint8_t*>(frames);
    const std::size_t total = static_cast<std::size_t>(n) * m_frameBytes;
    const std::size_t size = m_ring.size();
    std::size_t done = 0;
    std::unique_lock hold(m_mutex);
    while (done < total && !m_aborted.load()) {
        const std::size_t room = size - Filled();
        if (room < m_frameBytes) {
            if (!WaitMoved(hold, m_read, timer))
                break;
            continue;
        }
        const std::size_t k = std::min(total - done, room - room % m_frameBytes);
        const std::size_t at = m_written.load() % size;
        const std::size_t first = std::min(k, size - at);
        std::memcpy(&m_ring[at], bytes + done, first);
        std::memcpy(&m_ring[0], bytes + done + first, k - first);
        m_written.fetch_add(k);
        done += k;
    }
    return static_cast<int>(done / m_frameBytes);
}

int CPortAudioDevice::Read(void* frames, int n, int timeoutMs)
{
    if (!m_stream || !m_input)
        return -1;
    SStallTimer timer = StartTimer(m_written, timeoutMs);
    auto* bytes = static_cast<std::uint8_t*>(frames);
    const std::size_t total = static_cast<std::size_t>(n) * m_frameBytes;
    const std::size_t size = m_ring.size();
    std::size_t done = 0;
    std::unique_lock hold(m_mutex);
    while (done < total && !m_aborted.load()) {
        const std::size_t filled = Filled();
        if (filled < m_frameBytes) {
            if (!WaitMoved(hold, m_written, timer))
                break;
            continue;
        }
        const std::size_t k = std::min(total - done, filled - filled % m_frameBytes);
        const std::size_t at = m_read.load() % size;
        const std::size_t first = std::min(k, size - at);
        std::memcpy(bytes + done, &m_ring[at], first);
        std::memcpy(bytes + done + first, &m_ring[0], k - first);
        m_read.fetch_add(k);
        done += k;
    }
    return static_cast<int>(done / m_frameBytes);
}

bool CPortAudioDevice::Drain(int timeoutMs)
{
    if (!m_stream || m_input)
        return true;
    SStallTimer timer = StartTimer(m_read, timeoutMs);
    std::unique_lock hold(m_mutex);
    while (Filled() > 0 && !m_aborted.load()) {
        if (!WaitMoved(hold, m_read, timer))
            return false;
    }
    return true;
}

void CPortAudioDevice::Abort()
{
    m_aborted.store(true);
    std::lock_guard hold(m_mutex);
    m_moved.notify_all();
}

void CPortAudioDevice::Close()
{
    if (!m_stream)
        return;
    auto* stream = static_cast<PaStream*>(m_stream);
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    m_stream = nullptr;
}

} // namespace qor
