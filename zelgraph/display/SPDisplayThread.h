// CSPDisplayThread: the host of one display window. Every display runs on the one GUI thread;
// the host keeps the start/created handshake with the creating shell and the display's end.
//
// Start: the shell stores the parameters in the start block and signals m_pStart before it
// asks the GUI thread to create the window, so the GUI thread never waits; the GUI thread
// makes the host, the host makes the window and signals m_pCreated; the shell, which waited
// for m_pCreated, then sets the display's shell under the display's shell lock.
// End: the host marks the display closing, polls its busy counter with a 5 ms timer and
// destroys the window when the counter is 0 (and no modal loop of the display is open); a
// modal display first enables and raises its owner.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

#include "platform/Sync.h"
#include "runtime/display/DisplayService.h"

namespace qor {

class CSPDisplayFrame;

// What the creating shell hands the GUI thread, shared by both until both are done with it.
struct SDisplayStart {
    explicit SDisplayStart(const SDisplayStartParams& startParams)
        : params(startParams)
    {
    }
    SDisplayStartParams params;
    // Signalled by the shell once the parameters are stored.
    Event m_pStart { true, false };
    // Signalled by the GUI thread once the window exists (display set) or cannot be made.
    Event m_pCreated { true, false };
    CSPDisplayFrame* display = nullptr;
};

class CSPDisplayThread final : public QObject {
public:
    // GUI thread. ended is called (once, on the GUI thread) when the window has been destroyed;
    // the host is deleted later by whoever owns it.
    CSPDisplayThread(std::shared_ptr<SDisplayStart> start, std::function<void(CSPDisplayThread*)> ended);
    ~CSPDisplayThread() override;

    // GUI thread: makes the window (owner: a live frame or null); true when it exists.
    bool InitInstance(CSPDisplayFrame* owner);
    // GUI thread: hands the window (or none) to the waiting shell.
    void SignalCreated();
    CSPDisplayFrame* GetDisplay() const { return m_display; }
    // Any thread (under the host service's lock): the display this host was made for, set
    // once before the host is listed. Only compared, never dereferenced: the window may be
    // going away on the GUI thread while a shell asks for its end.
    const CSPDisplay* GetIdentity() const { return m_identity; }
    // Any thread: the display was made modal to an owner (fixed at its start).
    bool IsModal() const { return m_start->params.modal && m_start->params.parent; }

    // GUI thread: ends the display (the quit of its message loop); later calls do nothing.
    void Quit();
    // GUI thread: ends it now, waiting for background drawing (the end of the program).
    void DestroyNow();
    bool IsQuitting() const { return m_quitting; }

protected:
    bool event(QEvent* event) override;

private:
    void ExitInstance();
    void PollBusy();

    std::shared_ptr<SDisplayStart> m_start;
    std::function<void(CSPDisplayThread*)> m_ended;
    QPointer<CSPDisplayFrame> m_display;
    const CSPDisplay* m_identity = nullptr;
    QTimer m_poll;
    bool m_quitting = false;
};

} // namespace qor
