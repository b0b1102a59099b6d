// Ctrl going down or up reaches every graph of the window it was pressed in, whichever widget
// has the focus, so that the mouse cursor over a meta segment changes at once.
#pragma once

#include <QObject>

#include "platform/MessageQueue.h"

class QWidget;

namespace qor {

class CSPGraph;

// The flags of a key message: 0 for a key going down, negative for one going up.
inline constexpr LPARAM kModifierKeyDown = 0;
inline constexpr LPARAM kModifierKeyUp = -1;

// Calls the operation with the key and flags for every graph inside the window.
void ForEachGraph(
    QWidget* window, void (CSPGraph::*operation)(int key, LPARAM lParam), int key, LPARAM lParam);

// Installed on the application: Ctrl key presses and releases go to every graph of the
// receiver's window (CSPGraph::OnModifierKey). The event itself goes on unchanged.
class CModifierKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qor
