// Script paths on the file system: the native form of a path with its error code, its full
// path, whether two paths name one file, and the universal (server and share) name of a path
// on a network file system. Stateless; any thread.
#pragma once

#include <string>
#include <string_view>

namespace qor {

// The native path of a script path (either separator); 0, or 413 "invalid drive" for a path
// that begins with a drive letter, which has no meaning here.
int ScriptPathToNative(std::wstring_view scriptPath, std::wstring& native);

// The full path of a native path as the system expands it: links, "." and ".." resolved
// (realpath) when the path exists, else its absolute, lexically normalised form. A relative
// path is taken from the process's current folder.
std::wstring ResolvedPath(std::wstring_view nativePath);

// ResolvedPath of a script path (either separator); a path with a drive letter, or an empty
// one, names no file here and comes back as given.
std::wstring ResolvedScriptPath(std::wstring_view scriptPath);

// True when both paths exist and name the same file (same device and inode), whatever links,
// separators and relative parts lead to it. False when either cannot be reached.
bool IsSameFile(std::wstring_view first, std::wstring_view second);

// The universal name "//server/share/rest" of a path on a mounted CIFS/SMB or NFS share.
// Without one, the path itself when fallBack is set, else nothing. True when universalName
// is not empty.
bool GetUniversalName(std::wstring_view path, std::wstring& universalName, bool fallBack);

// The universal name of an absolute native path by a mount table in the form of
// /proc/self/mountinfo; empty when the path does not lie on a network share.
std::wstring UniversalNameFromMountInfo(std::wstring_view absolutePath, std::string_view mountInfo);

} // namespace qor
