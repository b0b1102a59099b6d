// The main window: the log, the script-defined menu bar, and the door through which the
// user's window commands, menu choices and dropped files reach the master shell. It owns the
// shell environment from start-up until it closes, which it does only when no shell is left.
//
// Threads: PostMessage may be called from any thread (it queues the message for the GUI
// thread); everything else runs on the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QMainWindow>

#include "base/shell/MainWindow.h"
#include "platform/MessageQueue.h"

namespace qor {

class CLogList;
class CQORDDEServer;
class CScriptMenu;
class CShell;
class CShellEnv;

// What start-up needs to know about the program's invocation.
struct SStartupRequest {
    std::wstring root; // ROOT: the program folder
    std::wstring commandLine; // the arguments joined (JoinCommandLine)
};

// The window states of the MAIN control action, packed as (state + 1) | (show + 1) << 4.
enum MainWindowState { MAINSTATE_NOWINDOW, MAINSTATE_HIDDEN, MAINSTATE_VISIBLE, MAINSTATE_ENABLED };
enum MainShowState { MAINSHOW_MINIMIZED, MAINSHOW_RESTORED, MAINSHOW_MAXIMIZED, MAINSHOW_SHOW };

class CQORDlg final : public QMainWindow, public CMainWindow {
    Q_OBJECT

public:
    // The exit status of a start-up that did not get a master shell running.
    static constexpr int kStartupFailedStatus = 1;

    explicit CQORDlg(QWidget* parent = nullptr);
    ~CQORDlg() override;

    // Any thread: queues the message for the window. False once the window no longer
    // takes messages (it is closing); msg then keeps its payload.
    bool PostMessage(Message&& msg) override;
    // Any thread: the window's states, normal placement and title as last seen on the GUI
    // thread (a placement or title set here shows at once, before the window has moved).
    SMainWindowState GetWindowState() override;
    // Any thread: queued for the GUI thread.
    void SetPlacement(int x, int y, int width, int height) override;
    void SetTitle(const std::wstring& title) override;

    // Sizes the window from its dialog units and shows it centred on the screen under the
    // mouse.
    void ShowCentred();

    // Start-up: creates the environment, sets the start-up globals, loads the script
    // library and starts the master shell with the command line. A start-up without a
    // master shell shows the failure box; without a display the window then closes at once.
    void OnInitDialog(const SStartupRequest& request);

    // The platform options the program was started with: on RESTART the program file is
    // started again with these alone.
    void SetRestartOptions(std::vector<std::wstring> options) { m_restartOptions = std::move(options); }
    // Without a display every log line also goes to standard output, a failed start-up
    // ends the program instead of waiting for the user, and the window is not painted.
    void SetHeadless(bool headless);

    bool IsMasterShellStarted() const { return m_masterShellStarted; }
    CShellEnv* GetEnvironment() const { return m_env.get(); }
    CLogList& GetLog() { return *m_log; }
    CScriptMenu& GetScriptMenu() { return *m_menu; }

    // Where events for the master shell go: by default the shell named by the global MASTER.
    // Tests replace it.
    using MasterPoster = std::function<void(std::uint32_t message, WPARAM data)>;
    void SetMasterPoster(MasterPoster poster) { m_masterPoster = std::move(poster); }

    // Handles a menu choice (command id from 1100 on).
    void OnMenuCommand(int commandId);

signals:
    // The window has ended; status is the program's exit status.
    void finished(int status);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct SMessageHandler {
        std::uint32_t message;
        void (CQORDlg::*handle)(Message& msg);
    };
    static const SMessageHandler kMessageHandlers[];
    struct SControlAction {
        WPARAM action;
        void (CQORDlg::*run)(Message& msg);
    };
    static const SControlAction kControlActions[];

    void OnMessage(Message& msg);
    void OnLogMessage(Message& msg);
    void OnMainWindowControl(Message& msg);
    void OnClose(Message& msg);

    void ShowWindowStates(Message& msg);
    void AddMenuPopup(Message& msg);
    void BuildMenu(Message& msg);
    void ClearMenu(Message& msg);
    void SetLogFile(Message& msg);
    void HideWindow(Message& msg);

    bool LoadScriptLibrary(const std::wstring& root);
    void StartDdeServer();
    void OnStartupFailed();
    void CloseIfShellsStopped();
    int ReadExitStatus() const;
    void EndDialog(int status);
    void PostToMasterShell(std::uint32_t message, WPARAM wParam);
    CShell* FindMasterShell() const;
    void SetScriptWindowState(Qt::WindowStates state);
    // Takes the window's states, placement and title into the snapshot (GUI thread), unless
    // requests anticipated in it are still to be carried out.
    void UpdateStateSnapshot();
    // A request anticipated in the snapshot has been carried out (GUI thread).
    void FinishRequest();
    // The snapshot as a control request will leave it (any thread, under m_postLock).
    void AnticipateWindowState(const Message& msg);

    CLogList* m_log; // child widget
    std::unique_ptr<CScriptMenu> m_menu;
    std::unique_ptr<CShellEnv> m_env;
    std::unique_ptr<CQORDDEServer> m_ddeServer; // ends before the environment
    MasterPoster m_masterPoster;
    std::vector<std::wstring> m_restartOptions;

    std::mutex m_postLock; // guards m_acceptsMessages against a closing window
    bool m_acceptsMessages = true;
    mutable std::mutex m_stateLock; // guards m_stateSnapshot and m_pendingRequests
    SMainWindowState m_stateSnapshot;
    // Requests anticipated in the snapshot that the GUI thread has not carried out yet: until
    // they are, the window's own (older) state does not replace what a script asked for.
    int m_pendingRequests = 0;

    bool m_masterEventsEnabled = true;
    bool m_masterShellStarted = false;
    bool m_startupFailed = false;
    bool m_headless = false;
    bool m_ending = false;
    // The window state that the scripts chose; a state change by the user is turned back
    // into it and reported to the master shell instead.
    Qt::WindowStates m_scriptWindowState = Qt::WindowNoState;
};

} // namespace qor
