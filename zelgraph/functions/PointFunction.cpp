/*
 * Draws the points of a data set on the screen and on paper, leaving the curve itself to the
 * subclass's DrawCurve. Both passes take the object's own lock and then the function lock, save
 * the DC, clip to the rectangle and select pen and brush before that call. The screen pass also
 * notes the band of rows its values cover; Invalidate joins this band with that of the present
 * values, so that old pixels go and new ones appear. The setters change the look under the
 * function lock and ask for no repaint themselves.
 */
#include "zelgraph/functions/PointFunction.h"

#include <algorithm>
#include <cmath>

#include "zelgraph/draw/DrawSupport.h"
#include "zelgraph/functions/DataSymbol.h"

namespace qor {

namespace {
constexpr int kPrintScale = 10;
// A symbol reaches 4 pixels from its point, and its outline one more.
constexpr int kSymbolReach = 5;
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
    // Noted under the same function lock as the drawing, so the band fits the pixels of this pass
    // even if the values change right after it.
    m_drawnBand = ValueBand();
    dc.SaveDC();
    // Points beyond the views stay inside the rectangle's clip while drawn.
    const CPainterClip clip(dc, rect);
    dc.SelectPen(m_pen);
    dc.SelectSolidBrush(m_pen.color);
    DrawCurve(dc, rect, m_pen.color, std::max(1, static_cast<int>(m_pen.width.x)));
    dc.RestoreDC(-1);
    return 0;
}

// Any mode but the screen's takes the print colour. A pen width of 0 counts as 1 before scaling,
// so widths 0 and 1 both give 10, and 3 gives 30. m_drawnBand stays as it is, because this pass
// leaves nothing in the pane to be erased.
int CPointFunction::OnDraw(CGdiDC& dc, const RECT& rect, int colorMode)
{
    std::lock_guard lock(Lock());
    if (!IsVisible())
        return 0;
    std::lock_guard function(GetFunctionLock());
    const COLORREF color = colorMode == kColorModeScreen ? m_pen.color : m_printColor;
    const int width = kPrintScale * std::max(1, static_cast<int>(m_pen.width.x));
    dc.SaveDC();
    // Points beyond the views stay inside the rectangle's clip while drawn.
    const CPainterClip clip(dc, rect);
    dc.SelectPen(LOGPEN { m_pen.style, { width, 0 }, color });
    dc.SelectSolidBrush(color);
    DrawCurve(dc, rect, color, width);
    dc.RestoreDC(-1);
    return 0;
}

bool CPointFunction::Invalidate(bool erase)
{
    std::lock_guard lock(Lock());
    if (!CanDraw())
        return false;
    std::lock_guard function(GetFunctionLock());
    const RECT now = ValueBand();
    RECT band = m_drawnBand;
    // Without an earlier band only the present one counts; without present points the earlier one
    // stays, so that vanished points are erased. Rows 40 to 60 before and 50 to 90 now give 40 to
    // 90.
    if (band.IsEmpty()) {
        band = now;
    } else if (!now.IsEmpty()) {
        band.left = std::min(band.left, now.left);
        band.top = std::min(band.top, now.top);
        band.right = std::max(band.right, now.right);
        band.bottom = std::max(band.bottom, now.bottom);
    }
    if (!band.IsEmpty())
        GetOwner()->InvalidateRect(&band, erase);
    return true;
}

// A null array, n of 0 or nothing but not-a-number gives no span. The first usable value sets both
// ends, so no artificial start value can widen the range.
std::optional<CPointFunction::SValueSpan> CPointFunction::SpanOf(
    const double* values, std::size_t n, bool toBottom, bool symbols)
{
    std::optional<SValueSpan> span;
    for (std::size_t i = 0; values && i < n; ++i) {
        const double v = values[i];
        if (std::isnan(v))
            continue;
        if (!span)
            span = SValueSpan { v, v, toBottom, symbols };
        span->low = std::min(span->low, v);
        span->high = std::max(span->high, v);
    }
    return span;
}

RECT CPointFunction::ValueBand() const
{
    const CGraphObjectOwner* owner = GetOwner();
    if (!owner)
        return RECT {};
    const RECT client = owner->GetClientRect();
    const std::optional<SValueSpan> span = GetValueSpan();
    if (!span || client.IsEmpty())
        return RECT {};
    const double values[2] = { span->low, span->high };
    int rows[2] = {};
    MapValuesToPixelsY(values, rows, 2, GetVisibleYMin(), GetVisibleYMax(), client);
    const int width = std::max(1, static_cast<int>(m_pen.width.x));
    // The wider of pen and symbol counts, plus one pixel of reserve: a pen of 1 with symbols gives
    // 6. Values on rows 40 and 90 then give a band from 34 to 97, as the bottom edge is exclusive.
    const int margin = 1 + std::max(width, span->symbols ? kSymbolReach : 0);
    const int high = std::min(rows[0], rows[1]);
    const int low = std::max(rows[0], rows[1]);
    RECT band { client.left, high - margin, client.right, span->toBottom ? client.bottom : low + 1 + margin };
    band.top = std::max(band.top, client.top);
    band.bottom = std::min(band.bottom, client.bottom);
    // Only the row flip is passed on: the band spans the full width, so flipping columns would not
    // change it. This comes before the turn because the mirror bits refer to the unturned picture.
    MirrorPixelRect(
        band, client.left, client.top, client.right, client.bottom, false, (GetMirroring() & 2) != 0);
    RotatePixelRect(band, client.left, client.top, client.right, client.bottom, GetOrientation());
    // A turned band is scaled onto the other axis: a pixel more on each side covers its rounding.
    if (GetOrientation() % 180 != 0) {
        band.left -= 1;
        band.top -= 1;
        band.right += 1;
        band.bottom += 1;
    }
    // The extra pixels of a turned band may reach past the pane, so it is clipped once more.
    // Values wholly outside the view end up as an empty band.
    band.left = std::max(band.left, client.left);
    band.top = std::max(band.top, client.top);
    band.right = std::min(band.right, client.right);
    band.bottom = std::min(band.bottom, client.bottom);
    return band.IsEmpty() ? RECT {} : band;
}

void CPointFunction::Mirror(std::vector<POINT>& points, int mirroring, const RECT& r)
{
    for (POINT& p : points) {
        // Flipping the marker would make it an ordinary column: between 0 and 100 it would become
        // 1099 and the gap would be lost.
        if (p.x == kMissingColumn)
            continue;
        // The right edge is exclusive, hence the 1: between 0 and 100, column 0 becomes 99 and 99
        // becomes 0.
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
    // The last column comes first, so that the outline runs back along the baseline without
    // crossing itself.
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

// The function lock keeps the value from changing in the middle of a drawing pass, which holds the
// same lock; the other setters rely on this too.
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
