// Modal loops of one display. A handler of a display that opens a modal loop (a message box,
// a print dialog, a preview) does so inside a CDisplayModalScope: while the display's modal
// depth is above 0, the window messages posted to its windows (the frame, its graphs, panes
// and controls, requests and input data alike) are held and replayed in their order once the
// outermost loop has ended, so that no handler of the display runs inside another one. Other
// displays go on running in the same loop. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>

namespace qor {

class CSPDisplayFrame;

class CDisplayModalScope {
public:
    // The display of window (a widget of a display, or the frame); nothing for other objects.
    explicit CDisplayModalScope(QObject* window);
    ~CDisplayModalScope();
    CDisplayModalScope(const CDisplayModalScope&) = delete;
    CDisplayModalScope& operator=(const CDisplayModalScope&) = delete;

private:
    QPointer<CSPDisplayFrame> m_display;
};

// Installed on the application by the display service: holds the posted window messages of
// displays in a modal loop.
class CDisplayMessageGate : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qor
