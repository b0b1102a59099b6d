// Window messages of graph windows as Qt events: (message, wParam, lParam) with an optional
// heap payload that belongs to the event. Posts go through a registry of live windows, so a
// post to a window that is gone fails (the payload stays with the caller's Message and is
// freed there); a window destroyed with posts pending frees them with their payloads. Sends
// are delivered at once on the window's thread and carry a result back.
#pragma once

#include <QEvent>
#include <QObject>

#include "platform/MessageQueue.h"

namespace qor {

using LRESULT = std::intptr_t;

inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
// Posted from any thread to a graph window: repaint it (a worker cannot touch widgets).
inline constexpr std::uint32_t WM_PAINT = 0x000F;

class CWindowMessageEvent final : public QEvent {
public:
    static QEvent::Type EventType();
    explicit CWindowMessageEvent(Message&& msg)
        : QEvent(EventType())
        , message(std::move(msg))
    {
    }
    Message message;
    LRESULT result = 0;
    // Set for a message that was posted (queued), clear for one that is sent.
    bool posted = false;
};

// Windows that take posted messages register for their lifetime (constructor to destructor,
// on their own thread).
void RegisterMessageWindow(QObject* window);
void UnregisterMessageWindow(QObject* window);
bool IsMessageWindow(const QObject* window);

// Any thread. False, with msg untouched, when the window is not registered.
bool PostWindowMessage(QObject* window, Message&& msg);
bool PostWindowMessage(QObject* window, std::uint32_t message, WPARAM wParam, LPARAM lParam);
// The window's thread only: delivers the message now and returns the handler's result (0 when
// the window is not registered).
LRESULT SendWindowMessage(QObject* window, Message&& msg);
LRESULT SendWindowMessage(QObject* window, std::uint32_t message, WPARAM wParam, LPARAM lParam);

// Packs a point as x in the low and y in the high 16 bits.
constexpr LPARAM MakePointLParam(int x, int y)
{
    return static_cast<LPARAM>(
        (static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
}

} // namespace qor
