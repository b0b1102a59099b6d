// What a cursor draws: its screen style, the lines, ticks, marker triangles and box of that
// style, the region they cover, and drawing them on the screen and for printouts.
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "zelgraph/cursors/PaneCursor.h"
#include "zelgraph/display/UserPromptLater.h"

namespace qor {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Truncates, so a cross width of 7 gives an offset of 3 on either side of the centre.
int Half(int length)
{
    return length / 2;
}

// Sizes are stored in pixels, and the scale turns them into the units of the target. Halves round
// away from zero, so 5 pixels at a scale of 1.5 give 8.
int Scaled(int pixels, double scale)
{
    return static_cast<int>(std::lround(pixels * scale));
}

// A marker triangle at a line end: its legs run right (left with bit 2) and down (up with
// bit 8); the horizontal leg is twice as long as the vertical one unless the graph is turned.
std::array<POINT, 3> MakeTriangle(int a, int b, int code, int d, int orientation)
{
    // Only the bits 2 and 8 of the code are read. With d = 5, code 6 and an upright graph, the
    // corner (100, 0) gives (90, 0) and (100, 5). Turned by 90 degrees the legs swap to 5 across
    // and 10 down.
    const bool upright = orientation % 180 == 0;
    const int e = upright ? 2 * d : d;
    const int c = upright ? d : 2 * d;
    return { POINT { a, b }, POINT { (code & 2) ? a - e : a + e, b },
        POINT { a, (code & 8) ? b - c : b + c } };
}

// The pixels of a horizontal or vertical line without its end pixel (other lines: their box).
QRect LinePixels(const SCursorShape::Line& l)
{
    // The start pixel is in and the end pixel out, as with GDI lines, so the direction matters:
    // from y = 10 up to y = 4 the pixels are 5 to 10, hence b.y + 1 as the top.
    const POINT a = l.from, b = l.to;
    if (a.x == b.x && a.y != b.y)
        return b.y > a.y ? QRect(a.x, a.y, 1, b.y - a.y) : QRect(a.x, b.y + 1, 1, a.y - b.y);
    if (a.y == b.y && a.x != b.x)
        return b.x > a.x ? QRect(a.x, a.y, b.x - a.x, 1) : QRect(b.x + 1, a.y, a.x - b.x, 1);
    // A line of length zero ends up here and gives one pixel, since a QRect built from two points
    // takes in both corners.
    return QRect(
        QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
}

// Unlike LinePixels, this takes in both end points, so the leg of a triangle is covered up to its
// tip.
QRect Span(POINT a, POINT b)
{
    return QRect(
        QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
}

} // namespace

// Gathers the shape in one region, where a pixel shared by several parts counts once. DrawShape
// relies on this when it inverts: a pixel filled twice would return to its old colour and leave
// holes where lines cross.
QRegion CursorShapePixels(const SCursorShape& shape, const RECT& clip)
{
    QRegion pixels;
    for (const SCursorShape::Line& l : shape.lines)
        pixels += LinePixels(l);
    for (const auto& t : shape.triangles) {
        QPolygon polygon;
        for (const POINT& p : t)
            polygon << QPoint(p.x, p.y);
        pixels += QRegion(polygon, Qt::OddEvenFill);
        // Both legs run along the axes; the polygon region leaves out their far edges.
        pixels += Span(t[0], t[1]);
        pixels += Span(t[0], t[2]);
    }
    if (shape.hasBox) {
        const QRect box = ToQRect(shape.box);
        if (shape.circle) {
            // Taking the same outline, one pixel smaller on each side, away from the full one
            // leaves a thin ring, so the graph inside stays visible.
            pixels += QRegion(box, QRegion::Ellipse)
                          .subtracted(QRegion(box.adjusted(1, 1, -1, -1), QRegion::Ellipse));
        } else {
            pixels += QRegion(box).subtracted(QRegion(box.adjusted(1, 1, -1, -1)));
        }
    }
    return pixels.intersected(ToQRect(clip));
}

// Turns the stored style into the one seen on the screen. On a graph turned by 90 or 270 degrees
// vertical and horizontal swap, while the styles 4, 5, 10 and 11 look the same. A style out of
// range comes back unchanged, so callers have to handle it.
int CPaneCursor::GetScreenStyle() const
{
    const int style = GetStyle();
    if (style < 0 || style >= kCursorStyleCount) {
        // Painting and hit tests ask for the style again and again; m_reportedStyle keeps the last
        // bad value, so repeated calls with it post a single prompt.
        if (m_reportedStyle != style) {
            m_reportedStyle = style;
            PromptRequest request;
            request.text = L"CCursor::GetScreenStyle() - Error: style does not exist";
            request.buttons = PromptButtons::Ok;
            QWidget* window = GetOwner() ? dynamic_cast<QWidget*>(GetOwner()) : nullptr;
            PostUserPromptLater(window, std::move(request));
        }
        return style;
    }
    const int orientation = GetOrientation();
    // The pairs 0/1 and 2/3 differ only in the lowest bit, so the exclusive or turns 2 into 3 and
    // 3 into 2.
    if (style <= 3)
        return orientation % 180 == 0 ? style : style ^ 1;
    if (style >= 6 && style <= 9 && orientation != 0) {
        // Rows are the stored styles 6 to 9, columns the turns by 90, 180 and 270 degrees. Style 6
        // turned by 90 degrees reads row 0, column 0 and becomes 8. Another angle gives column -1
        // and keeps the style.
        static constexpr int kHarmonic[4][3] = { { 8, 7, 9 }, { 9, 6, 8 }, { 7, 9, 6 }, { 6, 8, 7 } };
        const int column = orientation == 90 ? 0 : orientation == 180 ? 1 : orientation == 270 ? 2 : -1;
        if (column >= 0)
            return kHarmonic[style - 6][column];
    }
    return style;
}

// Starts from the stored style, not the screen style, and passes its code through
// TransformPlacement. BuildShape and HitTest read 1 and 5 as up, 3 and 7 as down, 2 and 6 as left,
// 4 and 8 as right; 0 means the style is no comb.
int CPaneCursor::TickDirection() const
{
    static constexpr int kCode[4] = { 1, 7, 2, 8 };
    const int style = GetStyle();
    return style >= 6 && style <= 9 ? TransformPlacement(kCode[style - 6]) : 0;
}

// Every fifth harmonic gets the long tick, so the 5th, 10th and 15th stand out when counting along
// the comb.
int CPaneCursor::TickLength(int harmonic) const
{
    return harmonic % 5 == 0 ? m_longTick : m_shortTick;
}

// m_inside dates from the last move, so x is checked again here in case the view has changed
// since. Minimum and maximum are sorted because a range may run from high to low; y is not tested.
bool CPaneCursor::Drawable() const
{
    if (!m_inside)
        return false;
    const double x = GetX();
    return x >= std::min(GetVisibleXMin(), GetVisibleXMax())
        && x <= std::max(GetVisibleXMin(), GetVisibleXMax());
}

// Computes the whole cursor in the coordinates of rect without drawing it. DrawShape paints the
// result and BuildRegion turns it into the area to invalidate, so both share one geometry. The
// shape is empty when the cursor isn't drawable or its style doesn't exist.
SCursorShape CPaneCursor::BuildShape(const RECT& rect, double sx, double sy) const
{
    Guard guard(Lock());
    SCursorShape shape;
    if (!Drawable())
        return shape;
    const int style = GetScreenStyle();
    // Without this check a bad style would reach the default branch below and be drawn as a comb.
    if (style < 0 || style >= kCursorStyleCount)
        return shape;
    const double x = GetX(), y = GetY();
    const int cx = WorldToScreenX(x, y, rect);
    const int cy = WorldToScreenY(x, y, rect);
    const int crossW = Scaled(m_crossWidth, sx);
    const int crossH = Scaled(m_crossHeight, sy);
    const int marker = Scaled(m_markerSize, sy);
    const int orientation = GetOrientation();
    // On a vertical line, side 1 puts the triangles to the left and any other nonzero side to the
    // right; side 0 has none.
    const bool side1 = m_markerSide == 1;
    const auto line = [&](int x0, int y0, int x1, int y1) {
        shape.lines.push_back({ POINT { x0, y0 }, POINT { x1, y1 } });
    };
    const auto triangle = [&](int a, int b, int code) {
        if (m_markerSide != 0)
            shape.triangles.push_back(MakeTriangle(a, b, code, marker, orientation));
    };
    // The last pixel row and column lie one before the exclusive edges of rect. Triangles start on
    // these pixels, whereas lines run to the edge itself because their end pixel is left out.
    const int top = rect.top, bottom = rect.bottom - 1, left = rect.left, right = rect.right - 1;
    const auto verticalLine = [&] {
        line(cx, rect.top, cx, rect.bottom);
        triangle(cx, top, side1 ? 6 : 5);
        triangle(cx, bottom, side1 ? 10 : 9);
    };
    const auto cross = [&] {
        line(cx - Half(crossW), cy, cx + Half(crossW), cy);
        line(cx, cy - Half(crossH), cx, cy + Half(crossH));
        triangle(cx, cy - Half(crossH), side1 ? 6 : 5);
    };
    switch (style) {
    case 0:
        verticalLine();
        break;
    case 1:
        line(rect.left, cy, rect.right, cy);
        break;
    case 2:
        verticalLine();
        line(cx - Half(crossW), cy, cx + Half(crossW), cy);
        break;
    case 3:
        line(rect.left, cy, rect.right, cy);
        line(cx, cy - Half(crossH), cx, cy + Half(crossH));
        break;
    case 4:
        cross();
        break;
    case 5:
        line(rect.left, cy, rect.right, cy);
        line(cx, rect.top, cx, rect.bottom);
        // On a turned graph the triangles move to the ends of the horizontal line, where side 1
        // points them up and any other nonzero side down.
        if (orientation % 180 == 0) {
            triangle(cx, top, side1 ? 6 : 5);
            triangle(cx, bottom, side1 ? 10 : 9);
        } else {
            triangle(left, cy, side1 ? 9 : 5);
            triangle(right, cy, side1 ? 10 : 6);
        }
        break;
    case 10:
    case 11: {
        const int r = Scaled(7, sx);
        shape.hasBox = true;
        shape.circle = style == 10;
        // The extra 1 makes up for the exclusive right and bottom edges: with r = 7 the box spans
        // cx - 7 to cx + 7, 15 pixels centred on the cursor.
        shape.box = RECT { cx - r, cy - r, cx + r + 1, cy + r + 1 };
        cross();
        break;
    }
    default: { // harmonic combs 6..9
        // The comb is laid out along a world axis, so the stored style decides here; the direction
        // of the ticks on the screen comes separately from TickDirection.
        const int stored = GetStyle();
        const bool alongX = stored == 6 || stored == 7;
        if (alongX)
            line(WorldToScreenX(GetVisibleXMin(), y, rect), WorldToScreenY(GetVisibleXMin(), y, rect),
                WorldToScreenX(GetVisibleXMax(), y, rect), WorldToScreenY(GetVisibleXMax(), y, rect));
        else
            line(WorldToScreenX(x, GetVisibleYMin(), rect), WorldToScreenY(x, GetVisibleYMin(), rect),
                WorldToScreenX(x, GetVisibleYMax(), rect), WorldToScreenY(x, GetVisibleYMax(), rect));
        const int direction = TickDirection();
        // Harmonic i sits at i times the cursor's value: x = 20 puts ticks at 20, 40 and 60. The
        // first one outside rect ends the comb.
        for (int i = 1; i <= m_harmonicCount; ++i) {
            const double hx = alongX ? i * x : x;
            const double hy = alongX ? y : i * y;
            const int px = WorldToScreenX(hx, hy, rect);
            const int py = WorldToScreenY(hx, hy, rect);
            if (px < rect.left || px >= rect.right || py < rect.top || py >= rect.bottom)
                break;
            const bool vertical = direction == 1 || direction == 5 || direction == 3 || direction == 7;
            // The two scales can differ on a device, so ticks going up or down use the vertical
            // one and the others the horizontal one.
            const int length = Scaled(TickLength(i), vertical ? sy : sx);
            switch (direction) {
            case 1:
            case 5:
                line(px, py, px, py - length);
                break;
            case 3:
            case 7:
                line(px, py, px, py + length);
                break;
            case 2:
            case 6:
                line(px, py, px - length, py);
                break;
            default:
                line(px, py, px + length, py);
                break;
            }
        }
        break;
    }
    }
    return shape;
}

// Recomputes the area that InvalidateRegion hands to the owner. A hidden cursor, a missing owner
// or an empty client area leaves it empty. Invalidate the old region before calling this after a
// change, or the old picture stays behind, since its area is forgotten here.
void CPaneCursor::BuildRegion()
{
    Guard guard(Lock());
    m_region.SetEmpty();
    if (!IsVisible() || !GetOwner())
        return;
    const RECT client = GetOwner()->GetClientRect();
    if (client.IsEmpty())
        return;
    const SCursorShape shape = BuildShape(client, 1.0, 1.0);
    // Parts may reach past the client area, such as cross arms near an edge, so each rectangle is
    // cut to it first.
    const auto add = [&](RECT r) {
        r.left = std::max(r.left, client.left);
        r.top = std::max(r.top, client.top);
        r.right = std::min(r.right, client.right);
        r.bottom = std::min(r.bottom, client.bottom);
        m_region.UniteRect(r);
    };
    // One spare pixel on each side of a line, plus one for the exclusive edge: a vertical line at
    // x = 50 gives left 49 and right 52, that is the columns 49 to 51.
    for (const SCursorShape::Line& l : shape.lines)
        add(RECT { std::min(l.from.x, l.to.x) - 1, std::min(l.from.y, l.to.y) - 1,
            std::max(l.from.x, l.to.x) + 2, std::max(l.from.y, l.to.y) + 2 });
    for (const auto& t : shape.triangles) {
        // Starts as the single pixel of the first corner and grows over the others; the 1 added to
        // right and bottom takes in the outermost corner pixels.
        RECT box { t[0].x, t[0].y, t[0].x + 1, t[0].y + 1 };
        for (const POINT& p : t) {
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x + 1);
            box.bottom = std::max(box.bottom, p.y + 1);
        }
        add(box);
    }
    if (shape.hasBox)
        add(shape.box);
    for (const QRect& r : CursorShapePixels(shape, client))
        add(FromQRect(r));
}

// Takes one of two routes: inverting pixel by pixel on an unscaled raster target, or else drawing
// with pen and brush through the device context.
void CPaneCursor::DrawShape(CGdiDC& dc, const RECT& rect, COLORREF color, bool xorPen) const
{
    // One device pixel in logical units becomes the scale for BuildShape, so marks keep their
    // pixel size under a mapping mode. The absolute values matter where an axis is flipped and the
    // unit is negative.
    SIZE unit { 1, 1 };
    dc.DPtoLP(unit);
    const SCursorShape shape = BuildShape(rect, std::abs(unit.cx), std::abs(unit.cy));
    if (shape.lines.empty() && shape.triangles.empty() && !shape.hasBox)
        return;
    QPainter& painter = dc.Painter();
    // Filling pixel regions only fits when a logical unit is exactly one pixel and the painter has
    // no transformation. Inverting the same pixels a second time brings the background back.
    if (xorPen && dc.IsRasterTarget() && unit.cx == 1 && unit.cy == 1
        && painter.worldTransform().type() == QTransform::TxNone) {
        // Every pixel of the shape inverted once, also where its parts cross.
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        const QColor qcolor = ToQColor(color);
        for (const QRect& r : CursorShapePixels(shape, rect))
            painter.fillRect(r, qcolor);
        painter.restore();
        return;
    }
    // Both are saved because the clip is set on the painter, while pen, brush and raster mode are
    // set on the device context; they are restored in reverse order.
    const int saved = dc.SaveDC();
    painter.save();
    painter.setClipRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), Qt::IntersectClip);
    dc.SelectPen(LOGPEN { PS_SOLID, { 1, 0 }, color });
    dc.SelectSolidBrush(color);
    if (xorPen)
        dc.SetROP2(R2_XORPEN);
    if (shape.hasBox) {
        // The null brush keeps the inside of the box or circle unpainted; the solid brush has to
        // come back for the triangles, which are filled.
        dc.SelectNullBrush();
        if (shape.circle)
            dc.Ellipse(shape.box.left, shape.box.top, shape.box.right, shape.box.bottom);
        else
            dc.Rectangle(shape.box.left, shape.box.top, shape.box.right, shape.box.bottom);
        dc.SelectSolidBrush(color);
    }
    for (const SCursorShape::Line& l : shape.lines)
        dc.Line(l.from.x, l.from.y, l.to.x, l.to.y);
    for (const auto& t : shape.triangles)
        dc.Polygon(t.data(), 3);
    dc.Painter();
    painter.restore();
    dc.RestoreDC(saved);
}

