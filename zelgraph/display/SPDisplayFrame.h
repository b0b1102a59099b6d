// CSPDisplayFrame: the frame window of one script display, the CSPDisplay that a DISPLAY item
// holds. It holds the graph area with the graphs of its layout cells, tool bars, a menu bar of
// script popups, the layout record and the default graph appearance with their edit copies.
//
// Threads: the window lives on the GUI thread, which runs every handler. Shells reach it only
// through PostRequest (a queued request they wait for), GetSnapshot (a copy the GUI thread
// refreshes on every change), SetShell and the busy counter; events go to the shell with
// NotifyShell under the shell lock. The pointer the core holds is valid until EndDisplay's
// window is destroyed; the core forgets it before it calls EndDisplay.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/shell/ShellCallback.h"
#include "platform/MessageQueue.h"
#include "platform/Sync.h"
#include "runtime/display/DisplayRequestTypes.h"
#include "runtime/display/DisplayService.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/DisplaySettings.h"
#include "runtime/items/ShellItem.h"
#include "zelgraph/window/WindowMessage.h"

class QDockWidget;
class QMenu;
class QMenuBar;
class QPrinter;
class QTimer;

namespace qor {

class CGdiDC;
class CGdiMetafile;
class CPictureWait;
class CRequestTicket;
template <class Target> struct SRequestRow;
class CScriptDialog;
class IJoystickSource;
class CSPGraphContainerWnd;
class CSPGraph;
class CSPToolBar;
class CWindowMessageEvent;

// Frame kinds (the low four bits of the display flags).
inline constexpr int DISPLAYFRAME_NORMAL = 0;
inline constexpr int DISPLAYFRAME_DIALOG = 1;
inline constexpr int DISPLAYFRAME_DIALOG_NO_CAPTION = 2;
inline constexpr int DISPLAYFRAME_POPUP = 4;
// The display flag of a display that reports its joystick's buttons.
inline constexpr int DISPLAYFLAG_JOYSTICK = 0x10;
// The command ids of tool-bar buttons and menu-bar items.
inline constexpr int kFirstToolBarCommand = 4001;
inline constexpr int kLastToolBarCommand = 4099;
inline constexpr int kFirstMenuCommand = 4100;
// Items 0 to 99 of a popup report; an item past the hundredth would name the next popup.
inline constexpr int kLastMenuCommand = 4199;
// A popup item number: popup × 100 + item.
inline constexpr int kMenuItemsPerPopup = 100;

// Tool-bar command ids 4001 to 4099; separator 0.
constexpr bool IsToolBarCommand(int id)
{
    return id >= kFirstToolBarCommand && id <= kLastToolBarCommand;
}
constexpr bool IsToolBarSeparator(int id)
{
    return id == 0;
}

class CSPDisplayFrame final : public QMainWindow, public CSPDisplay, public CShellCallback {
public:
    // GUI thread. Makes the window of the parameters (hidden; owned by the owner display,
    // which it disables when modal). IsCreated is false when the kind names no window
    // class: the user has been told and nothing may be done with the frame but delete it.
    CSPDisplayFrame(const SDisplayStartParams& params, CSPDisplayFrame* owner);
    ~CSPDisplayFrame() override;
    bool IsCreated() const { return m_bCreated; }

    // --- CSPDisplay (GUI thread unless said otherwise) -----------------------------------
    // Any thread: the flags given at creation.
    int GetStyle() const override { return m_nFlags; }
    // 1 for the frame kinds with a graph area (0, 4, 8), else 0.
    int GetGraphContainerCount() const override { return m_pContainer ? 1 : 0; }
    // The display's one script dialog, for the display's life (a reset empties it in place).
    CSPDialog* GetDialog() const override;
    CScriptDialog* GetScriptDialog() const { return m_pDialog.get(); }
    // Any thread, under the shell lock.
    void SetShell(CShell* shell) override;
    // Any thread, from the snapshot.
    int GetWindowState() const override;
    // Any thread but the GUI thread: the show request, waited for.
    bool RequestShow(int windowState, bool foreground) override;
    // Any thread: queues the request; false, with the request answered 0, when the window is
    // gone.
    bool PostRequest(unsigned message, SGuiRequest& request) override;
    SDisplaySnapshot GetSnapshot() const override { return m_snapshot.Read(); }
    // Any thread but the GUI thread: sets the title on the GUI thread while the caller waits;
    // false when the window is gone.
    bool SetWindowTitle(std::wstring title) override;
    // The focus and activation messages of the graphs.
    long SendDisplayMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    // Any thread.
    int NotifyShell(
        const void* sender, unsigned eventId, long value, std::unique_ptr<std::wstring> text) override;
    std::wstring FormatPrintTitle() const override;
    // Any thread: the shell is gone, no event may reach it.
    void OnShellDeath(CShell* shell) override;

