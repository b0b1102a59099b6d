/*
 * Carries out window, menu and log requests on the GUI thread and passes the user's own actions to
 * the master shell. PostMessage wraps a message in an event, event() unwraps it, and two tables
 * pick the handler, the second by wParam for window control. Requested placement, title and states
 * enter a locked snapshot at once, and m_pendingRequests keeps live window readings out of it
 * until the queued work has caught up. m_scriptWindowState holds the state the scripts chose, by
 * which changeEvent tells the user's changes from theirs.
 */
#include "app/QORDlg.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/DeferredIcon.h"
#include "app/LogList.h"
#include "app/ScriptMenu.h"
#include "base/shell/ShellMessages.h"
#include "interp/shell/DroppedFiles.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "ipc/dde/DdeRequests.h"
#include "ipc/dde/QORDDEServer.h"
#include "ipc/http/RestWorkers.h"
#include "platform/QueueHandOver.h"

namespace qor {

namespace {

// The dialog template: 230 x 126 dialog units, caption "QOr", 9-point "Courier New".
constexpr int kDialogWidthUnits = 230;
constexpr int kDialogHeightUnits = 126;
constexpr const char* kCaption = "QOr";
constexpr const char* kFontName = "Courier New";
constexpr int kFontPoints = 9;

// Margins of the log list in the client area.
constexpr int kLogLeft = 4;
constexpr int kLogTop = 4;
constexpr int kLogRight = 8;
constexpr int kLogBottom = 8;

// A message of the program on its way to the GUI thread.
class CMessageEvent final : public QEvent {
public:
    static QEvent::Type EventType()
    {
        // Registered on the first call and kept, so that posting and receiving compare the same
        // type number.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit CMessageEvent(Message&& msg)
        : QEvent(EventType())
        , message(std::move(msg))
    {
    }
    Message message;
};

QIcon DrawProgramIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(0x20, 0x40, 0x80));
    {
        // The inner block ends the painter before the pixmap is handed to the icon.
        QPainter painter(&pixmap);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(22);
        painter.setFont(font);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Q"));
    }
    return QIcon(pixmap);
}

// Moves the strings out of the message, so it can be asked once per message; a null payload gives
// an empty list.
std::vector<std::wstring> TextsOf(Message& msg)
{
    auto* texts = msg.PayloadAs<std::vector<std::wstring>>();
    return texts ? std::move(*texts) : std::vector<std::wstring>();
}

} // namespace

// Searched in order by OnMessage; a message without a row here is dropped.
const CQORDlg::SMessageHandler CQORDlg::kMessageHandlers[] = {
    { UWM_LOG_MESSAGE, &CQORDlg::OnLogMessage },
    { UWM_MAIN_WINDOW_CONTROL, &CQORDlg::OnMainWindowControl },
    { WM_CLOSE, &CQORDlg::OnClose },
};

// Searched by the wParam of a window control message. An action that changes the reported states
// also needs its case in AnticipateWindowState.
const CQORDlg::SControlAction CQORDlg::kControlActions[] = {
    { MAINWINDOW_SHOW, &CQORDlg::ShowWindowStates },
    { MAINWINDOW_ADD_POPUP, &CQORDlg::AddMenuPopup },
    { MAINWINDOW_BUILD_MENU, &CQORDlg::BuildMenu },
    { MAINWINDOW_CLEAR_MENU, &CQORDlg::ClearMenu },
    { MAINWINDOW_LOG_FILE, &CQORDlg::SetLogFile },
    { MAINWINDOW_HIDE, &CQORDlg::HideWindow },
};

