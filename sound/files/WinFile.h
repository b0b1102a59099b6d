// The file under a sound file: one open descriptor with its full path and a written flag.
// Reads and writes are positioned (pread/pwrite), so no file pointer is shared.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

// Error numbers of the error outputs besides the system's own (Windows numbering).
inline constexpr std::uint32_t WINFILE_BAD_MODE = 160;
inline constexpr std::uint32_t WINFILE_BAD_NAME = 161;
inline constexpr std::uint32_t WINFILE_BAD_TRUNCATE = 191;
inline constexpr std::uint32_t WINFILE_IO_FAILED = 192;
inline constexpr std::uint32_t WINFILE_HANDLE_EOF = 38;

class CWinFile {
public:
    CWinFile() = default;
    ~CWinFile() { Close(false); }
    CWinFile(const CWinFile&) = delete;
    CWinFile& operator=(const CWinFile&) = delete;

    // mode 0 reads an existing file, 1 reads and writes an existing file, 2 creates (or
    // empties) a file for reading and writing. Closes any file held first.
    bool Open(const std::wstring& name, int mode, std::uint32_t* error);
    bool IsOpen() const { return m_fd >= 0; }
    const std::wstring& GetPath() const { return m_path; }
    bool IsWritten() const { return m_written; }

    // True only when all n bytes moved.
    bool ReadAt(std::int64_t offset, void* buffer, std::int64_t n, std::uint32_t* error) const;
    // Reads what is there; the byte count, or -1 on a failure.
    std::int64_t ReadSomeAt(std::int64_t offset, void* buffer, std::int64_t n, std::uint32_t* error) const;
    bool WriteAt(std::int64_t offset, const void* buffer, std::int64_t n, std::uint32_t* error);
    // The file's size; -1 on error.
    std::int64_t GetSize() const;
    // Ends the file at position, which must lie inside it (0 < position < size).
    bool Truncate(std::int64_t position, std::uint32_t* error);
    // Ends the file at position wherever it is (shortening or extending).
    bool Resize(std::int64_t position, std::uint32_t* error);
    void Close(bool remove);

private:
    int m_fd = -1;
    std::wstring m_path;
    bool m_written = false;
};

} // namespace qor
