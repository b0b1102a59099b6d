// CDisplayKeyFilter: the key pre-translation of display windows, installed once on the
// application. A key pressed in a display (in its frame, its graphs, its dialog, a floating
// dock) goes first to the display's dialog (CSPDialog::HandleKeyDown and HandleKeyUp); Alt+F4
// becomes the display's close command. A key that reaches a widget of a display stays with
// that widget, as it would in a window of the system the program came from: Qt's passing of an
// ignored key to the parent widgets, up to the frame that would report it as a second KEY
// event, is cut off. GUI thread.
#pragma once

#include <QObject>

namespace qor {

class CDisplayKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The key event being delivered to its first receiver, while it is.
    const QEvent* m_event = nullptr;
    const QObject* m_receiver = nullptr;
};

} // namespace qor
