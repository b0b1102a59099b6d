/*
 * Reads and writes binary files made of blocks, each a header of three 32-bit words (element code,
 * values per record, records) followed by the records. A file is used in one of two ways:
 * AttachOpen walks any number of blocks from the start, while Attach binds a file of exactly one
 * block whose records are then reached by number. The shape fields set from the latest header
 * drive all sizes and offsets, so a header must be read or written before any values. Callers work
 * in doubles, and the narrower element types are converted in pieces on the way.
 */
#include "runtime/items/BinDataFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include <unistd.h>

#include "base/number/qorNumber.h"
#include "platform/File.h"
#include "platform/WideFormat.h"

namespace qor {

// Headers and values are copied between memory and file without swapping bytes.
static_assert(std::endian::native == std::endian::little, "the block format is little-endian, as this host");

namespace {

// More bytes than any file can hold: a shape or record offset beyond this comes from a
// damaged header, and sums of file positions with it cannot overflow.
constexpr long long kMaxBlockBytes = 1LL << 62;

struct SElementType {
    std::uint32_t code;
    int size;
};

// By element kind 1 to 4.
constexpr std::array<SElementType, 4> kElementTypes = { {
    { 0x102, 2 },
    { 0x204, 4 },
    { 0x304, 4 },
    { 0x408, 8 },
} };

constexpr long long kChunkValues = 1 << 16;
constexpr long long kMoveChunk = 65536;

int KindFromCode(std::uint32_t code)
{
    // Only the low 12 bits count, so 0x1408 is also kind 4. The result 0 means an unknown code.
    for (std::size_t i = 0; i < kElementTypes.size(); ++i)
        if (kElementTypes[i].code == (code & 0xFFF))
            return static_cast<int>(i) + 1;
    return 0;
}

// Fractions are cut toward zero without being counted; only NaN and values out of range add to
// clipped. For 16 bits, -1.9 gives -1, and 40000.7 gives 32767 with one more clipped.
template <class Int> Int ClipToInteger(double value, long long& clipped)
{
    // NaN fails both range tests below and would reach the cast, whose result is undefined for it.
    if (std::isnan(value)) {
        ++clipped;
        return 0;
    }
    const double truncated = std::trunc(value);
    if (truncated < static_cast<double>(std::numeric_limits<Int>::min())) {
        ++clipped;
        return std::numeric_limits<Int>::min();
    }
    if (truncated > static_cast<double>(std::numeric_limits<Int>::max())) {
        ++clipped;
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(truncated);
}

template <class T> void DecodeValues(const char* bytes, double* values, long long count)
{
    for (long long i = 0; i < count; ++i) {
        T v;
        // The byte buffer promises no alignment for T, so the value is copied out instead of being
        // read through a cast pointer.
        std::memcpy(&v, bytes + i * static_cast<long long>(sizeof(T)), sizeof(T));
        values[i] = static_cast<double>(v);
    }
}

template <class T> void EncodeIntegers(const double* values, char* bytes, long long count, long long& clipped)
{
    for (long long i = 0; i < count; ++i) {
        const T v = ClipToInteger<T>(values[i], clipped);
        std::memcpy(bytes + i * static_cast<long long>(sizeof(T)), &v, sizeof(T));
    }
}

void EncodeFloats(const double* values, char* bytes, long long count)
{
    for (long long i = 0; i < count; ++i) {
        // Rounding to single precision is not counted as clipping.
        const float v = static_cast<float>(values[i]);
        std::memcpy(bytes + i * 4, &v, 4);
    }
}

} // namespace

std::uint32_t CBinDataFile::ElementCode(int kind)
{
    return kind >= 1 && kind <= 4 ? kElementTypes[static_cast<std::size_t>(kind - 1)].code : 0;
}

int CBinDataFile::ElementSize(int kind)
{
    return kind >= 1 && kind <= 4 ? kElementTypes[static_cast<std::size_t>(kind - 1)].size : 0;
}

bool CBinDataFile::AttachOpen(CFile* file)
{
    // An attached file has to be detached before another one can be taken.
    if (m_file || !file)
        return false;
    m_file = file;
    m_singleBlock = false;
    // Runs after the single-block flag is cleared, since otherwise it would neither reset the
    // shape nor move to the start of the file.
    Rewind();
    return true;
}

bool CBinDataFile::Attach(CFile* file, int kind, int values, int records)
{
    if (m_file || !file)
        return false;
    const long long length = file->GetLength();
    if (length < 0)
        return false;
    m_file = file;
    m_singleBlock = false;
    // An existing file describes itself: its header wins, and the kind, values and records passed
    // in are ignored.
    if (length > 0) {
        std::array<std::uint32_t, 3> header {};
        if (m_file->Seek(0, SEEK_SET) != 0 || m_file->Read(header.data(), kHeaderSize) != kHeaderSize) {
            m_file = nullptr;
            return false;
        }
        // A header word above 0x7FFFFFFF turns negative here and is refused by the tests below.
        const int fileValues = static_cast<int>(header[1]);
        const int fileRecords = static_cast<int>(header[2]);
        // A growable file that has no record yet keeps records 0 and can be opened again.
        if (!KindFromCode(header[0]) || fileValues < 1 || fileRecords < 0
            || !SetShape(header[0], fileValues, fileRecords) || length != kHeaderSize + BlockDataBytes()) {
            m_file = nullptr;
            m_kind = m_elementSize = m_values = m_records = 0;
            return false;
        }
        m_growable = fileRecords == 0;
        // The file length has been checked against the header, so every record it promises is
        // present and readable.
        m_fillCount = m_records;
    } else {
        if (kind < 1 || kind > 4 || values < 1 || records < 0) {
            m_file = nullptr;
            return false;
        }
        // Works only while m_singleBlock is still false; with the flag set, WriteHeader reports
        // success without writing anything.
        if (!WriteHeader(kind, values, records, true)) {
            m_file = nullptr;
            return false;
        }
        // The header may already promise records, but none can be read until it is written. With a
        // fixed number of records, Attach accepts the file again only once all of them are there,
        // because it requires the exact length.
        m_fillCount = 0;
    }
    m_singleBlock = true;
    m_currentBlock = 0;
    m_status = STATUS_OK;
    return true;
}

void CBinDataFile::Detach()
{
    // The file is only forgotten, not closed; that remains the caller's task.
    m_file = nullptr;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

// Takes over a header's shape as a whole or not at all: the fields change only after every test
// has passed. Zero values or records are allowed here, and callers that need at least one test for
// it themselves. With 2147483647 values of 8 bytes and as many records, the product exceeds 64
// bits and the shape is refused.
bool CBinDataFile::SetShape(std::uint32_t code, int values, int records)
{
    const int kind = KindFromCode(code);
    if (!kind)
        return false;
    // A header from a damaged file may give a shape whose bytes no file offset can hold.
    long long bytes = 0;
    if (values < 0 || records < 0
        || __builtin_mul_overflow(static_cast<long long>(values) * ElementSize(kind), records, &bytes)
        || bytes > kMaxBlockBytes)
        return false;
    m_kind = kind;
    m_elementSize = ElementSize(kind);
    m_values = values;
    m_records = records;
    return true;
}

void CBinDataFile::Rewind()
{
    // In single-block use the shape belongs to the attached file and must survive; only the status
    // is reset.
    if (!m_singleBlock) {
        // Stands before the first block; the walking methods add 1 before they read a header.
        m_currentBlock = -1;
        m_kind = m_elementSize = m_values = m_records = 0;
        if (m_file)
            m_file->Seek(0, SEEK_SET);
    }
    m_status = STATUS_OK;
}

bool CBinDataFile::ReadHeader()
{
    if (m_singleBlock)
        return true;
    if (!m_file)
        return false;
    std::array<std::uint32_t, 3> header {};
    const long long got = m_file->Read(header.data(), kHeaderSize);
    // Nothing left at a block boundary is the normal end of the file. A partly read header is
    // reported as a bad header instead.
    if (got == 0) {
        m_status = STATUS_END;
        return false;
    }
    const int values = static_cast<int>(header[1]);
    const int records = static_cast<int>(header[2]);
    if (got != kHeaderSize || values < 1 || records < 1 || !SetShape(header[0], values, records)) {
        m_status = STATUS_BAD_HEADER;
        return false;
    }
    return true;
}

// Blocks have no index, so each call walks from the start. For block 2 it reads header 0, skips
// its data, does the same for block 1, reads header 2 and stops at the first value of that block,
// ready for reading or deleting.
bool CBinDataFile::SeekRecord(int block)
{
    Rewind();
    if (m_singleBlock)
        return block == 0 && m_file && m_file->Seek(kHeaderSize, SEEK_SET) == kHeaderSize;
    if (block < 0)
        return false;
    for (;;) {
        ++m_currentBlock;
        if (!ReadHeader())
            return false;
        if (m_currentBlock == block)
            return true;
        if (!SkipBlockData())
            return false;
    }
}

// Passes over one whole block: afterwards the shape describes that block, but the position is
// already behind its data. It expects the position at a header, as after Rewind or an earlier
// NextBlock, not after SeekRecord, which stops at the data.
bool CBinDataFile::NextBlock()
{
    if (m_singleBlock)
        return true;
    ++m_currentBlock;
    if (!ReadHeader())
        return false;
    return SkipBlockData();
}

bool CBinDataFile::SkipBlockData()
{
    // The data must lie inside the file: a header promising more is corrupt.
    const long long here = m_file->GetPosition();
    const long long next = here + BlockDataBytes();
    if (here < 0 || next > m_file->GetLength() || m_file->Seek(next, SEEK_SET) != next) {
        m_status = STATUS_BAD_HEADER;
        return false;
    }
    return true;
}

// Appends a header at the end of the file and leaves the position behind it, so the values can
// follow directly. Fewer than one record is accepted only with allowGrowable; the header then says
// 0 and the block grows as records are written.
bool CBinDataFile::WriteHeader(int kind, int values, int records, bool allowGrowable)
{
    if (m_singleBlock)
        return true;
    if (!m_file || values < 1)
        return false;
    if (records < 1) {
        if (!allowGrowable)
            return false;
        m_growable = true;
        records = 0;
    }
    // Kind 4 and all unknown kinds are written as 64-bit floats.
    if (kind < 1 || kind > 3)
        kind = ELEMENT_FLOAT64;
    if (!SetShape(ElementCode(kind), values, records))
        return false;
    const std::array<std::uint32_t, 3> header { ElementCode(kind), static_cast<std::uint32_t>(values),
        static_cast<std::uint32_t>(records) };
    return m_file->Seek(0, SEEK_END) >= 0 && m_file->Write(header.data(), kHeaderSize);
}

bool CBinDataFile::UpdateHeader()
{
    if (!m_file)
        return false;
    const std::array<std::uint32_t, 3> header { ElementCode(m_kind), static_cast<std::uint32_t>(m_values),
        static_cast<std::uint32_t>(m_records) };
    // The position ends up behind the header, so a caller has to seek again before writing a
    // record.
    return m_file->Seek(0, SEEK_SET) == 0 && m_file->Write(header.data(), kHeaderSize);
}

bool CBinDataFile::Clear()
{
    if (m_singleBlock || !m_file)
        return false;
    // The shape and the current block number keep their old values until the next Rewind.
    return m_file->SetLength(0) && m_file->GetLength() == 0;
}

bool CBinDataFile::DeleteCurrentBlock()
{
    if (m_singleBlock || !m_file || m_currentBlock < 0)
        return false;
    // The position must still be at the first value, where SeekRecord leaves it; after a read, the
    // wrong stretch would be cut out.
    const long long dataStart = m_file->GetPosition();
    const long long length = m_file->GetLength();
    if (dataStart < kHeaderSize || length < 0)
        return false;
    // With the 12-byte header at 100 and 80 bytes of data from 112, the bytes from 192 on move to
    // 100. A block cut short by the end of the file is removed up to that end.
    long long from = std::min(dataStart + BlockDataBytes(), length);
    long long to = dataStart - kHeaderSize;
    std::vector<char> chunk(static_cast<std::size_t>(kMoveChunk));
    // Moving front to back is what makes the overlap harmless: the target lies before the source,
    // so a write never reaches bytes that are still to be read.
    while (from < length) {
        const long long n = std::min(kMoveChunk, length - from);
        if (::pread(m_file->Get(), chunk.data(), static_cast<std::size_t>(n), from) != n
            || ::pwrite(m_file->Get(), chunk.data(), static_cast<std::size_t>(n), to) != n)
            return false;
        from += n;
        to += n;
    }
    return m_file->SetLength(to) && m_file->GetLength() == to;
}

bool CBinDataFile::ReadValues(double* values, long long count)
{
    if (!m_file || m_kind < 1 || m_kind > 4)
        return false;
    // 64-bit values need no conversion and go straight into the caller's array.
    if (m_kind == ELEMENT_FLOAT64) {
        const auto bytes = static_cast<std::size_t>(count) * 8;
        return m_file->Read(values, bytes) == static_cast<long long>(bytes);
    }
    while (count > 0) {
        // 100000 values are read as 65536 and then 34464. The buffer only grows and is reused by
        // later calls. If a later piece fails, the earlier ones are already in the caller's array.
        const long long n = std::min(count, kChunkValues);
        const auto bytes = static_cast<std::size_t>(n * m_elementSize);
        if (m_buffer.size() < bytes)
            m_buffer.resize(bytes);
        if (m_file->Read(m_buffer.data(), bytes) != static_cast<long long>(bytes))
            return false;
        switch (m_kind) {
        case ELEMENT_INT16:
            DecodeValues<std::int16_t>(m_buffer.data(), values, n);
            break;
        case ELEMENT_INT32:
            DecodeValues<std::int32_t>(m_buffer.data(), values, n);
            break;
        // Only 32-bit floats are left here: kind 4 returned above, and other kinds were refused at
        // the start.
        default:
            DecodeValues<float>(m_buffer.data(), values, n);
            break;
        }
        values += n;
        count -= n;
    }
    return true;
}

bool CBinDataFile::WriteValues(const double* values, long long count)
{
    if (!m_file || m_kind < 1 || m_kind > 4)
        return false;
    if (m_kind == ELEMENT_FLOAT64)
        return m_file->Write(values, static_cast<std::size_t>(count) * 8);
    while (count > 0) {
        const long long n = std::min(count, kChunkValues);
        const auto bytes = static_cast<std::size_t>(n * m_elementSize);
        if (m_buffer.size() < bytes)
            m_buffer.resize(bytes);
        switch (m_kind) {
        // m_clipped adds up over calls; nothing here resets it.
        case ELEMENT_INT16:
            EncodeIntegers<std::int16_t>(values, m_buffer.data(), n, m_clipped);
            break;
        case ELEMENT_INT32:
            EncodeIntegers<std::int32_t>(values, m_buffer.data(), n, m_clipped);
            break;
        default:
            EncodeFloats(values, m_buffer.data(), n);
            break;
        }
        if (!m_file->Write(m_buffer.data(), bytes))
            return false;
        values += n;
        count -= n;
    }
    return true;
}

bool CBinDataFile::ReadRecordDoubles(double* values)
{
    return m_values >= 1 && ReadValues(values, m_values);
}

bool CBinDataFile::WriteRecordDoubles(const double* values)
{
    return m_values >= 1 && WriteValues(values, m_values);
}

namespace {

// True when the number's elements, in storage order, are the records of a values x records
// block: values x records itself, or a vector of the records of a one-value block.
bool HasBlockShape(const qorNumber& number, int values, int records)
{
    if (!number.IsValid())
        return false;
    if (number.GetRows() == values && number.GetCols() == records)
        return true;
    return values == 1 && number.GetCols() == 1 && number.GetRows() == records;
}

} // namespace

bool CBinDataFile::ReadIntoData(qorNumber& number)
{
    if (m_kind < 1 || m_kind > 4 || m_values < 1 || m_records < 1 || !m_file)
        return false;
    // A header promising more than the file holds is refused before anything is allocated.
    const long long here = m_file->GetPosition();
    if (here < 0 || here + BlockDataBytes() > m_file->GetLength())
        return false;
    if (!number.Allocate(m_values, m_records))
        return false;
    // If the read fails, the number stays allocated in its new shape.
    return ReadValues(number.GetElementPtr(0, 0), static_cast<long long>(m_values) * m_records);
}

bool CBinDataFile::WriteFromData(const qorNumber& number)
{
    if (m_kind < 1 || m_kind > 4 || m_values < 1 || m_records < 1
        || !HasBlockShape(number, m_values, m_records))
        return false;
    // Writes values only, at the current position, so WriteHeader has to come just before.
    return WriteValues(number.GetElementPtr(0, 0), static_cast<long long>(m_values) * m_records);
}

long long CBinDataFile::SeekToRecord(int n)
{
    long long offset = 0;
    // A record of three 16-bit values takes 6 bytes, so record 4 starts at 12 + 24 = 36. The
    // product is checked because a large record number could exceed 64 bits.
    if (!m_file || n < 0 || __builtin_mul_overflow(GetRecordBytes(), n, &offset) || offset > kMaxBlockBytes)
        return -1;
    return m_file->Seek(kHeaderSize + offset, SEEK_SET);
}

bool CBinDataFile::ReadRecord(double* values, int n)
{
    // The limit is the fill count, not the header's record count, which may include records not
    // yet written.
    if (n < 0 || n >= m_fillCount)
        return false;
    return SeekToRecord(n) >= 0 && ReadRecordDoubles(values);
}

bool CBinDataFile::ReadRecordsInto(qorNumber& number, int first)
{
    if (!number.IsValid() || first < 0)
        return false;
    // Normally each column is one record. For one-value records a 1 x 5 row and a 5 x 1 column
    // both ask for 5 records, while a 5 x 3 matrix is refused by the column test below.
    const int count
        = number.GetRows() == m_values ? number.GetCols() : (m_values == 1 ? number.GetRows() : -1);
    if (count < 1 || (number.GetRows() != m_values && number.GetCols() != 1)
        || static_cast<long long>(first) + count > m_fillCount)
        return false;
    return SeekToRecord(first) >= 0
        && ReadValues(number.GetElementPtr(0, 0), static_cast<long long>(count) * m_values);
}

bool CBinDataFile::WriteRecord(const double* values, int n)
{
    if (!m_file || !m_singleBlock)
        return false;
    // A negative number, or the one just past the last record, appends; a smaller one overwrites.
    if (n < 0 || n == m_fillCount) {
        if (m_fillCount >= m_records) {
            if (!m_growable)
                return false;
            // With 3 of 3 records filled, a growable block becomes 4 records in the header before
            // record 3 is written. If that write fails, the fill count stays 3 and the next append
            // uses the place already counted.
            m_records = m_fillCount + 1;
            if (!UpdateHeader())
                return false;
        }
        // Seeks even when appending, because the header update has moved the position.
        if (SeekToRecord(m_fillCount) < 0 || !WriteRecordDoubles(values))
            return false;
        if (m_fillCount < m_records)
            ++m_fillCount;
        return true;
    }
    // Records must follow each other without gaps.
    if (n > m_fillCount)
        return false;
    return SeekToRecord(n) >= 0 && WriteRecordDoubles(values);
}

bool CBinDataFile::WriteRecordsFrom(const qorNumber& number, int first)
{
    if (!number.IsValid())
        return false;
    // One-value records may come as a vector of the records.
    const bool vector = m_values == 1 && number.GetCols() == 1;
    if (!vector && number.GetRows() != m_values)
        return false;
    const int count = vector ? number.GetRows() : number.GetCols();
    // When appending, n starts at the fill count and grows along with it, so each record again
    // meets the append case. After a failure the records already written remain.
    int n = first < 0 ? m_fillCount : first;
    for (int i = 0; i < count; ++i, ++n)
        if (!WriteRecord(number.GetElementPtr(0, 0) + static_cast<long long>(i) * m_values, n))
            return false;
    return true;
}

void CBinDataFile::DescribeFormat(std::wstring& text) const
{
    // Kind 1 with 3 values and 10 records gives "1 3 10 I16".
    if (m_kind >= 1 && m_kind <= 4)
        text = FormatW(
            L"%d %d %d %c%d", m_kind, m_values, m_records, m_kind <= 2 ? L'I' : L'F', m_elementSize * 8);
    else
        text = FormatW(L"%d %d %d unknown", m_kind, m_values, m_records);
}

} // namespace qor
