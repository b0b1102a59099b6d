// Conversions between wide texts and the byte encodings at the program's edges:
// UTF-8, windows-1252 (by our own table, independent of the process locale) and
// byte-order-mark detection.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

// UTF-8 <-> wide. Invalid UTF-8 sequences decode to U+FFFD; unpaired surrogates and
// values above U+10FFFF encode as U+FFFD.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view bytes);
// True when bytes is well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// windows-1252 <-> wide. Every byte decodes (the five bytes the code page leaves undefined,
// 0x81 0x8D 0x8F 0x90 0x9D, map to the C1 controls of the same value, so all 256 bytes
// round-trip). Characters without a 1252 byte encode as '?' and clear *lossless.
std::wstring FromCp1252(std::string_view bytes);
std::string ToCp1252(std::wstring_view text, bool* lossless = nullptr);
// True when every character of text has a windows-1252 byte.
bool FitsCp1252(std::wstring_view text);

// UTF-16LE <-> wide, without byte-order mark. Characters above U+FFFF become surrogate
// pairs; unpaired surrogates decode to U+FFFD and a dangling odd byte is dropped.
std::string ToUtf16LE(std::wstring_view text);
std::wstring FromUtf16LE(std::string_view bytes);
// UTF-16 bytes without a mark (either byte order) <-> wide, with the same rules.
std::wstring FromUtf16(std::string_view bytes, bool bigEndian);

enum class ByteOrderMark { None, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// The byte-order mark that bytes begin with, and its length in *length.
ByteOrderMark DetectByteOrderMark(std::string_view bytes, std::size_t* length = nullptr);

// Decodes a whole file's bytes: by its byte-order mark when it has one, else as
// windows-1252 (the program's files without a mark are in that code page). UTF-16
// surrogate pairs become one character. Files with a UTF-32 mark are not supported:
// DecodeTextBytes gives nothing for them (the loaders report "unsupported byte order
// mark"), DecodeText an empty text.
std::optional<std::wstring> DecodeTextBytes(std::string_view bytes);
std::wstring DecodeText(std::string_view bytes);

// The UTF-8 byte-order mark.
inline constexpr std::string_view kUtf8Bom { "\xEF\xBB\xBF", 3 };

} // namespace qor
