/*
 * Draws a ring of parameter values as a strip chart. ApplyParams stores gap value, flags and pen;
 * DrawCurve then locks the data set, maps slots to columns and values to rows, marks gaps in the
 * column, and draws the curve in the flags' mode with symbols on top. GetValueSpan reads the same
 * flags and value count, so the reported span matches what is drawn. The work vectors are members,
 * so repeated draws reuse their memory.
 */
#include "zelgraph/functions/ParamFunction.h"

#include <algorithm>

#include "runtime/display/settings/GraphSettings.h"
#include "zelgraph/data/ParamDataSet.h"
#include "zelgraph/draw/DrawSupport.h"
#include "zelgraph/functions/DataSymbol.h"

namespace qor {

CParamFunction::CParamFunction(std::wstring name, CParamDataSet& dataSet, double yMin, double yMax,
    int drawFlags, LOGPEN pen, COLORREF printColor, bool zoomable)
    : CPointFunction(std::move(name), yMin, yMax, drawFlags, pen, printColor, zoomable)
    , m_dataSet(dataSet)
{
}

CParamFunction::~CParamFunction()
{
    // Must come before the members go: a running calculation could still use them, and the base
    // destructor's own wait would be too late.
    WaitForWorker();
}

CDataSet* CParamFunction::GetDataSet() const
{
    return &m_dataSet;
}

void CParamFunction::ApplyParams(const SSPFunctionParams& params)
{
    // The downcast below is valid only for this type; records of other function types are ignored.
    if (params.GetTypeId() != kFunctionParam)
        return;
    const auto& p = static_cast<const SSPParamFunctionParams&>(params);
    SetGapValue(p.value);
    SetDrawFlags(p.style);
    SetPenAttributes(p.pen.style, p.pen.width, p.pen.color);
    SetPrintColor(static_cast<COLORREF>(p.printColor));
}

std::optional<CPointFunction::SValueSpan> CParamFunction::GetValueSpan() const
{
    std::lock_guard data(m_dataSet.GetLock());
    const int capacity = m_dataSet.GetCapacity();
    const std::int64_t count = m_dataSet.GetCount();
    if (capacity <= 1 || count <= 0)
        return std::nullopt;
    // Before the ring wraps its first values, afterwards all of them.
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(capacity, count));
    // The flags pack mode and symbol together: 26 is mode 2 (area) in bits 0-1 plus 3 << 3, the
    // circle, in bits 3-5.
    const int flags = GetDrawFlags();
    return SpanOf(m_dataSet.GetValues(), n, (flags & kDrawLineModeBits) == kParamArea,
        CDataSymbol::ForCode((flags >> kDrawSymbolShift) & kDrawSymbolBits) != nullptr);
}

void CParamFunction::DrawCurve(CGdiDC& dc, const RECT& rect, COLORREF color, int /*dotSize*/)
{
    // Held for the whole draw, so that capacity, count and values belong to the same state of the
    // ring.
    std::lock_guard data(m_dataSet.GetLock());
    const int capacity = m_dataSet.GetCapacity();
    const std::int64_t count = m_dataSet.GetCount();
    if (capacity <= 1 || count <= 0)
        return;
    // With a capacity of 100, a count of 30 gives 30 points and a count of 250 gives 100.
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(capacity, count));
    const int flags = GetDrawFlags();
    const bool gaps = (flags & kDrawGapBit) != 0;
    const double gap = GetGapValue();

    dc.SaveDC();
    RECT r = rect;
    SetRotationTransform(GetOrientation(), r, dc);
    m_columns.resize(n);
    m_rows.resize(n);
    m_ordered.resize(n);
    m_points.resize(n);
    // Slot positions across the rectangle; the values oldest first.
    MapValuesToPixelsX(
        m_dataSet.GetRamp(), m_columns.data(), static_cast<int>(n), 0, static_cast<double>(capacity - 1), r);
    for (std::size_t j = 0; j < n; ++j)
        m_ordered[j] = m_dataSet.GetY(static_cast<int>(j));
    MapValuesToPixelsY(
        m_ordered.data(), m_rows.data(), static_cast<int>(n), GetVisibleYMin(), GetVisibleYMax(), r);
    for (std::size_t j = 0; j < n; ++j) {
        // The comparison is exact, so a NaN gap value would match nothing. The marker goes into x
        // only; y keeps its mapped row.
        const bool missing = gaps && m_ordered[j] == gap;
        m_points[j] = POINT { missing ? kMissingColumn : m_columns[j], m_rows[j] };
    }
    const int mirroring = GetMirroring();
    Mirror(m_points, mirroring, r);

    const int mode = flags & kDrawLineModeBits;
    const auto lineRun = [&](const POINT* p, int m) {
        if (mode == kParamLines) {
            DrawPolyline(dc, p, m);
        } else {
            // Each step holds the old value until the next column: (0,5), (10,8) becomes (0,5),
            // (10,5), (10,8). That is 2m - 1 points, so the reserve suffices.
            std::vector<POINT> stairs;
            stairs.reserve(static_cast<std::size_t>(2 * m));
            for (int k = 0; k < m; ++k) {
                stairs.push_back(p[k]);
                if (k + 1 < m)
                    stairs.push_back(POINT { p[k + 1].x, p[k].y });
            }
            DrawPolyline(dc, stairs.data(), static_cast<int>(stairs.size()));
        }
    };
    switch (mode) {
    case kParamLines:
    case kParamSteps:
        if (!gaps) {
            lineRun(m_points.data(), static_cast<int>(n));
        } else {
            ForEachRun(m_points, [&](const POINT* p, int m) {
                // A value alone between two gaps has no line to draw and shows up as the single
                // pixel below.
                if (m > 1)
                    lineRun(p, m);
                // Lines leave out their end pixel: each run ends with it.
                dc.SetPixel(p[m - 1].x, p[m - 1].y, color);
            });
        }
        break;
    case kParamArea:
        ForEachRun(
            m_points, [&](const POINT* p, int m) { DrawArea(dc, p, m, r.bottom, mirroring, r, color); });
        break;
    default:
        for (const POINT& p : m_points)
            if (p.x != kMissingColumn)
                dc.SetPixel(p.x, p.y, color);
        break;
    }
    DrawSymbols(dc, CDataSymbol::ForCode((flags >> kDrawSymbolShift) & kDrawSymbolBits), m_points, color);
    // The rotation is set back to 0 before RestoreDC returns the context to the state saved at the
    // start.
    SetRotationTransform(0, r, dc);
    dc.RestoreDC(-1);
}

} // namespace qor
