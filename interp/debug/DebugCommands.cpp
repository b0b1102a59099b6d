// The commands of the variables and sound-file views, the output line limit that the window's
// iLnLm sets, and where the trace output and the two windows are placed.
#include <algorithm>
#include <array>
#include <vector>

#include "base/number/SimpleEval.h"
#include "base/shell/CommandRegistry.h"
#include "base/text/TextUtils.h"
#include "interp/debug/ShellDebug.h"
#include "interp/shell/MacroFrame.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "platform/WideFormat.h"
#include "runtime/items/CommandHooks.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

// Column of the sound-file list from which the path of the selected file is read.
constexpr int kSoundPathField = 5;
constexpr int kOutputLimitEditCommand = 1;
constexpr int kTraceListControl = 3;
constexpr int kControlHidden = 1;
constexpr int kControlEnabled = 3;
constexpr const wchar_t* kOutputLimitKey = L"outputLineLimit";

// The trace controls (2 and 3) of a window in one state.
std::vector<std::pair<int, int>> TraceControls(int state)
{
    return { { 2, state }, { kTraceListControl, state } };
}

struct SNoSelection {
    int command;
    const wchar_t* message;
};

// Loading has no row here because it needs no selection and is handled before one is looked up.
constexpr std::array<SNoSelection, 3> kNoSelection = { {
    { CShellDebug::CMD_UNLOAD_SOUNDFILE, L"No soundfile selected for unloading." },
    { CShellDebug::CMD_PLAY_SOUNDFILE, L"No soundfile selected for playing." },
    { CShellDebug::CMD_ACTIVATE_SOUNDFILE, L"No soundfile selected for activating." },
} };

} // namespace

// Returns false for an id that belongs to neither list, without having done anything. The
// sound-file test is a range check, so the ids from CMD_UNLOAD_SOUNDFILE to CMD_LOAD_SOUNDFILE
// must stay together and in that order.
bool CShellDebug::RunListCommand(int id)
{
    if (id == CMD_EDIT_VARIABLE) {
        EditSelectedVariable();
        return true;
    }
    if (id >= CMD_UNLOAD_SOUNDFILE && id <= CMD_LOAD_SOUNDFILE) {
        RunSoundFileCommand(id);
        return true;
    }
    return false;
}

// ---- Variables ---------------------------------------------------------------------------

void CShellDebug::EditSelectedVariable()
{
    const int view = m_settings.view;
    std::wstring name;
    // Only views 0 to 3 list variables. Column 0 holds the name as shown, scope character
    // included, and column 1 the value.
    if (view < 0 || view > 3 || !GetSelectedCell(L"iVar", L"vVar", 0, name))
        return;
    std::wstring value;
    GetSelectedCell(L"iVar", L"vVar", 1, value);
    const std::wstring argument = FormatW(L"%s %s", name.c_str(), value.c_str());
    // The dialog macro hands its answer back through dialog variables: varCommand tells how it was
    // left and varValue holds the new text. Anything but "Okay" stores nothing, yet the view is
    // filled again either way.
    if (RunDialogMacro(L"DlgVariable", &argument) && EqualNoCase(GetDialogVariable(L"varCommand"), L"Okay"))
        StoreViewVariable(view, name, GetDialogVariable(L"varValue"));
    FillView(view);
}

// Writes an edited value back to the place the view was filled from: 0 the shown frame's locals, 1
// the members of its instance, 2 the shell's variables, 3 the environment. Views 0 and 1 drop the
// value when there is no shown frame, and view 1 also when that frame has no instance.
void CShellDebug::StoreViewVariable(int view, const std::wstring& shownName, const std::wstring& value)
{
    // The views show locals, members and globals behind their scope character.
    const std::wstring name = view == 2 || shownName.empty() ? shownName : shownName.substr(1);
    // A shown name that was only a scope character is empty by now and cannot be stored.
    if (name.empty())
        return;
    switch (view) { // NOLINT: one scope each
    case 0:
        if (m_shownFrame)
            m_shownFrame->GetVariables().Set(name, value);
        return;
    case 1:
        if (m_shownFrame && m_shownFrame->GetInstance())
            m_shownFrame->GetInstance()->GetMembers().Set(name, value);
        return;
    case 2:
        m_shell.GetShellVariables().Set(name, value);
        return;
    case 3: {
        CShellEnv& env = *m_shell.GetEnv();
        // The environment has a lock of its own, which must be held across the write.
        const CriticalSectionLock hold(env.GetLock());
        env.SetVariable(name, value);
        return;
    }
    default:
        return;
    }
}

