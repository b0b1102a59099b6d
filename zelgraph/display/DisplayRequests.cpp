// The requests of a display window: one row per request type (DisplayRequestTypes.h says what
// each carries and answers), each handler reading its arguments from the request and writing
// its result; the frame signals after the handler unless the handler signalled first. A
// request without a row is answered "not supported". The dialog's rows work on the display's script
// dialog; copy, print and image export are in DisplayOutput.cpp.
#include <QApplication>

#include <vector>

#include "base/codes/ErrorCode.h"
#include "base/drawing/LogFont.h"
#include "runtime/display/DialogRequests.h"
#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/dialog/edit/SPEdit.h"
#include "zelgraph/dialog/list/SPListCtrl.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/display/SPGraphContainerWnd.h"
#include "zelgraph/display/SPToolBar.h"
#include "zelgraph/window/PictureWait.h"
#include "zelgraph/window/RequestTicket.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

namespace {

// A show command of the window placement.
constexpr int SW_HIDE = 0;
// The one command that OnShow treats differently while the program is in the background.
constexpr int SW_SHOW = 5;
// Control ids of dialog items are the item ids + 1000.
constexpr int kControlIdBase = 1000;

// Converts to the base class that requests carry. The compiler adjusts the address if the base
// does not lie at the start of the object, and null stays null.
CGraphWindow* AsGraphWindow(CSPGraph* graph)
{
    return graph;
}

} // namespace

// Ties each request type to its handler. The Picture mark on copy, print and save is what
// KeepUntilPictureReady looks for; a new request that draws the display needs it too, or it runs
// without waiting for the graphs.
const SRequestRow<CSPDisplayFrame> CSPDisplayFrame::kRequestRows[] = {
    RequestRow<CSPDisplayFrame, SDisplayCreateGraph, &CSPDisplayFrame::OnCreateGraph>(),
    RequestRow<CSPDisplayFrame, SDisplayDeleteGraph, &CSPDisplayFrame::OnDeleteGraph>(),
    RequestRow<CSPDisplayFrame, SDisplayBeginLayout, &CSPDisplayFrame::OnBeginLayout>(),
    RequestRow<CSPDisplayFrame, SDisplayEndLayout, &CSPDisplayFrame::OnEndLayout>(),
    RequestRow<CSPDisplayFrame, SDisplayBeginSettings, &CSPDisplayFrame::OnBeginSettings>(),
    RequestRow<CSPDisplayFrame, SDisplayEndSettings, &CSPDisplayFrame::OnEndSettings>(),
    RequestRow<CSPDisplayFrame, SDisplaySetPlacement, &CSPDisplayFrame::OnSetPlacement>(),
    RequestRow<CSPDisplayFrame, SDisplayShow, &CSPDisplayFrame::OnShow>(),
    RequestRow<CSPDisplayFrame, SDisplaySetShowState, &CSPDisplayFrame::OnSetShowState>(),
    RequestRow<CSPDisplayFrame, SDisplayCenter, &CSPDisplayFrame::OnCenter>(),
    RequestRow<CSPDisplayFrame, SDisplayCopy, &CSPDisplayFrame::OnCopy, ERequestDraws::Picture>(),
    RequestRow<CSPDisplayFrame, SDisplayPrint, &CSPDisplayFrame::OnPrint, ERequestDraws::Picture>(),
    RequestRow<CSPDisplayFrame, SDisplaySaveImage, &CSPDisplayFrame::OnSaveImage, ERequestDraws::Picture>(),
    RequestRow<CSPDisplayFrame, SDisplayGetActiveGraph, &CSPDisplayFrame::OnGetActiveGraph>(),
    RequestRow<CSPDisplayFrame, SDisplaySetActiveGraph, &CSPDisplayFrame::OnSetActiveGraph>(),
    RequestRow<CSPDisplayFrame, SDisplayAddToolBar, &CSPDisplayFrame::OnAddToolBar>(),
    RequestRow<CSPDisplayFrame, SDisplayDeleteToolBar, &CSPDisplayFrame::OnDeleteToolBar>(),
    RequestRow<CSPDisplayFrame, SDisplayHideToolBar, &CSPDisplayFrame::OnHideToolBar>(),
    RequestRow<CSPDisplayFrame, SDisplayShowToolBar, &CSPDisplayFrame::OnShowToolBar>(),
    RequestRow<CSPDisplayFrame, SDisplaySetToolBarButton, &CSPDisplayFrame::OnSetToolBarButton>(),
    RequestRow<CSPDisplayFrame, SDisplayAddPopup, &CSPDisplayFrame::OnAddPopup>(),
    RequestRow<CSPDisplayFrame, SDisplayDeletePopups, &CSPDisplayFrame::OnDeletePopups>(),
    RequestRow<CSPDisplayFrame, SDisplaySetPopupItem, &CSPDisplayFrame::OnSetPopupItem>(),
    RequestRow<CSPDisplayFrame, SDisplaySetDialogState, &CSPDisplayFrame::OnSetDialogState>(),
    RequestRow<CSPDisplayFrame, SDisplaySetDialogFont, &CSPDisplayFrame::OnSetDialogFont>(),
    RequestRow<CSPDisplayFrame, SDisplaySetDialogLayout, &CSPDisplayFrame::OnSetDialogLayout>(),
    RequestRow<CSPDisplayFrame, SDisplayAddDialogPopup, &CSPDisplayFrame::OnAddDialogPopup>(),
    RequestRow<CSPDisplayFrame, SDisplaySetDialogPopupItem, &CSPDisplayFrame::OnSetDialogPopupItem>(),
    RequestRow<CSPDisplayFrame, SDisplayDeleteDialogPopups, &CSPDisplayFrame::OnDeleteDialogPopups>(),
    RequestRow<CSPDisplayFrame, SDisplaySetDialogContextMenu, &CSPDisplayFrame::OnSetDialogContextMenu>(),
    RequestRow<CSPDisplayFrame, SDisplayCreateDialogItem, &CSPDisplayFrame::OnCreateDialogItem>(),
    RequestRow<CSPDisplayFrame, SDisplaySetDialogItems, &CSPDisplayFrame::OnSetDialogItems>(),
    RequestRow<CSPDisplayFrame, SDisplaySetDialogItemBitmap, &CSPDisplayFrame::OnSetDialogItemBitmap>(),
    RequestRow<CSPDisplayFrame, SDisplaySetDialogFocus, &CSPDisplayFrame::OnSetDialogFocus>(),
    RequestRow<CSPDisplayFrame, SDisplayGetDialogFocus, &CSPDisplayFrame::OnGetDialogFocus>(),
    RequestRow<CSPDisplayFrame, SDisplayConnectDialogItem, &CSPDisplayFrame::OnConnectDialogItem>(),
    RequestRow<CSPDisplayFrame, SDisplayStartListEdit, &CSPDisplayFrame::OnStartListEdit>(),
    RequestRow<CSPDisplayFrame, SDisplayEnable, &CSPDisplayFrame::OnEnable>(),
    RequestRow<CSPDisplayFrame, SDisplayEditCommand, &CSPDisplayFrame::OnEditCommand>(),
};

