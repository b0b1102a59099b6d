// The script debugger of one shell: it observes the interpreter through the shell's debug
// hooks, stops before a statement (on a breakpoint, a step, a macro start, an error or a
// watched item), traces what happens and takes the commands of its window: continue, break,
// step over, into and out, leave the macro, breakpoints and watches. Its window is a front
// end over the script's dialogs (CDebugFrontEnd); without one the debugger cannot open and
// stays off. Breakpoints belong to the whole process (CDebugBreakpoints); everything else is
// per shell. All members run on the debugged shell's thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interp/debug/DebugSettings.h"
#include "interp/shell/ShellDebugHooks.h"
#include "platform/Sync.h"

namespace qor {

class CCodeItem;
class CMacroCode;
class CMacroFrame;
class CShell;
class CShellDebug;
class CShellTable;
class CSourceFile;

// The debugger's window side.
class CDebugFrontEnd {
public:
    virtual ~CDebugFrontEnd() = default;
    // Shows the debugger's windows; false when the script objects behind them are missing.
    virtual bool Open(CShellDebug& debug) = 0;
    virtual void Close(CShellDebug& debug) = 0;
    // The trace lines collected since the last flush, oldest first.
    virtual void ShowTrace(CShellDebug& debug, const std::vector<std::wstring>& lines) = 0;
    // Holds the shell's thread in the break, serving its messages, until a command changes
    // the debugger's state (IsInBreak turns false) or the shell stops.
    virtual void WaitInBreak(CShellDebug& debug) = 0;
    // Which of the debugger's windows the dialog object is: kDebugWindow, kTraceWindow or 0.
    virtual int WindowOf(CShellDebug& debug, const void* dialog)
    {
        (void)debug;
        (void)dialog;
        return 0;
    }
    // Reads a control of one of the windows back into its variable.
    virtual void RefreshControl(CShellDebug& debug, int window, int controlId)
    {
        (void)debug;
        (void)window;
        (void)controlId;
    }
    // Shows a control of one of the windows anew from its variable or table.
    virtual void RedrawControl(CShellDebug& debug, int window, int controlId)
    {
        (void)debug;
        (void)window;
        (void)controlId;
    }
    // Gives a control of the debugger window a new text (the view's title).
    virtual void SetControlText(CShellDebug& debug, int controlId, const std::wstring& text)
    {
        (void)debug;
        (void)controlId;
        (void)text;
    }
    // The title of the debugger window.
    virtual void SetWindowTitle(CShellDebug& debug, const std::wstring& title)
    {
        (void)debug;
        (void)title;
    }
    // Control states of the debugger window: for each control id its state (1 hidden, 2
    // shown and disabled, 3 shown and enabled), ids ascending.
    virtual void SetControlStates(CShellDebug& debug, const std::vector<std::pair<int, int>>& states)
    {
        (void)debug;
        (void)states;
    }

    // --- Placements, the windows' trace controls and the trace list's limit ------------
    // The normal position of a window (kDebugWindow, kTraceWindow): with set the window takes
    // placement, without placement receives the window's; false when the window is not there.
    virtual bool AccessPlacement(CShellDebug& debug, int window, SDebugPlacement& placement, bool set)
    {
        (void)debug;
        (void)window;
        (void)placement;
        (void)set;
        return false;
    }
    // Shows a window enabled in the foreground, or hides it.
    virtual void ShowWindow(CShellDebug& debug, int window, bool show)
    {
        (void)debug;
        (void)window;
        (void)show;
    }
    // Control states of one window, as SetControlStates gives them to the debugger window.
    virtual void SetWindowControlStates(
        CShellDebug& debug, int window, const std::vector<std::pair<int, int>>& states)
    {
        (void)debug;
        (void)window;
        (void)states;
    }
    // An edit command (command, argument) to a control of a window.
    virtual void SendEditCommand(CShellDebug& debug, int window, int controlId, int command, int argument)
    {
        (void)debug;
        (void)window;
        (void)controlId;
        (void)command;
        (void)argument;
    }