// ---- Sound files -------------------------------------------------------------------------

void CShellDebug::RunSoundFileCommand(int id)
{
    if (id == CMD_LOAD_SOUNDFILE) {
        RunDialogMacro(L"DebuggerLoad", nullptr);
        FillView(m_settings.view);
        return;
    }
    std::wstring path;
    // From here on the commands act on the selected row; without one the user gets the message
    // that fits the command.
    if (!GetSelectedCell(L"iSnd", L"vSnd", kSoundPathField, path)) {
        for (const SNoSelection& row : kNoSelection) {
            if (row.command != id)
                continue;
            const std::wstring message(row.message);
            RunDialogMacro(L"DebuggerMessage", &message);
        }
        return;
    }
    switch (id) { // NOLINT: the three commands on the selected file
    case CMD_UNLOAD_SOUNDFILE:
        // The list is filled again only after a successful unload, as a refused one leaves it
        // unchanged.
        if (CloseSoundFile(path)) {
            FillView(m_settings.view);
        } else {
            const std::wstring message(
                L"The soundfile could not be unloaded due to its being actively used.");
            RunDialogMacro(L"DebuggerMessage", &message);
        }
        return;
    case CMD_PLAY_SOUNDFILE:
        RunDialogMacro(L"DebuggerPlay", &path);
        return;
    case CMD_ACTIVATE_SOUNDFILE:
        RunDialogMacro(L"DebuggerActivate", &path);
        return;
    default:
        return;
    }
}

bool CShellDebug::CloseSoundFile(const std::wstring& path)
{
    // The sound library closes its files as UNLOAD SOUNDFILE does, so that no shell keeps a
    // closed file as its current one.
    const CommandHookHandler unload = FindCommandHook(CommandHook::UnloadSoundFile);
    // Without a registered handler the unload counts as failed, and the caller shows its message.
    if (!unload)
        return false;
    // The words are laid out as in the typed command, with SOUNDFILE first and the path second;
    // the handler reports success with 0.
    std::vector<tARGV_EX> words { { kPlainWord, L"SOUNDFILE" }, { kPlainWord, path } };
    std::vector<tARGV_EX> options;
    std::wstring result;
    SCommandCall call { words, options, 0, result };
    return unload(m_shell, call) == 0;
}

// ---- Output line limit -------------------------------------------------------------------

void CShellDebug::ApplyOutputLimit()
{
    int value = 0;
    // Text that does not evaluate to an integer is discarded and the limit in force is written
    // back to the variable.
    if (!EvaluateInteger(GetDialogVariable(L"iLnLm"), value)) {
        SetDialogVariableInt(L"iLnLm", m_outputLineLimit);
        return;
    }
    // OnBreakEvent calls this ahead of its commands, so the usual case of an unchanged limit has
    // to end here without touching the windows or the settings.
    if (value == m_outputLineLimit)
        return;
    // At least one line is kept: an entry of 0 or -5 gives a limit of 1. This also keeps the
    // unsigned cast further down from turning a negative number into a huge one.
    m_outputLineLimit = std::max(1, value);
    RecordOutputLimit();
    // Both windows hold a trace list: the one in the trace window shows the lines while
    // floating trace is on.
    if (m_frontEnd)
        for (const int window : { CDebugFrontEnd::kDebugWindow, CDebugFrontEnd::kTraceWindow })
            m_frontEnd->SendEditCommand(
                *this, window, kTraceListControl, kOutputLimitEditCommand, m_outputLineLimit);
    if (auto* trace = FindItem<CShellTable>(m_shell, GetDialogVariable(L"iExe"))) {
        const CShellTableLock lock(*trace);
        // Entries go from the front until the limit holds: with 120 entries and a limit of 100, 20
        // are deleted. A failed DeleteEntry ends the loop, which would otherwise never finish.
        while (trace->CountEntries(false) > m_outputLineLimit && trace->DeleteEntry(0)) { }
    }
    // Trace lines still waiting to be shown obey the same limit, and the front of the queue is
    // dropped first.
    while (m_pendingTrace.size() > static_cast<std::size_t>(m_outputLineLimit))
        m_pendingTrace.pop_front();
}

