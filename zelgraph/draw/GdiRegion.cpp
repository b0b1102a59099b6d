/*
 * Builds, tests and erodes pixel regions with QRegion, converting between RECT, whose right and
 * bottom are exclusive, and QRect, whose right() and bottom() are the last pixels inside.
 */
#include "zelgraph/draw/GdiRegion.h"

#include <QPolygon>

namespace qor {

QRect ToQRect(const RECT& rect)
{
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

RECT FromQRect(const QRect& rect)
{
    if (rect.isEmpty())
        return RECT {};
    // Uses left + width because right() is one less: columns 2..4 give right 5.
    return RECT { rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height() };
}

bool CGdiRegion::CreatePolygonRgn(const POINT* points, int count)
{
    if (!points || count < 3)
        return false;
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon.setPoint(i, points[i].x, points[i].y);
    QRegion region(polygon, Qt::OddEvenFill);
    if (region.isEmpty())
        return false;
    m_region = std::move(region);
    return true;
}

void CGdiRegion::UniteRect(const RECT& rect)
{
    if (!rect.IsEmpty())
        m_region += ToQRect(rect);
}

bool CGdiRegion::RectInRegion(const RECT& rect) const
{
    return !rect.IsEmpty() && m_region.intersects(ToQRect(rect));
}

RECT CGdiRegion::GetRgnBox() const
{
    return FromQRect(m_region.boundingRect());
}

CGdiRegion CGdiRegion::Intersected(const RECT& rect) const
{
    return CGdiRegion(m_region.intersected(ToQRect(rect)));
}

CGdiRegion CGdiRegion::Frame(int width, int height) const
{
    // A pixel stays in inner only if its neighbours up to width columns and height rows away,
    // along its own row and column, are in the region too. A 10×10 square with width and height 1
    // leaves 8×8, so the frame has 36 pixels.
    QRegion inner = m_region;
    for (int dx = -width; dx <= width; ++dx)
        if (dx != 0)
            inner &= m_region.translated(dx, 0);
    for (int dy = -height; dy <= height; ++dy)
        if (dy != 0)
            inner &= m_region.translated(0, dy);
    return CGdiRegion(m_region.subtracted(inner));
}

} // namespace qor
