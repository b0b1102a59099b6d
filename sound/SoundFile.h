// An open sound file as the shell environment keeps it in its sound-file list. The file
// formats (RIFF/WAVE with its segment chunk, QO5, raw samples) come with the sound subsystem;
// until their readers and writers are in place no file can be opened or created, and every
// query answers as for a closed file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Sync.h"

namespace qor {

class CShellTable;

// The file part of a sound file: the open file and its full path.
struct SoundFileHandle {
    int fd = -1;
    std::wstring path;
};

class CSoundFile {
public:
    // A closed sound file with its own lock and an empty path.
    CSoundFile();
    // Closes the file when it is open.
    ~CSoundFile();
    CSoundFile(const CSoundFile&) = delete;
    CSoundFile& operator=(const CSoundFile&) = delete;

    // Opens an existing readable file, else creates one of the type in kindAndType's high
    // bits. 0 success; -195 rate or channel count not positive; -199 the file cannot be
    // created (*win32Error set); -198 the header cannot be written.
    int Create(const std::wstring& path, int kindAndType, int channels, double rate, int reserved,
        std::uint32_t* win32Error);
    // Opens a sound file; mode is the access (0x1000 read, 0x3000 read and write), OR 256 for
    // a raw file, which takes channels, rate and headerSize from the arguments. 0 success;
    // -195 invalid arguments; other negative values with *win32Error set.
    int Open(const std::wstring& path, int mode, int channels, double rate, int headerSize,
        std::uint32_t* win32Error);
    // Closes an open file that no stream uses (0); a file in use stays open (-200); a closed
    // file gives 0.
    int Close();

    bool IsOpen() const;
    // The full path; false when closed.
    bool GetPathName(std::wstring& path) const;
    double GetSampleRate() const;
    int GetChannelCount() const;
    std::int64_t GetFrameCount() const;
    int GetSampleKind() const;
    int GetFileType() const;
    int GetAccessMode() const;

    // Streams over the file raise and lower its usage count; a used file does not close.
    int AddUser();
    int ReleaseUser();

    // Copies the file's segment directory into a directory table; false for a closed file.
    bool ReadSegments(CShellTable* table);

private:
    mutable CriticalSection m_lock;
    SoundFileHandle m_file;
    int m_users = 0;
    double m_sampleRate = 0;
    int m_channels = 0;
    std::int64_t m_frames = 0;
    int m_sampleKind = 0;
    int m_fileType = 0;
    int m_accessMode = 0;
};

} // namespace qor
