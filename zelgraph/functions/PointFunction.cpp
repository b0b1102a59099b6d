#include "zelgraph/functions/PointFunction.h"

#include <algorithm>

#include "zelgraph/draw/DrawSupport.h"
#include "zelgraph/functions/DataSymbol.h"

namespace qor {

namespace {
constexpr int kPrintScale = 10;

// Points beyond the views stay inside the rectangle's clip while drawn.
struct SClip {
    SClip(CGdiDC& dc, const RECT& r)
        : painter(dc.Painter())
    {
        painter.save();
        painter.setClipRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), Qt::IntersectClip);
    }
    ~SClip() { painter.restore(); }
    SClip(const SClip&) = delete;
    SClip& operator=(const SClip&) = delete;
    QPainter& painter;
};
} // namespace

CPointFunction::CPointFunction(std::wstring name, double yMin, double yMax, int drawFlags, LOGPEN pen,
    COLORREF printColor, bool zoomable)
    : CFunction(std::move(name), zoomable)
    , m_pen(pen)
    , m_printColor(printColor)
    , m_drawFlags(drawFlags)
{
    SetView(kAxisY, yMin, yMax, yMin, yMax);
}

int CPointFunction::Draw(CGdiDC& dc, const RECT& rect)
{
    std::lock_guard lock(Lock());
    if (!IsVisible())
        return 0;
    std::lock_guard function(GetFunctionLock());
    dc.SaveDC();
    const SClip clip(dc, rect);
    dc.SelectPen(m_pen);
    dc.SelectSolidBrush(m_pen.color);
    DrawCurve(dc, rect, m_pen.color, std::max(1, static_cast<int>(m_pen.width.x)));
    dc.RestoreDC(-1);
    return 0;
}

int CPointFunction::OnDraw(CGdiDC& dc, const RECT& rect, int colorMode)
{
    std::lock_guard lock(Lock());
    if (!IsVisible())
        return 0;
    std::lock_guard function(GetFunctionLock());
    const COLORREF color = colorMode == kColorModeScreen ? m_pen.color : m_printColor;
    const int width = kPrintScale * std::max(1, static_cast<int>(m_pen.width.x));
    dc.SaveDC();
    const SClip clip(dc, rect);
    dc.SelectPen(LOGPEN { m_pen.style, { width, 0 }, color });
    dc.SelectSolidBrush(color);
    DrawCurve(dc, rect, color, width);
    dc.RestoreDC(-1);
    return 0;
}

void CPointFunction::Mirror(std::vector<POINT>& points, int mirroring, const RECT& r)
{
    for (POINT& p : points) {
        if (p.x == kMissingColumn)
            continue;
        if (mirroring & 1)
            p.x = r.left + r.right - 1 - p.x;
        if (mirroring & 2)
            p.y = r.top + r.bottom - 1 - p.y;
    }
}

void CPointFunction::DrawArea(
    CGdiDC& dc, const POINT* points, int n, int baseline, int mirroring, const RECT& r, COLORREF color)
{
    if (n < 1)
        return;
    std::vector<POINT> outline(points, points + n);
    // The baseline is mirrored with the points: it stays the bottom of the picture's y axis.
    const int bottom = (mirroring & 2) ? r.top + r.bottom - 1 - baseline : baseline;
    outline.push_back(POINT { points[n - 1].x, bottom });
    outline.push_back(POINT { points[0].x, bottom });
    dc.SaveDC();
    dc.SelectSolidBrush(color);
    dc.Polygon(outline.data(), static_cast<int>(outline.size()));
    dc.RestoreDC(-1);
}

void CPointFunction::DrawSymbols(
    CGdiDC& dc, const CDataSymbol* symbol, const std::vector<POINT>& points, COLORREF color)
{
    if (!symbol)
        return;
    for (const POINT& p : points)
        if (p.x != kMissingColumn)
            symbol->Draw(dc, p, color);
}

void CPointFunction::SetGapValue(double value)
{
    std::lock_guard lock(GetFunctionLock());
    m_gapValue = value;
}

void CPointFunction::SetPenAttributes(int style, POINT width, COLORREF color)
{
    std::lock_guard lock(GetFunctionLock());
    m_pen = LOGPEN { style, width, color };
}

void CPointFunction::SetPrintColor(COLORREF color)
{
    std::lock_guard lock(GetFunctionLock());
    m_printColor = color;
}

void CPointFunction::SetDrawFlags(int flags)
{
    std::lock_guard lock(GetFunctionLock());
    m_drawFlags = flags;
}

double CPointFunction::GetGapValue() const
{
    std::lock_guard lock(GetFunctionLock());
    return m_gapValue;
}

LOGPEN CPointFunction::GetPen() const
{
    std::lock_guard lock(GetFunctionLock());
    return m_pen;
}

COLORREF CPointFunction::GetPrintColor() const
{
    std::lock_guard lock(GetFunctionLock());
    return m_printColor;
}

int CPointFunction::GetDrawFlags() const
{
    std::lock_guard lock(GetFunctionLock());
    return m_drawFlags;
}

} // namespace qor
