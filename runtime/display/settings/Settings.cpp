/*
 * Copies and compares the settings records layer by layer. An assignment first runs that of its
 * base layer, which empties the change mask, and then passes its own fields through the setters,
 * which collect the codes of the fields that differed. Comparison goes down the same layers and
 * ends at the two masks of the base. The polygon types at the end are resized here and hold no
 * masks.
 */
#include "runtime/display/settings/Settings.h"

#include <algorithm>

namespace qor {

bool SSPSettings::IsChanged(std::uint32_t mask, bool clear)
{
    // Taken before the bits are cleared, so a caller that also clears still learns what was set.
    const bool changed = (m_changeMask & mask) != 0;
    if (clear && m_changeMask != 0)
        m_changeMask &= ~mask;
    return changed;
}

void SSPSettings::AssignBase(const SSPSettings& other)
{
    if (&other == this)
        return;
    m_copyMask = other.m_copyMask;
    // The mask describes the latest assignment only, so this has to run before the first setter;
    // run later, it would wipe the codes already collected.
    m_changeMask = 0;
}

bool SSPSettings::IsEqual(const SSPSettings& other) const
{
    // The masks count as content: two records with the same field values still differ while one of
    // them has a pending change bit. The comparisons of the derived records inherit this.
    return &other == this || (m_changeMask == other.m_changeMask && m_copyMask == other.m_copyMask);
}

LogFont DefaultGraphFont()
{
    LogFont font;
    // The size is given in tenths of a point, so 100 is 10 points.
    MakeLogFont(font, 100, L"Arial Unicode MS", false, false, false);
    return font;
}

// ---- graph object ------------------------------------------------------------------------

SSPGraphObjectSettings& SSPGraphObjectSettings::Assign(const SSPGraphObjectSettings& other)
{
    if (&other == this)
        return *this;
    AssignBase(other);
    SetInt(visible, other.visible, 0x4);
    SetInt(orientation, other.orientation, 0x8);
    SetInt(mirroring, other.mirroring, 0x10);
    return *this;
}

bool SSPGraphObjectSettings::IsEqual(const SSPGraphObjectSettings& other) const
{
    if (&other == this)
        return true;
    if (SSPSettings::IsDifferent(other))
        return false;
    return visible == other.visible && orientation == other.orientation && mirroring == other.mirroring;
}

// ---- coordinates -------------------------------------------------------------------------

SSPCoordinateSettings& SSPCoordinateSettings::Assign(const SSPCoordinateSettings& other)
{
    if (&other == this)
        return *this;
    AssignBase(other);
    // Code 0 still sets bit 0x1, so a moved range shows up as some change without telling which. A
    // NaN equals nothing, itself included, and therefore counts as a change on each assignment.
    SetDouble(xRangeMin, other.xRangeMin, 0);
    SetDouble(xRangeMax, other.xRangeMax, 0);
    SetDouble(yRangeMin, other.yRangeMin, 0);
    SetDouble(yRangeMax, other.yRangeMax, 0);
    SetDouble(zRangeMin, other.zRangeMin, 0);
    SetDouble(zRangeMax, other.zRangeMax, 0);
    SetDouble(xViewMin, other.xViewMin, 0);
    SetDouble(xViewMax, other.xViewMax, 0);
    SetDouble(yViewMin, other.yViewMin, 0);
    SetDouble(yViewMax, other.yViewMax, 0);
    SetDouble(zViewMin, other.zViewMin, 0);
    SetDouble(zViewMax, other.zViewMax, 0);
    SetBool(viewsEnabled, other.viewsEnabled, 0);
    return *this;
}

bool SSPCoordinateSettings::IsEqual(const SSPCoordinateSettings& other) const
{
    return SSPSettings::IsEqual(other) && xViewMin == other.xViewMin && xViewMax == other.xViewMax
        && yViewMin == other.yViewMin && yViewMax == other.yViewMax && zViewMin == other.zViewMin
        && zViewMax == other.zViewMax && xRangeMin == other.xRangeMin && xRangeMax == other.xRangeMax
        && yRangeMin == other.yRangeMin && yRangeMax == other.yRangeMax && zRangeMin == other.zRangeMin
        && zRangeMax == other.zRangeMax && viewsEnabled == other.viewsEnabled;
}

// ---- marking objects ---------------------------------------------------------------------

SSPMarkingObjectSettings& SSPMarkingObjectSettings::Assign(const SSPMarkingObjectSettings& other)
{
    if (&other == this)
        return *this;
    SSPGraphObjectSettings::Assign(other);
    // Both base layers share one virtual SSPSettings, and the second assignment clears the change
    // mask again. If visible changed, the mask is 0x5 here; a coordinate change would leave just
    // 0x1, and the OR below brings back 0x5.
    const std::uint32_t remembered = m_changeMask;
    SSPCoordinateSettings::Assign(other);
    m_changeMask |= remembered;
    SetFont(font, other.font, 0x40);
    SetInt(color, other.color, 0x80);
    SetInt(printColor, other.printColor, 0x100);
    return *this;
}

bool SSPMarkingObjectSettings::IsEqual(const SSPMarkingObjectSettings& other) const
{
    return SSPGraphObjectSettings::IsEqual(other) && SSPCoordinateSettings::IsEqual(other)
        && color == other.color && font == other.font && printColor == other.printColor;
}

// ---- selections --------------------------------------------------------------------------

void SWorldSelection::SetSize(int n)
{
    // With an unchanged count the points are kept. Any other count discards them and fills with
    // zeros, and a negative one gives an empty polygon. The count is read from x alone, so x and y
    // must be kept equally long.
    if (n == GetCount())
        return;
    x.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    y.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
}

void SScreenSelection::SetSize(int n)
{
    if (n == GetCount())
        return;
    points.assign(static_cast<std::size_t>(std::max(n, 0)), POINT {});
    types.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
}

SSPSelectionSettings& SSPSelectionSettings::Assign(const SSPSelectionSettings& other)
{
    if (&other == this)
        return *this;
    SSPMarkingObjectSettings::Assign(other);
    SetString(name, other.name, 0);
    SetBool(active, other.active, 0x8000);
    SetString(text, other.text, 0x800);
    if (world.IsDifferent(other.world))
        SetValue(world, other.world, 0x400);
    // Both selection colours share code 0x80 with the marking object's color, so that bit alone
    // does not tell which of the three changed.
    SetInt(selColor, other.selColor, 0x80);
    SetInt(activeColor, other.activeColor, 0x80);
    SetInt(paneMask, other.paneMask, 0x1000);
    SetInt(transparency, other.transparency, 0x2000);
    SetInt(originPane, other.originPane, 0x4000);
    return *this;
}

bool SSPSelectionSettings::IsEqual(const SSPSelectionSettings& other) const
{
    return SSPMarkingObjectSettings::IsEqual(other) && name == other.name && active == other.active
        && text == other.text && world.IsEqual(other.world) && selColor == other.selColor
        && activeColor == other.activeColor && paneMask == other.paneMask
        && transparency == other.transparency && originPane == other.originPane;
}

} // namespace qor
