/*
 * Reads and writes sound files by frame index, whether raw, QO5 or RIFF/WAVE, with A-law data
 * shown to callers as PCM16. Open lets a header reader fill in the format and the byte range from
 * m_dataOffset to m_dataEnd; frame calls compute their offsets from these. Small writes can be
 * held back in one contiguous block, which is flushed before anything reads, crops or closes the
 * file. Closing a written Wave file corrects its size fields. A nonzero m_flags means open, and
 * m_lock is taken again in nested calls, so it must let its own thread re-enter.
 */
#include "sound/files/SoundFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "dsp/coding/G711.h"
#include "platform/Memory.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"
#include "sound/files/SampleKinds.h"

namespace qor {

namespace {

// The QO5 and dir5 sizes fix where data begin and how tables are stepped through; they belong to
// the layouts on disk and cannot be tuned as kCropChunk can.
constexpr int kQO5HeaderBytes = 64;
constexpr int kQO5EntryBytes = 16;
constexpr int kQO5Entries = 1024;
constexpr int kDir5EntryBytes = 20;
constexpr int kWaveHeaderBytes = 44;
constexpr int kCropChunk = 32768;
constexpr std::int64_t kRiffLimit = 0xFFFFFFFFLL; // the largest size a RIFF field can hold
constexpr std::uint8_t kEndOfDirectory = 255;

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagALaw = 6;
constexpr std::uint16_t kTagFloat32 = 0xF32;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
// The fixed tail of the sub-format GUIDs of extensible files (after the 2-byte tag).
constexpr std::array<std::uint8_t, 14> kGuidTail
    = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

// These helpers put numbers together byte by byte, little-endian, so they depend neither on the
// machine's byte order nor on alignment: 44 AC reads as 0xAC44, or 44100.
std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}
void PutU16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v)
{
    PutU16(p, v);
    PutU16(p + 2, v >> 16);
}
bool IdIs(const std::uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

// "NAME    EXT" → "NAME.EXT": each part ends at its first byte below '!'.
std::wstring DirectoryName(const std::uint8_t* field)
{
    // The field is 8 bytes of name and 3 of extension, with no terminator, so both loops are
    // bounded by the field width. An empty extension leaves no trailing dot.
    std::string name;
    for (int i = 0; i < 8 && field[i] >= '!'; ++i)
        name += static_cast<char>(field[i]);
    name += '.';
    for (int i = 8; i < 11 && field[i] >= '!'; ++i)
        name += static_cast<char>(field[i]);
    if (name.back() == '.')
        name.pop_back();
    return FromCp1252(name);
}

// The sample kind a Wave format tag and bit depth stand for; 0 when none. Extensible files
// were resolved to their sub-format tag before.
int WaveKind(std::uint16_t tag, int bits, bool& alaw)
{
    alaw = false;
    if (tag == kTagPcm && bits == 8)
        return SAMPLE_PCM8;
    if (tag == kTagPcm && bits == 16)
        return SAMPLE_PCM16;
    // 20-bit samples are taken as occupying three bytes, like 24-bit ones.
    if (tag == kTagPcm && (bits == 20 || bits == 24))
        return SAMPLE_PCM24;
    if (tag == kTagPcm && bits == 32)
        return SAMPLE_PCM32;
    if ((tag == kTagFloat || tag == kTagFloat32) && bits == 32)
        return SAMPLE_FLOAT;
    // The kind names what callers get, 16-bit samples, while the flag records that the file holds
    // one byte for each.
    if (tag == kTagALaw && bits == 8) {
        alaw = true;
        return SAMPLE_PCM16;
    }
    return 0;
}

bool ValidKind(int kind)
{
    return GetSampleBytes(kind) > 0;
}

} // namespace

// Positions point at a chunk's contents, just past its 8-byte id and size; -1 means the chunk was
// not found.
struct CSoundFile::SRiffLayout {
    std::int64_t fmtPos = -1;
    std::uint32_t fmtSize = 0;
    std::int64_t dir5Pos = -1;
    std::uint32_t dir5Size = 0;
    std::int64_t dataPos = -1;
    std::uint32_t dataSize = 0;
};

CSoundFile::CSoundFile() = default;

CSoundFile::~CSoundFile()
{
    CriticalSectionLock hold(m_lock);
    if (m_flags)
        CloseFile(false);
}

// ---- Open, create, close -------------------------------------------------------------------