    static constexpr int kDebugWindow = 1;
    static constexpr int kTraceWindow = 2;
};

class CShellDebug final : public CShellDebugHooks {
public:
    enum State {
        STATE_OFF = 0,
        STATE_RUNNING = 1,
        STATE_BREAK_NEXT = 2,
        STATE_IN_BREAK = 3,
        STATE_OWN_MACRO = 4
    };
    enum StepMode { STEP_NONE = 0, STEP_OVER = 1, STEP_OUT = 2 };
    // Command ids of the debugger window.
    enum Command {
        CMD_CONTINUE = 70,
        CMD_BREAK = 71,
        CMD_STEP_OVER = 72,
        CMD_STEP_INTO = 73,
        CMD_STEP_OUT = 74,
        CMD_LEAVE_MACRO = 78,
        CMD_SWITCH_BREAKPOINT_LIST = 10,
        CMD_SWITCH_BREAKPOINT = 61,
        CMD_REMOVE_BREAKPOINT = 62,
        CMD_REMOVE_ALL_BREAKPOINTS = 63,
        CMD_EDIT_ITEM = 8,
    };
    static constexpr int kFirstViewCommand = 50; // 50-57 select views 0-7
    static constexpr int kFirstWatchCommand = 81; // 81-85 toggle watch masks 1, 2, 4, 8, 15
    static constexpr int kDefaultOutputLineLimit = 1000;

    // settingsPath: the settings file, loaded when the window opens and saved when it closes
    // (empty: none).
    CShellDebug(CShell& shell, std::unique_ptr<CDebugFrontEnd> frontEnd, std::wstring settingsPath);
    ~CShellDebug() override;
    CShellDebug(const CShellDebug&) = delete;
    CShellDebug& operator=(const CShellDebug&) = delete;

    // --- Hooks ------------------------------------------------------------------------
    void OnStatement() override;
    void OnError(std::wstring_view message, bool isError) override;
    void OnMacroStart(CMacroFrame* frame) override;
    void OnMacroReturn(CMacroFrame* frame) override;
    void OnItemAccess(const SIdNode& node, int code, const std::wstring* text) override;
    void OnItemReleased(const void* object) override;
    void TraceIfActive(std::wstring_view text) override;
    void TraceCommand(const tCOMMAND_EX* builtin, std::wstring_view commandText,
        const std::wstring_view* target, std::wstring_view result) override;
    void Trace(std::wstring_view text) override;
    bool SetMode(int mode, const std::wstring& macro) override;
    void CheckBreakRequest() override;
    // Closes the windows, which saves the settings file, before the script's items go.
    void OnShellStopping() override;
    bool IsRunningOwnMacro() const override { return m_state == STATE_OWN_MACRO; }
    bool OnDialogCommand(const SIdNode& node, std::uint32_t message, std::uintptr_t data) override;
    bool IsObserving() const override
    {
        return m_state == STATE_RUNNING || m_state == STATE_BREAK_NEXT || m_state == STATE_IN_BREAK;
    }

    // --- Commands of the window -------------------------------------------------------
    // Runs the command of a control id (the table of commands); false for an id without one.
    bool RunCommand(int id);
    // Runs a member macro of the debugger object's class (DlgVariable, DlgItem,
    // DebuggerMessage, ...) with the argument as ARGV, while every hook ignores the script;
    // RESULT, RC and EMSG are kept. False when there is no such macro.
    bool RunDialogMacro(std::wstring_view macro, const std::wstring* argument);
    // The command id of a key of the debugger window (virtual key in bits 0-15, Ctrl 0x10000,
    // Shift 0x20000); 0 for a key without one.
    static int MapKeyToCommand(std::uint32_t key);
    // Adds, changes or ends the watch of the shell's item of that name (masks 1, 2, 4, 8, 15).
    void SetWatch(std::wstring_view itemName, int mask);
    // The watch mask of the item of that name; 0 when it is not watched.
    int GetWatchMask(std::wstring_view itemName) const;

    // --- State ------------------------------------------------------------------------
    int GetState() const { return m_state; }
    int GetStepMode() const { return m_stepMode; }
    bool IsInBreak() const { return m_state == STATE_IN_BREAK; }
    static bool IsInState(const CShellDebug* debug, int state) { return debug && debug->m_state == state; }
    CShell& GetShell() const { return m_shell; }
    CMacroFrame* GetShownFrame() const { return m_shownFrame; }

    SDebugSettings& Settings() { return m_settings; }
    int GetOutputLineLimit() const { return m_outputLineLimit; }
    void SetOutputLineLimit(int limit);
    // A member variable of the script's debugger object, the INSTANCE item "iDebugObject"
    // (empty without the object), and setting one to "%d" of a value.
    std::wstring GetDialogVariable(std::wstring_view name) const;
    void SetDialogVariableInt(std::wstring_view name, int value);

