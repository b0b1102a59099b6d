// CPointFunction: the common part of the functions that draw points of their data set (x/y
// curves, parameter tracks, scatter clouds): pen, print colour, draw flags and gap value, the
// screen and print passes, and the helpers of their drawing (mirroring, runs between gaps,
// filled areas, data symbols). They draw at once on the GUI thread; there is no image to
// compute in the background.
//
// On screen the pen has its own width; printing and export use a pen of ten times the width
// with a brush of the colour (ten logical units to a device pixel), with the screen's dash
// style, whose pattern scales with the width as on the screen.
#pragma once

#include <optional>
#include <vector>

#include "zelgraph/functions/Function.h"

namespace qor {

class CDataSymbol;

// The column of a point that is not drawn (a gap).
inline constexpr int kMissingColumn = -1000;

class CPointFunction : public CFunction {
public:
    CPointFunction(std::wstring name, double yMin, double yMax, int drawFlags, LOGPEN pen,
        COLORREF printColor, bool zoomable);

    int Draw(CGdiDC& dc, const RECT& rect) override;
    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;
    // Only the full-width band of the pane between the rows of the lowest and the highest
    // value, of those drawn last and of those held now, widened by the pen and the symbols (and
    // down to the bottom for areas), mirrored and turned like the drawing: new values repaint
    // that band, not the whole pane.
    bool Invalidate(bool erase) override;

    void SetGapValue(double value);
    void SetPenAttributes(int style, POINT width, COLORREF color);
    void SetPrintColor(COLORREF color);
    void SetDrawFlags(int flags);
    double GetGapValue() const;
    LOGPEN GetPen() const;
    COLORREF GetPrintColor() const;
    int GetDrawFlags() const;

protected:
    // The lowest and the highest y value of the points there are to draw, whether the line
    // mode fills down to the bottom and whether symbols are drawn.
    struct SValueSpan {
        double low;
        double high;
        bool toBottom;
        bool symbols;
    };
    // Nothing when there are no points; called under the function lock.
    virtual std::optional<SValueSpan> GetValueSpan() const = 0;
    // The lowest and the highest of n values (not-a-number left out).
    static std::optional<SValueSpan> SpanOf(const double* values, std::size_t n, bool toBottom, bool symbols);

    // Draws the points in the colour with the pen selected; dotSize is the pen width in
    // logical units of this pass.
    virtual void DrawCurve(CGdiDC& dc, const RECT& rect, COLORREF color, int dotSize) = 0;

    // Mirror bit 0 flips columns, bit 1 flips rows within the rectangle; missing points stay.
    static void Mirror(std::vector<POINT>& points, int mirroring, const RECT& rect);
    // Calls draw(first, count) for each run of consecutive points without a missing one.
    template <typename Draw> static void ForEachRun(const std::vector<POINT>& points, Draw draw)
    {
        std::size_t i = 0;
        while (i < points.size()) {
            while (i < points.size() && points[i].x == kMissingColumn)
                ++i;
            const std::size_t first = i;
            while (i < points.size() && points[i].x != kMissingColumn)
                ++i;
            if (i > first)
                draw(points.data() + first, static_cast<int>(i - first));
        }
    }
    // The run as a polygon closed by (last column, baseline) and (first column, baseline),
    // filled with the colour.
    static void DrawArea(CGdiDC& dc, const POINT* points, int n, int baseline, int mirroring,
        const RECT& rect, COLORREF color);
    // The symbol at every point that is not missing.
    static void DrawSymbols(
        CGdiDC& dc, const CDataSymbol* symbol, const std::vector<POINT>& points, COLORREF color);

private:
    // The band of the pane the values cover now (empty without points or pane).
    RECT ValueBand() const;

    // The band the last screen pass drew in.
    RECT m_drawnBand {};
    double m_gapValue = 0;
    LOGPEN m_pen;
    COLORREF m_printColor;
    int m_drawFlags;
};

} // namespace qor
