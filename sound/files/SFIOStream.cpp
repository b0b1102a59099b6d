/*
 * Moves frames between a caller's buffer and a range of an open sound file, converting the sample
 * kind and picking out the selected channels. Transfer checks the range and then takes one of two
 * paths: directly between file and buffer when the layouts agree, or through m_frames, which
 * PackFrames fills for a write and UnpackFrames empties for a read. The file's lock is held for
 * the whole transfer, and the stream counts as a user of the file from construction to
 * destruction.
 */
#include "sound/files/SFIOStream.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "sound/files/SoundFile.h"

namespace qor {

CSFIOStream::CSFIOStream(CSoundFile* file, std::int64_t first, std::int64_t last, const CChannelSet& channels)
    : CSFIO(SFIO_STREAM)
{
    if (!file || !file->IsOpen() || first < 0 || first >= last)
        return;
    CriticalSectionLock hold(file->GetLock());
    const int fileChannels = file->GetChannelCount();
    const int selected = channels.CountSelected(fileChannels);
    // Tested before AddUser, so a stream that stays unattached leaves no user behind that would
    // keep the file from closing.
    if (selected < 1)
        return;
    m_file = file;
    m_file->AddUser();
    m_fileChannels = fileChannels;
    m_fileKind = file->GetSampleKind();
    m_channels = selected;
    m_channelSet = channels;
    m_sampleRate = m_deviceRate = file->GetSampleRate();
    m_first = first;
    m_last = last;
}

CSFIOStream::~CSFIOStream()
{
    if (m_file) {
        CriticalSectionLock hold(m_file->GetLock());
        m_file->ReleaseUser();
    }
}

bool CSFIOStream::IsWritable() const
{
    return m_file && m_file->GetAccessMode() == SOUNDFILE_READWRITE;
}

std::int64_t CSFIOStream::GetReadableLength() const
{
    // The range may reach past the file's end. For a stream from 100 to 500, a file of 300 frames
    // gives 200 and one of 50 frames gives 0.
    return m_file ? std::clamp(m_file->GetFrameCount() - m_first, std::int64_t(0), GetLength()) : 0;
}

CSFIOAccess* CSFIOStream::CreateAccess(
    int mode, int& error, int bufferFrames, std::int64_t first, std::int64_t last)
{
    if (m_file && (mode & SOUNDFILE_ACCESS_MASK) == SOUNDFILE_READWRITE && !IsWritable()) {
        error = SFIO_ERROR_NO_FILE;
        return nullptr;
    }
    return CreateCheckedAccess(mode, error, bufferFrames, first, last);
}

bool CSFIOStream::HoldWrites(bool on)
{
    return m_file && m_file->HoldWrites(on);
}

bool CSFIOStream::GetChangeCount(std::uint64_t& count) const
{
    if (!m_file)
        return false;
    count = m_file->GetChangeCount();
    return true;
}

int CSFIOStream::GetStoredSampleKind() const
{
    // A stream of some of the file's channels picks them out sample by sample.
    return m_file && m_channels == m_fileChannels ? m_fileKind : 0;
}

bool CSFIOStream::FlushWrites()
{
    return !m_file || m_file->FlushWrites();
}

int CSFIOStream::Transfer(int mode, std::int64_t frame, int n, void* buffer)
{
    if (!m_file || n < 0 || frame < m_first || frame + n > m_last)
        return SFIO_OUT_OF_RANGE;
    if (n == 0)
        return 0;
    // Covers the read, the packing and the write together, so no other holder of this lock can
    // change the unselected channels between them or use m_frames meanwhile.
    CriticalSectionLock hold(m_file->GetLock());
    const int kind = mode & SAMPLE_KIND_MASK;
    const bool writing = (mode & SOUNDFILE_ACCESS_MASK) == SOUNDFILE_READWRITE;
    if (MovesFramesAsTheyAre(kind, writing, frame, n)) {
        if (writing)
            return m_file->WriteFrames(frame, n, buffer, nullptr) ? n : SFIO_WRITE_FAILED;
        return m_file->ReadFrames(frame, n, buffer, false, nullptr) ? n : SFIO_READ_FAILED;
    }
    // The buffer is kept for later transfers and replaced when a longer one comes. After a failed
    // allocation the size is 0, so the next call tries again.
    if (n > m_framesSize) {
        m_frames = m_file->AllocFrames(n);
        m_framesSize = m_frames ? n : 0;
        if (!m_frames)
            return SFIO_NO_BUFFER;
    }
    if (writing) {
        // The channels this stream does not show keep what the file holds (zeros past its end).
        if (m_channels < m_fileChannels && !m_file->ReadFrames(frame, n, m_frames.get(), true, nullptr))
            return SFIO_READ_FAILED;
        PackFrames(kind, buffer, n);
        return m_file->WriteFrames(frame, n, m_frames.get(), nullptr) ? n : SFIO_WRITE_FAILED;
    }
    if (!m_file->ReadFrames(frame, n, m_frames.get(), false, nullptr))
        return SFIO_READ_FAILED;
    UnpackFrames(kind, buffer, n);
    return n;
}

bool CSFIOStream::MovesFramesAsTheyAre(int kind, bool writing, std::int64_t frame, int n) const
{
    if (kind != m_fileKind || m_channels != m_fileChannels)
        return false;
    if (writing)
        return true;
    // A read goes straight into the caller's buffer only when it cannot fail half-way for
    // want of frames (a failed read leaves the buffer as it was) and needs no gain.
    return std::bit_cast<std::uint32_t>(m_readGain) == std::bit_cast<std::uint32_t>(1.0f)
        && frame + n <= m_file->GetFrameCount();
}

void CSFIOStream::PackFrames(int kind, const void* source, int n)
{
    // With every channel present the interleaving is the same on both sides, so n frames convert
    // as one run of n * m_channels samples.
    if (m_channels == m_fileChannels) {
        ConvertSamples(
            kind, source, 0, 1, m_fileKind, m_frames.get(), 0, 1, std::int64_t(n) * m_channels, 1.0f);
        return;
    }
    // j counts the channels of the caller's buffer and c those of the file. With channels 2 and 4
    // of four selected, buffer channel 0 goes to file channel 1 and buffer channel 1 to file
    // channel 3.
    int j = 0;
    for (int c = 0; c < m_fileChannels; ++c) {
        if (m_channelSet.IsSelected(c + 1))
            ConvertSamples(
                kind, source, j++, m_channels, m_fileKind, m_frames.get(), c, m_fileChannels, n, 1.0f);
    }
}

void CSFIOStream::UnpackFrames(int kind, void* target, int n) const
{
    // The gain applies to reads; PackFrames passes 1.0, so writing back what was read does not
    // undo it.
    const float gain = m_readGain;
    if (m_channels == m_fileChannels) {
        ConvertSamples(
            m_fileKind, m_frames.get(), 0, 1, kind, target, 0, 1, std::int64_t(n) * m_channels, gain);
        return;
    }
    int j = 0;
    for (int c = 0; c < m_fileChannels; ++c) {
        if (m_channelSet.IsSelected(c + 1))
            ConvertSamples(
                m_fileKind, m_frames.get(), c, m_fileChannels, kind, target, j++, m_channels, n, gain);
    }
}

} // namespace qor