int CSoundFile::Create(
    const std::wstring& path, int kindAndType, int channels, double rate, int, std::uint32_t* win32Error)
{
    CriticalSectionLock hold(m_lock);
    // A file that already exists is not replaced. If it opens, it is handed back open for reading,
    // and a busy object or an unknown format is returned as that result.
    const int opened = Open(path, SOUNDFILE_READ, 1, 16000.0, 0, win32Error);
    if (opened != SOUNDFILE_CANNOT_OPEN)
        return opened;
    // A file that is not there yet is what a create expects: its error is none of the create's.
    if (win32Error)
        *win32Error = 0;
    // Checked before anything is made, so a refused call leaves no empty file behind.
    if (!(rate > 0) || channels <= 0)
        return SOUNDFILE_BAD_ARGUMENTS;
    if (!m_file.Open(path, 2, win32Error))
        return SOUNDFILE_CANNOT_CREATE;
    const int kind = kindAndType & SAMPLE_KIND_MASK;
    bool written = false;
    // A type other than QO5 or Wave writes no header, so it ends as a failure below.
    if ((kindAndType & 0xF00) == SOUNDFILE_QO5)
        written = WriteQO5Header(kind, channels, rate);
    else if ((kindAndType & 0xF00) == SOUNDFILE_WAVE)
        written = WriteWaveHeader(kind, channels, rate);
    // The file is removed when no header could be written, and closed in any case because Open
    // needs m_file free.
    m_file.Close(!written);
    if (!written)
        return SOUNDFILE_HEADER_FAILED;
    // Reading the new header back sets the format members through the same path as for an existing
    // file, now with write access.
    return Open(path, SOUNDFILE_READWRITE, 1, 16000.0, 0, win32Error);
}

int CSoundFile::Open(
    const std::wstring& path, int flags, int channels, double rate, int headerSize, std::uint32_t* win32Error)
{
    CriticalSectionLock hold(m_lock);
    if (m_flags)
        return SOUNDFILE_IN_USE;
    m_refusal.clear();
    m_announcedDataEnd = -1;
    // Both access bits must be set for writing: 0x3000 gives 3, while 0x1000 gives 1 and means
    // reading.
    const int access = ((flags >> 12) & 3) == 3 ? SOUNDFILE_READWRITE : SOUNDFILE_READ;
    if (!m_file.Open(path, access == SOUNDFILE_READWRITE ? 1 : 0, win32Error))
        return SOUNDFILE_CANNOT_OPEN;
    // The type stays 0 until a format accepts the file. Raw data are taken on the caller's word
    // and skip the header readers. Otherwise QO5 is tried first; if its signature is there but its
    // fields are bad, m_refusal is filled and Wave is not tried, so the reason given is the QO5
    // one.
    int type = 0;
    int kind = 0;
    if (((flags >> 8) & 0xF) == 1) {
        kind = flags & SAMPLE_KIND_MASK;
        if (ValidKind(kind) && channels >= 1 && channels <= 256 && rate >= 1 && rate <= 2000000
            && headerSize >= 0) {
            type = SOUNDFILE_BINARY;
            m_alaw = false;
            m_channels = channels;
            m_sampleRate = rate;
            m_dataOffset = headerSize;
            // A header size beyond the end of the file gives an empty data range, not a negative
            // one.
            m_dataEnd = std::max<std::int64_t>(m_file.GetSize(), m_dataOffset);
        }
    } else if ((kind = ReadQO5Header(m_refusal)) != 0) {
        type = SOUNDFILE_QO5;
    } else if (m_refusal.empty() && (kind = ReadWaveHeader(m_refusal)) != 0) {
        type = SOUNDFILE_WAVE;
    }
    if (type == 0) {
        m_file.Close(false);
        m_alaw = false;
        return SOUNDFILE_UNKNOWN_FORMAT;
    }
    // Set after the format has been accepted, since the getters and frame calls take a nonzero
    // value as leave to use the other members.
    m_flags = kind | type | access;
    // A-law differs from its reported kind here: a stereo frame takes 2 bytes in the file but 4 in
    // a caller's PCM16 buffer.
    m_bytesPerFrame = m_alaw ? m_channels : m_channels * GetSampleBytes(kind);
    // UpdateWaveSizes compares with this to tell whether the data have grown over whatever
    // followed them.
    m_dataEndAtOpen = m_dataEnd;
    return SOUNDFILE_OK;
}

int CSoundFile::Close()
{
    CriticalSectionLock hold(m_lock);
    if (!m_flags)
        return SOUNDFILE_OK;
    // Streams hold a raw pointer to this object and register through AddUser, so the file stays
    // open while one of them is attached.
    if (m_users > 0)
        return SOUNDFILE_IN_USE;
    CloseFile(false);
    return SOUNDFILE_OK;
}

void CSoundFile::CloseFile(bool remove)
{
    // The order matters: held bytes must reach the file before its sizes are worked out, and
    // UpdateWaveSizes still needs the open file and the format members.
    FlushWrites();
    m_changes.fetch_add(1, std::memory_order_acq_rel);
    m_writeHolders = 0;
    m_held = {};
    // A Wave file that was opened for writing but not written to keeps its header as it was.
    if ((m_flags & 0xF00) == SOUNDFILE_WAVE && (m_flags & SOUNDFILE_ACCESS_MASK) == SOUNDFILE_READWRITE
        && m_file.IsWritten())
        UpdateWaveSizes();
    m_file.Close(remove);
    m_flags = 0;
    m_alaw = false;
}

