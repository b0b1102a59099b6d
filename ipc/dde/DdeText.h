// Texts as DDE data carries them: TEXT is UTF-8 (our 8-bit code page) ending in one zero
// byte, UNICODETEXT is UTF-16LE ending in two zero bytes. Any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qor {

using DdeBytes = std::vector<std::uint8_t>;

// The text in TEXT form (UTF-8 and a zero byte).
DdeBytes EncodeDdeAnsiText(std::wstring_view text);
// The text in UNICODETEXT form (UTF-16LE and two zero bytes).
DdeBytes EncodeDdeUnicodeText(std::wstring_view text);
// TEXT data up to its first zero byte or its end.
std::wstring DecodeDdeAnsiText(std::span<const std::uint8_t> data);
// UNICODETEXT data up to its first zero unit or its end (an odd last byte is ignored).
std::wstring DecodeDdeUnicodeText(std::span<const std::uint8_t> data);

// The text in the form of a clipboard format: CF_TEXT or CF_UNICODETEXT; false (data left
// empty) for any other format.
bool EncodeDdeText(std::uint16_t format, std::wstring_view text, DdeBytes& data);

// Cuts a peer-supplied name to a length that status lines and messages can show.
std::wstring BoundedDdeName(std::wstring_view name);

} // namespace qor
