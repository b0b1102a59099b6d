// CPictureWait: a request that draws a window's picture for output (an image file, a printed
// page, the clipboard) waits here until every function of the picture has its image, instead
// of drawing a pane whose image is still being calculated, or was never made because the
// screen has not drawn the pane since its data came or its view changed. The request's message
// is kept unanswered, so that the shell that asked goes on waiting for it as it does for any
// request; the picture is asked again every kRetryMs (which queues the calculations still
// missing), and the message is delivered once the picture is ready, or after kLimitMs with
// what there is then. Meanwhile the GUI thread goes on with other messages: it never waits for
// a worker. Kept messages are delivered in the order they came. GUI thread only; the window
// owns its wait, and messages still kept when it goes answer their shells with 0.
#pragma once

#include <QPointer>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>

#include "platform/MessageQueue.h"

namespace qor {

class CPictureWait {
public:
    static constexpr int kRetryMs = 10;
    static constexpr int kLimitMs = 30000;

    // ready: whether the picture is ready for output, queueing what it still misses; deliver:
    // runs a kept message as if it came now. Both are called on the GUI thread, from the
    // window's event loop.
    CPictureWait(QObject& window, std::function<bool()> ready, std::function<void(Message&)> deliver);
    CPictureWait(const CPictureWait&) = delete;
    CPictureWait& operator=(const CPictureWait&) = delete;

    // A message of a request that draws the picture: kept (moved from message) when the
    // picture is not ready or earlier messages are still kept, and true; false, with the
    // message untouched, when it may run now.
    bool Keep(Message& message);
    std::size_t GetKeptCount() const { return m_kept.size(); }

private:
    struct SKept {
        Message message;
        std::chrono::steady_clock::time_point deadline;
    };
    // Delivers the kept messages from the oldest while the picture is ready or their time is up.
    void Retry();

    QPointer<QObject> m_window;
    std::function<bool()> m_ready;
    std::function<void(Message&)> m_deliver;
    std::deque<SKept> m_kept;
    QTimer m_timer;
};

} // namespace qor
