// An open sound file as the shell environment keeps it in its sound-file list: raw samples
// (Binary), the segmented QO5 format or RIFF/WAVE with an optional "dir5" segment chunk. Whole
// interleaved frames are read and written at frame indexes; every public operation holds the
// file's recursive lock, which streams also hold around a read-convert-write sequence.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Sync.h"
#include "sound/files/WinFile.h"

namespace qor {

// Result codes of Open, Create and Close.
inline constexpr int SOUNDFILE_OK = 0;
inline constexpr int SOUNDFILE_BAD_ARGUMENTS = -195;
inline constexpr int SOUNDFILE_UNKNOWN_FORMAT = -196;
inline constexpr int SOUNDFILE_CANNOT_OPEN = -197;
inline constexpr int SOUNDFILE_HEADER_FAILED = -198;
inline constexpr int SOUNDFILE_CANNOT_CREATE = -199;
inline constexpr int SOUNDFILE_IN_USE = -200;

// The error output of a write that would take a file past what its header can describe.
inline constexpr std::uint32_t SOUNDFILE_TOO_LARGE = 223; // ERROR_FILE_TOO_LARGE

// One segment (begin < end) or marker (begin == end) of a file's directory.
struct SSoundSegment {
    std::wstring name;
    int begin = 0;
    int end = 0;
};

class CSoundFile {
public:
    CSoundFile();
    // Closes the file when it is open.
    ~CSoundFile();
    CSoundFile(const CSoundFile&) = delete;
    CSoundFile& operator=(const CSoundFile&) = delete;

    // Opens an existing recognised file for reading (0), refuses an existing unrecognised one
    // (-196), else creates a file of the type in kindAndType & 0xF00 (QO5 or Wave) with the
    // kind in its low byte and opens it for writing. -195 rate or channels not positive,
    // -199 the file cannot be created (*win32Error set), -198 the header cannot be written
    // (the new file is deleted), -200 already open.
    int Create(const std::wstring& path, int kindAndType, int channels, double rate, int reserved,
        std::uint32_t* win32Error);
    // Opens a sound file; (flags >> 12) & 3 == 3 writes, else reads; type nibble 1 (0x100)
    // is a raw file with kind flags & 0xFF, channels, rate and headerSize from the arguments.
    // 0 success; -196 not recognised or raw values out of range; -197 cannot be opened
    // (*win32Error set); -200 already open.
    int Open(const std::wstring& path, int flags, int channels, double rate, int headerSize,
        std::uint32_t* win32Error);
    // Closes an unused file (0; a Wave file written to gets its sizes fixed first); a file in
    // use stays open (-200); a closed file gives 0.
    int Close();

    bool IsOpen() const;
    // The full path; false when closed.
    bool GetPathName(std::wstring& path) const;
    double GetSampleRate() const;
    int GetChannelCount() const;
    std::int64_t GetFrameCount() const;
    // The kind callers see (an A-law file reads and writes as PCM16).
    int GetSampleKind() const;
    int GetFileType() const;
    int GetAccessMode() const;
    bool IsALaw() const;
    // Bytes of one stored frame.
    int GetBytesPerFrame() const;
    std::int64_t GetDataOffset() const;
    // Why the last Open (or the Open inside Create) refused an existing file as no sound file
    // of ours (-196), for the user: "no RIFF header", "zero channels", ...; empty when it did
    // not refuse one, or for a raw file whose values were out of range.
    std::wstring GetRefusal() const;
    // The frames a Wave file's data chunk announces when the file ends before them (a file cut
    // short, opened with the frames it holds); -1 when the file holds what it announces or
    // announces no size (0 or 0xFFFFFFFF: a writer that never fixed its sizes).
    std::int64_t GetAnnouncedFrameCount() const;

    // The lock streams hold around a read-convert-write sequence.
    CriticalSection& GetLock() const { return m_lock; }
    // Streams over the file raise and lower its usage count; a used file does not close.
    int AddUser();
    int ReleaseUser();

