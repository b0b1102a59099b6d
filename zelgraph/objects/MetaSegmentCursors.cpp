// The mouse cursors of meta segments: the standard shapes, and the six resize cursors drawn
// as 32 × 32 monochrome bitmaps (a double arrow through a short crossing line).
#include <QBitmap>
#include <QPainter>
#include <QPolygon>
#include <map>

#include "zelgraph/objects/MetaSegment.h"

namespace qor {

namespace {
struct ResizeShape {
    int cursor;
    QPoint from; // arrow tips
    QPoint to;
    QPoint hotSpot;
};

constexpr int kSize = 32;

const ResizeShape kShapes[] = {
    { MSC_RESIZE_VERTICAL, { 16, 3 }, { 16, 28 }, { 16, 15 } },
    { MSC_RESIZE_HORIZONTAL, { 3, 16 }, { 28, 16 }, { 15, 16 } },
    { MSC_RESIZE_TOP_LEFT, { 5, 5 }, { 26, 26 }, { 15, 15 } },
    { MSC_RESIZE_BOTTOM_RIGHT, { 5, 5 }, { 26, 26 }, { 16, 16 } },
    { MSC_RESIZE_BOTTOM_LEFT, { 26, 5 }, { 5, 26 }, { 16, 15 } },
    { MSC_RESIZE_TOP_RIGHT, { 26, 5 }, { 5, 26 }, { 15, 16 } },
};

// One arrow head at tip, pointing away from base.
QPolygon ArrowHead(QPointF tip, QPointF base)
{
    QPointF d = tip - base;
    const double len = std::hypot(d.x(), d.y());
    d /= len;
    const QPointF n(-d.y(), d.x());
    const QPointF back = tip - d * 6;
    return QPolygon({ tip.toPoint(), (back + n * 4).toPoint(), (back - n * 4).toPoint() });
}

void DrawShape(QBitmap& bitmap, const ResizeShape& shape, int grow)
{
    bitmap.fill(Qt::color0);
    QPainter painter(&bitmap);
    painter.setPen(QPen(Qt::color1, 1 + 2 * grow));
    painter.setBrush(Qt::color1);
    painter.drawLine(shape.from, shape.to);
    painter.drawPolygon(ArrowHead(shape.from, shape.to));
    painter.drawPolygon(ArrowHead(shape.to, shape.from));
    // The crossing line, at right angles through the middle.
    const QPointF mid = (QPointF(shape.from) + QPointF(shape.to)) / 2;
    QPointF d = QPointF(shape.to - shape.from);
    d /= std::hypot(d.x(), d.y());
    const QPointF n(-d.y(), d.x());
    painter.drawLine((mid + n * 7).toPoint(), (mid - n * 7).toPoint());
}

QCursor MakeResizeCursor(const ResizeShape& shape)
{
    QBitmap bitmap(kSize, kSize);
    QBitmap mask(kSize, kSize);
    DrawShape(bitmap, shape, 0);
    DrawShape(mask, shape, 1); // a white rim around the black shape
    return QCursor(bitmap, mask, shape.hotSpot.x(), shape.hotSpot.y());
}
} // namespace

QCursor MakeMetaSegmentCursor(int cursor)
{
    static const std::map<int, Qt::CursorShape> kStandard = {
        { MSC_NONE, Qt::ArrowCursor },
        { MSC_HAND, Qt::PointingHandCursor },
        { MSC_SIZEALL, Qt::SizeAllCursor },
        { MSC_SIZENS, Qt::SizeVerCursor },
        { MSC_SIZEWE, Qt::SizeHorCursor },
    };
    if (const auto it = kStandard.find(cursor); it != kStandard.end())
        return QCursor(it->second);
    for (const ResizeShape& shape : kShapes)
        if (shape.cursor == cursor)
            return MakeResizeCursor(shape);
    return QCursor(Qt::ArrowCursor);
}

} // namespace qor
