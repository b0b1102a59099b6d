// The cursor's state, its moves and its coupling to data sets.
#include "zelgraph/cursors/PaneCursor.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace qor {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Covers the whole virtual desktop, so screens placed one above the other add up. With no
// application object or no screen the 768 makes CursorMarkerSize give 5.
int VirtualScreenHeight()
{
    if (QGuiApplication::instance())
        if (QScreen* screen = QGuiApplication::primaryScreen())
            return screen->virtualGeometry().height();
    return 768;
}

// Takes the bounds in either order, since an axis may run from high to low, and counts both as
// inside.
bool Within(double v, double a, double b)
{
    return v >= std::min(a, b) && v <= std::max(a, b);
}

// std::clamp is undefined when the lower bound exceeds the upper one, so the bounds are sorted
// first: 12 between 10 and 0 gives 10.
double Clamp(double v, double a, double b)
{
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

} // namespace

// A height of 768 gives 5, 1024 gives 6 and 1080 gives 7.
int CursorMarkerSize(int virtualScreenHeight)
{
    return virtualScreenHeight <= 800 ? 5 : virtualScreenHeight <= 1024 ? 6 : 7;
}

CPaneCursor::CPaneCursor(double xMin, double xMax, double yMin, double yMax, double startX, double startY,
    int style, int markerSide, COLORREF normal, COLORREF selected, COLORREF printNormal,
    COLORREF printSelected, bool viewEnabled)
    : CCursor(viewEnabled)
    , m_x(xMin)
    , m_y(yMin)
    , m_markerSide(markerSide)
    , m_markerSize(CursorMarkerSize(VirtualScreenHeight()))
{
    // Both axes need their view and range before SetPosition can check the start point against
    // them. The qualified calls bypass this class's SetView, which would repaint and set the index
    // to -1.
    CCoordinateObject::SetView(kAxisX, xMin, xMax, xMin, xMax);
    CCoordinateObject::SetView(kAxisY, yMin, yMax, yMin, yMax);
    SetIndex(0);
    // Sets m_inside as well, even when the start point equals the minimum values and nothing
    // moves.
    SetPosition(startX, startY);
    CCursor::SetStyle(style);
    CCursor::SetColors(normal, selected);
    SetPrintColors(printNormal, printSelected);
}

// Wraps each change that can alter the picture: the old area is invalidated before the change and
// the new one after the rebuild, so no trace of the old place remains. The lock is recursive, so
// the change may call other locking methods.
template <class F> void CPaneCursor::Repainting(F&& change)
{
    Guard guard(Lock());
    InvalidateRegion(false);
    change();
    BuildRegion();
    InvalidateRegion(false);
}

void CPaneCursor::InvalidateRegion(bool erase)
{
    if (CanDraw() && !m_region.IsEmpty())
        GetOwner()->InvalidateRegion(m_region, erase);
}

void CPaneCursor::SetColors(COLORREF normal, COLORREF selected)
{
    Guard guard(Lock());
    // The comparison has to come before the base class stores the new colours. The shape stays the
    // same, so the region needs no rebuild.
    const bool changed = normal != GetNormalColor() || selected != GetSelectedColor();
    CCursor::SetColors(normal, selected);
    if (changed)
        InvalidateRegion(false);
}

void CPaneCursor::SetStyle(int style)
{
    if (style != GetStyle())
        Repainting([&] { CCursor::SetStyle(style); });
}

// Modes other than 0 and 2 turn into 1, so 7 is stored as 1.
void CPaneCursor::SetLimitMode(int mode)
{
    CCursor::SetLimitMode(mode == 0 || mode == 2 ? mode : 1);
}

void CPaneCursor::SetCrossSize(int width, int height)
{
    Repainting([&] {
        m_crossWidth = width;
        m_crossHeight = height;
    });
}

void CPaneCursor::SetTickLengths(int shortTick, int longTick)
{
    Repainting([&] {
        m_shortTick = shortTick;
        m_longTick = longTick;
    });
}

// With zero or less the comb keeps its main line and has no ticks.
void CPaneCursor::SetHarmonicCount(int count)
{
    Repainting([&] { m_harmonicCount = count; });
}

// A selection changes the colour and not the shape, so the present region will do.
void CPaneCursor::SetSelection(int state)
{
    Guard guard(Lock());
    if (state == m_selection)
        return;
    m_selection = state;
    InvalidateRegion(true);
}

