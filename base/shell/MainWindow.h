// The main window as the core sees it: a target for posted messages. The environment holds
// it; shells post WM_CLOSE to it when their threads end, the log poster posts
// UWM_LOG_MESSAGE lines (payload: the line as std::wstring; wParam 1 clears the log), and the
// MSG command posts UWM_MAIN_WINDOW_CONTROL. The application's dialog implements it on the
// GUI thread; headless runs and tests provide their own.
#pragma once

#include <string>

#include "platform/MessageQueue.h"

namespace qor {

// Actions (wParam) of UWM_MAIN_WINDOW_CONTROL and what travels with them.
inline constexpr WPARAM MAINWINDOW_SHOW = 0; // lParam: (window state + 1) | (show state + 1) << 4
inline constexpr WPARAM MAINWINDOW_ADD_POPUP = 1; // payload: std::vector<std::wstring>, title first
inline constexpr WPARAM MAINWINDOW_BUILD_MENU = 2;
inline constexpr WPARAM MAINWINDOW_CLEAR_MENU = 3;
inline constexpr WPARAM MAINWINDOW_LOG_FILE = 4; // payload: the file name as std::wstring; none closes
inline constexpr WPARAM MAINWINDOW_HIDE = 5;

// The main window's states and normal placement as MSG MAIN reports them.
struct SMainWindowState {
    int windowState = 0; // 0 no window, 1 hidden, 2 visible, 3 enabled
    int showState = -1; // 0 minimized, 1 restored, 2 maximized, 3 shown; -1 without a window
    int x = -1;
    int y = -1;
    int width = -1;
    int height = -1;
    std::wstring title;
};

class CMainWindow {
public:
    virtual ~CMainWindow() = default;
    // Queues the message for the window's thread; never blocks, any thread. On failure msg
    // keeps its payload, which then stays with the sender.
    virtual bool PostMessage(Message&& msg) = 0;

    // MSG MAIN's view of the window. Any thread, and without waiting for the window's thread:
    // callers hold the environment lock. A window that cannot be asked answers as no window
    // and ignores the changes.
    virtual SMainWindowState GetWindowState() { return {}; }
    // Sets the normal placement and shows the window there.
    virtual void SetPlacement(int /*x*/, int /*y*/, int /*width*/, int /*height*/) { }
    virtual void SetTitle(const std::wstring& /*title*/) { }
};

} // namespace qor
