// Text encodings of the files that scripts read and write. The conversions themselves
// (UTF-8, windows-1252, byte-order marks, decoding a whole file with DecodeTextBytes) are in
// platform/Text.h; this adds the names of the marks and the writers of text files: the plain
// UTF-8 writer and the adaptive writer that keeps a file in windows-1252 as long as every
// character fits and otherwise turns the whole file into UTF-8 with a byte-order mark.
#pragma once

#include <string_view>

#include "platform/Text.h"

namespace qor {

// "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE", or "" for none.
const wchar_t* GetByteOrderMarkName(ByteOrderMark mark);
// The name of the mark that bytes begin with.
const wchar_t* DetectByteOrderMarkName(std::string_view bytes);

// The writers take an open file descriptor and write at its current position (at the end
// for a descriptor opened with O_APPEND). Both give false for a descriptor below 0 or a
// failed write.

// Writes text as UTF-8 without a byte-order mark.
bool WriteUtf8Text(int fd, std::wstring_view text);

// Appends text in the file's encoding. A file that begins with the UTF-8 mark is UTF-8 and
// gets UTF-8. Any other file is windows-1252 and gets windows-1252 bytes while every
// character has one; the first text that needs another character turns the file into
// UTF-8: its whole content is rewritten as the mark and the old text in UTF-8, then the new
// text follows in UTF-8, and the position is left at the end. The file must be open for
// reading and writing: a file whose first bytes cannot be read gets nothing.
bool ConvertStreamToUtf8(int fd, std::wstring_view text);

} // namespace qor
