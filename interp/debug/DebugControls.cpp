// The states of the debugger window's controls: shown and disabled while the script runs
// (break enabled), enabled while it is held (break disabled); the view picks its list and
// its buttons.
#include "interp/debug/ShellDebug.h"
#include "interp/shell/MacroFrame.h"
#include "interp/shell/Shell.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/macro/MacroCode.h"

namespace qor {

namespace {

constexpr int kViewItems = 4;
constexpr int kViewBreakpoints = 6;
constexpr int kViewSoundFiles = 7;

void AddRange(std::vector<std::pair<int, int>>& states, int first, int last, int state)
{
    for (int id = first; id <= last; ++id)
        states.emplace_back(id, state);
}

} // namespace

std::vector<std::pair<int, int>> CShellDebug::MakeControlStates(int state) const
{
    std::vector<std::pair<int, int>> states;
    if (state != STATE_RUNNING && state != STATE_BREAK_NEXT && state != STATE_IN_BREAK)
        return states;
    const bool held = state == STATE_IN_BREAK;
    const int on = held ? WINDOWSTATE_ENABLED : WINDOWSTATE_VISIBLE;
    const int view = m_settings.view;
    const auto ifView = [&](bool shown) { return shown ? on : WINDOWSTATE_HIDDEN; };
    const bool sourceShown = GetShownSource() != nullptr;
    bool hasLabels = false;
    if (auto* labels = FindItem<CShellTable>(m_shell, GetDialogVariable(L"iLab"))) {
        const CShellTableLock lock(*labels);
        hasLabels = labels->CountEntries(false) > 0;
    }

    states.emplace_back(1, WINDOWSTATE_ENABLED); // the source
    states.emplace_back(5, on); // the call stack
    states.emplace_back(7, ifView(view < kViewItems)); // variables of views 0 to 3
    for (int id = 8; id <= 11; ++id) // items, programs, breakpoints, sound files
        states.emplace_back(id, ifView(view == id - 8 + kViewItems));
    states.emplace_back(12, on);
    states.emplace_back(13, on); // sections
    states.emplace_back(14, held && !hasLabels ? WINDOWSTATE_VISIBLE : on); // labels
    states.emplace_back(16, on);
    states.emplace_back(18, on);
    states.emplace_back(20, on);
    states.emplace_back(22, on);
    AddRange(states, 50, 58, on); // the view buttons
    AddRange(states, 60, 64, ifView(sourceShown && view == kViewBreakpoints));
    states.emplace_back(CMD_CONTINUE, on);
    states.emplace_back(CMD_BREAK, held ? WINDOWSTATE_VISIBLE : WINDOWSTATE_ENABLED);
    AddRange(states, CMD_STEP_OVER, CMD_STEP_OUT, on);
    states.emplace_back(CMD_LEAVE_MACRO, on);
    AddRange(states, 80, 85, ifView(view == kViewItems));
    AddRange(states, 90, 94, ifView(view == kViewSoundFiles));
    return states;
}

} // namespace qor
