/*
 * Draws interval bars and labelled points over the visible part of a graph. For segments, drawing
 * sets up rotation, clip, pen and font, finds each bar's height from its y value or from a row
 * given by AssignRows, and hands it to DrawSegment. Markers are placed by their own x and y and
 * skipped when outside the visible intervals. Sizes given in screen pixels go through
 * ScreenToLogical, so they follow the target's scale. The drawing helpers use the pen, font and
 * colour already selected, so they must be called from a prepared device context.
 */
#include "zelgraph/objects/Segments.h"

#include <algorithm>

#include "zelgraph/draw/DrawSupport.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/objects/PixelMapping.h"

namespace qor {

// The first interval may have its ends in either order, but the second must run from low to high.
// For example, 5 to 1 against 2 to 3 counts as overlapping, because 5 is not below 2 and 1 is not
// above 3.
bool IntervalsOverlap(double s1, double e1, double s2, double e2)
{
    const bool below = s1 < s2 && e1 < s2;
    const bool above = s1 > e2 && e1 > e2;
    return !below && !above;
}

// ---- CSegments ---------------------------------------------------------------------------

CSegments::CSegments(double xMin, double xMax, double yMin, double yMax, const LogFont& font, COLORREF color,
    COLORREF printColor, bool viewsEnabled, int boundaryHeight)
    : CMarkingObject(xMin, xMax, yMin, yMax, font, color, printColor, viewsEnabled)
    , m_boundaryHeight(boundaryHeight)
{
}

// The font angles are in tenths of a degree counterclockwise, so a turn of 90 becomes 2700, which
// is a quarter turn clockwise. Another angle is still passed to the base class but leaves the
// font's angle as it was.
bool CSegments::SetOrientation(int degrees)
{
    CGraphObject::SetOrientation(degrees);
    static constexpr int kTurns[][2] = { { 0, 0 }, { 90, 2700 }, { 180, 1800 }, { 270, 900 } };
    for (const auto& turn : kTurns)
        if (turn[0] == degrees) {
            m_font.escapement = turn[1];
            m_font.orientation = turn[1];
        }
    return true;
}

int CSegments::PixelX(double v, const RECT& rect) const
{
    return ValueToPixelX(v, GetVisibleXMin(), GetVisibleXMax(), rect);
}

// Places segments in list order, each in the first row where it overlaps nothing. When every row
// is taken it shares the last one: four segments from 0 to 10 with n = 3 get rows 0, 1, 2 and 2.
// The list must hold no null entries.
void CSegments::AssignRows(int n, std::vector<int>& rows) const
{
    // Filled before the test of n, so the result matches the segments in length even when there
    // are no rows; −1 then tells the caller to draw none.
    rows.assign(m_segments.size(), -1);
    if (n < 1)
        return;
    std::vector<std::vector<const SSegmentInfo*>> rowLists(static_cast<std::size_t>(n));
    const double xa = GetVisibleXMin();
    const double xb = GetVisibleXMax();
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const SSegmentInfo& s = *m_segments[i];
        // Hidden segments take up no row, so the same segment can change rows as the visible
        // interval changes.
        if (!IntervalsOverlap(s.start, s.end, xa, xb))
            continue;
        int row = n - 1;
        for (int r = 0; r < n; ++r) {
            const auto& list = rowLists[static_cast<std::size_t>(r)];
            const bool taken = std::any_of(list.begin(), list.end(),
                [&s](const SSegmentInfo* o) { return IntervalsOverlap(s.start, s.end, o->start, o->end); });
            if (!taken) {
                row = r;
                break;
            }
        }
        rowLists[static_cast<std::size_t>(row)].push_back(&s);
        rows[i] = row;
    }
}

