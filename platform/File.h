// An open file of the file items: a descriptor closed when the object dies, with the reads,
// writes, seeks and length changes the items use, each reporting the errno of a failure.
// Writing a whole file atomically: the bytes go to a temporary file in the same folder,
// which is flushed to the disk and then renamed over the target, so that a failure at any
// step leaves the old file as it was. A file that another open description holds locked is
// not replaced (CReplaceLock), nor opened for writing (OpenUnlessHeld).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace qor {

class CFile {
public:
    CFile() = default;
    ~CFile() { Close(); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;

    // open(2) of the native path with the flags (O_CLOEXEC added), through OpenUnlessHeld;
    // 0 or the errno. A file that is open already is closed first.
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
    // Locks the open file description, without waiting: a flock and an open-file-description
    // record lock over the whole file, both exclusive with write (the descriptor must be open
    // for writing) and both shared without (open for reading). Both belong to the
    // description and go with its last descriptor; they are advisory, seen only by programs
    // that ask for a lock. False when another description holds a lock that conflicts (errno
    // EWOULDBLOCK) or the lock fails; then neither lock is held.
    bool Lock(bool write);
    // Whether the path still names the open file (a rename may have put another file there).
    bool IsAtItsPath() const;
    // Takes over an open descriptor and the native path it was opened by; a file that is
    // open already is closed first.
    void Attach(int fd, std::wstring nativePath);

private:
    int m_fd = -1;
    std::wstring m_path;
};

// A whole-file save renames a new file over the old one, and no lock on the old file stops
// a rename; so right before the rename a save asks whether another open description holds
// the old file locked (an exclusive XML document of this or another QOR, or any program
// holding a flock or a record lock on it), and then leaves the file alone. Take gives 0, or
// EWOULDBLOCK when the file at the file-system path is held that way. held is the saver's
// own open description of the file (an exclusive document saving its own file), whose locks
// do not count. While the object lives it keeps a flock on the old file, so that nobody locks
// it between the test and the rename. A path that names no regular file (none, a link, a
// folder) has nothing to hold.
class CReplaceLock {
public:
    CReplaceLock() = default;
    ~CReplaceLock();
    CReplaceLock(const CReplaceLock&) = delete;
    CReplaceLock& operator=(const CReplaceLock&) = delete;

    [[nodiscard]] int Take(const std::string& fileSystemPath, const CFile* held = nullptr);

private:
    int m_fd = -1;
};

// open(2) for a writer into a file that may be held. An open with write access is refused
// with EWOULDBLOCK while another open description holds the file locked, as CReplaceLock
// tests it (an exclusive XML document of this or another QOR, a flock, a record lock), and the
// file keeps its bytes: O_TRUNC empties it only after the test. The descriptor holds no lock.
// Opens for reading, and of files that are not regular, are plain open(2). The descriptor, or
// -1 with errno set.
[[nodiscard]] int OpenUnlessHeld(const std::string& fileSystemPath, int flags, mode_t mode = 0644);

// Writes a whole file: temporary file beside the target, fsync, rename. The temporary file
// is removed again when any step fails. 0 or the errno of the failed step; EWOULDBLOCK when
// another open description holds the target locked (CReplaceLock). An existing target keeps
// its permission bits. holder: see CAtomicFileWriter::Commit.
int WriteFileAtomically(std::wstring_view nativePath, std::string_view bytes, CFile* holder = nullptr);

// The steps of WriteFileAtomically for callers that write in pieces: Begin creates the
// temporary file, Append adds bytes, Commit flushes and renames. An object destroyed before
// Commit removes its temporary file and leaves the target untouched.
//
// Commit with a holder serves a caller that keeps its file open and locked (an exclusive XML
// document): the holder's own locks on the target do not keep the save out, and on success
// the holder holds the new file, open for reading and writing and locked exclusively (Lock)
// from before the rename on, so no other program can lock the new file first. On failure
// the holder keeps what it held.
class CAtomicFileWriter {
public:
    CAtomicFileWriter() = default;
    ~CAtomicFileWriter();
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    int Begin(std::wstring_view nativePath);
    int Append(std::string_view bytes);
    int Commit(CFile* holder = nullptr);
    const std::string& GetTemporaryPath() const { return m_temporary; }

private:
    void Discard();

    int m_fd = -1;
    std::wstring m_nativeTarget;
    std::string m_target;
    std::string m_temporary;
};

} // namespace qor
