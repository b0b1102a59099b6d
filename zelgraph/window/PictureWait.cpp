/*
 * Queues messages that need a finished picture: Keep appends them and starts the timer, whose
 * ticks run Retry until the queue is empty.
 */
#include "zelgraph/window/PictureWait.h"

#include <utility>

namespace qor {

CPictureWait::CPictureWait(
    QObject& window, std::function<bool()> ready, std::function<void(Message&)> deliver)
    : m_window(&window)
    , m_ready(std::move(ready))
    , m_deliver(std::move(deliver))
{
    m_timer.setInterval(kRetryMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Retry(); });
}

bool CPictureWait::Keep(Message& message)
{
    if (m_kept.empty() && m_ready())
        return false;
    m_kept.push_back(
        SKept { std::move(message), std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs) });
    m_timer.start();
    return true;
}

void CPictureWait::Retry()
{
    // A local copy, because the window owns this object: once a delivery has destroyed both,
    // members can no longer be read.
    const QPointer<QObject> window = m_window;
    while (!m_kept.empty()) {
        if (!m_ready() && std::chrono::steady_clock::now() < m_kept.front().deadline)
            return;
        // Leaves the queue before delivery, so a nested event loop that runs Retry again cannot
        // deliver it twice.
        SKept kept = std::move(m_kept.front());
        m_kept.pop_front();
        m_deliver(kept.message);
        // A handler that opened a modal loop may have outlived its window.
        if (!window)
            return;
    }
    m_timer.stop();
}

} // namespace qor
