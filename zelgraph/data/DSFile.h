// CDSFile and CDSFSpec: the swap files of graph data sets. A swap file keeps one component
// stream of a data set (raw samples, block extremes, spectra, parameter values) as
// fixed-size records of doubles, stored as 32-bit floats (CDSFile) or 16-bit half floats
// (CDSFSpec), headerless and little-endian. It is written while data arrives, switched to
// reading when the transfer ends and read back whenever the view changes.
//
// The file is "qor<random hex>.tmp" in TempFolder() (made when missing; the current folder
// when it cannot be made), created with O_EXCL | O_NOFOLLOW and mode 0600, and held with an
// exclusive flock for its whole life, so that the start-up clean-up of another instance
// (DeleteSwapFiles) leaves it alone; it is deleted with its object. A file that cannot be
// made (a temporary folder that is no folder, say) leaves the path empty and Open fails (the
// data set does not count the component). Switching modes truncates and rewinds the same
// descriptor.
//
// Failures of reads, writes and closing are shown later in a message box (PostUserPromptLater,
// never from inside a paint or a locked worker) and change no counter: a failed write also
// drops what the file did not take, so the counters always describe what the file holds.
//
// Every operation takes the file's own (re-entrant) lock, which comes after the data set's
// lock in the lock order. Data sets use it on the graph's thread and on the drawing worker.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qor {

// Kinds of GetCounter.
inline constexpr int DSF_BYTES_WRITTEN = 0;
inline constexpr int DSF_BYTES_READ = 1;
inline constexpr int DSF_RECORDS_WRITTEN = 2;
inline constexpr int DSF_RECORDS_READ = 4;

class CDSFile {
public:
    CDSFile();
    virtual ~CDSFile();
    CDSFile(const CDSFile&) = delete;
    CDSFile& operator=(const CDSFile&) = delete;

    // Records of the record size in bytes (a multiple of 8: one double each 8 bytes).
    virtual void WriteRecord(const double* record);
    virtual void WriteRecords(const double* records, std::uint64_t n);
    virtual void ReadRecord(double* record);
    virtual void ReadRecords(double* records, std::uint64_t n);
    // Moves the read position over n records.
    virtual void Skip(std::uint64_t n);
    // DSF_BYTES_READ, DSF_RECORDS_WRITTEN, DSF_RECORDS_READ; any other kind the bytes written.
    // Bytes count the stored (packed) form.
    virtual std::uint64_t GetCounter(int kind) const;
    // Back to the first record for reading; the write counters stay.
    virtual void Rewind();
    // 1: reading from the first record (no counter changes); 0: the file is emptied for
    // writing (Open). Other values are only stored. Returns the mode.
    virtual std::uint8_t SetMode(std::uint8_t mode);
    std::uint8_t GetMode() const;

    // Empties the file for writing (every counter 0, the record size kept); a file that was
    // closed is made anew. False when there is no file.
    bool Open();
    // Deletes and closes the file; every counter 0. False when closing failed (shown).
    bool Close();
    // The counters are rescaled to describe the same byte positions under the new size.
    void SetRecordSize(std::uint64_t size);
    std::uint64_t GetRecordSize() const;
    std::uint64_t GetWriteCount() const;
    // The file's full path; empty when none could be made.
    std::wstring GetPath() const;
    bool IsOpen() const;

protected:
    // Bytes of one stored value: 4 (float) or 2 (half float).
    explicit CDSFile(int valueWidth);
    // The n doubles in their stored form (n × value width bytes); the buffer is kept between
    // calls and valid until the next.
    virtual const unsigned char* Pack(const double* values, std::size_t n);
    // A buffer for n stored values, and their conversion into doubles once read into it.
    virtual unsigned char* UnpackBuffer(std::size_t n);
    virtual void Unpack(std::size_t n, double* values);
    std::recursive_mutex& Lock() const { return m_lock; }

private:
    bool WriteBytes(const double* values, std::uint64_t length);
    bool ReadBytes(double* values, std::uint64_t length);
    bool WriteRaw(const unsigned char* bytes, std::uint64_t n);
    bool ReadRaw(unsigned char* bytes, std::uint64_t n);
    // Writes the pending bytes at the end of the file; on failure they are dropped.
    bool Flush();
    bool WriteAt(std::uint64_t offset, const unsigned char* bytes, std::uint64_t n);
    // A failed write: the file and the counters go back to what the file held before.
    void DropUnwritten();
    bool MakeFile();
    void DropReadBuffer() { m_readLength = 0; }
    std::uint64_t StoredRecordSize() const
    {
        return m_recordSize / 8 * static_cast<std::uint64_t>(m_valueWidth);
    }

    mutable std::recursive_mutex m_lock;
    int m_fd = -1;
    std::wstring m_path;
    std::uint8_t m_mode = 0;
    std::uint64_t m_bytesWritten = 0;
    std::uint64_t m_bytesRead = 0;
    std::uint64_t m_recordsWritten = 0;
    std::uint64_t m_recordsRead = 0;
    std::uint64_t m_recordSize = 0;
    const int m_valueWidth;
    // Bytes the file holds; writes go to its end, reads to the read position.
    std::uint64_t m_committed = 0;
    std::uint64_t m_readPos = 0;
    std::size_t m_bufferSize = 8192;
    std::vector<unsigned char> m_pending;
    std::vector<unsigned char> m_readBuffer;
    std::uint64_t m_readStart = 0;
    std::size_t m_readLength = 0;
    std::vector<float> m_floats;
};

// Half-float swap file of spectra.
class CDSFSpec : public CDSFile {
public:
    CDSFSpec();

protected:
    const unsigned char* Pack(const double* values, std::size_t n) override;
    unsigned char* UnpackBuffer(std::size_t n) override;
    void Unpack(std::size_t n, double* values) override;

private:
    std::vector<float> m_floats;
    std::vector<std::uint16_t> m_halves;
};

} // namespace qor
