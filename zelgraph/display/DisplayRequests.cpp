// The requests of a display window: one row per request number, each handler reading its
// arguments from the shell's block and writing the result; the frame signals after the
// handler unless the handler signalled first. The dialog's rows work on the display's script
// dialog; copy, print and image export are in DisplayOutput.cpp.
#include <QApplication>

#include <vector>

#include "base/ErrorCode.h"
#include "base/LogFont.h"
#include "runtime/display/DialogRequests.h"
#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/dialog/edit/SPEdit.h"
#include "zelgraph/dialog/list/SPListCtrl.h"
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
    { UWM_DISPLAY_COPY, &CSPDisplayFrame::OnCopy },
    { UWM_DISPLAY_PRINT, &CSPDisplayFrame::OnPrint },
    { UWM_DISPLAY_SAVE_IMAGE, &CSPDisplayFrame::OnSaveImage },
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
    { UWM_DISPLAY_SET_DIALOG_FONT, &CSPDisplayFrame::OnSetDialogFont },
    { UWM_DISPLAY_SET_DIALOG_LAYOUT, &CSPDisplayFrame::OnSetDialogLayout },
    { UWM_DISPLAY_ADD_DIALOG_POPUP, &CSPDisplayFrame::OnAddDialogPopup },
    { UWM_DISPLAY_SET_DIALOG_POPUP_ITEM, &CSPDisplayFrame::OnSetDialogPopupItem },
    { UWM_DISPLAY_DELETE_DIALOG_POPUPS, &CSPDisplayFrame::OnDeleteDialogPopups },
    { UWM_DISPLAY_SET_DIALOG_CONTEXT_MENU, &CSPDisplayFrame::OnSetDialogContextMenu },
    { UWM_DISPLAY_CREATE_DIALOG_ITEM, &CSPDisplayFrame::OnCreateDialogItem },
    { UWM_DISPLAY_SET_DIALOG_ITEMS, &CSPDisplayFrame::OnSetDialogItems },
    { UWM_DISPLAY_SET_DIALOG_ITEM_BITMAP, &CSPDisplayFrame::OnSetDialogItemBitmap },
    { UWM_DISPLAY_SET_DIALOG_FOCUS, &CSPDisplayFrame::OnSetDialogFocus },
    { UWM_DISPLAY_GET_DIALOG_FOCUS, &CSPDisplayFrame::OnGetDialogFocus },
    { UWM_DISPLAY_CONNECT_DIALOG_ITEM, &CSPDisplayFrame::OnConnectDialogItem },
    { UWM_DISPLAY_START_LIST_EDIT, &CSPDisplayFrame::OnStartListEdit },
    { UWM_DISPLAY_ENABLE, &CSPDisplayFrame::OnEnable },
    { UWM_DISPLAY_EDIT_COMMAND, &CSPDisplayFrame::OnEditCommand },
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

void CSPDisplayFrame::OnSetDialogState(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    const bool force = r.Arg(1).i != 0;
    const int state = r.Arg(2).Int();
    if (force) {
        if (!m_bDialogShown)
            ShowDialog();
        SetDialogState(state);
    } else if (!m_bDialogShown) {
        SetDialogState(state);
    }
    RefreshSnapshot();
}

void CSPDisplayFrame::OnSetDialogFont(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    const auto* font = r.Arg(2).Pointer<LogFont>();
    if (!font)
        return;
    const LogFont copy = *font;
    const int id = r.Arg(1).Int();
    if (id < 0)
        m_pDialog->SetDialogFont(copy);
    else
        m_pDialog->SetItemFont(id + kControlIdBase, copy);
    ticket.Result() = 0;
}

void CSPDisplayFrame::OnSetDialogLayout(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    m_pDialog->SetLayout(r.Arg(1).d, r.Arg(2).d, r.Arg(3).d, r.Arg(4).d);
    ticket.Result() = 0;
}

void CSPDisplayFrame::OnAddDialogPopup(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    const auto* texts = r.Arg(1).Pointer<std::vector<std::wstring>>();
    const auto* name = r.Arg(2).Pointer<std::wstring>();
    m_pDialog->AddPopup(name ? *name : std::wstring(), texts ? *texts : std::vector<std::wstring>());
    ticket.Result() = 0;
}

void CSPDisplayFrame::OnSetDialogPopupItem(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    m_pDialog->SetPopupItemState(r.Arg(1).Int(), r.Arg(2).Int(), r.Arg(3).Int());
    ticket.Result() = 0;
}

void CSPDisplayFrame::OnDeleteDialogPopups(CRequestTicket& ticket)
{
    ticket.Result() = 0;
    ticket.Signal();
    m_pDialog->DeletePopups();
}

void CSPDisplayFrame::OnSetDialogContextMenu(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    int index = -1;
    if (r.Arg(1).i != 0) {
        // The name is the shell's: looked up before the shell goes on.
        const auto* name = r.Arg(2).Pointer<std::wstring>();
        index = name ? m_pDialog->FindPopup(*name) : -1;
    } else {
        index = r.Arg(2).Int();
    }
    ticket.Result() = 0;
    ticket.Signal();
    m_pDialog->ShowContextMenu(index);
}

