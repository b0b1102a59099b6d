/*
 * Converts cursor positions between data values and pixels, selects and moves the two cursors of a
 * pane, turns spectrogram values into colours and draws their legend, and holds the installed
 * class factory. World and screen conversions first ask PlaceAxes which data axis lies on columns
 * and which on rows, then use PlacePixel or its inverse PixelValue. A cursor pair has one pending
 * click: StoreClick fills it, PlaceByModifier reads it and leaves it pending, and ReadEvent takes
 * it. The palette's setters, mapping and drawing run under the object's re-entrant lock.
 */
#include "zelgraph/objects/GraphClasses.h"

#include "zelgraph/draw/GdiDC.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace qor {

namespace {
// Not owned: the factory must outlive its installation, since Instance hands out the bare pointer.
std::atomic<CGraphClassFactory*> g_factory { nullptr };
}

CGraphClassFactory* CGraphClassFactory::Instance()
{
    return g_factory.load();
}

CGraphClassFactory* CGraphClassFactory::Install(CGraphClassFactory* factory)
{
    // A single atomic swap, so of two threads installing at once each gets back the pointer it
    // really replaced.
    return g_factory.exchange(factory);
}

} // namespace qor

namespace qor {

namespace {

// round(fraction × (extent − 1)), the fraction of a zero-width interval taken as 0.
int ScaledPixel(double value, double low, double high, int extent)
{
    // Scaling by extent − 1 puts low on the first pixel and high on the last: 25 in 0..100 over
    // 101 pixels gives floor(25.5) = 25. Low may exceed high; the fraction still runs from 0 at
    // low to 1 at high.
    const double fraction = high != low ? (value - low) / (high - low) : 0.0;
    const double pixel = std::floor(fraction * (extent - 1) + 0.5);
    // Far outside values stay far outside without overflowing the int.
    return static_cast<int>(std::clamp(pixel, -1.0e8, 1.0e8));
}

// How an axis lands on the screen: on columns or rows, and in which direction.
struct AxisPlacement {
    bool onColumns;
    bool reversed; // columns from the right, rows from the top
};

// Which screen direction carries x (first) and y (second) for an orientation and mirroring;
// false for orientations that are not a multiple of 90 in 0..270.
bool PlaceAxes(int orientation, int mirroring, AxisPlacement& x, AxisPlacement& y)
{
    // The bits belong to the data axes, not to the screen: bit 1 flips x and bit 2 flips y,
    // whichever direction the orientation gives them.
    const bool mx = (mirroring & 1) != 0;
    const bool my = (mirroring & 2) != 0;
    // Columns are "reversed" when they run from the right; rows when they run downward.
    switch (orientation) {
    case 0:
        x = { true, mx };
        y = { false, my };
        return true;
    // Unmirrored, x grows upward and y to the left, a quarter turn counter-clockwise; at 270 x
    // grows downward and y to the right.
    case 90:
        y = { true, !my };
        x = { false, mx };
        return true;
    case 180:
        x = { true, !mx };
        y = { false, !my };
        return true;
    case 270:
        y = { true, my };
        x = { false, !mx };
        return true;
    default:
        return false;
    }
}

// The right and bottom edges are exclusive, so counting from them starts one pixel inside. With
// columns from 0 to 101, an offset of 25 is column 25 forward and column 75 reversed.
int PlacePixel(const AxisPlacement& axis, double value, double low, double high, const RECT& rect)
{
    if (axis.onColumns) {
        const int d = ScaledPixel(value, low, high, rect.Width());
        return axis.reversed ? rect.right - 1 - d : rect.left + d;
    }
    const int d = ScaledPixel(value, low, high, rect.Height());
    return axis.reversed ? rect.top + d : rect.bottom - 1 - d;
}

double PixelValue(const AxisPlacement& axis, int px, int py, double low, double high, const RECT& rect)
{
    const int extent = (axis.onColumns ? rect.Width() : rect.Height()) - 1;
    int offset = 0;
    if (axis.onColumns)
        offset = axis.reversed ? rect.right - 1 - px : px - rect.left;
    else
        offset = axis.reversed ? py - rect.top : rect.bottom - 1 - py;
    // Undoes PlacePixel: column 75 reversed in 0..101 is offset 25, which gives 25 for the
    // interval 0..100. An extent of a single pixel yields low instead of dividing by zero.
    const double value = extent > 0 ? low + offset * (high - low) / extent : low;
    // Intervals are stored without an ordering check, while std::clamp needs its smaller bound
    // first.
    return std::clamp(value, std::min(low, high), std::max(low, high));
}

int ClampToColumns(int x, const RECT& rect)
{
    // In an empty rectangle right − 1 lies before left; the max keeps the bounds in order, and the
    // result is then left.
    return std::clamp(x, static_cast<int>(rect.left), std::max<int>(rect.left, rect.right - 1));
}

int ClampToRows(int y, const RECT& rect)
{
    return std::clamp(y, static_cast<int>(rect.top), std::max<int>(rect.top, rect.bottom - 1));
}

} // namespace

// One data axis lies on the columns, so the result depends on x at 0 and 180 degrees and on y at
// 90 and 270. SetOrientation stores other angles too; for those the result is 0, whatever the
// rectangle.
int CCursor::WorldToScreenX(double x, double y, const RECT& rect) const
{
    AxisPlacement ax {}, ay {};
    if (!PlaceAxes(GetOrientation(), GetMirroring(), ax, ay))
        return 0;
    return ax.onColumns ? PlacePixel(ax, x, GetVisibleXMin(), GetVisibleXMax(), rect)
                        : PlacePixel(ay, y, GetVisibleYMin(), GetVisibleYMax(), rect);
}

int CCursor::WorldToScreenY(double x, double y, const RECT& rect) const
{
    AxisPlacement ax {}, ay {};
    if (!PlaceAxes(GetOrientation(), GetMirroring(), ax, ay))
        return 0;
    return ax.onColumns ? PlacePixel(ay, y, GetVisibleYMin(), GetVisibleYMax(), rect)
                        : PlacePixel(ax, x, GetVisibleXMin(), GetVisibleXMax(), rect);
}

// Takes both pixel coordinates because after a quarter turn x is read from the row, not the
// column.
double CCursor::ScreenToWorldX(int px, int py, const RECT& rect) const
{
    AxisPlacement ax {}, ay {};
    if (!PlaceAxes(GetOrientation(), GetMirroring(), ax, ay))
        return GetVisibleXMin();
    return PixelValue(ax, px, py, GetVisibleXMin(), GetVisibleXMax(), rect);
}

double CCursor::ScreenToWorldY(int px, int py, const RECT& rect) const
{
    AxisPlacement ax {}, ay {};
    if (!PlaceAxes(GetOrientation(), GetMirroring(), ax, ay))
        return GetVisibleYMin();
    return PixelValue(ay, px, py, GetVisibleYMin(), GetVisibleYMax(), rect);
}

int CCursor::GetScreenX(const RECT& rect) const
{
    return ClampToColumns(WorldToScreenX(GetX(), GetY(), rect), rect);
}

int CCursor::GetScreenY(const RECT& rect) const
{
    return ClampToRows(WorldToScreenY(GetX(), GetY(), rect), rect);
}

int CCursor::GetClampedScreenX(const RECT& rect) const
{
    return ClampToColumns(
        rect.left + ScaledPixel(GetX(), GetVisibleXMin(), GetVisibleXMax(), rect.Width()), rect);
}

int CCursor::GetClampedScreenY(const RECT& rect) const
{
    return ClampToRows(
        rect.bottom - 1 - ScaledPixel(GetY(), GetVisibleYMin(), GetVisibleYMax(), rect.Height()), rect);
}

CCursor* CCursorPair::GetActiveCursor() const
{
    for (int n : { 1, 2 }) {
        CCursor* cursor = GetCursor(n);
        if (cursor && IsCursorEnabled(n) && cursor->IsSelected())
            return cursor;
    }
    return nullptr;
}

int CCursorPair::GetSelectedIndex() const
{
    for (int n : { 1, 2 }) {
        const CCursor* cursor = GetCursor(n);
        if (cursor && cursor->IsSelected())
            return n;
    }
    return 0;
}

bool CCursorPair::HitTest(const RECT& client, int x, int y) const
{
    if (!KindHasCursors())
        return false;
    for (int n : { 1, 2 }) {
        CCursor* cursor = GetCursor(n);
        if (cursor && IsCursorEnabled(n) && cursor->HitTest(client, x, y))
            return true;
    }
    return false;
}

void CCursorPair::SelectGripAt(const RECT& client, int x, int y)
{
    if (!KindHasCursors())
        return;
    bool selected = false;
    for (int n : { 1, 2 }) {
        CCursor* cursor = GetCursor(n);
        if (!cursor || !IsCursorEnabled(n))
            continue;
        // Once one cursor has been selected, the short-circuit keeps SelectAt from being asked
        // again, so cursor 2 falls to the branch that deselects it. Cursors switched off were
        // skipped above and keep their state.
        if (!selected && cursor->SelectAt(client, x, y))
            selected = true;
        else if (cursor->IsSelected())
            cursor->Deselect();
    }
}

void CCursorPair::SelectCursor(int n)
{
    CCursor* cursor = GetCursor(n);
    if (!cursor || cursor->IsSelected())
        return;
    // GetCursor returned a cursor, so n is 1 or 2 here and the other number follows from it.
    if (CCursor* other = GetCursor(n == 1 ? 2 : 1))
        other->Deselect();
    cursor->Select();
}

void CCursorPair::StoreClick(int code, const RECT& client, POINT point)
{
    CCursor* first = GetCursor(1);
    // Returning here leaves an earlier pending click in place.
    if (!first || client.Width() <= 0 || client.Height() <= 0)
        return;
    const double xa = first->GetVisibleXMin(), xb = first->GetVisibleXMax();
    const double ya = first->GetVisibleYMin(), yb = first->GetVisibleYMax();
    // The point counts from the rectangle's corner, and y is turned over because pixels grow
    // downward. With 200 columns over 0..50, column 100 gives 25; with 100 rows, row 25 lies at
    // 0.75 of the y interval.
    const double x = point.x * (xb - xa) / client.Width() + xa;
    const double y = (1.0 - static_cast<double>(point.y) / client.Height()) * (yb - ya) + ya;
    SetPendingEvent(code, x, y);
}

void CCursorPair::SetLimitMode(int mode)
{
    for (int n : { 1, 2 })
        if (CCursor* cursor = GetCursor(n))
            cursor->SetLimitMode(mode);
}

bool CCursorPair::PlaceByModifier(CGdiDC& dc, int mask, const RECT& client, POINT point)
{
    CCursor* first = GetCursor(1);
    // Repeats StoreClick's own conditions: that call reports no failure, and without this test the
    // cursors would be placed at the values of an earlier click.
    if (!first || client.Width() <= 0 || client.Height() <= 0)
        return false;
    StoreClick(mask, client, point);
    double x = 0, y = 0;
    ReadEventValues(x, y);
    bool moved = false;
    // The call stands left of the || so that it runs whatever moved holds; with mask 3 cursor 2
    // must be placed even after cursor 1 has moved.
    if (mask & 1)
        moved = SetCursorPosition(1, dc, x, y) || moved;
    if (mask & 2)
        moved = SetCursorPosition(2, dc, x, y) || moved;
    return moved;
}

int CCursorPair::ReadEvent(double& value1, double& value2)
{
    int code = m_eventCode;
    value1 = m_eventValue1;
    value2 = m_eventValue2;
    // Clearing the code is what consumes the click; the values stay, so a second call returns 0
    // with the same two values.
    m_eventCode = 0;
    return code;
}

// There is one slot, so a new click replaces one not yet read.
void CCursorPair::SetPendingEvent(int code, double value1, double value2)
{
    m_eventCode = code;
    m_eventValue1 = value1;
    m_eventValue2 = value2;
}

CSpecPalette::CSpecPalette(
    const COLORREF* screen, const COLORREF* print, int count, double minimum, double maximum, unsigned flags)
    : m_flags(flags)
{
    SetColors(screen, print, count);
    SetValueRange(minimum, maximum);
}

void CSpecPalette::SetColors(const COLORREF* screen, const COLORREF* print, int count)
{
    std::lock_guard lock(Lock());
    std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    // A null pointer counts as an empty table, whatever the count.
    m_screen.assign(screen && n ? screen : nullptr, screen && n ? screen + n : nullptr);
    m_print.assign(print && n ? print : nullptr, print && n ? print + n : nullptr);
    // Both tables keep the same count: a missing one takes the other's colours.
    if (m_print.empty())
        m_print = m_screen;
    if (m_screen.empty())
        m_screen = m_print;
}

void CSpecPalette::SetValueRange(double minimum, double maximum)
{
    std::lock_guard lock(Lock());
    m_min = minimum;
    m_max = maximum;
}

void CSpecPalette::SetFlags(unsigned flags)
{
    std::lock_guard lock(Lock());
    m_flags = flags;
}

void CSpecPalette::MapValues(const double* values, std::uint8_t* indices, int count) const
{
    std::lock_guard lock(Lock());
    // Both tables have equal counts, so an index computed from the screen count fits the print
    // table too.
    const int n = GetCount();
    if (!values || !indices || count <= 0)
        return;
    if (n <= 0) {
        std::fill(indices, indices + count, std::uint8_t { 0 });
        return;
    }
    const double top = static_cast<double>(n - 1);
    const double width = m_max - m_min;
    // With 16 colours over -150..0, -70 gives 80 · 16 ÷ 150 = 8.53 and so colour 8; 0 gives 16,
    // which is limited to 15.
    const double scale = width > 0 ? static_cast<double>(n) / width : 0;
    for (int i = 0; i < count; ++i) {
        const double v = values[i];
        double t;
        // The other branch also serves a reversed range, where the maximum lies below the minimum.
        if (width > 0)
            t = (v - m_min) * scale;
        else
            t = v > m_min ? top : 0;
        // NaN fails both comparisons and ends at 0.
        if (!(t > 0))
            t = 0;
        else if (t > top)
            t = top;
        // Limited before the cast, since converting NaN or a value too large for int is undefined.
        // The byte holds the index for tables of up to 256 colours.
        indices[i] = static_cast<std::uint8_t>(static_cast<int>(t));
    }
}

std::vector<unsigned> CSpecPalette::GetColorTable(int colorMode) const
{
    std::lock_guard lock(Lock());
    const std::vector<COLORREF>& colors = colorMode == kColorModeScreen ? m_screen : m_print;
    std::vector<unsigned> table;
    table.reserve(colors.size());
    // COLORREF has red in its lowest byte, the table wants it above green and blue with full
    // alpha: 0x7C3420 becomes 0xFF20347C.
    for (COLORREF c : colors)
        table.push_back(0xFF000000u | (static_cast<unsigned>(GetRValue(c)) << 16)
            | (static_cast<unsigned>(GetGValue(c)) << 8) | static_cast<unsigned>(GetBValue(c)));
    return table;
}

int CSpecPalette::OnDraw(CGdiDC& dc, const RECT& rect, int colorMode)
{
    std::lock_guard lock(Lock());
    if (!IsVisible() || (colorMode != kColorModeScreen && colorMode != kColorModePrint))
        return 0;
    const std::vector<COLORREF>& colors = colorMode == kColorModeScreen ? m_screen : m_print;
    const int n = static_cast<int>(colors.size());
    if (n <= 0)
        return 0;
    const int h = rect.bottom - rect.top;
    const int w = rect.right - rect.left;
    const int x0 = rect.left;
    const int y0 = rect.top;
    // Exactly one flag bit reverses the bands.
    const bool reversed = ((m_flags & 1) != 0) != ((m_flags & 2) != 0);
    dc.SaveDC();
    for (int i = 0; i < n; ++i) {
        const int k = reversed ? i : n - 1 - i;
        // Multiplying before dividing spreads the remainder, and each band starts where the last
        // one ended: 100 rows in 16 bands start at 0, 6, 12, 18, 25, and the last ends at 100.
        const RECT band { x0, y0 + i * h / n, x0 + w, y0 + (i + 1) * h / n };
        dc.FillRect(band, colors[static_cast<std::size_t>(k)]);
    }
    dc.SelectPen(LOGPEN { PS_SOLID, { 0, 0 }, 0 });
    // Left, bottom and right edges; the top edge comes from the loop below at c = 0.
    dc.MoveTo(x0, y0);
    dc.LineTo(x0, y0 + h - 1);
    dc.LineTo(x0 + w - 1, y0 + h - 1);
    dc.Line(x0 + w - 1, y0, x0 + w - 1, y0 + h - 1);
    for (int c = 0; c < n; ++c)
        dc.Line(x0, y0 + c * h / n, x0 + w, y0 + c * h / n);
    // Drops the pen selected above. The early returns all come before SaveDC, so saves and
    // restores stay paired.
    dc.RestoreDC(-1);
    return 0;
}

} // namespace qor
