// A region of device pixels: the polygon regions of selections (alternate fill) with their
// hit tests and bounding box. Empty regions are allowed; a failed polygon is reported by the
// maker, not stored.
#pragma once

#include <QRegion>

#include "base/drawing/GdiTypes.h"

namespace qor {

class CGdiRegion {
public:
    CGdiRegion() = default;

    // The pixels inside the polygon by the alternate (even-odd) rule. False, and the region
    // left as it was, when the points make no region: fewer than three points or no pixel
    // inside.
    bool CreatePolygonRgn(const POINT* points, int count);
    void SetEmpty() { m_region = QRegion(); }
    // Adds the pixels of a rectangle (right and bottom exclusive).
    void UniteRect(const RECT& rect);

    bool IsEmpty() const { return m_region.isEmpty(); }
    bool PtInRegion(int x, int y) const { return m_region.contains(QPoint(x, y)); }
    bool RectInRegion(const RECT& rect) const;
    // Right and bottom exclusive; all zero for an empty region.
    RECT GetRgnBox() const;
    // The part of the region inside rect.
    CGdiRegion Intersected(const RECT& rect) const;
    // The outline of the region: the pixels of the region that lose their place when the
    // region is eroded by width columns and height rows.
    CGdiRegion Frame(int width, int height) const;

    const QRegion& GetQRegion() const { return m_region; }

private:
    explicit CGdiRegion(QRegion region)
        : m_region(std::move(region))
    {
    }
    QRegion m_region;
};

QRect ToQRect(const RECT& rect);
RECT FromQRect(const QRect& rect);

} // namespace qor
