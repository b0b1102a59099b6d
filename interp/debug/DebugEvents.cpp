// The events of the debugger's two windows: while the script runs they ask for a break or
// close the debugger; while it is held they run the window's commands, keys and flags.
#include <array>

#include "base/number/SimpleEval.h"
#include "base/shell/IdList.h"
#include "base/shell/ShellMessages.h"
#include "interp/debug/DebugBreakpoints.h"
#include "interp/debug/ShellDebug.h"
#include "interp/shell/MacroFrame.h"
#include "interp/shell/Shell.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/macro/SourceFile.h"

namespace qor {

namespace {

// Ties a check box to its dialog variable and to the setting it switches. WriteFlagVariables uses
// the rows from setting to variable, ReadFlagVariable the other way, so a new flag needs only a
// new row.
struct SFlagControl {
    int controlId;
    const wchar_t* variable;
    bool SDebugSettings::*flag;
};

constexpr std::array<SFlagControl, 5> kFlagControls = { {
    { 12, L"bErr", &SDebugSettings::breakOnError },
    { 22, L"bSoftErr", &SDebugSettings::breakOnWarning },
    { 16, L"bEnd", &SDebugSettings::breakAtEnd },
    { 18, L"bFlt", &SDebugSettings::floatingTrace },
    { 20, L"bRun", &SDebugSettings::liveTrace },
} };

constexpr int kSourceControl = 1;
constexpr int kStackControl = 5;
constexpr int kSectionsControl = 13;
constexpr int kLabelsControl = 14;
constexpr int kFloatingTraceControl = 18;
constexpr int kViewMembers = 1;
constexpr std::uint32_t kCtrlB = 0x10000 | 'B';

} // namespace

// Returns false when the event is not the debugger's to handle: it is off or running a macro of
// its own, has no front end, the node is in neither of its windows, or the shell is stopping.
// Events that are deliberately ignored return true.
bool CShellDebug::OnDialogCommand(const SIdNode& node, std::uint32_t message, std::uintptr_t data)
{
    const CriticalSectionLock hold(m_lock);
    if (m_state == STATE_OWN_MACRO || m_state == STATE_OFF || !m_frontEnd)
        return false;
    const int window = m_frontEnd->WindowOf(*this, node.data);
    if (window == 0)
        return false;
    if (m_shell.GetState() == SHELL_STOPPING) {
        CloseDialog();
        return false;
    }
    // A break has already been asked for, so further events are swallowed until the state changes.
    if (m_state == STATE_BREAK_NEXT)
        return true;
    const int controlId = static_cast<int>(data);
    // The refresh comes before the handlers below, which read dialog variables.
    if (message == UWM_SHELL_UPDATE || message == UWM_SHELL_COMMAND)
        m_frontEnd->RefreshControl(*this, window, controlId);
    if (m_state == STATE_RUNNING) {
        if (window != CDebugFrontEnd::kDebugWindow)
            return true;
        // Tag changes in the source list take effect without halting the script, whereas a command
        // or key only requests the break and is not itself carried out.
        if (message == UWM_SHELL_UPDATE && controlId == kSourceControl)
            SetBreakpointsFromTags();
        else if (message == UWM_SHELL_COMMAND || message == UWM_SHELL_KEY)
            SetState(STATE_BREAK_NEXT, -1);
        else if (message == UWM_SHELL_CLOSE)
            CloseDialog();
        return true;
    }
    if (m_state == STATE_IN_BREAK)
        OnBreakEvent(window, message, data);
    return true;
}

void CShellDebug::OnBreakEvent(int window, std::uint32_t message, std::uintptr_t data)
{
    if (window == CDebugFrontEnd::kTraceWindow) {
        if (message != UWM_SHELL_CLOSE)
            return;
        // With floating trace on, closing the trace window just ends that mode; otherwise it
        // closes the whole debugger.
        if (!m_settings.floatingTrace) {
            CloseDialog();
            return;
        }
        // The flag must be cleared before PlaceWindows, which reads it to decide which window
        // shows the trace list.
        m_settings.floatingTrace = false;
        PlaceWindows();
        SetState(STATE_IN_BREAK, -1);
        return;
    }
    switch (message) {
    case UWM_SHELL_CLOSE:
        CloseDialog();
        return;
    case UWM_SHELL_KEY: {
        const auto key = static_cast<std::uint32_t>(data);
        // Ctrl+B applies a typed output limit and does nothing else, so it is caught before the
        // key mapping.
        if (key == kCtrlB) {
            ApplyOutputLimit();
            return;
        }
        if (const int command = MapKeyToCommand(key); command != 0) {
            ApplyOutputLimit();
            RunCommand(command);
        }
        return;
    }
    case UWM_SHELL_COMMAND:
        // The limit goes first, so that a command which lets the script run on already works with
        // the number just typed.
        ApplyOutputLimit();
        RunCommand(static_cast<int>(data));
        return;
    case UWM_SHELL_UPDATE:
        if (data == kSourceControl)
            SetBreakpointsFromTags();
        else if (data == kStackControl)
            ShowSelectedFrame();
        else if (data == kSectionsControl)
            FillSourceView(1, nullptr);
        else if (data == kLabelsControl)
            FillSourceView(2, nullptr);
        else
            ReadFlagVariable(static_cast<int>(data));
        return;
    default:
        return;
    }
}

void CShellDebug::WriteFlagVariables()
{
    // The check boxes show what their variables say only when drawn anew: without it, flags
    // restored from the settings file would show unticked.
    for (const SFlagControl& control : kFlagControls) {
        SetDialogVariableInt(control.variable, m_settings.*control.flag ? 1 : 0);
        if (m_frontEnd)
            m_frontEnd->RedrawControl(*this, CDebugFrontEnd::kDebugWindow, control.controlId);
    }
}

void CShellDebug::ReadFlagVariable(int controlId)
{
    for (const SFlagControl& control : kFlagControls) {
        if (control.controlId != controlId)
            continue;
        int value = 0;
        // Only a positive integer sets the flag; "0", "-1" and text that does not evaluate clear
        // it.
        m_settings.*control.flag = EvaluateInteger(GetDialogVariable(control.variable), value) && value > 0;
        if (controlId == kFloatingTraceControl)
            PlaceWindows();
        SetState(STATE_IN_BREAK, -1);
        return;
    }
}

void CShellDebug::SetBreakpointsFromTags()
{
    const CSourceFile* source = GetShownSource();
    auto* table = FindItem<CShellTable>(m_shell, GetDialogVariable(L"iSrc"));
    if (!source || !table)
        return;
    std::vector<bool> tagged;
    {
        // The tags are copied out so that the table is unlocked again before the breakpoint list
        // is used.
        const CShellTableLock lock(*table);
        const int rows = table->CountEntries(false);
        for (int row = 0; row < rows; ++row) {
            int entry = 0;
            // Rows may be displayed in another order than the entries are stored, hence the
            // mapping; a row that cannot be mapped counts as untagged.
            tagged.push_back(table->MapIndex(entry, row) && table->IsTagged(entry));
        }
    }
    CDebugBreakpoints& breakpoints = CDebugBreakpoints::Instance();
    const std::wstring path = source->GetFullPath();
    int touched = -1;
    for (int line = 0; line < static_cast<int>(tagged.size()); ++line) {
        // A breakpoint in either state counts, so an inactive one on a tagged line stays inactive.
        const bool has = breakpoints.Find(path, line) != 0;
        if (tagged[static_cast<std::size_t>(line)] && !has)
            breakpoints.Set(path, line, kBreakpointActive);
        else if (!tagged[static_cast<std::size_t>(line)] && has)
            breakpoints.Remove(path, line);
        else
            continue;
        touched = line;
    }
    RefreshBreakpoints(touched);
}

void CShellDebug::ShowSelectedFrame()
{
    int index = 0;
    const bool valid = EvaluateInteger(GetDialogVariable(L"vStk"), index) && index >= 0;
    CMacroFrame* frame = m_shell.GetCurrentFrame();
    // Index 0 is the current frame and 2 is reached by two steps back; an index beyond the stack
    // ends with a null frame.
    for (int i = 0; valid && frame && i < index; ++i)
        frame = frame->GetPrevious();
    // An unusable index falls back to the current frame, and the variable is reset to match.
    if (!valid || !frame) {
        frame = m_shell.GetCurrentFrame();
        SetDialogVariableInt(L"vStk", 0);
    }
    // This must precede FillView, and later edits in the variable views also write to this frame.
    m_shownFrame = frame;
    ShowFrameSource(frame);
    // A frame without an instance has no members to list, so the view changes to the locals.
    if (m_settings.view == kViewMembers && !(frame && frame->GetInstance()))
        m_settings.view = 0;
    FillView(m_settings.view);
}

} // namespace qor
