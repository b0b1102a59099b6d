/*
 * Runs the top-level window of a display and links it with its script shell. Requests come in as
 * posted window messages with a ticket: event() passes them to OnWindowMessage, which keeps them
 * until the picture is ready or hands them to OnRequest. User input goes the other way, through
 * NotifyShell, as shell messages. m_shellLock guards the shell pointer and m_busyLock the busy
 * counter. Callers outside the GUI thread read the window's state from m_snapshot, so code that
 * changes what it holds has to end in RefreshSnapshot.
 */
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/display/SPGraphContainerWnd.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

#include "base/shell/ShellMessages.h"
#include "base/text/KeyNames.h"
#include "interp/shell/DroppedFiles.h"
#include "interp/shell/Shell.h"
#include "platform/GuiDispatcher.h"
#include "platform/QueueHandOver.h"
#include "platform/UserPrompt.h"
#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/display/DisplayModalScope.h"
#include "zelgraph/display/SPToolBar.h"
#include "zelgraph/window/GOWnd.h"
#include "zelgraph/window/KeyCodes.h"
#include "zelgraph/window/PictureWait.h"
#include "zelgraph/window/RequestTicket.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {

namespace {

constexpr const wchar_t* kNoClassText
    = L"CSPDisplay::Create - No class can be specified - invalid nIcon value.";
constexpr long kCtrlBit = 0x10000;
constexpr long kShiftBit = 0x20000;

// The window flags of a frame kind: 1 a dialog frame with a close button, 2 a dialog frame
// without one, 4 a top-level window without frame, any other a normal window.
Qt::WindowFlags WindowFlagsOf(int flags)
{
    switch (flags & 0xF) {
    case DISPLAYFRAME_DIALOG:
        // Qt::CustomizeWindowHint switches off the default title bar hints, so just the listed
        // ones count; without it the kind below could still show a close button.
        return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint;
    case DISPLAYFRAME_DIALOG_NO_CAPTION:
        return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    case DISPLAYFRAME_POPUP:
        return Qt::Window | Qt::FramelessWindowHint;
    default:
        return Qt::Window;
    }
}

// Frame kinds 0, 4 and 8 hold graphs.
bool HasGraphArea(int flags)
{
    const int kind = flags & 0xF;
    return kind == 0 || kind == 4 || kind == 8;
}

} // namespace

// ---- creation -------------------------------------------------------------------------------

CSPDisplayFrame::CSPDisplayFrame(const SDisplayStartParams& params, CSPDisplayFrame* owner)
    : QMainWindow(nullptr, WindowFlagsOf(params.flags))
    , m_nFlags(params.flags)
    , m_nDialogStyle(params.dialogStyle)
    , m_pLayout(std::make_unique<SDisplayLayout>())
    , m_pSettings(std::make_unique<SDisplaySettings>())
{
    // The first callback answers true for a closing frame without calling PrepareOutput. The
    // second gives a kept request to OnRequest, where OnWindowMessage sends those that need not
    // wait.
    m_pictureWait = std::make_unique<CPictureWait>(
        *this, [this] { return IsClosing() || PrepareOutput(); },
        [this](Message& message) {
            if (CRequestTicket* ticket = CRequestTicket::Of(message))
                OnRequest(message.message, *ticket);
        });
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QString::fromStdWString(L"display_" + params.name));
    m_pLayout->m_nReserved = 5;
    // Bits 4 to 6 of the dialog style carry the alignment: a style of 0x1A3 gives 0x20.
    m_pLayout->m_nDialogAlign = params.dialogStyle & 0x70;

    // A negative displayKind matches no display, not even one started with the same negative kind.
    // With several matches the last one wins, as the loop does not stop.
    for (const GraphWindowClass& windowClass : RegisterGraphWindowClasses())
        if (windowClass.displayKind >= 0 && windowClass.displayKind == params.kind)
            m_strClass = windowClass.name;
    // Without a class the constructor stops early: no container, no dialog, no message
    // registration, and m_bCreated is not set. That is one reason why m_pContainer and m_pDialog
    // are tested before use elsewhere.
    if (m_strClass.empty()) {
        CDisplayModalScope modal(this);
        AskUser(kNoClassText, L"", PromptButtons::Ok);
        return;
    }
    setWindowIcon(DisplayClassIcon(params.kind));
    SetTitle(params.title);
    if (HasGraphArea(params.flags)) {
        m_pContainer = new CSPGraphContainerWnd(this);
        setCentralWidget(m_pContainer);
    }
    // A display accepts dropped files when it was given any flag.
    setAcceptDrops(params.flags != 0);
    if (owner) {
        m_owner = owner;
        // winId() forces the native windows into being; before that windowHandle() may be null and
        // there would be nothing to set the transient parent on.
        winId();
        owner->winId();
        windowHandle()->setTransientParent(owner->windowHandle());
        if (params.modal) {
            m_bModal = true;
            // ReleaseOwner undoes this; until then the owner takes no input.
            owner->setEnabled(false);
        }
    }
    m_pDialog = std::make_unique<CScriptDialog>(*this);
    m_rcDialog = QRect(0, 0, 200, 200);
    // Registration comes after the container, owner and dialog are set up, so that a posted
    // message does not meet a half-built frame.
    RegisterMessageWindow(this);
    m_bCreated = true;
    if (params.flags & DISPLAYFLAG_JOYSTICK)
        StartJoystick();
    RefreshSnapshot();
}