// ---- Getters -------------------------------------------------------------------------------

bool CSoundFile::IsOpen() const
{
    CriticalSectionLock hold(m_lock);
    return m_flags != 0;
}

bool CSoundFile::GetPathName(std::wstring& path) const
{
    CriticalSectionLock hold(m_lock);
    if (!m_flags)
        return false;
    path = m_file.GetPath();
    return true;
}

double CSoundFile::GetSampleRate() const
{
    CriticalSectionLock hold(m_lock);
    return m_flags ? m_sampleRate : 0;
}

int CSoundFile::GetChannelCount() const
{
    CriticalSectionLock hold(m_lock);
    return m_flags ? m_channels : 0;
}

std::int64_t CSoundFile::GetFrameCount() const
{
    CriticalSectionLock hold(m_lock);
    // Rounds down to whole frames: 1003 data bytes at 4 bytes per frame count as 250.
    return m_flags && m_bytesPerFrame > 0 ? (m_dataEnd - m_dataOffset) / m_bytesPerFrame : 0;
}

int CSoundFile::GetSampleKind() const
{
    CriticalSectionLock hold(m_lock);
    return m_flags & SAMPLE_KIND_MASK;
}

int CSoundFile::GetFileType() const
{
    CriticalSectionLock hold(m_lock);
    return m_flags & 0xF00;
}

int CSoundFile::GetAccessMode() const
{
    CriticalSectionLock hold(m_lock);
    return m_flags & SOUNDFILE_ACCESS_MASK;
}

bool CSoundFile::IsALaw() const
{
    CriticalSectionLock hold(m_lock);
    return m_flags && m_alaw;
}

int CSoundFile::GetBytesPerFrame() const
{
    CriticalSectionLock hold(m_lock);
    return m_flags ? m_bytesPerFrame : 0;
}

std::int64_t CSoundFile::GetDataOffset() const
{
    CriticalSectionLock hold(m_lock);
    return m_flags ? m_dataOffset : 0;
}

std::wstring CSoundFile::GetRefusal() const
{
    CriticalSectionLock hold(m_lock);
    return m_refusal;
}

std::int64_t CSoundFile::GetAnnouncedFrameCount() const
{
    CriticalSectionLock hold(m_lock);
    // -1 covers a closed file as well as a header that promised no more than is there.
    if (!m_flags || m_bytesPerFrame <= 0 || m_announcedDataEnd < 0)
        return -1;
    // Counted in whole frames: a chunk size that only adds part of a frame (or a pad byte)
    // announces nothing the file lacks.
    const std::int64_t announced = (m_announcedDataEnd - m_dataOffset) / m_bytesPerFrame;
    return announced > (m_dataEnd - m_dataOffset) / m_bytesPerFrame ? announced : -1;
}

int CSoundFile::AddUser()
{
    CriticalSectionLock hold(m_lock);
    return ++m_users;
}

int CSoundFile::ReleaseUser()
{
    CriticalSectionLock hold(m_lock);
    return --m_users;
}

// ---- Frames --------------------------------------------------------------------------------

std::unique_ptr<std::uint8_t[]> CSoundFile::AllocFrames(std::int64_t n) const
{
    CriticalSectionLock hold(m_lock);
    // Sized by the kind callers see, not by m_bytesPerFrame. For 1000 stereo A-law frames this
    // gives 4000 bytes, though the file holds 2000; the smaller size would be overrun when
    // ReadFrames expands them.
    const std::int64_t frameBytes = std::int64_t { m_channels } * GetSampleBytes(m_flags & SAMPLE_KIND_MASK);
    if (n <= 0 || frameBytes <= 0
        || !FitsInMemory(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(frameBytes)))
        return nullptr;
    const std::int64_t bytes = n * frameBytes;
    // Running out of memory gives null here, not an exception, and callers test for it.
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)]);
}