    // --- Views ------------------------------------------------------------------------
    // Fills the table of a view (0 to 7) that the debugger object names (iVar, iObj, iPrg,
    // iBrk, iSnd) with the view's rows; the row count (0 without the table).
    int FillView(int view);
    // The control states of the debugger window in a state (1 and 2 running, 3 in break;
    // none for the others), ids ascending.
    std::vector<std::pair<int, int>> MakeControlStates(int state) const;
    // The rows of a view, sorted, without writing them anywhere.
    std::vector<std::vector<std::wstring>> MakeViewRows(int view) const;
    static const wchar_t* GetViewTitle(int view);
    // iStk: one row per frame from the innermost outward, "%s (%d)" of the macro name and
    // the 1-based line; vStk becomes 0. The row count.
    int FillStackView();

    // --- Source view, sections and labels --------------------------------------------
    // With reload iSrc lists the shown source anew (tabs outside single quotes expanded to
    // the next multiple of 4 columns, rows of active breakpoints tagged) and the tables that
    // iSrcSettings names in "breakpointTable" (the state of each line: 0, 0x20000, 0x30000)
    // and "lineNumberTable" (the 1-based line numbers) follow it; the window title becomes
    // "Debug <path>  (<strHelp>)". While a source is shown, the "showLine" row of
    // iSrcSettings gets the shown line, tagged, and the source list is redrawn.
    void ShowSource(bool reload);
    // The "currentLine" row of iSrcSettings gets the 0-based line, tagged.
    void ShowCurrentLine(int line);
    // Shows code's source at the 0-based line: listed anew when no source is shown or the
    // code comes from a source with lines at another path; the shown source itself only
    // moves to the line; another source at the shown path changes nothing.
    void ShowCodeItem(const CCodeItem* code, int line);
    // Mode 0: iSec lists the MACRO and CLASS sections ("Class <name>", "Macro <name>") and
    // then the SPU sections ("SPU <name>") of the shown source, vSec the row of code (0 when
    // not listed), then as mode 3. Modes 1 and 3: the section vSec selects becomes the shown
    // code (mode 1 also shows its first line) and iLab lists its labels and its members with
    // their access prefixes, sorted, vLab 0. Mode 2: the label vLab selects is shown.
    void FillSourceView(int mode, const CCodeItem* code);
    // Moves the breakpoints of every loaded source (or of the one at path) off lines without
    // code; the breakpoint table that iSrcSettings names gets the shown source's breakpoint
    // states unless unloading. A shown source that is no longer loaded is no longer shown.
    // True when a breakpoint moved.
    bool UpdateBreakpointTable(bool unloading, const std::wstring* path) override;
    // The same without forgetting the shown source (the breakpoints changed, not the sources).
    bool RebuildBreakpointTables(bool unloading, const std::wstring* path);
    // The shown source while it is loaded, else null; the shown 0-based line.
    const CSourceFile* GetShownSource() const;
    int GetShownLine() const { return m_shownLine; }

    // The trace lines not yet shown.
    const std::deque<std::wstring>& GetPendingTrace() const { return m_pendingTrace; }

private:
    bool OpenDialog();
    void CloseDialog();
    void SetState(int state, int stepMode);
    void EnterBreak();
    // Appends a line (with text) and hands the collected lines to the window when live
    // trace is on or no text was given.
    void TraceWindow(const std::wstring* text);
    std::wstring FrameMacroName(const CMacroFrame* frame) const;
    // The output line limit from iLnLm when it holds an integer; else iLnLm gets the limit.
    void ReadOutputLineLimit();
    // The cell of the row that the selection variable picks in the table that a debugger
    // object variable names; false without table, selection or cell.
    bool GetSelectedCell(
        const wchar_t* tableVariable, const wchar_t* selection, int field, std::wstring& text) const;
    // The breakpoint of the row vBrk selects in iBrk: path and 0-based line.
    bool GetSelectedBreakpoint(std::wstring& path, int& line) const;
    // The debugger object, its dialogs and the tables it names.
    bool IsOwnObject(const std::wstring& name) const;
    // The flags bErr, bSoftErr, bEnd, bFlt and bRun of the debugger object, and their check
    // boxes drawn anew.
    void WriteFlagVariables();
    // A flag's control (12, 22, 16, 18, 20) changed: its variable, a positive integer, sets it.
    void ReadFlagVariable(int controlId);
    // The shown source's breakpoints from the tags of the source table's rows: a tagged line
    // gets an active breakpoint, an untagged one loses its breakpoint.
    void SetBreakpointsFromTags();
    // Shows the frame of the call stack that vStk selects, counted from the innermost one; an
    // invalid selection becomes 0.
    void ShowSelectedFrame();
    // The events of the debugger window and the trace window while the script is held.
    void OnBreakEvent(int window, std::uint32_t message, std::uintptr_t data);
    // The source view's commands: 9 (the code item vPrg selects) and 64 (the source of the
    // breakpoint vBrk selects); false for other ids.
    bool RunSourceCommand(int id);
    // The frame's code item at its line, marked as the current line, with its sections.
    void ShowFrameSource(const CMacroFrame* frame);
    // Shows the source of the breakpoint at (path, 0-based line), loading the file when no
    // loaded source with lines has that path; DebuggerMessage when it cannot be loaded.
    void ShowBreakpointSource(const std::wstring& path, int line);
    // After breakpoints changed: their tables rebuilt, the shown source listed anew at line
    // (the shown line when negative) and the view refilled.
    void RefreshBreakpoints(int line);
    // The text of the "string" field of the iSrcSettings row whose "parameter" matches key.
    std::wstring ReadSourceSetting(const wchar_t* key) const;
    void WriteSourceSetting(const wchar_t* key, int value);

