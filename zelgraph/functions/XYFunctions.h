// CXYFunction and CScatterFunction: draw the points of an x/y data set as a curve (type 0) and
// of a scatter data set as a cloud (type 4), with the data symbols.
//
// X/y draw flags: bits 0-1 the line mode (kXYLines, kXYDots, kXYArea, kXYNoLine), bit 2 gaps
// (a point whose y equals the gap value is not drawn), bits 3-5 the symbol code.
// Scatter draw flags: bits 0-1 the line mode (kScatterLine, kScatterPixels, others none),
// bits 2-4 the symbol code.
#pragma once

#include <vector>

#include "zelgraph/functions/PointFunction.h"

namespace qor {

class CXYDataSet;
class CScatterDataSet;

inline constexpr int kXYLines = 0;
inline constexpr int kXYDots = 1;
inline constexpr int kXYArea = 2;
inline constexpr int kXYNoLine = 3;

inline constexpr int kScatterLine = 0;
inline constexpr int kScatterPixels = 1;

class CXYFunction : public CPointFunction {
public:
    CXYFunction(std::wstring name, CXYDataSet& dataSet, double yMin, double yMax, int drawFlags, LOGPEN pen,
        COLORREF printColor, bool zoomable);
    ~CXYFunction() override;

    // Gap value, draw flags, pen and print colour of the x/y record.
    void ApplyParams(const SSPFunctionParams& params) override;
    CDataSet* GetDataSet() const override;

protected:
    // Lines end each run with a filled square of dotSize; dots are such squares.
    void DrawCurve(CGdiDC& dc, const RECT& rect, COLORREF color, int dotSize) override;
    std::optional<SValueSpan> GetValueSpan() const override;

private:
    CXYDataSet& m_dataSet;
    std::vector<int> m_columns;
    std::vector<int> m_rows;
    std::vector<POINT> m_points;
};

class CScatterFunction : public CPointFunction {
public:
    CScatterFunction(std::wstring name, CScatterDataSet& dataSet, double yMin, double yMax, int drawFlags,
        LOGPEN pen, COLORREF printColor, bool zoomable);
    ~CScatterFunction() override;

    // Draw flags, pen and print colour of the scatter record.
    void ApplyParams(const SSPFunctionParams& params) override;
    CDataSet* GetDataSet() const override;

protected:
    void DrawCurve(CGdiDC& dc, const RECT& rect, COLORREF color, int dotSize) override;
    std::optional<SValueSpan> GetValueSpan() const override;

private:
    CScatterDataSet& m_dataSet;
    std::vector<int> m_columns;
    std::vector<int> m_rows;
    std::vector<POINT> m_points;
};

} // namespace qor