bool CSoundFile::ReadFrames(
    std::int64_t index, std::int64_t n, void* buffer, bool zeroFill, std::uint32_t* error)
{
    CriticalSectionLock hold(m_lock);
    // Held writes are not in the file yet, so they go out first; otherwise this read would return
    // the old samples.
    if (!m_flags || index < 0 || n < 0 || !FlushWrites(error))
        return false;
    const std::int64_t offset = m_dataOffset + index * m_bytesPerFrame;
    const std::int64_t bytes = n * m_bytesPerFrame;
    // Only the sample data are frames: chunks after a Wave file's data chunk are not.
    const std::int64_t there = std::clamp<std::int64_t>(m_dataEnd - offset, 0, bytes);
    std::unique_ptr<std::uint8_t[]> packed;
    std::uint8_t* target = static_cast<std::uint8_t*>(buffer);
    // The file's bytes go to a buffer of their own, because the caller's buffer receives samples
    // twice as wide.
    if (m_alaw) {
        if (!FitsInMemory(static_cast<std::uint64_t>(std::max<std::int64_t>(bytes, 1))))
            return false;
        packed.reset(
            new (std::nothrow) std::uint8_t[static_cast<std::size_t>(std::max<std::int64_t>(bytes, 1))]);
        if (!packed)
            return false;
        target = packed.get();
    }
    // Cleared before the read, so whatever the file does not supply stays zero. With 10 frames
    // asked for and 6 there, the last 4 are zeros.
    if (zeroFill)
        std::memset(target, 0, static_cast<std::size_t>(bytes));
    const std::int64_t got = m_file.ReadSomeAt(offset, target, there, error);
    if (got < 0)
        return false;
    if (m_alaw) {
        // One A-law byte is one sample, so the byte count is also the sample count.
        auto* samples = static_cast<std::int16_t*>(buffer);
        // Missing bytes expand to silence, not to the code 0's value.
        for (std::int64_t i = 0; i < bytes; ++i)
            samples[i] = i < got ? ALawToLinear(target[i]) : 0;
    }
    // A zero-filled read that comes up short sets this code and still returns true, so callers
    // must judge by the result and not by the error value.
    if (got < bytes && error)
        *error = WINFILE_HANDLE_EOF;
    return zeroFill || got == bytes;
}

bool CSoundFile::WriteFrames(std::int64_t index, std::int64_t n, const void* buffer, std::uint32_t* error)
{
    CriticalSectionLock hold(m_lock);
    if (!m_flags || index < 0 || n < 0 || (m_flags & SOUNDFILE_ACCESS_MASK) != SOUNDFILE_READWRITE)
        return false;
    const std::int64_t offset = m_dataOffset + index * m_bytesPerFrame;
    const std::int64_t bytes = n * m_bytesPerFrame;
    // The extra byte leaves room for the pad that closing adds after data of odd length. Refusing
    // here keeps the file within what its 32-bit size fields can state.
    if ((m_flags & 0xF00) == SOUNDFILE_WAVE && offset + bytes + 1 > kRiffLimit) {
        if (error)
            *error = SOUNDFILE_TOO_LARGE;
        return false;
    }
    bool ok = false;
    if (m_alaw) {
        if (!FitsInMemory(static_cast<std::uint64_t>(std::max<std::int64_t>(bytes, 1))))
            return false;
        std::unique_ptr<std::uint8_t[]> packed(
            new (std::nothrow) std::uint8_t[static_cast<std::size_t>(std::max<std::int64_t>(bytes, 1))]);
        if (!packed)
            return false;
        // The caller's samples are const, so the codes are built in a separate buffer, one byte
        // for each 16-bit sample.
        const auto* samples = static_cast<const std::int16_t*>(buffer);
        for (std::int64_t i = 0; i < bytes; ++i)
            packed[i] = LinearToALaw(samples[i]);
        ok = WriteBytes(offset, packed.get(), bytes, error);
    } else {
        ok = WriteBytes(offset, buffer, bytes, error);
    }
    // Moves as soon as the write is accepted, even if its bytes are still held, so GetFrameCount
    // includes them. Overwriting earlier frames leaves the end alone.
    if (ok)
        m_dataEnd = std::max(m_dataEnd, offset + bytes);
    return ok;
}

// Appends small writes to one pending block while someone holds writes. A block of 200 bytes at
// offset 1000 takes a write at 1200 directly; a write at 1300, or one that would overfill the
// block, flushes it first and starts a new one.
bool CSoundFile::WriteBytes(std::int64_t offset, const void* bytes, std::int64_t n, std::uint32_t* error)
{
    // Counted before the outcome is known, so a failed write also changes the number.
    m_changes.fetch_add(1, std::memory_order_acq_rel);
    const std::int64_t held = static_cast<std::int64_t>(m_held.size());
    if (m_writeHolders > 0 && n <= kWriteBehindBytes) {
        if (held > 0 && (offset != m_heldOffset + held || held + n > kWriteBehindBytes)
            && !FlushWrites(error))
            return false;
        if (m_held.empty())
            m_heldOffset = offset;
        // The block's storage was made by HoldWrites: no allocation here.
        const auto* from = static_cast<const std::uint8_t*>(bytes);
        m_held.insert(m_held.end(), from, from + n);
        return true;
    }
    // The older held bytes must go first: flushed later, they could overwrite what is written
    // here.
    return FlushWrites(error) && m_file.WriteAt(offset, bytes, n, error);
}

