/*
 * Moves samples between a stream cursor's floats and an atom's doubles, block by block. A
 * successful Bind creates the cursor, Reserve then sizes the float buffer, and Read, Write and
 * WriteBuffer go through UseFrames, which lends that buffer to the cursor. Small sequential reads
 * can be served instead by CSFIOReadAhead, which lends the cursor a larger block of its own. Both
 * compete for the cursor's one buffer, so m_frames goes back to 0 whenever the float buffer has to
 * be lent again. ReadWholeWave runs the whole sequence once for a mono item.
 */
#include "zelatom/WaveItemStream.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "base/number/TargetClones.h"
#include "platform/Memory.h"
#include "runtime/items/ShellItem.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPUnit.h"
#include "sound/files/SampleKinds.h"
#include "sound/wave/ShellWave.h"
#include "zelatom/AtomItems.h"

namespace qor {

namespace {

// The conversions between the cursor's floats and the atoms' doubles, in vector loops.
QOR_VECTOR_CLONES void WidenSamples(const float* from, double* to, int n, double scale)
{
#pragma omp simd
    for (int i = 0; i < n; ++i)
        to[i] = static_cast<double>(from[i]) * scale;
}

QOR_VECTOR_CLONES void NarrowSamples(const double* from, float* to, int n)
{
#pragma omp simd
    for (int i = 0; i < n; ++i)
        to[i] = static_cast<float>(from[i]);
}

} // namespace

EWaveBind CWaveItemStream::Bind(CSPUnit* unit, const CSPData* name, bool write, int channels)
{
    // Dropping the old binding before any check means that a refused Bind leaves the object
    // unbound, not still on its former item.
    Unbind();
    m_channels = std::max(channels, 1);
    if (!name || name->GetType() != SPDATA_STRING || !name->GetString())
        return WAVE_NOT_TEXT;
    auto* item = FindUnitItem<CShellWave>(unit, name->GetString());
    if (!item)
        return WAVE_NO_ITEM;
    CSFIO* stream = item->GetSFIO();
    // The float buffer is sized by m_channels and not by the stream, so the two must agree: a call
    // for 2 channels refuses a mono stream, and the default call refuses a stereo one.
    if (!stream || !stream->IsValid()
        || (channels > 1 ? stream->GetChannelCount() != channels : stream->GetChannelCount() > 1))
        return WAVE_BAD_STREAM;
    int error = 0;
    const int mode = (write ? SOUNDFILE_READWRITE : SOUNDFILE_READ) | SAMPLE_FLOAT;
    m_access.reset(stream->CreateAccess(mode, error, 0, -1, -1));
    return m_access ? WAVE_BOUND : WAVE_NO_ACCESS;
}

void CWaveItemStream::HoldWrites()
{
    // The stream's answer is kept so that Unbind releases only a hold that was granted; the flag
    // also stops a second call from taking another.
    if (m_access && !m_holdsWrites && (m_access->GetMode() & SOUNDFILE_ACCESS_MASK) == SOUNDFILE_READWRITE)
        m_holdsWrites = m_access->GetStream().HoldWrites(true);
}

bool CWaveItemStream::Flush()
{
    return !m_access || m_access->GetStream().FlushWrites();
}

bool CWaveItemStream::Reserve(int maxFrames)
{
    if (!m_access || maxFrames < 1)
        return false;
    // A buffer of frames that a script chose is asked for before it is made.
    if (!FitsInMemory(
            static_cast<std::uint64_t>(maxFrames) * static_cast<std::uint64_t>(m_channels), sizeof(float)))
        return false;
    try {
        m_floats.assign(static_cast<std::size_t>(maxFrames) * m_channels, 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The assign may have moved the storage while the cursor still points at the old place. No
    // valid n equals 0, so the next UseFrames lends the buffer again.
    m_frames = 0;
    return true;
}

bool CSFIOReadAhead::Start(CSFIOAccess& cursor, int frames)
{
    // Clearing the counts makes the first Next load a block whatever stamp is left over. When the
    // cursor does not qualify, m_ahead stays empty and the result is still true, so the caller
    // simply reads directly.
    Stop();
    std::uint64_t count = 0;
    if (frames < 1 || (cursor.GetMode() & SOUNDFILE_ACCESS_MASK) == SOUNDFILE_READWRITE
        || (cursor.GetMode() & SOUNDFILE_BACKWARDS) != 0 || !cursor.GetStream().GetChangeCount(count))
        return true;
    // Kept at 1 or more because GetFrames divides by it.
    m_frameBytes = static_cast<std::size_t>(std::max<std::int64_t>(cursor.GetBufferBytes(1, 0), 1));
    if (!FitsInMemory(static_cast<std::uint64_t>(frames), m_frameBytes))
        return false;
    try {
        m_ahead.assign(static_cast<std::size_t>(frames) * m_frameBytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_start = cursor.GetPosition();
    return true;
}

void CSFIOReadAhead::Stop()
{
    m_ahead.clear();
    m_count = m_used = 0;
}

int CSFIOReadAhead::GetFrames() const
{
    return static_cast<int>(m_ahead.size() / m_frameBytes);
}

int CSFIOReadAhead::Next(CSFIOAccess& cursor, int n, const void*& frames)
{
    std::uint64_t stamp = 0;
    cursor.GetStream().GetChangeCount(stamp);
    // A block is loaded when the samples changed or too few are left for n. With 16384 frames
    // ahead and n = 100, 163 calls use 16300 frames; the next finds only 84 and loads again from
    // frame 16300, so a request is not split over two blocks.
    if (stamp != m_stamp || m_count - m_used < n) {
        // Read from where the caller is: the rest of the block again when it changed.
        const std::int64_t position = m_start + m_used;
        if (cursor.GetPosition() != position && cursor.Seek(position) != position)
            return 0;
        cursor.SetBuffer(GetFrames(), m_ahead.data());
        m_stamp = stamp;
        m_start = position;
        m_used = 0;
        const int read = cursor.Transfer(1.0f);
        // After a failure the block counts as empty and m_start is already the wanted position, so
        // the next call tries the same place again.
        m_count = std::max(0, read);
        if (read < 0)
            return read;
    }
    const int moved = std::min(n, m_count - m_used);
    frames = m_ahead.data() + static_cast<std::size_t>(m_used) * m_frameBytes;
    m_used += moved;
    return moved;
}

bool CWaveItemStream::ReadAhead(int frames)
{
    return !m_access || m_ahead.Start(*m_access, frames);
}

int CWaveItemStream::ReadAhead(double* dest, int n, double scale)
{
    const void* from = nullptr;
    // On an error from stays null, but moved is then 0 and the widening loop does not touch it.
    const int moved = std::max(0, m_ahead.Next(*m_access, n, from));
    m_frames = 0; // the cursor's buffer is the read-ahead block now
    // The stream's cursor moves floats.
    WidenSamples(static_cast<const float*>(from), dest, moved * m_channels, scale);
    return moved;
}

void CWaveItemStream::Unbind()
{
    // The hold must be given back first, since the stream is reached only through the cursor that
    // reset destroys.
    if (m_access && m_holdsWrites)
        m_access->GetStream().HoldWrites(false);
    m_holdsWrites = false;
    m_access.reset();
    m_floats.clear();
    m_frames = 0;
    m_ahead.Stop();
}

double CWaveItemStream::GetSampleRate() const
{
    return m_access ? m_access->GetStream().GetSampleRate() : 0;
}

std::int64_t CWaveItemStream::GetLength() const
{
    return m_access ? m_access->GetLast() - m_access->GetFirst() : 0;
}

std::int64_t CWaveItemStream::GetFirst() const
{
    return m_access ? m_access->GetFirst() : 0;
}

bool CWaveItemStream::UseFrames(int n)
{
    if (!m_access || n < 1 || n > static_cast<int>(m_floats.size()) / m_channels)
        return false;
    // Repeated blocks of one size skip SetBuffer; only a new n, or m_frames reset to 0, lends the
    // buffer again.
    if (n != m_frames) {
        m_access->SetBuffer(n, m_floats.data());
        m_frames = n;
    }
    return true;
}

int CWaveItemStream::Read(double* dest, int n, double scale)
{
    if (m_ahead.IsOn() && m_access && n >= 1 && n <= m_ahead.GetFrames())
        return ReadAhead(dest, n, scale);
    if (!UseFrames(n))
        return 0;
    const int moved = std::max(0, m_access->Transfer(1.0f));
    WidenSamples(m_floats.data(), dest, moved, scale);
    return moved;
}

int CWaveItemStream::Write(const double* src, int n)
{
    if (!UseFrames(n))
        return 0;
    NarrowSamples(src, m_floats.data(), n);
    return std::max(0, m_access->Transfer(1.0f));
}

EWaveBind ReadWholeWave(
    CSPUnit* owner, const CSPData* name, std::vector<double>& signal, double& rate, bool& read)
{
    CWaveItemStream stream;
    read = false;
    const EWaveBind bound = stream.Bind(owner, name, false);
    if (bound != WAVE_BOUND)
        return bound;
    rate = stream.GetSampleRate();
    const std::int64_t length = stream.GetLength();
    // The cap keeps the length within an int. Both the float buffer and signal exist at once, so
    // each sample is counted as 12 bytes. From here on WAVE_BOUND with read false means that the
    // item was found but its samples did not arrive.
    if (length < 1 || length > (1 << 30)
        || !FitsInMemory(static_cast<std::uint64_t>(length), sizeof(float) + sizeof(double))
        || !stream.Reserve(static_cast<int>(length)))
        return WAVE_BOUND;
    try {
        signal.assign(static_cast<std::size_t>(length), 0.0);
    } catch (const std::bad_alloc&) {
        return WAVE_BOUND;
    }
    read = stream.Read(signal.data(), static_cast<int>(length)) == length;
    return WAVE_BOUND;
}

int CWaveItemStream::WriteBuffer(int n)
{
    if (!UseFrames(n))
        return 0;
    return std::max(0, m_access->Transfer(1.0f));
}

} // namespace qor
