/*
 * Replays a metafile picture in a window that blocks its owner by hand. The constructor disables
 * the owner and the destructor enables it again. Esc only calls close, and since closing deletes
 * the window, that path leads through the destructor as well. Each paint stretches the picture to
 * the current client size, so resizing rescales it.
 */
#include "zelgraph/window/SPGraphPreviewWnd.h"

#include <QKeyEvent>
#include <QPainter>

#include "zelgraph/draw/GdiDC.h"

namespace qor {

namespace {

constexpr char kPreviewTitle[] = "QOr Graphic Print Preview";

} // namespace

CSPGraphPreviewWnd::CSPGraphPreviewWnd(
    std::unique_ptr<CGdiMetafile> metafile, int width, int height, QWidget* owner)
    : QWidget(owner, Qt::Window)
    , m_metafile(std::move(metafile))
    , m_owner(owner)
{
    setObjectName(QStringLiteral("preview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kPreviewTitle));
    // The client area has the picture's size; the frame comes around it.
    resize(width, height);
    if (owner) {
        QRect placed(QPoint(0, 0), size());
        placed.moveCenter(owner->frameGeometry().center());
        move(placed.topLeft());
        owner->setEnabled(false);
    }
    // The window itself stays enabled above its disabled owner.
    setEnabled(true);
    show();
    activateWindow();
    setFocus();
}

CSPGraphPreviewWnd::~CSPGraphPreviewWnd()
{
    // Null when the owner is itself being destroyed and takes this child window with it.
    if (m_owner) {
        m_owner->setEnabled(true);
        m_owner->raise();
        m_owner->activateWindow();
    }
}

void CSPGraphPreviewWnd::paintEvent(QPaintEvent*)
{
    if (!m_metafile)
        return;
    CGdiDC dc(*this);
    dc.PlayMetafile(*m_metafile, RECT { 0, 0, width(), height() });
}

void CSPGraphPreviewWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    event->accept();
}

} // namespace qor
