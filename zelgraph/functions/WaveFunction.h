// CWaveFunction: draws a waveform data set as an envelope, the minimum and the maximum of
// every display column: two polylines (kWaveModeLines) or one filled polygon between them
// (kWaveModeArea); any other mode draws nothing. The pixel rows of the last calculation are
// kept; a screen draw recomputes them on the worker when the data, the view or the rectangle
// changed, a real-time waveform and every print or export draw recompute them at once.
#pragma once

#include <cstdint>
#include <vector>

#include "zelgraph/functions/Function.h"

namespace qor {

class CWaveDataSet;

class CWaveFunction : public CFunction {
public:
    CWaveFunction(std::wstring name, CWaveDataSet& dataSet, double yMin, double yMax, COLORREF screenColor,
        COLORREF printColor, int drawMode, bool zoomable);
    ~CWaveFunction() override;

    // On screen: pen width 1 and the screen colour; a stale image is computed by the worker
    // meanwhile (kFunctionIncomplete).
    int Draw(CGdiDC& dc, const RECT& rect) override;
    // Printing, copying and export: pen width 10 (ten logical units to a device pixel), the
    // print colour unless the colour mode is 0; computed at once.
    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;
    // Maps the column extremes of the data set to pixel rows, oldest column first.
    void Recalculate() override;
    // Colours and draw mode of the waveform record.
    void ApplyParams(const SSPFunctionParams& params) override;
    CDataSet* GetDataSet() const override;

    void SetScreenColor(COLORREF color);
    void SetPrintColor(COLORREF color);
    void SetDrawMode(int mode);
    COLORREF GetScreenColor() const;
    COLORREF GetPrintColor() const;
    int GetDrawMode() const;

protected:
    virtual int DrawCurve(CGdiDC& dc, const RECT& rect, COLORREF color, int penWidth, bool direct);

private:
    void Allocate(std::size_t columns);
    // The rectangle, a view or the coordinate mode changed since the last calculation.
    bool TakeStaleFlags();
    void MapRowsInto(const double* values, int* out, std::size_t n, double low, double high) const;

    CWaveDataSet& m_dataSet;
    std::vector<int> m_xPixels;
    std::vector<int> m_minPixels;
    std::vector<int> m_maxPixels;
    std::vector<POINT> m_points;
    std::size_t m_allocated = 0;
    COLORREF m_screenColor;
    COLORREF m_printColor;
    int m_drawMode;
    // Copied from the data set at the last draw.
    std::size_t m_columns = 0;
    std::uint64_t m_columnCount = 0;
    std::size_t m_toDraw = 0;
    RECT m_drawRect {};
};

} // namespace qor
