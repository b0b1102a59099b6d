/*
 * Runs two pane cursors as one object: the mode picks their shapes, pointer and key moves go to
 * the selected cursor, and range, view and orientation changes are applied to the pair's own base
 * first and then to both cursors. Changes that can affect the joining line call
 * InvalidateConnection before and after, because its rectangle is computed from the positions of
 * the moment: the first call covers the old line, the second the new one. The mutex is recursive,
 * so functions holding the guard can call others that take it again. Draw paints for the screen
 * and may use XOR, while OnDraw paints in the colours of a given colour mode.
 */
#include "zelgraph/cursors/PaneCursorPair.h"

#include <algorithm>

namespace qor {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// SelectGripAt ignores presses in a mode refused here, so in mode 6 a press neither selects nor
// deselects a cursor.
bool ModeHasCursors(int mode)
{
    return mode >= 0 && mode <= 10 && mode != 6;
}

} // namespace

void CPaneCursorPair::StylesOfMode(int mode, int& style1, int& style2)
{
    // The row is the mode, the columns are cursor 1 and cursor 2. Mode 2, for example, gives style
    // 1 to both; only modes 7 and 8 give the two cursors different styles.
    static constexpr int kStyles[11][2] = { { 4, 4 }, { 5, 5 }, { 1, 1 }, { 0, 0 }, { 3, 3 }, { 2, 2 },
        { 0, 0 }, { 6, 7 }, { 8, 9 }, { 10, 10 }, { 11, 11 } };
    // A mode outside 0..10, such as -1 or 11, falls back to row 0 and so to style 4 for both
    // cursors. This also keeps the table index in range.
    const int row = mode >= 0 && mode <= 10 ? mode : 0;
    style1 = kStyles[row][0];
    style2 = kStyles[row][1];
}

CPaneCursorPair::CPaneCursorPair(double xMin, double xMax, double yMin, double yMax, double x1, double y1,
    double x2, double y2, int mode, COLORREF normal, COLORREF selected, COLORREF printNormal,
    COLORREF printSelected, bool viewEnabled)
    : CCursorPair(viewEnabled)
{
    // Style 4 is only a starting value, replaced by SetPairMode below. The lasting difference
    // between the two calls is the start position and the marker side, 1 or 2.
    m_cursors[0] = std::make_unique<CPaneCursor>(
        xMin, xMax, yMin, yMax, x1, y1, 4, 1, normal, selected, printNormal, printSelected, viewEnabled);
    m_cursors[1] = std::make_unique<CPaneCursor>(
        xMin, xMax, yMin, yMax, x2, y2, 4, 2, normal, selected, printNormal, printSelected, viewEnabled);
    // The base version is called directly because the cursors already received these limits
    // through their own constructors.
    CCursorPair::SetView(kAxisX, xMin, xMax, xMin, xMax);
    CCursorPair::SetView(kAxisY, yMin, yMax, yMin, yMax);
    // These calls dereference both cursors, so they must stay after the two make_unique lines. The
    // pair starts unconnected, with both cursors off and XOR drawing on.
    CPaneCursorPair::SetPairMode(mode);
    CPaneCursorPair::SetConnected(false);
    CPaneCursorPair::SetCursorsEnabled(false, false);
    CPaneCursorPair::SetXorDrawing(true);
}

CCursor* CPaneCursorPair::GetCursor(int n) const
{
    // Cursors are numbered from 1 for callers and from 0 in the array. The pair keeps ownership of
    // the returned cursor.
    return n == 1 || n == 2 ? m_cursors[n - 1].get() : nullptr;
}

bool CPaneCursorPair::IsCursorEnabled(int n) const
{
    return (n == 1 || n == 2) && m_enabled[n - 1];
}

CPaneCursor* CPaneCursorPair::Selected() const
{
    // A disabled cursor is passed over, and cursor 1 wins if both are selected.
    for (int i : { 0, 1 })
        if (m_enabled[i] && m_cursors[i]->IsSelected())
            return m_cursors[i].get();
    return nullptr;
}

RECT CPaneCursorPair::OwnerRect() const
{
    return GetOwner() ? GetOwner()->GetClientRect() : RECT {};
}

void CPaneCursorPair::SetPairMode(int mode)
{
    Guard guard(Lock());
    int style1 = 0, style2 = 0;
    StylesOfMode(mode, style1, style2);
    InvalidateConnection();
    m_cursors[0]->SetStyle(style1);
    m_cursors[1]->SetStyle(style2);
    CCursorPair::SetPairMode(mode);
    InvalidateConnection();
}

