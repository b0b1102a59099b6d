// The one environment that all shells of the process share: the registry of live shells,
// the lists of loaded code (macro and class sections, SPU definitions), the global variables
// ("@" names), the poster of log lines, the switch of the program-check box, and the states
// that libraries registered for every environment (HostExtension.h: the sound library's open
// sound files, audio engines and device lists).
//
// The environment lock guards the shell list and the main-window pointer inside the
// operations below; callers that work on the code lists or the lists of the libraries' states
// hold it around their calls (GetLock). Shells reading or writing globals hold it too.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/shell/IdList.h"
#include "base/shell/ShellCallback.h"
#include "base/shell/ShellVar.h"
#include "base/text/MsgString.h"
#include "platform/Sync.h"
#include "runtime/items/HostExtension.h"

namespace qor {

class CCodeItem;
class CMacroFrame;
class CMainWindow;
class CShell;
class CShellInterpreter;

class CShellEnv final : public CShellCallback {
public:
    // Builds the members and the registered libraries' states, makes mainWindow the log's
    // target and registers the built-in commands. Runs on the GUI thread.
    explicit CShellEnv(CMainWindow* mainWindow);
    // Deletes the stopped shells (and stops and deletes shells still running), then the
    // libraries' states (the sound library stops its engines and closes the sound files that
    // let themselves be closed), then unloads the code.
    ~CShellEnv() override;
    CShellEnv(const CShellEnv&) = delete;
    CShellEnv& operator=(const CShellEnv&) = delete;

    CriticalSection& GetLock() { return m_lock; }

    // --- Main window and log (any thread) -----------------------------------------------
    CMainWindow* SetMainWindow(CMainWindow* window);
    CMainWindow* GetMainWindow();
    // The log poster; used under the environment lock.
    CMsgString& GetLogString() { return m_log; }
    // Formats "%s" of text into the log poster and posts it, under the lock.
    void WriteLog(std::wstring_view text);

    // --- Interpreter (any thread) -------------------------------------------------------
    // The statement interpreter that shells run their statements with; null for none. The
    // caller keeps ownership and installs it before shells run.
    void SetInterpreter(CShellInterpreter* interpreter) { m_interpreter.store(interpreter); }
    CShellInterpreter* GetInterpreter() const { return m_interpreter.load(); }

    // Whether a failed statement shows the program-check box.
    bool GetProgramCheck() const { return m_programCheck.load(); }
    void SetProgramCheck(bool on) { m_programCheck.store(on); }

    // --- Shells (any thread) ------------------------------------------------------------
    // Creates a shell whose worker thread starts suspended; with a parent, the parent's
    // "#SHELL" names the new shell and the new shell's SHELL names both. Without a frame the
    // thread is resumed at once; with one the caller resumes it (CShell::ResumeThread) once
    // the frame is set up. Null when the shell cannot be made.
    CShell* CreateShell(std::unique_ptr<CMacroFrame> frame, CShell* parent);
    // The shell of that name; with an empty name the first shell (normally the master shell).
    CShell* FindShell(std::wstring_view name);
    // The shell after shell in the list (null after the last); with null the first shell.
    CShell* GetNextShell(CShell* shell);
    int GetShellCount();
    // With a shell: deletes it when it is in the list and stopped (true). With null: does so
    // for every shell and returns whether the list is then empty. The shells are unlinked under
    // the lock and deleted after it is let go (with takeLock false, the caller's hold of it
    // still covers the deletion).
    bool DeleteStoppedShells(CShell* shell, bool takeLock);
    // Unlinks a stopped shell without deleting it; whether it was removed.
    bool RemoveStoppedShell(CShell* shell, bool takeLock);
    void OnShellDeath(CShell* shell) override;

    // --- Code lists (caller holds the lock) ---------------------------------------------
    // 1 macro code ("Shell Macros"), 2 SPU code ("Signal Processing Units"), then the lists
    // that the libraries' states keep (3, the sound library's "Soundfiles"); other numbers give
    // null and "<< list %d not defined >>".
    CIdList* GetCodeList(int number, std::wstring* name = nullptr);
    // The debugger's rows of a list that a library's state keeps; empty for other lists.
    std::vector<std::vector<std::wstring>> GetListRows(int number);
    // The code registered under name in list, or null. Code lists hold CCodeItem pointers.
    CCodeItem* FindCode(CIdList* list, std::wstring_view name);
    CCodeItem* FindMacroCode(std::wstring_view name) { return FindCode(&m_macroCode, name); }
    // The node of the macro code registered under name (data: the CCodeItem, name: the name
    // as registered, which GetMacroName gives for that code), or null.
    const SIdNode* FindMacroNode(std::wstring_view name) { return m_macroCode.Find(name); }
    CCodeItem* FindSpuCode(std::wstring_view name) { return FindCode(&m_spuCode, name); }
    // The name under which code is registered, or the empty text.
    std::wstring GetMacroName(const CCodeItem* code) const;
    std::wstring GetSpuName(const CCodeItem* code) const;

    // --- Loading code (caller holds the lock) -------------------------------------------
    // Loads a source file into the code lists with the caller's symbol list (may be null),
    // posting the loader's lines when log is set; true when every section loaded.
    bool LoadSourceFile(std::wstring_view path, CIdList* symbols, bool log, CShell* shell);
    // Appends a preprocessed source file to a library file.
    bool AddFileToLibrary(std::wstring_view source, std::wstring_view library, bool log);
    // Unloads the named source file, or every one for an empty name; mode 1 forces the
    // unloading of code that is in use.
    bool UnloadSourceFile(std::wstring_view name, bool log, int mode);

    // --- Global variables (any thread) --------------------------------------------------
    CShellVar& GetVariables() { return m_globals; }
    // Names without the "@" prefix; a missing variable reads as the empty text.
    std::wstring GetVariable(std::wstring_view name) const { return m_globals.Get(name); }
    void SetVariable(std::wstring_view name, std::wstring_view value) { m_globals.Set(name, value); }

    // --- The libraries' states -----------------------------------------------------------
    // One state of each kind registered when the environment was made.
    const CEnvironmentExtensions& GetExtensions() const { return m_extensions; }

private:
    std::uint32_t NextShellId();
    // Unlinks the stopped shells (with a shell: that one, when stopped) and hands them over;
    // the caller holds the lock.
    std::vector<std::unique_ptr<CShell>> TakeStoppedShells(CShell* shell);

    CriticalSection m_lock;
    CIdList m_shells { true }; // name -> CShell*, owned
    CIdNameList m_macroCode; // name -> CCodeItem*
    CIdNameList m_spuCode; // name -> CCodeItem*
    // Made with the environment, after the lock; gone before the code is unloaded.
    CEnvironmentExtensions m_extensions { m_lock };
    CShellVar m_globals;
    CMainWindow* m_mainWindow = nullptr;
    CMsgString m_log;
    std::atomic<bool> m_programCheck { false };
    std::atomic<CShellInterpreter*> m_interpreter { nullptr };
    std::uint32_t m_lastShellId = 0;
};

// Whether code may be called from the caller with the environment's macro list; the caller
// holds the environment lock.
bool IsAccessibleFrom(const CCodeItem& code, const CCodeItem* caller, CShellEnv& env);

} // namespace qor