// The given y is the middle of the boundary marks and the height of the bar. The text is placed by
// its top left corner, which is why the alignment is set here before any position is worked out.
void CSegments::DrawSegment(CGdiDC& dc, const RECT& rect, const SSegmentInfo& segment, int y)
{
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int h = dc.ScreenToLogical(m_boundaryHeight);
    const int gap = dc.ScreenToLogical(2);
    const int x1 = PixelX(segment.start, rect);
    const int x2 = PixelX(segment.end, rect);
    if (segment.flags & kSegmentFullHeight) {
        dc.Line(x1, T, x1, B);
        dc.Line(x2, T, x2, B);
    } else {
        dc.Line(x1, y - h / 2, x1, y + h / 2);
        dc.Line(x2, y - h / 2, x2, y + h / 2);
    }
    if (!(segment.flags & kSegmentNoBar))
        dc.Line(x1, y, x2, y);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    const int position = segment.flags & kSegmentTextMask;
    if ((segment.flags & kSegmentNoText) || position == 3)
        return;
    const SIZE extent = dc.GetTextExtent(segment.text);
    const int cx = extent.cx, cy = extent.cy;
    POINT at {};
    // A segment without length has no bar to carry its text, so the text goes left of, above or
    // right of the mark. The test compares values, not pixels: a short segment whose ends share a
    // column still uses the layout for bars.
    if (segment.start == segment.end) {
        if (position == 0)
            at = { x1 - cx - gap, y - cy / 2 };
        else if (position == 1)
            at = { x1 - cx / 2, y - h / 2 - cy };
        else
            at = { x1 + gap, y - cy / 2 };
    } else {
        // The text is placed along the visible part of the bar. With L = 0, x1 = −200, x2 = 100
        // and a text 40 wide, the centred text starts at 50 − 20 = 30; centred on the whole bar it
        // would lie outside.
        const int left = std::max(x1, L);
        const int right = std::min(x2, R);
        if (position == 0)
            at = { left + gap, y - cy };
        else if (position == 1)
            at = { (left + right) / 2 - cx / 2, y - cy };
        else
            at = { right - cx - gap, y - cy };
    }
    dc.TextOut(at.x, at.y, segment.text);
}

int CSegments::OnDraw(CGdiDC& dc, const RECT& rect, int colorMode)
{
    if (!IsVisible())
        return 0;
    dc.SaveDC();
    RECT r = rect;
    // From here on the code draws in r, the rectangle handed to the transform, not in rect. The
    // inner block ends the clip before the transform is reset and the device context restored.
    SetRotationTransform(GetOrientation(), r, dc);
    {
        // Segments reaching beyond the visible interval end at the plot area's edges, as its
        // window bounds them on the screen; a picture of the whole graph has no such window.
        const CPainterClip clip(dc, r);
        const COLORREF color = ModeColor(colorMode);
        dc.SetTextColor(color);
        dc.SelectPen(LOGPEN { PS_SOLID, { 1, 0 }, color });
        dc.SelectPointFont(m_font);
        if (m_placementMode == 0) {
            const double ya = GetVisibleYMin();
            const double yb = GetVisibleYMax();
            for (const auto& segment : m_segments)
                if (IntervalsOverlap(segment->start, segment->end, GetVisibleXMin(), GetVisibleXMax()))
                    DrawSegment(dc, r, *segment, ValueToPixelY(segment->y, ya, yb, r));
        } else {
            std::vector<int> rows;
            AssignRows(kSegmentRows, rows);
            // The rows' offsets are screen pixels, as many logical units as cover them here.
            const int th = dc.GetTextExtent(kSegmentSampleText).cy;
            // One sample text, measured in the selected font, gives all rows the same height
            // whatever their own texts. With boundaries of 20, a text height of 16 and one unit
            // per pixel, rows are 25 apart and lie 20, 45 and 70 below the top.
            const int rowHeight = std::max(dc.ScreenToLogical(m_boundaryHeight), th) + dc.ScreenToLogical(5);
            for (std::size_t i = 0; i < m_segments.size(); ++i)
                if (rows[i] >= 0)
                    DrawSegment(dc, r, *m_segments[i], r.top + dc.ScreenToLogical(20) + rows[i] * rowHeight);
        }
    }
    SetRotationTransform(0, r, dc);
    dc.RestoreDC(-1);
    return 0;
}

// ---- CMarkers ----------------------------------------------------------------------------

CMarkers::CMarkers(double xMin, double xMax, double yMin, double yMax, const LogFont& font, COLORREF color,
    COLORREF printColor, bool viewsEnabled, int markSize)
    : CMarkingObject(xMin, xMax, yMin, yMax, font, color, printColor, viewsEnabled)
    , m_markSize(markSize)
{
}

