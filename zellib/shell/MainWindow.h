// The main window as the core sees it: a target for posted messages. The environment holds
// it; shells post WM_CLOSE to it when their threads end, the log poster posts
// UWM_LOG_MESSAGE lines (payload: the line as std::wstring; wParam 1 clears the log), and the
// MSG command posts UWM_MAIN_WINDOW_CONTROL. The application's dialog implements it on the
// GUI thread; headless runs and tests provide their own.
#pragma once

#include "platform/MessageQueue.h"

namespace qor {

class CMainWindow {
public:
    virtual ~CMainWindow() = default;
    // Queues the message for the window's thread; never blocks, any thread. On failure msg
    // keeps its payload, which then stays with the sender.
    virtual bool PostMessage(Message&& msg) = 0;
};

} // namespace qor