    // --- The variables and sound-file commands, output limit, placements ---------------
    // (DebugCommands.cpp)
public:
    static constexpr int CMD_EDIT_VARIABLE = 7;
    static constexpr int CMD_UNLOAD_SOUNDFILE = 91;
    static constexpr int CMD_PLAY_SOUNDFILE = 92;
    static constexpr int CMD_ACTIVATE_SOUNDFILE = 93;
    static constexpr int CMD_LOAD_SOUNDFILE = 94;

private:
    // Command 7 and commands 91-94; false for another id.
    bool RunListCommand(int id);
    // Command 7: the variable selected in vVar, edited through the DlgVariable macro, gets
    // varValue when varCommand says "Okay".
    void EditSelectedVariable();
    // Stores a value into the variable of a variables view (0-3) shown under that name.
    void StoreViewVariable(int view, const std::wstring& shownName, const std::wstring& value);
    // Commands 91-94 on the sound file that vSnd selects in iSnd.
    void RunSoundFileCommand(int id);
    // Closes the environment's sound file of that path; false when it is not loaded or in use.
    bool CloseSoundFile(const std::wstring& path);
    // A changed integer in iLnLm becomes the output line limit (at least 1): recorded in
    // iExeSettings, handed to the trace lists, and the trace keeps its last lines. Anything
    // but an integer in iLnLm is replaced by the limit.
    void ApplyOutputLimit();
    // The "outputLineLimit" row of iExeSettings records the limit.
    void RecordOutputLimit();
    // The trace list in the trace window (floating trace on) or in the debugger window; the
    // debugger window keeps its placement.
    void PlaceWindows();
    // The windows take the placements of the settings file when it supplied them; otherwise
    // the settings take the windows' placements.
    void RestoreWindowPlacements();
    // The settings take both windows' placements.
    void TakeWindowPlacements();

    struct SWatch {
        std::wstring name;
        const void* object;
        int mask;
    };

    mutable CriticalSection m_lock;
    CShell& m_shell;
    std::unique_ptr<CDebugFrontEnd> m_frontEnd;
    std::wstring m_settingsPath;
    SDebugSettings m_settings;
    std::wstring m_startMacro;
    bool m_placementsLoaded = false;
    CMacroFrame* m_shownFrame = nullptr;
    CMacroFrame* m_rememberedFrame = nullptr;
    std::vector<SWatch> m_watches;
    int m_state = STATE_OFF;
    int m_stepMode = STEP_NONE;
    int m_outputLineLimit = kDefaultOutputLineLimit;
    std::deque<std::wstring> m_pendingTrace;
    // The frame and line of the statement seen last, so that a breakpoint stops once per line.
    const CMacroFrame* m_lastStatementFrame = nullptr;
    int m_lastStatementLine = -1;
    // The source view: the shown source (checked against the loaded sources before use),
    // its shown line and the section whose labels are listed.
    const CSourceFile* m_shownSource = nullptr;
    std::wstring m_shownPath; // the name of the source shown last, also after it went
    std::wstring m_shownFullPath; // its full path, by which its breakpoints are kept
    int m_shownLine = 0;
    const CMacroCode* m_shownCode = nullptr;
};

// A source line as the source view lists it: tabs outside single-quoted text become blanks
// up to the next multiple of 4 columns.
std::wstring ExpandSourceTabs(std::wstring_view line);

// Deletes every entry of a table of the debugger's script objects, tagged or not; the caller
// holds the table's lock.
void EmptyTable(CShellTable& table);

// Installs the factory that gives every shell entering debug mode a CShellDebug with the
// front end that makeFrontEnd returns (may return null: the debugger then cannot open).
void InstallShellDebugger(std::function<std::unique_ptr<CDebugFrontEnd>(CShell&)> makeFrontEnd);

} // namespace qor
