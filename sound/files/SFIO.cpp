/*
 * Implements the shared half of a signal stream and the cursor that moves blocks through it.
 * CreateAccess checks the stream and the mode, then hands out a cursor that holds one usage of the
 * stream until it is destroyed. A cursor's Transfer works out the stream frame from its own
 * position, calls the stream's Transfer under the stream's lock and advances by the frames moved.
 * The base stream's Transfer only refuses, so a stream kind moves samples by overriding it.
 */
#include "sound/files/SFIO.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/Memory.h"

namespace qor {

namespace {

struct KindNameRow {
    int kind;
    const wchar_t* name;
};

constexpr KindNameRow kKindNames[] = {
    { SFIO_STREAM, L"Stream" },
    { SFIO_SEQUENCE, L"Sequence" },
    { SFIO_ADC, L"ADC" },
    { SFIO_DAC, L"DAC" },
};

bool IsAccessKind(int kind)
{
    return kind == SAMPLE_PCM16 || kind == SAMPLE_PCM24 || kind == SAMPLE_PCM32 || kind == SAMPLE_FLOAT;
}

} // namespace

// ---- CSFIO ---------------------------------------------------------------------------------

int CSFIO::Transfer(int, std::int64_t, int, void*)
{
    return SFIO_OUT_OF_RANGE;
}

CSFIOAccess* CSFIO::CreateAccess(
    int mode, int& error, int bufferFrames, std::int64_t first, std::int64_t last)
{
    return CreateCheckedAccess(mode, error, bufferFrames, first, last);
}

CSFIOAccess* CSFIO::CreateCheckedAccess(
    int mode, int& error, int bufferFrames, std::int64_t first, std::int64_t last)
{
    if (!IsValid()) {
        error = SFIO_ERROR_INVALID;
        return nullptr;
    }
    const int access = mode & SOUNDFILE_ACCESS_MASK;
    if (access != SOUNDFILE_READ && access != SOUNDFILE_READWRITE) {
        error = SFIO_ERROR_OPERATION;
        return nullptr;
    }
    if (!IsAccessKind(mode & SAMPLE_KIND_MASK)) {
        error = SFIO_ERROR_CODING;
        return nullptr;
    }
    // The unique_ptr destroys the cursor when its buffer cannot be had, which gives its usage of
    // the stream back.
    auto cursor = std::make_unique<CSFIOAccess>(*this, mode, first, last);
    if (bufferFrames > 0 && !cursor->SetBuffer(bufferFrames)) {
        error = SFIO_ERROR_ALLOC;
        return nullptr;
    }
    error = 0;
    return cursor.release();
}

int CSFIO::AddRef()
{
    CriticalSectionLock hold(m_lock);
    return ++m_usage;
}

int CSFIO::ReleaseRef()
{
    CriticalSectionLock hold(m_lock);
    return --m_usage;
}

int CSFIO::GetUsage() const
{
    CriticalSectionLock hold(m_lock);
    return m_usage;
}

bool CSFIO::DeleteIfUnused(bool remove)
{
    {
        // The lock is a member of this object, so the scope must close before delete destroys it.
        CriticalSectionLock hold(m_lock);
        if (m_usage > 0)
            return false;
    }
    if (remove)
        delete this;
    return true;
}

int CSFIO::GetKindName(std::wstring& name) const
{
    for (const KindNameRow& row : kKindNames) {
        if (row.kind == m_kind)
            name = row.name;
    }
    return m_kind;
}

// ---- CSFIOAccess ---------------------------------------------------------------------------

CSFIOAccess::CSFIOAccess(CSFIO& stream, int mode, std::int64_t first, std::int64_t last)
    : m_stream(stream)
    , m_mode(mode)
    , m_sampleBytes(GetSampleBytes(mode & SAMPLE_KIND_MASK))
    , m_channels(stream.GetChannelCount())
{
    // One hold covers both lengths and AddRef, which takes the same lock again and relies on it
    // being recursive.
    CriticalSectionLock hold(stream.GetLock());
    const std::int64_t length = stream.GetLength();
    // For [100, 500) of a long enough stream with 300 readable frames a reader keeps [100, 300);
    // with 50 readable it gets the empty [100, 100).
    if (first >= 0 && first < last && last <= length) {
        m_first = first;
        m_last = last;
    } else {
        m_first = 0;
        m_last = length;
    }
    // A reader gets the frames that exist and then the end, never a failed read of frames
    // the storage does not hold.
    if ((mode & SOUNDFILE_ACCESS_MASK) == SOUNDFILE_READ)
        m_last = std::clamp(stream.GetReadableLength(), m_first, m_last);
    stream.AddRef();
}

CSFIOAccess::~CSFIOAccess()
{
    CriticalSectionLock hold(m_stream.GetLock());
    m_stream.ReleaseRef();
}

void* CSFIOAccess::SetBuffer(int frames, void* buffer)
{
    // The old buffer goes first, so a failure below leaves the cursor without one and Transfer
    // answers SFIO_NO_BUFFER. A borrowed buffer never enters m_owned and is therefore not freed
    // here.
    FreeBuffer();
    if (frames <= 0)
        return nullptr;
    if (buffer) {
        m_buffer = buffer;
    } else {
        const std::int64_t bytes = GetBufferBytes(frames, 0);
        if (bytes <= 0 || !FitsInMemory(static_cast<std::uint64_t>(bytes)))
            return nullptr;
        m_owned.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)]);
        if (!m_owned)
            return nullptr;
        m_buffer = m_owned.get();
    }
    m_bufferFrames = frames;
    return m_buffer;
}

