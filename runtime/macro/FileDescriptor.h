// An open file of the script loaders, named by a script path (either separator), closed when
// the owner lets go.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "base/text/FilePaths.h"
#include "platform/File.h"
#include "platform/Paths.h"

namespace qor {

class CFileDescriptor {
public:
    // Opens the script path with the open(2) flags; a path with a drive letter or one that
    // cannot be opened, or held locked against a writer (OpenUnlessHeld), leaves the object
    // closed.
    CFileDescriptor(std::wstring_view scriptPath, int flags, mode_t mode = 0644)
    {
        std::wstring native;
        if (ScriptPathToNative(scriptPath, native) != 0 || native.empty())
            return;
        m_fd = OpenUnlessHeld(ToFileSystemPath(native), flags | O_CLOEXEC, mode);
    }
    ~CFileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    CFileDescriptor(CFileDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    CFileDescriptor& operator=(CFileDescriptor&& other) noexcept
    {
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }

    bool IsOpen() const { return m_fd >= 0; }
    int Get() const { return m_fd; }

private:
    int m_fd = -1;
};

} // namespace qor
