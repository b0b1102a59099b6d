/*
 * Draws the small marks at data points. Draw selects a solid pen in the given colour, passes the
 * point and a half size in logical units to the subclass's Outline, then puts the earlier pen
 * back; Outline therefore relies on the pen being selected already. ForCode hands out shared
 * static objects, which callers must not delete.
 */
#include "zelgraph/functions/DataSymbol.h"

#include <cmath>

#include "zelgraph/draw/GdiDC.h"

namespace qor {

namespace {
constexpr int kHalfSizePixels = 4;
} // namespace

SIZE CDataSymbol::HalfSize(const CGdiDC& dc)
{
    SIZE half { kHalfSizePixels, kHalfSizePixels };
    dc.DPtoLP(half);
    // An axis whose logical units run against the device's can give a negative extent, so only the
    // magnitude is kept.
    return SIZE { std::abs(half.cx), std::abs(half.cy) };
}

void CDataSymbol::Draw(CGdiDC& dc, POINT p, COLORREF color) const
{
    const LOGPEN previous = dc.SelectPen(LOGPEN { PS_SOLID, { 1, 0 }, color });
    Outline(dc, p, HalfSize(dc));
    dc.SelectPen(previous);
}

const CDataSymbol* CDataSymbol::ForCode(int code)
{
    static const CSquareSymbol square;
    static const CTriangleSymbol triangle;
    static const CCircleSymbol circle;
    static const CCrossSymbol cross;
    static const CDiamondSymbol diamond;
    switch (code) {
    case kSymbolSquare:
        return &square;
    case kSymbolTriangle:
        return &triangle;
    case kSymbolCircle:
        return &circle;
    case kSymbolCross:
        return &cross;
    case kSymbolDiamond:
        return &diamond;
    default:
        return nullptr;
    }
}

void CSquareSymbol::Outline(CGdiDC& dc, POINT p, SIZE s) const
{
    // Polyline does not close a shape, so the first corner is repeated as the fifth point.
    const POINT points[5] = { { p.x - s.cx, p.y - s.cy }, { p.x - s.cx, p.y + s.cy },
        { p.x + s.cx, p.y + s.cy }, { p.x + s.cx, p.y - s.cy }, { p.x - s.cx, p.y - s.cy } };
    dc.Polyline(points, 5);
}

void CTriangleSymbol::Outline(CGdiDC& dc, POINT p, SIZE s) const
{
    // The corners lie s from the centre, the lower two at sin 60° across and half down, rounded:
    // for 4, h is floor(3.96) = 3 and v is floor(2.5) = 2.
    const auto h = static_cast<int>(std::floor(s.cx * 0.8660254 + 0.5));
    const auto v = static_cast<int>(std::floor(s.cy * 0.5 + 0.5));
    const POINT points[4]
        = { { p.x, p.y - s.cy }, { p.x + h, p.y + v }, { p.x - h, p.y + v }, { p.x, p.y - s.cy } };
    dc.Polyline(points, 4);
}

void CCircleSymbol::Outline(CGdiDC& dc, POINT p, SIZE s) const
{
    dc.SaveDC();
    // Ellipse fills with the selected brush; the null brush keeps what lies beneath visible until
    // RestoreDC brings the old one back.
    dc.SelectNullBrush();
    dc.Ellipse(p.x - s.cx, p.y - s.cy, p.x + s.cx, p.y + s.cy);
    dc.RestoreDC(-1);
}

void CCrossSymbol::Outline(CGdiDC& dc, POINT p, SIZE s) const
{
    dc.Line(p.x - s.cx, p.y - s.cy, p.x + s.cx, p.y + s.cy);
    dc.Line(p.x + s.cx, p.y - s.cy, p.x - s.cx, p.y + s.cy);
}

void CDiamondSymbol::Outline(CGdiDC& dc, POINT p, SIZE s) const
{
    const POINT points[5] = { { p.x - s.cx, p.y }, { p.x, p.y - s.cy }, { p.x + s.cx, p.y },
        { p.x, p.y + s.cy }, { p.x - s.cx, p.y } };
    dc.Polyline(points, 5);
}

} // namespace qor
