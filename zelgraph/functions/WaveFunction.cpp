#include "zelgraph/functions/WaveFunction.h"

#include <algorithm>
#include <numeric>

#include "runtime/display/settings/GraphSettings.h"
#include "zelgraph/data/WaveDataSet.h"
#include "zelgraph/draw/DrawSupport.h"

namespace qor {

CWaveFunction::CWaveFunction(std::wstring name, CWaveDataSet& dataSet, double yMin, double yMax,
    COLORREF screenColor, COLORREF printColor, int drawMode, bool zoomable)
    : CFunction(std::move(name), zoomable)
    , m_dataSet(dataSet)
    , m_screenColor(screenColor)
    , m_printColor(printColor)
    , m_drawMode(drawMode)
{
    SetView(kAxisY, yMin, yMax, yMin, yMax);
}

CWaveFunction::~CWaveFunction()
{
    WaitForWorker();
}

CDataSet* CWaveFunction::GetDataSet() const
{
    return &m_dataSet;
}

void CWaveFunction::SetScreenColor(COLORREF color)
{
    ApplyOrDefer([this, color] { m_screenColor = color; });
}

void CWaveFunction::SetPrintColor(COLORREF color)
{
    ApplyOrDefer([this, color] { m_printColor = color; });
}

void CWaveFunction::SetDrawMode(int mode)
{
    ApplyOrDefer([this, mode] { m_drawMode = mode; });
}

COLORREF CWaveFunction::GetScreenColor() const
{
    const auto lock = HoldFunction();
    return m_screenColor;
}

COLORREF CWaveFunction::GetPrintColor() const
{
    const auto lock = HoldFunction();
    return m_printColor;
}

int CWaveFunction::GetDrawMode() const
{
    const auto lock = HoldFunction();
    return m_drawMode;
}

void CWaveFunction::ApplyParams(const SSPFunctionParams& params)
{
    if (params.GetTypeId() != kFunctionWave)
        return;
    const auto& wave = static_cast<const SSPWaveFunctionParams&>(params);
    ApplyOrDefer([this, color = static_cast<COLORREF>(wave.color),
                     printColor = static_cast<COLORREF>(wave.printColor), mode = wave.option] {
        m_screenColor = color;
        m_printColor = printColor;
        m_drawMode = mode;
    });
}

int CWaveFunction::Draw(CGdiDC& dc, const RECT& rect)
{
    std::lock_guard lock(Lock());
    if (!IsVisible())
        return 0;
    COLORREF color;
    {
        // The colour is read under the function lock only when it is free: a running
        // worker holds it, and the draw then only shows the waiting text.
        std::unique_lock function(GetFunctionLock(), std::try_to_lock);
        if (function.owns_lock())
            ApplyDeferred();
        color = function.owns_lock() ? m_screenColor : 0;
    }
    dc.SaveDC();
    dc.SelectPen(LOGPEN { PS_SOLID, { 1, 0 }, color });
    const int result = DrawCurve(dc, rect, color, 1, false);
    dc.RestoreDC(-1);
    return result;
}

int CWaveFunction::OnDraw(CGdiDC& dc, const RECT& rect, int colorMode)
{
    std::lock_guard lock(Lock());
    if (!IsVisible())
        return 0;
    const COLORREF color = colorMode == kColorModeScreen ? GetScreenColor() : GetPrintColor();
    dc.SaveDC();
    dc.SelectPen(LOGPEN { PS_SOLID, { 10, 0 }, color });
    const int result = DrawCurve(dc, rect, color, 10, true);
    dc.RestoreDC(-1);
    return result;
}

void CWaveFunction::Allocate(std::size_t columns)
{
    m_xPixels.assign(columns, 0);
    m_minPixels.assign(columns, 0);
    m_maxPixels.assign(columns, 0);
    m_points.resize(columns);
    m_allocated = columns;
}

int CWaveFunction::DrawCurve(CGdiDC& dc, const RECT& rect, COLORREF color, int /*penWidth*/, bool direct)
{
    // The GUI thread never waits for a worker: a held lock means the image is on its way.
    std::unique_lock lock(GetFunctionLock(), std::defer_lock);
    if (direct) {
        lock.lock();
    } else if (!lock.try_lock()) {
        WriteWaitingText(dc, rect, kCalculatingText);
        return kFunctionIncomplete;
    }
    ApplyDeferred();
    const bool realTime = m_dataSet.IsRealTime();
    RECT r = rect;
    SetRotationTransform(GetOrientation(), r, dc);
    SetRect(r);
    struct SResetRotation {
        CGdiDC& dc;
        RECT r;
        ~SResetRotation() { SetRotationTransform(0, r, dc); }
    } reset { dc, r };
    if (!direct && IsCalculating()) {
        WriteWaitingText(dc, r, kCalculatingText);
        return kFunctionIncomplete;
    }
    // One column per pixel of the target: a picture drawn into an image has the image's own
    // columns, whatever the logical units it is laid out in.
    if (!realTime) {
        const int width = std::max(0, static_cast<int>(r.right - r.left));
        m_dataSet.SetColumns(static_cast<std::uint64_t>(direct ? dc.ImagePixelsAlongX(width) : width));
    }
    const auto columns = static_cast<std::size_t>(m_dataSet.GetColumns());
    const std::uint64_t count = m_dataSet.GetColumnCount();
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(columns, count));
    // Taken after SetColumns, whose rebuild marks the image changed too.
    const bool changed = m_dataSet.TakeImageChanged();
    // A data set that keeps a history is drawn only once all its columns are filled.
    if ((realTime && n == 0) || (!realTime && (columns == 0 || n < columns)))
        return 0;
    if (columns != m_allocated)
        Allocate(columns);
    // The columns' x positions in this drawing's rectangle: the pixels from its left edge on
    // the screen, else spread over its width (in an image the columns are the image's pixels,
    // fewer than the logical units).
    if (realTime || direct) {
        std::vector<double> ramp(columns);
        std::iota(ramp.begin(), ramp.end(), 0.0);
        MapValuesToPixelsX(
            ramp.data(), m_xPixels.data(), static_cast<int>(columns), 0, static_cast<double>(columns - 1), r);
    } else {
        for (std::size_t i = 0; i < columns; ++i)
            m_xPixels[i] = r.left + static_cast<int>(i);
    }
    for (std::size_t i = 0; i < columns; ++i)
        m_points[i].x = m_xPixels[i];
    m_columns = columns;
    m_columnCount = count;
    m_toDraw = n;
    m_drawRect = r;
    if (realTime || direct) {
        SetReportWindow();
        Recalculate();
    } else if (TakeStaleFlags() || changed) {
        WriteWaitingText(dc, r, kCalculatingText);
        lock.unlock();
        StartCalculation();
        return kFunctionIncomplete;
    }

