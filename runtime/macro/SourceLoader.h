// The script source loader: reads a source file, the code of a table item or a library,
// preprocesses it, cuts its code lines into sections headed by square brackets, compiles
// MACRO and CLASS sections into CMacroCode and SPU sections into CSPUnitCode, registers them
// in the environment's macro and SPU lists and remembers them per source in SourceFileList,
// so that a source can be reloaded or unloaded as a whole.
//
// The caller holds the environment lock (CShellEnv::GetLock) around every call: it guards
// the code lists and SourceFileList. The macro and SPU lists map names to CCodeItem*; the
// sections themselves belong to their source files.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CCodeItem;
class CIdList;
class CMsgString;
class CShell;
class CSourceFile;

// A section that a load replaced: the list entry points to the newer one; the older one is
// kept until the load is over, then deleted on success or put back on failure.
struct SReplacedSection {
    CCodeItem* newer;
    CCodeItem* older;
};

// Loads one source file (either separator in the path). A file of that name that is loaded
// already is unloaded first; when its code is in use the load fails and the loaded version
// stays. symbols may be null (a list of the call's own is used); QORDEBUG is taken out of it
// and QORRELEASE added. Without a log nothing is posted. True when every section loaded.
bool LoadSourceCode(std::wstring_view fileName, CIdList& macros, CIdList& spus, CIdList* symbols,
    CMsgString* log, CShell* shell);

// Loads the code of a table item: entryTexts are the texts of field 0 of its entries in
// entry order. The source is named "*"; includes are looked for under their names only.
bool LoadSourceCodeFromTable(std::span<const std::wstring> entryTexts, CIdList& macros, CIdList& spus,
    CIdList* symbols, CMsgString* log, CShell* shell);

// Compiles the sections of the code lines into file: posts one line per section ("--
// section #%d - " and the section's outcome) and "%d sections of %d loaded". warningMode
// makes compiler warnings non-fatal. Sections that replace others are listed in replaced.
// True when every header was valid, every section compiled and at least one loaded.
bool LoadSections(CSourceFile& file, CIdList& codeLines, CIdList& macros, CIdList& spus, CIdList* symbols,
    CMsgString& log, bool warningMode, std::vector<SReplacedSection>& replaced);

// Unloads a listed file when CSourceFile::IsUnused allows it: removes its sections pass
// after pass until none is left or a pass removes nothing, posts "Sourcefile %s unloaded
// (ntry=%d, ncode=%d).", and discards the record when no section is left (true). A file in
// use: "Sourcefile %s unload failed because all/some code objects are in use" and false.
bool UnloadSource(CSourceFile* file, CIdList& macros, CIdList& spus, CMsgString& log);

// With a name: unloads that file (forced: CSourceFile::Unload; else UnloadSource); false
// when no such file is loaded. Without a name (null): every loaded file, with UnloadSource,
// or when forced up to three rounds of CSourceFile::Unload; true when no file remains.
bool UnloadSourceFiles(const wchar_t* name, bool force, CIdList& macros, CIdList& spus, CMsgString* log);

} // namespace qor
