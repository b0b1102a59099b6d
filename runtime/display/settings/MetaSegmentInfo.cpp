/*
 * Copies one meta segment record onto another, field by field, mostly through the base record's
 * setters, so that the change mask afterwards tells what really differed. The source's copy mask
 * decides which of the four edges are taken, and the receiving record does not keep it.
 */
#include "runtime/display/settings/MetaSegmentInfo.h"

namespace qor {

SMetaSegmentInfo& SMetaSegmentInfo::Assign(const SMetaSegmentInfo& other)
{
    if (&other == this)
        return *this;
    // Must come first: it brings in the source's copy mask, which the edge tests need, and empties
    // the change mask that the setters then fill.
    AssignBase(other);
    const std::uint32_t copy = m_copyMask;
    // A mask of 0x14 takes x0 and y0 and leaves x1 and y1 alone.
    const auto carries = [copy](std::uint32_t bit) { return copy == 0 || (copy & bit) != 0; };
    if (carries(MS_COPY_X0))
        SetDouble(x0, other.x0, MS_CHANGE_X0);
    if (carries(MS_COPY_X1))
        SetDouble(x1, other.x1, MS_CHANGE_X1);
    if (carries(MS_COPY_Y0))
        SetDouble(y0, other.y0, MS_CHANGE_Y0);
    if (carries(MS_COPY_Y1))
        SetDouble(y1, other.y1, MS_CHANGE_Y1);
    SetFont(font, other.font, MS_CHANGE_FONT);
    SetString(caption, other.caption, MS_CHANGE_CAPTION);
    SetInt(lineWidth, other.lineWidth, MS_CHANGE_LINE_WIDTH);
    SetInt(lineColor, other.lineColor, MS_CHANGE_LINE_COLOR);
    SetInt(fillColor, other.fillColor, MS_CHANGE_REDRAW);
    SetInt(textColor, other.textColor, MS_CHANGE_REDRAW);
    for (std::size_t i = 0; i < spare.size(); ++i)
        SetInt(spare[i], other.spare[i], 0);
    SetString(id, other.id, 0);
    SetInt(mode, other.mode, 0);
    SetValue(flags, other.flags, MS_CHANGE_FLAGS);
    SetBool(invertWhenActive, other.invertWhenActive, MS_CHANGE_REDRAW);
    SetBool(activated, other.activated, MS_CHANGE_ACTIVATED);
    if (copy == 0 || (copy & MS_COPY_EDGES) != 0)
        SetBool(modified, false, 0);
    SetInt(optionWord, other.optionWord, MS_CHANGE_REDRAW);
    SetString(pictureFile, other.pictureFile, MS_CHANGE_REDRAW);
    for (std::size_t i = 0; i < statistics.size(); ++i)
        SetDouble(statistics[i], other.statistics[i], MS_CHANGE_REDRAW);
    SetString(unit, other.unit, MS_CHANGE_REDRAW);
    SetInt(modifyKeys, other.modifyKeys, 0);
    bitmapId = other.bitmapId;
    // Back to "all four edges"; otherwise a later copy from this record would again be partial.
    m_copyMask = 0;
    return *this;
}

} // namespace qor