CSPDisplayFrame::~CSPDisplayFrame()
{
    // No post reaches the window from here on; what is queued or held is answered with 0.
    UnregisterMessageWindow(this);
    {
        // Taking the lock waits for a NotifyShell or variable access still in progress; later ones
        // find no shell and fail.
        CriticalSectionLock hold(m_shellLock);
        m_pShell = nullptr;
    }
    m_snapshot.Update([](SDisplaySnapshot& s) {
        s.hasWindow = false;
        s.windowState = WINDOWSTATE_NOWINDOW;
    });
    StopJoystick();
    // The dialog's window and controls go before the frame's other children.
    m_pDialog.reset();
    ReleaseOwner();
    LeaveFullScreen();
    m_held.clear();
    // The list is emptied before the bars are deleted, so code that runs meanwhile and walks
    // m_toolBars meets no dead bar.
    for (CSPToolBar* bar : std::exchange(m_toolBars, {}))
        delete bar;
    if (m_pContainer) {
        // The graphs drop their display pointer before the container goes. The container is
        // deleted here because QWidget's destructor would do it only after the frame's own
        // members, the layout among them, are gone.
        for (const SLayoutCell& cell : m_pLayout->m_cells)
            for (CGraphWindow* graph : { cell.m_pGraph, cell.m_pLeft, cell.m_pRight })
                if (graph)
                    static_cast<CSPGraph*>(graph)->SetDisplay(nullptr);
        delete std::exchange(m_pContainer, nullptr);
    }
}

CSPDisplayFrame* CSPDisplayFrame::Of(const QObject* object)
{
    // The search starts at the object itself and climbs the parents, so the nearest enclosing
    // frame wins; a null object gives nullptr.
    for (const QObject* o = object; o; o = o->parent())
        if (auto* frame = dynamic_cast<const CSPDisplayFrame*>(o))
            return const_cast<CSPDisplayFrame*>(frame);
    return nullptr;
}

void CSPDisplayFrame::SetTitle(const std::wstring& title)
{
    // A frame without caption gets an empty title whatever was asked for, and the snapshot then
    // carries the empty one.
    setWindowTitle(
        GetFrameKind() == DISPLAYFRAME_DIALOG_NO_CAPTION ? QString() : QString::fromStdWString(title));
    RefreshSnapshot();
}

void CSPDisplayFrame::ReleaseOwner()
{
    if (!m_bModal)
        return;
    // Clearing the flag first makes a second call do nothing, such as the destructor's after an
    // earlier release.
    m_bModal = false;
    setEnabled(false);
    if (!m_owner)
        return;
    m_owner->setEnabled(true);
    m_owner->raise();
    m_owner->RefreshSnapshot();
}

// ---- what shells call -----------------------------------------------------------------------

void CSPDisplayFrame::SetShell(CShell* shell)
{
    CriticalSectionLock hold(m_shellLock);
    m_pShell = shell;
}

void CSPDisplayFrame::OnShellDeath(CShell* shell)
{
    CriticalSectionLock hold(m_shellLock);
    // The comparison matters when the display has moved to another shell: the death of the former
    // one must not cut off the present one.
    if (m_pShell == shell)
        m_pShell = nullptr;
}

int CSPDisplayFrame::GetWindowState() const
{
    // Read from the snapshot and not from the widget, so the value is as old as the last
    // RefreshSnapshot.
    return m_snapshot.Read().windowState;
}