// Stores the limit in the settings table as a row of parameter name and text value. Nothing is
// written when the table or either of its two fields cannot be found. The table stays locked from
// the search to the last write, so the row number found remains valid.
void CShellDebug::RecordOutputLimit()
{
    auto* settings = FindItem<CShellTable>(m_shell, GetDialogVariable(L"iExeSettings"));
    if (!settings)
        return;
    CShellTable& table = *settings;
    const CShellTableLock lock(table);
    const int keyField = table.FindField(L"parameter");
    const int valueField = table.FindField(L"string");
    if (keyField < 0 || valueField < 0)
        return;
    int row = -1;
    for (int entry = 0; entry < table.CountEntries(false) && row < 0; ++entry) {
        std::wstring key;
        // Untagged entries are passed over even if their key matches.
        if (table.IsTagged(entry) && table.GetText(entry, keyField, key)
            && MatchWildcard(kOutputLimitKey, key, false))
            row = entry;
    }
    if (row < 0) {
        // AppendEntries puts the index of the new entry into row, which the writes below then use.
        if (!table.AppendEntries(&row, 1))
            return;
        table.SetCell(row, keyField, kOutputLimitKey);
    }
    table.SetCell(row, valueField, FormatW(L"%d", m_outputLineLimit));
    // The tag lets the next search find this row again; without it a new row would be appended at
    // each change.
    table.SetTag(row, 1);
}

// ---- Window placements -------------------------------------------------------------------

void CShellDebug::PlaceWindows()
{
    if (!m_frontEnd)
        return;
    constexpr int kDebugWindow = CDebugFrontEnd::kDebugWindow;
    constexpr int kTraceWindow = CDebugFrontEnd::kTraceWindow;
    SDebugPlacement debugger;
    // The last argument chooses the direction: false reads the window's placement, true applies
    // it. The debugger window's placement is read before the controls change and applied again at
    // the end, so that it survives the changes.
    const bool placed = m_frontEnd->AccessPlacement(*this, kDebugWindow, debugger, false);
    if (m_settings.floatingTrace) {
        m_frontEnd->SetWindowControlStates(*this, kDebugWindow, TraceControls(kControlHidden));
        m_frontEnd->SetWindowControlStates(*this, kTraceWindow, TraceControls(kControlEnabled));
        m_frontEnd->ShowWindow(*this, kTraceWindow, true);
        // AccessPlacement takes the placement by reference, so it is given a copy and the stored
        // setting stays as it is.
        SDebugPlacement trace = m_settings.tracePlacement;
        m_frontEnd->AccessPlacement(*this, kTraceWindow, trace, true);
    } else {
        m_frontEnd->SetWindowControlStates(*this, kDebugWindow, TraceControls(kControlEnabled));
        m_frontEnd->ShowWindow(*this, kTraceWindow, false);
    }
    // If the read failed, debugger holds only its defaults, which must not be applied to the
    // window.
    if (placed)
        m_frontEnd->AccessPlacement(*this, kDebugWindow, debugger, true);
}

void CShellDebug::RestoreWindowPlacements()
{
    if (!m_frontEnd)
        return;
    // With no placements loaded there is nothing to restore, so the windows' present places become
    // the settings instead.
    if (!m_placementsLoaded) {
        TakeWindowPlacements();
        return;
    }
    SDebugPlacement debugger = m_settings.debuggerPlacement;
    SDebugPlacement trace = m_settings.tracePlacement;
    m_frontEnd->AccessPlacement(*this, CDebugFrontEnd::kDebugWindow, debugger, true);
    m_frontEnd->AccessPlacement(*this, CDebugFrontEnd::kTraceWindow, trace, true);
}

void CShellDebug::TakeWindowPlacements()
{
    if (!m_frontEnd)
        return;
    m_frontEnd->AccessPlacement(*this, CDebugFrontEnd::kDebugWindow, m_settings.debuggerPlacement, false);
    m_frontEnd->AccessPlacement(*this, CDebugFrontEnd::kTraceWindow, m_settings.tracePlacement, false);
}

} // namespace qor
