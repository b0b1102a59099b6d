// What the program works out before its shells start: the folder it runs from (ROOT), the
// temporary folder, the system version it reports, the command line it hands to the master
// shell, the script library files and the clean-up of graph swap files left by earlier runs.
// Plain functions without Qt; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// The library file in the program folder, and the sources loaded when it is missing, in
// their order.
inline constexpr const wchar_t* kLibraryFileName = L"qor.lib";
std::span<const wchar_t* const> StartupSourceFiles();

// The value of OSVER. The rows of the version table name Windows releases; this platform
// reports the newest of them.
inline constexpr const wchar_t* kOsVersion = L"0A00";

// The folder of the program file without a trailing separator; the environment variable
// QOR_ROOT, when set and not empty, takes its place (tests and packaging).
std::wstring ProgramFolder();

// The path of the running program file ("/proc/self/exe" resolved).
std::wstring ProgramFile();

// WINDOWSTEMPDIR: the temporary folder (TMPDIR, else /tmp), at most 260 characters.
std::wstring StartupTempFolder();

// The program's arguments as one line: an argument holding a blank or tab, or an empty one,
// is enclosed in double quotes; arguments are separated by one blank.
std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments);

// "MASTERSHELL " followed by the command line in which every double quote became an
// apostrophe.
std::wstring MasterShellCommand(std::wstring_view commandLine);

// Deletes the graph swap files "qor*.tmp" (name compared without regard to case) in folder.
// A swap file is held with an exclusive flock by the program that writes it; a file that
// another running program still holds is left alone. Returns how many files were deleted.
int DeleteSwapFiles(const std::wstring& folder);

} // namespace qor
