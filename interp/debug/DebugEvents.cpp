// The events of the debugger's two windows: while the script runs they ask for a break or
// close the debugger; while it is held they run the window's commands, keys and flags.
#include <array>

#include "base/IdList.h"
#include "base/ShellMessages.h"
#include "base/SimpleEval.h"
#include "interp/debug/ShellDebug.h"
#include "interp/shell/Shell.h"

namespace qor {

namespace {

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

constexpr int kFloatingTraceControl = 18;
constexpr std::uint32_t kCtrlB = 0x10000 | 'B';

} // namespace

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
    if (m_state == STATE_BREAK_NEXT)
        return true;
    const int controlId = static_cast<int>(data);
    if (message == UWM_SHELL_UPDATE || message == UWM_SHELL_COMMAND)
        m_frontEnd->RefreshControl(*this, window, controlId);
    if (m_state == STATE_RUNNING) {
        if (window != CDebugFrontEnd::kDebugWindow)
            return true;
        if (message == UWM_SHELL_COMMAND || message == UWM_SHELL_KEY)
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
        if (!m_settings.floatingTrace) {
            CloseDialog();
            return;
        }
        m_settings.floatingTrace = false;
        m_frontEnd->PlaceWindows(*this);
        SetState(STATE_IN_BREAK, -1);
        return;
    }
    switch (message) {
    case UWM_SHELL_CLOSE:
        CloseDialog();
        return;
    case UWM_SHELL_KEY: {
        const auto key = static_cast<std::uint32_t>(data);
        if (key == kCtrlB) {
            ReadOutputLineLimit();
            return;
        }
        if (const int command = MapKeyToCommand(key); command != 0) {
            ReadOutputLineLimit();
            RunCommand(command);
        }
        return;
    }
    case UWM_SHELL_COMMAND:
        ReadOutputLineLimit();
        RunCommand(static_cast<int>(data));
        return;
    case UWM_SHELL_UPDATE:
        ReadFlagVariable(static_cast<int>(data));
        return;
    default:
        return;
    }
}

void CShellDebug::ReadFlagVariable(int controlId)
{
    for (const SFlagControl& control : kFlagControls) {
        if (control.controlId != controlId)
            continue;
        int value = 0;
        m_settings.*control.flag = EvaluateInteger(GetDialogVariable(control.variable), value) && value > 0;
        if (controlId == kFloatingTraceControl)
            m_frontEnd->PlaceWindows(*this);
        SetState(STATE_IN_BREAK, -1);
        return;
    }
}

} // namespace qor
