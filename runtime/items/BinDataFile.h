// The record reader and writer of binary data files. A file is a sequence of blocks; each
// block is a 12-byte header (element code, values per record, records; little-endian 32-bit
// words) followed by its records, each holding its values in the element type. In block
// mode (BINARY items) the blocks are walked, listed, read, appended, overwritten and
// deleted; in single-block mode (GDX items) the file is one block whose records are written
// and read one by one, and a header written with records 0 grows with every appended record.
//
// Values are doubles in memory. Writing to an integer element type truncates toward zero and
// saturates at the type's range (NaN becomes 0); every value that had to be clipped is
// counted, so callers can report it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qor {

class CFile;
class qorNumber;

class CBinDataFile {
public:
    enum Status { STATUS_OK = 0, STATUS_END = 1, STATUS_BAD_HEADER = 2 };
    enum ElementKind {
        ELEMENT_NONE = 0,
        ELEMENT_INT16 = 1,
        ELEMENT_INT32 = 2,
        ELEMENT_FLOAT32 = 3,
        ELEMENT_FLOAT64 = 4
    };
    static constexpr int kHeaderSize = 12;

    // The element code of a kind (0x102, 0x204, 0x304, 0x408), 0 for another kind.
    static std::uint32_t ElementCode(int kind);
    // Bytes per value of a kind, 0 for another kind.
    static int ElementSize(int kind);

    // Block mode: fails when a file is attached already; rewinds.
    bool AttachOpen(CFile* file);
    // Single-block mode over an empty or existing file (see the class comment).
    bool Attach(CFile* file, int kind, int values, int records);
    void Detach();
    bool IsAttached() const { return m_file != nullptr; }

    void Rewind();
    bool ReadHeader();
    // Positions the file at the first record of block n (block mode).
    bool SeekRecord(int block);
    // Advances to the next block and past its data; true in single-block mode.
    bool NextBlock();
    // Writes a header at the end of the file (block mode).
    bool WriteHeader(int kind, int values, int records, bool allowGrowable);
    bool UpdateHeader();
    // Cuts the file to length 0 (block mode); true when it is empty then.
    bool Clear();
    // Removes the current block (after SeekRecord) by moving what follows down.
    bool DeleteCurrentBlock();

    bool ReadRecordDoubles(double* values);
    bool WriteRecordDoubles(const double* values);
    // Every record of the current block at the file position, record i into column i.
    bool ReadIntoData(qorNumber& number);
    // The number must have the block's shape (values x records; a one-value block also takes
    // a vector of the records).
    bool WriteFromData(const qorNumber& number);

    // Single-block mode: records addressed from the start of the file.
    long long SeekToRecord(int n);
    bool ReadRecord(double* values, int n);
    bool ReadRecordsInto(qorNumber& number, int first);
    // n < 0 or n == fill count appends; n beyond the fill count fails; otherwise overwrites.
    bool WriteRecord(const double* values, int n);
    // The number's columns as consecutive records from first (< 0: the fill count).
    bool WriteRecordsFrom(const qorNumber& number, int first);

    // "%d %d %d %c%d": kind, values, records, I or F, bits per value; "%d %d %d unknown".
    void DescribeFormat(std::wstring& text) const;

    int GetStatus() const { return m_status; }
    int GetCurrentBlock() const { return m_currentBlock; }
    int GetKind() const { return m_kind; }
    int GetValues() const { return m_values; }
    int GetRecords() const { return m_records; }
    int GetFillCount() const { return m_fillCount; }
    bool IsSingleBlock() const { return m_singleBlock; }
    bool IsGrowable() const { return m_growable; }
    long long GetRecordBytes() const { return static_cast<long long>(m_values) * m_elementSize; }
    // Values clipped to the integer range since the last call; resets the count.
    long long TakeClippedCount() { return std::exchange(m_clipped, 0); }

private:
    bool SetShape(std::uint32_t code, int values, int records);
    bool SkipBlockData();
    long long BlockDataBytes() const { return GetRecordBytes() * m_records; }
    // count values between the file and doubles, in chunks.
    bool ReadValues(double* values, long long count);
    bool WriteValues(const double* values, long long count);

    CFile* m_file = nullptr; // not owned
    std::vector<char> m_buffer;
    bool m_singleBlock = false;
    bool m_growable = false;
    int m_fillCount = 0;
    int m_currentBlock = -1;
    int m_status = STATUS_OK;
    int m_kind = ELEMENT_NONE;
    int m_elementSize = 0;
    int m_values = 0;
    int m_records = 0;
    long long m_clipped = 0;
};

} // namespace qor