bool CSPDisplayFrame::PostRequest(unsigned message, SGuiRequest& request)
{
    // A failed post leaves the ticket with the message, which answers 0 as it goes. The
    // ticket is the request's only carrier.
    Message msg { message, 0, 0, std::make_unique<CRequestTicket>(&request) };
    return PostWindowMessage(this, std::move(msg));
}

bool CSPDisplayFrame::RequestShow(int windowState, bool foreground)
{
    if (windowState < WINDOWSTATE_NOWINDOW || windowState > WINDOWSTATE_ENABLED)
        return false;
    // WINDOWSTATE_HIDDEN gives 0 and 1, WINDOWSTATE_ENABLED gives 5 and 1, and a state between
    // these two gives 5 and 0. The first numbers equal SW_HIDE and SW_SHOW of ShowWithCommand.
    SDisplayShow show { windowState <= WINDOWSTATE_HIDDEN ? 0 : 5,
        windowState == WINDOWSTATE_HIDDEN || windowState == WINDOWSTATE_ENABLED ? 1 : 0, foreground ? 1 : 0 };
    SGuiRequest request;
    request.Carry(show);
    // Reset must come before the post: the answer may arrive at once, and a later reset would wipe
    // it out and leave Wait hanging.
    request.m_event.Reset();
    if (!PostRequest(SDisplayShow::kId, request))
        return false;
    // The request lives on this stack and the ticket points to it, so the function must not return
    // before the answer. True means that the request was answered, not that the window changed.
    request.m_event.Wait();
    return true;
}

bool CSPDisplayFrame::SetWindowTitle(std::wstring title)
{
    GuiDispatcher* gui = GuiDispatcher::Instance();
    if (!gui)
        return false;
    bool set = false;
    // title and set are captured by reference, which relies on Invoke not returning before the
    // call has run.
    gui->Invoke([this, &title, &set] {
        // The window may have gone while the call was queued.
        if (IsMessageWindow(this)) {
            SetTitle(title);
            set = true;
        }
    });
    return set;
}

int CSPDisplayFrame::NotifyShell(
    const void* sender, unsigned eventId, long value, std::unique_ptr<std::wstring> text)
{
    // The lock is held until the message is posted, so OnShellDeath has to wait and the shell
    // cannot go in between. A result of 0 also stands for no shell; OnCloseRequest builds on that.
    CriticalSectionLock hold(m_shellLock);
    if (!m_pShell)
        return 0;
    Message msg { eventId, static_cast<WPARAM>(value), reinterpret_cast<LPARAM>(sender), nullptr };
    if (text)
        msg.payload = std::make_unique<PayloadOf<std::wstring>>(std::move(*text));
    return m_pShell->PostShellMessage(std::move(msg));
}

bool CSPDisplayFrame::ReadShellVariable(const std::wstring& name, std::wstring& value)
{
    CriticalSectionLock hold(m_shellLock);
    // False means that there is no shell, which a caller can thus tell from a variable with an
    // empty value.
    if (!m_pShell)
        return false;
    value = m_pShell->GetVariable(name);
    return true;
}

CItemRef CSPDisplayFrame::FindShellItem(const std::wstring& name, int kind) const
{
    CriticalSectionLock hold(m_shellLock);
    return m_pShell ? m_pShell->FindItemShared(name, kind) : CItemRef();
}

int CSPDisplayFrame::WriteShellVariable(const std::wstring& name, const std::wstring& value)
{
    CriticalSectionLock hold(m_shellLock);
    if (!m_pShell)
        return 0;
    m_pShell->SetVariable(name, value);
    return 0;
}

CSPDialog* CSPDisplayFrame::GetDialog() const
{
    return m_pDialog.get();
}

std::wstring CSPDisplayFrame::FormatPrintTitle() const
{
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return windowTitle().toStdWString() + L" printed " + time.toStdWString();
}

long CSPDisplayFrame::SendDisplayMessage(unsigned message, std::uintptr_t, std::intptr_t lParam)
{
    if (!m_pContainer)
        return 0;
    const long result = m_pContainer->HandleGraphMessage(message, lParam);
    // The container may have deactivated panes of other graphs, so the active graph and panes in
    // the snapshot are out of date.
    if (message == UWM_DISPLAY_GRAPH_ACTIVATED)
        RefreshSnapshot();
    return result;
}

