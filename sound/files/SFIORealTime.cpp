// The live device stream: one block per channel travels between the stream and the engine;
// the block's event tells the stream when the engine has handed it back.
#include "sound/files/SFIORealTime.h"

#include <algorithm>
#include <cstring>

namespace qor {

namespace {

// A device that keeps a block longer than its own duration and this margin has stopped.
constexpr int kBlockMarginMs = 5000;

// Used when the given length is zero or negative. At 48000 Hz these frames last about 12.4 hours.
constexpr std::int64_t kOpenEnded = 2147483647;

} // namespace

// An access mode that is neither read nor read-write gives kind 0. The engine is then dropped, so
// IsValid reports false. At 44100 Hz a requested block of 1000 frames is below the 2205-frame
// limit and becomes 11025.
CSFIORealTime::CSFIORealTime(std::unique_ptr<CQORWaveEngine> engine, int channels, double rate,
    std::int64_t length, int mode, int blocks, int blockSize)
    : CSFIO((mode & SOUNDFILE_ACCESS_MASK) == SOUNDFILE_READ        ? SFIO_ADC
            : (mode & SOUNDFILE_ACCESS_MASK) == SOUNDFILE_READWRITE ? SFIO_DAC
                                                                    : 0)
    , m_engine(m_kind ? std::move(engine) : nullptr)
    , m_mode(mode)
    , m_blockCount(blocks < 2 ? 4 : blocks)
    , m_blockSize(blockSize < rate / 20 ? static_cast<int>(rate) / 4 : blockSize)
{
    m_channels = std::max(channels, 1);
    m_channelSet.SelectAll();
    m_sampleRate = rate;
    m_deviceRate = rate;
    m_first = 0;
    m_last = length > 0 ? length : kOpenEnded;
}

CSFIORealTime::~CSFIORealTime()
{
    CriticalSectionLock hold(m_lock);
    // Users may still be counted here. Setting the count to 1 sends ReleaseRef down its last-user
    // path, which stops the device while the blocks still exist. ReleaseRef locks m_lock again on
    // the same thread, so the lock must be re-entrant.
    if (m_usage > 0) {
        m_usage = 1;
        ReleaseRef();
    }
}

bool CSFIORealTime::AcceptsMode(int mode) const
{
    const int direction = m_kind == SFIO_ADC ? SOUNDFILE_READ : SOUNDFILE_READWRITE;
    return m_kind && (mode & SOUNDFILE_ACCESS_MASK) == direction && (mode & SAMPLE_KIND_MASK) == SAMPLE_FLOAT
        && !(mode & SOUNDFILE_BACKWARDS);
}

CSFIOAccess* CSFIORealTime::CreateAccess(
    int mode, int& error, int bufferFrames, std::int64_t first, std::int64_t last)
{
    CriticalSectionLock hold(m_lock);
    if (!AcceptsMode(mode)) {
        error = SFIO_ERROR_FLAG;
        return nullptr;
    }
    // Blocks exist only while the device is open, so a user must have called AddRef successfully
    // first.
    if (m_block.empty()) {
        error = SFIO_ERROR_NO_BLOCK;
        return nullptr;
    }
    return CreateCheckedAccess(mode, error, bufferFrames, first, last);
}

int CSFIORealTime::AddRef()
{
    CriticalSectionLock hold(m_lock);
    // The user is counted even when opening fails, and later users do not retry. The count has to
    // return to zero before another attempt is made.
    if (m_usage++ > 0 || !m_engine)
        return m_usage;
    // Blocks that memory cannot hold, here and in the engine, leave the stream without a block,
    // as a device that cannot be opened does.
    if (!EngineBlocksFitInMemory(m_mode & SAMPLE_KIND_MASK, m_channels, m_blockSize, sizeof(float)))
        return m_usage;
    m_block.assign(
        static_cast<std::size_t>(m_channels), std::vector<float>(static_cast<std::size_t>(m_blockSize)));
    m_blockPointers.clear();
    for (auto& channel : m_block)
        m_blockPointers.push_back(channel.data());
    m_blockDone.Set();
    m_position = 0;
    m_stopped = false;
    if (!m_engine->OpenBufferStream(
            m_mode & SAMPLE_KIND_MASK, m_sampleRate, m_channels, m_blockCount, m_blockSize)) {
        FreeBlocks();
        return m_usage;
    }
    // A recording engine needs the block before the first read can wait for it. An output block is
    // queued once it is full.
    if (m_kind == SFIO_ADC)
        QueueBlock();
    return m_usage;
}

int CSFIORealTime::ReleaseRef()
{
    CriticalSectionLock hold(m_lock);
    // A surplus release leaves the count at zero.
    if (m_usage <= 0 || --m_usage > 0)
        return m_usage;
    if (m_block.empty())
        return m_usage;
    if (m_kind == SFIO_DAC) {
        // A position equal to the block size means Transfer has already queued this block. With
        // 11025 frames and position 3000, frames 3000 to 11024 become silence before queueing.
        if (m_position > 0 && m_position < m_blockSize) {
            for (auto& channel : m_block)
                std::fill(channel.begin() + m_position, channel.end(), 0.0f);
            QueueBlock();
        }
        if (m_position > 0)
            WaitBlock();
        m_engine->Stop();
    } else {
        // The engine may still be filling the block. It is stopped first and then given time to
        // hand the block back, because FreeBlocks releases that memory.
        m_engine->Stop();
        WaitBlock();
    }
    FreeBlocks();
    return m_usage;
}

void CSFIORealTime::FreeBlocks()
{
    m_block.clear();
    m_blockPointers.clear();
    m_position = 0;
}

bool CSFIORealTime::QueueBlock()
{
    m_stopped = !m_engine->QueueBuffer(m_blockPointers.data(), m_blockDone);
    return !m_stopped;
}

bool CSFIORealTime::WaitBlock()
{
    // 11025 frames at 44100 Hz last 250 ms, so the wait ends after 5250 ms at the latest. The
    // lower bound of 1 keeps a zero rate out of the division.
    const auto blockMs = static_cast<std::uint32_t>(1000.0 * m_blockSize / std::max(m_sampleRate, 1.0));
    return m_blockDone.Wait(blockMs + kBlockMarginMs);
}

// m_position also tells who holds the block: 0 when recording, or m_blockSize when playing, means
// it went to the engine. Playing 12000 frames with blocks of 11025 fills and queues one block,
// waits for it, then puts 975 frames at its start.
int CSFIORealTime::Transfer(int mode, std::int64_t, int n, void* buffer)
{
    CriticalSectionLock hold(m_lock);
    if (!AcceptsMode(mode) || m_block.empty() || n < 0)
        return SFIO_OUT_OF_RANGE;
    auto* frames = static_cast<float*>(buffer);
    const auto channels = static_cast<std::size_t>(m_channels);
    int done = 0;
    while (done < n) {
        if (m_kind == SFIO_ADC) {
            if (m_position == 0 && (m_stopped || !WaitBlock()))
                return SFIO_READ_FAILED;
        } else if (m_position == m_blockSize) {
            m_position = 0;
            if (!WaitBlock())
                return SFIO_WRITE_FAILED;
        }
        const int d = std::min(m_blockSize - m_position, n - done);
        for (int j = 0; j < d; ++j) {
            float* frame = frames + (static_cast<std::size_t>(done) + j) * channels;
            for (std::size_t c = 0; c < channels; ++c) {
                if (m_kind == SFIO_ADC)
                    frame[c] = m_block[c][static_cast<std::size_t>(m_position + j)];
                else
                    m_block[c][static_cast<std::size_t>(m_position + j)] = frame[c];
            }
        }
        m_position += d;
        done += d;
        if (m_position == m_blockSize) {
            // A refused block comes back at once: the device has stopped.
            const bool queued = QueueBlock();
            // Playing leaves the position at the block size, so the wait is put off until the next
            // write or the last ReleaseRef.
            if (m_kind == SFIO_ADC)
                m_position = 0;
            if (!queued)
                return m_kind == SFIO_ADC ? SFIO_READ_FAILED : SFIO_WRITE_FAILED;
        }
    }
    return n;
}

} // namespace qor
