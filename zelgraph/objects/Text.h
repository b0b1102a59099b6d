// CText: a text block (the graph title, the axis titles) of one or more lines drawn inside a
// rectangle, horizontally or turned by 90 or 270 degrees, aligned in both directions. At most
// kMaxTextLines lines are drawn; the line count counts them all, so that the layout knows.
#pragma once

#include <array>
#include <string>

#include "zelgraph/objects/GraphObject.h"

namespace qor {

inline constexpr int kMaxTextLines = 10;

// Placement bits.
inline constexpr int kTextTurnMask = 0x3; // 0 horizontal, 1 reads upwards, 2 downwards, 3 hidden
inline constexpr int kTextLeft = 0x4;
inline constexpr int kTextRight = 0x8;
inline constexpr int kTextTop = 0x10;
inline constexpr int kTextBottom = 0x20;

class CText : public CGraphObject {
public:
    CText(const LogFont& font, COLORREF color, COLORREF printColor);

    void SetFont(const LogFont& font) { m_font = font; }
    const LogFont& GetFont() const { return m_font; }
    void SetColors(COLORREF color, COLORREF printColor)
    {
        m_color = color;
        m_printColor = printColor;
    }
    // A change of the turn turns the font with it.
    void SetPlacement(int placement);
    int GetPlacement() const { return m_placement; }
    // True when the number of lines changed.
    bool SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_text; }
    int GetLineCount() const { return m_lineCount; }
    // The first kMaxTextLines lines; returns how many were filled.
    int SplitLines(std::array<std::wstring, kMaxTextLines>& lines) const;

    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;

private:
    LogFont m_font;
    COLORREF m_color;
    COLORREF m_printColor;
    std::wstring m_text;
    int m_placement = 0;
    int m_lineCount = 1;
};

} // namespace qor
