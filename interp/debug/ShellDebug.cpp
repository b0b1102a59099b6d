/*
 * Debugs a running script as a state machine. The interpreter's hooks watch statements, errors,
 * macro starts and returns, and item accesses; when one finds a reason to stop it sets
 * STATE_BREAK_NEXT, and the next OnStatement enters the break and waits in the front end until a
 * command changes the state. The hooks and commands share the state, step mode, remembered frame
 * and watches under m_lock, which one thread enters repeatedly, as when OnStatement calls Trace.
 * Settings and breakpoints are loaded when the window opens and saved when it closes.
 */
#include "interp/debug/ShellDebug.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "base/number/SimpleEval.h"
#include "base/shell/IdList.h"
#include "base/text/FilePaths.h"
#include "base/text/TextUtils.h"
#include "interp/commands/CommandTable.h"
#include "interp/debug/DebugBreakpoints.h"
#include "interp/shell/MacroFrame.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "platform/Paths.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/macro/MacroStatement.h"
#include "runtime/macro/SourceFile.h"

namespace qor {

namespace {

// Null when there is no frame, the frame has no code, or the code has no source file; such
// statements cannot meet a breakpoint.
const CSourceFile* SourceOf(const CMacroFrame* frame)
{
    const CMacroCode* code = frame ? frame->GetCode() : nullptr;
    return code ? code->GetSourceFile() : nullptr;
}

} // namespace

CShellDebug::CShellDebug(CShell& shell, std::unique_ptr<CDebugFrontEnd> frontEnd, std::wstring settingsPath)
    : m_shell(shell)
    , m_frontEnd(std::move(frontEnd))
    , m_settingsPath(std::move(settingsPath))
    , m_shownFrame(shell.GetCurrentFrame())
{
}

CShellDebug::~CShellDebug() = default;

std::wstring CShellDebug::FrameMacroName(const CMacroFrame* frame) const
{
    if (!frame || !frame->GetCode())
        return {};
    CShellEnv& env = *m_shell.GetEnv();
    const CriticalSectionLock hold(env.GetLock());
    return env.GetMacroName(frame->GetCode());
}

// The pointer leads into the instance's own members, so callers fetch it for each access and do
// not keep it.
CShellVar* DebugObjectVariables(CShell& shell)
{
    auto* instance = FindItem<CShellInstance>(shell, L"iDebugObject");
    return instance ? &instance->GetMembers() : nullptr;
}

std::wstring CShellDebug::GetDialogVariable(std::wstring_view name) const
{
    const CShellVar* vars = DebugObjectVariables(m_shell);
    return vars ? vars->Get(name) : std::wstring();
}

void CShellDebug::SetDialogVariableInt(std::wstring_view name, int value)
{
    if (CShellVar* vars = DebugObjectVariables(m_shell))
        vars->Set(name, FormatW(L"%d", value));
}

// Keeps the limit and the script's iLnLm in step: a number there becomes the limit, raised to 1 if
// it is lower, and anything else is replaced with the limit in force.
void CShellDebug::ReadOutputLineLimit()
{
    int limit = 0;
    if (EvaluateInteger(GetDialogVariable(L"iLnLm"), limit))
        m_outputLineLimit = std::max(1, limit);
    else
        SetDialogVariableInt(L"iLnLm", m_outputLineLimit);
}

// ---- Hooks -------------------------------------------------------------------------------

void CShellDebug::OnStatement()
{
    const CriticalSectionLock hold(m_lock);
    // The debugger's own dialog macros pass through the same hooks. Leaving before the fields
    // below are touched keeps the script's last frame and line as they were, so such a macro does
    // not make the script seem to arrive at its line again.
    if (m_state == STATE_OWN_MACRO)
        return;
    CMacroFrame* frame = m_shell.GetCurrentFrame();
    // A breakpoint stops once when the script arrives at its line: the other statements of
    // the line (a one-line IF, the macro's closing EXIT after its last line) pass.
    const int line = frame ? frame->GetCurrentLine() : -1;
    const bool arrived = frame != m_lastStatementFrame || line != m_lastStatementLine;
    // Recorded in the other states too, even while the debugger is off or stepping. After a step
    // has stopped on a line with a breakpoint, continuing does not stop again for the rest of that
    // line.
    m_lastStatementFrame = frame;
    m_lastStatementLine = line;
    if (m_state == STATE_RUNNING) {
        // A step over stops at the next statement of the frame it began in. Statements of macros
        // called from there have another frame and go to the breakpoint test instead, so a
        // breakpoint inside a called macro still stops.
        if (m_stepMode == STEP_OVER && frame == m_rememberedFrame) {
            m_state = STATE_BREAK_NEXT;
        } else if (arrived && CDebugBreakpoints::Instance().HasActive()) {
            const CSourceFile* source = SourceOf(frame);
            if (source
                && CDebugBreakpoints::Instance().BreaksAt(source->GetFullPath(), frame->GetCurrentLine())) {
                Trace(FormatW(L"BREAK: Breakpoint %s (%d)", source->GetFullPath().c_str(),
                    frame->GetCurrentLine() + 1));
                m_state = STATE_BREAK_NEXT;
            }
        }
    }
    // Serves the tests above as well as a stop that another hook or a command asked for earlier.
    if (m_state == STATE_BREAK_NEXT)
        EnterBreak();
}

void CShellDebug::OnError(std::wstring_view message, bool isError)
{
    const CriticalSectionLock hold(m_lock);
    // When a stop is already due the message is still traced, but no second reason to break is
    // given.
    const bool breaks
        = m_state != STATE_BREAK_NEXT && (isError ? m_settings.breakOnError : m_settings.breakOnWarning);
    // Only a message that should break opens a debugger that is off. OpenDialog leaves
    // STATE_RUNNING, so the test below lets the message through; a message that does not break
    // leaves the debugger off and ends there.
    if (m_state == STATE_OFF && breaks && !OpenDialog())
        return;
    if (m_state != STATE_RUNNING && m_state != STATE_BREAK_NEXT)
        return;
    const CMacroFrame* frame = m_shell.GetCurrentFrame();
    Trace(FormatW(L"%s in %s(%d) : %s", isError ? L"Error" : L"Warning", FrameMacroName(frame).c_str(),
        frame ? frame->GetCurrentLine() + 1 : 0, std::wstring(message).c_str()));
    if (breaks) {
        Trace(L"BREAK: Program check interruption");
        SetState(STATE_BREAK_NEXT, -1);
    }
}

void CShellDebug::OnMacroStart(CMacroFrame* frame)
{
    const CriticalSectionLock hold(m_lock);
    if (m_state == STATE_OWN_MACRO)
        return;
    m_shownFrame = m_shell.GetCurrentFrame();
    // The start macro works once: its name is cleared when it is met, after the trace line has
    // used it, so later calls of the same macro run through.
    if (m_state == STATE_RUNNING && !m_startMacro.empty()
        && EqualIdNames(FrameMacroName(frame), m_startMacro)) {
        Trace(FormatW(L"BREAK: Starting Macro %s", m_startMacro.c_str()));
        m_startMacro.clear();
        m_state = STATE_BREAK_NEXT;
    }
}

void CShellDebug::OnMacroReturn(CMacroFrame* frame)
{
    const CriticalSectionLock hold(m_lock);
    if (m_state == STATE_OWN_MACRO)
        return;
    CMacroFrame* caller = frame ? frame->GetPrevious() : nullptr;
    // A step out ends when the frame it began in returns. A step over ends when a macro called
    // from its frame returns: if A steps over a call of B, B's caller is A, and the next statement
    // stops. When A itself returns, the remembered frame moves to its caller below, and
    // OnStatement stops there.
    if (m_state == STATE_RUNNING
        && ((m_stepMode == STEP_OUT && m_rememberedFrame == frame)
            || (m_stepMode == STEP_OVER && m_rememberedFrame == caller)))
        m_state = STATE_BREAK_NEXT;
    m_shownFrame = caller;
    // A frame that has gone can no longer be the one a step waits for.
    if (m_rememberedFrame == frame)
        m_rememberedFrame = caller;
}

void CShellDebug::OnItemAccess(const SIdNode& node, int code, const std::wstring* text)
{
    const CriticalSectionLock hold(m_lock);
    if (m_state != STATE_RUNNING && m_state != STATE_BREAK_NEXT)
        return;
    // Watches are matched by the object's address, not its name. SetWatch keeps one entry for an
    // object, so the first match is the only one.
    const auto watch = std::find_if(
        m_watches.begin(), m_watches.end(), [&](const SWatch& w) { return w.object == node.data; });
    if (watch == m_watches.end() || (watch->mask & code) == 0)
        return;
    const std::wstring name(node.Name());
    Trace(text ? FormatW(L"BREAK: Watch Item %s (%s)", name.c_str(), text->c_str())
               : FormatW(L"BREAK: Watch Item %s", name.c_str()));
    // The access itself is not held up; the script stops at its next statement.
    m_state = STATE_BREAK_NEXT;
}

// Watches know their object by address alone, so one left behind could match a new object created
// at the same place. This is why it runs in every state, even while the debugger is off.
void CShellDebug::OnItemReleased(const void* object)
{
    const CriticalSectionLock hold(m_lock);
    std::erase_if(m_watches, [&](const SWatch& w) { return w.object == object; });
}

void CShellDebug::TraceIfActive(std::wstring_view text)
{
    // The line of every statement goes to the trace window only; the log gets the lines
    // that tell why the script stopped.
    const CriticalSectionLock hold(m_lock);
    if (IsObserving()) {
        const std::wstring line(text);
        TraceWindow(&line);
    }
}

void CShellDebug::TraceCommand(const tCOMMAND_EX* builtin, std::wstring_view commandText,
    const std::wstring_view* target, std::wstring_view result)
{
    // The statement as the script writes it: the interpreter's text holds a marker for each
    // quote. The result is a value.
    std::wstring line;
    if (builtin) {
        line = GetShellCommandName(builtin);
        line += L' ';
    }
    AppendSourceText(line, commandText, ESourceForm::command);
    TraceIfActive(line);
    // An assignment gets a second line, the target and the value it received joined by := signs.
    if (target) {
        line.clear();
        AppendSourceText(line, *target, ESourceForm::command);
        line += L" := ";
        AppendSourceText(line, result, ESourceForm::value);
        TraceIfActive(line);
    }
}

// The log takes the line in every state, while TraceWindow may hold it back until the window can
// show it.
void CShellDebug::Trace(std::wstring_view text)
{
    const CriticalSectionLock hold(m_lock);
    const std::wstring line(text);
    m_shell.WriteLog(line);
    TraceWindow(&line);
}

bool CShellDebug::SetMode(int mode, const std::wstring& macro)
{
    const CriticalSectionLock hold(m_lock);
    // RunDialogMacro puts the earlier state back when it ends, so a mode set by one of its macros
    // would be lost; the request is accepted without effect.
    if (m_state == STATE_OWN_MACRO)
        return true;
    if (mode == 0) {
        // EnterBreak returns only when the break has ended. Whichever command ended it, the
        // debugger then closes, so a step chosen here goes no further.
        if (m_settings.breakAtEnd && (m_state == STATE_RUNNING || m_state == STATE_BREAK_NEXT)) {
            Trace(L"BREAK: End Debug Mode");
            EnterBreak();
        }
        CloseDialog();
        return true;
    }
    if (mode != 1 && mode != 2)
        return false;
    if (m_state == STATE_OFF && !OpenDialog())
        return false;
    if (mode == 1) {
        m_startMacro = macro;
        if (m_shownFrame)
            ShowCodeItem(m_shownFrame->GetCode(), m_shownFrame->GetCurrentLine());
        SetState(STATE_RUNNING, -1);
    } else {
        // Mode 2 stops at the next statement, whichever macro it belongs to.
        SetState(STATE_BREAK_NEXT, -1);
    }
    return true;
}

void CShellDebug::CheckBreakRequest()
{
    const CriticalSectionLock hold(m_lock);
    if (m_state == STATE_OWN_MACRO)
        return;
    // If the window cannot be opened the request is dropped and the script runs on.
    if (m_state == STATE_OFF && !OpenDialog())
        return;
    SetState(STATE_BREAK_NEXT, -1);
}

void CShellDebug::OnShellStopping()
{
    const CriticalSectionLock hold(m_lock);
    CloseDialog();
}

// ---- Window and states -------------------------------------------------------------------

bool CShellDebug::OpenDialog()
{
    if (m_state != STATE_OFF)
        return true;
    if (!m_frontEnd || !m_frontEnd->Open(*this))
        return false;
    if (!m_settingsPath.empty()) {
        // Loaded into a local, so a file that cannot be read leaves the settings in force
        // untouched.
        SDebugSettings loaded;
        std::wstring reason;
        if (LoadDebugSettings(m_settingsPath, loaded, reason)) {
            // Breakpoints name their sources by full path; a name kept as it was given to LOAD
            // (in a file written before) is taken from the current folder.
            for (SBreakpoint& b : loaded.breakpoints)
                b.path = ResolvedScriptPath(b.path);
            // Copied before the breakpoints are moved out on the next line; the other way round,
            // m_settings would receive a list already moved from.
            m_settings = loaded;
            CDebugBreakpoints::Instance().Replace(std::move(loaded.breakpoints));
            m_placementsLoaded = true;
        } else if (std::error_code error; std::filesystem::exists(ToFileSystemPath(m_settingsPath), error)) {
            // Reached only when the file exists but could not be loaded. A file that is simply
            // absent is not worth a log line.
            m_shell.WriteLog(
                FormatW(L"Debugger settings %s ignored: %s", m_settingsPath.c_str(), reason.c_str()));
        }
    }
    ReadOutputLineLimit();
    RestoreWindowPlacements();
    PlaceWindows();
    m_shownFrame = m_shell.GetCurrentFrame();
    // Must come before the final TraceWindow, which shows nothing in STATE_OFF. Lines gathered
    // while the window was closed appear with that call.
    m_state = STATE_RUNNING;
    UpdateBreakpointTable(false, nullptr);
    TraceWindow(nullptr);
    return true;
}

void CShellDebug::CloseDialog()
{
    if (m_state == STATE_OFF)
        return;
    // Taken before the front end hides the windows.
    TakeWindowPlacements();
    if (m_frontEnd)
        m_frontEnd->Close(*this);
    if (!m_settingsPath.empty()) {
        // While the debugger runs, the shared breakpoint list is the one that changes; the
        // settings get their copy of it only here, for the file.
        m_settings.breakpoints = CDebugBreakpoints::Instance().Snapshot();
        if (!SaveDebugSettings(m_settingsPath, m_settings))
            m_shell.WriteLog(FormatW(L"Debugger settings %s could not be saved", m_settingsPath.c_str()));
    }
    m_state = STATE_OFF;
    m_stepMode = STEP_NONE;
    // No frame is kept across a close, so the next opening does not wait for a step begun in this
    // one.
    m_rememberedFrame = nullptr;
}

// A negative state keeps the current one, and a negative step mode keeps the step in progress. A
// step mode counts only together with STATE_RUNNING: STEP_OUT then remembers the shown frame,
// while STEP_NONE forgets it. The closing TraceWindow call shows lines that were held back because
// live trace is off.
void CShellDebug::SetState(int state, int stepMode)
{
    if (state >= 0)
        m_state = state;
    if (state == STATE_RUNNING && stepMode >= 0) {
        m_stepMode = stepMode;
        m_rememberedFrame = stepMode != STEP_NONE ? m_shownFrame : nullptr;
    }
    if (m_state != STATE_OFF) {
        if (m_frontEnd && state >= 0)
            m_frontEnd->SetControlStates(*this, MakeControlStates(m_state));
        WriteFlagVariables();
    }
    TraceWindow(nullptr);
}

void CShellDebug::EnterBreak()
{
    m_shownFrame = m_shell.GetCurrentFrame();
    FillStackView();
    ShowFrameSource(m_shownFrame);
    // View 1 needs a frame with an instance; without one the break opens with view 0.
    if (m_settings.view == 1 && !(m_shownFrame && m_shownFrame->GetInstance()))
        m_settings.view = 0;
    // Set before the wait, since RunCommand accepts the stepping and list commands only in this
    // state.
    SetState(STATE_IN_BREAK, -1);
    FillView(m_settings.view);
    // The caller holds m_lock throughout, so the command that ends the loop has to arrive on this
    // same thread, from the messages served inside the wait. Without a front end the loop is
    // skipped and the script runs on.
    while (m_state == STATE_IN_BREAK && m_frontEnd && m_shell.GetState() == SHELL_RUNNING)
        m_frontEnd->WaitInBreak(*this);
    // A shell that stops while it is held leaves the break running on.
    if (m_state == STATE_IN_BREAK)
        SetState(STATE_RUNNING, STEP_NONE);
}

// Null text asks only for the waiting lines to be shown. With live trace off, new lines gather
// until such a call, and the oldest go first when the limit is passed: with a limit of 2, lines a,
// b, c leave b and c.
void CShellDebug::TraceWindow(const std::wstring* text)
{
    if (text)
        m_pendingTrace.push_back(*text);
    while (m_pendingTrace.size() > static_cast<std::size_t>(m_outputLineLimit))
        m_pendingTrace.pop_front();
    if ((!m_settings.liveTrace && text) || m_pendingTrace.empty() || !m_frontEnd || m_state == STATE_OFF)
        return;
    m_frontEnd->ShowTrace(*this, std::vector<std::wstring>(m_pendingTrace.begin(), m_pendingTrace.end()));
    m_pendingTrace.clear();
}

void CShellDebug::SetOutputLineLimit(int limit)
{
    const CriticalSectionLock hold(m_lock);
    m_outputLineLimit = std::max(1, limit);
    TraceWindow(nullptr);
}

// ---- Commands ----------------------------------------------------------------------------

bool CShellDebug::RunCommand(int id)
{
    const CriticalSectionLock hold(m_lock);
    // Break is the one command taken while the script runs; the others need a break in progress.
    // False tells the caller that nothing was done.
    if (id == CMD_BREAK) {
        if (m_state != STATE_RUNNING)
            return false;
        SetState(STATE_BREAK_NEXT, -1);
        return true;
    }
    if (m_state != STATE_IN_BREAK)
        return false;
    if (RunListCommand(id))
        return true;
    struct SCommandRow {
        int id;
        int state;
        int stepMode;
    };
    // Step into needs no remembered frame: STATE_BREAK_NEXT stops at the next statement in any
    // frame. The other rows run on, and the step mode decides which hook stops the script again.
    static constexpr std::array<SCommandRow, 5> kSteps = { {
        { CMD_CONTINUE, STATE_RUNNING, STEP_NONE },
        { CMD_STEP_OVER, STATE_RUNNING, STEP_OVER },
        { CMD_STEP_INTO, STATE_BREAK_NEXT, -1 },
        { CMD_STEP_OUT, STATE_RUNNING, STEP_OUT },
        { CMD_LEAVE_MACRO, STATE_RUNNING, STEP_NONE },
    } };
    if (id >= kFirstViewCommand && id < kFirstViewCommand + 8) {
        m_settings.view = id - kFirstViewCommand;
        FillView(m_settings.view);
        // The state does not change; the call refreshes the controls, the flag variables and the
        // trace for the new view.
        SetState(STATE_IN_BREAK, -1);
        return true;
    }
    std::wstring path;
    int line = 0;
    switch (id) { // NOLINT: the breakpoint and watch buttons
    case CMD_SWITCH_BREAKPOINT:
    case CMD_SWITCH_BREAKPOINT_LIST:
        if (GetSelectedBreakpoint(path, line)) {
            ShowBreakpointSource(path, line);
            CDebugBreakpoints::Instance().Switch(path, line);
        }
        RefreshBreakpoints(-1);
        return true;
    case CMD_REMOVE_BREAKPOINT:
        if (GetSelectedBreakpoint(path, line))
            CDebugBreakpoints::Instance().Remove(path, line);
        RefreshBreakpoints(-1);
        return true;
    case CMD_REMOVE_ALL_BREAKPOINTS:
        CDebugBreakpoints::Instance().RemoveAll();
        RefreshBreakpoints(-1);
        return true;
    default:
        break;
    }
    if (RunSourceCommand(id))
        return true;
    if (id == CMD_EDIT_ITEM) {
        std::wstring item;
        // The macro runs inside the break and RunDialogMacro restores STATE_IN_BREAK afterwards,
        // so the wait goes on. The view is filled again because the macro may have changed the
        // item.
        if (GetSelectedCell(L"iObj", L"vObj", 0, item))
            RunDialogMacro(L"DlgItem", &item);
        FillView(m_settings.view);
        return true;
    }
    // The first four buttons carry one bit each, the fifth all of them: 1 + 2 + 4 + 8 = 15.
    static constexpr std::array<int, 5> kWatchButtons = { 1, 2, 4, 8, 15 };
    if (id >= kFirstWatchCommand && id < kFirstWatchCommand + 5) {
        std::wstring item;
        if (GetSelectedCell(L"iObj", L"vObj", 0, item))
            SetWatch(item, kWatchButtons[static_cast<std::size_t>(id - kFirstWatchCommand)]);
        FillView(m_settings.view);
        return true;
    }
    for (const SCommandRow& row : kSteps) {
        if (row.id != id)
            continue;
        // Gives the shown frame an EXIT statement to run; the row's STATE_RUNNING then lets the
        // script go on and carry it out.
        if (id == CMD_LEAVE_MACRO && m_shownFrame)
            m_shownFrame->SetInlineCode(L"-1", MST_EXIT);
        SetState(row.state, row.stepMode);
        return true;
    }
    return false;
}

bool CShellDebug::RunDialogMacro(std::wstring_view macro, const std::wstring* argument)
{
    const CriticalSectionLock hold(m_lock);
    auto* instance = FindItem<CShellInstance>(m_shell, L"iDebugObject");
    CMacroCode* code = instance ? instance->GetClassCode() : nullptr;
    const int statement = code ? code->FindLabel(macro, nullptr) : -1;
    if (statement < 0)
        return false;
    const int previousState = m_state;
    // Set until the macro returns, so the hooks ignore its statements, calls and errors. A dialog
    // macro started from another one finds this state as the previous one and leaves it in place.
    m_state = STATE_OWN_MACRO;
    // The macro runs in the script's shell and would overwrite these results, which the halted
    // script may still test; they are put back after the run.
    const std::wstring result = m_shell.GetVariable(L"RESULT");
    const std::wstring rc = m_shell.GetVariable(L"RC");
    const std::wstring emsg = m_shell.GetVariable(L"EMSG");
    // The events queued for the script wait until the dialog macro is done: a sub-dialog
    // waiting for its own window's answer would take them out of the queue and drop them.
    const std::vector<std::wstring> scriptEvents = m_shell.TakeQueuedEventTexts();
    auto frame = std::make_unique<CMacroFrame>(code, instance, nullptr);
    frame->SetStatementIndex(statement);
    m_shell.SetDepth(m_shell.GetDepth() + 1);
    m_shell.PushFrame(std::move(frame));
    m_shell.SetVariable(L"#MAC", L"Debug");
    m_shell.SetVariable(L"#THIS", L"iDebugObject");
    if (argument)
        m_shell.SetVariable(L"#ARGV", *argument);
    m_shell.RunUntilReturn();
    m_shell.PutBackQueuedEventTexts(scriptEvents);
    // Through the shell, which then knows that RC and EMSG may no longer say success.
    m_shell.SetVariable(L"RESULT", result);
    m_shell.SetVariable(L"RC", rc);
    m_shell.SetVariable(L"EMSG", emsg);
    m_state = previousState;
    return true;
}

// Compares the whole value, modifier bit included: F11 is 0x7A and steps into, Ctrl+F11 is 0x1007A
// and steps out, and Ctrl+F5, 0x10074, matches no row. 0 means that the key has no command.
int CShellDebug::MapKeyToCommand(std::uint32_t key)
{
    constexpr std::uint32_t kCtrl = 0x10000;
    constexpr std::uint32_t kF5 = 0x74, kF8 = 0x77, kF11 = 0x7A;
    struct SKeyRow {
        std::uint32_t key;
        int command;
    };
    static constexpr std::array<SKeyRow, 17> kKeys = { {
        { kF5, CMD_CONTINUE },
        { kCtrl | 'R', CMD_CONTINUE },
        { kF8, CMD_STEP_OVER },
        { kCtrl | 'S', CMD_STEP_OVER },
        { kF11, CMD_STEP_INTO },
        { kCtrl | 'I', CMD_STEP_INTO },
        { kCtrl | 'O', CMD_STEP_OUT },
        { kCtrl | kF11, CMD_STEP_OUT },
        { kCtrl | 'A', CMD_REMOVE_ALL_BREAKPOINTS },
        { kCtrl | '1', 50 },
        { kCtrl | '2', 51 },
        { kCtrl | '3', 52 },
        { kCtrl | '4', 53 },
        { kCtrl | '5', 54 },
        { kCtrl | '6', 55 },
        { kCtrl | '7', 56 },
        { kCtrl | '8', 57 },
    } };
    for (const SKeyRow& row : kKeys)
        if (row.key == key)
            return row.command;
    return 0;
}

bool CShellDebug::GetSelectedCell(
    const wchar_t* tableVariable, const wchar_t* selection, int field, std::wstring& text) const
{
    int row = 0;
    // A selection variable that is not a number, or is negative, counts as nothing selected.
    if (!EvaluateInteger(GetDialogVariable(selection), row) || row < 0)
        return false;
    auto* item = FindItem<CShellTable>(m_shell, GetDialogVariable(tableVariable));
    if (!item)
        return false;
    CShellTable& table = *item;
    // Held over both calls below, so the entry found for the row is still the same one when its
    // text is read.
    const CShellTableLock lock(table);
    int entry = 0;
    return table.MapIndex(entry, row) && table.GetText(entry, field, text);
}

bool CShellDebug::GetSelectedBreakpoint(std::wstring& path, int& line) const
{
    std::wstring number;
    if (!GetSelectedCell(L"iBrk", L"vBrk", 0, number) || !GetSelectedCell(L"iBrk", L"vBrk", 2, path)
        || !EvaluateInteger(number, line))
        return false;
    // The list shows lines from 1 and the breakpoints count from 0: "12" gives 11, and "0" gives
    // -1, which is refused. The path may already be filled in when the result is false.
    --line;
    return line >= 0;
}

void CShellDebug::SetWatch(std::wstring_view itemName, int mask)
{
    const CriticalSectionLock hold(m_lock);
    constexpr int kAll = kWatchCommand | kWatchEvent | kWatchDelete | kWatchFailure;
    const SIdNode* node = m_shell.FindItemNode(itemName, ITEM_ANY);
    if (!node)
        return;
    const auto watch = std::find_if(
        m_watches.begin(), m_watches.end(), [&](const SWatch& w) { return w.object == node->data; });
    // A first watch simply takes the requested bits; a mask with none of the known ones adds
    // nothing.
    if (watch == m_watches.end()) {
        if ((mask & kAll) != 0)
            m_watches.push_back({ std::wstring(itemName), node->data, mask & kAll });
        return;
    }
    // The button for all bits sets them all unless they are all set already, and then clears them.
    // A single bit is switched: a mask of 5 given 4 becomes 1, and given 4 again becomes 5.
    if (mask == kAll)
        watch->mask = watch->mask == kAll ? 0 : kAll;
    else
        watch->mask ^= mask & kAll;
    // An entry without bits would never stop the script, so it is removed instead of kept.
    if (watch->mask == 0)
        m_watches.erase(watch);
}

// 0 stands both for an item that does not exist and for one that is not watched.
int CShellDebug::GetWatchMask(std::wstring_view itemName) const
{
    const CriticalSectionLock hold(m_lock);
    const SIdNode* node = m_shell.FindItemNode(itemName, ITEM_ANY);
    if (!node)
        return 0;
    for (const SWatch& w : m_watches)
        if (w.object == node->data)
            return w.mask;
    return 0;
}

void InstallShellDebugger(std::function<std::unique_ptr<CDebugFrontEnd>(CShell&)> makeFrontEnd)
{
    // The factory keeps its own copy of makeFrontEnd, since it is called for shells after this
    // function has returned.
    SetShellDebuggerFactory([makeFrontEnd](CShell& shell) -> std::unique_ptr<CShellDebugHooks> {
        const std::wstring root = shell.GetEnv()->GetVariable(L"ROOT");
        std::wstring native;
        // A result of 0 means that the conversion worked. The path is made absolute so that a
        // later change of the current folder does not move the settings file.
        if (!root.empty() && ScriptPathToNative(root, native) == 0)
            native = AbsolutePath(native);
        // Without makeFrontEnd the debugger is still created, but OpenDialog fails and it stays in
        // STATE_OFF.
        return std::make_unique<CShellDebug>(
            shell, makeFrontEnd ? makeFrontEnd(shell) : nullptr, DebugSettingsPath(native));
    });
}

} // namespace qor
