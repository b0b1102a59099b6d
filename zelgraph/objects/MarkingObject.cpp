/*
 * Carries the font and the colour pair between a settings record and a marking object. Applying
 * takes just the fields flagged as changed, while reading back fills in all three.
 */
#include "zelgraph/objects/MarkingObject.h"

namespace qor {

CMarkingObject::CMarkingObject(const SSPMarkingObjectSettings& settings)
    : CCoordinateObject(static_cast<const SSPCoordinateSettings&>(settings))
    , m_font(settings.font)
    , m_color(static_cast<COLORREF>(settings.color))
    , m_printColor(static_cast<COLORREF>(settings.printColor))
{
}

CMarkingObject::CMarkingObject(double xMin, double xMax, double yMin, double yMax, const LogFont& font,
    COLORREF color, COLORREF printColor, bool viewsEnabled)
    : CCoordinateObject(viewsEnabled)
    , m_font(font)
    , m_color(color)
    , m_printColor(printColor)
{
    // The same interval is passed as view and as range, so the object starts with its full range
    // visible.
    CCoordinateObject::SetView(kAxisX, xMin, xMax, xMin, xMax);
    CCoordinateObject::SetView(kAxisY, yMin, yMax, yMin, yMax);
}

void CMarkingObject::ApplySettings(SSPSettings& settings)
{
    CGraphObject::ApplySettings(settings);
    // A record of another type still has its graph object part applied above; only font and
    // colours are skipped.
    auto* record = dynamic_cast<SSPMarkingObjectSettings*>(&settings);
    if (!record)
        return;
    if (record->IsChanged(0x40))
        SetFont(record->font);
    if (record->IsChanged(0x80))
        SetColor(static_cast<COLORREF>(record->color));
    if (record->IsChanged(0x100))
        SetPrintColor(static_cast<COLORREF>(record->printColor));
}

bool CMarkingObject::GetSettings(SSPSettings& settings) const
{
    // On a false result the record may already be partly filled by the base class.
    if (!CGraphObject::GetSettings(settings))
        return false;
    auto* record = dynamic_cast<SSPMarkingObjectSettings*>(&settings);
    if (!record)
        return false;
    record->font = m_font;
    record->color = static_cast<int>(m_color);
    record->printColor = static_cast<int>(m_printColor);
    return true;
}

} // namespace qor