    // The sender by which shells know this display's events.
    const CSPDisplay* Sender() const { return this; }

    // GUI thread: a modal display that ends disables itself and gives its owner back, enabled
    // and raised; later calls do nothing.
    void ReleaseOwner();

    // --- Closing and the busy counter (any thread) ----------------------------------------
    void SetClosing() { m_bClosing.store(true); }
    bool IsClosing() const { return m_bClosing.load(); }
    // Background drawing of the display's graphs raises the counter while it computes; the
    // window is destroyed only when it is 0.
    void EnterBusy();
    void LeaveBusy();
    int GetBusy() const;
    // Waits until the counter is 0 (for the end of the program only).
    void WaitUntilIdle() const;

    // --- Modal loops (GUI thread; CDisplayModalScope) --------------------------------------
    void EnterModal() { ++m_nModalDepth; }
    void LeaveModal();
    int GetModalDepth() const { return m_nModalDepth; }
    // Keeps a posted window message for one of the display's windows while a modal loop of
    // the display runs, and behind messages already kept; true when it was kept.
    bool HoldMessage(QObject* receiver, CWindowMessageEvent& event);
    std::size_t GetHeldMessageCount() const { return m_held.size(); }

    // --- Title, layout and settings (GUI thread) -------------------------------------------
    // Frame kind 2 always shows an empty title.
    void SetTitle(const std::wstring& title);
    int GetFrameKind() const { return m_nFlags & 0xF; }
    // A dialog-only display (frame kinds 1 and 2) or one without graph area.
    bool IsDialogOnly() const { return !m_pContainer; }
    // Has a graph area and at least one cell.
    bool HasGraphCells() const { return m_pContainer && m_pLayout->m_nCells > 0; }
    const SDisplayLayout& GetLayout() const { return *m_pLayout; }
    const SDisplaySettings& GetSettings() const { return *m_pSettings; }
    SDisplayLayout* BeginLayoutEdit();
    void EndLayoutEdit(bool commit);
    SDisplaySettings* BeginSettingsEdit();
    void EndSettingsEdit(bool commit);
    void ApplyLayout();
    // Container and dialog in their places (the dialog's dock on the layout's side).
    void ArrangeDialog(bool resizeOnly);

    // --- The script dialog (GUI thread) ------------------------------------------------------
    // 0 reset (a new, empty, hidden dialog), 1 hidden, 2 shown and disabled, 3 shown and
    // enabled; other states do nothing.
    void SetDialogState(int state);
    void ResetDialog();
    void HideDialog();
    void ShowDialog();
    void ShowDialogEnabled();
    void SetDialogRect(const QRect& rect) { m_rcDialog = rect; }
    bool IsDialogShown() const { return m_bDialogShown; }
    bool IsDialogEnabled() const { return m_bDialogEnabled; }
    QDockWidget* GetDialogPane() const { return m_pDialogPane; }
    // The display's shell variables, read and written under the shell lock; nothing without
    // a shell (false, 0).
    bool ReadShellVariable(const std::wstring& name, std::wstring& value);
    int WriteShellVariable(const std::wstring& name, const std::wstring& value);
    // A share of the shell's item of that name and kind (CShell::FindItemShared) under the
    // shell lock; empty without a shell.
    CItemRef FindShellItem(const std::wstring& name, int kind) const;
    // The joystick buttons polled every 10 ms while the display has a joystick; JOYSTICKBUTTON
    // goes to the shell when the mask changes.
    bool IsJoystickActive() const { return m_joystickTimer != nullptr; }
    void PollJoystick();
    // The display's appearance into the graph's settings, committed.
    void ApplySettingsToGraph(CSPGraph& graph);
    void SetFullScreen(bool on);
    bool IsInFullScreen() const { return m_bInFullScreen; }
    // The graph made for a cell (null when the place is taken or the cell not in the layout);
    // it is also stored in a pending layout copy.
    CSPGraph* CreateGraph(int cell, int place, int creationFlags);
    void DeleteGraph(CSPGraph* graph);
    CSPGraphContainerWnd* GetContainer() const { return m_pContainer; }

