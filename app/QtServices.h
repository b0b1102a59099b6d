// The Qt implementations of the platform's GUI services: message boxes shown on the GUI
// thread while the asking thread waits, and tasks handed to the GUI thread as queued calls.
// Constructed and installed on the GUI thread after the QApplication exists.
#pragma once

#include "platform/GuiDispatcher.h"
#include "platform/UserPrompt.h"

namespace qor {

class CQtUserPrompt final : public UserPrompt {
public:
    // Any thread. While the application is closing down no box can be shown any more; the
    // default button answers then.
    PromptAnswer Ask(const PromptRequest& request) override;
};

class CQtGuiDispatcher final : public GuiDispatcher {
public:
    void Post(std::function<void()> task) override;
    void Invoke(std::function<void()> task) override;
    bool IsGuiThread() const override;
};

// True when Qt runs without a display ("offscreen" or "minimal" platform).
bool IsHeadlessPlatform();

} // namespace qor