// Keep is asked only for requests marked as drawing a picture; for the others the && ends early
// and the answer is false, so they are not held back.
bool CSPDisplayFrame::KeepUntilPictureReady(Message& message)
{
    return RequestDrawsPicture(kRequestRows, message.message) && m_pictureWait->Keep(message);
}

void CSPDisplayFrame::OnRequest(unsigned message, CRequestTicket& ticket)
{
    // A closing display does no more work: every request is answered with its zero value.
    if (IsClosing()) {
        // Signalled without running a row, so the waiting shell is released and the request's
        // fields stay as they were sent.
        ticket.Signal();
        return;
    }
    RunRequestRow(kRequestRows, *this, message, ticket, "display");
}

// ---- graphs and edits -----------------------------------------------------------------------

void CSPDisplayFrame::OnCreateGraph(SDisplayCreateGraph& r, CRequestTicket&)
{
    // The new graph travels in the result, as the graph window the core holds.
    CSPGraph* graph = CreateGraph(r.cell, r.place, r.flags);
    // Null tells the shell that no graph was made.
    r.result = graph ? AsGraphWindow(graph) : nullptr;
}

void CSPDisplayFrame::OnDeleteGraph(SDisplayDeleteGraph& r, CRequestTicket&)
{
    // The pointer comes from the shell and may name a graph that is no longer here. It is only
    // compared with the layout's own pointers, and is cast and used after a match; an unknown
    // graph is ignored.
    CGraphWindow* window = r.graph;
    // A cell keeps its graph in one of three slots, depending on its kind. Empty slots are null,
    // and the test of window keeps a null request from matching one of them.
    for (const SLayoutCell& cell : m_pLayout->m_cells)
        for (CGraphWindow* graph : { cell.m_pGraph, cell.m_pLeft, cell.m_pRight })
            if (window && graph == window) {
                DeleteGraph(static_cast<CSPGraph*>(window));
                // Leaves both loops at once, because the deletion may change the cells they walk
                // over.
                return;
            }
}