    // A buffer of n frames in the caller's view (channels × kind bytes); null when too large.
    std::unique_ptr<std::uint8_t[]> AllocFrames(std::int64_t n) const;
    // Reads n frames at index into buffer. With zeroFill missing frames read as zeros and the
    // result is true; without it the result is true only when all frames were there.
    bool ReadFrames(std::int64_t index, std::int64_t n, void* buffer, bool zeroFill, std::uint32_t* error);
    // Writes n frames at index; true when every byte was written. A Wave file refuses to grow
    // past 4 GiB (SOUNDFILE_TOO_LARGE).
    bool WriteFrames(std::int64_t index, std::int64_t n, const void* buffer, std::uint32_t* error);
    // Keeps frames [first, last) of a file open for writing.
    bool Crop(std::int64_t first, std::int64_t last, std::uint32_t* error);

    // Write-behind for writers that move small blocks in order (one block a step): while at
    // least one writer holds it, writes that continue one another collect in memory (up to
    // kWriteBehindBytes) and reach the file in one write when the block is full, when a write
    // does not continue it, before any read or change of the file, at FlushWrites, when the
    // last holder lets go and at close. A deferred write that fails fails the call that
    // flushes it. HoldWrites(true) makes the block (false when short of storage).
    static constexpr std::int64_t kWriteBehindBytes = 1 << 16;
    bool HoldWrites(bool on);
    bool FlushWrites(std::uint32_t* error = nullptr);
    // Grows with every change of the samples (a write, held or not, a crop, a close): a
    // reader that keeps samples ahead of its cursor reads them anew when it has changed. Any
    // thread, without the lock.
    std::uint64_t GetChangeCount() const { return m_changes.load(std::memory_order_acquire); }

    // The file's segment directory: a QO5 directory or a Wave file's "dir5" chunk. False for
    // a closed or Binary file and for a directory that cannot be read.
    bool ReadSegments(std::vector<SSoundSegment>& segments);

private:
    struct SRiffLayout;
    // The header readers answer the kind, 0 when the file is not theirs.
    // A header with the QO5 magic whose values are refused gives its refusal (the Wave reader
    // is then not tried); the Wave reader gives one for every file it refuses.
    int ReadQO5Header(std::wstring& refusal);
    int ReadWaveHeader(std::wstring& refusal);
    bool ScanRiff(SRiffLayout& layout, std::wstring* refusal = nullptr) const;
    bool WriteQO5Header(int kind, int channels, double rate);
    bool WriteWaveHeader(int kind, int channels, double rate);
    bool UpdateWaveSizes();
    bool ReadQO5Directory(std::vector<SSoundSegment>& segments);
    bool ReadDir5(std::vector<SSoundSegment>& segments);
    void CloseFile(bool remove);
    // The bytes at offset, into the held block or straight to the file.
    bool WriteBytes(std::int64_t offset, const void* bytes, std::int64_t n, std::uint32_t* error);

    mutable CriticalSection m_lock;
    CWinFile m_file;
    bool m_alaw = false;
    int m_flags = 0; // kind | type | access; 0 when closed
    int m_channels = 0;
    double m_sampleRate = 0;
    std::int64_t m_dataOffset = 0;
    // End of the sample data: the file's end, or a Wave data chunk's end when that lies
    // inside the file (chunks may follow it).
    std::int64_t m_dataEnd = 0;
    std::int64_t m_dataEndAtOpen = 0;
    // A Wave data chunk's end as its size announces it, past the file's end; -1 otherwise.
    std::int64_t m_announcedDataEnd = -1;
    std::wstring m_refusal;
    int m_users = 0;
    int m_bytesPerFrame = 0;
    // Write-behind: the holders, and the block not yet written at m_heldOffset.
    int m_writeHolders = 0;
    std::atomic<std::uint64_t> m_changes { 0 };
    std::vector<std::uint8_t> m_held;
    std::int64_t m_heldOffset = 0;
};

} // namespace qor