void CPaneCursorPair::SetCursorsEnabled(bool on1, bool on2)
{
    Guard guard(Lock());
    // InvalidateConnection does nothing for a hidden pair, so this call must come before the
    // visibility changes below, or switching both cursors off would leave the line on the screen.
    InvalidateConnection();
    const bool on[2] { on1, on2 };
    for (int i : { 0, 1 }) {
        m_enabled[i] = on[i];
        // A cursor switched off loses its selection, so it does not come back selected when it is
        // switched on again.
        if (!on[i])
            m_cursors[i]->Deselect();
        m_cursors[i]->SetVisible(on[i] ? 1 : 0);
    }
    CCursorPair::SetVisible(on1 || on2 ? 1 : 0);
    InvalidateConnection();
}

void CPaneCursorPair::SetVisible(int visible)
{
    Guard guard(Lock());
    // InvalidatePair returns at once when the pair is hidden, so the repaint has to be requested
    // while it still counts as visible.
    if (!visible)
        InvalidatePair(false);
    CCursorPair::SetVisible(visible);
}

void CPaneCursorPair::Reset()
{
    double x = 0, y = 0;
    ReadEvent(x, y);
}

void CPaneCursorPair::SetConnected(bool on)
{
    Guard guard(Lock());
    // Only a connected pair gets past the test in InvalidateConnection. Switching on therefore
    // takes effect in the second call, switching off in the first.
    InvalidateConnection();
    CCursorPair::SetConnected(on);
    InvalidateConnection();
}

void CPaneCursorPair::SetXorDrawing(bool on)
{
    Guard guard(Lock());
    CCursorPair::SetXorDrawing(on);
    for (auto& cursor : m_cursors) {
        cursor->SetXorDrawing(on);
        cursor->InvalidateRegion(false);
    }
}

void CPaneCursorPair::SelectGripAt(const RECT& client, int x, int y)
{
    Guard guard(Lock());
    if (!ModeHasCursors(GetPairMode()))
        return;
    CPaneCursor& first = *m_cursors[0];
    CPaneCursor& second = *m_cursors[1];
    const auto hit = [&](int i) { return m_enabled[i] && m_cursors[i]->HitTest(client, x, y); };
    CPaneCursor* target = nullptr;
    // A selected cursor is tested first, so where both overlap a press keeps the one already held.
    // If it is missed it is deselected and the other gets its chance; a press that hits neither
    // leaves no target.
    if (first.IsSelected() || second.IsSelected()) {
        const int held = first.IsSelected() ? 0 : 1;
        const int other = 1 - held;
        if (hit(held)) {
            target = m_cursors[held].get();
        } else {
            m_cursors[held]->Deselect();
            if (hit(other))
                target = m_cursors[other].get();
        }
    } else if (hit(0)) {
        target = &first;
    } else {
        first.Deselect();
        if (hit(1))
            target = &second;
        else
            second.Deselect();
    }
    if (target)
        target->SelectPartAt(client, x, y);
}

bool CPaneCursorPair::MoveSelectedToPixel(const RECT& rect, int px, int py, bool relative)
{
    Guard guard(Lock());
    CPaneCursor* cursor = Selected();
    if (!cursor)
        return false;
    // In mode 6 the request counts as handled although nothing moves, so true here does not mean a
    // changed position.
    if (GetPairMode() == 6)
        return true;
    InvalidateConnection();
    const bool moved = cursor->MoveToPixel(rect, px, py, relative);
    InvalidateConnection();
    return moved;
}

bool CPaneCursorPair::StepSelectedIndex(const RECT& rect, int n, bool relative)
{
    Guard guard(Lock());
    CPaneCursor* cursor = Selected();
    if (!cursor)
        return false;
    InvalidateConnection();
    const bool moved = cursor->StepIndex(rect, n, relative);
    InvalidateConnection();
    return moved;
}

bool CPaneCursorPair::MoveCursorToPixel(int n, const RECT& rect, int px, int py, bool relative)
{
    // Unlike the moves of the selected cursor, this one asks neither for selection nor for the
    // enabled flag: a cursor that is switched off can be positioned too.
    if (n != 1 && n != 2)
        return false;
    Guard guard(Lock());
    InvalidateConnection();
    const bool moved = m_cursors[n - 1]->MoveToPixel(rect, px, py, relative);
    InvalidateConnection();
    return moved;
}

