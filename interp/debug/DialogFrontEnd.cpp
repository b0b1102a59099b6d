/*
 * Carries out the debugger's window requests on two script dialogs, the debugger window named by
 * iDlg and the trace window named by jDlg. Dialogs and the trace table are looked up through the
 * debugger object's variables at each call, so no pointer to them is kept between calls, and a
 * request whose dialog is absent does nothing or returns false. Trace lines are appended to the
 * table, trimmed to the line limit, drawn into both windows' lists and then removed from the
 * table.
 */
#include "interp/debug/DialogFrontEnd.h"

#include "base/number/SimpleEval.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/SPDialog.h"
#include "runtime/display/ShellDialog.h"
#include "runtime/display/ShellDisplay.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

constexpr int kShowStateShow = 3;

CShellTable* TraceTable(CShellDebug& debug)
{
    return FindItem<CShellTable>(debug.GetShell(), debug.GetDialogVariable(L"iExe"));
}

// Accepts null, so callers can pass the result of a lookup straight in.
void ShowDialog(CSPDialog* dialog, int windowState, int foreground)
{
    if (!dialog)
        return;
    CShellDisplay display(dialog->GetDisplay());
    display.Show(windowState, foreground);
}

} // namespace

CSPDialog* CDialogFrontEnd::FindDialog(CShellDebug& debug, const wchar_t* variable)
{
    // The name is empty when the debugger object does not exist or its variable is unset; the item
    // lookup is then skipped.
    const std::wstring name = debug.GetDialogVariable(variable);
    return name.empty() ? nullptr : FindItem<CSPDialog>(debug.GetShell(), name);
}

bool CDialogFrontEnd::Open(CShellDebug& debug)
{
    if (!FindItem<CShellInstance>(debug.GetShell(), L"iDebugObject"))
        return false;
    CSPDialog* window = FindDialog(debug, L"iDlg");
    if (!window)
        return false;
    // The controls take their running states before the window shows: a button that showed
    // enabled for a moment could be pressed while the debugger still ignores it.
    SetControlStates(debug, debug.MakeControlStates(CShellDebug::STATE_RUNNING));
    CShellDisplay display(window->GetDisplay());
    display.Show(WINDOWSTATE_ENABLED, 1);
    display.SetShowState(kShowStateShow);
    display.SetDialogState(0, DIALOGSTATE_ENABLED);
    // The trace table is optional: without it the window still opens and the result is true.
    if (CShellTable* table = TraceTable(debug)) {
        const CShellTableLock lock(*table);
        EmptyTable(*table);
        int entry = 0;
        if (table->AppendEntries(&entry, 1))
            table->SetCell(entry, 0, L"QOR Debug mode started!");
        debug.SetDialogVariableInt(L"vExe", 0);
    }
    return true;
}

// Only hides the windows; the dialogs stay, and a later Open shows the debugger window again.
void CDialogFrontEnd::Close(CShellDebug& debug)
{
    ShowDialog(FindDialog(debug, L"jDlg"), WINDOWSTATE_HIDDEN, 0);
    ShowDialog(FindDialog(debug, L"iDlg"), WINDOWSTATE_HIDDEN, 0);
}

void CDialogFrontEnd::ShowTrace(CShellDebug& debug, const std::vector<std::wstring>& lines)
{
    CShellTable* table = TraceTable(debug);
    if (!table)
        return;
    {
        // The inner scope gives the lock back before the controls are redrawn below.
        const CShellTableLock lock(*table);
        for (const std::wstring& line : lines) {
            int entry = 0;
            if (!table->AppendEntries(&entry, 1))
                break;
            table->SetCell(entry, 0, line);
            debug.SetDialogVariableInt(L"vExe", entry);
        }
        int selected = 0;
        if (!EvaluateInteger(debug.GetDialogVariable(L"vExe"), selected))
            selected = table->CountEntries(false);
        // Deleting row 0 moves the other rows up, so the selection moves with them. With a limit
        // of 3, the opening line and three new ones make four rows with row 3 selected; one
        // deletion leaves three rows and row 2, still the newest line.
        while (table->CountEntries(false) > debug.GetOutputLineLimit() && table->DeleteEntry(0))
            --selected;
        if (selected < 0)
            selected = table->CountEntries(false);
        debug.SetDialogVariableInt(L"vExe", selected);
        if (table->CountEntries(false) == 0)
            return;
    }
    // Both windows' lists take every line, the hidden one as well: each list keeps the lines
    // it has shown, so the trace moves between the windows whole when floating trace is
    // switched, without a line lost or shown twice.
    RedrawControl(debug, kDebugWindow, kTraceControl);
    RedrawControl(debug, kTraceWindow, kTraceControl);
    const CShellTableLock lock(*table);
    // Emptying waits until both lists are redrawn. Rows left here would reach the lists a second
    // time with the next lines.
    EmptyTable(*table);
}