int CPaneCursor::Draw(CGdiDC& dc, const RECT& rect)
{
    Guard guard(Lock());
    if (!IsVisible() || !m_inside)
        return 0;
    DrawShape(dc, rect, IsSelected() ? GetSelectedColor() : GetNormalColor(), IsXorDrawing());
    return 0;
}

// The XOR pen stays off here whatever the cursor's own setting, and the print colours replace the
// screen colours only in kColorModePrint.
int CPaneCursor::OnDraw(CGdiDC& dc, const RECT& rect, int colorMode)
{
    Guard guard(Lock());
    if (!IsVisible() || !m_inside)
        return 0;
    COLORREF color = IsSelected() ? GetSelectedColor() : GetNormalColor();
    if (colorMode == kColorModePrint)
        color = IsSelected() ? GetPrintSelectedColor() : GetPrintNormalColor();
    DrawShape(dc, rect, color, false);
    return 0;
}

// Gives each line a tolerance of 4 pixels to either side. It goes by the screen style because px
// and py are screen pixels, and a style that doesn't exist is not hit.
bool CPaneCursor::HitTest(const RECT& rect, int px, int py) const
{
    Guard guard(Lock());
    const double x = GetX(), y = GetY();
    const int sx = WorldToScreenX(x, y, rect);
    const int sy = WorldToScreenY(x, y, rect);
    const int dx = std::abs(sx - px);
    const int dy = std::abs(sy - py);
    switch (GetScreenStyle()) {
    case 0:
        return dx <= 4;
    case 1:
        return dy <= 4;
    case 2:
        // The vertical line is hit along its whole height, the crossbar only up to m_crossWidth
        // from the centre. With a width of 10, dx = 8 and dy = 3 hits, while dx = 12 and dy = 3
        // does not.
        return dx <= 4 || (dy <= 4 && dx <= m_crossWidth);
    case 3:
        return dy <= 4 || (dx <= 4 && dy <= m_crossHeight);
    case 4:
    case 10:
    case 11:
        return (dx <= 4 && dy <= m_crossHeight) || (dy <= 4 && dx <= m_crossWidth);
    case 5:
        return dx <= 4 || dy <= 4;
    case 6:
    case 7:
    case 8:
    case 9:
        break;
    default:
        return false;
    }
    const int direction = TickDirection();
    // Ticks pointing left or right belong to a vertical main line, those pointing up or down to a
    // horizontal one.
    const bool verticalMain = direction == 2 || direction == 4 || direction == 6 || direction == 8;
    if (verticalMain ? dx < 5 : dy < 5)
        return true;
    const int stored = GetStyle();
    const bool alongX = stored == 6 || stored == 7;
    for (int i = 1; i <= m_harmonicCount; ++i) {
        const double hx = alongX ? i * x : x;
        const double hy = alongX ? y : i * y;
        const int c = WorldToScreenX(hx, hy, rect);
        const int r = WorldToScreenY(hx, hy, rect);
        const int length = TickLength(i);
        // Both ends are excluded, and the bounds are sorted because a tick can run either way.
        // With sx = 100 and a length of 6 to the left, px from 95 to 99 hits.
        const auto between = [](int v, int a, int b) { return v > std::min(a, b) && v < std::max(a, b); };
        switch (direction) {
        case 2:
        case 6:
            if (std::abs(py - r) <= 4 && between(px, sx, sx - length))
                return true;
            break;
        case 4:
        case 8:
            if (std::abs(py - r) <= 4 && between(px, sx, sx + length))
                return true;
            break;
        case 1:
        case 5:
            if (std::abs(px - c) <= 4 && between(py, sy, sy - length))
                return true;
            break;
        default:
            if (std::abs(px - c) <= 4 && between(py, sy, sy + length))
                return true;
            break;
        }
    }
    return false;
}

