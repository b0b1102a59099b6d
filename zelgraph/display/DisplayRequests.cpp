// The requests of a display window: one row per request number, each handler reading its
// arguments from the shell's block and writing the result; the frame signals after the
// handler unless the handler signalled first. The rows of a script dialog answer as for a
// display without a dialog, copy, print and image export answer 157 "not (yet) supported".
#include <QApplication>

#include <vector>

#include "base/ErrorCode.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/display/SPGraphContainerWnd.h"
#include "zelgraph/display/SPToolBar.h"
#include "zelgraph/window/RequestTicket.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

namespace {

// A show command of the window placement.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
// Control ids of dialog items are the item ids + 1000.
constexpr int kControlIdBase = 1000;

CGraphWindow* AsGraphWindow(CSPGraph* graph)
{
    return graph;
}

} // namespace

const CSPDisplayFrame::SRequestRow CSPDisplayFrame::kRequestRows[] = {
    { UWM_DISPLAY_CREATE_GRAPH, &CSPDisplayFrame::OnCreateGraph },
    { UWM_DISPLAY_DELETE_GRAPH, &CSPDisplayFrame::OnDeleteGraph },
    { UWM_DISPLAY_BEGIN_LAYOUT, &CSPDisplayFrame::OnBeginLayout },
    { UWM_DISPLAY_END_LAYOUT, &CSPDisplayFrame::OnEndLayout },
    { UWM_DISPLAY_BEGIN_SETTINGS, &CSPDisplayFrame::OnBeginSettings },
    { UWM_DISPLAY_END_SETTINGS, &CSPDisplayFrame::OnEndSettings },
    { UWM_DISPLAY_SET_PLACEMENT, &CSPDisplayFrame::OnSetPlacement },
    { UWM_DISPLAY_SHOW, &CSPDisplayFrame::OnShow },
    { UWM_DISPLAY_SET_SHOW_STATE, &CSPDisplayFrame::OnSetShowState },
    { UWM_DISPLAY_CENTER, &CSPDisplayFrame::OnCenter },
    { UWM_DISPLAY_COPY, &CSPDisplayFrame::OnNotYetSupported },
    { UWM_DISPLAY_PRINT, &CSPDisplayFrame::OnNotYetSupported },
    { UWM_DISPLAY_SAVE_IMAGE, &CSPDisplayFrame::OnNotYetSupported },
    { UWM_DISPLAY_GET_ACTIVE_GRAPH, &CSPDisplayFrame::OnGetActiveGraph },
    { UWM_DISPLAY_SET_ACTIVE_GRAPH, &CSPDisplayFrame::OnSetActiveGraph },
    { UWM_DISPLAY_ADD_TOOLBAR, &CSPDisplayFrame::OnAddToolBar },
    { UWM_DISPLAY_DELETE_TOOLBAR, &CSPDisplayFrame::OnDeleteToolBar },
    { UWM_DISPLAY_HIDE_TOOLBAR, &CSPDisplayFrame::OnHideToolBar },
    { UWM_DISPLAY_SHOW_TOOLBAR, &CSPDisplayFrame::OnShowToolBar },
    { UWM_DISPLAY_SET_TOOLBAR_BUTTON, &CSPDisplayFrame::OnSetToolBarButton },
    { UWM_DISPLAY_ADD_POPUP, &CSPDisplayFrame::OnAddPopup },
    { UWM_DISPLAY_DELETE_POPUPS, &CSPDisplayFrame::OnDeletePopups },
    { UWM_DISPLAY_SET_POPUP_ITEM, &CSPDisplayFrame::OnSetPopupItem },
    { UWM_DISPLAY_SET_DIALOG_STATE, &CSPDisplayFrame::OnSetDialogState },
    { UWM_DISPLAY_SET_DIALOG_FONT, &CSPDisplayFrame::OnDialogRequest },
    { UWM_DISPLAY_SET_DIALOG_LAYOUT, &CSPDisplayFrame::OnDialogRequest },
    { UWM_DISPLAY_ADD_DIALOG_POPUP, &CSPDisplayFrame::OnDialogRequest },
    { UWM_DISPLAY_SET_DIALOG_POPUP_ITEM, &CSPDisplayFrame::OnDialogRequest },
    { UWM_DISPLAY_DELETE_DIALOG_POPUPS, &CSPDisplayFrame::OnDialogRequestSignalFirst },
    { UWM_DISPLAY_SET_DIALOG_CONTEXT_MENU, &CSPDisplayFrame::OnDialogRequestSignalFirst },
    { UWM_DISPLAY_CREATE_DIALOG_ITEM, &CSPDisplayFrame::OnCreateDialogItem },
    { UWM_DISPLAY_SET_DIALOG_ITEMS, &CSPDisplayFrame::OnDialogRequest },
    { UWM_DISPLAY_SET_DIALOG_ITEM_BITMAP, &CSPDisplayFrame::OnDialogRequest },
    { UWM_DISPLAY_SET_DIALOG_FOCUS, &CSPDisplayFrame::OnSetDialogFocus },
    { UWM_DISPLAY_GET_DIALOG_FOCUS, &CSPDisplayFrame::OnGetDialogFocus },
    { UWM_DISPLAY_CONNECT_DIALOG_ITEM, &CSPDisplayFrame::OnConnectDialogItem },
    { UWM_DISPLAY_START_LIST_EDIT, &CSPDisplayFrame::OnNoSuchControl },
    { UWM_DISPLAY_ENABLE, &CSPDisplayFrame::OnEnable },
    { UWM_DISPLAY_EDIT_COMMAND, &CSPDisplayFrame::OnNoSuchControl },
    { 0, nullptr },
};