void CSPDisplayFrame::OnBeginLayout(SDisplayBeginLayout& r, CRequestTicket&)
{
    // Opens an edit of the layout that a later SDisplayEndLayout closes, with commit passed on as
    // sent.
    r.result = BeginLayoutEdit();
}

void CSPDisplayFrame::OnEndLayout(SDisplayEndLayout& r, CRequestTicket&)
{
    EndLayoutEdit(r.commit);
}

void CSPDisplayFrame::OnBeginSettings(SDisplayBeginSettings& r, CRequestTicket&)
{
    // Works like the layout pair: SDisplayEndSettings closes what this opens.
    r.result = BeginSettingsEdit();
}

void CSPDisplayFrame::OnEndSettings(SDisplayEndSettings& r, CRequestTicket&)
{
    EndSettingsEdit(r.commit);
}

// ---- window state ---------------------------------------------------------------------------

void CSPDisplayFrame::OnSetPlacement(SDisplaySetPlacement& r, CRequestTicket&)
{
    // A full-screen display keeps its place; the request is still answered.
    if (m_pLayout->m_bFullScreen && GetFrameKind() == DISPLAYFRAME_NORMAL)
        return;
    // Also reached by a full-screen layout whose frame is of another kind than
    // DISPLAYFRAME_NORMAL.
    SetPlacement(r.placement);
}

void CSPDisplayFrame::OnShow(SDisplayShow& r, CRequestTicket&)
{
    // Set before the window is shown, so it does not appear in the wrong state first.
    setEnabled(r.enable != 0);
    // The foreground belongs to this program when one of its windows is active.
    const bool ours = QApplication::activeWindow() != nullptr;
    // Raising needs both the request's wish, exactly 1, and an active window of this program;
    // otherwise the display leaves the foreground to others.
    if (r.foreground == 1 && ours) {
        raise();
        activateWindow();
    }
    const int command = r.command;
    if (command == SW_SHOW && !ours) {
        // The attribute is set for this one show only. Left on, it would keep later shows from
        // activating the window as well.
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    } else {
        // Command 5 comes here only while a window of the program is active; every other command
        // comes here in either case.
        ShowWithCommand(command == SW_HIDE ? SW_HIDE : command);
    }
    // Done before the handler returns, and so before the frame signals: the shell goes on with the
    // snapshot already renewed.
    RefreshSnapshot();
}

void CSPDisplayFrame::OnSetShowState(SDisplaySetShowState& r, CRequestTicket&)
{
    // Passes the command on as it is, without the foreground and activation rules of OnShow.
    ShowWithCommand(r.command);
    RefreshSnapshot();
}

void CSPDisplayFrame::OnCenter(SDisplayCenter&, CRequestTicket&)
{
    Center();
}

void CSPDisplayFrame::OnGetActiveGraph(SDisplayGetActiveGraph& r, CRequestTicket&)
{
    // Without graph cells GetActiveGraph is not asked and the answer is null.
    CSPGraph* graph = HasGraphCells() ? GetActiveGraph() : nullptr;
    r.result = graph ? AsGraphWindow(graph) : nullptr;
}

void CSPDisplayFrame::OnSetActiveGraph(SDisplaySetActiveGraph& r, CRequestTicket&)
{
    // The same check as in OnDeleteGraph: a graph that is not in this layout, or null, changes
    // nothing.
    CGraphWindow* window = r.graph;
    for (const SLayoutCell& cell : m_pLayout->m_cells)
        for (CGraphWindow* graph : { cell.m_pGraph, cell.m_pLeft, cell.m_pRight })
            if (window && graph == window) {
                ActivateGraph(static_cast<CSPGraph*>(window));
                // The graph is made active first, so that the focus moves with the new choice
                // already in place.
                FocusGraphs();
                RefreshSnapshot();
                return;
            }
}

// ---- tool bars and menus --------------------------------------------------------------------

void CSPDisplayFrame::OnAddToolBar(SDisplayAddToolBar& r, CRequestTicket&)
{
    // AddToolBar takes a count and a pointer to int, so the commands are copied into one writable
    // block that lives until the call returns. No commands give a count of 0.
    std::vector<int> commands(r.commands.begin(), r.commands.end());
    AddToolBar(r.id, r.title, static_cast<int>(commands.size()), 0, commands.data());
}

void CSPDisplayFrame::OnDeleteToolBar(SDisplayDeleteToolBar& r, CRequestTicket&)
{
    // An unknown id is passed over and the request is still answered; hiding and showing a bar
    // work the same way.
    if (CSPToolBar* bar = FindToolBar(r.id))
        DeleteToolBar(*bar);
}

