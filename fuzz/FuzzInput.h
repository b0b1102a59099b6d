// The fuzzers' input: as a text (the bytes decoded as UTF-8, the way the program reads files
// and script lines), or as a file for the parsers that read from a path (an anonymous file
// in memory, named through /proc/self/fd).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Text.h"

namespace qor::fuzz {

inline std::wstring InputText(const std::uint8_t* data, std::size_t size)
{
    return FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
}

// The bytes as the content of a file that lives as long as the object.
class CInputFile {
public:
    CInputFile(const std::uint8_t* data, std::size_t size)
        : m_fd(::memfd_create("qor-fuzz", MFD_CLOEXEC))
    {
        std::size_t done = 0;
        while (m_fd >= 0 && done < size) {
            const ssize_t n = ::write(m_fd, data + done, size - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
    }
    ~CInputFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CInputFile(const CInputFile&) = delete;
    CInputFile& operator=(const CInputFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    std::wstring Path() const { return L"/proc/self/fd/" + std::to_wstring(m_fd); }

private:
    int m_fd;
};

} // namespace qor::fuzz
