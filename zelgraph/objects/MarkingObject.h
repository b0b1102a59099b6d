// CMarkingObject: a graph object that marks places in the data of one pane (segment bars,
// marker lines, selections, meta segments): the three axes of a coordinate object, the
// drawable state of a graph object, a font and a colour pair.
#pragma once

#include "zelgraph/objects/Coordinate.h"
#include "zelgraph/objects/GraphObject.h"

namespace qor {

class CMarkingObject : public CCoordinateObject, public CGraphObject {
public:
    // The coordinates, font and colours of the record; its visible, orientation and
    // mirroring are not applied here.
    explicit CMarkingObject(const SSPMarkingObjectSettings& settings);
    // Each interval is both view and range.
    CMarkingObject(double xMin, double xMax, double yMin, double yMax, const LogFont& font, COLORREF color,
        COLORREF printColor, bool viewsEnabled);

    void SetFont(const LogFont& font) { m_font = font; }
    const LogFont& GetFont() const { return m_font; }
    void SetColor(COLORREF color) { m_color = color; }
    COLORREF GetScreenColor() const { return m_color; }
    void SetPrintColor(COLORREF color) { m_printColor = color; }
    COLORREF GetPrintColor() const { return m_printColor; }

    void ApplySettings(SSPSettings& settings) override;
    bool GetSettings(SSPSettings& settings) const override;

protected:
    // The screen colour in mode 0, the print colour otherwise.
    COLORREF ModeColor(int colorMode) const { return colorMode == kColorModeScreen ? m_color : m_printColor; }

    LogFont m_font;
    COLORREF m_color = 0;
    COLORREF m_printColor = 0;
};

} // namespace qor
