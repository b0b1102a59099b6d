#include "zelgraph/functions/Waterfall.h"

#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "runtime/display/settings/GraphSettings.h"
#include "zelgraph/data/SpecDataSet.h"
#include "zelgraph/draw/DrawSupport.h"
#include "zelgraph/draw/GdiDC.h"

namespace qor {

namespace {

// Function pens are ten times their screen width in contexts of ten logical units per pixel.
constexpr int kPrintPenScale = 10;

QPolygon ToPolygon(const POINT (&points)[3])
{
    QPolygon polygon;
    for (const POINT& p : points)
        polygon << QPoint(p.x, p.y);
    return polygon;
}

// Moves the pixels of a 32-bit image by (dx, dy) in place; what they leave is filled.
void ScrollImage(QImage& image, int dx, int dy, const QColor& fill)
{
    const int w = image.width();
    const int h = image.height();
    if (dx == 0 && dy == 0)
        return;
    if (std::abs(dx) >= w || std::abs(dy) >= h) {
        image.fill(fill);
        return;
    }
    const auto fillValue = static_cast<quint32>(fill.rgb());
    const int count = w - std::abs(dx);
    const int from = dx < 0 ? -dx : 0;
    const int to = dx > 0 ? dx : 0;
    const auto row = [&](int y) { return reinterpret_cast<quint32*>(image.scanLine(y)); };
    // Rows are copied in the order that reads each source row before it is overwritten.
    const auto moveRow = [&](int y) {
        quint32* target = row(y);
        const int sourceY = y - dy;
        if (sourceY < 0 || sourceY >= h) {
            std::fill(target, target + w, fillValue);
            return;
        }
        std::memmove(target + to, row(sourceY) + from, static_cast<std::size_t>(count) * sizeof(quint32));
        std::fill(target, target + to, fillValue);
        std::fill(target + to + count, target + w, fillValue);
    };
    if (dy > 0)
        for (int y = h - 1; y >= 0; --y)
            moveRow(y);
    else
        for (int y = 0; y < h; ++y)
            moveRow(y);
}

// A clip for the length of one drawing on a context: lines the context still holds are drawn
// before the clip goes. (The painter's state is saved and restored: switching clipping off
// and setting a region again leaves the new region unused in Qt's raster engine.)
class CClipScope {
public:
    CClipScope(CGdiDC& dc, const QRegion& region)
        : m_dc(dc)
    {
        QPainter& painter = dc.Painter();
        painter.save();
        painter.setClipRegion(region, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    ~CClipScope() { m_dc.Painter().restore(); }
    CClipScope(const CClipScope&) = delete;
    CClipScope& operator=(const CClipScope&) = delete;

private:
    CGdiDC& m_dc;
};

struct SRotationScope {
    CGdiDC& dc;
    RECT rect;
    ~SRotationScope() { SetRotationTransform(0, rect, dc); }
};

} // namespace

C3DSpectrogram::C3DSpectrogram(std::wstring name, CSpecDataSet& dataSet, double skew, double heightFraction,
    bool scrolling, int penStyle, int penWidth, COLORREF penColor, COLORREF screenFill, COLORREF printFill,
    COLORREF screenBackground, COLORREF printBackground, bool zoomable)
    : CSpecFunction(std::move(name), dataSet, zoomable)
    , m_skew(skew)
    , m_heightFraction(heightFraction)
    , m_scrolling(scrolling)
    , m_pen { penStyle, { penWidth, 0 }, penColor }
    , m_printPenColor(penColor)
    , m_screenFill(screenFill)
    , m_printFill(printFill)
    , m_screenBackground(screenBackground)
    , m_printBackground(printBackground)
{
}

C3DSpectrogram::~C3DSpectrogram()
{
    WaitForWorker();
}

void C3DSpectrogram::SetPen(int style, int width, COLORREF color)
{
    std::lock_guard lock(GetFunctionLock());
    m_pen = LOGPEN { style, { width, 0 }, color };
    m_printPenColor = color;
    m_stale = true;
}

void C3DSpectrogram::SetPrintPenColor(COLORREF color)
{
    std::lock_guard lock(GetFunctionLock());
    m_printPenColor = color;
}

void C3DSpectrogram::SetFillColors(COLORREF screen, COLORREF print)
{
    std::lock_guard lock(GetFunctionLock());
    m_screenFill = screen;
    m_printFill = print;
    m_stale = true;
}

void C3DSpectrogram::SetBackgroundColors(COLORREF screen, COLORREF print)
{
    std::lock_guard lock(GetFunctionLock());
    if (screen != m_screenBackground)
        CSpecFunction::Reset();
    m_screenBackground = screen;
    m_printBackground = print;
}

void C3DSpectrogram::SetShape(double skew, double heightFraction)
{
    std::lock_guard lock(GetFunctionLock());
    if (skew == m_skew && heightFraction == m_heightFraction)
        return;
    m_skew = skew;
    m_heightFraction = heightFraction;
    // The stack in the image was drawn for the old shape.
    CSpecFunction::Reset();
}

void C3DSpectrogram::SetScrolling(bool scrolling)
{
    std::lock_guard lock(GetFunctionLock());
    m_scrolling = scrolling;
    m_stale = true;
}

double C3DSpectrogram::GetSkew() const
{
    std::lock_guard lock(GetFunctionLock());
    return m_skew;
}

double C3DSpectrogram::GetHeightFraction() const
{
    std::lock_guard lock(GetFunctionLock());
    return m_heightFraction;
}

void C3DSpectrogram::Reset()
{
    std::lock_guard lock(GetFunctionLock());
    CSpecFunction::Reset();
    m_drawnCount = 0;
    m_kept.clear();
    m_free.clear();
}

void C3DSpectrogram::ApplyParams(const SSPFunctionParams& params)
{
    if (params.GetTypeId() != kFunctionWaterfall)
        return;
    const auto& p = static_cast<const SSPWaterfallParams&>(params);
    std::lock_guard lock(GetFunctionLock());
    m_pen = LOGPEN { p.pen.style, { std::max(1, static_cast<int>(p.pen.width.x)), 0 },
        static_cast<COLORREF>(p.values[2]) };
    m_printPenColor = static_cast<COLORREF>(p.values[0]);
    m_screenFill = static_cast<COLORREF>(p.values[3]);
    m_printFill = static_cast<COLORREF>(p.values[1]);
    CSpecFunction::Reset();
}

void C3DSpectrogram::ApplyGraphSettings(const SSPGraphSettings& settings)
{
    SetShape(settings.depthStepX, settings.depthStepY);
    SetBackgroundColors(
        static_cast<COLORREF>(settings.plotBackground[0]), static_cast<COLORREF>(settings.plotBackground[1]));
}

std::int64_t C3DSpectrogram::GetDrawnCount() const
{
    std::lock_guard lock(GetFunctionLock());
    return m_drawnCount;
}

int C3DSpectrogram::GetKeptCount() const
{
    std::lock_guard lock(GetFunctionLock());
    return static_cast<int>(m_kept.size());
}

int C3DSpectrogram::ProjectSpectrum(
    const double* spectrum, const RECT& frame, std::vector<POINT>& points) const
{
    points.clear();
    CSpecDataSet& set = GetSpecDataSet();
    std::lock_guard data(set.GetLock());
    const int bins = set.GetBinCount();
    const double* frequencies = set.GetFrequencies();
    if (!spectrum || !frequencies || bins <= 0)
        return 0;
    const double xMin = GetVisibleXMin();
    const double xMax = GetVisibleXMax();
    int first = set.FindBinBelow(xMin);
    int last = set.FindBinAbove(xMax);
    if (last < first)
        std::swap(first, last);
    const int t = last - first + 1;
    std::vector<int> columns(static_cast<std::size_t>(t));
    std::vector<int> rows(static_cast<std::size_t>(t));
    MapValuesToPixelsX(frequencies + first, columns.data(), t, xMin, xMax, frame);
    MapValuesToPixelsY(spectrum + first, rows.data(), t, GetVisibleYMin(), GetVisibleYMax(), frame);
    const int top = static_cast<int>(frame.top);
    const int bottom = std::max(top, static_cast<int>(frame.bottom) - 1);
    points.resize(static_cast<std::size_t>(t));
    for (int i = 0; i < t; ++i)
        points[static_cast<std::size_t>(i)] = POINT { columns[static_cast<std::size_t>(i)],
            std::clamp(rows[static_cast<std::size_t>(i)], top, bottom) };
    return t;
}

int C3DSpectrogram::TakeSpectra()
{
    CSpecDataSet& set = GetSpecDataSet();
    std::lock_guard data(set.GetLock());
    const SNewSpectra taken = TakeNewSpectra(set.GetLineCount(), m_drawnCount, m_screenCount);
    const auto bins = static_cast<std::size_t>(std::max(0, set.GetBinCount()));
    const auto limit = static_cast<std::size_t>(std::max(0, m_screenCount));
    // Copies of another bin count would be read past their end.
    if (bins != m_keptBins) {
        m_kept.clear();
        m_free.clear();
        m_keptBins = bins;
    }
    for (int k = 0; k < taken.count; ++k) {
        const double* line = set.GetLine(taken.first + k);
        std::vector<double> copy;
        if (m_kept.size() >= limit && !m_kept.empty()) {
            copy = std::move(m_kept.front());
            m_kept.pop_front();
        } else if (!m_free.empty()) {
            copy = std::move(m_free.back());
            m_free.pop_back();
        }
        if (line)
            copy.assign(line, line + bins);
        else
            copy.assign(bins, CSpecDataSet::kEmptyValue);
        m_kept.push_back(std::move(copy));
    }
    while (m_kept.size() > limit) {
        m_free.push_back(std::move(m_kept.front()));
        m_kept.pop_front();
    }
    return taken.count;
}

void C3DSpectrogram::DrawFramedSpectrum(
    CGdiDC& dc, const double* spectrum, const RECT& frame, const SPens& pens, bool printEdges)
{
    if (ProjectSpectrum(spectrum, frame, m_points) < 1)
        return;
    const POINT firstPoint = m_points.front();
    const POINT lastPoint = m_points.back();
    if (!printEdges) {
        m_points.front().x = std::max<int>(m_points.front().x, frame.left);
        m_points.back().x = std::min<int>(m_points.back().x, frame.right - 1);
    }
    const POINT low = m_points.front();
    const POINT high = m_points.back();
    if (printEdges) {
        // The curve, its right edge down and the bottom line back to the left.
        m_points.push_back(POINT { high.x, frame.bottom });
        m_points.push_back(POINT { low.x, frame.bottom });
    } else {
        m_points.insert(m_points.begin(), POINT { low.x, frame.bottom });
        m_points.push_back(POINT { high.x, frame.bottom });
    }
    dc.SelectPen(LOGPEN { PS_SOLID, { 0, 0 }, pens.fill });
    dc.SelectSolidBrush(pens.fill);
    dc.Polygon(m_points.data(), static_cast<int>(m_points.size()));
    dc.SelectPen(pens.curve);
    DrawPolyline(dc, m_points.data(), static_cast<int>(m_points.size()));
    if (printEdges) {
        const int left = std::max<int>(frame.left, firstPoint.x);
        dc.Line(left, std::max<int>(frame.top, firstPoint.y), left, frame.bottom);
        const int right = std::min<int>(frame.right - 1, lastPoint.x);
        dc.Line(right, std::max<int>(frame.top, lastPoint.y), right, frame.bottom);
    }
}

void C3DSpectrogram::DrawKept(CGdiDC& dc, std::size_t first, RECT frame, const SWaterfallShape& shape,
    const std::vector<POINT>& moves, const SPens& pens)
{
    const COLORREF background = m_screenBackground;
    for (std::size_t k = first, i = 0; k < m_kept.size() && i < moves.size(); ++k, ++i) {
        const POINT move = moves[i];
        frame = MoveWaterfallFrame(frame, shape, move);
        // What the frame covers beyond the last frame, and the gap below the last frame's
        // back corner, start as background.
        const RECT front = shape.backAtRight
            ? RECT { frame.left, frame.top, frame.left + move.x, frame.bottom }
            : RECT { frame.right - move.x, frame.top, frame.right, frame.bottom };
        const RECT bottom { frame.left, frame.bottom - move.y, frame.right, frame.bottom };
        const RECT beside = shape.backAtRight
            ? RECT { frame.right, frame.bottom - move.y, frame.right + move.x, frame.bottom }
            : RECT { frame.left - move.x, frame.bottom - move.y, frame.left, frame.bottom };
        dc.FillRect(front, background);
        dc.FillRect(bottom, background);
        DrawFramedSpectrum(dc, m_kept[k].data(), frame, pens, false);
        dc.FillRect(beside, background);
    }
}

int C3DSpectrogram::Draw(CGdiDC& dc, const RECT& rect)
{
    std::lock_guard object(Lock());
    if (!IsVisible())
        return 0;
    std::lock_guard lock(GetFunctionLock());
    RECT r = rect;
    SetRotationTransform(GetOrientation(), r, dc);
    const SRotationScope rotation { dc, r };
    SetRect(r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return 0;
    const RECT plot { 0, 0, width, height };
    const SWaterfallShape shape = MakeWaterfallShape(plot, m_skew, m_heightFraction);
    const QColor background = ToQColor(m_screenBackground);

    // 1. The image: reused for the same rectangle, else made anew. A new image draws every
    // kept spectrum in the new geometry (an old picture stretched onto it would no longer
    // match the frames).
    bool fresh = false;
    QImage* image = GetImage();
    if (!image || m_imageRect.left != r.left || m_imageRect.top != r.top || m_imageRect.right != r.right
        || m_imageRect.bottom != r.bottom) {
        auto made = std::make_unique<QImage>(MakeGdiImage(width, height));
        made->fill(background);
        fresh = true;
        SetImage(std::move(made));
        image = GetImage();
        m_imageRect = r;
        m_screenCount = WaterfallScreenCount(shape);
        // A new line count empties the ring: lines of an ended transfer stay as they are, so
        // that a resize or a new shape loses none of them.
        CSpecDataSet& set = GetSpecDataSet();
        if (!set.IsReadMode() || set.GetLineCount() == 0)
            set.SetLineCapacity(m_screenCount);
        m_screenSteps = CWaterfallSteps::ForScreen(shape, m_screenCount);
    }

    // 2. The spectra that arrived since the last pass.
    const int taken = TakeSpectra();

    // 3. The corners outside the stack are left out of the copy to the screen; the upper one
    // shows the background. (The image itself is clipped to its rectangle only: Qt's raster
    // engine fills about twice as fast under a rectangle as under the stack's region, and
    // what the image holds in the corners never reaches the screen.)
    const SWaterfallCorners corners = MakeWaterfallCorners(plot, shape);
    const QRegion stack = QRegion(0, 0, width, height)
                              .subtracted(QRegion(ToPolygon(corners.upper)))
                              .subtracted(QRegion(ToPolygon(corners.lower)));

    // A new image, another view or other pens draw every kept spectrum again; otherwise the
    // image already shows the kept spectra but the new ones.
    const std::array<double, 4> view { GetVisibleXMin(), GetVisibleXMax(), GetVisibleYMin(),
        GetVisibleYMax() };
    const bool redraw = fresh || m_stale || view != m_drawnView;
    m_drawnView = view;
    m_stale = false;

    // 4. – 6. Into the image.
    const SPens pens { m_pen, m_screenFill };
    if (redraw || taken > 0) {
        CGdiDC imageDC(*image);
        const CClipScope clip(imageDC, QRegion(ToQRect(plot)));
        std::vector<POINT> moves;
        if (m_scrolling) {
            // Only the new spectra (every kept one when redrawn), the newest at the front.
            if (redraw) {
                image->fill(background);
                m_screenSteps = CWaterfallSteps::ForScreen(shape, m_screenCount);
            }
            const std::size_t m = redraw ? m_kept.size() : std::min<std::size_t>(taken, m_kept.size());
            POINT total {};
            for (std::size_t i = 0; i < m; ++i) {
                moves.push_back(m_screenSteps.Next());
                total.x += moves.back().x;
                total.y += moves.back().y;
            }
            if (!redraw) {
                imageDC.Painter(); // every line drawn so far is in the pixels
                ScrollImage(*image, shape.backAtRight ? total.x : -total.x, -total.y, background);
            }
            const RECT start
                = MoveWaterfallFrame(WaterfallFrontFrame(plot, shape), shape, POINT { -total.x, -total.y });
            DrawKept(imageDC, m_kept.size() - m, start, shape, moves, pens);
        } else {
            // Every kept spectrum from the back, oldest first.
            imageDC.FillRect(plot, m_screenBackground);
            CWaterfallSteps steps = CWaterfallSteps::ForScreen(shape, m_screenCount);
            for (std::size_t i = 0; i < m_kept.size(); ++i)
                moves.push_back(steps.Next());
            DrawKept(imageDC, 0, WaterfallBackFrame(plot, shape), shape, moves, pens);
        }
    }

    // 7. Onto the screen, the upper corner in the background colour. The lower corner keeps
    // what the pane drew there, unless the pane draws straight without erasing: then nothing
    // else paints it, and it shows the background too.
    {
        QPainter& painter = dc.Painter();
        QRegion outside = QRegion(ToPolygon(corners.upper));
        if (GetOwner() && !GetOwner()->ErasesBeforeDrawing())
            outside += QRegion(ToPolygon(corners.lower));
        const QRegion onScreen = stack.translated(r.left, r.top);
        {
            const CClipScope clip(dc, outside.translated(r.left, r.top));
            painter.fillRect(ToQRect(r), background);
        }
        const CClipScope clip(dc, onScreen);
        painter.drawImage(QPoint(r.left, r.top), *image);
    }
    return 0;
}

int C3DSpectrogram::OnDraw(CGdiDC& dc, const RECT& rect, int colorMode)
{
    std::lock_guard object(Lock());
    if (!IsVisible())
        return 0;
    std::lock_guard lock(GetFunctionLock());
    RECT r = rect;
    SetRotationTransform(GetOrientation(), r, dc);
    const SRotationScope rotation { dc, r };
    if (r.right <= r.left || r.bottom <= r.top)
        return 0;
    const bool screen = colorMode == kColorModeScreen;
    const COLORREF background = screen ? m_screenBackground : m_printBackground;
    LOGPEN curve = m_pen;
    curve.width.x *= kPrintPenScale;
    if (!screen)
        curve.color = m_printPenColor;
    const SPens pens { curve, screen ? m_screenFill : m_printFill };

    dc.SaveDC();
    {
        const CClipScope clip(dc, QRegion(ToQRect(r)));
        dc.FillRect(r, background);
        CSpecDataSet& set = GetSpecDataSet();
        std::lock_guard data(set.GetLock());
        const SWaterfallShape shape = MakeWaterfallShape(r, m_skew, m_heightFraction);
        const int n = set.GetLineCapacity();
        // Steps of this drawing alone: the screen's stacking stays as it was.
        CWaterfallSteps steps = CWaterfallSteps::ForPrint(shape, n);
        RECT frame = WaterfallBackFrame(r, shape);
        const std::int64_t total = set.GetLineCount();
        // Oldest first in either mode: the newest spectrum at the front, as on screen.
        for (std::int64_t i = std::max<std::int64_t>(0, total - n); i < total; ++i) {
            const double* line = set.GetLine(i);
            if (!line)
                continue;
            DrawFramedSpectrum(dc, line, frame, pens, true);
            frame = MoveWaterfallFrame(frame, shape, steps.Next());
        }
    }
    dc.RestoreDC(-1);
    return 0;
}

} // namespace qor