    // Mirror bit 0 flips x, bit 1 flips y, for this drawing only.
    const int mirroring = GetMirroring();
    const std::size_t shown = std::min(m_toDraw, m_allocated);
    const auto mirrorX = [&](int x) { return (mirroring & 1) ? r.left + r.right - 1 - x : x; };
    const auto mirrorY = [&](int y) { return (mirroring & 2) ? r.top + r.bottom - 1 - y : y; };
    if (m_drawMode == kWaveModeLines && shown >= 1) {
        for (const std::vector<int>* rows : { &m_minPixels, &m_maxPixels }) {
            for (std::size_t i = 0; i < shown; ++i)
                m_points[i] = POINT { mirrorX(m_xPixels[i]), mirrorY((*rows)[i]) };
            DrawPolyline(dc, m_points.data(), static_cast<int>(shown));
        }
    } else if (m_drawMode == kWaveModeArea && shown >= 1) {
        std::vector<POINT> outline(2 * shown);
        for (std::size_t i = 0; i < shown; ++i) {
            outline[i] = POINT { mirrorX(m_xPixels[i]), mirrorY(m_minPixels[i]) };
            outline[2 * shown - 1 - i] = POINT { mirrorX(m_xPixels[i]), mirrorY(m_maxPixels[i]) };
        }
        dc.SelectSolidBrush(color);
        dc.Polygon(outline.data(), static_cast<int>(outline.size()));
    }
    return 0;
}

bool CWaveFunction::TakeStaleFlags()
{
    // Every question is asked, so that each flag is cleared: one calculation serves them all.
    const bool rect = TakeRectChanged(true);
    const bool x = IsViewChanged(kAxisX, true);
    const bool y = IsViewChanged(kAxisY, true);
    const bool mode = IsModeChanged(true);
    return rect || x || y || mode;
}

void CWaveFunction::MapRowsInto(const double* values, int* out, std::size_t n, double low, double high) const
{
    if (n == 0)
        return;
    MapValuesToPixelsY(values, out, static_cast<int>(n), low, high, m_drawRect);
    // Values beyond the y view stay at the pane's edge instead of leaving the rectangle.
    const int top = m_drawRect.top;
    const int bottom = std::max<int>(top, m_drawRect.bottom - 1);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::clamp(out[i], top, bottom);
}

void CWaveFunction::Recalculate()
{
    std::lock_guard lock(GetFunctionLock());
    {
        std::lock_guard data(m_dataSet.GetLock());
        const double low = GetVisibleYMin();
        const double high = GetVisibleYMax();
        // Asking for the minima first may rebuild the columns from the swap files.
        const double* minima = m_dataSet.GetMinValues();
        const double* maxima = m_dataSet.GetMaxValues();
        const std::uint64_t count = m_dataSet.GetColumnCount();
        const std::size_t columns = std::min<std::size_t>(m_columns, m_allocated);
        if (columns == static_cast<std::size_t>(m_dataSet.GetColumns()) && columns > 0) {
            m_columnCount = count;
            m_toDraw = static_cast<std::size_t>(std::min<std::uint64_t>(columns, count));
            if (count < columns) {
                MapRowsInto(minima, m_minPixels.data(), m_toDraw, low, high);
                MapRowsInto(maxima, m_maxPixels.data(), m_toDraw, low, high);
            } else {
                // The ring is full or has wrapped: the oldest column is drawn first.
                const auto k = static_cast<std::size_t>(count % columns);
                MapRowsInto(minima + k, m_minPixels.data(), columns - k, low, high);
                MapRowsInto(maxima + k, m_maxPixels.data(), columns - k, low, high);
                MapRowsInto(minima, m_minPixels.data() + (columns - k), k, low, high);
                MapRowsInto(maxima, m_maxPixels.data() + (columns - k), k, low, high);
            }
        } else {
            m_toDraw = 0;
        }
        // These pixels show the columns as they are now, a rebuild for this view included.
        m_dataSet.TakeImageChanged();
    }
    EndRecalculation(!m_dataSet.IsRealTime());
}

} // namespace qor
