/*
 * Keeps a range and a view inside it for each of three axes, and remembers changes in flags that
 * stay set until a caller asks with clear. CCoordinateObject passes its calls on to the axes named
 * in a bit mask. A new range also passes the current view through SetView again, so that it is
 * fitted to the new limits.
 */
#include "zelgraph/objects/Coordinate.h"

namespace qor {

void CSPRange::SetRange(double minimum, double maximum)
{
    if (minimum != m_min || maximum != m_max) {
        m_min = minimum;
        m_max = maximum;
        m_changed = true;
    }
}

bool CSPRange::IsChanged(bool clear)
{
    const bool changed = m_changed;
    if (clear)
        m_changed = false;
    return changed;
}

void CSPView::SetRange(double minimum, double maximum)
{
    CSPRange::SetRange(minimum, maximum);
    // A view of 2 to 8 becomes 2 to 5 when the range shrinks to 0 to 5.
    SetView(m_viewMin, m_viewMax);
}

bool CSPView::IsViewChanged(bool clear)
{
    const bool changed = m_viewChanged;
    if (clear)
        m_viewChanged = false;
    return changed;
}

void CSPView::SetRangeAndView(double viewMin, double viewMax, double rangeMin, double rangeMax)
{
    // The range goes first, because SetView checks the new view against the stored range and would
    // otherwise use the old one.
    SetRange(rangeMin, rangeMax);
    SetView(viewMin, viewMax);
}

void CSPView::SetView(double minimum, double maximum)
{
    const double rmin = m_min;
    const double rmax = m_max;
    // Equal values alone are not enough to return: SetRange passes in the current view, which may
    // now lie outside the range.
    if (minimum == m_viewMin && maximum == m_viewMax && rmin <= m_viewMin && m_viewMax <= rmax)
        return;
    // A limit outside the range on either side goes to its own end, not the nearest: in a range of
    // 0 to 10, a view of 12 to 15 becomes 0 to 10.
    if (minimum < rmin || minimum > rmax)
        minimum = rmin;
    m_viewMin = minimum;
    if (maximum < rmin || maximum > rmax)
        maximum = rmax;
    m_viewMax = maximum;
    m_viewChanged = true;
}

CCoordinateObject::CCoordinateObject(const SSPCoordinateSettings& settings)
    : m_viewsEnabled(settings.viewsEnabled)
{
    CCoordinateObject::SetMode(0);
    CCoordinateObject::SetView(
        kAxisX, settings.xViewMin, settings.xViewMax, settings.xRangeMin, settings.xRangeMax);
    CCoordinateObject::SetView(
        kAxisY, settings.yViewMin, settings.yViewMax, settings.yRangeMin, settings.yRangeMax);
}

CCoordinateObject::CCoordinateObject(bool viewsEnabled)
    : m_viewsEnabled(viewsEnabled)
{
    CCoordinateObject::SetMode(0);
}

template <class F> void CCoordinateObject::ForAxes(int axes, F&& f)
{
    if (axes & kAxisX)
        f(m_x);
    if (axes & kAxisY)
        f(m_y);
    if (axes & kAxisZ)
        f(m_z);
}

const CSPView& CCoordinateObject::GetAxis(int axis) const
{
    // Expects a single axis; a combined mask falls through to x.
    return axis == kAxisZ ? m_z : axis == kAxisY ? m_y : m_x;
}

int CCoordinateObject::SetMode(int mode)
{
    if (mode != m_mode)
        m_modeChanged = true;
    m_mode = mode;
    return m_mode;
}

void CCoordinateObject::SetRange(int axes, double minimum, double maximum)
{
    ForAxes(axes, [&](CSPView& v) { v.SetRange(minimum, maximum); });
}

void CCoordinateObject::SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax)
{
    if (!m_viewsEnabled) {
        // With views disabled the requested view is dropped and only the range is set.
        SetRange(axes, rangeMin, rangeMax);
        return;
    }
    ForAxes(axes, [&](CSPView& v) { v.SetRangeAndView(viewMin, viewMax, rangeMin, rangeMax); });
}

void CCoordinateObject::SetViewOnly(int axes, double viewMin, double viewMax)
{
    if (!m_viewsEnabled)
        return;
    ForAxes(axes, [&](CSPView& v) { v.SetView(viewMin, viewMax); });
}

bool CCoordinateObject::IsRangeChanged(int axes, bool clear)
{
    return ((axes & kAxisX) && m_x.IsRangeChanged(clear)) || ((axes & kAxisY) && m_y.IsRangeChanged(clear))
        || ((axes & kAxisZ) && m_z.IsRangeChanged(clear));
}

bool CCoordinateObject::IsViewChanged(int axes, bool clear)
{
    // The search stops at the first changed axis, so with clear the flags of later axes stay set
    // for the next call.
    return ((axes & kAxisX) && m_x.IsViewChanged(clear)) || ((axes & kAxisY) && m_y.IsViewChanged(clear))
        || ((axes & kAxisZ) && m_z.IsViewChanged(clear));
}

bool CCoordinateObject::IsModeChanged(bool clear)
{
    const bool changed = m_modeChanged;
    if (clear)
        m_modeChanged = false;
    return changed;
}

} // namespace qor