    // --- Output (GUI thread; DisplayOutput.cpp) ----------------------------------------------
    // The display is drawn as it is laid out on the screen: its client area (the frame below
    // its menu bar) mapped onto a target, the dialog pane as a picture of its pixels, the
    // graphs as vectors. Colour mode 0 uses the screen colours, 1 the printer colours.
    QRect GetClientRect() const;
    // Fills target with the background of the colour mode (other modes fill nothing), then
    // renders the dialog pane and every graph of the layout's cells into their mapped places.
    void RenderToDC(CGdiDC& dc, const RECT& target, int colorMode) const;
    // The dialog as it shows in the client area: its docked pane, or the dialog itself when it
    // fills a display without graphs; null when it is hidden or floats.
    QWidget* GetShownDialogPane() const;
    void RenderDialogPane(CGdiDC& dc, const RECT& target) const;
    void RenderGraph(const CSPGraph* graph, CGdiDC& dc, const RECT& target, int colorMode) const;
    // A picture of the client area (ten logical units per pixel); null when it is empty.
    std::unique_ptr<CGdiMetafile> CreateMetafile(int colorMode) const;
    // The picture on the clipboard as an enhanced metafile and a PNG image drawn at its own
    // pixels; false when there is no picture or the clipboard refused it.
    bool CopyToClipboard(int colorMode) const;
    // The picture saved in the file: a raster image drawn at its own pixels by
    // SaveRenderedImage, a metafile by SaveMetafileAsImage, a ".pdf" name the printed page; 1
    // when written, 0 when not, with the reason in reason when given.
    int SaveImage(const std::wstring& fileName, int colorMode, int option, const RECT& rect,
        std::wstring* reason = nullptr) const;
    // One page: the header with FormatPrintTitle, the picture in the setup's printable
    // rectangle. False when there was nothing to print.
    bool PrintMetafile(QPrinter& printer, int colorMode) const;
    // Whether every graph of the layout is ready to be drawn for output (CSPGraph::
    // PrepareOutput), queueing what is missing; a closing display draws what it has.
    bool PrepareOutput();

    // --- Focus (GUI thread) ------------------------------------------------------------------
    // Each returns the widget of the display that had the focus before.
    QWidget* FocusDialog();
    QWidget* FocusGraphs();
    void ToggleFocus();
    bool IsDialogFocused() const { return m_bDialogFocused; }
    void SetDialogFocused(bool focused) override { m_bDialogFocused = focused; }
    CSPGraph* GetActiveGraph() const;
    void ActivateGraph(CSPGraph* graph);
    void NotifyModifierKey(int key, LPARAM state);
    // The widget of the display that had the focus last (null when none or gone).
    QWidget* GetLastFocus() const { return m_lastFocus; }
    void SetLastFocus(QWidget* widget);

    // --- Window state (GUI thread) -----------------------------------------------------------
    // The normal position as set: the client area in screen pixels.
    SDisplayPlacement GetPlacement() const;
    void SetPlacement(const SDisplayPlacement& placement);
    // A show command of the window placement: 0 hide, 3 maximise, 5 show, 6 minimise, 9 restore.
    void ShowWithCommand(int command);
    void Center();

    // --- Tool bars and menus (GUI thread) ----------------------------------------------------
    bool AddToolBar(int id, const std::wstring& title, int count, int flags, const int* commandIds);
    bool AddToolBarButton(CSPToolBar& bar, int commandId);
    void AddToolBarSeparator(CSPToolBar& bar);
    CSPToolBar* FindToolBar(int id) const;
    void HideToolBar(CSPToolBar& bar);
    void ShowToolBar(CSPToolBar& bar);
    void DeleteToolBar(CSPToolBar& bar);
    int SetToolBarButtonState(int commandId, int enable, int check, int checkStyle);
    const std::vector<CSPToolBar*>& GetToolBars() const { return m_toolBars; }
    bool AddPopup(const std::vector<std::wstring>& texts, const std::wstring& title);
    bool DeletePopups();
    bool SetPopupItemState(int number, int enable, int check);
    int GetMenuPopup() const { return m_nMenuPopup; }

