// CParamFunction: draws a parameter data set as a strip chart across the plot rectangle, the
// oldest value of the ring at the left: lines, steps, a filled area or dots, with gaps where a
// value equals the gap value and a data symbol at every point.
//
// Draw flags: bits 0-1 the line mode (kParamLines ...), bit 2 gaps, bits 3-5 the symbol code.
#pragma once

#include <vector>

#include "zelgraph/functions/PointFunction.h"

namespace qor {

class CParamDataSet;

inline constexpr int kParamLines = 0;
inline constexpr int kParamSteps = 1;
inline constexpr int kParamArea = 2;
inline constexpr int kParamDots = 3;

class CParamFunction : public CPointFunction {
public:
    CParamFunction(std::wstring name, CParamDataSet& dataSet, double yMin, double yMax, int drawFlags,
        LOGPEN pen, COLORREF printColor, bool zoomable);
    ~CParamFunction() override;

    // Gap value, draw flags, pen and print colour of the parameter record.
    void ApplyParams(const SSPFunctionParams& params) override;
    CDataSet* GetDataSet() const override;

protected:
    void DrawCurve(CGdiDC& dc, const RECT& rect, COLORREF color, int dotSize) override;
    std::optional<SValueSpan> GetValueSpan() const override;

private:
    CParamDataSet& m_dataSet;
    std::vector<int> m_columns;
    std::vector<int> m_rows;
    std::vector<double> m_ordered;
    std::vector<POINT> m_points;
};

} // namespace qor
