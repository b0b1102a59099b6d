// The labelling objects along the sides of a pane: the base CLabellingObject (value interval,
// tick origin and step, side, direction of growing values), the tick layout that chooses
// origin and step, and CLabel, the band of tick labels with the unit text. Scales and grids
// (Scale.h) derive from the same base.
#pragma once

#include <string>

#include "runtime/display/settings/TickLists.h"
#include "zelgraph/objects/GraphObject.h"

namespace qor {

// Sides of a pane.
inline constexpr int kSideTop = 1;
inline constexpr int kSideLeft = 2;
inline constexpr int kSideBottom = 4;
inline constexpr int kSideRight = 8;
inline constexpr int kSideZLeft = 16;
inline constexpr int kSideZRight = 32;

// Directions in which values grow on the screen; the diagonal ones combine two.
inline constexpr int kDirRight = 1;
inline constexpr int kDirLeft = 2;
inline constexpr int kDirDown = 4;
inline constexpr int kDirUp = 8;

// Chooses a step of 1, 2 or 5 times a power of ten for about n intervals over [a, b] and the
// first multiple of it from a; returns the number of whole steps from the origin to b, or 0
// when no layout can be made.
int ComputeTickLayout(double a, double b, int n, double& origin, double& step);
// Whole steps from origin to b: 0 when origin is not below b, 2147483647 when beyond.
int CountTicks(double b, double origin, double step);
// "%0.Nf" with N the decimals that the step needs.
std::wstring DefaultNumberFormat(double step);

// floor(t × span + 0.5) of the position of v in [minimum, maximum] along a span.
int PositionAlong(double v, double minimum, double maximum, int span);

class CLabellingObject : public CGraphObject {
public:
    CLabellingObject(double minimum, double maximum, double origin, double step);

    // Ignored when minimum ≥ maximum or minimum > origin.
    void SetScale(double minimum, double maximum, double origin, double step);
    // Stored only for 1..10.
    void SetDefaultDirection(int direction);
    int GetDirection() const;
    static bool IsHorizontal(int direction) { return direction == 1 || direction == 2; }
    static bool IsVertical(int direction) { return direction == 4 || direction == 8; }
    static bool IsDiagonal(int direction)
    {
        return direction == 5 || direction == 6 || direction == 9 || direction == 10;
    }
    bool IsTop() const { return (m_side & kSideTop) != 0; }
    bool IsLeft() const { return (m_side & kSideLeft) != 0; }
    bool IsBottom() const { return (m_side & kSideBottom) != 0; }
    bool IsRight() const { return (m_side & kSideRight) != 0; }

    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    double GetOrigin() const { return m_origin; }
    double GetStep() const { return m_step; }
    int GetSide() const { return m_side; }
    int GetDefaultDirection() const { return m_defaultDirection; }

protected:
    void SetSide(int side) { m_side = side; }

    double m_minimum = 0;
    double m_maximum = 0;
    double m_origin = 0;
    double m_step = 0;
    int m_side = 0;
    int m_defaultDirection = 1;
};

// Text alignments of a label band.
inline constexpr int kAlignRight = 16;
inline constexpr int kAlignLeft = 32;
inline constexpr int kAlignCentre = 64;

class CLabel : public CLabellingObject {
public:
    CLabel(double minimum, double maximum, double origin, double step, const LogFont& font, COLORREF color,
        COLORREF printColor, int side, std::wstring unit);

    void SetFont(const LogFont& font) { m_font = font; }
    void SetNumberFormat(const std::wstring& format) { m_numberFormat = format; }
    void SetUnit(const std::wstring& unit) { m_unit = unit; }
    void SetColors(COLORREF color, COLORREF printColor)
    {
        m_color = color;
        m_printColor = printColor;
    }
    // Scale and labels: the user's labels when given, else regular ones in the number format.
    void SetTicks(
        double minimum, double maximum, double origin, double step, const SScaleLabelList& userLabels);
    // The number format, the default one built first when it is empty.
    std::wstring GetNumberFormat();
    // The longest label when longer than the unit text, else the unit text.
    std::wstring GetLongestText() const;
    RECT GetUnitRect(CGdiDC& dc, const RECT& band) const;
    const SScaleLabelList& GetLabels() const { return m_labels; }
    int GetAlignment() const { return m_alignment; }
    // The rectangle of the label at position v, with the extent of the sample text.
    RECT GetLabelRect(double v, const RECT& band, SIZE sample) const;

    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;

private:
    RECT UnitRect(const RECT& band, SIZE sample, SIZE unit) const;
    // The text at the rectangle's right, centre or left edge by the alignment.
    void DrawAligned(CGdiDC& dc, const RECT& r, const std::wstring& text) const;

    LogFont m_font;
    COLORREF m_color = 0;
    COLORREF m_printColor = 0;
    std::wstring m_numberFormat = L"%0.2f";
    std::wstring m_unit;
    SScaleLabelList m_labels;
    int m_alignment = kAlignCentre;
};

// The sample texts measured for label and segment rows.
inline constexpr wchar_t kLabelSampleText[] = L"55:55:55.555";

} // namespace qor
