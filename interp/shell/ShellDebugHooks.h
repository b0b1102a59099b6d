// What the interpreter tells a shell's script debugger, and what MSG DEBUG asks of it. The
// debugger itself lives above the shell; a shell holds one once it entered debug mode and
// calls these on its own thread. A shell without a debugger pays one pointer test per
// statement.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qor {

class CMacroFrame;
class CShell;
struct SIdNode;
struct tCOMMAND_EX;

// Watch masks of OnItemAccess.
inline constexpr int kWatchCommand = 1; // an item command of the item
inline constexpr int kWatchEvent = 2; // an event text for the item
inline constexpr int kWatchDelete = 4; // the item is deleted
inline constexpr int kWatchFailure = 8; // an item command or deletion failed

class CShellDebugHooks {
public:
    virtual ~CShellDebugHooks() = default;
    // Before each statement of a frame.
    virtual void OnStatement() = 0;
    // After a statement that ended with a non-zero code: the text "RC=%d, %s" and whether
    // the code is an error (else a warning).
    virtual void OnError(std::wstring_view message, bool isError) = 0;
    // A macro, member or label call pushed frame; frame is the shell's current frame.
    virtual void OnMacroStart(CMacroFrame* frame) = 0;
    // frame is about to be popped.
    virtual void OnMacroReturn(CMacroFrame* frame) = 0;
    // An item command (kWatchCommand), a failed one (kWatchFailure), an event text
    // (kWatchEvent, text) or a deletion (kWatchDelete) of the item of node.
    virtual void OnItemAccess(const SIdNode& node, int code, const std::wstring* text) = 0;
    // The item whose object this was has gone; a watch on it ends.
    virtual void OnItemReleased(const void* object) = 0;
    // True while the debugger observes the script (the lines of TraceIfActive are wanted).
    virtual bool IsObserving() const = 0;
    // Appends to the trace output while the debugger observes the script.
    virtual void TraceIfActive(std::wstring_view text) = 0;
    // The trace lines of a command statement while observing: the command (with the name of
    // builtin, the statement's built-in command, when not null) and, for a statement with a
    // target (not null), the assignment of result.
    virtual void TraceCommand(const tCOMMAND_EX* builtin, std::wstring_view commandText,
        const std::wstring_view* target, std::wstring_view result)
        = 0;
    // Appends to the trace output in any state.
    virtual void Trace(std::wstring_view text) = 0;
    // MSG DEBUG: 0 ends debug mode, 1 observes (breaking when the named macro starts), 2
    // breaks at the next statement. False when the debugger could not start.
    virtual bool SetMode(int mode, const std::wstring& macro) = 0;
    // Opens the debugger when closed and breaks at the next statement.
    virtual void CheckBreakRequest() = 0;
    // The shell stops: its thread leaves the script, whose frames and items are still there.
    // The debugger closes its windows and keeps its settings.
    virtual void OnShellStopping() { }
    // True while the debugger runs a macro of its own user interface.
    virtual bool IsRunningOwnMacro() const = 0;
    // An event (UWM_SHELL_*, with its data) of a script dialog, the MENU item of node; true
    // when it belonged to the debugger's own windows and was consumed.
    virtual bool OnDialogCommand(const SIdNode& node, std::uint32_t message, std::uintptr_t data) = 0;
    // LOAD or UNLOAD of script sources (path: the one source, null: any): breakpoints move
    // off lines without code and the source view follows. True when a breakpoint moved.
    virtual bool UpdateBreakpointTable(bool unloading, const std::wstring* path)
    {
        (void)unloading;
        (void)path;
        return false;
    }
};

// Makes the debugger of a shell; installed once by the program (and by tests). Without a
// factory shells have no debugger and EnterDebugMode fails.
using ShellDebuggerFactory = std::function<std::unique_ptr<CShellDebugHooks>(CShell& shell)>;
void SetShellDebuggerFactory(ShellDebuggerFactory factory);
std::unique_ptr<CShellDebugHooks> MakeShellDebugger(CShell& shell);

} // namespace qor