// The point itself is the centre of a cross but the tip of an arrow and the foot of a stick. At
// size 10 and one unit per pixel, a cross reaches 5 each way, while an arrow's shaft is 10 long
// with barbs of 2.
void CMarkers::DrawMarker(CGdiDC& dc, const RECT& rect, const SMarkerInfo& marker)
{
    const double xa = GetVisibleXMin(), xb = GetVisibleXMax();
    const double ya = GetVisibleYMin(), yb = GetVisibleYMax();
    // Points exactly on a visible limit are drawn.
    if (marker.x < xa || marker.x > xb || marker.y < ya || marker.y > yb)
        return;
    const int px = ValueToPixelX(marker.x, xa, xb, rect);
    const int py = ValueToPixelY(marker.y, ya, yb, rect);
    // The mark's size and the text's gap are screen pixels, as many logical units as cover them.
    const int s = dc.ScreenToLogical(m_markSize);
    const int q = s / 4;
    const int gap = dc.ScreenToLogical(3);
    const int shape = marker.flags & kMarkerShapeMask;
    switch (shape) {
    case 0:
        dc.Line(px, py - s / 2, px, py + s / 2);
        dc.Line(px - s / 2, py, px + s / 2, py);
        break;
    case 0x8: {
        const POINT head[] = { { px, py + s }, { px, py }, { px - q, py + q } };
        dc.Polyline(head, 3);
        dc.Line(px, py, px + q, py + q);
        break;
    }
    case 0x10: {
        const POINT head[] = { { px, py - s }, { px, py }, { px - q, py - q } };
        dc.Polyline(head, 3);
        dc.Line(px, py, px + q, py - q);
        break;
    }
    case 0x20:
        dc.Line(px, py - s, px, py);
        break;
    default:
        break;
    }
    const SIZE extent = dc.GetTextExtent(marker.text);
    const int cx = extent.cx, cy = extent.cy;
    // Text at the left or right sits with its baseline on the point, whatever the shape. A flag
    // value without a case here draws the mark alone.
    switch (marker.flags & kMarkerTextMask) {
    case 0:
        dc.SetTextAlign(TA_BASELINE | TA_LEFT);
        dc.TextOut(px - cx - gap, py, marker.text);
        break;
    case 1:
        dc.SetTextAlign(TA_BASELINE | TA_LEFT);
        dc.TextOut(px + gap, py, marker.text);
        break;
    case 2: {
        // The text clears the part of the mark that rises above the point. With py = 100, s = 10
        // and cy = 12, its top is at 83 for a cross, 88 for an upward arrow, whose shaft hangs
        // below, and 78 for a downward arrow.
        const int y = shape == 0 ? py - s / 2 - cy : shape == 0x8 ? py - cy : py - s - cy;
        if (shape == 0 || shape == 0x8 || shape == 0x10 || shape == 0x20) {
            dc.SetTextAlign(TA_TOP | TA_LEFT);
            dc.TextOut(px - cx / 2, y, marker.text);
        }
        break;
    }
    case 4: {
        const int y = shape == 0 ? py + s / 2 : shape == 0x10 ? py : py + s;
        if (shape == 0 || shape == 0x8 || shape == 0x10 || shape == 0x20) {
            dc.SetTextAlign(TA_TOP | TA_LEFT);
            dc.TextOut(px - cx / 2, y, marker.text);
        }
        break;
    }
    default:
        break;
    }
}

int CMarkers::OnDraw(CGdiDC& dc, const RECT& rect, int colorMode)
{
    if (!IsVisible())
        return 0;
    // Marks and texts near the edges end at the plot area's edges, as on the screen.
    const CPainterClip clip(dc, rect);
    const COLORREF color = ModeColor(colorMode);
    // No SaveDC is used here, so the previous pen and font are kept and put back by hand after the
    // loop.
    const LOGPEN oldPen = dc.SelectPen(LOGPEN { PS_SOLID, { 1, 0 }, color });
    const LogFont oldFont = dc.SelectPointFont(m_font);
    dc.SetTextColor(color);
    for (const auto& marker : m_markers)
        DrawMarker(dc, rect, *marker);
    dc.SelectPen(oldPen);
    dc.SelectPointFont(oldFont);
    return 0;
}

} // namespace qor