void CSPDisplayFrame::OnHideToolBar(SDisplayHideToolBar& r, CRequestTicket&)
{
    if (CSPToolBar* bar = FindToolBar(r.id))
        HideToolBar(*bar);
}

void CSPDisplayFrame::OnShowToolBar(SDisplayShowToolBar& r, CRequestTicket&)
{
    if (CSPToolBar* bar = FindToolBar(r.id))
        ShowToolBar(*bar);
}

void CSPDisplayFrame::OnSetToolBarButton(SDisplaySetToolBarButton& r, CRequestTicket&)
{
    // The answer is handed back as it comes, unlike OnSetPopupItem, which turns its answer into 1
    // or 0.
    r.result = SetToolBarButtonState(r.command, r.enable, r.check, r.checkStyle);
}

void CSPDisplayFrame::OnAddPopup(SDisplayAddPopup& r, CRequestTicket&)
{
    // Title and items are optional pointers; a missing one becomes an empty text or an empty list.
    AddPopup(r.items ? *r.items : std::vector<std::wstring>(), r.title ? *r.title : std::wstring());
}

void CSPDisplayFrame::OnDeletePopups(SDisplayDeletePopups&, CRequestTicket&)
{
    DeletePopups();
}

void CSPDisplayFrame::OnSetPopupItem(SDisplaySetPopupItem& r, CRequestTicket&)
{
    r.result = SetPopupItemState(r.item, r.enable, r.check) ? 1 : 0;
}

// ---- the script dialog ----------------------------------------------------------------------

void CSPDisplayFrame::OnSetDialogState(SDisplaySetDialogState& r, CRequestTicket&)
{
    // With force the dialog is shown if need be and the state applied. Without force the state is
    // applied only while the dialog is not shown: a request with force 0 on a shown dialog just
    // renews the snapshot.
    const bool force = r.force != 0;
    const int state = r.state;
    if (force) {
        // Shown before the state is set, so that the requested state has the last word.
        if (!m_bDialogShown)
            ShowDialog();
        SetDialogState(state);
    } else if (!m_bDialogShown) {
        SetDialogState(state);
    }
    RefreshSnapshot();
}

void CSPDisplayFrame::OnSetDialogFont(SDisplaySetDialogFont& r, CRequestTicket&)
{
    if (!r.font)
        return;
    const LogFont copy = *r.font;
    // A negative id means the dialog itself, any other id one item: id 7 is control 1007.
    if (r.id < 0)
        m_pDialog->SetDialogFont(copy);
    else
        m_pDialog->SetItemFont(r.id + kControlIdBase, copy);
}

void CSPDisplayFrame::OnSetDialogLayout(SDisplaySetDialogLayout& r, CRequestTicket&)
{
    m_pDialog->SetLayout(r.left, r.top, r.right, r.bottom);
}

void CSPDisplayFrame::OnAddDialogPopup(SDisplayAddDialogPopup& r, CRequestTicket&)
{
    m_pDialog->AddPopup(r.name ? *r.name : std::wstring(), r.items ? *r.items : std::vector<std::wstring>());
}

void CSPDisplayFrame::OnSetDialogPopupItem(SDisplaySetDialogPopupItem& r, CRequestTicket&)
{
    m_pDialog->SetPopupItemState(r.item, r.enable, r.check);
}

void CSPDisplayFrame::OnDeleteDialogPopups(SDisplayDeleteDialogPopups&, CRequestTicket& ticket)
{
    // The request has no answer, so the shell need not wait for the popups to go.
    ticket.Signal();
    m_pDialog->DeletePopups();
}

void CSPDisplayFrame::OnSetDialogContextMenu(SDisplaySetDialogContextMenu& r, CRequestTicket& ticket)
{
    // -1 stands for no popup: it is what a missing name gives. An index from the request is passed
    // on unchanged.
    int index = -1;
    if (r.byName)
        // The name is the shell's: looked up before the shell goes on.
        index = r.name ? m_pDialog->FindPopup(*r.name) : -1;
    else
        index = r.index;
    // Signalled before the menu opens, so the shell is not kept waiting while the menu is up. From
    // here on only the local index is used, not r.
    ticket.Signal();
    m_pDialog->ShowContextMenu(index);
}

void CSPDisplayFrame::OnCreateDialogItem(SDisplayCreateDialogItem& r, CRequestTicket&)
{
    // 0 means made; 1 means that the description was missing or CreateItem refused it. The &&
    // binds tighter than the ?:, so both tests decide.
    r.result = r.info && m_pDialog->CreateItem(*r.info) ? 0 : 1;
    RefreshSnapshot();
}