bool CPaneCursorPair::MoveCursorToWorld(int n, const RECT& rect, double x, double y)
{
    if (n != 1 && n != 2)
        return false;
    Guard guard(Lock());
    InvalidateConnection();
    const bool moved = m_cursors[n - 1]->MoveToWorld(rect, x, y);
    InvalidateConnection();
    return moved;
}

bool CPaneCursorPair::PlaceCursor(int n, CGdiDC&, int x, int y, int)
{
    return MoveCursorToPixel(n, OwnerRect(), x, y, false);
}

bool CPaneCursorPair::SetCursorPosition(int n, CGdiDC&, double x, double y)
{
    return MoveCursorToWorld(n, OwnerRect(), x, y);
}

bool CPaneCursorPair::MoveActiveCursor(CGdiDC&, int x, int y, bool relative)
{
    return MoveSelectedToPixel(OwnerRect(), x, y, relative);
}

bool CPaneCursorPair::StepActiveCursor(CGdiDC&, int n, int flag)
{
    // Flag 0 makes n a relative step; any other flag passes relative as false.
    return StepSelectedIndex(OwnerRect(), n, flag == 0);
}

bool CPaneCursorPair::SetDataSet(CDataSet* dataSet)
{
    Guard guard(Lock());
    const RECT rect = OwnerRect();
    bool moved = false;
    InvalidateConnection();
    for (auto& cursor : m_cursors) {
        // The position is noted before coupling and then requested again through the new data set.
        // Comparing coordinates, rather than using MoveToWorld's result, also counts a shift made
        // by SetDataSet itself.
        const double x = cursor->GetX(), y = cursor->GetY();
        cursor->SetDataSet(dataSet);
        cursor->MoveToWorld(rect, x, y);
        moved = moved || cursor->GetX() != x || cursor->GetY() != y;
    }
    InvalidateConnection();
    return moved;
}

bool CPaneCursorPair::ConnectionShown() const
{
    const int mode = GetPairMode();
    // The line needs both cursors switched on, and modes 2, 3, 6, 7 and 8 do without it even when
    // the pair is connected.
    return m_enabled[0] && m_enabled[1] && IsConnected() && mode != 2 && mode != 3 && mode != 6 && mode != 7
        && mode != 8;
}

void CPaneCursorPair::DrawConnection(CGdiDC& dc, const RECT& rect, COLORREF color, bool xorPen) const
{
    if (!ConnectionShown())
        return;
    const int saved = dc.SaveDC();
    dc.SelectPen(LOGPEN { PS_SOLID, { 1, 0 }, color });
    if (xorPen)
        dc.SetROP2(R2_XORPEN);
    const CPaneCursor& a = *m_cursors[0];
    const CPaneCursor& b = *m_cursors[1];
    dc.Line(a.GetClampedScreenX(rect), a.GetClampedScreenY(rect), b.GetClampedScreenX(rect),
        b.GetClampedScreenY(rect));
    dc.RestoreDC(saved);
}

int CPaneCursorPair::Draw(CGdiDC& dc, const RECT& rect)
{
    Guard guard(Lock());
    CPaneCursor& a = *m_cursors[0];
    CPaneCursor& b = *m_cursors[1];
    if (m_enabled[0] && m_enabled[1]) {
        const int mode = GetPairMode();
        const bool sameColumn = a.GetClampedScreenX(rect) == b.GetClampedScreenX(rect);
        const bool sameRow = a.GetClampedScreenY(rect) == b.GetClampedScreenY(rect);
        // Drawing the same shape twice with XOR would erase it, so coinciding cursors are drawn
        // once, the second one only if it is selected. Mode 3 compares columns alone and mode 2
        // rows alone: cursors at pixels (120, 40) and (120, 90) coincide in mode 3 but not in mode
        // 0.
        const bool coincide = mode == 3 ? sameColumn
            : mode == 2                 ? sameRow
            : mode == 6 || mode == 8    ? false
                                        : sameColumn && sameRow;
        if (coincide) {
            (b.IsSelected() ? b : a).Draw(dc, rect);
        } else {
            a.Draw(dc, rect);
            b.Draw(dc, rect);
        }
    } else if (m_enabled[0]) {
        a.Draw(dc, rect);
    } else if (m_enabled[1]) {
        b.Draw(dc, rect);
    }
    DrawConnection(dc, rect, a.GetSelectedColor(), IsXorDrawing());
    return 0;
}