    // --- Commands and events (GUI thread) ----------------------------------------------------
    void OnToolBarCommand(int commandId);
    void OnMenuCommand(int commandId);
    // The help command of a display: the key F1 for the script.
    void OnHelpCommand();
    // The close command of the window (its close button, Alt+F4): an event for the shell, or
    // without a shell the end of the display.
    void OnCloseRequest();

    // The frame of a display that the object belongs to (the object itself, its parent chain,
    // a floating dock included), or null.
    static CSPDisplayFrame* Of(const QObject* object);
    // A graph of the display changed what the snapshot shows of it (its active pane).
    void OnGraphStateChanged() { RefreshSnapshot(); }
    void OnDialogStateChanged() { RefreshSnapshot(); }

    // The host ends the display when its window closes without a shell.
    void SetEndHandler(std::function<void()> handler) { m_endHandler = std::move(handler); }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The graphs' sizes reach the snapshot.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One row per request type (DisplayRequests.cpp).
    static const SRequestRow<CSPDisplayFrame> kRequestRows[];

    // A posted or sent window message; the result of a sent one.
    LRESULT OnWindowMessage(Message& message);
    void OnRequest(unsigned message, CRequestTicket& ticket);
    // A request that draws the picture is kept while a graph's images are not made
    // (DisplayRequests.cpp); true when it was kept.
    bool KeepUntilPictureReady(Message& message);
    void ReplayHeldMessages();
    void RefreshSnapshot();
    void ApplyTopMost(bool on);
    void EnterFullScreen();
    void LeaveFullScreen();

    // Requests (DisplayRequests.cpp).
    void OnCreateGraph(SDisplayCreateGraph& request, CRequestTicket& ticket);
    void OnDeleteGraph(SDisplayDeleteGraph& request, CRequestTicket& ticket);
    void OnBeginLayout(SDisplayBeginLayout& request, CRequestTicket& ticket);
    void OnEndLayout(SDisplayEndLayout& request, CRequestTicket& ticket);
    void OnBeginSettings(SDisplayBeginSettings& request, CRequestTicket& ticket);
    void OnEndSettings(SDisplayEndSettings& request, CRequestTicket& ticket);
    void OnSetPlacement(SDisplaySetPlacement& request, CRequestTicket& ticket);
    void OnShow(SDisplayShow& request, CRequestTicket& ticket);
    void OnSetShowState(SDisplaySetShowState& request, CRequestTicket& ticket);
    void OnCenter(SDisplayCenter& request, CRequestTicket& ticket);
    void OnCopy(SDisplayCopy& request, CRequestTicket& ticket);
    void OnPrint(SDisplayPrint& request, CRequestTicket& ticket);
    void OnSaveImage(SDisplaySaveImage& request, CRequestTicket& ticket);
    void OnGetActiveGraph(SDisplayGetActiveGraph& request, CRequestTicket& ticket);
    void OnSetActiveGraph(SDisplaySetActiveGraph& request, CRequestTicket& ticket);
    void OnAddToolBar(SDisplayAddToolBar& request, CRequestTicket& ticket);
    void OnDeleteToolBar(SDisplayDeleteToolBar& request, CRequestTicket& ticket);
    void OnHideToolBar(SDisplayHideToolBar& request, CRequestTicket& ticket);
    void OnShowToolBar(SDisplayShowToolBar& request, CRequestTicket& ticket);
    void OnSetToolBarButton(SDisplaySetToolBarButton& request, CRequestTicket& ticket);
    void OnAddPopup(SDisplayAddPopup& request, CRequestTicket& ticket);
    void OnDeletePopups(SDisplayDeletePopups& request, CRequestTicket& ticket);
    void OnSetPopupItem(SDisplaySetPopupItem& request, CRequestTicket& ticket);
    void OnSetDialogState(SDisplaySetDialogState& request, CRequestTicket& ticket);
    void OnSetDialogFont(SDisplaySetDialogFont& request, CRequestTicket& ticket);
    void OnSetDialogLayout(SDisplaySetDialogLayout& request, CRequestTicket& ticket);
    void OnAddDialogPopup(SDisplayAddDialogPopup& request, CRequestTicket& ticket);
    void OnSetDialogPopupItem(SDisplaySetDialogPopupItem& request, CRequestTicket& ticket);
    void OnDeleteDialogPopups(SDisplayDeleteDialogPopups& request, CRequestTicket& ticket);
    void OnSetDialogContextMenu(SDisplaySetDialogContextMenu& request, CRequestTicket& ticket);
    void OnSetDialogItems(SDisplaySetDialogItems& request, CRequestTicket& ticket);
    void OnSetDialogItemBitmap(SDisplaySetDialogItemBitmap& request, CRequestTicket& ticket);
    void OnCreateDialogItem(SDisplayCreateDialogItem& request, CRequestTicket& ticket);
    void OnSetDialogFocus(SDisplaySetDialogFocus& request, CRequestTicket& ticket);
    void OnGetDialogFocus(SDisplayGetDialogFocus& request, CRequestTicket& ticket);
    void OnConnectDialogItem(SDisplayConnectDialogItem& request, CRequestTicket& ticket);
    void OnEditCommand(SDisplayEditCommand& request, CRequestTicket& ticket);
    void OnStartListEdit(SDisplayStartListEdit& request, CRequestTicket& ticket);
    void OnEnable(SDisplayEnable& request, CRequestTicket& ticket);
    void OnFitToDialog(int width, int height);
    void StartJoystick();
    void StopJoystick();