bool CSoundFile::HoldWrites(bool on)
{
    CriticalSectionLock hold(m_lock);
    if (!on) {
        // Holders are counted, and the last one to let go flushes and gets the result. A release
        // with no holders left, as after CloseFile reset the count, changes nothing and succeeds.
        if (m_writeHolders > 0 && --m_writeHolders == 0) {
            const bool flushed = FlushWrites();
            m_held = {};
            return flushed;
        }
        return true;
    }
    if (!m_flags || (m_flags & SOUNDFILE_ACCESS_MASK) != SOUNDFILE_READWRITE)
        return false;
    // Reserving comes before the count is raised, so a failure leaves no holder behind and
    // WriteBytes can rely on the space.
    try {
        m_held.reserve(static_cast<std::size_t>(kWriteBehindBytes));
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++m_writeHolders;
    return true;
}

bool CSoundFile::FlushWrites(std::uint32_t* error)
{
    CriticalSectionLock hold(m_lock);
    // With nothing pending this succeeds without touching the file, even a closed one.
    if (m_held.empty())
        return true;
    // The block goes either way: a failed write is reported once, to this caller.
    const bool ok
        = m_file.WriteAt(m_heldOffset, m_held.data(), static_cast<std::int64_t>(m_held.size()), error);
    m_held.clear();
    return ok;
}

bool CSoundFile::Crop(std::int64_t first, std::int64_t last, std::uint32_t* error)
{
    CriticalSectionLock hold(m_lock);
    // An empty range is allowed and leaves no frames. The flush comes last in the test, so a
    // refused call writes nothing, and it must precede the moves below, which work on the file
    // itself.
    if (!m_flags || (m_flags & SOUNDFILE_ACCESS_MASK) != SOUNDFILE_READWRITE || first < 0 || last < first
        || last > GetFrameCount() || !FlushWrites(error))
        return false;
    m_changes.fetch_add(1, std::memory_order_acq_rel);
    if (first > 0) {
        std::vector<std::uint8_t> chunk(kCropChunk);
        std::int64_t from = m_dataOffset + first * m_bytesPerFrame;
        const std::int64_t end = m_dataOffset + last * m_bytesPerFrame;
        std::int64_t to = m_dataOffset;
        // Frames move towards the front, chunk by chunk from the start. As the target lies before
        // the source, a write cannot land on bytes that are still to be read.
        while (from < end) {
            const std::int64_t n = std::min<std::int64_t>(kCropChunk, end - from);
            if (!m_file.ReadAt(from, chunk.data(), n, error) || !m_file.WriteAt(to, chunk.data(), n, error))
                return false;
            from += n;
            to += n;
        }
        // From here last is the new length: cropping 100 to 300 moves 200 frames to the start and
        // ends the data after frame 200.
        last -= first;
    }
    const std::int64_t newEnd = m_dataOffset + last * m_bytesPerFrame;
    std::uint32_t truncated = 0;
    // Both ends are set together, so that later growth is measured from the cropped end and not
    // from the one found at opening.
    if (m_file.Truncate(newEnd, &truncated))
        m_dataEnd = m_dataEndAtOpen = newEnd;
    if (error && truncated)
        *error = truncated;
    // A new end outside the file only means there was nothing to remove; a failing file
    // system leaves moved frames behind an end that did not move: that is no success.
    return truncated != WINFILE_IO_FAILED;
}

// ---- QO5 -----------------------------------------------------------------------------------

int CSoundFile::ReadQO5Header(std::wstring& refusal)
{
    // Returns 0 in two ways: with refusal untouched when the two signature bytes are missing, so
    // that another format may be tried, and with a reason when they are there but the fields are
    // out of range.
    std::uint8_t h[kQO5HeaderBytes];
    if (!m_file.ReadAt(0, h, sizeof h, nullptr) || h[0] != 0x53 || h[1] != 0x46)
        return 0;
    float rate;
    // The field lies at an odd offset, so it is copied out and not read through a float pointer.
    std::memcpy(&rate, h + 43, 4);
    const int channels = h[47];
    const int format = h[48];
    const int code = h[49];
    const int entries = U16(h + 50);
    const int entryBytes = U16(h + 52);
    if (!(rate >= 1.0f && rate <= 192000.0f) || channels < 1 || (format != 1 && format != 2) || code < 1
        || code > 3 || entries < 64 || entries > kQO5Entries || entryBytes != kQO5EntryBytes) {
        refusal = L"bad QO5 header";
        return 0;
    }
    m_alaw = false;
    m_channels = channels;
    m_sampleRate = rate;
    // Samples follow the directory: 1024 entries of 16 bytes put them at 16448, 64 entries at
    // 1088.
    m_dataOffset = kQO5HeaderBytes + std::int64_t(entryBytes) * entries;
    m_dataEnd = std::max<std::int64_t>(m_file.GetSize(), m_dataOffset);
    return format == 1 ? SAMPLE_PCM8 : SAMPLE_PCM16;
}

bool CSoundFile::WriteQO5Header(int kind, int channels, double rate)
{
    // The channel count is stored in one byte, hence the limit of 255, and of the sample kinds the
    // header is written for 8 and 16 bits alone.
    if (channels < 1 || channels > 255 || !(rate >= 1 && rate <= 192000)
        || (kind != SAMPLE_PCM8 && kind != SAMPLE_PCM16))
        return false;
    std::vector<std::uint8_t> bytes(kQO5HeaderBytes + kQO5EntryBytes * kQO5Entries, 0);
    bytes[0] = 0x53;
    bytes[1] = 0x46;
    const auto single = static_cast<float>(rate);
    std::memcpy(&bytes[43], &single, 4);
    bytes[47] = static_cast<std::uint8_t>(channels);
    bytes[48] = kind == SAMPLE_PCM8 ? 1 : 2;
    bytes[49] = kind == SAMPLE_PCM8 ? 2 : 3;
    PutU16(&bytes[50], kQO5Entries);
    PutU16(&bytes[52], kQO5EntryBytes);
    // Marks the last of the zeroed entries, at byte 16432, as the end of the directory, just
    // before the samples.
    bytes[kQO5HeaderBytes + kQO5EntryBytes * (kQO5Entries - 1)] = kEndOfDirectory;
    return m_file.WriteAt(0, bytes.data(), static_cast<std::int64_t>(bytes.size()), nullptr);
}

bool CSoundFile::ReadQO5Directory(std::vector<SSoundSegment>& segments)
{
    std::uint8_t h[kQO5HeaderBytes];
    if (!m_file.ReadAt(0, h, sizeof h, nullptr) || h[0] != 0x53 || h[1] != 0x46)
        return false;
    const int count = U16(h + 50);
    if (U16(h + 52) != kQO5EntryBytes || count < 64 || count > kQO5Entries)
        return false;
    std::vector<std::uint8_t> table(static_cast<std::size_t>(count) * kQO5EntryBytes);
    if (!m_file.ReadAt(kQO5HeaderBytes, table.data(), static_cast<std::int64_t>(table.size()), nullptr))
        return false;
    // Forces an end marker into the last slot of the copy in memory. Both loops below stop at that
    // marker alone, so without it a table lacking one would be read past its end.
    table[(count - 1) * kQO5EntryBytes] = kEndOfDirectory;
    auto entry = [&](int i) { return &table[static_cast<std::size_t>(i) * kQO5EntryBytes]; };
    for (int i = 0; entry(i)[0] != kEndOfDirectory; ++i) {
        const std::uint8_t* e = entry(i);
        const auto position = static_cast<std::int32_t>(U32(e + 12));
        // An entry is a type byte, 11 bytes of name and a 4-byte position. Bit 0 makes a point,
        // with start and end equal.
        if (e[0] & 1) {
            segments.push_back({ DirectoryName(e + 1), position, position });
        } else if (e[0] & 4) {
            // Bit 2 opens a segment that ends at the first later entry of the same name, whatever
            // that entry's type. Without such an entry the segment is left out.
            for (int j = i + 1; entry(j)[0] != kEndOfDirectory; ++j) {
                if (std::memcmp(entry(j) + 1, e + 1, 11) == 0) {
                    segments.push_back(
                        { DirectoryName(e + 1), position, static_cast<std::int32_t>(U32(entry(j) + 12)) });
                    break;
                }
            }
        }
    }
    return true;
}

// ---- RIFF/WAVE -----------------------------------------------------------------------------

bool CSoundFile::ScanRiff(SRiffLayout& layout, std::wstring* refusal) const
{
    // Returns false for the caller to pass on, and stores the reason when one is wanted;
    // UpdateWaveSizes and ReadDir5 pass no string.
    auto refuse = [refusal](const wchar_t* why) {
        if (refusal)
            *refusal = why;
        return false;
    };
    const std::int64_t size = m_file.GetSize();
    std::uint8_t h[12];
    if (!m_file.ReadAt(0, h, 12, nullptr) || !IdIs(h, "RIFF") || !IdIs(h + 8, "WAVE"))
        return refuse(L"no RIFF header");
    std::int64_t pos = 12;
    for (;;) {
        std::uint8_t chunk[8];
        // This also ends the loop when no data chunk turns up: each pass moves on by at least the
        // 8 header bytes until a read fails at the file's end.
        if (!m_file.ReadAt(pos, chunk, 8, nullptr))
            return refuse(layout.fmtPos < 0 ? L"no fmt chunk" : L"no data chunk");
        const std::uint32_t chunkSize = U32(chunk + 4);
        const std::int64_t dataPos = pos + 8;
        // Until the fmt chunk is found, other chunks are skipped, so a data chunk standing before
        // it is not accepted.
        if (layout.fmtPos < 0) {
            if (IdIs(chunk, "fmt ")) {
                if (chunkSize < 16)
                    return refuse(L"fmt chunk too short");
                if (dataPos + chunkSize > size)
                    return refuse(L"fmt chunk cut short");
                layout.fmtPos = dataPos;
                layout.fmtSize = chunkSize;
            }
        } else if (IdIs(chunk, "data")) {
            // The scan stops at the data, so a dir5 chunk counts when it stands between fmt and
            // data. The size is passed on unchecked, since it may be a placeholder or too large.
            layout.dataPos = dataPos;
            layout.dataSize = chunkSize;
            return true;
        } else if (IdIs(chunk, "dir5") && layout.dir5Pos < 0) {
            // The directory must lie inside the file: a hostile size never allocates more.
            if (chunkSize < kDir5EntryBytes || chunkSize % kDir5EntryBytes != 0 || dataPos + chunkSize > size)
                return refuse(L"bad dir5 chunk");
            layout.dir5Pos = dataPos;
            layout.dir5Size = chunkSize;
        }
        // A chunk of odd size is followed by a pad byte.
        pos = dataPos + chunkSize + (chunkSize & 1);
    }
}

int CSoundFile::ReadWaveHeader(std::wstring& refusal)
{
    SRiffLayout layout;
    if (!ScanRiff(layout, &refusal))
        return 0;
    std::uint8_t fmt[40] {};
    // Reads at most the 40 bytes that an extensible header needs; a plain chunk of 16 leaves the
    // rest zero.
    const std::int64_t fmtBytes = std::min<std::int64_t>(layout.fmtSize, sizeof fmt);
    if (!m_file.ReadAt(layout.fmtPos, fmt, fmtBytes, nullptr)) {
        refusal = L"fmt chunk cut short";
        return 0;
    }
    std::uint16_t tag = U16(fmt);
    // Read as signed, so a stored 0xFFFF becomes -1 and is refused below as a bad count.
    const int channels = static_cast<std::int16_t>(U16(fmt + 2));
    const auto rate = static_cast<std::int32_t>(U32(fmt + 4));
    const int bits = static_cast<std::int16_t>(U16(fmt + 14));
    if (tag == kTagExtensible) {
        // The sub-format GUID decides: PCM or IEEE float, as the plain tags.
        if (fmtBytes < 40 || U16(fmt + 16) < 22
            || std::memcmp(fmt + 26, kGuidTail.data(), kGuidTail.size()) != 0
            || (U16(fmt + 24) != kTagPcm && U16(fmt + 24) != kTagFloat)) {
            refusal = L"unknown extensible sub-format";
            return 0;
        }
        // From here an extensible file is handled as its plain equivalent, and messages name the
        // sub-format's code.
        tag = U16(fmt + 24);
    }
    if (channels == 0) {
        refusal = L"zero channels";
        return 0;
    }
    if (channels < 1 || channels > 256) {
        refusal = FormatW(L"bad channel count %d", channels);
        return 0;
    }
    if (rate < 1 || rate > 2000000) {
        refusal = FormatW(L"bad sampling rate %d", static_cast<int>(rate));
        return 0;
    }
    bool alaw = false;
    const int kind = WaveKind(tag, bits, alaw);
    if (kind == 0) {
        // Tells a known format with an unsupported depth, such as PCM at 12 bits, from a code that
        // is not handled at all.
        const bool known = tag == kTagPcm || tag == kTagFloat || tag == kTagFloat32 || tag == kTagALaw;
        refusal = known ? FormatW(L"%d bits per sample with format code %d", bits, static_cast<int>(tag))
                        : FormatW(L"unknown format code %d", static_cast<int>(tag));
        return 0;
    }
    const std::int64_t size = m_file.GetSize();
    // The members are set after the last check, so a refused file does not leave half of its
    // format here.
    m_alaw = alaw;
    m_channels = channels;
    m_sampleRate = rate;
    m_dataOffset = layout.dataPos;
    // A data size of 0 (never fixed) or one past the file's end leaves the file's end.
    const std::int64_t chunkEnd = layout.dataPos + layout.dataSize;
    // A chunk from 44 with 1000 bytes ends the data at 1044 if the file reaches that far; in a
    // file of 500 bytes the data end at 500 and 1044 is kept as the announced end.
    m_dataEnd = layout.dataSize > 0 && chunkEnd <= size ? chunkEnd : std::max(size, m_dataOffset);
    // A size that is no placeholder but runs past the end: the file was cut short.
    if (layout.dataSize > 0 && layout.dataSize != 0xFFFFFFFF && chunkEnd > size)
        m_announcedDataEnd = chunkEnd;
    return kind;
}

bool CSoundFile::WriteWaveHeader(int kind, int channels, double rate)
{
    if (channels < 1 || channels > 256 || !(rate >= 1 && rate <= 2000000) || !ValidKind(kind))
        return false;
    const bool alaw = kind == SAMPLE_PCM16 && m_alaw;
    const std::uint32_t sampleBytes = alaw ? 1 : static_cast<std::uint32_t>(GetSampleBytes(kind));
    const std::uint16_t tag = alaw ? kTagALaw : kind == SAMPLE_FLOAT ? kTagFloat : kTagPcm;
    const auto wholeRate = static_cast<std::uint32_t>(rate);
    std::uint8_t h[kWaveHeaderBytes];
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own 8 bytes of id and size: 44 - 8 = 36 for a header without
    // data.
    PutU32(h + 4, 36);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, tag);
    PutU16(h + 22, static_cast<std::uint32_t>(channels));
    PutU32(h + 24, wholeRate);
    // Bytes per second: 16-bit stereo at 44100 gives 2 * 2 * 44100 = 176400.
    PutU32(h + 28, sampleBytes * static_cast<std::uint32_t>(channels) * wholeRate);
    PutU16(h + 32, sampleBytes * static_cast<std::uint32_t>(channels));
    PutU16(h + 34, sampleBytes * 8);
    std::memcpy(h + 36, "data", 4);
    // Stays 0 until UpdateWaveSizes fills it in at closing; ReadWaveHeader takes a 0 as data
    // running to the end of the file.
    PutU32(h + 40, 0);
    return m_file.WriteAt(0, h, sizeof h, nullptr);
}