CQORDlg::CQORDlg(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QString::fromLatin1(kCaption));
    // Drawn when the window system first asks for it (never without a display).
    setWindowIcon(DeferredIcon(DrawProgramIcon));
    setAcceptDrops(true);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(kLogLeft, kLogTop, kLogRight, kLogBottom);
    m_log = new CLogList(client);
    m_log->setFont(QFont(QString::fromLatin1(kFontName), kFontPoints));
    layout->addWidget(m_log);
    setCentralWidget(client);

    m_menu = std::make_unique<CScriptMenu>(menuBar(), [this](int id) { OnMenuCommand(id); });
    // Gives GetWindowState a filled snapshot before the first window event; the window still
    // counts as hidden here.
    UpdateStateSnapshot();
}

CQORDlg::~CQORDlg()
{
    {
        // PostMessage holds this lock from its check to its post, so once this block ends no
        // further message can be queued for the window.
        std::lock_guard hold(m_postLock);
        m_acceptsMessages = false;
    }
    // DDE ends first: shells that still wait for a DDE call get their failure, and the
    // conversations end while the bus connection is there.
    CloseDdeRequests();
    m_ddeServer.reset();
    // Shells that still run are stopped with the environment; their last posts find the
    // window closed. HTTP requests under way end first, as they post to the environment.
    CancelRestWorkers();
    m_env.reset();
}

// Returns false once the window is closing. The lock covers both the check and the post, so that
// the destructor cannot slip in between.
bool CQORDlg::PostMessage(Message&& msg)
{
    std::lock_guard hold(m_postLock);
    if (!m_acceptsMessages)
        return false;
    // Must come before the message is moved into its event, and before the post: the GUI thread
    // could otherwise finish a request that has not been counted yet.
    if (msg.message == UWM_MAIN_WINDOW_CONTROL)
        AnticipateWindowState(msg);
    auto* event = new CMessageEvent(std::move(msg));
    MarkPostedTo(this);
    // The event queue owns the event from here and deletes it after delivery.
    QCoreApplication::postEvent(this, event);
    return true;
}

// Runs with m_postLock held and takes m_stateLock inside it; taking the two in the opposite order
// elsewhere could deadlock.
void CQORDlg::AnticipateWindowState(const Message& msg)
{
    // The states a script asks for are reported at once, as placement and title are, so that
    // MSG MAIN reads back what it requested even before the window has carried it out.
    std::lock_guard hold(m_stateLock);
    // Every control action counts, menu and log file ones too, because OnMainWindowControl
    // finishes each of them.
    ++m_pendingRequests;
    if (msg.wParam == MAINWINDOW_HIDE) {
        m_stateSnapshot.windowState = MAINSTATE_HIDDEN;
        return;
    }
    if (msg.wParam != MAINWINDOW_SHOW)
        return;
    // The low four bits hold the window state plus one and the next four the show state plus one,
    // so zero decodes to -1, not given. An lParam of 0x21 gives window state 0 and show state 1.
    const int windowState = static_cast<int>(msg.lParam & 0xF) - 1;
    const int showState = static_cast<int>((msg.lParam >> 4) & 0xF) - 1;
    if (windowState < 0 && showState < 0) {
        m_stateSnapshot.windowState = MAINSTATE_ENABLED;
        m_stateSnapshot.showState = MAINSHOW_RESTORED;
        return;
    }
    if (windowState == MAINSTATE_NOWINDOW || windowState == MAINSTATE_HIDDEN) {
        m_stateSnapshot.windowState = MAINSTATE_HIDDEN;
        return;
    }
    m_stateSnapshot.windowState = MAINSTATE_ENABLED;
    // A show state that is missing or out of range leaves the one reported before.
    if (showState >= MAINSHOW_MINIMIZED && showState <= MAINSHOW_MAXIMIZED)
        m_stateSnapshot.showState = showState;
}

SMainWindowState CQORDlg::GetWindowState()
{
    std::lock_guard hold(m_stateLock);
    return m_stateSnapshot;
}