// Works in graph axes, so no mapping from the screen is needed. m_harmonic goes back to 1 so that
// a tick grabbed earlier no longer divides the next drag.
void CPaneCursor::SelectWhole()
{
    const int style = GetStyle();
    m_harmonic = 1;
    SetSelection(style == 0 ? kCursorMovesX : style == 1 ? kCursorMovesY : kCursorMovesBoth);
}

// On a graph turned by 90 or 270 degrees, a move across the screen changes the graph's y and a
// move down the screen its x, so the two states swap. The other states pass unchanged.
void CPaneCursor::SetScreenSelection(int state)
{
    if (GetOrientation() % 180 != 0 && (state == kCursorMovesX || state == kCursorMovesY))
        state = state == kCursorMovesX ? kCursorMovesY : kCursorMovesX;
    SetSelection(state);
}

// Widens a selection of one part to the whole cursor and leaves an unselected cursor alone;
// m_harmonic keeps its value.
void CPaneCursor::EndDrag()
{
    if (IsSelected())
        SetSelection(kCursorMovesBoth);
}

// A miss leaves the present selection as it is.
bool CPaneCursor::SelectAt(const RECT& client, int column, int row)
{
    if (!HitTest(client, column, row))
        return false;
    SelectPartAt(client, column, row);
    return true;
}

void CPaneCursor::SetVisible(int visible)
{
    Guard guard(Lock());
    if (!visible) {
        // The area must be invalidated while the cursor still counts as visible.
        if (IsVisible())
            InvalidateRegion(false);
        CCursor::SetVisible(0);
        return;
    }
    // The flag comes first because BuildRegion leaves the region empty for a hidden cursor.
    CCursor::SetVisible(visible);
    BuildRegion();
    InvalidateRegion(false);
}

bool CPaneCursor::SetOrientation(int degrees)
{
    Repainting([&] { CCursor::SetOrientation(degrees); });
    return true;
}

bool CPaneCursor::SetMirroring(unsigned bits)
{
    // Only the two lowest bits exist, so the valid values are 0 to 3; StepIndex adds them to the
    // angle and relies on that.
    if (bits > 3)
        return false;
    Repainting([&] { CCursor::SetMirroring(bits); });
    return true;
}

void CPaneCursor::OnRectChanged(const RECT& rect)
{
    CCursor::OnRectChanged(rect);
    BuildRegion();
}

// Yields the visible window or the full range of both axes, depending on the limit mode. A pair
// may run from high to low, which Within and Clamp allow for.
void CPaneCursor::PositionLimits(double& x0, double& x1, double& y0, double& y1) const
{
    if (LimitToView()) {
        x0 = GetVisibleXMin();
        x1 = GetVisibleXMax();
        y0 = GetVisibleYMin();
        y1 = GetVisibleYMax();
    } else {
        x0 = GetAxis(kAxisX).GetRangeMin();
        x1 = GetAxis(kAxisX).GetRangeMax();
        y0 = GetAxis(kAxisY).GetRangeMin();
        y1 = GetAxis(kAxisY).GetRangeMax();
    }
}

// Index -1 unties the cursor from its data point, so GetX and GetY return the stored position
// until a move or StepIndex looks up a point again. Only the axis whose view changed is clamped.
void CPaneCursor::AfterViewChange(int axes, bool viewChanged)
{
    if (viewChanged)
        SetIndex(-1);
    if (viewChanged && LimitToView()) {
        if (axes == kAxisX)
            m_x = Clamp(m_x, GetVisibleXMin(), GetVisibleXMax());
        else if (axes == kAxisY)
            m_y = Clamp(m_y, GetVisibleYMin(), GetVisibleYMax());
    }
}

int CPaneCursor::SetMode(int mode)
{
    int result = 0;
    Repainting([&] { result = CCursor::SetMode(mode); });
    return result;
}

void CPaneCursor::SetRange(int axes, double minimum, double maximum)
{
    Repainting([&] { CCursor::SetRange(axes, minimum, maximum); });
}

void CPaneCursor::SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax)
{
    // The base class has to store the new view first, as AfterViewChange clamps to it: x = 80 in a
    // new view of 0 to 50 becomes 50 when the cursor is limited to the view.
    Repainting([&] {
        CCursor::SetView(axes, viewMin, viewMax, rangeMin, rangeMax);
        AfterViewChange(axes, true);
    });
}

