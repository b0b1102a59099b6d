/*
 * Turns the value interval and tick lists of a scale or grid into pen strokes inside a rectangle.
 * A scale first computes tick lists it lacks, then picks the edge for its axis from its side and
 * the sign of the major tick length, paints background where needed, and strokes the axis, the
 * major ticks and the minor ticks. A grid draws its two lists across the rectangle and its zero
 * line on top of them. AxisPixel places horizontal and vertical positions for both classes, so
 * grid lines meet tick marks when interval, direction and rectangle agree.
 */
#include "zelgraph/objects/Scale.h"

#include <cmath>
#include <cstdlib>

namespace qor {

namespace {

// Pixel of position v along the rectangle for a horizontal or vertical direction.
int AxisPixel(int direction, double v, double minimum, double maximum, const RECT& r)
{
    // Leftward positions count back from r.right and downward ones start at r.top + 1; the grid's
    // zero line mirrors with the same offsets, so both places must change together. The default
    // branch takes every other direction, which is why callers test for horizontal or vertical
    // first.
    switch (direction) {
    case kDirRight:
        return r.left + PositionAlong(v, minimum, maximum, r.right - r.left - 1);
    case kDirLeft:
        return r.right - PositionAlong(v, minimum, maximum, r.right - r.left - 1);
    case kDirDown:
        return r.top + 1 + PositionAlong(v, minimum, maximum, r.bottom - r.top - 1);
    default:
        return r.bottom - 1 - PositionAlong(v, minimum, maximum, r.bottom - r.top - 1);
    }
}

// A tick length in device pixels as logical units of the target, as a height or a width.
int ToLogicalLength(CGdiDC& dc, int length, bool asHeight)
{
    // Only one component is filled because a target may have different resolutions across and
    // down; the caller must say which way the tick runs.
    SIZE size = asHeight ? SIZE { 0, length } : SIZE { length, 0 };
    dc.DPtoLP(size);
    return asHeight ? size.cy : size.cx;
}

} // namespace

// ---- CScale ------------------------------------------------------------------------------

CScale::CScale(double minimum, double maximum, double origin, double step, int minorSubdivisions, int side,
    int penStyle, int penWidth, COLORREF penColor, COLORREF printColor, int majorLength, int minorLength)
    : CLabellingObject(minimum, maximum, origin, step)
    , m_minorLength(minorLength)
    , m_majorLength(majorLength)
    , m_pen { penStyle, { penWidth, 0 }, penColor }
    , m_printColor(printColor)
{
    SetMinorSubdivisions(minorSubdivisions);
    SetSide(side);
    struct SideRow {
        int side, direction, tickSide;
    };
    // A side without a row here keeps direction 1 and downward ticks. The bottom side's tick side
    // of 0 makes a horizontal scale draw positive lengths upwards.
    static constexpr SideRow kSides[] = { { kSideLeft, 8, kTicksRight }, { kSideBottom, 1, 0 },
        { kSideRight, 8, kTicksLeft }, { kSideZLeft, 9, kTicksRight }, { kSideZRight, 9, kTicksLeft } };
    SetDefaultDirection(1);
    m_tickSide = kTicksDown;
    for (const SideRow& row : kSides)
        if (row.side == side) {
            SetDefaultDirection(row.direction);
            m_tickSide = row.tickSide;
        }
}

// A list passed in as not valid asks for computed ticks: PrepareTicks fills it at the next visible
// draw from the values stored here. Assigning both lists also drops ticks computed for the
// previous interval.
void CScale::SetRangeAndTicks(double minimum, double maximum, double origin, double step,
    const SScaleTickList& major, const SScaleTickList& minor)
{
    SetScale(minimum, maximum, origin, step);
    m_major = major;
    m_minor = minor;
}

void CScale::PrepareTicks()
{
    if (!m_major.valid)
        m_major.SetRegular(m_minimum, m_maximum, m_origin, m_step);
    if (!m_minor.valid) {
        if (m_minorSubdivisions > 0) {
            const double ms = m_step / m_minorSubdivisions;
            // Steps back from the origin by whole minor steps without passing the minimum. With
            // minimum 0.3, origin 1, step 1 and four subdivisions, ms is 0.25, floor(0.7 / 0.25)
            // is 2 and the first minor tick is 0.5.
            const double first
                = m_minimum < m_origin ? m_origin - std::floor((m_origin - m_minimum) / ms) * ms : m_origin;
            m_minor.SetRegular(m_minimum, m_maximum, first, ms);
        } else {
            // Without subdivisions the list is empty yet valid, so later draws do not come back
            // here.
            m_minor = SScaleTickList {};
            m_minor.minimum = m_minimum;
            m_minor.maximum = m_maximum;
            m_minor.valid = true;
        }
    }
}

int CScale::Draw(CGdiDC& dc, const RECT& rect)
{
    DrawScale(dc, rect, kColorModeScreen, m_majorLength, m_minorLength);
    return 0;
}

// Ticks run across the axis, so a horizontal scale needs its lengths converted as heights and a
// vertical one as widths. On a diagonal axis the tick side decides: sideways ticks are widths, the
// rest are drawn downwards and are heights.
int CScale::OnDraw(CGdiDC& dc, const RECT& rect, int colorMode)
{
    const int direction = GetDirection();
    bool asHeights = IsHorizontal(direction);
    if (IsDiagonal(direction)) {
        if (m_tickSide == (kTicksLeft | kTicksRight))
            return 0;
        asHeights = m_tickSide == 0 || m_tickSide == kTicksDown;
    }
    DrawScale(dc, rect, colorMode, ToLogicalLength(dc, m_majorLength, asHeights),
        ToLogicalLength(dc, m_minorLength, asHeights));
    return 0;
}

// Here a is the major and b the minor tick length, both signed. The visibility test comes before
// SaveDC, so each save is matched by the restore at the end.
void CScale::DrawScale(CGdiDC& dc, const RECT& rect, int colorMode, int a, int b)
{
    if (!IsVisible())
        return;
    PrepareTicks();
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int W = R - L, H = B - T;
    const int direction = GetDirection();
    dc.SaveDC();
    LOGPEN pen = m_pen;
    if (colorMode != kColorModeScreen)
        pen.color = m_printColor;
    dc.SelectPen(pen);

    // A negative major length moves the axis to the opposite edge and also reverses the ticks, so
    // major ticks still run into the rectangle. For a left side with columns 0 to 49 and a = −5,
    // the axis stands at 49 and the ticks run towards 44.
    int s = 0;
    if (IsVertical(direction))
        s = ((IsLeft() && a >= 0) || (IsRight() && a < 0)) ? L : R - 1;
    else
        s = ((IsTop() && a < 0) || (IsBottom() && a >= 0)) ? B - 1 : T;

    const COLORREF background = dc.GetBkColor();
    const int M = std::abs(a);
    const int m = std::abs(b);
    // The Z sides clear a slanted strip instead of the whole rectangle. For kSideZLeft in
    // direction 9 with L = 0, R = 100 and a = −5, the strip covers 0 to 5 at the bottom and 90 to
    // 95 at the top; the axis follows its right edge and the ticks point left into it.
    if (m_side == kSideZLeft || m_side == kSideZRight) {
        POINT c[4];
        const bool first = direction == 5 || direction == 10;
        if (m_side == kSideZRight) {
            if (first)
                c[0] = { L, T }, c[1] = { L + M, T }, c[2] = { R - M, B }, c[3] = { R - 2 * M, B };
            else
                c[0] = { R + m, T }, c[1] = { L + 2 * M + m, B }, c[2] = { L + M, B }, c[3] = { R - M, T };
        } else {
            if (first)
                c[0] = { L - m, T }, c[1] = { L + M, T }, c[2] = { R - M, B }, c[3] = { R - 2 * M - m, B };
            else
                c[0] = { L, B }, c[1] = { R - 2 * M, T }, c[2] = { R - M, T }, c[3] = { L + M, B };
        }
        // The inner save brings back the axis pen after the strip; otherwise the axis and ticks
        // would be drawn in the background colour.
        dc.SaveDC();
        dc.SelectPen(LOGPEN { PS_SOLID, { 0, 0 }, background });
        dc.SelectSolidBrush(background);
        dc.Polygon(c, 4);
        dc.RestoreDC(-1);
    } else if (a < 0) {
        dc.FillRect(rect, background);
    }

    // A diagonal axis is inset by one major tick length on both sides, which leaves room for
    // sideways ticks. With L = 0, R = 100 and M = 5, tick positions use columns 5 to 94.
    const int Lp = L + M, Rp = R - M, Wp = W - 2 * M;
    if (IsVertical(direction))
        dc.Line(s, T, s, B);
    else if (IsHorizontal(direction))
        dc.Line(L, s, R, s);
    else if (direction == 5 || direction == 10)
        dc.Line(Rp - 1, B - 1, Lp, T);
    else if (direction == 6 || direction == 9)
        dc.Line(Lp - 1, B - 1, Rp, T);

    // The sign of len turns the stroke round. Ticks on the rectangle's first and last pixel are
    // left out when the major length is not negative; the test uses a for the minor list as well,
    // so both lists follow one rule.
    auto drawTicks = [&](const SScaleTickList& list, int len) {
        for (double v : list.values) {
            if (IsHorizontal(direction)) {
                const int x = AxisPixel(direction, v, m_minimum, m_maximum, rect);
                if (a >= 0 && (x == L || x == R - 1))
                    continue;
                dc.Line(x, s, x, m_tickSide == kTicksDown ? s + len : s - len);
            } else if (IsVertical(direction)) {
                const int y = AxisPixel(direction, v, m_minimum, m_maximum, rect);
                if (a >= 0 && (y == T || y == B - 1))
                    continue;
                dc.Line(s, y, m_tickSide == kTicksRight ? s + len : s - len, y);
            } else if (IsDiagonal(direction)) {
                const int along = PositionAlong(v, m_minimum, m_maximum, H - 1);
                const int y = (direction & kDirUp) ? B - 1 - along : T + 1 + along;
                const int across = PositionAlong(v, m_minimum, m_maximum, Wp - 1);
                const int x = (direction & kDirRight) ? Lp + across : Rp - across;
                if (m_tickSide == kTicksRight)
                    dc.Line(x, y, x + len, y);
                else if (m_tickSide == kTicksLeft)
                    dc.Line(x, y, x - len, y);
                else
                    dc.Line(x, y, x, y + len);
            }
        }
    };
    drawTicks(m_major, a);
    drawTicks(m_minor, b);
    dc.RestoreDC(-1);
}

// ---- CGrid -------------------------------------------------------------------------------

CGrid::CGrid(double minimum, double maximum, double origin, double step, int side, int penStyle, int penWidth,
    int penWidthY, COLORREF penColor, COLORREF printColor)
    : CLabellingObject(minimum, maximum, origin, step)
    , m_pen { penStyle, { penWidth, penWidthY }, penColor }
    , m_printColor(printColor)
{
    // The pairing is the reverse of the scale's: left, right and Z sides get direction 1, the
    // others 8.
    SetSide(side);
    if (side == kSideLeft || side == kSideRight || side == kSideZLeft || side == kSideZRight)
        SetDefaultDirection(1);
    else
        SetDefaultDirection(8);
}

void CGrid::SetRangeAndTicks(double minimum, double maximum, double origin, double step,
    const SScaleTickList& first, const SScaleTickList& second)
{
    SetScale(minimum, maximum, origin, step);
    m_first = first;
    m_second = second;
}

int CGrid::OnDraw(CGdiDC& dc, const RECT& rect, int colorMode)
{
    if (!IsVisible())
        return 0;
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int direction = GetDirection();
    const COLORREF color = colorMode == kColorModeScreen ? m_pen.color : m_printColor;
    dc.SaveDC();
    // With a transparent background mode, the gaps of the dotted pen leave what lies beneath
    // visible.
    dc.SetBkMode(TRANSPARENT);
    auto drawLine = [&](double v) {
        if (IsHorizontal(direction)) {
            const int x = AxisPixel(direction, v, m_minimum, m_maximum, rect);
            dc.Line(x, T, x, B - 1);
        } else if (IsVertical(direction)) {
            const int y = AxisPixel(direction, v, m_minimum, m_maximum, rect);
            dc.Line(L, y, R - 1, y);
        }
    };
    if (m_flags & kGridLines) {
        // Only the second list is computed when missing; the first is drawn as given. The first
        // list gets solid lines and the second dotted ones, each with its own width and the shared
        // colour.
        if (!m_second.valid)
            m_second.SetRegular(m_minimum, m_maximum, m_origin, m_step);
        if (m_first.GetCount() > 0 || m_second.GetCount() > 0) {
            dc.SelectPen(LOGPEN { PS_SOLID, { m_firstWidth, 0 }, color });
            for (double v : m_first.values)
                drawLine(v);
            dc.SelectPen(LOGPEN { PS_DOT, { m_secondWidth, 0 }, color });
            for (double v : m_second.values)
                drawLine(v);
        }
    }
    if (m_flags & kGridZeroLine) {
        dc.SelectPen(LOGPEN { PS_SOLID, { 1, 0 }, color });
        if (IsHorizontal(direction)) {
            // The position is found for the rightward case and then mirrored to match AxisPixel.
            // With L = 0, R = 101 and an offset of 30, x0 is 30, or 101 − 30 = 71 when the
            // direction is left.
            int x0 = L + PositionAlong(0.0, m_minimum, m_maximum, R - L - 1);
            if (direction == kDirLeft)
                x0 = R + L - x0;
            // Zero need not lie in the interval; a position outside the rectangle gives no line.
            if (L <= x0 && x0 <= R)
                dc.Line(x0, T, x0, B - 1);
        } else if (IsVertical(direction)) {
            int y0 = B - 1 - PositionAlong(0.0, m_minimum, m_maximum, B - T - 1);
            if (direction == kDirDown)
                y0 = T + B - y0;
            if (T <= y0 && y0 <= B)
                dc.Line(L, y0, R - 1, y0);
        }
    }
    dc.RestoreDC(-1);
    return 0;
}

} // namespace qor
