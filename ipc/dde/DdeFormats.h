// Clipboard formats as DDE names them: the predefined formats 1 to 13 by a fixed table and
// the formats that programs register by name (XlTable, CSV, ...), numbered from 0xC000 in
// the order of registration. On the bus formats travel by name; these numbers are our own.
//
// The registry is process-wide and guarded; every function may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

inline constexpr std::uint16_t CF_TEXT = 1;
inline constexpr std::uint16_t CF_UNICODETEXT = 13;
inline constexpr std::uint16_t kFirstRegisteredFormat = 0xC000;
// Registered names longer than this are refused.
inline constexpr std::size_t kMaxFormatNameLength = 255;

// The format registered under name (case-insensitive, as clipboard names are), registering
// it when new; 0 for an empty or too long name or a full registry.
std::uint16_t RegisterClipboardFormat(std::wstring_view name);
// The name of a format: the predefined ones by table ("TEXT" ... "UNICODETEXT"), the
// registered ones by their name, "" for a format nobody registered.
std::wstring GetClipboardFormatText(std::uint16_t format);
// The format a bus peer names: a predefined name, else the registered one (registered on
// first use). 0 for a name that cannot be a format.
std::uint16_t ClipboardFormatFromName(std::wstring_view name);

// The DDECONV item's format indexes (the keyword order of TEXT XLTABLE CSV UNICODETEXT).
enum DdeFormatIndex : int {
    DDEFORMAT_TEXT = 0,
    DDEFORMAT_XLTABLE = 1,
    DDEFORMAT_CSV = 2,
    DDEFORMAT_UNICODETEXT = 3,
};
inline constexpr int kDdeFormatCount = 4;

// The clipboard format of a format index (0 for an index out of range).
std::uint16_t GetDdeFormat(int index);
// The keyword of a format index as scripts write it ("TEXT", "XLTABLE", "CSV", "UNICODETEXT").
const wchar_t* GetDdeFormatKeyword(int index);

} // namespace qor
