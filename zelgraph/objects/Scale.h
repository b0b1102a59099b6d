// Scales and grids: a scale draws the axis line and the major and minor tick marks of one side
// of a pane; a grid draws lines across the pane at tick positions and a line at zero. Tick
// lists that the user did not give are computed before the first draw and kept until settings
// replace them.
#pragma once

#include "zelgraph/objects/Labelling.h"
#include "zelgraph/objects/PixelMapping.h"

namespace qor {

// Which way ticks point.
inline constexpr int kTicksDown = 0x10; // horizontal scales: from the axis downwards
inline constexpr int kTicksLeft = 0x20;
inline constexpr int kTicksRight = 0x40;

class CScale : public CLabellingObject {
public:
    CScale(double minimum, double maximum, double origin, double step, int minorSubdivisions, int side,
        int penStyle, int penWidth, COLORREF penColor, COLORREF printColor, int majorLength, int minorLength);

    // Interval, origin and step, and the two lists copied from the settings.
    void SetRangeAndTicks(double minimum, double maximum, double origin, double step,
        const SScaleTickList& major, const SScaleTickList& minor);
    void SetMinorSubdivisions(int n) { m_minorSubdivisions = n < 1 ? 0 : n; }
    // Kept within the pixel lengths a drawing can add up without overflow.
    void SetTickLengths(int major, int minor)
    {
        m_majorLength = LimitPixelLength(major);
        m_minorLength = LimitPixelLength(minor);
    }
    void SetPen(const LOGPEN& pen, COLORREF printColor)
    {
        m_pen = pen;
        m_printColor = printColor;
    }
    int GetTickSide() const { return m_tickSide; }
    const SScaleTickList& GetMajorTicks() const { return m_major; }
    const SScaleTickList& GetMinorTicks() const { return m_minor; }

    // Screen colours and the stored tick lengths, without the object's lock.
    int Draw(CGdiDC& dc, const RECT& rect) override;
    // Tick lengths converted from device to logical units of the target.
    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;

private:
    void PrepareTicks();
    void DrawScale(CGdiDC& dc, const RECT& rect, int colorMode, int majorLength, int minorLength);

    int m_minorSubdivisions = 0;
    int m_minorLength = 0;
    int m_majorLength = 0;
    LOGPEN m_pen {};
    COLORREF m_printColor = 0;
    SScaleTickList m_major;
    SScaleTickList m_minor;
    int m_tickSide = 0;
};

// Grid flags.
inline constexpr int kGridLines = 0x10;
inline constexpr int kGridZeroLine = 0x20;

class CGrid : public CLabellingObject {
public:
    CGrid(double minimum, double maximum, double origin, double step, int side, int penStyle, int penWidth,
        int penWidthY, COLORREF penColor, COLORREF printColor);

    void SetRangeAndTicks(double minimum, double maximum, double origin, double step,
        const SScaleTickList& first, const SScaleTickList& second);
    void SetFlags(int flags) { m_flags = flags; }
    int GetFlags() const { return m_flags; }
    void SetPen(const LOGPEN& pen, COLORREF printColor)
    {
        m_pen = pen;
        m_printColor = printColor;
    }
    void SetLineWidths(int first, int second)
    {
        m_firstWidth = first;
        m_secondWidth = second;
    }

    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;

private:
    int m_flags = kGridLines | kGridZeroLine;
    LOGPEN m_pen {};
    COLORREF m_printColor = 0;
    SScaleTickList m_first;
    SScaleTickList m_second;
    int m_firstWidth = 1;
    int m_secondWidth = 1;
};

} // namespace qor
