// CSPGraphPreviewWnd: the "QOr Graphic Print Preview" window of the Copy/Print dialog. It
// shows a picture stretched over its client area, closes on Esc, and keeps its owner disabled
// while it is open; closing it enables the owner again and brings it to the front.
//
// GUI thread only. The window deletes itself when closed; it owns its picture.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

namespace qor {

class CGdiMetafile;

class CSPGraphPreviewWnd final : public QWidget {
public:
    // A top-level window (owned by owner's window) whose client area is width × height,
    // centred on the owner and shown; the owner is disabled meanwhile.
    CSPGraphPreviewWnd(std::unique_ptr<CGdiMetafile> metafile, int width, int height, QWidget* owner);
    ~CSPGraphPreviewWnd() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<CGdiMetafile> m_metafile;
    QPointer<QWidget> m_owner;
};

} // namespace qor