int CPaneCursorPair::OnDraw(CGdiDC& dc, const RECT& rect, int colorMode)
{
    Guard guard(Lock());
    for (int i : { 0, 1 })
        if (m_enabled[i])
            m_cursors[i]->OnDraw(dc, rect, colorMode);
    const CPaneCursor& a = *m_cursors[0];
    // The line is painted without XOR here, and coinciding cursors are both drawn, since this path
    // makes no coincidence test.
    DrawConnection(
        dc, rect, colorMode == kColorModePrint ? a.GetPrintSelectedColor() : a.GetSelectedColor(), false);
    return 0;
}

void CPaneCursorPair::InvalidatePair(bool erase)
{
    Guard guard(Lock());
    if (!IsVisible())
        return;
    for (auto& cursor : m_cursors)
        cursor->InvalidateRegion(erase);
    InvalidateConnection();
}

void CPaneCursorPair::InvalidateConnection()
{
    if (!IsVisible() || !IsConnected() || !CanDraw())
        return;
    const RECT rect = OwnerRect();
    const CPaneCursor& a = *m_cursors[0];
    const CPaneCursor& b = *m_cursors[1];
    const int x0 = a.GetClampedScreenX(rect), x1 = b.GetClampedScreenX(rect);
    const int y0 = a.GetClampedScreenY(rect), y1 = b.GetClampedScreenY(rect);
    // Drawn with the cursors, above everything else: repainted like a cursor's band.
    CGdiRegion spanned;
    // The margin keeps a level or upright line from giving an empty rectangle. Ends at (30, 20)
    // and (10, 20) give left 9, top 19, right 32, bottom 22.
    spanned.UniteRect(
        RECT { std::min(x0, x1) - 1, std::min(y0, y1) - 1, std::max(x0, x1) + 2, std::max(y0, y1) + 2 });
    GetOwner()->InvalidateRegion(spanned, false);
}

bool CPaneCursorPair::SetOrientation(int degrees)
{
    Guard guard(Lock());
    InvalidateConnection();
    CCursorPair::SetOrientation(degrees);
    for (auto& cursor : m_cursors)
        cursor->SetOrientation(degrees);
    InvalidateConnection();
    return true;
}

bool CPaneCursorPair::SetMirroring(unsigned bits)
{
    Guard guard(Lock());
    // When the base refuses the bits the cursors are left alone, so pair and cursors keep the same
    // mirroring.
    if (!CCursorPair::SetMirroring(bits))
        return false;
    for (auto& cursor : m_cursors)
        cursor->SetMirroring(bits);
    return true;
}

void CPaneCursorPair::SetOwner(CGraphObjectOwner* owner)
{
    Guard guard(Lock());
    CCursorPair::SetOwner(owner);
    for (auto& cursor : m_cursors) {
        cursor->SetOwner(owner);
        // The region is in pixels of the owner's client area, so it can only be rebuilt once the
        // cursor has its new owner.
        cursor->BuildRegion();
    }
}

void CPaneCursorPair::OnRectChanged(const RECT& rect)
{
    CCursorPair::OnRectChanged(rect);
    for (auto& cursor : m_cursors)
        cursor->OnRectChanged(rect);
}

int CPaneCursorPair::SetMode(int mode)
{
    Guard guard(Lock());
    InvalidateConnection();
    const int result = CCursorPair::SetMode(mode);
    for (auto& cursor : m_cursors)
        cursor->SetMode(mode);
    InvalidateConnection();
    return result;
}

void CPaneCursorPair::SetRange(int axes, double minimum, double maximum)
{
    Guard guard(Lock());
    InvalidateConnection();
    CCursorPair::SetRange(axes, minimum, maximum);
    for (auto& cursor : m_cursors)
        cursor->SetRange(axes, minimum, maximum);
    InvalidateConnection();
}

void CPaneCursorPair::SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax)
{
    Guard guard(Lock());
    InvalidateConnection();
    CCursorPair::SetView(axes, viewMin, viewMax, rangeMin, rangeMax);
    // A cursor kept in the view may be pulled to a new position here, which is why the line is
    // invalidated again after the loop.
    for (auto& cursor : m_cursors)
        cursor->SetView(axes, viewMin, viewMax, rangeMin, rangeMax);
    InvalidateConnection();
}

void CPaneCursorPair::SetViewOnly(int axes, double viewMin, double viewMax)
{
    Guard guard(Lock());
    InvalidateConnection();
    CCursorPair::SetViewOnly(axes, viewMin, viewMax);
    for (auto& cursor : m_cursors)
        cursor->SetViewOnly(axes, viewMin, viewMax);
    InvalidateConnection();
}

} // namespace qor
