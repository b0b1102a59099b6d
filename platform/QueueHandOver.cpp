/*
 * Runs functions on the thread a QObject lives in: each is wrapped in an event, posted to that
 * thread's queue and unwrapped when CCallReceiver::event gets it. The waiting variants signal on
 * destruction of the posted call, not on its completion. Under the thread sanitizer the two mark
 * functions record that posting happens before delivery; in other builds they do nothing.
 */
#include "platform/QueueHandOver.h"

#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include "platform/Sync.h"

#if defined(__SANITIZE_THREAD__)
#define QOR_MARK_HANDOVER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QOR_MARK_HANDOVER 1
#endif
#endif

#if defined(QOR_MARK_HANDOVER)
#include <sanitizer/tsan_interface.h>
#endif

namespace qor {

namespace {

#if defined(QOR_MARK_HANDOVER)
// The queue of the thread receiver lives in (each thread has one post-event list).
void* QueueOf(const QObject* receiver)
{
    return receiver ? static_cast<void*>(receiver->thread()) : nullptr;
}
#endif

class CPostedCall final : public QEvent {
public:
    static QEvent::Type Kind()
    {
        // Registered once, on first use, so that posting and RunPostedCall compare against the
        // same type number.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit CPostedCall(std::function<void()> call)
        : QEvent(Kind())
        , task(std::move(call))
    {
    }
    std::function<void()> task;
};

} // namespace

void MarkPostedTo([[maybe_unused]] const QObject* receiver)
{
#if defined(QOR_MARK_HANDOVER)
    if (void* queue = QueueOf(receiver))
        __tsan_release(queue);
#endif
}

void MarkDeliveredTo([[maybe_unused]] const QObject* receiver)
{
#if defined(QOR_MARK_HANDOVER)
    if (void* queue = QueueOf(receiver))
        __tsan_acquire(queue);
#endif
}

void PostCall(QObject* receiver, std::function<void()> task)
{
    auto* event = new CPostedCall(std::move(task));
    // The mark has to come before the post, since the receiver's thread may run the event before
    // postEvent returns.
    MarkPostedTo(receiver);
    // From here Qt owns the event and deletes it, whether delivered or discarded.
    QCoreApplication::postEvent(receiver, event);
}

bool RunPostedCall(QEvent* event)
{
    if (event->type() != CPostedCall::Kind())
        return false;
    if (auto& task = static_cast<CPostedCall*>(event)->task)
        task();
    return true;
}

bool CCallReceiver::event(QEvent* event)
{
    MarkDeliveredTo(this);
    return RunPostedCall(event) || QObject::event(event);
}

std::shared_ptr<Event> PostCallSignalled(QObject* receiver, std::function<void()> task)
{
    // The event is set when the posted call, and with it the task's copy of the guard, is
    // destroyed.
    struct SRelease {
        std::shared_ptr<Event> done;
        ~SRelease()
        {
            if (done)
                done->Set();
        }
    };
    auto done = std::make_shared<Event>();
    // The guard is shared because std::function needs a copyable callable; only the last copy to
    // go sets the event.
    auto release = std::make_shared<SRelease>();
    release->done = done;
    PostCall(receiver, [task = std::move(task), release = std::move(release)] { task(); });
    return done;
}

void InvokeQueuedAndWait(QObject* receiver, const std::function<void()>& task)
{
    // Capturing by reference works because the wait outlasts the posted call. It also ends when
    // the call is discarded unrun, so returning does not prove that task ran.
    PostCallSignalled(receiver, [&task] { task(); })->Wait();
}

} // namespace qor