void CDialogFrontEnd::WaitInBreak(CShellDebug& debug)
{
    // One wait only. CShellDebug::EnterBreak repeats it while the break lasts, so returning
    // without a command does not end the break.
    debug.GetShell().WaitMessageCommand(true);
}

int CDialogFrontEnd::WindowOf(CShellDebug& debug, const void* dialog)
{
    // Without this test a null dialog would equal the null that FindDialog gives for a missing
    // iDlg, and would be taken for the debugger window.
    if (!dialog)
        return 0;
    if (dialog == FindDialog(debug, L"iDlg"))
        return kDebugWindow;
    if (dialog == FindDialog(debug, L"jDlg"))
        return kTraceWindow;
    return 0;
}

void CDialogFrontEnd::RefreshControl(CShellDebug& debug, int window, int controlId)
{
    // Here any window other than kTraceWindow means the debugger window, unlike WindowDialog,
    // which gives null for an unknown one.
    CSPDialog* dialog = FindDialog(debug, window == kTraceWindow ? L"jDlg" : L"iDlg");
    if (!dialog || controlId < 0)
        return;
    CShellDialog proxy(dialog);
    proxy.RefreshItem(controlId);
}

void CDialogFrontEnd::RedrawControl(CShellDebug& debug, int window, int controlId)
{
    CSPDialog* dialog = FindDialog(debug, window == kTraceWindow ? L"jDlg" : L"iDlg");
    if (!dialog || controlId < 0)
        return;
    CShellDialog proxy(dialog);
    proxy.SetItemState(controlId, 1, 0, 1, nullptr, 0);
}

void CDialogFrontEnd::SetControlText(CShellDebug& debug, int controlId, const std::wstring& text)
{
    CSPDialog* dialog = FindDialog(debug, L"iDlg");
    if (!dialog || controlId < 0)
        return;
    CShellDialog proxy(dialog);
    proxy.SetItemState(controlId, 1, 0, -1, &text, 0);
}

void CDialogFrontEnd::SetWindowTitle(CShellDebug& debug, const std::wstring& title)
{
    CSPDialog* window = FindDialog(debug, L"iDlg");
    if (!window)
        return;
    CShellDisplay display(window->GetDisplay());
    display.SetWindowTitle(title);
}

void CDialogFrontEnd::SetControlStates(CShellDebug& debug, const std::vector<std::pair<int, int>>& states)
{
    SetWindowControlStates(debug, kDebugWindow, states);
}

// Only neighbours in the list are joined, so the caller's order decides how many requests go out.
// The pairs (10,1), (11,1), (12,0), (14,0) give three: two controls from 10 with state 1, then 12
// alone because the state changes, then 14 alone because 13 is absent.
void CDialogFrontEnd::SetWindowControlStates(
    CShellDebug& debug, int window, const std::vector<std::pair<int, int>>& states)
{
    CSPDialog* dialog = WindowDialog(debug, window);
    if (!dialog)
        return;
    CShellDialog proxy(dialog);
    std::size_t i = 0;
    while (i < states.size()) {
        std::size_t end = i + 1;
        while (end < states.size() && states[end].second == states[i].second
            && states[end].first == states[end - 1].first + 1)
            ++end;
        proxy.SetItemState(states[i].first, static_cast<int>(end - i), states[i].second, -1, nullptr, 0);
        i = end;
    }
}

CSPDialog* CDialogFrontEnd::WindowDialog(CShellDebug& debug, int window)
{
    if (window == kDebugWindow)
        return FindDialog(debug, L"iDlg");
    return window == kTraceWindow ? FindDialog(debug, L"jDlg") : nullptr;
}

// With set false the placement is read from the window, with set true it is given to it. The
// caller's placement is written only by a successful read; a failure leaves it as it was.
bool CDialogFrontEnd::AccessPlacement(CShellDebug& debug, int window, SDebugPlacement& placement, bool set)
{
    CSPDialog* dialog = WindowDialog(debug, window);
    if (!dialog)
        return false;
    CShellDisplay display(dialog->GetDisplay());
    if (!display.IsAttached())
        return false;
    SDisplayPlacement normal;
    if (set) {
        if (placement.width <= 0 || placement.height <= 0)
            return false;
        normal = { placement.left, placement.top, placement.width, placement.height };
        display.AccessPlacement(normal, true);
        return true;
    }
    display.AccessPlacement(normal, false);
    placement = { normal.x, normal.y, normal.width, normal.height };
    return true;
}

void CDialogFrontEnd::ShowWindow(CShellDebug& debug, int window, bool show)
{
    // Showing also asks for the foreground, hiding does not.
    ShowDialog(WindowDialog(debug, window), show ? WINDOWSTATE_ENABLED : WINDOWSTATE_HIDDEN, show ? 1 : 0);
}

void CDialogFrontEnd::SendEditCommand(
    CShellDebug& debug, int window, int controlId, int command, int argument)
{
    CSPDialog* dialog = WindowDialog(debug, window);
    if (!dialog)
        return;
    CShellDialog proxy(dialog);
    proxy.SendEditCommand(controlId, command, argument);
}

} // namespace qor
