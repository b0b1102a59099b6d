/*
 * Scales a printed page into a button and paints it. The setter stores the layout in centimetres;
 * each paint passes it with the button's current size to ComputePreview, which returns pixel
 * rectangles for page, available area and picture. These are then painted from back to front, so
 * later fills cover earlier ones.
 */
#include "zelgraph/window/PrintPreviewButton.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace qor {

namespace {

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int Round(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

QRect ToQ(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

// Fits the page's aspect into the button, then places the rest in page centimetres. With the
// default layout in a 120 by 120 button, the page spans 18 to 100 across and 1 to 117 down, about
// 3.9 pixels per cm; the header moves the available top to 5, and 1 cm margins leave a picture
// from 22, 9 to 96, 113.
PreviewRects ComputePreview(const PreviewLayout& l, int width, int height)
{
    // Room for the shadow at the right and bottom.
    const double dl = 1, dt = 1, dr = width - 3, db = height - 3;
    const double dw = dr - dl, dh = db - dt;
    const double aspect = l.pageWidth > 0 ? l.pageHeight / l.pageWidth : 1;
    const double cx = (dl + dr) / 2, cy = (dt + db) / 2;
    double halfW, halfH;
    if (dw > 0 && dh / dw > aspect) {
        halfW = std::trunc(dw / 2);
        halfH = std::trunc(dw * aspect / 2);
    } else {
        halfH = std::trunc(dh / 2);
        halfW = std::trunc(dh / aspect / 2);
    }
    const double pl = std::trunc(cx) - halfW, pr = std::trunc(cx) + halfW;
    const double pt = std::trunc(cy) - halfH, pb = std::trunc(cy) + halfH;
    const double sx = l.pageWidth > 0 ? (pr - pl) / l.pageWidth : 0;
    const double sy = l.pageHeight > 0 ? (pb - pt) / l.pageHeight : 0;
    double al = pl, at = pt + l.header * sy, ar = pr, ab = pb;
    // Mode 1 keeps the upper half of the area below the header, mode 2 its upper left quarter.
    if (l.sizeMode == 1 || l.sizeMode == 2)
        ab = (at + pb) / 2;
    if (l.sizeMode == 2)
        ar = (pl + pr) / 2;
    double xl = al, xt = at, xr = ar, xb = ab;
    if (l.sizeMode >= 0 && l.sizeMode <= 2) {
        xl = al + l.margins[0] * sx;
        xr = ar - l.margins[1] * sx;
        xt = at + l.margins[2] * sy;
        xb = ab - l.margins[3] * sy;
    } else if (l.sizeMode >= 3 && l.sizeMode <= 5) {
        // Modes 3 to 5 use the picture's own size from the left and top margins; the right and
        // bottom margins play no part.
        xl = pl + l.margins[0] * sx;
        xt = at + l.margins[2] * sy;
        xr = xl + l.pictureWidth * sx;
        xb = xt + l.pictureHeight * sy;
    }
    return PreviewRects { RECT { Round(pl), Round(pt), Round(pr), Round(pb) },
        RECT { Round(al), Round(at), Round(ar), Round(ab) },
        RECT { Round(xl), Round(xt), Round(xr), Round(xb) } };
}

CPrintPreviewButton::CPrintPreviewButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setMinimumSize(120, 120);
}

void CPrintPreviewButton::SetPreviewLayout(bool landscape, int sizeMode, float pageWidth, float pageHeight,
    float, float left, float right, float top, float bottom, float pictureWidth, float pictureHeight)
{
    m_layout.landscape = landscape;
    m_layout.sizeMode = sizeMode;
    m_layout.pageWidth = pageWidth;
    m_layout.pageHeight = pageHeight;
    m_layout.header = 1.0f;
    m_layout.margins = { left, right, top, bottom };
    m_layout.pictureWidth = pictureWidth;
    m_layout.pictureHeight = pictureHeight;
}

void CPrintPreviewButton::paintEvent(QPaintEvent*)
{
    // Drawn off screen first, then copied.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    {
        QPainter p(&image);
        const PreviewRects r = ComputePreview(m_layout, width(), height());
        const QRect page = ToQ(r.page);
        // The shadow reaches 3 pixels past the page, which is the room ComputePreview left at the
        // right and bottom.
        p.fillRect(page.translated(3, 3), Qt::black);
        p.setPen(Qt::black);
        p.drawRect(page.adjusted(-1, -1, 0, 0));
        p.fillRect(page, QColor(105, 105, 105));
        p.fillRect(ToQ(r.available), QColor(192, 192, 192));
        // A picture with its own size can be larger than the page, so it is cut at the page's
        // edge.
        p.setClipRect(page);
        p.fillRect(ToQ(r.picture), Qt::white);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

} // namespace qor
