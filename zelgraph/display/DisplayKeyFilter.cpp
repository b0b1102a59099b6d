/*
 * Catches the key events of display windows before their receiver sees them. The display's script
 * dialog is asked first, then a pressed Alt+F4 becomes a posted close, and what is left goes to
 * its first receiver through a nested sendEvent. That nested delivery comes back through this same
 * filter, which knows the event again by the pointer in m_event.
 */
#include "zelgraph/display/DisplayKeyFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "runtime/display/DisplayServices.h"
#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/window/KeyCodes.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {

bool CDisplayKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return false;
    if (event == m_event) {
        // The event on its way: to its receiver it goes on; a parent it would travel to next
        // never sees it.
        if (watched == m_receiver)
            return false;
        // Both are needed: Qt ends its walk to the parents only for an event that was filtered and
        // accepted.
        event->accept();
        return true;
    }
    CSPDisplayFrame* display = CSPDisplayFrame::Of(watched);
    if (!display)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = VirtualKeyFromQt(key->key());
    if (CScriptDialog* dialog = display->GetScriptDialog()) {
        const Qt::KeyboardModifiers held = key->modifiers();
        const int modifiers = ((held & Qt::ShiftModifier) ? KEYMOD_SHIFT : 0)
            | ((held & Qt::ControlModifier) ? KEYMOD_CONTROL : 0)
            | ((held & Qt::AltModifier) ? KEYMOD_ALT : 0);
        const bool taken
            = dialog->HandleKey(static_cast<QWidget*>(watched), type == QEvent::KeyPress, code, modifiers);
        if (taken) {
            event->accept();
            return true;
        }
    }
    if (type == QEvent::KeyPress && key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier)) {
        PostWindowMessage(display, WM_CLOSE, 0, 0);
        event->accept();
        return true;
    }
    if (watched == display)
        return false;
    // Delivered here to its receiver alone; nested deliveries pass the test above.
    const QEvent* outerEvent = std::exchange(m_event, event);
    // The outer pair is kept on the stack, because a key handler may run a loop that delivers
    // another key.
    const QObject* outerReceiver = std::exchange(m_receiver, watched);
    QCoreApplication::sendEvent(watched, event);
    m_event = outerEvent;
    m_receiver = outerReceiver;
    // Accepted even if the receiver ignored it, or Qt would offer it to the parent.
    event->accept();
    return true;
}

} // namespace qor
