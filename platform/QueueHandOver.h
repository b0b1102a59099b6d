// Hand-overs through Qt's posted-event queue, made visible to the thread sanitizer.
//
// A thread that posts an event hands everything it wrote before to the thread that delivers
// it: Qt's post-event list is guarded by a lock that both sides take. Qt's locks wait on
// futexes, which the sanitizer does not see, so without these marks every message text,
// payload and captured value that crosses that queue is reported as a race. The marks model
// that lock, one per receiving thread; they cost nothing outside a sanitizer build. An event
// must be complete when it is marked posted: calls are therefore posted as events of our own
// (PostCall), not as Qt's queued calls, whose closures Qt builds after any mark could be made.
#pragma once

#include <functional>
#include <memory>

#include <QObject>

class QEvent;

namespace qor {

class Event;

// Before posting an event to receiver (any thread), once the event is built.
void MarkPostedTo(const QObject* receiver);
// When the thread receiver lives in delivers an event to it, before anything reads the event.
void MarkDeliveredTo(const QObject* receiver);

// Queues task to run on the thread receiver lives in; receiver's event() runs it through
// RunPostedCall. A call still queued when receiver goes is dropped unrun.
void PostCall(QObject* receiver, std::function<void()> task);
// Runs event when it is a call posted by PostCall and returns true; false for other events.
bool RunPostedCall(QEvent* event);

// An object that runs the calls posted to it, on the thread it lives in.
class CCallReceiver final : public QObject {
public:
    bool event(QEvent* event) override;
};

// Posts task as PostCall does and returns an event that is set once the posted call is gone:
// on receiver's thread after it ran, or wherever Qt discarded it unrun (the receiver went).
// The event is one of ours, so what the task wrote is seen as handed to whoever waits on it.
std::shared_ptr<Event> PostCallSignalled(QObject* receiver, std::function<void()> task);

// Runs task through PostCall and waits until it has run, or until it was dropped unrun (the
// receiver went). The wait is one of ours, so what the task wrote is seen as handed back to
// the caller. Not to be called on receiver's own thread.
void InvokeQueuedAndWait(QObject* receiver, const std::function<void()>& task);

} // namespace qor
