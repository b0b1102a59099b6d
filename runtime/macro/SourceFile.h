// One loaded script source (a file or the code of a table item) with the sections that came
// from it, and the process-wide list of loaded sources.
//
// A source file owns its sections: they are deleted when they are unloaded from it. The
// environment's code lists refer to the same sections by name. Everything here is used
// under the environment lock (CShellEnv::GetLock), which also guards SourceFileList.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/shell/CodeItem.h"
#include "base/shell/IdList.h"

namespace qor {

class CMsgString;
class CShell;

class CSourceFile {
public:
    // name: as given to LOAD, "*" for code from a table item; shell: the loading shell or null;
    // fullPath: the full path of the file the code was read from (empty for a table item).
    CSourceFile(std::wstring name, CShell* shell, std::wstring fullPath = {});
    // Deletes the sections still attached (derived classes before their parents).
    ~CSourceFile();
    CSourceFile(const CSourceFile&) = delete;
    CSourceFile& operator=(const CSourceFile&) = delete;

    const std::wstring& GetName() const { return m_name; }
    // The file by its full path, made when it was loaded (a name given to LOAD may be relative
    // to a folder that is no longer the current one); the name for code from a table item.
    // Breakpoints name their source by it.
    const std::wstring& GetFullPath() const { return m_fullPath.empty() ? m_name : m_fullPath; }
    CShell* GetShell() const { return m_shell; }
    bool IsSystemLibrary() const { return m_isSystemLibrary; }
    void SetSystemLibrary(bool on) { m_isSystemLibrary = on; }

    // The sections loaded from this file (data = CCodeItem*, in load order).
    const CIdList& GetCodeItems() const { return m_codeItems; }
    int GetCodeCount() const { return m_codeItems.GetCount(); }
    // The file's lines as read, kept while it is loaded; null for none.
    const CIdList* GetRawLines() const { return m_rawLines.get(); }
    void SetRawLines(std::unique_ptr<CIdList> lines) { m_rawLines = std::move(lines); }

    // Takes ownership of a section that belongs to no file, or gives one up without
    // deleting it (false when it is not attached here).
    void Attach(CCodeItem* code);
    bool Detach(CCodeItem* code);

    // True when no section is in use, except CLASS sections whose uses all come from
    // classes of this file that derive from them.
    bool IsUnused() const;

    // One unload pass: every section with use count 0 is taken out of the macro list or,
    // failing that, the SPU list, and deleted. Returns how many went.
    int RemoveUnusedSections(CIdList& macros, CIdList& spus);

    // Unloads whatever is not in use, pass after pass, posting "Unload sourcefile %s. Trial
    // #%d" before each and the pass's outcome after it. True when no section is left (the
    // caller then discards the record); false, with the remaining sections kept, when a pass
    // removed nothing.
    bool Unload(CIdList& macros, CIdList& spus, CMsgString& log);

private:
    CIdList m_codeItems { false };
    std::unique_ptr<CIdList> m_rawLines;
    std::wstring m_name;
    std::wstring m_fullPath;
    CShell* m_shell;
    bool m_isSystemLibrary = false;
};

// Moves a section from its old file (when it has one) to file, which then owns it.
void SetCodeSourceFile(CCodeItem* code, CSourceFile* file);

// The process-wide list of loaded sources, keyed by name (without regard to case).
class CSourceFileList {
public:
    CSourceFileList() = default;
    // Discards every record still loaded, the last loaded first.
    ~CSourceFileList();
    CSourceFileList(const CSourceFileList&) = delete;
    CSourceFileList& operator=(const CSourceFileList&) = delete;

    // Takes ownership of the record and lists it under its name.
    CSourceFile* Add(std::unique_ptr<CSourceFile> file);
    // The loaded record of that name, or null.
    CSourceFile* Find(std::wstring_view name);
    // Unlists and deletes a record; a record that is not listed is left alone.
    void Discard(CSourceFile* file);
    // The records in load order (data = CSourceFile*); read-only for callers.
    const CIdList& GetFiles() const { return m_files; }
    int GetCount() const { return m_files.GetCount(); }
    bool Contains(const CSourceFile* file) const { return m_files.FindByData(file) != nullptr; }

private:
    CIdList m_files { true };
};

CSourceFileList& SourceFileList();

// Off until start-up has loaded the script library, then on for the rest of the run: while
// on, no section loaded from a system-library file can be replaced.
bool GetSystemLibraryProtection();
void SetSystemLibraryProtection(bool on);
// Marks every loaded source file as part of the system library (start-up).
void MarkSystemLibraryFiles();

// "global", "local", "main", "msgHandler" or "shell"; "" for any other value.
const wchar_t* GetStyleName(CodeStyle style);

// Whether code may be called from the caller (the section of the calling macro, or null for
// code outside any macro). macros is the environment's macro list, which names the caller.
// global: always; local: from outside any macro or from a section of the same file; main:
// from outside or from "APPMAIN"; msgHandler: from outside or from "GETMESSAGE" and
// "DISPATCHMSG"; shell: only from outside any macro.
bool IsAccessibleFrom(const CCodeItem& code, const CCodeItem* caller, const CIdList& macros);

} // namespace qor
