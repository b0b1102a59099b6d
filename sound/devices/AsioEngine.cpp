#include "sound/devices/AsioEngine.h"

#include <algorithm>
#include <ctime>
#include <sys/mman.h>

#include "platform/Memory.h"
#include "sound/files/SFIO.h"

namespace qor {

namespace {

// The engine whose run holds the driver (one at a time in the process).
std::atomic<CQORASIOEngine*> s_running { nullptr };

// The engine thread looks at the driver side's posts four times per driver buffer (the
// driver side makes no system call to wake it), and ends a run whose driver has not called
// back for this long.
constexpr std::int64_t kStallNs = 10'000'000'000;
constexpr std::int64_t kShortestPollNs = 250'000;
constexpr std::int64_t kLongestPollNs = 50'000'000;

// A count of one writer at a time: a load and a store instead of a locked read-modify-write.
void Advance(std::atomic<std::int64_t>& count, std::int64_t by)
{
    count.store(count.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}

} // namespace

CQORASIOEngine::CQORASIOEngine(std::shared_ptr<AsioDriverList> drivers, int deviceId, bool input)
    : m_drivers(std::move(drivers))
    , m_deviceId(deviceId)
    , m_direction(input ? 1 : 0)
{
    ::sem_init(&m_wake, 0, 0);
}

CQORASIOEngine::~CQORASIOEngine()
{
    Stop();
    ::sem_destroy(&m_wake);
}

int CQORASIOEngine::Start(SEngineRequest request)
{
    std::lock_guard hold(m_commands);
    if (m_thread && m_state.load() == 1) {
        m_thread->Join();
        m_thread.reset();
    }
    if (!request.stream || m_state.load() != 1)
        return ASIO_START_BUSY;
    CQORASIOEngine* none = nullptr;
    if (!s_running.compare_exchange_strong(none, this))
        return ASIO_START_BUSY;
    const int kind = request.mode & SAMPLE_KIND_MASK;
    const bool record = (request.mode & SOUNDFILE_ACCESS_MASK) == SOUNDFILE_READWRITE;
    if ((kind != SAMPLE_PCM16 && kind != SAMPLE_PCM32) || !request.stream->IsValid()
        || record != (m_direction == 1)) {
        s_running.store(nullptr);
        return ASIO_START_BAD_STREAM;
    }
    const double rate = request.stream->GetSampleRate();
    m_rate = rate;
    int error = 0;
    std::unique_ptr<CSFIOAccess> cursor(
        request.stream->CreateAccess(request.mode & 0xFFFF, error, 0, request.first, request.last));
    if (!cursor) {
        s_running.store(nullptr);
        return ASIO_START_NO_CURSOR;
    }
    m_routes = request.routing;
    if (m_routes.empty())
        for (int c = 1; c <= cursor->GetChannelCount(); ++c)
            m_routes.emplace_back(c, c);
    m_total = cursor->GetLast() - cursor->GetFirst();
    m_done.store(0);
    m_driverCounter = 0;
    m_engineCounter = 0;
    m_posted.store(0);
    m_closePosted.store(false);
    m_stopAsked.store(false);
    m_cursor = std::move(cursor);
    m_request = std::move(request);
    if (!OpenAndStart(rate)) {
        m_cursor.reset();
        m_request = SEngineRequest {};
        s_running.store(nullptr);
        return ASIO_START_NO_DRIVER;
    }
    return ASIO_START_OK;
}

bool CQORASIOEngine::OpenAndStart(double rate)
{
    const SAsioDriverNode* node = m_drivers->OpenDriver(m_deviceId);
    if (!node)
        return false;
    int frames = m_request.frames;
    if (!m_drivers->CreateBuffers(rate, frames, &CQORASIOEngine::OnDriverCallback, this) || frames < 1) {
        m_drivers->UnloadDriver();
        return false;
    }
    m_bufferSize = frames;
    // Routes outside either side's channels are dropped.
    const int sourceChannels = m_cursor->GetChannelCount();
    const int deviceChannels = m_direction == 1 ? node->inputs : node->outputs;
    std::erase_if(m_routes, [&](const std::pair<int, int>& r) {
        return r.first < 1 || r.first > sourceChannels || r.second < 1 || r.second > deviceChannels;
    });
    const int blocks = std::max(m_request.buffers, kMinimumBlocks);
    const int bytes = GetSampleBytes(m_request.mode & SAMPLE_KIND_MASK);
    // The ring as a whole, before any block of it is made.
    const std::uint64_t blockBytes
        = std::uint64_t(frames) * std::uint64_t(std::max(sourceChannels, 0)) * std::uint64_t(bytes);
    if (!FitsInMemory(
            static_cast<std::uint64_t>(blocks), blockBytes + sizeof(SAsioBlock) + sizeof(SBlockState))) {
        m_drivers->UnloadDriver();
        return false;
    }
    m_ring.assign(static_cast<std::size_t>(blocks), SAsioBlock {});
    m_blockState = std::make_unique<SBlockState[]>(static_cast<std::size_t>(blocks));
    for (int i = 0; i < blocks; ++i) {
        SAsioBlock& block = m_ring[static_cast<std::size_t>(i)];
        block.data.assign(static_cast<std::size_t>(frames) * static_cast<std::size_t>(sourceChannels)
                * static_cast<std::size_t>(bytes),
            0);
        block.capacity = frames;
        block.channels = sourceChannels;
        block.bytes = bytes;
        m_blockState[static_cast<std::size_t>(i)].value.store(0);
        // The driver's thread reads and writes the blocks: they stay in memory (best effort).
        ::mlock(block.data.data(), block.data.size());
    }
    if (m_direction == 0) {
        // Blocks are filled before the driver starts, while reads fill whole blocks.
        for (std::size_t i = 0; i < m_ring.size(); ++i) {
            SAsioBlock& block = m_ring[i];
            m_cursor->SetBuffer(block.capacity, block.data.data());
            const int got = m_cursor->Transfer(m_gain.load());
            block.frames = std::max(got, 0);
            if (got <= 0)
                break;
            m_blockState[i].value.store(1);
            ++m_engineCounter;
            if (got < block.capacity)
                break;
        }
    }
    m_state.store(2, std::memory_order_release);
    if (!m_drivers->StartDriver()) {
        m_state.store(1);
        FreeRun();
        return false;
    }
    m_thread = std::make_unique<Thread>([this](Thread&) { return Run(); }, false);
    return true;
}

void CQORASIOEngine::OnDriverCallback(void* self, int half)
{
    static_cast<CQORASIOEngine*>(self)->OnDriverBuffer(half);
}

void CQORASIOEngine::OnDriverBuffer(int half)
{
    if (m_state.load(std::memory_order_acquire) != 2 || m_ring.empty())
        return;
    if (half < 0) {
        PostClose(); // the driver was lost
        return;
    }
    const std::size_t k = static_cast<std::size_t>(m_driverCounter % m_ring.size());
    SAsioBlock& block = m_ring[k];
    const int held = m_blockState[k].value.load(std::memory_order_acquire);
    if (m_direction == 1) {
        if (held != 0) {
            PostClose(); // overrun: the engine did not keep up
            return;
        }
        for (const auto& [source, device] : m_routes)
            m_drivers->ReadInput(half, device - 1, &block, source - 1);
        block.frames = block.capacity;
    } else {
        if (held == 0 || block.frames <= 0) {
            for (const auto& route : m_routes)
                m_drivers->WriteOutput(half, route.second - 1, nullptr, 0);
            PostClose(); // the stream ended or the engine did not keep up
            return;
        }
        for (const auto& [source, device] : m_routes)
            m_drivers->WriteOutput(half, device - 1, &block, source - 1);
        Advance(m_done, block.frames);
    }
    m_blockState[k].value.store(held ^ 1, std::memory_order_release);
    ++m_driverCounter;
    PostBlock();
}

// The driver side only counts: a wake-up (a system call that may hand the CPU to the woken
// thread) would fall inside its callback.
void CQORASIOEngine::PostBlock()
{
    m_posted.store(m_posted.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void CQORASIOEngine::PostClose()
{
    m_closePosted.store(true, std::memory_order_release);
}

int CQORASIOEngine::Run()
{
    const std::int64_t poll
        = std::clamp<std::int64_t>(static_cast<std::int64_t>(1e9 * m_bufferSize / std::max(m_rate, 1.0) / 4),
            kShortestPollNs, kLongestPollNs);
    std::uint64_t handled = 0;
    std::int64_t quietNs = 0; // since the last post
    for (;;) {
        timespec until {};
        ::clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += poll;
        while (until.tv_nsec >= 1'000'000'000) {
            until.tv_nsec -= 1'000'000'000;
            ++until.tv_sec;
        }
        // Stop wakes the thread at once; posts are seen at the next look.
        ::sem_timedwait(&m_wake, &until);
        const std::uint64_t posted = m_posted.load(std::memory_order_acquire);
        quietNs = posted == handled ? quietNs + poll : 0;
        for (; handled < posted && !m_stopAsked.load(); ++handled)
            OnBlockDone();
        // A driver that stopped calling back (a stalled server) ends the run too.
        if (m_stopAsked.load() || m_closePosted.load(std::memory_order_acquire) || quietNs >= kStallNs)
            break;
    }
    Finish();
    return 0;
}

void CQORASIOEngine::OnBlockDone()
{
    if (m_state.load() != 2 || m_ring.empty())
        return;
    const std::size_t k = static_cast<std::size_t>(m_engineCounter % m_ring.size());
    SAsioBlock& block = m_ring[k];
    const int held = m_blockState[k].value.load(std::memory_order_acquire);
    if (m_direction == 0) {
        if (held == 0) {
            m_cursor->SetBuffer(block.capacity, block.data.data());
            const int got = m_cursor->Transfer(m_gain.load());
            block.frames = std::max(got, 0);
            if (got > 0) {
                m_blockState[k].value.store(1, std::memory_order_release);
                ++m_engineCounter;
            }
        } else {
            m_stopAsked.store(true);
        }
    } else {
        if (held == 1) {
            m_cursor->SetBuffer(block.capacity, block.data.data());
            const int written = std::max(m_cursor->Transfer(1.0f), 0);
            Advance(m_done, written);
            const bool full = written < block.frames;
            block.frames = 0;
            m_blockState[k].value.store(0, std::memory_order_release);
            ++m_engineCounter;
            if (full)
                m_stopAsked.store(true);
        } else {
            m_stopAsked.store(true);
        }
    }
    if (m_request.notify)
        m_request.notify(EngineEvent::Run, m_done.load());
}

void CQORASIOEngine::FreeRun()
{
    m_drivers->UnloadDriver();
    for (SAsioBlock& block : m_ring)
        ::munlock(block.data.data(), block.data.size());
    m_ring.clear();
    m_blockState.reset();
}

void CQORASIOEngine::Finish()
{
    m_state.store(4);
    FreeRun();
    m_cursor.reset();
    const auto notify = std::move(m_request.notify);
    m_request = SEngineRequest {};
    s_running.store(nullptr);
    m_state.store(1);
    // Every end of a run, whatever ended it, reaches the owner as EXIT with 0 frames.
    if (notify)
        notify(EngineEvent::Exit, 0);
}

int CQORASIOEngine::Stop()
{
    std::lock_guard hold(m_commands);
    m_stopAsked.store(true);
    ::sem_post(&m_wake);
    if (m_thread) {
        m_thread->Join();
        m_thread.reset();
    }
    return 0;
}

bool CQORASIOEngine::GetProgress(
    std::uint32_t& flags, std::int64_t& position, std::int64_t& total, int& percent)
{
    const bool running = m_state.load() == 2;
    flags = running ? (m_direction == 1 ? ENGINE_RECORDING : ENGINE_PLAYING) : 0;
    position = running ? m_done.load() : 0;
    total = running ? m_total : 0;
    percent = total >= 1
        ? static_cast<int>(100.0 * static_cast<double>(position) / static_cast<double>(total))
        : 0;
    return true;
}

} // namespace qor