void CPaneCursor::SetViewOnly(int axes, double viewMin, double viewMax)
{
    Repainting([&] {
        CCursor::SetViewOnly(axes, viewMin, viewMax);
        AfterViewChange(axes, true);
    });
}

// Returns whether the stored position changed. With limits of 0 to 100, x = 120 becomes 100 when
// clamping is on; otherwise 120 is kept and m_inside turns false, which stops the drawing.
bool CPaneCursor::SetPosition(double x, double y)
{
    Guard guard(Lock());
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    PositionLimits(x0, x1, y0, y1);
    if (Clamps()) {
        x = Clamp(x, x0, x1);
        y = Clamp(y, y0, y1);
        m_inside = true;
    } else {
        m_inside = Within(x, x0, x1) && Within(y, y0, y1);
    }
    if (x == m_x && y == m_y)
        return false;
    // A hidden cursor only stores the values, since SetVisible builds the region when it is shown.
    if (IsVisible()) {
        Repainting([&] {
            m_x = x;
            m_y = y;
        });
    } else {
        m_x = x;
        m_y = y;
    }
    return true;
}

// With relative set, px and py are offsets from the cursor's present pixel, and a target outside
// rect is refused. Otherwise they are a place on the screen, and MoveToWorld applies the selected
// part. A data set takes precedence in both cases.
bool CPaneCursor::MoveToPixel(const RECT& rect, int px, int py, bool relative)
{
    Guard guard(Lock());
    const int style = GetStyle();
    const bool harmonic = style >= 6 && style <= 9;
    if (relative) {
        const double x = GetX(), y = GetY();
        const int sx = WorldToScreenX(x, y, rect);
        const int sy = WorldToScreenY(x, y, rect);
        const int nx = sx + px, ny = sy + py;
        if (nx < rect.left || nx >= rect.right || ny < rect.top || ny >= rect.bottom)
            return false;
        if (m_dataSet)
            return SnapToDataSet(rect, ScreenToWorldX(nx, ny, rect), ScreenToWorldY(nx, ny, rect));
        if (harmonic || m_selection == kCursorUnselected || m_selection == kCursorMovesBoth)
            return SetPosition(ScreenToWorldX(nx, ny, rect), ScreenToWorldY(nx, ny, rect));
        if (m_selection == kCursorMovesY)
            return SetPosition(x, ScreenToWorldY(sx, ny, rect));
        return SetPosition(ScreenToWorldX(nx, sy, rect), y);
    }
    const double wx = ScreenToWorldX(px, py, rect);
    const double wy = ScreenToWorldY(px, py, rect);
    if (m_dataSet)
        return SnapToDataSet(rect, wx, wy);
    return MoveToWorld(rect, wx, wy);
}

bool CPaneCursor::MoveToWorld(const RECT& rect, double x, double y)
{
    Guard guard(Lock());
    if (m_dataSet)
        return SnapToDataSet(rect, x, y);
    const int style = GetStyle();
    // Falls back to 1 to avoid dividing by zero or less. When the third tick of a comb along x is
    // dragged to 150, the cursor goes to 50 and its third harmonic lands under the pointer.
    const double h = m_harmonic > 0 ? m_harmonic : 1;
    if (m_selection == kCursorMovesY)
        return SetPosition(GetX(), style == 8 || style == 9 ? y / h : y);
    if (m_selection == kCursorMovesX)
        return SetPosition(style == 6 || style == 7 ? x / h : x, GetY());
    return SetPosition(x, y);
}

bool CPaneCursor::SnapToDataSet(const RECT& rect, double x, double y)
{
    Guard guard(Lock());
    if (!m_dataSet || m_dataSet->GetLastIndex() < 0)
        return false;
    if (!Clamps()) {
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        PositionLimits(x0, x1, y0, y1);
        const bool xOut = !Within(x, x0, x1);
        const bool yOut = !Within(y, y0, y1);
        // Outside the limits the cursor leaves the data and only the coordinate that is out takes
        // the new value. The index must become -1, or GetX and GetY would put the point's position
        // back.
        if (xOut || yOut) {
            const double nx = xOut ? x : m_x;
            const double ny = yOut ? y : m_y;
            const bool changed = nx != m_x || ny != m_y;
            Repainting([&] {
                m_x = nx;
                m_y = ny;
                m_inside = false;
                SetIndex(-1);
            });
            return changed;
        }
    }
    return MoveToIndex(rect, m_dataSet->FindIndex(x, y));
}

