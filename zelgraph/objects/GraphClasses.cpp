#include "zelgraph/objects/GraphClasses.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace qor {

namespace {
std::atomic<CGraphClassFactory*> g_factory {nullptr};
}

CGraphClassFactory* CGraphClassFactory::Instance()
{
    return g_factory.load();
}

CGraphClassFactory* CGraphClassFactory::Install(CGraphClassFactory* factory)
{
    return g_factory.exchange(factory);
}

} // namespace qor

namespace qor {

namespace {
// floor(fraction × (extent − 1) + 0.5), the fraction of a zero-width interval taken as 0.
int ScaledPixel(double value, double low, double high, int extent)
{
    double fraction = high != low ? (value - low) / (high - low) : 0.0;
    return static_cast<int>(std::floor(fraction * (extent - 1) + 0.5));
}
} // namespace

int CCursor::ScreenXOf(double value, const RECT& rect) const
{
    int x = ScaledPixel(value, GetVisibleXMin(), GetVisibleXMax(), rect.Width()) + rect.left;
    return std::clamp(x, static_cast<int>(rect.left), std::max<int>(rect.left, rect.right - 1));
}

int CCursor::ScreenYOf(double value, const RECT& rect) const
{
    int y = rect.bottom - ScaledPixel(value, GetVisibleYMin(), GetVisibleYMax(), rect.Height()) - 1;
    return std::clamp(y, static_cast<int>(rect.top), std::max<int>(rect.top, rect.bottom - 1));
}

CCursor* CCursorPair::GetActiveCursor() const
{
    for (int n : {1, 2}) {
        CCursor* cursor = GetCursor(n);
        if (cursor && IsCursorEnabled(n) && cursor->IsSelected())
            return cursor;
    }
    return nullptr;
}

int CCursorPair::GetSelectedIndex() const
{
    for (int n : {1, 2}) {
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
    for (int n : {1, 2}) {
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
    for (int n : {1, 2}) {
        CCursor* cursor = GetCursor(n);
        if (!cursor || !IsCursorEnabled(n))
            continue;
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
    if (CCursor* other = GetCursor(n == 1 ? 2 : 1))
        other->Deselect();
    cursor->Select();
}

bool CCursorPair::PlaceByModifier(CGdiDC& dc, int mask, const RECT& client, POINT point)
{
    CCursor* first = GetCursor(1);
    if (!first || client.Width() <= 0 || client.Height() <= 0)
        return false;
    double xa = first->GetVisibleXMin(), xb = first->GetVisibleXMax();
    double ya = first->GetVisibleYMin(), yb = first->GetVisibleYMax();
    double x = point.x * (xb - xa) / client.Width() + xa;
    double y = (1.0 - static_cast<double>(point.y) / client.Height()) * (yb - ya) + ya;
    bool moved = false;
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
    m_eventCode = 0;
    return code;
}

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

} // namespace qor