void CQORDlg::SetPlacement(int x, int y, int width, int height)
{
    {
        std::lock_guard hold(m_stateLock);
        m_stateSnapshot.x = x;
        m_stateSnapshot.y = y;
        m_stateSnapshot.width = width;
        m_stateSnapshot.height = height;
        // Counted together with the new values, so that no window event in between can overwrite
        // them; the posted call ends the count.
        ++m_pendingRequests;
    }
    PostCall(this, [this, x, y, width, height] {
        // The placement counts the frame, as the window system's placement did.
        const QRect frame = frameGeometry();
        const QRect client = geometry();
        const int extraWidth = frame.width() - client.width();
        const int extraHeight = frame.height() - client.height();
        // Goes through SetScriptWindowState so that changeEvent sees a state the scripts chose and
        // does not report it to the master shell.
        if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
            SetScriptWindowState(Qt::WindowNoState);
        move(x, y);
        // A requested width of 400 with a frame 16 wider than the client area gives a client width
        // of 384. Sizes smaller than the frame end at 1.
        resize(std::max(1, width - extraWidth), std::max(1, height - extraHeight));
        show();
        FinishRequest();
    });
}

void CQORDlg::SetTitle(const std::wstring& title)
{
    {
        std::lock_guard hold(m_stateLock);
        m_stateSnapshot.title = title;
        ++m_pendingRequests;
    }
    const QString text = QString::fromStdWString(title);
    PostCall(this, [this, text] {
        setWindowTitle(text);
        FinishRequest();
    });
}

// Reads the widget itself, so it belongs on the GUI thread; other threads get the result through
// GetWindowState.
void CQORDlg::UpdateStateSnapshot()
{
    SMainWindowState state;
    // A visible window that is disabled reports MAINSTATE_VISIBLE.
    state.windowState = !isVisible() ? MAINSTATE_HIDDEN : isEnabled() ? MAINSTATE_ENABLED : MAINSTATE_VISIBLE;
    const Qt::WindowStates now = windowState();
    state.showState = (now & Qt::WindowMinimized) ? MAINSHOW_MINIMIZED
        : (now & Qt::WindowMaximized)             ? MAINSHOW_MAXIMIZED
                                                  : MAINSHOW_RESTORED;
    // The normal placement, frame included.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    state.x = frame.x();
    state.y = frame.y();
    if (now & (Qt::WindowMinimized | Qt::WindowMaximized)) {
        // Shifts from the client corner to the frame corner: a normal x of 100, with the client 8
        // pixels inside the frame, gives 92.
        state.x = normal.x() - (client.x() - frame.x());
        state.y = normal.y() - (client.y() - frame.y());
    }
    state.width = normal.width() + frame.width() - client.width();
    state.height = normal.height() + frame.height() - client.height();
    state.title = windowTitle().toStdWString();
    std::lock_guard hold(m_stateLock);
    // While requests are queued the snapshot holds what was asked for, which the window does not
    // show yet; the last FinishRequest brings it up to date.
    if (m_pendingRequests == 0)
        m_stateSnapshot = std::move(state);
}

// Must run exactly once for each increment of m_pendingRequests: one too few would freeze the
// snapshot for good.
void CQORDlg::FinishRequest()
{
    {
        // Released before UpdateStateSnapshot, which takes the same lock.
        std::lock_guard hold(m_stateLock);
        --m_pendingRequests;
    }
    UpdateStateSnapshot();
}

// Here and in the three handlers below the base class acts first, so that the snapshot reads the
// finished change.
void CQORDlg::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    UpdateStateSnapshot();
}

void CQORDlg::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    UpdateStateSnapshot();
}

void CQORDlg::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    UpdateStateSnapshot();
}

void CQORDlg::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    UpdateStateSnapshot();
}

void CQORDlg::SetHeadless(bool headless)
{
    m_headless = headless;
    m_log->SetEcho(headless ? stdout : nullptr);
    // Without a display nobody sees the window's pixels: it keeps its size, place and states
    // but is not painted.
    setUpdatesEnabled(!headless);
}