// Brings the index into 0 to the last one: with 100 points, 250 becomes 99 and -5 becomes 0.
// Returns whether the index changed, and fails on an empty or missing data set.
bool CPaneCursor::MoveToIndex(const RECT& /*rect*/, int index)
{
    Guard guard(Lock());
    if (!m_dataSet)
        return false;
    const int last = m_dataSet->GetLastIndex();
    if (last < 0)
        return false;
    if (index < 1)
        index = 0;
    if (index >= last)
        index = last;
    const bool changed = index != GetIndex();
    const auto place = [&] {
        SetIndex(index);
        m_inside = true;
        // Called for their side effect: both copy the point's position into m_x and m_y.
        GetX();
        GetY();
    };
    if (changed && IsVisible())
        Repainting(place);
    else
        place();
    return changed;
}

bool CPaneCursor::StepIndex(const RECT& rect, int n, bool relative)
{
    Guard guard(Lock());
    if (!m_dataSet || m_dataSet->GetLastIndex() < 0)
        return false;
    // Without a current point, the step starts from the one found for the stored position.
    if (GetIndex() == -1)
        SetIndex(m_dataSet->FindIndex(m_x, m_y));
    if (!relative)
        return MoveToIndex(rect, n);
    // Mirroring is at most 3 and the angles are 90 apart, so each sum is unique. The step is
    // reversed at 180 and 270 degrees and once more by mirroring bit 1, so at 181 the two cancel;
    // bit 2 has no influence.
    switch (GetMirroring() + GetOrientation()) {
    case 1:
    case 3:
    case 91:
    case 93:
    case 180:
    case 182:
    case 270:
    case 272:
        return MoveToIndex(rect, GetIndex() - n);
    case 0:
    case 2:
    case 90:
    case 92:
    case 181:
    case 183:
    case 271:
    case 273:
        return MoveToIndex(rect, GetIndex() + n);
    default:
        return false;
    }
}

// Refreshes m_x from the data point before returning it, although the method is const. This
// happens only while the index is valid and the data set shows exactly the cursor's x range;
// otherwise the last stored value stands.
double CPaneCursor::GetX() const
{
    Guard guard(Lock());
    if (m_dataSet) {
        const int last = m_dataSet->GetLastIndex();
        const int index = GetIndex();
        if (last >= 0 && index >= 0 && index <= last && m_dataSet->GetVisibleXMin() == GetVisibleXMin()
            && m_dataSet->GetVisibleXMax() == GetVisibleXMax())
            m_x = m_dataSet->GetX(index, GetAxis(kAxisX).GetRangeMin(), GetAxis(kAxisX).GetRangeMax());
    }
    return m_x;
}

// Checks the y range on its own, so y can keep its stored value while GetX refreshes x.
double CPaneCursor::GetY() const
{
    Guard guard(Lock());
    if (m_dataSet) {
        const int last = m_dataSet->GetLastIndex();
        const int index = GetIndex();
        if (last >= 0 && index >= 0 && index <= last && m_dataSet->GetVisibleYMin() == GetVisibleYMin()
            && m_dataSet->GetVisibleYMax() == GetVisibleYMax())
            m_y = m_dataSet->GetY(index);
    }
    return m_y;
}

// Detaching keeps the last position in m_x and m_y. For a new indexed set the point is looked up
// from that position before the region is rebuilt, as BuildRegion already reads the new point.
// Passing the same set again only repaints.
void CPaneCursor::SetDataSet(CDataSet* dataSet)
{
    Guard guard(Lock());
    InvalidateRegion(false);
    if (!dataSet) {
        m_dataSet = nullptr;
    } else if (dataSet != m_dataSet) {
        m_dataSet = dataSet;
        if (dataSet->IsIndexed()) {
            const int last = dataSet->GetLastIndex();
            SetIndex(std::min(dataSet->FindIndex(m_x, m_y), last));
        }
        BuildRegion();
    }
    InvalidateRegion(false);
}

void CPaneCursor::Refresh()
{
    Guard guard(Lock());
    InvalidateRegion(false);
    // The points may have moved under the same index, so the region is rebuilt from their present
    // values; without a data set the old area is enough.
    if (m_dataSet) {
        BuildRegion();
        InvalidateRegion(false);
    }
}

} // namespace qor
