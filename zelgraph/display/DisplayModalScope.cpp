/*
 * Counts the modal loops of a display through EnterModal and LeaveModal, and passes its posted
 * window messages to HoldMessage, whose true answer keeps them from their receiver.
 */
#include "zelgraph/display/DisplayModalScope.h"

#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {

CDisplayModalScope::CDisplayModalScope(QObject* window)
    : m_display(CSPDisplayFrame::Of(window))
{
    if (m_display)
        m_display->EnterModal();
}

CDisplayModalScope::~CDisplayModalScope()
{
    // Null if the frame was destroyed during the loop.
    if (m_display)
        m_display->LeaveModal();
}

bool CDisplayMessageGate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != CWindowMessageEvent::EventType())
        return false;
    auto* message = static_cast<CWindowMessageEvent*>(event);
    if (!message->posted)
        return false;
    CSPDisplayFrame* display = CSPDisplayFrame::Of(watched);
    return display && display->HoldMessage(watched, *message);
}

} // namespace qor