void CQORDlg::ShowCentred()
{
    const QFontMetrics metrics(m_log->font());
    const int baseX = metrics.averageCharWidth();
    const int baseY = metrics.height();
    // A dialog unit is a quarter of the average character width and an eighth of the character
    // height: with a font of 8 x 16 pixels the window becomes 460 x 252.
    resize(kDialogWidthUnits * baseX / 4, kDialogHeightUnits * baseY / 8);
    // Prefers the screen under the mouse pointer, then the primary one; with neither, the window
    // stays where it is.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    // Starts the comparison in changeEvent from the state the window really has.
    m_scriptWindowState = windowState();
}

// ---------------------------------------------------------------------------------------
// Messages

bool CQORDlg::event(QEvent* event)
{
    // Calls queued by SetPlacement and SetTitle arrive as events too and are run here.
    if (RunPostedCall(event))
        return true;
    if (event->type() == CMessageEvent::EventType()) {
        OnMessage(static_cast<CMessageEvent*>(event)->message);
        return true;
    }
    return QMainWindow::event(event);
}

void CQORDlg::OnMessage(Message& msg)
{
    for (const SMessageHandler& handler : kMessageHandlers) {
        if (handler.message == msg.message) {
            (this->*handler.handle)(msg);
            return;
        }
    }
}

void CQORDlg::OnLogMessage(Message& msg)
{
    // Clearing comes before adding, so one message can empty the log and write its first new line.
    if (msg.wParam != 0)
        m_log->ClearLines();
    if (const std::wstring* line = msg.PayloadAs<std::wstring>())
        m_log->AddLine(*line);
}

void CQORDlg::OnMainWindowControl(Message& msg)
{
    // Changes made for a script do not come back to it as events.
    m_masterEventsEnabled = false;
    for (const SControlAction& action : kControlActions) {
        if (action.action == msg.wParam) {
            (this->*action.run)(msg);
            break;
        }
    }
    m_masterEventsEnabled = true;
    // Also reached for an action without a row, as PostMessage counted that request too.
    FinishRequest();
}

void CQORDlg::ShowWindowStates(Message& msg)
{
    struct SShowRow {
        int showState;
        Qt::WindowStates windowState;
        void (QWidget::*show)();
    };
    static constexpr SShowRow kShowStates[] = {
        { MAINSHOW_MINIMIZED, Qt::WindowMinimized, &QWidget::showMinimized },
        { MAINSHOW_RESTORED, Qt::WindowNoState, &QWidget::showNormal },
        { MAINSHOW_MAXIMIZED, Qt::WindowMaximized, &QWidget::showMaximized },
    };
    // The same decoding as in AnticipateWindowState; the two must stay in step, or the snapshot
    // would promise a state the window never takes.
    const int windowState = static_cast<int>(msg.lParam & 0xF) - 1;
    const int showState = static_cast<int>((msg.lParam >> 4) & 0xF) - 1;
    if (windowState < 0 && showState < 0) {
        // Without states the window restores itself.
        m_scriptWindowState = Qt::WindowNoState;
        showNormal();
        return;
    }
    if (windowState == MAINSTATE_NOWINDOW || windowState == MAINSTATE_HIDDEN) {
        hide();
        return;
    }
    for (const SShowRow& row : kShowStates) {
        if (row.showState == showState) {
            // Recorded before the window changes, so that changeEvent finds the new state already
            // chosen.
            m_scriptWindowState = row.windowState;
            (this->*row.show)();
            return;
        }
    }
    // No known show state was given: the window appears in the state it has.
    show();
}

void CQORDlg::SetScriptWindowState(Qt::WindowStates state)
{
    m_scriptWindowState = state;
    setWindowState(state);
}

void CQORDlg::AddMenuPopup(Message& msg)
{
    m_menu->AddPopup(TextsOf(msg));
}

void CQORDlg::BuildMenu(Message&)
{
    m_menu->Build();
}

void CQORDlg::ClearMenu(Message&)
{
    m_menu->Clear();
}