void CSPDisplayFrame::OnSetDialogItems(SDisplaySetDialogItems& r, CRequestTicket&)
{
    r.result = ApplyDialogItems(*m_pDialog, r);
}

void CSPDisplayFrame::OnSetDialogItemBitmap(SDisplaySetDialogItemBitmap& r, CRequestTicket&)
{
    const int controlId = r.id + kControlIdBase;
    if (r.byName) {
        // By name without a file nothing changes, and the item keeps its bitmap.
        if (r.file)
            m_pDialog->SetItemBitmapByName(controlId, *r.file, r.tip);
    } else {
        m_pDialog->SetItemBitmap(controlId, r.artwork, r.tip);
    }
}

void CSPDisplayFrame::OnSetDialogFocus(SDisplaySetDialogFocus& r, CRequestTicket& ticket)
{
    // Read before the signal, after which r belongs to the shell again.
    const int id = r.id;
    ticket.Signal();
    // A negative id becomes 0, which is no item's control id, since those begin at 1000; id 0
    // gives 1000 and id 4 gives 1004.
    m_pDialog->SetFocusItem(id < 0 ? 0 : id + kControlIdBase);
    SetDialogFocused(true);
}

void CSPDisplayFrame::OnGetDialogFocus(SDisplayGetDialogFocus& r, CRequestTicket&)
{
    // The control id of the display's focus widget less 1000, as a 16-bit value; -1 when no
    // widget of the display had the focus.
    int answer = -1;
    if (QWidget* focus = GetLastFocus()) {
        // A control of the dialog (or a widget inside one), else a widget that names its id.
        CSPCtrl* ctrl = m_pDialog->FindControlOf(focus);
        // A widget without the property yields 0, so the answer is then -1000, which differs from
        // the -1 for no focus at all. Control 1012 answers 12.
        const int controlId = ctrl ? ctrl->GetControlId() : focus->property("qorControlId").toInt();
        // The cast wraps large ids: control 33768 less 1000 is 32768, which becomes -32768.
        answer = static_cast<std::int16_t>(controlId - kControlIdBase);
    }
    r.focus = answer;
}

void CSPDisplayFrame::OnConnectDialogItem(SDisplayConnectDialogItem& r, CRequestTicket&)
{
    r.result = m_pDialog->ConnectItem(r.id + kControlIdBase, r.source, r.flag);
}

void CSPDisplayFrame::OnEditCommand(SDisplayEditCommand& r, CRequestTicket&)
{
    // The checks run from the item to the command: a missing item is reported first, then an item
    // that is no edit, and only then an unknown command.
    CSPCtrl* ctrl = m_pDialog->GetItem(r.id + kControlIdBase);
    if (!ctrl) {
        r.result = kNoSuchControl;
        return;
    }
    auto* edit = dynamic_cast<CSPEdit*>(ctrl);
    if (!edit) {
        r.result = kNotForThisControl;
        return;
    }
    switch (r.command) {
    case 1:
        // 0 is success; a limit that the edit refuses gives the error code.
        r.result = edit->SetOutputLineLimit(r.argument) ? 0 : kBadOutputLineLimit;
        return;
    default:
        r.result = kUnknownFunctionCode;
        return;
    }
}

// A script opens the editor of a table list's cell: 187 without such an item, 382 for an item
// that is no table list, 186 while an editor is open (unless forced), else the list's answer.
void CSPDisplayFrame::OnStartListEdit(SDisplayStartListEdit& r, CRequestTicket&)
{
    // A display without a dialog is answered like one without the item.
    CSPCtrl* control = m_pDialog ? m_pDialog->GetItem(r.id + kDialogItemControlBase) : nullptr;
    if (!control) {
        r.result = kNoSuchControl;
        return;
    }
    // dynamic_cast gives null for a control of another class, which separates a wrong kind of item
    // from a missing one.
    auto* list = dynamic_cast<CSPListCtrl*>(control);
    if (!list) {
        r.result = kNotForThisControl;
        return;
    }
    // With force set an open editor is no obstacle here, and StartEdit is called while it is still
    // open.
    if (list->IsEditing() && r.force == 0) {
        r.result = kTableAlreadyEditing;
        return;
    }
    r.result = list->StartEdit(r.column, r.row);
}

void CSPDisplayFrame::OnEnable(SDisplayEnable&, CRequestTicket&)
{
    // Carries no choice: it only enables. A display is disabled through OnShow with enable 0.
    setEnabled(true);
    RefreshSnapshot();
}

} // namespace qor
