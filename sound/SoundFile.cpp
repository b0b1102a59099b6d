/*
 * Keeps a sound file's descriptor, format values and usage count behind one lock. A descriptor of
 * zero or more is the only test for open, and the format queries make it under the lock, giving 0
 * for a closed file. Streams announce themselves through AddUser and ReleaseUser, and Close
 * refuses while the count is positive.
 */
#include "sound/SoundFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Text.h"
#include "sound/SampleKinds.h"

namespace qor {

namespace {

// Windows error numbers that the shell translates into its codes.
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorOpenFailed = 110;
constexpr std::uint32_t kErrorCannotMake = 82;

constexpr int kInvalidArguments = -195;
constexpr int kCannotCreate = -199;
constexpr int kCannotOpen = -1;
constexpr int kInUse = -200;

bool FileExists(const std::wstring& path)
{
    // Any failure of stat counts as absent, and a directory counts as existing.
    struct stat info { };
    return ::stat(ToUtf8(path).c_str(), &info) == 0;
}

void SetError(std::uint32_t* win32Error, std::uint32_t error)
{
    if (win32Error)
        *win32Error = error;
}

} // namespace

CSoundFile::CSoundFile() = default;

CSoundFile::~CSoundFile()
{
    // The usage count is not consulted here, so streams must be finished with the file before it
    // is destroyed.
    CriticalSectionLock hold(m_lock);
    if (m_file.fd >= 0)
        ::close(m_file.fd);
}

int CSoundFile::Create(
    const std::wstring& path, int, int channels, double rate, int, std::uint32_t* win32Error)
{
    // Written as a negated comparison so that a NaN rate is refused too.
    if (!(rate > 0) || channels < 1)
        return kInvalidArguments;
    // An existing file is never overwritten: the call becomes a read-write Open, whose result and
    // error number the caller then gets.
    if (FileExists(path))
        return Open(path, SOUNDFILE_READWRITE, channels, rate, 0, win32Error);
    // No writer of the sound-file formats is part of this build.
    SetError(win32Error, kErrorCannotMake);
    return kCannotCreate;
}

int CSoundFile::Open(
    const std::wstring& path, int mode, int channels, double rate, int headerSize, std::uint32_t* win32Error)
{
    if (path.empty())
        return kInvalidArguments;
    // Only a mode with bit 256 needs the layout arguments: 0x1100 is checked, 0x1000 is not.
    if ((mode & SOUNDFILE_BINARY) && (channels < 1 || !(rate > 0) || headerSize < 0))
        return kInvalidArguments;
    if (!FileExists(path)) {
        SetError(win32Error, kErrorFileNotFound);
        return kCannotOpen;
    }
    // No reader of the sound-file formats is part of this build.
    SetError(win32Error, kErrorOpenFailed);
    return kCannotOpen;
}

int CSoundFile::Close()
{
    CriticalSectionLock hold(m_lock);
    if (m_file.fd < 0)
        return 0;
    // Tested under the same lock as the close, so no AddUser can slip in between.
    if (m_users > 0)
        return kInUse;
    ::close(m_file.fd);
    // Keeps a second Close or the destructor from closing a descriptor number the system may have
    // reused.
    m_file.fd = -1;
    return 0;
}

bool CSoundFile::IsOpen() const
{
    CriticalSectionLock hold(m_lock);
    return m_file.fd >= 0;
}

bool CSoundFile::GetPathName(std::wstring& path) const
{
    CriticalSectionLock hold(m_lock);
    if (m_file.fd < 0)
        return false;
    path = m_file.path;
    return true;
}

double CSoundFile::GetSampleRate() const
{
    CriticalSectionLock hold(m_lock);
    return m_file.fd >= 0 ? m_sampleRate : 0;
}

int CSoundFile::GetChannelCount() const
{
    CriticalSectionLock hold(m_lock);
    return m_file.fd >= 0 ? m_channels : 0;
}

std::int64_t CSoundFile::GetFrameCount() const
{
    CriticalSectionLock hold(m_lock);
    return m_file.fd >= 0 ? m_frames : 0;
}

int CSoundFile::GetSampleKind() const
{
    CriticalSectionLock hold(m_lock);
    return m_file.fd >= 0 ? m_sampleKind : 0;
}

int CSoundFile::GetFileType() const
{
    CriticalSectionLock hold(m_lock);
    return m_file.fd >= 0 ? m_fileType : 0;
}

int CSoundFile::GetAccessMode() const
{
    CriticalSectionLock hold(m_lock);
    return m_file.fd >= 0 ? m_accessMode : 0;
}

int CSoundFile::AddUser()
{
    CriticalSectionLock hold(m_lock);
    return ++m_users;
}

int CSoundFile::ReleaseUser()
{
    CriticalSectionLock hold(m_lock);
    // Reaching 0 only permits a later Close; it does not close the file.
    return --m_users;
}

bool CSoundFile::ReadSegments(CShellTable*)
{
    // A closed file has no directory, and no file can be open in this build.
    return false;
}

} // namespace qor
