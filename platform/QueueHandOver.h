// Hand-overs through Qt's posted-event queue, made visible to the thread sanitizer.
//
// A thread that posts an event or a queued call hands everything it wrote before to the thread
// that delivers it: Qt's post-event list is guarded by a lock that both sides take. Qt's locks
// wait on futexes, which the sanitizer does not see, so without these marks every message text,
// payload and captured value that crosses that queue is reported as a race. The marks model
// that lock, one per receiving thread; they cost nothing outside a sanitizer build.
#pragma once

class QObject;

namespace qor {

// Before posting an event or a queued call to receiver (any thread).
void MarkPostedTo(const QObject* receiver);
// When the thread receiver lives in delivers an event to it (before anything reads the event).
void MarkDeliveredTo(const QObject* receiver);

// A call run on another thread while its caller waits (a blocking queued call): the running
// side marks the end of the call, the waiting side takes it once the wait is over. key names
// the call (the address of something both sides share, e.g. the task).
void MarkCallDone(const void* key);
void MarkCallTaken(const void* key);

} // namespace qor
