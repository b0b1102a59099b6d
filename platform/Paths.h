// Paths given by scripts: both '\' and '/' separate folders; drive letters do not exist here.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// True when text begins with a drive letter ("C:", "c:\x").
bool HasDriveLetter(std::wstring_view path);

// Turns a script path into a native one: every '\' becomes '/'. A path with a drive
// letter is refused: returns false and leaves *native untouched, so the caller can report
// its own error code.
bool ToNativePath(std::wstring_view scriptPath, std::wstring* native);

// Splits at either separator into folder (with its trailing separator), name and
// extension (with its dot): "a\b/c.txt" -> "a\b/", "c", ".txt".
struct PathParts {
    std::wstring folder;
    std::wstring name;
    std::wstring extension;
};
PathParts SplitPath(std::wstring_view path);

// Joins folder and name with one '/' between them.
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

// The folder for temporary files: $TMPDIR when set and not empty, else "/tmp"; without a
// trailing separator.
std::wstring TempFolder();

// Absolute, lexically normalised form of a native path (no file-system access).
std::wstring AbsolutePath(std::wstring_view nativePath);

// The wide path as the byte string the file system takes (UTF-8).
std::string ToFileSystemPath(std::wstring_view nativePath);

// The folder for this program's settings in the user's configuration (may not exist yet);
// empty when the system names none.
std::wstring UserConfigFolder();

// True when a new file can be created in the folder.
bool IsWritableFolder(std::wstring_view nativeFolder);

// The process's current folder, which every shell shares; "/" when it cannot be read.
std::wstring CurrentFolder();

// The lock of the current folder: a command that changes the folder and then works relative
// to it holds the lock for the whole sequence (CurrentFolderLock), so that another shell
// cannot change the folder in between. Recursive, so the calls below may be made under it.
std::recursive_mutex& CurrentFolderMutex();
using CurrentFolderLock = std::lock_guard<std::recursive_mutex>;

// Makes a native path the process's current folder under the lock; false when it is no
// folder that can be entered.
bool ChangeCurrentFolder(std::wstring_view nativePath);

} // namespace qor
