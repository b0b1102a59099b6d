#include "runtime/display/ShellDisplay.h"

#include <vector>

#include "base/SimpleEval.h"
#include "platform/WideFormat.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/display/ShellGraph.h"

namespace qor {

namespace {

// The number a word gives, or fallback when it does not evaluate.
int IntegerOr(std::span<const tARGV_EX> words, std::size_t n, int fallback)
{
    int value = 0;
    if (n < 1 || n > words.size() || words[n - 1].text.empty() || !EvaluateInteger(words[n - 1].text, value))
        return fallback;
    return value;
}

} // namespace

CShellDisplay::CShellDisplay(CSPDisplay* display)
    : m_pWnd(display)
{
}

CShellDisplay::~CShellDisplay()
{
    EndEdits(m_bCommit != 0);
}

bool CShellDisplay::PostToTarget(unsigned message, SGuiRequest& request)
{
    return m_pWnd && m_pWnd->PostRequest(message, request);
}

CItemObject* CShellDisplay::GetTargetObject() const
{
    return m_pWnd;
}

SDisplaySnapshot CShellDisplay::GetSnapshot() const
{
    return m_pWnd ? m_pWnd->GetSnapshot() : SDisplaySnapshot {};
}

CGraphWindow* CShellDisplay::CreateGraph(
    int inputCount, int createOption, int cell, int place, int creationFlags)
{
    if (!IsAttached())
        return nullptr;
    Request().Arg(1).SetInt(cell);
    Request().Arg(2).SetInt(place);
    Request().Arg(3).SetInt(creationFlags);
    auto* graph = reinterpret_cast<CGraphWindow*>(SendRequest(UWM_DISPLAY_CREATE_GRAPH));
    if (!graph)
        return nullptr;
    CShellGraph setup(graph);
    setup.AddInputs(inputCount);
    setup.SetCreateOption(createOption);
    return graph;
}

void CShellDisplay::DeleteGraph(CGraphWindow* graph)
{
    if (!IsAttached())
        return;
    Request().Arg(1).SetPointer(graph);
    SendRequest(UWM_DISPLAY_DELETE_GRAPH);
}

SDisplayLayout* CShellDisplay::BeginLayoutEdit()
{
    if (IsAttached() && !m_pLayoutEdit)
        m_pLayoutEdit = reinterpret_cast<SDisplayLayout*>(SendRequest(UWM_DISPLAY_BEGIN_LAYOUT));
    return m_pLayoutEdit;
}

SDisplaySettings* CShellDisplay::BeginSettingsEdit()
{
    if (IsAttached() && !m_pSettingsEdit)
        m_pSettingsEdit = reinterpret_cast<SDisplaySettings*>(SendRequest(UWM_DISPLAY_BEGIN_SETTINGS));
    return m_pSettingsEdit;
}

SDisplayLayout* CShellDisplay::ChangeLayout()
{
    SDisplayLayout* layout = BeginLayoutEdit();
    if (layout)
        m_bCommit = 1;
    return layout;
}

int CShellDisplay::EndEdits(bool commit)
{
    if (!IsAttached())
        return 0;
    if (m_pLayoutEdit) {
        m_pLayoutEdit = nullptr;
        Request().Arg(1).SetInt(commit ? 1 : 0);
        SendRequest(UWM_DISPLAY_END_LAYOUT);
    }
    if (m_pSettingsEdit) {
        m_pSettingsEdit = nullptr;
        Request().Arg(1).SetInt(commit ? 1 : 0);
        SendRequest(UWM_DISPLAY_END_SETTINGS);
    }
    return 1;
}

void CShellDisplay::SetPlacement(std::span<const tARGV_EX> words)
{
    if (!IsAttached() || words.empty())
        return;
    SDisplayPlacement placement = GetSnapshot().placement;
    placement.x = IntegerOr(words, 1, placement.x);
    placement.y = IntegerOr(words, 2, placement.y);
    const int width = IntegerOr(words, 3, -1);
    if (width >= 20)
        placement.width = width;
    const int height = IntegerOr(words, 4, -1);
    if (height >= 20)
        placement.height = height;
    AccessPlacement(placement, true);
}

void CShellDisplay::AccessPlacement(SDisplayPlacement& placement, bool set)
{
    if (!IsAttached())
        return;
    if (!set) {
        placement = GetSnapshot().placement;
        return;
    }
    Request().Arg(1).SetInt(placement.x);
    Request().Arg(2).SetInt(placement.y);
    Request().Arg(3).SetInt(placement.width);
    Request().Arg(4).SetInt(placement.height);
    SendRequest(UWM_DISPLAY_SET_PLACEMENT);
}

void CShellDisplay::Center()
{
    if (IsAttached())
        SendRequest(UWM_DISPLAY_CENTER);
}

void CShellDisplay::Show(int windowState, int foreground)
{
    if (!IsAttached() || windowState < WINDOWSTATE_NOWINDOW || windowState > WINDOWSTATE_ENABLED)
        return;
    constexpr int kHide = 0;
    constexpr int kShow = 5;
    const bool shown = windowState >= WINDOWSTATE_VISIBLE;
    const bool enabled = windowState == WINDOWSTATE_HIDDEN || windowState == WINDOWSTATE_ENABLED;
    Request().Arg(1).SetInt(shown ? kShow : kHide);
    Request().Arg(2).SetInt(enabled ? 1 : 0);
    Request().Arg(3).SetInt(foreground);
    SendRequest(UWM_DISPLAY_SHOW);
}

void CShellDisplay::SetShowState(int state)
{
    // MINIMIZED, RESTORED, MAXIMIZED, SHOW as show commands.
    static constexpr int kShowCommands[] = { 6, 9, 3, 5 };
    if (!IsAttached() || state < SHOWSTATE_MINIMIZED || state > SHOWSTATE_SHOW)
        return;
    Request().Arg(1).SetInt(kShowCommands[state]);
    SendRequest(UWM_DISPLAY_SET_SHOW_STATE);
}

CGraphWindow* CShellDisplay::ActivateGraph(CGraphWindow* graph)
{
    if (!IsAttached())
        return nullptr;
    if (graph) {
        Request().Arg(1).SetPointer(graph);
        SendRequest(UWM_DISPLAY_SET_ACTIVE_GRAPH);
    }
    return reinterpret_cast<CGraphWindow*>(SendRequest(UWM_DISPLAY_GET_ACTIVE_GRAPH));
}

void CShellDisplay::AddToolBar(int id, const std::wstring& title, std::span<const int> commandIds)
{
    if (!IsAttached())
        return;
    SToolBarInfo info { id, title, static_cast<int>(commandIds.size()), 0 };
    Request().Arg(1).SetPointer(&info);
    Request().Arg(2).SetPointer(const_cast<int*>(commandIds.data()));
    SendRequest(UWM_DISPLAY_ADD_TOOLBAR);
}

void CShellDisplay::DeleteToolBar(int id)
{
    if (!IsAttached())
        return;
    Request().Arg(1).SetInt(id);
    SendRequest(UWM_DISPLAY_DELETE_TOOLBAR);
}

void CShellDisplay::ShowToolBar(int id, bool visible)
{
    if (!IsAttached())
        return;
    Request().Arg(1).SetInt(id);
    SendRequest(visible ? UWM_DISPLAY_SHOW_TOOLBAR : UWM_DISPLAY_HIDE_TOOLBAR);
}

void CShellDisplay::SetToolBarButton(int commandId, int enable, int check, int checkStyle)
{
    if (!IsAttached())
        return;
    Request().Arg(1).SetInt(commandId);
    Request().Arg(2).SetInt(enable);
    Request().Arg(3).SetInt(check);
    Request().Arg(4).SetInt(checkStyle);
    SendRequest(UWM_DISPLAY_SET_TOOLBAR_BUTTON);
}

void CShellDisplay::AddPopup(const std::wstring& title, std::span<const tARGV_EX> words)
{
    if (IsAttached())
        AddPopupFromArgs(UWM_DISPLAY_ADD_POPUP, &title, words);
}

void CShellDisplay::AddPopupFromTable(const std::wstring& title, CShellTable& table)
{
    if (IsAttached())
        AddPopupFromTableRows(UWM_DISPLAY_ADD_POPUP, &title, table);
}

void CShellDisplay::DeletePopups()
{
    if (IsAttached())
        SendRequest(UWM_DISPLAY_DELETE_POPUPS);
}

void CShellDisplay::SetPopupItems(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    if (IsAttached())
        SetPopupItemStates(UWM_DISPLAY_SET_POPUP_ITEM, words, options);
}

std::intptr_t CShellDisplay::SetDialogState(int force, int state)
{
    if (!IsAttached())
        return 0;
    Request().Arg(1).SetInt(force);
    Request().Arg(2).SetInt(state);
    return SendRequest(UWM_DISPLAY_SET_DIALOG_STATE);
}

bool CShellDisplay::SetWindowTitle(const std::wstring& title)
{
    return IsAttached() && m_pWnd->SetWindowTitle(title);
}

} // namespace qor