bool CSoundFile::UpdateWaveSizes()
{
    SRiffLayout layout;
    // The sizes are written back only into a file that still scans as RIFF/WAVE with a data chunk.
    if (!ScanRiff(layout))
        return false;
    // Data written past the old end overwrote whatever chunks followed: the file ends with
    // the data then. Otherwise chunks after the data stay.
    if (m_dataEnd > m_dataEndAtOpen || m_file.GetSize() < m_dataEnd)
        m_file.Resize(m_dataEnd, nullptr);
    const std::int64_t dataBytes = m_dataEnd - m_dataOffset;
    // Padding is added when the data end the file; with chunks behind them the byte after the data
    // is already taken.
    if ((dataBytes & 1) && m_file.GetSize() == m_dataEnd) {
        const std::uint8_t pad = 0;
        if (!m_file.WriteAt(m_dataEnd, &pad, 1, nullptr))
            return false;
    }
    // Asked for again because the pad counts in the RIFF size but not in the data size. Three mono
    // PCM8 frames make a file of 44 + 3 + 1 = 48 bytes, with 40 in the RIFF field and 3 in the
    // data field.
    const std::int64_t size = m_file.GetSize();
    if (size - 8 > kRiffLimit || dataBytes > kRiffLimit)
        return false;
    std::uint8_t riff[4];
    PutU32(riff, static_cast<std::uint32_t>(size - 8));
    std::uint8_t data[4];
    PutU32(data, static_cast<std::uint32_t>(dataBytes));
    // The data chunk's size field is the 4 bytes right before its contents.
    return m_file.WriteAt(4, riff, 4, nullptr) && m_file.WriteAt(m_dataOffset - 4, data, 4, nullptr);
}

