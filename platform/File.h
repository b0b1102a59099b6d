// An open file of the file items: a descriptor closed when the object dies, with the reads,
// writes, seeks and length changes the items use, each reporting the errno of a failure.
// Writing a whole file atomically: the bytes go to a temporary file in the same folder,
// which is flushed to the disk and then renamed over the target, so that a failure at any
// step leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class CFile {
public:
    CFile() = default;
    ~CFile() { Close(); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;

    // open(2) of the native path with the flags (O_CLOEXEC added); 0 or the errno. A file
    // that is open already is closed first.
    int Open(std::wstring_view nativePath, int flags, unsigned mode = 0644);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Get() const { return m_fd; }
    const std::wstring& GetPath() const { return m_path; }

    // Reads up to size bytes at the position; the count read, or -1 (errno kept).
    long long Read(void* buffer, std::size_t size);
    // Writes all bytes at the position; false on any failure.
    bool Write(const void* buffer, std::size_t size);
    // The new position, or -1.
    long long Seek(long long offset, int whence);
    long long GetPosition() { return Seek(0, 1); }
    // The file's length, or -1.
    long long GetLength() const;
    bool SetLength(long long length);
    bool Flush();
    // An exclusive lock of the open file description (advisory: only programs that ask for
    // a lock see it); false when another description holds one.
    bool LockExclusive();

private:
    int m_fd = -1;
    std::wstring m_path;
};

// Writes a whole file: temporary file beside the target, fsync, rename. The temporary file
// is removed again when any step fails. 0 or the errno of the failed step. An existing
// target keeps its permission bits.
int WriteFileAtomically(std::wstring_view nativePath, std::string_view bytes);

// The steps of WriteFileAtomically for callers that write in pieces: Begin creates the
// temporary file, Append adds bytes, Commit flushes and renames. An object destroyed before
// Commit removes its temporary file and leaves the target untouched.
class CAtomicFileWriter {
public:
    CAtomicFileWriter() = default;
    ~CAtomicFileWriter();
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    int Begin(std::wstring_view nativePath);
    int Append(std::string_view bytes);
    int Commit();
    const std::string& GetTemporaryPath() const { return m_temporary; }

private:
    void Discard();

    int m_fd = -1;
    std::string m_target;
    std::string m_temporary;
};

} // namespace qor
