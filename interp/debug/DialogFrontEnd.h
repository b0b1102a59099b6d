// The debugger's window made of the script's dialogs: the MENU items that the debugger object
// "iDebugObject" names in iDlg (the debugger window) and jDlg (the trace window). Opening
// shows the debugger window enabled in the foreground; a break serves the shell's messages
// until a command ends it; the trace lines go through the trace table iExe into control 3.
#pragma once

#include <string>
#include <vector>

#include "interp/debug/ShellDebug.h"

namespace qor {

class CSPDialog;

class CDialogFrontEnd final : public CDebugFrontEnd {
public:
    // Control id of the trace list in either window.
    static constexpr int kTraceControl = 3;

    bool Open(CShellDebug& debug) override;
    void Close(CShellDebug& debug) override;
    void ShowTrace(CShellDebug& debug, const std::vector<std::wstring>& lines) override;
    void WaitInBreak(CShellDebug& debug) override;
    int WindowOf(CShellDebug& debug, const void* dialog) override;
    void RefreshControl(CShellDebug& debug, int window, int controlId) override;
    void RedrawControl(CShellDebug& debug, int window, int controlId) override;
    void SetControlText(CShellDebug& debug, int controlId, const std::wstring& text) override;
    void SetWindowTitle(CShellDebug& debug, const std::wstring& title) override;
    // Runs of consecutive ids with one state go as one request.
    void SetControlStates(CShellDebug& debug, const std::vector<std::pair<int, int>>& states) override;
    // A placement without a positive width and height is not given to a window.
    bool AccessPlacement(CShellDebug& debug, int window, SDebugPlacement& placement, bool set) override;
    void ShowWindow(CShellDebug& debug, int window, bool show) override;
    void SetWindowControlStates(
        CShellDebug& debug, int window, const std::vector<std::pair<int, int>>& states) override;
    void SendEditCommand(CShellDebug& debug, int window, int controlId, int command, int argument) override;

private:
    // The MENU item that the debugger object's variable names, or null.
    static CSPDialog* FindDialog(CShellDebug& debug, const wchar_t* variable);
    // The dialog of a window (kDebugWindow, kTraceWindow), or null.
    static CSPDialog* WindowDialog(CShellDebug& debug, int window);
};

} // namespace qor