// ---- busy counter ---------------------------------------------------------------------------

void CSPDisplayFrame::EnterBusy()
{
    std::lock_guard hold(m_busyLock);
    ++m_nBusy;
}

void CSPDisplayFrame::LeaveBusy()
{
    std::lock_guard hold(m_busyLock);
    // A surplus LeaveBusy is clamped: at 0 the counter would become -1, and the next EnterBusy
    // would bring it to 0, as if the display were idle.
    if (--m_nBusy <= 0) {
        m_nBusy = 0;
        m_idle.notify_all();
    }
}

int CSPDisplayFrame::GetBusy() const
{
    std::lock_guard hold(m_busyLock);
    return m_nBusy;
}

void CSPDisplayFrame::WaitUntilIdle() const
{
    std::unique_lock hold(m_busyLock);
    // The condition is tested again after each wake-up, as another EnterBusy may have come before
    // this thread got the lock back.
    m_idle.wait(hold, [this] { return m_nBusy <= 0; });
}

// A null display, or one that is not a CSPDisplayFrame, is not counted, and the destructor then
// does nothing either.
CDisplayBusy::CDisplayBusy(CSPDisplay* display)
    : m_frame(dynamic_cast<CSPDisplayFrame*>(display))
{
    if (m_frame)
        m_frame->EnterBusy();
}

CDisplayBusy::~CDisplayBusy()
{
    if (m_frame)
        m_frame->LeaveBusy();
}

bool IsDisplayClosing(const CSPDisplay* display)
{
    const auto* frame = dynamic_cast<const CSPDisplayFrame*>(display);
    return frame && frame->IsClosing();
}

// ---- modal loops ----------------------------------------------------------------------------

void CSPDisplayFrame::LeaveModal()
{
    if (m_nModalDepth > 0)
        --m_nModalDepth;
    // Only the end of the outermost loop starts a replay, and m_replayPosted keeps a second one
    // from being queued while the first waits.
    if (m_nModalDepth == 0 && !m_held.empty() && !m_replayPosted) {
        // Replayed from the event loop, after the handler that opened the loop has finished.
        m_replayPosted = true;
        PostCall(this, [this] {
            m_replayPosted = false;
            ReplayHeldMessages();
        });
    }
}

bool CSPDisplayFrame::HoldMessage(QObject* receiver, CWindowMessageEvent& event)
{
    // A sent message has a sender waiting for its result and cannot be put off. The message being
    // replayed is let through, or it would go straight back into the queue.
    if (!event.posted || &event == m_replaying)
        return false;
    // Messages are held even after the last loop has ended while older ones still wait; otherwise
    // a new one would overtake them before the replay runs. On true the message has been moved out
    // of the event, and the caller must not handle it.
    if (m_nModalDepth == 0 && m_held.empty())
        return false;
    m_held.push_back(SHeldMessage { receiver, std::move(event.message) });
    return true;
}

void CSPDisplayFrame::ReplayHeldMessages()
{
    // A replayed message may delete the frame, so self is checked before members are touched
    // again. If its handler leaves a modal loop open, the rest stay queued until LeaveModal posts
    // another replay.
    const QPointer<CSPDisplayFrame> self(this);
    while (self && m_nModalDepth == 0 && !m_held.empty()) {
        SHeldMessage held = std::move(m_held.front());
        // Taken off the queue before it is sent, so a nested replay cannot deliver it twice.
        m_held.pop_front();
        if (!held.receiver)
            continue; // the window went: a request among them is answered with 0
        CWindowMessageEvent event(std::move(held.message));
        event.posted = true;
        m_replaying = &event;
        QCoreApplication::sendEvent(held.receiver, &event);
        if (self)
            m_replaying = nullptr;
    }
}

// ---- window messages and requests -----------------------------------------------------------

bool CSPDisplayFrame::event(QEvent* event)
{
    if (RunPostedCall(event))
        return true;
    if (event->type() == CWindowMessageEvent::EventType()) {
        auto* m = static_cast<CWindowMessageEvent*>(event);
        // The result is written back into the event, where the code that sent it can read it.
        m->result = OnWindowMessage(m->message);
        return true;
    }
    return QMainWindow::event(event);
}

