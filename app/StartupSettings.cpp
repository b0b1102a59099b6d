/*
 * Works out what start-up takes from its surroundings: the program's file and folder, the
 * temporary folder, the script sources to load and the arguments as one string. JoinCommandLine
 * comes first, and its result is later wrapped by MasterShellCommand into the first command of the
 * master shell. DeleteSwapFiles stands apart and clears leftover swap files from a folder.
 */
#include "app/StartupSettings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cwctype>
#include <memory>

#include "base/text/TextUtils.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace qor {

namespace {

// Loaded in this order when the library file cannot be loaded; the first failure ends the
// start-up. The loader adds the folder and the .qor extension. The array size must match the list,
// as a surplus element would be a null pointer.
constexpr std::array<const wchar_t*, 14> kStartupSourceFiles = {
    L"stdlib",
    L"classes",
    L"cgraphsetup",
    L"cappsetup",
    L"butil",
    L"bsf",
    L"bseq",
    L"bxmldoc",
    L"bqorini",
    L"bqorinibrowser",
    L"bdataset",
    L"bdatasetbrowser",
    L"parameter",
    L"bdata",
};

constexpr std::size_t kMaxTempFolderLength = 260;

std::wstring WithoutTrailingSeparators(std::wstring path)
{
    // The size check keeps the root folder: /opt/qor// becomes /opt/qor, but / stays as it is.
    while (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\'))
        path.pop_back();
    return path;
}

bool NeedsQuotes(const std::wstring& argument)
{
    // An empty argument is quoted too, or it would vanish from the joined line.
    return argument.empty() || argument.find_first_of(L" \t") != std::wstring::npos;
}

bool IsSwapFileName(std::wstring_view name)
{
    constexpr std::wstring_view kPrefix = L"qor";
    constexpr std::wstring_view kSuffix = L".tmp";
    if (name.size() < kPrefix.size() + kSuffix.size())
        return false;
    return StartsWithNoCase(name, kPrefix) && EndsWithNoCase(name, kSuffix);
}

struct SCloseDir {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Owns the descriptor and closes it on scope exit, which also drops a flock taken through it.
// Copying is forbidden because two owners would close the same number twice.
class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~CFileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::span<const wchar_t* const> StartupSourceFiles()
{
    return kStartupSourceFiles;
}

std::wstring ProgramFile()
{
    std::string buffer(4096, '\0');
    // readlink writes no terminating null, so the returned length alone decides where the path
    // ends.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return {};
    buffer.resize(static_cast<std::size_t>(length));
    return FromUtf8(buffer);
}

std::wstring ProgramFolder()
{
    // A non-empty QOR_ROOT takes precedence over the folder of the running program.
    if (const char* root = std::getenv("QOR_ROOT"); root && *root)
        return WithoutTrailingSeparators(FromUtf8(root));
    const std::wstring file = ProgramFile();
    const std::size_t slash = file.find_last_of(L'/');
    if (slash == std::wstring::npos)
        return L".";
    // A program directly under the root has its only slash at 0, where substr would give an empty
    // folder.
    return slash == 0 ? std::wstring(L"/") : file.substr(0, slash);
}

std::wstring StartupTempFolder()
{
    std::wstring folder = TempFolder();
    if (folder.size() > kMaxTempFolderLength)
        folder.resize(kMaxTempFolderLength);
    return folder;
}

std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments)
{
    std::wstring line;
    for (const std::wstring& argument : arguments) {
        if (!line.empty())
            line += L' ';
        if (NeedsQuotes(argument))
            line += L'"' + argument + L'"';
        else
            line += argument;
    }
    return line;
}

std::wstring MasterShellCommand(std::wstring_view commandLine)
{
    std::wstring command = L"MASTERSHELL ";
    command.reserve(command.size() + commandLine.size());
    // Double quotes become single ones, one for one, so the reserved length suffices: "a b" c
    // arrives as MASTERSHELL 'a b' c.
    for (wchar_t c : commandLine)
        command += c == L'"' ? L'\'' : c;
    return command;
}

int DeleteSwapFiles(const std::wstring& folder)
{
    const std::string native = ToFileSystemPath(folder);
    std::unique_ptr<DIR, SCloseDir> dir(opendir(native.c_str()));
    if (!dir)
        return 0;
    int deleted = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (!IsSwapFileName(FromUtf8(entry->d_name)))
            continue;
        const std::string path = native + "/" + entry->d_name;
        // O_NOFOLLOW: a link named like a swap file is not ours to follow.
        CFileDescriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        struct stat info { };
        if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // The temporary folder is shared by every running instance: a swap file that its
        // writer still holds belongs to a live graph and must survive.
        if (flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // The lock is still held here and ends when file closes at the end of this round. Only
        // files really removed are counted.
        if (unlink(path.c_str()) == 0)
            ++deleted;
    }
    return deleted;
}

} // namespace qor
