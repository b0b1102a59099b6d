// Script libraries: files of code lines that were already preprocessed, made by appending
// source files to them. The file begins with the six bytes "QORBCL"; every code line follows
// as encoded text ended by a 0 byte, and one more 0 byte ends the file. Lines are written in
// windows-1252 until one needs another character; the whole file is then rewritten in UTF-8
// with a byte-order mark. The loader reads libraries (LoadSourceCode).
#pragma once

#include <string_view>

namespace qor {

class CIdList;
class CMsgString;

// Reads and preprocesses the source file (symbols may be null; QORRELEASE is defined, QORDEBUG
// is not), posts "add source file '%s' to library '%s'", opens or creates the library and
// appends the code lines. False when the source cannot be read or preprocessed, the library
// cannot be opened or written, or an existing file is not a library. The caller holds the
// environment lock when symbols is shared.
bool AddSourceToLibrary(
    std::wstring_view sourceName, std::wstring_view libraryName, CIdList* symbols, CMsgString* log);

} // namespace qor