void CQORDlg::SetLogFile(Message& msg)
{
    // A null payload closes the open log file and opens no other.
    m_log->SetLogFile(msg.PayloadAs<std::wstring>());
}

void CQORDlg::HideWindow(Message&)
{
    hide();
}

// ---------------------------------------------------------------------------------------
// Events for the master shell

CShell* CQORDlg::FindMasterShell() const
{
    if (!m_env)
        return nullptr;
    // Looked up by name for each event, so a change of the MASTER variable takes effect at once.
    // The result may be null, which callers check.
    return m_env->FindShell(m_env->GetVariable(L"MASTER"));
}

void CQORDlg::PostToMasterShell(std::uint32_t message, WPARAM wParam)
{
    if (!m_masterEventsEnabled)
        return;
    // A poster, when set, takes the events in place of the shell lookup.
    if (m_masterPoster) {
        m_masterPoster(message, wParam);
        return;
    }
    if (CShell* master = FindMasterShell())
        master->PostShellMessage(0, message, wParam);
}

void CQORDlg::OnMenuCommand(int commandId)
{
    const int item = m_menu->FindCommand(commandId);
    // A negative result means that the menu has no item for this command.
    if (item >= 0)
        PostToMasterShell(UWM_SHELL_POPUP, static_cast<WPARAM>(item));
}

void CQORDlg::closeEvent(QCloseEvent* event)
{
    // Set by EndDialog, whose own close() must get through.
    if (m_ending) {
        event->accept();
        return;
    }
    // The user's close commands go to the master shell while it runs; the scripts decide.
    event->ignore();
    if (m_env && m_masterShellStarted)
        PostToMasterShell(UWM_SHELL_CLOSE, 0);
    else
        EndDialog(m_startupFailed ? kStartupFailedStatus : 0);
}

void CQORDlg::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    UpdateStateSnapshot();
    if (event->type() != QEvent::WindowStateChange || m_ending)
        return;
    // Masked to the two bits that matter here, so that other state flags do not count as a change
    // by the user.
    const Qt::WindowStates now = windowState() & (Qt::WindowMinimized | Qt::WindowMaximized);
    const Qt::WindowStates chosen = m_scriptWindowState & (Qt::WindowMinimized | Qt::WindowMaximized);
    // Without an environment, or while a script's request is being carried out, the new state is
    // simply adopted.
    if (now == chosen || !m_env || !m_masterEventsEnabled) {
        m_scriptWindowState = windowState();
        return;
    }
    // Minimising, maximising and restoring by the user become events; the window keeps the
    // state the scripts chose until the master shell reacts.
    std::uint32_t message = UWM_SHELL_RESTORE;
    // Tested first: a window that is both minimised and maximised is reported as minimised.
    if (now & Qt::WindowMinimized)
        message = UWM_SHELL_MINIMIZE;
    else if (now & Qt::WindowMaximized)
        message = UWM_SHELL_MAXIMIZE;
    PostToMasterShell(message, 0);
    // Runs after the current event and reads m_scriptWindowState only then, so a state the scripts
    // choose in the meantime wins.
    QTimer::singleShot(0, this, [this] { setWindowState(m_scriptWindowState); });
}

void CQORDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CQORDlg::dropEvent(QDropEvent* event)
{
    std::vector<std::wstring> names;
    // Links to anything but local files are skipped.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            names.push_back(url.toLocalFile().toStdWString());
    event->acceptProposedAction();
    if (CShell* master = FindMasterShell())
        PostDroppedFiles(*master, names, 0);
}

void CQORDlg::EndDialog(int status)
{
    if (m_ending)
        return;
    // Set before the close below, so that closeEvent accepts it and changeEvent reports nothing
    // more; it also makes a second call return without emitting finished again.
    m_ending = true;
    // Lines already on their way still reach the log and its copies.
    QCoreApplication::sendPostedEvents(this, CMessageEvent::EventType());
    close();
    emit finished(status);
}

} // namespace qor
