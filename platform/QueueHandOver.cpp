#include "platform/QueueHandOver.h"

#include <QObject>
#include <QThread>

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

void MarkCallDone([[maybe_unused]] const void* key)
{
#if defined(QOR_MARK_HANDOVER)
    __tsan_release(const_cast<void*>(key));
#endif
}

void MarkCallTaken([[maybe_unused]] const void* key)
{
#if defined(QOR_MARK_HANDOVER)
    __tsan_acquire(const_cast<void*>(key));
#endif
}

} // namespace qor
