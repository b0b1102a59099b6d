/*
 * Carries window messages as Qt events, queued by a post or delivered at once by a send. A single
 * mutex guards the set of registered windows that both routes consult. A post holds it from the
 * check until the event is queued, whereas a send gives it up before the handler runs.
 */
#include "zelgraph/window/WindowMessage.h"

#include <QCoreApplication>
#include <mutex>
#include <unordered_set>

#include "platform/QueueHandOver.h"

namespace qor {

namespace {
struct Registry {
    std::mutex lock;
    std::unordered_set<const QObject*> windows;
};

Registry& Windows()
{
    static Registry registry;
    return registry;
}
} // namespace

QEvent::Type CWindowMessageEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void RegisterMessageWindow(QObject* window)
{
    Registry& r = Windows();
    std::lock_guard guard(r.lock);
    r.windows.insert(window);
}

void UnregisterMessageWindow(QObject* window)
{
    Registry& r = Windows();
    // Waits for a post under way on another thread; Qt frees what is still queued when the
    // window is destroyed.
    std::lock_guard guard(r.lock);
    r.windows.erase(window);
}

bool IsMessageWindow(const QObject* window)
{
    Registry& r = Windows();
    std::lock_guard guard(r.lock);
    return r.windows.count(window) != 0;
}

bool PostWindowMessage(QObject* window, Message&& msg)
{
    Registry& r = Windows();
    std::lock_guard guard(r.lock);
    // Checked under the same lock as the post below, so the window cannot be unregistered in
    // between.
    if (!window || r.windows.count(window) == 0)
        return false;
    // The message is moved only after the check, which keeps it intact on failure. Qt owns the
    // event once it is posted.
    auto* event = new CWindowMessageEvent(std::move(msg));
    event->posted = true;
    MarkPostedTo(window);
    QCoreApplication::postEvent(window, event);
    return true;
}

bool PostWindowMessage(QObject* window, std::uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return PostWindowMessage(window, Message { message, wParam, lParam, nullptr });
}

LRESULT SendWindowMessage(QObject* window, Message&& msg)
{
    // The lock is already released again here. Held across sendEvent, it would deadlock a handler
    // that posts, as std::mutex is not recursive.
    if (!window || !IsMessageWindow(window))
        return 0;
    CWindowMessageEvent event(std::move(msg));
    QCoreApplication::sendEvent(window, &event);
    return event.result;
}

LRESULT SendWindowMessage(QObject* window, std::uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return SendWindowMessage(window, Message { message, wParam, lParam, nullptr });
}

} // namespace qor
