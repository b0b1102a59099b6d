/*
 * Answers questions about script paths from the file system and the mount table. A script path
 * first goes through ScriptPathToNative; its native form is then compared by device and inode, or
 * expanded by ResolvedPath. For a universal name the expanded path is matched against the mount
 * table line by line, and the source of the winning MountRow is rewritten as a share in front of
 * the rest of the path. Nothing is kept between calls, so GetUniversalName reads the table afresh.
 */
#include "base/text/FilePaths.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include <sys/stat.h>

#include "base/codes/ErrorCodes.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace qor {

namespace {

// Uses stat rather than lstat, so a link reports the file it leads to; IsSameFile depends on that.
bool StatPath(std::wstring_view scriptPath, struct stat& info)
{
    std::wstring native;
    if (ScriptPathToNative(scriptPath, native) != 0 || native.empty())
        return false;
    return ::stat(ToFileSystemPath(native).c_str(), &info) == 0;
}

// Mount tables write blanks, tabs, newlines and backslashes of paths as octal escapes.
std::string Unescape(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three digits must follow the backslash, the first at most 3 so that the value fits a
        // byte: "\040" is 0 * 64 + 4 * 8 + 0 = 32, a blank. Any other backslash is copied as it
        // stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
            && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>(
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            // Skips the three digits; the loop's own step passes the backslash.
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

struct MountRow {
    std::string root;
    std::string mountPoint;
    std::string type;
    std::string source;
};

bool ParseMountLine(const std::string& line, MountRow& row)
{
    std::istringstream fields(line);
    std::vector<std::string> words { std::istream_iterator<std::string>(fields),
        std::istream_iterator<std::string>() };
    // A varying number of optional fields may stand from word 6 on, so the "-" that ends them has
    // to be searched for. With none, "-" is word 6, the type word 7 and the source word 8.
    std::size_t dash = 6;
    while (dash < words.size() && words[dash] != "-")
        ++dash;
    // Also catches a line without "-", where dash has run to words.size().
    if (words.size() < 5 || dash + 2 >= words.size())
        return false;
    // Escapes are undone only after the split, else a blank inside a path would break it into two
    // words.
    row.root = Unescape(words[3]);
    row.mountPoint = Unescape(words[4]);
    row.type = words[dash + 1];
    row.source = Unescape(words[dash + 2]);
    return true;
}

// True when path lies at or below folder (whole components).
bool IsBelow(std::string_view path, std::string_view folder)
{
    // The component test below would fail for "/": in "/home" the character after the folder is
    // "h", not a slash.
    if (folder == "/")
        return true;
    // The slash test keeps "/mnt/ab" from lying below "/mnt/a".
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The "//server/share" of a network mount's source, or empty for a local file system.
std::string ShareOf(const MountRow& row)
{
    if (row.type == "cifs" || row.type == "smb3" || row.type == "smbfs") {
        std::string share = row.source;
        for (char& c : share)
            if (c == '\\')
                c = '/';
        return share.starts_with("//") ? share : std::string();
    }
    if (row.type == "nfs" || row.type == "nfs4") {
        // An NFS source "srv:/data" becomes "//srv/data".
        const std::size_t colon = row.source.find(':');
        if (colon == std::string::npos || colon == 0)
            return {};
        std::string share = "//" + row.source.substr(0, colon);
        const std::string exported = row.source.substr(colon + 1);
        if (!exported.starts_with('/'))
            share += '/';
        share += exported;
        return share;
    }
    return {};
}

std::string ReadMountInfo()
{
    // If the file cannot be opened the text is empty, and no mount is found.
    std::ifstream file("/proc/self/mountinfo");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

std::wstring ResolvedPath(std::wstring_view nativePath)
{
    // Given a null buffer, realpath allocates the result with malloc, hence the deleter std::free.
    // It gives null for a path that does not exist.
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(ToFileSystemPath(nativePath).c_str(), nullptr), &std::free);
    return resolved ? FromUtf8(resolved.get()) : AbsolutePath(nativePath);
}

std::wstring ResolvedScriptPath(std::wstring_view scriptPath)
{
    std::wstring native;
    if (ScriptPathToNative(scriptPath, native) != 0 || native.empty())
        return std::wstring(scriptPath);
    return ResolvedPath(native);
}

int ScriptPathToNative(std::wstring_view scriptPath, std::wstring& native)
{
    return ToNativePath(scriptPath, &native) ? 0 : kInvalidDrive;
}

bool IsSameFile(std::wstring_view first, std::wstring_view second)
{
    struct stat a { };
    struct stat b { };
    if (!StatPath(first, a) || !StatPath(second, b))
        return false;
    // Inode numbers are unique only within one file system, so the device must match too.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::wstring UniversalNameFromMountInfo(std::wstring_view absolutePath, std::string_view mountInfo)
{
    const std::string path = ToUtf8(absolutePath);
    MountRow best;
    bool found = false;
    std::istringstream lines { std::string(mountInfo) };
    std::string line;
    // The last mount of the longest mount point covering the path is the one in effect.
    while (std::getline(lines, line)) {
        MountRow row;
        if (!ParseMountLine(line, row) || !IsBelow(path, row.mountPoint))
            continue;
        if (!found || row.mountPoint.size() >= best.mountPoint.size()) {
            best = row;
            found = true;
        }
    }
    if (!found)
        return {};
    std::string universal = ShareOf(best);
    // A local mount in effect ends the search here, even if a network mount with a shorter mount
    // point also covers the path.
    if (universal.empty())
        return {};
    // What is appended begins with a slash, so trailing ones go; the limit of 2 protects the
    // leading "//".
    while (universal.size() > 2 && universal.back() == '/')
        universal.pop_back();
    // A root other than "/" is the folder of the mounted file system seen at the mount point.
    // Source "srv:/data", root "/sub" and mount point "/mnt/d" turn "/mnt/d/x" into
    // "//srv/data/sub/x".
    if (best.root != "/")
        universal += best.root;
    // Cutting off a mount point of "/" would also remove the slash that separates share and path.
    if (best.mountPoint == "/")
        universal += path;
    else
        universal += path.substr(best.mountPoint.size());
    return FromUtf8(universal);
}

bool GetUniversalName(std::wstring_view path, std::wstring& universalName, bool fallBack)
{
    universalName.clear();
    std::wstring native;
    if (!path.empty() && ScriptPathToNative(path, native) == 0)
        universalName = UniversalNameFromMountInfo(ResolvedPath(native), ReadMountInfo());
    // Covers drive letters, local files and an unreadable mount table alike; the caller gets the
    // path as given, not its native form.
    if (universalName.empty() && fallBack)
        universalName.assign(path);
    return !universalName.empty();
}

} // namespace qor
