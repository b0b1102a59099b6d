#include "platform/File.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Paths.h"

namespace qor {

CFile::CFile(CFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_path(std::move(other.m_path))
{
}

CFile& CFile::operator=(CFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

int CFile::Open(std::wstring_view nativePath, int flags, unsigned mode)
{
    Close();
    const int fd = ::open(ToFileSystemPath(nativePath).c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return errno;
    struct stat info { };
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return EISDIR;
    }
    m_fd = fd;
    m_path = nativePath;
    return 0;
}

void CFile::Close()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    m_path.clear();
}

long long CFile::Read(void* buffer, std::size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(m_fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

bool CFile::Write(const void* buffer, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return m_fd >= 0;
}

long long CFile::Seek(long long offset, int whence)
{
    return m_fd < 0 ? -1 : static_cast<long long>(::lseek(m_fd, static_cast<off_t>(offset), whence));
}

long long CFile::GetLength() const
{
    struct stat info { };
    return m_fd >= 0 && ::fstat(m_fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

bool CFile::SetLength(long long length)
{
    return m_fd >= 0 && ::ftruncate(m_fd, static_cast<off_t>(length)) == 0;
}

bool CFile::Flush()
{
    return m_fd >= 0 && ::fsync(m_fd) == 0;
}

bool CFile::LockExclusive()
{
    struct flock lock { };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
}

// ---- atomic writes ---------------------------------------------------------------------------

CAtomicFileWriter::~CAtomicFileWriter()
{
    Discard();
}

void CAtomicFileWriter::Discard()
{
    if (m_fd >= 0) {
        ::close(std::exchange(m_fd, -1));
        ::unlink(m_temporary.c_str());
    }
}

int CAtomicFileWriter::Begin(std::wstring_view nativePath)
{
    Discard();
    m_target = ToFileSystemPath(nativePath);
    m_temporary = m_target + ".XXXXXX";
    m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0)
        return errno;
    struct stat info { };
    const mode_t mode = ::stat(m_target.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
    ::fchmod(m_fd, mode);
    return 0;
}

int CAtomicFileWriter::Append(std::string_view bytes)
{
    if (m_fd < 0)
        return EBADF;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            Discard();
            return error;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int CAtomicFileWriter::Commit()
{
    if (m_fd < 0)
        return EBADF;
    if (::fsync(m_fd) != 0 || ::close(m_fd) != 0) {
        const int error = errno;
        m_fd = -1;
        ::unlink(m_temporary.c_str());
        return error;
    }
    m_fd = -1;
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        ::unlink(m_temporary.c_str());
        return error;
    }
    // The rename itself reaches the disk with the folder.
    const std::size_t slash = m_target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : m_target.substr(0, slash + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

int WriteFileAtomically(std::wstring_view nativePath, std::string_view bytes)
{
    CAtomicFileWriter writer;
    if (int error = writer.Begin(nativePath))
        return error;
    if (int error = writer.Append(bytes))
        return error;
    return writer.Commit();
}

} // namespace qor
