/*
 * Converts, splits and joins wide-string paths, and reads or changes the process's current folder.
 * SplitPath and JoinPath accept both separators, but AbsolutePath and TempFolder look only for
 * '/', so a script path has to go through ToNativePath first. ChangeCurrentFolder takes the folder
 * lock itself while CurrentFolder does not, so a caller whose later work depends on the folder it
 * read must hold CurrentFolderMutex throughout.
 */
#include "platform/Paths.h"

#include "platform/Text.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace qor {

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

} // namespace

std::wstring CurrentFolder()
{
    std::string buffer(256, '\0');
    // ERANGE means the buffer was too small, so it doubles (256, 512, ...) until the path fits;
    // another error would not go away with more room and ends the loop.
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return L"/";
        buffer.resize(buffer.size() * 2);
    }
    // Going through c_str() stops at the terminator; the buffer's unused tail would otherwise
    // become part of the path.
    return FromUtf8(buffer.c_str());
}

std::recursive_mutex& CurrentFolderMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

bool IsWritableFolder(std::wstring_view nativeFolder)
{
    // Creating an entry needs search permission on the folder as well as write permission.
    return !nativeFolder.empty() && access(ToFileSystemPath(nativeFolder).c_str(), W_OK | X_OK) == 0;
}

bool ChangeCurrentFolder(std::wstring_view nativePath)
{
    if (nativePath.empty())
        return false;
    const std::lock_guard lock(CurrentFolderMutex());
    return chdir(ToFileSystemPath(nativePath).c_str()) == 0;
}

bool HasDriveLetter(std::wstring_view path)
{
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == L':';
}

bool ToNativePath(std::wstring_view scriptPath, std::wstring* native)
{
    if (HasDriveLetter(scriptPath))
        return false;
    std::wstring result(scriptPath);
    for (wchar_t& c : result)
        if (c == L'\\')
            c = L'/';
    if (native)
        *native = std::move(result);
    return true;
}

PathParts SplitPath(std::wstring_view path)
{
    PathParts parts;
    std::size_t nameStart = 0;
    // i stays one past the character examined, so the unsigned index never drops below zero and
    // nameStart lands just after the separator.
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) {
            nameStart = i;
            break;
        }
    }
    parts.folder = path.substr(0, nameStart);
    const std::wstring_view file = path.substr(nameStart);
    // Only the last dot counts: "a.tar.gz" gives "a.tar" and ".gz", and ".profile" gives an empty
    // name with ".profile" as extension.
    const std::size_t dot = file.rfind(L'.');
    if (dot == std::wstring_view::npos) {
        parts.name = file;
    } else {
        parts.name = file.substr(0, dot);
        parts.extension = file.substr(dot);
    }
    return parts;
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name)
{
    while (!name.empty() && IsSeparator(name.front()))
        name.remove_prefix(1);
    if (folder.empty())
        return std::wstring(name);
    std::size_t end = folder.size();
    // A folder of "/" shrinks to nothing here and gets its slash back below, so "/" and "b" give
    // "/b".
    while (end > 0 && IsSeparator(folder[end - 1]))
        --end;
    std::wstring result(folder.substr(0, end));
    result += L'/';
    result += name;
    return result;
}

std::wstring TempFolder()
{
    const char* value = std::getenv("TMPDIR");
    if (!value || !*value)
        return L"/tmp";
    std::wstring folder = FromUtf8(value);
    while (folder.size() > 1 && folder.back() == L'/')
        folder.pop_back();
    return folder;
}

std::wstring AbsolutePath(std::wstring_view nativePath)
{
    std::wstring full
        = nativePath.starts_with(L'/') ? std::wstring(nativePath) : JoinPath(CurrentFolder(), nativePath);

    // The parts are views into full, which must stay alive and unchanged until result is built.
    // "/a/./b/../c" leaves a and c, giving "/a/c"; a symbolic link before ".." is dropped by name,
    // not followed.
    std::vector<std::wstring_view> parts;
    const std::wstring_view whole(full);
    std::size_t pos = 0;
    while (pos <= whole.size()) {
        std::size_t next = whole.find(L'/', pos);
        if (next == std::wstring_view::npos)
            next = whole.size();
        const std::wstring_view part = whole.substr(pos, next - pos);
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back(); // ".." above the root stays at the root
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }

    std::wstring result;
    for (std::wstring_view part : parts) {
        result += L'/';
        result += part;
    }
    return result.empty() ? L"/" : result;
}

std::string ToFileSystemPath(std::wstring_view nativePath)
{
    return ToUtf8(nativePath);
}

} // namespace qor