bool CSoundFile::ReadDir5(std::vector<SSoundSegment>& segments)
{
    SRiffLayout layout;
    if (!ScanRiff(layout))
        return false;
    // A Wave file without a directory is no failure: the list just gains nothing.
    if (layout.dir5Pos < 0)
        return true;
    std::vector<std::uint8_t> table(layout.dir5Size);
    if (!m_file.ReadAt(layout.dir5Pos, table.data(), layout.dir5Size, nullptr))
        return false;
    const std::size_t count = table.size() / kDir5EntryBytes;
    // ScanRiff accepts this chunk when it is a whole number of entries and at least one, so count
    // - 1 is valid. The marker put there stops the loop within the table.
    table[(count - 1) * kDir5EntryBytes] = kEndOfDirectory;
    for (std::size_t i = 0; table[i * kDir5EntryBytes] != kEndOfDirectory; ++i) {
        const std::uint8_t* e = &table[i * kDir5EntryBytes];
        // Unlike in QO5, one entry holds both ends: a type byte, 11 bytes of name, then start and
        // end of 4 bytes each.
        if (e[0] & 1)
            segments.push_back({ DirectoryName(e + 1), static_cast<std::int32_t>(U32(e + 12)),
                static_cast<std::int32_t>(U32(e + 16)) });
    }
    return true;
}

bool CSoundFile::ReadSegments(std::vector<SSoundSegment>& segments)
{
    CriticalSectionLock hold(m_lock);
    // The directory readers go to the file directly and not through ReadFrames, so held bytes have
    // to be written out here.
    if (!FlushWrites())
        return false;
    switch (m_flags & 0xF00) {
    case SOUNDFILE_QO5:
        return ReadQO5Directory(segments);
    case SOUNDFILE_WAVE:
        return ReadDir5(segments);
    // Raw files have no directory, and a closed object has type 0; both end here.
    default:
        return false;
    }
}

} // namespace qor
