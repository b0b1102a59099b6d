// Script source text before the preprocessor: reading and decoding source files, the code
// text of a table item, cutting a text into numbered lines and the code lines of a library.
// Every step reports through the caller's log poster. Stateless; the loading thread calls it.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qor {

class CIdList;
class CMsgString;

// The six characters a library text begins with.
inline constexpr std::wstring_view kLibrarySignature = L"QORBCL";

// Posts line as one log line through log (the poster's own text is replaced by it).
void PostLogLine(CMsgString& log, std::wstring_view line);

// How ReadSourceFileText decodes: by byte-order mark (none: windows-1252), or as UTF-8.
inline constexpr int kDecodeByMark = 0;
inline constexpr int kDecodeUtf8 = 1;

// Reads the whole file behind the open descriptor (from its start) and decodes it. On
// failure posts the reason and, when code is given, stores its result code (107 size, 1
// memory, 50 short read, 441 unsupported byte-order mark).
std::optional<std::wstring> ReadSourceFileText(int fd, int decodeMode, CMsgString& log, int* code);

// Posts "load sources from file '%s'", opens the script path for reading (46 when it
// cannot) and reads it with ReadSourceFileText by its byte-order mark.
std::optional<std::wstring> ReadSourceFile(std::wstring_view name, CMsgString& log, int* code);

// The code of a table item: the text of field 0 of every entry in entry order, each
// followed by a line feed; entries with an empty text are left out. Nothing when no entry
// has text.
std::optional<std::wstring> ReadSourceTable(std::span<const std::wstring> entryTexts, CMsgString& log);

// One node per physical line (name = the line, value = its 0-based number). A backquote
// before a line end joins the next line (the joined line is stored at the position of its
// last physical line, a blank line takes the place of each earlier one); empty lines are
// stored as one blank. Null for a text without lines or one that ends in an escape.
std::unique_ptr<CIdList> SplitSourceLines(std::wstring_view text);

// The code lines of a library text (which begins with kLibrarySignature): every 0-terminated
// string up to the first empty one, numbered from 1, appended to codeLines. Posts "%d code
// lines loaded" and returns a copy of the lines as the file's raw lines.
std::unique_ptr<CIdList> SplitLibraryText(std::wstring_view text, CIdList& codeLines, CMsgString& log);

} // namespace qor