// ---- graphs and edits -----------------------------------------------------------------------

void CSPDisplayFrame::OnCreateGraph(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    // The new graph travels in the result, as the graph window the core holds.
    CSPGraph* graph = CreateGraph(r.Arg(1).Int(), r.Arg(2).Int(), r.Arg(3).Int());
    ticket.Result() = reinterpret_cast<std::intptr_t>(graph ? AsGraphWindow(graph) : nullptr);
}

void CSPDisplayFrame::OnDeleteGraph(CRequestTicket& ticket)
{
    auto* window = ticket.Request().Arg(1).Pointer<CGraphWindow>();
    for (const SLayoutCell& cell : m_pLayout->m_cells)
        for (CGraphWindow* graph : { cell.m_pGraph, cell.m_pLeft, cell.m_pRight })
            if (window && graph == window) {
                DeleteGraph(static_cast<CSPGraph*>(window));
                return;
            }
}

void CSPDisplayFrame::OnBeginLayout(CRequestTicket& ticket)
{
    ticket.Result() = reinterpret_cast<std::intptr_t>(BeginLayoutEdit());
}

void CSPDisplayFrame::OnEndLayout(CRequestTicket& ticket)
{
    EndLayoutEdit(ticket.Request().Arg(1).i != 0);
}

void CSPDisplayFrame::OnBeginSettings(CRequestTicket& ticket)
{
    ticket.Result() = reinterpret_cast<std::intptr_t>(BeginSettingsEdit());
}

void CSPDisplayFrame::OnEndSettings(CRequestTicket& ticket)
{
    EndSettingsEdit(ticket.Request().Arg(1).i != 0);
}

// ---- window state ---------------------------------------------------------------------------

void CSPDisplayFrame::OnSetPlacement(CRequestTicket& ticket)
{
    // A full-screen display keeps its place; the request is still answered.
    if (m_pLayout->m_bFullScreen && GetFrameKind() == DISPLAYFRAME_NORMAL)
        return;
    const SGuiRequest& r = ticket.Request();
    SetPlacement(SDisplayPlacement { r.Arg(1).Int(), r.Arg(2).Int(), r.Arg(3).Int(), r.Arg(4).Int() });
}

void CSPDisplayFrame::OnShow(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    setEnabled(r.Arg(2).i != 0);
    // The foreground belongs to this program when one of its windows is active.
    const bool ours = QApplication::activeWindow() != nullptr;
    if (r.Arg(3).i == 1 && ours) {
        raise();
        activateWindow();
    }
    const int command = r.Arg(1).Int();
    if (command == SW_SHOW && !ours) {
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    } else {
        ShowWithCommand(command == SW_HIDE ? SW_HIDE : command);
    }
    RefreshSnapshot();
}

void CSPDisplayFrame::OnSetShowState(CRequestTicket& ticket)
{
    ShowWithCommand(ticket.Request().Arg(1).Int());
    RefreshSnapshot();
}

void CSPDisplayFrame::OnCenter(CRequestTicket&)
{
    Center();
}

void CSPDisplayFrame::OnNotYetSupported(CRequestTicket& ticket)
{
    ticket.Result() = static_cast<std::intptr_t>(kNotSupported);
}

void CSPDisplayFrame::OnGetActiveGraph(CRequestTicket& ticket)
{
    CSPGraph* graph = HasGraphCells() ? GetActiveGraph() : nullptr;
    ticket.Result() = reinterpret_cast<std::intptr_t>(graph ? AsGraphWindow(graph) : nullptr);
}