// Decides which coordinate a drag will change. Expects a hit confirmed by HitTest, since a point
// far from the cursor gets a state too. The state is in screen terms until SetScreenSelection maps
// it to the graph's axes.
void CPaneCursor::SelectPartAt(const RECT& rect, int px, int py)
{
    Guard guard(Lock());
    const double x = GetX(), y = GetY();
    const int sx = WorldToScreenX(x, y, rect);
    const int sy = WorldToScreenY(x, y, rect);
    const int dx = std::abs(sx - px);
    const int dy = std::abs(sy - py);
    int state = kCursorMovesBoth;
    switch (GetScreenStyle()) {
    case 0:
        state = kCursorMovesX;
        break;
    case 1:
        state = kCursorMovesY;
        break;
    case 2:
    case 5:
        // After a hit, a pointer away from the vertical line must be on the horizontal one, which
        // moves up and down, and the reverse. Near the crossing both coordinates move.
        state = dx > 4 ? kCursorMovesY : dy > 4 ? kCursorMovesX : kCursorMovesBoth;
        break;
    case 3:
        state = dx <= 4 && dy <= 4 ? kCursorMovesBoth : dy > 4 ? kCursorMovesX : kCursorMovesY;
        break;
    case 6:
    case 7:
    case 8:
    case 9: {
        const int direction = TickDirection();
        const bool verticalMain = direction == 2 || direction == 4 || direction == 6 || direction == 8;
        const int stored = GetStyle();
        const bool alongX = stored == 6 || stored == 7;
        // Grabbing the main line shifts the comb across its own axis, where MoveToWorld doesn't
        // divide by m_harmonic.
        if (!verticalMain && dy <= 4) {
            state = kCursorMovesY;
            break;
        }
        if (verticalMain && dx <= 4) {
            state = kCursorMovesX;
            break;
        }
        // One past the last harmonic stands for no match. Where ticks overlap, the lowest harmonic
        // wins, as the search stops at the first within 4 pixels.
        int found = m_harmonicCount + 1;
        for (int i = 1; i <= m_harmonicCount; ++i) {
            const double hx = alongX ? i * x : x;
            const double hy = alongX ? y : i * y;
            const int along = verticalMain ? WorldToScreenY(hx, hy, rect) : WorldToScreenX(hx, hy, rect);
            if (std::abs((verticalMain ? py : px) - along) <= 4) {
                found = i;
                break;
            }
        }
        // MoveToWorld divides by this number, so that the grabbed tick follows the pointer instead
        // of the first one.
        m_harmonic = found;
        state = verticalMain ? kCursorMovesY : kCursorMovesX;
        break;
    }
    default:
        break;
    }
    SetScreenSelection(state);
}

} // namespace qor
