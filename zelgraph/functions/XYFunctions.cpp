/*
 * Both functions draw in the same order: lock the data set, map its points to pixels, mirror them,
 * draw the line mode and put the symbols on top. The mapped points stay in member vectors, so
 * their memory is reused from one draw to the next. Record parameters arrive through ApplyParams
 * and end up in the base class, from which each draw reads its flags again.
 */
#include "zelgraph/functions/XYFunctions.h"

#include <algorithm>

#include "runtime/display/settings/GraphSettings.h"
#include "zelgraph/data/ScatterDataSet.h"
#include "zelgraph/data/XYDataSet.h"
#include "zelgraph/draw/DrawSupport.h"
#include "zelgraph/functions/DataSymbol.h"

namespace qor {

namespace {
// Scatter flags have no gap bit, so their symbol code starts one bit lower than in the x/y flags.
constexpr int kScatterSymbolShift = 2;

// Columns and rows of n points through the function's visible limits into points.
void MapPoints(const CFunction& f, const double* xs, const double* ys, int n, const RECT& r,
    std::vector<int>& columns, std::vector<int>& rows, std::vector<POINT>& points)
{
    const auto size = static_cast<std::size_t>(n);
    // The vectors must shrink as well as grow, because the drawing code walks all of m_points and
    // would otherwise show points of an earlier, longer draw.
    columns.resize(size);
    rows.resize(size);
    points.resize(size);
    MapValuesToPixelsX(xs, columns.data(), n, f.GetVisibleXMin(), f.GetVisibleXMax(), r);
    MapValuesToPixelsY(ys, rows.data(), n, f.GetVisibleYMin(), f.GetVisibleYMax(), r);
    for (std::size_t i = 0; i < size; ++i)
        points[i] = POINT { columns[i], rows[i] };
}
} // namespace

CXYFunction::CXYFunction(std::wstring name, CXYDataSet& dataSet, double yMin, double yMax, int drawFlags,
    LOGPEN pen, COLORREF printColor, bool zoomable)
    : CPointFunction(std::move(name), yMin, yMax, drawFlags, pen, printColor, zoomable)
    , m_dataSet(dataSet)
{
}

CXYFunction::~CXYFunction()
{
    // The wait belongs in this destructor: once its body ends the member vectors are destroyed,
    // and virtual calls no longer reach this class.
    WaitForWorker();
}

CDataSet* CXYFunction::GetDataSet() const
{
    return &m_dataSet;
}

void CXYFunction::ApplyParams(const SSPFunctionParams& params)
{
    // The type id is what makes the cast below valid; a record of another type is ignored.
    if (params.GetTypeId() != kFunctionXY)
        return;
    const auto& p = static_cast<const SSPXYFunctionParams&>(params);
    SetGapValue(p.value);
    SetDrawFlags(p.style);
    SetPenAttributes(p.pen.style, p.pen.width, p.pen.color);
    SetPrintColor(static_cast<COLORREF>(p.printColor));
}

std::optional<CPointFunction::SValueSpan> CXYFunction::GetValueSpan() const
{
    // The lock is held until SpanOf has returned, so that the y values and the point count belong
    // together. A negative count becomes 0 before the cast, which would turn it into a huge size.
    std::lock_guard data(m_dataSet.GetLock());
    const int flags = GetDrawFlags();
    return SpanOf(m_dataSet.GetYValues(), static_cast<std::size_t>(std::max(0, m_dataSet.GetPointCount())),
        (flags & kDrawLineModeBits) == kXYArea,
        CDataSymbol::ForCode((flags >> kDrawSymbolShift) & kDrawSymbolBits) != nullptr);
}

void CXYFunction::DrawCurve(CGdiDC& dc, const RECT& rect, COLORREF color, int dotSize)
{
    std::lock_guard data(m_dataSet.GetLock());
    const int count = m_dataSet.GetPointCount();
    if (count < 1)
        return;
    // Sorted x values: from the last point at or below the lower limit to the first at or
    // above the upper one, so that the curve reaches both edges.
    int first = 0, last = count - 1;
    // Unsorted points cannot be cut to an index range, so all of them are drawn. For sorted x
    // values 0, 1, 2, 3, 4 and a view from 1.5 to 2.5, first is 1 and last is 3, which gives three
    // points.
    if (m_dataSet.IsSorted()) {
        first = m_dataSet.FindIndexBelow(GetVisibleXMin());
        last = m_dataSet.FindIndexAbove(GetVisibleXMax());
    }
    if (last < first)
        return;
    const int n = last - first + 1;
    const double* xs = m_dataSet.GetXValues() + first;
    const double* ys = m_dataSet.GetYValues() + first;
    const int flags = GetDrawFlags();
    const bool gaps = (flags & kDrawGapBit) != 0;
    const double gap = GetGapValue();

    dc.SaveDC();
    RECT r = rect;
    SetRotationTransform(GetOrientation(), r, dc);
    MapPoints(*this, xs, ys, n, r, m_columns, m_rows, m_points);
    // Marking has to follow MapPoints, which writes every x. The test is an exact comparison with
    // the stored y value, not with the pixel row.
    if (gaps)
        for (int i = 0; i < n; ++i)
            if (ys[i] == gap)
                m_points[static_cast<std::size_t>(i)].x = kMissingColumn;
    const int mirroring = GetMirroring();
    Mirror(m_points, mirroring, r);

    // For dotSize 1 the square is the point's own pixel; for 10 it runs from 5 before the point up
    // to, but not including, 5 after it.
    const auto square = [&](POINT p) {
        const int left = p.x - dotSize / 2;
        const int top = p.y - dotSize / 2;
        dc.FillRect(RECT { left, top, left + dotSize, top + dotSize }, color);
    };
    switch (flags & kDrawLineModeBits) {
    case kXYLines:
        ForEachRun(m_points, [&](const POINT* p, int m) {
            if (m > 1)
                DrawPolyline(dc, p, m);
            // A run of a single point has no line and shows up only through this square.
            square(p[m - 1]);
        });
        break;
    case kXYDots:
        for (const POINT& p : m_points)
            if (p.x != kMissingColumn)
                square(p);
        break;
    case kXYArea:
        ForEachRun(
            m_points, [&](const POINT* p, int m) { DrawArea(dc, p, m, r.bottom, mirroring, r, color); });
        break;
    default:
        break;
    }
    // This also runs for kXYNoLine, which then shows symbols alone. Flags of 17, for example, mean
    // dots (17 & 3 is 1) with symbol code 2 (17 >> 3).
    DrawSymbols(dc, CDataSymbol::ForCode((flags >> kDrawSymbolShift) & kDrawSymbolBits), m_points, color);
    // The rotation is taken back before the saved state returns. The early returns above come
    // before SaveDC, so they have nothing to undo.
    SetRotationTransform(0, r, dc);
    dc.RestoreDC(-1);
}

CScatterFunction::CScatterFunction(std::wstring name, CScatterDataSet& dataSet, double yMin, double yMax,
    int drawFlags, LOGPEN pen, COLORREF printColor, bool zoomable)
    : CPointFunction(std::move(name), yMin, yMax, drawFlags, pen, printColor, zoomable)
    , m_dataSet(dataSet)
{
}

CScatterFunction::~CScatterFunction()
{
    WaitForWorker();
}

CDataSet* CScatterFunction::GetDataSet() const
{
    return &m_dataSet;
}

void CScatterFunction::ApplyParams(const SSPFunctionParams& params)
{
    if (params.GetTypeId() != kFunctionScatter)
        return;
    const auto& p = static_cast<const SSPScatterFunctionParams&>(params);
    SetDrawFlags(p.style);
    SetPenAttributes(p.pen.style, p.pen.width, p.pen.color);
    SetPrintColor(static_cast<COLORREF>(p.printColor));
}

std::optional<CPointFunction::SValueSpan> CScatterFunction::GetValueSpan() const
{
    std::lock_guard data(m_dataSet.GetLock());
    const int flags = GetDrawFlags();
    // A scatter set has no area mode, hence the fixed false; only the symbol choice varies.
    return SpanOf(m_dataSet.GetYValues(), static_cast<std::size_t>(std::max(0, m_dataSet.GetPointCount())),
        false, CDataSymbol::ForCode((flags >> kScatterSymbolShift) & kDrawSymbolBits) != nullptr);
}

void CScatterFunction::DrawCurve(CGdiDC& dc, const RECT& rect, COLORREF color, int /*dotSize*/)
{
    std::lock_guard data(m_dataSet.GetLock());
    const int n = m_dataSet.GetPointCount();
    if (n < 1)
        return;
    const int flags = GetDrawFlags();
    dc.SaveDC();
    RECT r = rect;
    SetRotationTransform(GetOrientation(), r, dc);
    // All n points are mapped, without the index range that CXYFunction cuts from sorted data.
    MapPoints(*this, m_dataSet.GetXValues(), m_dataSet.GetYValues(), n, r, m_columns, m_rows, m_points);
    Mirror(m_points, GetMirroring(), r);
    switch (flags & kDrawLineModeBits) {
    case kScatterLine:
        // In the stored order of the points, not their x order.
        DrawPolyline(dc, m_points.data(), n);
        break;
    case kScatterPixels:
        // Each point is one SetPixel, whatever dot size the caller passes.
        for (const POINT& p : m_points)
            dc.SetPixel(p.x, p.y, color);
        break;
    default:
        break;
    }
    // Flags of 13 mean pixels (13 & 3 is 1) with symbol code 3 (13 >> 2).
    DrawSymbols(dc, CDataSymbol::ForCode((flags >> kScatterSymbolShift) & kDrawSymbolBits), m_points, color);
    SetRotationTransform(0, r, dc);
    dc.RestoreDC(-1);
}

} // namespace qor
