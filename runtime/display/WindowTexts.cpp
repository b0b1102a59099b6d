/*
 * Each formatter replaces the caller's string with one text taken from the snapshot, after
 * HasWindow has chosen between the real state and the no-window text. State words come from the
 * shared keyword tables; numbers and the title are written directly.
 */
#include "runtime/display/WindowTexts.h"

#include "base/text/KeywordTables.h"
#include "platform/WideFormat.h"
#include "runtime/display/DisplayServices.h"

namespace qor {

namespace {

bool HasWindow(const SDisplaySnapshot* snapshot)
{
    // The null test comes first, so callers may read the snapshot's other fields once this returns
    // true.
    return snapshot && snapshot->hasWindow;
}

std::wstring_view WindowStateWord(int state)
{
    return GetKeywordTable(KeywordTableId::WindowStates).GetKeyword(state);
}

} // namespace

void FormatWindowState(const SDisplaySnapshot* snapshot, std::wstring& text)
{
    text = WindowStateWord(HasWindow(snapshot) ? snapshot->windowState : WINDOWSTATE_NOWINDOW);
}

void FormatShowState(const SDisplaySnapshot* snapshot, std::wstring& text)
{
    if (!HasWindow(snapshot)) {
        text = WindowStateWord(WINDOWSTATE_NOWINDOW);
        return;
    }
    int state = snapshot->showState;
    // A state other than these three shows as restored, so the lookup below gets only the four
    // known states.
    if (state != SHOWSTATE_MINIMIZED && state != SHOWSTATE_MAXIMIZED && state != SHOWSTATE_SHOW)
        state = SHOWSTATE_RESTORED;
    text = GetKeywordTable(KeywordTableId::ShowStates).GetKeyword(state);
}

void FormatForegroundState(const SDisplaySnapshot* snapshot, std::wstring& text)
{
    text = !HasWindow(snapshot) ? L"-1" : snapshot->foreground ? L"1" : L"0";
}

void FormatWindowPlacement(const SDisplaySnapshot* snapshot, std::wstring& text)
{
    if (!HasWindow(snapshot)) {
        text = L"-1 -1 -1 -1";
        return;
    }
    const SDisplayPlacement& p = snapshot->placement;
    text = FormatW(L"%d %d %d %d", p.x, p.y, p.width, p.height);
}

void FormatWindowTitle(const SDisplaySnapshot* snapshot, std::wstring& text)
{
    text = HasWindow(snapshot) && !snapshot->title.empty() ? snapshot->title : std::wstring(L"*");
}

} // namespace qor
