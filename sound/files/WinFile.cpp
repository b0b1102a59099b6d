/*
 * Holds one file descriptor and does positioned input and output on it, reporting failures as
 * Windows error numbers through an optional output. Open fills the descriptor, path and written
 * flag together, and Close resets them together. Each transfer carries its own offset and loops
 * over partial results. Writes that move bytes and successful resizes raise the written flag,
 * which stays up until the next Open or Close.
 */
#include "sound/files/WinFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/text/FilePaths.h"
#include "platform/File.h"
#include "platform/SystemErrors.h"
#include "platform/Text.h"

namespace qor {

namespace {

constexpr std::size_t kMaxName = 32768;

void SetError(std::uint32_t* error, std::uint32_t value)
{
    if (error)
        *error = value;
}

// Reads errno, so it must run before another system call can change it. An errno that maps to 0
// becomes WINFILE_IO_FAILED, so that a failure is not reported as 0.
void SetSystemError(std::uint32_t* error)
{
    // A file that another open description holds locked (OpenUnlessHeld).
    constexpr std::uint32_t kSharingViolation = 32;
    const std::uint32_t mapped = errno == EWOULDBLOCK ? kSharingViolation : Win32ErrorFromErrno(errno);
    SetError(error, mapped ? mapped : WINFILE_IO_FAILED);
}

} // namespace

bool CWinFile::Open(const std::wstring& name, int mode, std::uint32_t* error)
{
    // The file held before is given up even when the new mode or name is then refused.
    Close(false);
    static constexpr int kFlags[] = { O_RDONLY, O_RDWR, O_RDWR | O_CREAT | O_TRUNC };
    if (mode < 0 || mode > 2) {
        SetError(error, WINFILE_BAD_MODE);
        return false;
    }
    if (name.empty() || name.size() >= kMaxName) {
        SetError(error, WINFILE_BAD_NAME);
        return false;
    }
    const std::string path = ToUtf8(name);
    const int fd = OpenUnlessHeld(path, kFlags[mode] | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetSystemError(error);
        return false;
    }
    struct stat info { };
    // POSIX lets a directory be opened for reading, so it is turned away here. The members are not
    // set yet, which is why the local descriptor is closed by hand.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        SetError(error, 5);
        return false;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    m_fd = fd;
    m_path = ResolvedPath(name);
    m_written = false;
    return true;
}

std::int64_t CWinFile::ReadSomeAt(
    std::int64_t offset, void* buffer, std::int64_t n, std::uint32_t* error) const
{
    if (m_fd < 0 || offset < 0 || n < 0) {
        SetError(error, WINFILE_IO_FAILED);
        return -1;
    }
    auto* bytes = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(m_fd, bytes + done, static_cast<std::size_t>(n - done), offset + done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            SetSystemError(error);
            return -1;
        }
        // End of the file: 100 bytes asked for at offset 950 of a 1000-byte file give 50, which
        // ReadAt reports as WINFILE_HANDLE_EOF with those 50 already in the buffer.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool CWinFile::ReadAt(std::int64_t offset, void* buffer, std::int64_t n, std::uint32_t* error) const
{
    const std::int64_t got = ReadSomeAt(offset, buffer, n, error);
    if (got >= 0 && got < n)
        SetError(error, WINFILE_HANDLE_EOF);
    return got == n;
}

bool CWinFile::WriteAt(std::int64_t offset, const void* buffer, std::int64_t n, std::uint32_t* error)
{
    if (m_fd < 0 || offset < 0 || n < 0) {
        SetError(error, WINFILE_IO_FAILED);
        return false;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    std::int64_t done = 0;
    while (done < n) {
        const ssize_t put = ::pwrite(m_fd, bytes + done, static_cast<std::size_t>(n - done), offset + done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            SetSystemError(error);
            return false;
        }
        done += put;
        // Set inside the loop, so a write that fails halfway still marks the file as changed.
        m_written = true;
    }
    return true;
}

std::int64_t CWinFile::GetSize() const
{
    struct stat info { };
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return -1;
    return info.st_size;
}

bool CWinFile::Truncate(std::int64_t position, std::uint32_t* error)
{
    const std::int64_t size = GetSize();
    // A closed file has size -1, so every position is refused here.
    if (position <= 0 || position >= size) {
        SetError(error, WINFILE_BAD_TRUNCATE);
        return false;
    }
    return Resize(position, error);
}

bool CWinFile::Resize(std::int64_t position, std::uint32_t* error)
{
    if (m_fd < 0 || position < 0 || ::ftruncate(m_fd, position) != 0) {
        SetError(error, WINFILE_IO_FAILED);
        return false;
    }
    m_written = true;
    return true;
}

void CWinFile::Close(bool remove)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Needs the path, so m_path may be cleared only afterwards.
        if (remove)
            ::unlink(ToUtf8(m_path).c_str());
    }
    m_fd = -1;
    m_path.clear();
    m_written = false;
}

} // namespace qor