LRESULT CSPDisplayFrame::OnWindowMessage(Message& message)
{
    // Whatever its number, a request is answered: by its row, or as not supported.
    if (CRequestTicket* ticket = CRequestTicket::Of(message)) {
        // When the message is kept for later it has a new holder, so the ticket must not be used
        // here. The answer travels in the ticket, which is why the return value is 0 in both
        // cases.
        if (!KeepUntilPictureReady(message))
            OnRequest(message.message, *ticket);
        return 0;
    }
    switch (message.message) {
    case UWM_DISPLAY_FIT_TO_DIALOG:
        OnFitToDialog(static_cast<int>(message.wParam), static_cast<int>(message.lParam));
        return 0;
    case WM_CLOSE:
        OnCloseRequest();
        return 0;
    case UWM_DISPLAY_FOCUS_NEXT_GRAPH:
    case UWM_DISPLAY_FOCUS_PREVIOUS_GRAPH:
    case UWM_DISPLAY_GRAPH_ACTIVATED:
        return SendDisplayMessage(message.message, message.wParam, message.lParam);
    default:
        return 0;
    }
}

// ---- the snapshot ---------------------------------------------------------------------------

void CSPDisplayFrame::RefreshSnapshot()
{
    if (!m_pLayout)
        return;
    // Filled completely before Update moves it in, so readers get values that belong together and
    // the snapshot is not held during the widget calls.
    SDisplaySnapshot now;
    now.title = windowTitle().toStdWString();
    now.placement = GetPlacement();
    now.hasWindow = true;
    now.windowState = WindowStateIndex(isVisible(), isEnabled());
    now.showState = isMinimized() ? SHOWSTATE_MINIMIZED
        : isMaximized()           ? SHOWSTATE_MAXIMIZED
                                  : SHOWSTATE_RESTORED;
    now.foreground = isActiveWindow();
    now.activeGraph = GetActiveGraph();
    now.flags = m_nFlags;
    now.dialogStyle = m_nDialogStyle;
    now.layout = *m_pLayout;
    if (m_pDialog) {
        // A dialog that fills its display is seen and used only as far as the display is.
        const bool fills = !HasGraphCells();
        // Example: a shown dialog in a hidden display counts as visible if there are graph cells,
        // but as not visible if it fills the display.
        now.dialogState = !m_pDialog->HasWindow() ? WINDOWSTATE_NOWINDOW
            : !m_bDialogShown
            ? WINDOWSTATE_HIDDEN
            : WindowStateIndex(!fills || isVisible(), m_bDialogEnabled && (!fills || isEnabled()));
        // One more than the highest id, so ids up to 7 give 8.
        now.dialogItemIds = m_pDialog->GetMaxItemId() + 1;
        now.dialogWindows = m_pDialog->GetWindowCount();
        now.listEditing = m_pDialog->GetListEditStates();
    }
    // The height of each cell's first graph, the left one of a pair.
    for (int i = 0; i < m_pLayout->m_nCells && i < kMaxLayoutCells; ++i) {
        const SLayoutCell& cell = m_pLayout->m_cells[static_cast<std::size_t>(i)];
        // A pair without a left graph sets no height, even if it has a right one.
        CGraphWindow* first = cell.m_nKind == LAYOUTCELL_SINGLE ? cell.m_pGraph : cell.m_pLeft;
        if (first)
            now.cellHeights[static_cast<std::size_t>(i)] = static_cast<CSPGraph*>(first)->height();
        for (CGraphWindow* graph : { cell.m_pGraph, cell.m_pLeft, cell.m_pRight })
            if (graph)
                now.activePanes.emplace_back(graph, graph->GetActivePane());
    }
    m_snapshot.Update([&now](SDisplaySnapshot& s) { s = std::move(now); });
}

void CSPDisplayFrame::changeEvent(QEvent* event)
{
    // The base class handles the event first, so the code below sees a window that has already
    // taken the change.
    QMainWindow::changeEvent(event);
    switch (event->type()) {
    case QEvent::ActivationChange:
        // Full screen is left while another window is active and taken up again on return.
        if (!isActiveWindow())
            LeaveFullScreen();
        else if (m_pLayout->m_bFullScreen && GetFrameKind() == DISPLAYFRAME_NORMAL)
            EnterFullScreen();
        break;
    case QEvent::WindowStateChange:
        if (m_pendingNormal
            && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
            // GetPlacement prefers m_pendingNormal, so it is reset only after the geometry is set;
            // the move and resize events in between then report the same rectangle.
            setGeometry(*m_pendingNormal);
            m_pendingNormal.reset();
        }
        break;
    case QEvent::EnabledChange:
    case QEvent::WindowTitleChange:
        break;
    default:
        // Other changes do not touch what the snapshot holds, so it is not rebuilt for them.
        return;
    }
    RefreshSnapshot();
}

void CSPDisplayFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    RefreshSnapshot();
}

void CSPDisplayFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    RefreshSnapshot();
}

bool CSPDisplayFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The resize of a watched object can change the cell heights in the snapshot. The event is not
    // consumed here; the base class decides on that.
    if (event->type() == QEvent::Resize)
        RefreshSnapshot();
    return QMainWindow::eventFilter(watched, event);
}

void CSPDisplayFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    RefreshSnapshot();
}

void CSPDisplayFrame::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    RefreshSnapshot();
}

// ---- events for the shell -------------------------------------------------------------------

void CSPDisplayFrame::closeEvent(QCloseEvent* event)
{
    // The window stays; what happens is the script's decision, or the host's without a shell.
    event->ignore();
    OnCloseRequest();
}

void CSPDisplayFrame::OnCloseRequest()
{
    // Non-zero means that the shell has the message and the script decides.
    if (NotifyShell(Sender(), UWM_SHELL_CLOSE, 0, nullptr) != 0)
        return;
    bool hasShell = false;
    {
        // Asked separately, because NotifyShell can also return 0 with a shell attached, and then
        // the end handler must not run. The lock is released before the handler is called.
        CriticalSectionLock hold(m_shellLock);
        hasShell = m_pShell != nullptr;
    }
    if (!hasShell && m_endHandler)
        m_endHandler();
}

void CSPDisplayFrame::OnHelpCommand()
{
    // The same message as a plain F1 key press, without modifier bits.
    NotifyShell(Sender(), UWM_SHELL_KEY, VK_F1, nullptr);
}

void CSPDisplayFrame::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    // Keys with Alt are system keys, which no script hears from the frame.
    const Qt::KeyboardModifiers held = event->modifiers();
    // Unmapped keys give 0; Shift, Ctrl and Alt on their own are not reported but show up as bits
    // with the next key.
    const int key = VirtualKeyFromQt(event->key());
    if (key == 0 || key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || (held & Qt::AltModifier))
        return;
    // The modifiers sit above the low 16 bits: key code 0x70 with Ctrl and Shift gives 0x30070.
    const long value
        = key + ((held & Qt::ControlModifier) ? kCtrlBit : 0) + ((held & Qt::ShiftModifier) ? kShiftBit : 0);
    NotifyShell(Sender(), UWM_SHELL_KEY, value, nullptr);
}

void CSPDisplayFrame::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // The delta must fit the signed 16 bits it gets in the message.
    const int delta = std::clamp(event->angleDelta().y(), -32768, 32767);
    const int flags = MouseKeyFlags(event->buttons(), event->modifiers());
    // Delta in the high half, button and key flags in the low half: -120 with flags 8 gives
    // 0xFF880008. The receiver has to read the high half as a signed 16-bit number to get -120
    // back.
    const auto value
        = static_cast<long>((static_cast<std::uint32_t>(delta & 0xFFFF) << 16) | (flags & 0xFFFF));
    NotifyShell(Sender(), UWM_SHELL_WHEEL, value, nullptr);
}

namespace {
std::vector<std::wstring> LocalFiles(const QMimeData* data)
{
    std::vector<std::wstring> names;
    if (!data)
        return names;
    // Links that are not local files are skipped, so a drag with nothing else gives an empty list
    // and is refused.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            names.push_back(url.toLocalFile().toStdWString());
    return names;
}
} // namespace

void CSPDisplayFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Without this acceptance Qt delivers no drop; dropEvent repeats the test on its own data.
    if (acceptDrops() && !LocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void CSPDisplayFrame::dropEvent(QDropEvent* event)
{
    const std::vector<std::wstring> names = LocalFiles(event->mimeData());
    if (!acceptDrops() || names.empty())
        return;
    event->acceptProposedAction();
    // Held during the post so that the shell cannot go away while its reference is in use.
    CriticalSectionLock hold(m_shellLock);
    if (m_pShell)
        PostDroppedFiles(*m_pShell, names, reinterpret_cast<LPARAM>(Sender()));
}

} // namespace qor