void CSFIOAccess::FreeBuffer()
{
    m_owned.reset();
    m_buffer = nullptr;
    m_bufferFrames = 0;
}

std::int64_t CSFIOAccess::GetBufferBytes(int frames, int channels) const
{
    const std::int64_t f = frames <= 0 ? m_bufferFrames : frames;
    const std::int64_t c = channels <= 0 ? m_channels : channels;
    return f * m_sampleBytes * c;
}

std::int64_t CSFIOAccess::Seek(std::int64_t position)
{
    if (position >= 0 && position <= m_last - m_first)
        m_position = position;
    return m_position;
}

int CSFIOAccess::Transfer(float gain)
{
    if (!m_buffer)
        return SFIO_NO_BUFFER;
    const std::int64_t remaining = (m_last - m_first) - m_position;
    if (remaining <= 0)
        return 0;
    const int n = static_cast<int>(std::min<std::int64_t>(m_bufferFrames, remaining));
    const bool backwards = (m_mode & SOUNDFILE_BACKWARDS) != 0;
    const bool writing = (m_mode & SOUNDFILE_ACCESS_MASK) == SOUNDFILE_READWRITE;
    CriticalSectionLock hold(m_stream.GetLock());
    // Backwards over [0, 1000) with 400-frame blocks, positions 0, 400 and 800 start at frames
    // 600, 200 and 0, the last block holding 200. GetFirst shifts the cursor's range to the
    // stream's own frame numbers.
    const std::int64_t frame
        = m_stream.GetFirst() + (backwards ? m_last - n - m_position : m_first + m_position);
    // The stream only sees forward blocks: a backwards write is reversed before the call and again
    // after it, even on failure, so the caller's buffer gets its order back.
    if (backwards && writing)
        ReverseFrames(n);
    m_stream.SetReadGain(gain);
    const int result = m_stream.Transfer(m_mode & ~SOUNDFILE_BACKWARDS, frame, n, m_buffer);
    // The gain belongs to the shared stream; left set, it would stay in force for a direct call of
    // the stream's Transfer.
    m_stream.SetReadGain(1.0f);
    if (result > 0)
        m_position += result;
    if (backwards && (writing || result > 0))
        ReverseFrames(n);
    return result;
}

void CSFIOAccess::ReverseFrames(int n)
{
    const std::size_t frameBytes = static_cast<std::size_t>(m_sampleBytes) * m_channels;
    auto* bytes = static_cast<std::uint8_t*>(m_buffer);
    // Eight bytes hold a stereo frame of 4-byte samples; wider frames use the heap. With odd n the
    // middle frame stays put.
    std::uint8_t swap[8];
    std::unique_ptr<std::uint8_t[]> wide;
    std::uint8_t* temp = swap;
    if (frameBytes > sizeof swap) {
        wide.reset(new std::uint8_t[frameBytes]);
        temp = wide.get();
    }
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        std::memcpy(temp, bytes + i * frameBytes, frameBytes);
        std::memcpy(bytes + i * frameBytes, bytes + j * frameBytes, frameBytes);
        std::memcpy(bytes + j * frameBytes, temp, frameBytes);
    }
}

void CSFIOAccess::PutChannel(const void* mono, int channel, int n)
{
    const int kind = m_mode & SAMPLE_KIND_MASK;
    ConvertSamples(kind, mono, 0, 1, kind, m_buffer, channel, m_channels, n, 1.0f);
}

void CSFIOAccess::GetChannel(void* mono, int channel, int n) const
{
    const int kind = m_mode & SAMPLE_KIND_MASK;
    ConvertSamples(kind, m_buffer, channel, m_channels, kind, mono, 0, 1, n, 1.0f);
}

} // namespace qor
