/*
 * Stores records of doubles in a temporary swap file, narrowed to 4-byte floats or, in the derived
 * class, to 2-byte halves. Writes gather in m_pending and are appended at m_committed; reads flush
 * first and then run forward from m_readPos through a read buffer. Record sizes are given in bytes
 * of doubles, while file positions and byte counters are in stored bytes. The record size has to
 * be set before records are written or read, as each transfer length is a multiple of it. Methods
 * holding m_lock call others that lock again, so the lock must allow re-entry.
 */
#include "zelgraph/data/DSFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "zelgraph/data/SwapConversions.h"
#include "zelgraph/display/UserPromptLater.h"

namespace qor {

static_assert(std::endian::native == std::endian::little, "swap files are stored little-endian as in memory");

namespace {
constexpr std::size_t kReadBufferSize = 65536;
// Names tried before a file counts as impossible to make.
constexpr int kNameAttempts = 64;

// The texts of failures without an error number of their own.
constexpr const wchar_t* kReadFailed = L"ReadData failed";
constexpr const wchar_t* kWriteFailed = L"WriteData failed";
constexpr const wchar_t* kCloseFailed = L"file error";
constexpr const wchar_t* kEndOfFile = L"ReadData failed: the swap file ends before the record";

// The C library's text of the error (at most 128 characters), or the fallback.
void ReportFailure(int error, const wchar_t* fallback)
{
    std::wstring text;
    if (error != 0) {
        char buffer[129] = {};
        // This form of strerror_r returns the text and need not place it in buffer, so the
        // returned pointer is the one to read.
        const char* message = strerror_r(error, buffer, sizeof buffer - 1);
        if (message && *message)
            text = FromUtf8(std::string_view(message).substr(0, 128));
    }
    if (text.empty())
        text = fallback;
    PromptRequest request;
    request.text = std::move(text);
    request.caption = L"QOr";
    request.icon = PromptIcon::Error;
    // The message is posted for later because failures are noticed in the middle of file work done
    // under the file's lock.
    PostUserPromptLater(nullptr, std::move(request));
}

// The folder of a new swap file: the temporary folder, made when it does not exist yet; when
// it cannot be made (a missing parent, say), the current folder.
std::wstring SwapFolder()
{
    const std::wstring folder = TempFolder();
    if (::mkdir(ToFileSystemPath(folder).c_str(), 0700) == 0 || errno == EEXIST)
        return folder;
    // Absolute, so that a shell's later change of folder does not lose the file. The folder
    // lock is not taken: the graph's thread never waits for a shell.
    return CurrentFolder();
}

std::wstring RandomSwapName()
{
    unsigned long long value = 0;
    // If the system call delivers fewer than eight bytes, two 32-bit draws are joined instead. The
    // value always prints as 16 hex digits, so the name has 23 characters and fits the array.
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
        value = (static_cast<unsigned long long>(std::random_device {}()) << 32) ^ std::random_device {}();
    wchar_t name[32];
    std::swprintf(name, 32, L"qor%016llx.tmp", value);
    return name;
}

} // namespace

CDSFile::CDSFile()
    : CDSFile(4)
{
}

CDSFile::CDSFile(int valueWidth)
    : m_valueWidth(valueWidth)
{
    // A failure is not reported here. IsOpen tells whether there is a file, and Open tries again
    // to make one.
    MakeFile();
}

CDSFile::~CDSFile()
{
    Close();
}

bool CDSFile::MakeFile()
{
    const std::wstring folder = SwapFolder();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::wstring path = JoinPath(folder, RandomSwapName());
        const std::string native = ToFileSystemPath(path);
        // O_EXCL makes the call fail when the name already exists, so an existing file is never
        // taken over. That case draws a new name; any other error ends the loop.
        const int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        // Locked before anyone may take it for a stale file; one that another instance's
        // clean-up locked or deleted in between is given up for a new name.
        struct stat held {
        }, named {};
        // Comparing device and inode proves that the name still leads to the locked file. If the
        // name was deleted meanwhile, lstat fails; if it was given to another file, the inode
        // differs. Either way this descriptor is closed and the next attempt begins.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0
            && ::lstat(native.c_str(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            m_fd = fd;
            m_path = path;
            return true;
        }
        ::close(fd);
    }
    m_path.clear();
    return false;
}

bool CDSFile::IsOpen() const
{
    std::lock_guard lock(m_lock);
    return m_fd >= 0;
}

std::wstring CDSFile::GetPath() const
{
    std::lock_guard lock(m_lock);
    return m_path;
}

bool CDSFile::Open()
{
    std::lock_guard lock(m_lock);
    if (m_fd < 0 && !MakeFile())
        return false;
    m_pending.clear();
    DropReadBuffer();
    // An existing file is emptied instead of replaced, so its name and lock stay valid while its
    // records are lost.
    if (::ftruncate(m_fd, 0) != 0)
        ReportFailure(errno, kWriteFailed);
    m_committed = 0;
    m_readPos = 0;
    m_bytesWritten = m_bytesRead = m_recordsWritten = m_recordsRead = 0;
    return true;
}

bool CDSFile::Close()
{
    std::lock_guard lock(m_lock);
    bool ok = true;
    if (m_fd >= 0) {
        // Unwritten bytes are dropped, not flushed, because the file is deleted next.
        m_pending.clear();
        // The name goes first, while the file is still locked.
        ::unlink(ToFileSystemPath(m_path).c_str());
        if (::close(m_fd) != 0) {
            ReportFailure(errno, kCloseFailed);
            ok = false;
        }
        // The descriptor is given up even when close reports an error: Linux has released the
        // number by then, and closing it again could hit a file opened since.
        m_fd = -1;
    }
    DropReadBuffer();
    m_committed = m_readPos = 0;
    m_bytesWritten = m_bytesRead = m_recordsWritten = m_recordsRead = 0;
    return ok;
}

void CDSFile::SetRecordSize(std::uint64_t size)
{
    std::lock_guard lock(m_lock);
    // The counts are converted so that they stand for the same amount of data: 100 records of 80
    // bytes become 200 of 40. The division rounds down, so 3 records of 80 bytes count as 3 of 64.
    // A zero on either side leaves the counts alone and avoids dividing by zero.
    if (m_recordSize != 0 && size != m_recordSize && size != 0) {
        m_recordsWritten = m_recordSize * m_recordsWritten / size;
        m_recordsRead = m_recordsRead * m_recordSize / size;
        m_floats.clear();
        m_floats.shrink_to_fit();
    }
    m_recordSize = size;
    // The buffer holds at least one record in its full double form. A stored record is half or a
    // quarter of that, so a single record always goes through m_pending.
    m_bufferSize = static_cast<std::size_t>(std::max<std::uint64_t>(size, 65536));
}

std::uint64_t CDSFile::GetRecordSize() const
{
    std::lock_guard lock(m_lock);
    return m_recordSize;
}

std::uint64_t CDSFile::GetWriteCount() const
{
    std::lock_guard lock(m_lock);
    return m_recordsWritten;
}

std::uint64_t CDSFile::GetCounter(int kind) const
{
    std::lock_guard lock(m_lock);
    switch (kind) {
    case DSF_BYTES_READ:
        return m_bytesRead;
    case DSF_RECORDS_WRITTEN:
        return m_recordsWritten;
    case DSF_RECORDS_READ:
        return m_recordsRead;
    // An unknown kind yields the bytes written.
    default:
        return m_bytesWritten;
    }
}

std::uint8_t CDSFile::GetMode() const
{
    std::lock_guard lock(m_lock);
    return m_mode;
}

std::uint8_t CDSFile::SetMode(std::uint8_t mode)
{
    std::lock_guard lock(m_lock);
    // Mode 1 makes written data readable from the start, mode 0 empties the file for new records,
    // and other values are only stored.
    if (mode == 1) {
        Flush();
        DropReadBuffer();
        m_readPos = 0;
    } else if (mode == 0) {
        Open();
    }
    m_mode = mode;
    return m_mode;
}

void CDSFile::Rewind()
{
    std::lock_guard lock(m_lock);
    if (m_fd >= 0)
        Flush();
    DropReadBuffer();
    m_readPos = 0;
    m_bytesRead = 0;
    m_recordsRead = 0;
}

void CDSFile::WriteRecord(const double* record)
{
    WriteRecords(record, 1);
}

void CDSFile::WriteRecords(const double* records, std::uint64_t n)
{
    std::lock_guard lock(m_lock);
    // After a failed write nothing is added, because DropUnwritten has already recomputed the
    // count where data was lost.
    if (WriteBytes(records, m_recordSize * n))
        m_recordsWritten += n;
}

void CDSFile::ReadRecord(double* record)
{
    ReadRecords(record, 1);
}

void CDSFile::ReadRecords(double* records, std::uint64_t n)
{
    std::lock_guard lock(m_lock);
    if (ReadBytes(records, m_recordSize * n))
        m_recordsRead += n;
}

void CDSFile::Skip(std::uint64_t n)
{
    std::lock_guard lock(m_lock);
    if (n == 0)
        return;
    // Positions advance in stored bytes, not in bytes of the caller's doubles. The file is not
    // consulted, so skipping past its end shows only at the next read.
    const std::uint64_t bytes = StoredRecordSize() * n;
    m_readPos += bytes;
    m_bytesRead += bytes;
    m_recordsRead += n;
}

bool CDSFile::WriteBytes(const double* values, std::uint64_t length)
{
    // The length counts bytes of doubles and a trailing part of a value is ignored. A length of 80
    // gives 10 values, stored as 40 bytes of floats or 20 bytes of halves.
    const auto n = static_cast<std::size_t>(length / 8);
    if (n == 0)
        return true;
    return WriteRaw(Pack(values, n), n * static_cast<std::size_t>(m_valueWidth));
}

bool CDSFile::ReadBytes(double* values, std::uint64_t length)
{
    const auto n = static_cast<std::size_t>(length / 8);
    if (n == 0)
        return true;
    if (!ReadRaw(UnpackBuffer(n), n * static_cast<std::size_t>(m_valueWidth))) {
        // The caller gets zeros in place of partly read or stale values.
        std::fill(values, values + n, 0.0);
        return false;
    }
    Unpack(n, values);
    return true;
}

const unsigned char* CDSFile::Pack(const double* values, std::size_t n)
{
    // The returned pointer leads into a scratch buffer shared with reading, so it holds only until
    // the next conversion. WriteRaw writes or copies the bytes before it returns.
    m_floats.resize(n);
    DoublesToFloats(values, m_floats.data(), n);
    return reinterpret_cast<const unsigned char*>(m_floats.data());
}

unsigned char* CDSFile::UnpackBuffer(std::size_t n)
{
    m_floats.resize(n);
    return reinterpret_cast<unsigned char*>(m_floats.data());
}

void CDSFile::Unpack(std::size_t n, double* values)
{
    FloatsToDoubles(m_floats.data(), values, n);
}

bool CDSFile::WriteRaw(const unsigned char* bytes, std::uint64_t n)
{
    if (m_fd < 0) {
        ReportFailure(EBADF, kWriteFailed);
        return false;
    }
    // Both paths append at m_committed, so older pending bytes must reach the file before a large
    // block is written directly. With a 65536-byte buffer, 60000 bytes pending and 8000 arriving,
    // the 60000 are flushed and the 8000 become the new pending part.
    if (m_pending.size() + n > m_bufferSize && !Flush())
        return false;
    if (n >= m_bufferSize) {
        if (!WriteAt(m_committed, bytes, n)) {
            DropUnwritten();
            return false;
        }
        m_committed += n;
    } else {
        m_pending.insert(m_pending.end(), bytes, bytes + n);
    }
    m_bytesWritten += n;
    // What is read back may lie in the part just written.
    DropReadBuffer();
    return true;
}

bool CDSFile::Flush()
{
    if (m_pending.empty() || m_fd < 0)
        return true;
    if (!WriteAt(m_committed, m_pending.data(), m_pending.size())) {
        DropUnwritten();
        return false;
    }
    m_committed += m_pending.size();
    m_pending.clear();
    return true;
}

bool CDSFile::WriteAt(std::uint64_t offset, const unsigned char* bytes, std::uint64_t n)
{
    while (n > 0) {
        const ssize_t done = ::pwrite(m_fd, bytes, n, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR)
            continue;
        // pwrite may store less than asked, so the loop goes on with the rest. A result of 0 sets
        // no error number and is reported as EIO, which also prevents an endless loop.
        if (done <= 0) {
            ReportFailure(done < 0 ? errno : EIO, kWriteFailed);
            return false;
        }
        bytes += done;
        offset += static_cast<std::uint64_t>(done);
        n -= static_cast<std::uint64_t>(done);
    }
    return true;
}

void CDSFile::DropUnwritten()
{
    m_pending.clear();
    // Cuts off whatever a failed write left behind, so the file ends again at the last complete
    // flush. The counters are recomputed from that length because pending records already counted
    // are lost as well.
    if (::ftruncate(m_fd, static_cast<off_t>(m_committed)) != 0)
        ReportFailure(errno, kWriteFailed);
    m_bytesWritten = m_committed;
    const std::uint64_t stored = StoredRecordSize();
    m_recordsWritten = stored ? m_committed / stored : 0;
}

bool CDSFile::ReadRaw(unsigned char* bytes, std::uint64_t n)
{
    if (m_fd < 0) {
        ReportFailure(EBADF, kReadFailed);
        return false;
    }
    // pread sees only what is in the file, so pending records have to be written first.
    if (!Flush())
        return false;
    std::uint64_t pos = m_readPos;
    unsigned char* out = bytes;
    std::uint64_t left = n;
    while (left > 0) {
        // Serves what the buffer covers and lets the loop fetch the rest. With a buffer of 65536
        // bytes starting at 65536, a read of 100 bytes at 131000 takes 72 from it and 28 after a
        // refill at 131072.
        if (pos >= m_readStart && pos < m_readStart + m_readLength) {
            const std::size_t offset = static_cast<std::size_t>(pos - m_readStart);
            const std::size_t take
                = static_cast<std::size_t>(std::min<std::uint64_t>(left, m_readLength - offset));
            std::memcpy(out, m_readBuffer.data() + offset, take);
            out += take;
            pos += take;
            left -= take;
            continue;
        }
        // Long reads go straight into the caller's buffer, short ones through ours.
        const bool direct = left >= kReadBufferSize;
        unsigned char* target = direct ? out : (m_readBuffer.resize(kReadBufferSize), m_readBuffer.data());
        const std::size_t want = direct ? static_cast<std::size_t>(left) : kReadBufferSize;
        ssize_t got;
        do
            got = ::pread(m_fd, target, want, static_cast<off_t>(pos));
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            ReportFailure(errno, kReadFailed);
            return false;
        }
        // End of file with bytes still wanted is a failure, not a short success.
        if (got == 0) {
            ReportFailure(0, kEndOfFile);
            return false;
        }
        if (direct) {
            out += got;
            pos += static_cast<std::uint64_t>(got);
            left -= static_cast<std::uint64_t>(got);
        } else {
            // A refill only records what the buffer now covers; the next turn of the loop copies
            // from it.
            m_readStart = pos;
            m_readLength = static_cast<std::size_t>(got);
        }
    }
    // The position moves only after the whole request was delivered, so a failed read can be
    // repeated from the same record.
    m_readPos = pos;
    m_bytesRead += n;
    return true;
}

CDSFSpec::CDSFSpec()
    : CDSFile(2)
{
}

const unsigned char* CDSFSpec::Pack(const double* values, std::size_t n)
{
    // Narrowing goes from double to float to half, so both scratch buffers are needed. The result
    // points into m_halves and lasts until that buffer is next used.
    m_floats.resize(n);
    m_halves.resize(n);
    DoublesToFloats(values, m_floats.data(), n);
    FloatsToHalves(m_floats.data(), m_halves.data(), n);
    return reinterpret_cast<const unsigned char*>(m_halves.data());
}

unsigned char* CDSFSpec::UnpackBuffer(std::size_t n)
{
    m_halves.resize(n);
    return reinterpret_cast<unsigned char*>(m_halves.data());
}

void CDSFSpec::Unpack(std::size_t n, double* values)
{
    // m_halves must still hold the n values that ReadRaw placed in UnpackBuffer's memory; they are
    // widened in two steps, with m_floats in between.
    m_floats.resize(n);
    HalvesToFloats(m_halves.data(), m_floats.data(), n);
    FloatsToDoubles(m_floats.data(), values, n);
}

} // namespace qor
