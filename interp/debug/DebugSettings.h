// The script debugger's settings file "QOr.DBg": its flags, view, window placements and the
// process's breakpoints, little-endian binary. It lives in the program folder when that is
// writable, else in the user's configuration folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interp/debug/DebugBreakpoints.h"

namespace qor {

inline constexpr std::uint32_t kDebugSettingsMagic = 0xDB0101BD;
inline constexpr const wchar_t* kDebugSettingsName = L"QOr.DBg";

struct SDebugPlacement {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct SDebugSettings {
    bool breakOnError = false;
    bool breakOnWarning = false;
    bool breakAtEnd = false;
    bool floatingTrace = false;
    bool liveTrace = false;
    std::int32_t view = 0;
    SDebugPlacement debuggerPlacement;
    SDebugPlacement tracePlacement;
    std::vector<SBreakpoint> breakpoints;
};

// The bytes of the file: the 56-byte header, one record per breakpoint, the closing 0.
std::string EncodeDebugSettings(const SDebugSettings& settings);
// Reads the bytes into settings. False, with settings untouched and the reason in reason,
// for another magic or a file that ends before its closing record.
bool DecodeDebugSettings(std::string_view bytes, SDebugSettings& settings, std::wstring& reason);

// The file's path: in programFolder when a file can be written there, else in the user's
// configuration folder.
std::wstring DebugSettingsPath(std::wstring_view programFolder);

bool SaveDebugSettings(std::wstring_view path, const SDebugSettings& settings);
// False when the file cannot be read or is not a settings file (reason says which).
bool LoadDebugSettings(std::wstring_view path, SDebugSettings& settings, std::wstring& reason);

} // namespace qor