void CSPDisplayFrame::OnCreateDialogItem(CRequestTicket& ticket)
{
    const auto* info = ticket.Request().Arg(1).Pointer<SDialogItemInfo>();
    ticket.Result() = info && m_pDialog->CreateItem(*info) ? 0 : 1;
    RefreshSnapshot();
}

void CSPDisplayFrame::OnSetDialogItems(CRequestTicket& ticket)
{
    ticket.Result() = ApplyDialogItems(*m_pDialog, ticket.Request());
}

void CSPDisplayFrame::OnSetDialogItemBitmap(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    const int controlId = r.Arg(1).Int() + kControlIdBase;
    const auto* tip = r.Arg(4).Pointer<std::wstring>();
    if (r.Arg(2).i != 0) {
        if (const auto* file = r.Arg(3).Pointer<std::wstring>())
            m_pDialog->SetItemBitmapByName(controlId, *file, tip);
    } else {
        m_pDialog->SetItemBitmap(controlId, r.Arg(3).Int(), tip);
    }
    ticket.Result() = 0;
}

void CSPDisplayFrame::OnSetDialogFocus(CRequestTicket& ticket)
{
    const int id = ticket.Request().Arg(1).Int();
    ticket.Result() = 0;
    ticket.Signal();
    m_pDialog->SetFocusItem(id < 0 ? 0 : id + kControlIdBase);
    SetDialogFocused(true);
}

void CSPDisplayFrame::OnGetDialogFocus(CRequestTicket& ticket)
{
    // The control id of the display's focus widget less 1000, as a 16-bit value; -1 when no
    // widget of the display had the focus.
    std::int64_t answer = -1;
    if (QWidget* focus = GetLastFocus()) {
        // A control of the dialog (or a widget inside one), else a widget that names its id.
        CSPCtrl* ctrl = m_pDialog->FindControlOf(focus);
        const int controlId = ctrl ? ctrl->GetControlId() : focus->property("qorControlId").toInt();
        answer = static_cast<std::int16_t>(controlId - kControlIdBase);
    }
    ticket.Request().Arg(1).SetInt(answer);
    ticket.Result() = 0;
}

void CSPDisplayFrame::OnConnectDialogItem(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    ticket.Result()
        = m_pDialog->ConnectItem(r.Arg(1).Int() + kControlIdBase, r.Arg(2).Pointer<CSPOut>(), r.Arg(3).Int());
}

void CSPDisplayFrame::OnEditCommand(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    CSPCtrl* ctrl = m_pDialog->GetItem(static_cast<int>(r.Arg(1).Int()) + kControlIdBase);
    if (!ctrl) {
        ticket.Result() = static_cast<std::intptr_t>(kNoSuchControl);
        return;
    }
    auto* edit = dynamic_cast<CSPEdit*>(ctrl);
    if (!edit) {
        ticket.Result() = static_cast<std::intptr_t>(kNotForThisControl);
        return;
    }
    switch (r.Arg(2).Int()) {
    case 1:
        ticket.Result()
            = edit->SetOutputLineLimit(static_cast<int>(r.Arg(3).Int())) ? 0 : kBadOutputLineLimit;
        return;
    default:
        ticket.Result() = static_cast<std::intptr_t>(kUnknownFunctionCode);
        return;
    }
}

void CSPDisplayFrame::OnNoSuchControl(CRequestTicket& ticket)
{
    ticket.Result() = static_cast<std::intptr_t>(kNoSuchControl);
}

// A script opens the editor of a table list's cell: 187 without such an item, 382 for an item
// that is no table list, 186 while an editor is open (unless forced), else the list's answer.
void CSPDisplayFrame::OnStartListEdit(CRequestTicket& ticket)
{
    const SGuiRequest& r = ticket.Request();
    CSPCtrl* control = m_pDialog ? m_pDialog->GetItem(r.Arg(1).Int() + kDialogItemControlBase) : nullptr;
    if (!control) {
        ticket.Result() = static_cast<std::intptr_t>(kNoSuchControl);
        return;
    }
    auto* list = dynamic_cast<CSPListCtrl*>(control);
    if (!list) {
        ticket.Result() = static_cast<std::intptr_t>(kNotForThisControl);
        return;
    }
    if (list->IsEditing() && r.Arg(4).Int() == 0) {
        ticket.Result() = static_cast<std::intptr_t>(kTableAlreadyEditing);
        return;
    }
    ticket.Result() = static_cast<std::intptr_t>(list->StartEdit(r.Arg(3).Int(), r.Arg(2).Int()));
}

void CSPDisplayFrame::OnEnable(CRequestTicket&)
{
    setEnabled(true);
    RefreshSnapshot();
}

} // namespace qor