void CSPDisplayFrame::OnSetActiveGraph(CRequestTicket& ticket)
{
    auto* window = ticket.Request().Arg(1).Pointer<CGraphWindow>();
    for (const SLayoutCell& cell : m_pLayout->m_cells)
        for (CGraphWindow* graph : { cell.m_pGraph, cell.m_pLeft, cell.m_pRight })
            if (window && graph == window) {
                ActivateGraph(static_cast<CSPGraph*>(window));
                FocusGraphs();
                RefreshSnapshot();
                return;
            }
}

// ---- tool bars and menus --------------------------------------------------------------------

void CSPDisplayFrame::OnAddToolBar(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    const auto* info = r.Arg(1).Pointer<SToolBarInfo>();
    if (!info)
        return;
    const SToolBarInfo copy = *info;
    const int* ids = r.Arg(2).Pointer<int>();
    std::vector<int> commands;
    if (ids && copy.count > 0)
        commands.assign(ids, ids + copy.count);
    AddToolBar(copy.id, copy.title, static_cast<int>(commands.size()), copy.reserved, commands.data());
}

void CSPDisplayFrame::OnDeleteToolBar(CRequestTicket& ticket)
{
    if (CSPToolBar* bar = FindToolBar(ticket.Request().Arg(1).Int()))
        DeleteToolBar(*bar);
}

void CSPDisplayFrame::OnHideToolBar(CRequestTicket& ticket)
{
    if (CSPToolBar* bar = FindToolBar(ticket.Request().Arg(1).Int()))
        HideToolBar(*bar);
}

void CSPDisplayFrame::OnShowToolBar(CRequestTicket& ticket)
{
    if (CSPToolBar* bar = FindToolBar(ticket.Request().Arg(1).Int()))
        ShowToolBar(*bar);
}

void CSPDisplayFrame::OnSetToolBarButton(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    ticket.Result() = SetToolBarButtonState(r.Arg(1).Int(), r.Arg(2).Int(), r.Arg(3).Int(), r.Arg(4).Int());
}

void CSPDisplayFrame::OnAddPopup(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    const auto* items = r.Arg(1).Pointer<std::vector<std::wstring>>();
    const auto* title = r.Arg(2).Pointer<std::wstring>();
    AddPopup(items ? *items : std::vector<std::wstring>(), title ? *title : std::wstring());
}

void CSPDisplayFrame::OnDeletePopups(CRequestTicket&)
{
    DeletePopups();
}

void CSPDisplayFrame::OnSetPopupItem(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    ticket.Result() = SetPopupItemState(r.Arg(1).Int(), r.Arg(2).Int(), r.Arg(3).Int()) ? 1 : 0;
}

// ---- the script dialog ----------------------------------------------------------------------

void CSPDisplayFrame::OnSetDialogState(CRequestTicket&)
{
    // Without a dialog there is no state to change.
}

void CSPDisplayFrame::OnDialogRequest(CRequestTicket& ticket)
{
    ticket.Result() = 0;
}

void CSPDisplayFrame::OnDialogRequestSignalFirst(CRequestTicket& ticket)
{
    ticket.Signal();
}

void CSPDisplayFrame::OnCreateDialogItem(CRequestTicket& ticket)
{
    ticket.Result() = 1; // not created
}

void CSPDisplayFrame::OnSetDialogFocus(CRequestTicket& ticket)
{
    ticket.Signal();
}

void CSPDisplayFrame::OnGetDialogFocus(CRequestTicket& ticket)
{
    // The control id of the display's focus widget less 1000, as a 16-bit value; -1 when no
    // widget of the display had the focus.
    QWidget* focus = GetLastFocus();
    std::int64_t answer = -1;
    if (focus) {
        const int controlId = focus->property("qorControlId").toInt();
        answer = static_cast<std::int16_t>(controlId - kControlIdBase);
    }
    ticket.Request().Arg(1).SetInt(answer);
    ticket.Result() = 0;
}

void CSPDisplayFrame::OnConnectDialogItem(CRequestTicket& ticket)
{
    ticket.Result() = 1; // no such item
}

void CSPDisplayFrame::OnNoSuchControl(CRequestTicket& ticket)
{
    ticket.Result() = static_cast<std::intptr_t>(kNoSuchControl);
}

void CSPDisplayFrame::OnEnable(CRequestTicket&)
{
    setEnabled(true);
    RefreshSnapshot();
}

} // namespace qor