    // Creation.
    bool m_bCreated = false;
    int m_nFlags = 0;
    int m_nDialogStyle = 0;
    std::wstring m_strClass;
    QPointer<CSPDisplayFrame> m_owner;
    bool m_bModal = false;

    CSPGraphContainerWnd* m_pContainer = nullptr;
    // The dock of the script dialog beside the graphs, made when a dialog is first shown.
    QDockWidget* m_pDialogPane = nullptr;
    std::unique_ptr<SDisplayLayout> m_pLayout;
    std::unique_ptr<SDisplayLayout> m_pLayoutEdit;
    std::unique_ptr<SDisplaySettings> m_pSettings;
    std::unique_ptr<SDisplaySettings> m_pSettingsEdit;
    std::unique_ptr<CScriptDialog> m_pDialog;
    QRect m_rcDialog;
    bool m_bDialogShown = false;
    bool m_bDialogEnabled = false;
    // The joystick of a display made with the joystick flag, while it has one.
    std::shared_ptr<IJoystickSource> m_joystick;
    QTimer* m_joystickTimer = nullptr;
    int m_nJoystickButtons = 0;
    bool m_bDialogFocused = false;
    bool m_bCentered = false;

    // The shell, read and written under the shell lock.
    mutable CriticalSection m_shellLock;
    CShell* m_pShell = nullptr;

    std::atomic<bool> m_bClosing { false };
    mutable std::mutex m_busyLock;
    mutable std::condition_variable m_idle;
    int m_nBusy = 0;

    // Tool bars in creation order; the menu bar of script popups.
    std::vector<CSPToolBar*> m_toolBars;
    QMenuBar* m_menuBar = nullptr;
    int m_nMenuPopup = 0;

    // The normal position while the window is maximised, minimised or full screen.
    std::optional<QRect> m_pendingNormal;
    bool m_bInFullScreen = false;
    bool m_bTopMost = false;

    // Modal loops of this display and the window messages held meanwhile.
    struct SHeldMessage {
        QPointer<QObject> receiver;
        Message message;
    };
    int m_nModalDepth = 0;
    std::deque<SHeldMessage> m_held;
    const QEvent* m_replaying = nullptr;
    bool m_replayPosted = false;

    QPointer<QWidget> m_lastFocus;
    std::function<void()> m_endHandler;
    CDisplaySnapshot m_snapshot;
    // Requests that draw the picture, kept until its images are made.
    std::unique_ptr<CPictureWait> m_pictureWait;
};

// Raises a display's busy counter for its lifetime (background drawing of its graphs).
class CDisplayBusy {
public:
    explicit CDisplayBusy(CSPDisplay* display);
    ~CDisplayBusy();
    CDisplayBusy(const CDisplayBusy&) = delete;
    CDisplayBusy& operator=(const CDisplayBusy&) = delete;

private:
    CSPDisplayFrame* m_frame;
};

// Any thread: the display's window is going (no background drawing may start for it).
bool IsDisplayClosing(const CSPDisplay* display);

} // namespace qor
