// The Qt implementations of the platform's GUI services: message boxes shown on the GUI
// thread while the asking thread waits, tasks handed to the GUI thread as queued calls, and
// the clipboard. Constructed and installed on the GUI thread after the QApplication exists.
#pragma once

#include "platform/Clipboard.h"
#include "platform/DesktopServices.h"
#include "platform/GuiDispatcher.h"
#include "platform/QueueHandOver.h"
#include "platform/UserPrompt.h"

namespace qor {

class CQtUserPrompt final : public UserPrompt {
public:
    // Any thread. While the application is closing down no box can be shown any more; the
    // default button answers then.
    PromptAnswer Ask(const PromptRequest& request) override;

private:
    CCallReceiver m_calls; // runs the boxes asked from other threads
};

class CQtGuiDispatcher final : public GuiDispatcher {
public:
    void Post(std::function<void()> task) override;
    void Invoke(std::function<void()> task) override;
    bool IsGuiThread() const override;

private:
    CCallReceiver m_calls; // runs the tasks on the GUI thread
};

// QClipboard, reached on the GUI thread through the installed GuiDispatcher; the calling
// thread waits. Without a dispatcher, or while the application is closing down, the
// clipboard is unavailable.
class CQtClipboard final : public ClipboardService {
public:
    bool GetText(std::wstring& text) override;
    bool SetText(const std::wstring& text) override;
    bool SetData(const std::vector<ClipboardFormat>& formats) override;
    bool Empty() override;
};

// The application's screens and the toolkit's beep, asked on the GUI thread while the calling
// thread waits. The monitors are the screens in the application's order (without a display:
// the offscreen screen); every beep type sounds the toolkit's beep, and a tone is that beep
// held for its duration, since the toolkit has no tone of its own. Without a GUI thread to ask
// there is no monitor and no beep is accepted.
class CQtDesktop final : public CDesktopServices {
public:
    int GetMonitorCount() override;
    SVirtualScreen GetVirtualScreen() override;
    bool EnumerateMonitors(const std::function<bool(const SMonitorRect&)>& visit) override;
    bool MessageBeep(unsigned type) override;
    bool Beep(int frequency, int durationMs) override;
};

// True when Qt runs without a display ("offscreen" or "minimal" platform).
bool IsHeadlessPlatform();

} // namespace qor
