#include "platform/File.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Paths.h"

namespace qor {

namespace {

// CFile::Lock on a descriptor. The flock comes first, as in the test before a save's rename
// (CReplaceLock): of an opener and a saver that meet there, one gives way.
bool LockDescriptor(int fd, bool write)
{
    if (::flock(fd, (write ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        return false;
    struct flock lock { };
    lock.l_type = write ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return true;
    const int error = errno == EACCES ? EWOULDBLOCK : errno;
    ::flock(fd, LOCK_UN);
    errno = error;
    return false;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether another open description than held's holds the regular file open at fd locked: a
// flock or a record lock. EWOULDBLOCK when it does, else 0. Unless held is the file's holder,
// fd keeps an exclusive flock from the test on, so that nobody locks the file while the
// caller goes on with it.
int TestHeldElsewhere(int fd, const struct stat& info, const CFile* held)
{
    struct stat own { };
    const bool isHeld = held && held->IsOpen() && ::fstat(held->Get(), &own) == 0 && SameFile(own, info);
    // The holder's own flock keeps every other one out already.
    if (!isHeld && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return EWOULDBLOCK;
    // Tested through the holder's description, a record lock of its own does not conflict.
    struct flock test { };
    test.l_type = F_WRLCK;
    test.l_whence = SEEK_SET;
    if (::fcntl(isHeld ? held->Get() : fd, F_OFD_GETLK, &test) == 0 && test.l_type != F_UNLCK)
        return EWOULDBLOCK;
    return 0;
}

} // namespace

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
    const int fd = OpenUnlessHeld(ToFileSystemPath(nativePath), flags | O_CLOEXEC, static_cast<mode_t>(mode));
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

bool CFile::Lock(bool write)
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    return LockDescriptor(m_fd, write);
}

bool CFile::IsAtItsPath() const
{
    struct stat open { };
    struct stat named { };
    return m_fd >= 0 && ::fstat(m_fd, &open) == 0 && ::stat(ToFileSystemPath(m_path).c_str(), &named) == 0
        && SameFile(open, named);
}

void CFile::Attach(int fd, std::wstring nativePath)
{
    Close();
    m_fd = fd;
    m_path = std::move(nativePath);
}

// ---- replacing a file that may be held -------------------------------------------------------

CReplaceLock::~CReplaceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int CReplaceLock::Take(const std::string& fileSystemPath, const CFile* held)
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    // The rename replaces the name: a link goes itself and leaves the file it points to
    // alone. Only a regular file is opened, since opening a device may act on it.
    struct stat named { };
    if (::lstat(fileSystemPath.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return 0;
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    m_fd = ::open(fileSystemPath.c_str(), O_RDONLY | kFlags);
    if (m_fd < 0 && errno == EACCES)
        m_fd = ::open(fileSystemPath.c_str(), O_WRONLY | kFlags);
    struct stat info { };
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return TestHeldElsewhere(m_fd, info, held);
}

// ---- writing into a file that may be held ------------------------------------------------------

int OpenUnlessHeld(const std::string& fileSystemPath, int flags, mode_t mode)
{
    if ((flags & O_ACCMODE) == O_RDONLY)
        return ::open(fileSystemPath.c_str(), flags, mode);
    const int fd = ::open(fileSystemPath.c_str(), flags & ~O_TRUNC, mode);
    if (fd < 0)
        return -1;
    // Only a regular file has bytes to keep; a device or a pipe is opened as asked.
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return fd;
    int error = TestHeldElsewhere(fd, info, nullptr);
    if (error == 0 && (flags & O_TRUNC) && ::ftruncate(fd, 0) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    // The flock of the test only bridged the truncation; the writer holds no lock.
    ::flock(fd, LOCK_UN);
    return fd;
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
    m_nativeTarget = nativePath;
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

int CAtomicFileWriter::Commit(CFile* holder)
{
    if (m_fd < 0)
        return EBADF;
    const auto fail = [this](int error) {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
        ::unlink(m_temporary.c_str());
        return error;
    };
    if (::fsync(m_fd) != 0)
        return fail(errno);
    if (holder) {
        // Locked before it has the name, so that nobody else locks the new file first.
        if (!LockDescriptor(m_fd, true))
            return fail(errno);
    } else if (::close(std::exchange(m_fd, -1)) != 0) {
        return fail(errno);
    }
    CReplaceLock replace;
    if (int error = replace.Take(m_target, holder))
        return fail(error);
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return fail(errno);
    // The rename itself reaches the disk with the folder.
    const std::size_t slash = m_target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : m_target.substr(0, slash + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (holder)
        holder->Attach(std::exchange(m_fd, -1), m_nativeTarget);
    return 0;
}

int WriteFileAtomically(std::wstring_view nativePath, std::string_view bytes, CFile* holder)
{
    CAtomicFileWriter writer;
    if (int error = writer.Begin(nativePath))
        return error;
    if (int error = writer.Append(bytes))
        return error;
    return writer.Commit(holder);
}

} // namespace qor
