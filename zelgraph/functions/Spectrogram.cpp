/*
 * Draws a spectrum data set as an image of palette indices, one image line for each data line, and
 * shows a window of it in the pane. Draw first sorts out what has changed: either the lines must
 * be loaded again by the worker, or the image is painted anew from the lines at hand, or just the
 * new lines are added. Each line passes through MapLineToColors and WriteLine, and WindowOf picks
 * the visible part. Locks are taken in the order object, function, data set. OnDraw loads no lines
 * and prints the image the last Draw left.
 */
#include "zelgraph/functions/Spectrogram.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/display/settings/GraphSettings.h"
#include "zelgraph/data/SpecDataSet.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/objects/GraphClasses.h"
#include "zelgraph/window/GOWnd.h"

namespace qor {

namespace {
// The order of the colours is kept, since the pixels of the image are indices into this table.
QList<QRgb> ToColorTable(const std::vector<unsigned>& table)
{
    QList<QRgb> out;
    out.reserve(static_cast<qsizetype>(table.size()));
    for (unsigned c : table)
        out.push_back(static_cast<QRgb>(c));
    // An image needs at least one colour for index 0.
    if (out.isEmpty())
        out.push_back(qRgb(0, 0, 0));
    return out;
}
} // namespace

// The angle and the two mirror bits add up to one distinct number for angles in steps of 90. A
// half turn equals both flips, so 180 with both bits (183) shares the layout of 0. Groups A, B, C
// and D let time run right, left, up and down; the flag puts the highest frequency into row or
// column 0. Any other sum falls back to the plain layout.
CSpectrogram::SLayout CSpectrogram::LayoutOf(int angle, int mirroring)
{
    switch (angle + (mirroring & 3)) {
    case 0:
    case 183:
        return { kGroupA, true };
    case 2:
    case 181:
        return { kGroupA, false };
    case 1:
    case 182:
        return { kGroupB, true };
    case 3:
    case 180:
        return { kGroupB, false };
    case 90:
    case 273:
        return { kGroupC, true };
    case 92:
    case 271:
        return { kGroupC, false };
    case 91:
    case 272:
        return { kGroupD, true };
    case 93:
    case 270:
        return { kGroupD, false };
    default:
        return { kGroupA, true };
    }
}

CSpectrogram::CSpectrogram(std::wstring name, CSpecDataSet& dataSet, int parameter,
    std::unique_ptr<CSpecPalette> palette, bool complete, bool zoomable)
    : CSpecFunction(std::move(name), dataSet, zoomable)
    , m_parameter(parameter)
    , m_complete(complete)
    , m_palette(std::move(palette))
{
}

CSpectrogram::~CSpectrogram()
{
    // The base class waits too, but only after the members of this class are gone, while the
    // worker runs Recalculate on this object.
    WaitForWorker();
}

// The returned QImage shares its pixels until one side writes, so a caller's picture stays
// unchanged when later lines are drawn. It is null before the first image.
QImage CSpectrogram::GetImage() const
{
    const auto lock = HoldFunction();
    const QImage* image = CSpecFunction::GetImage();
    return image ? *image : QImage();
}

// Makes a null QImage when there is none, so Draw can test size and isNull without a pointer
// check. The caller holds the function lock.
QImage& CSpectrogram::Image()
{
    if (!CSpecFunction::GetImage())
        SetImage(std::make_unique<QImage>());
    return *CSpecFunction::GetImage();
}

CSpecPalette* CSpectrogram::GetPalette() const
{
    return m_palette.get();
}

// The argument is not used: the colours are read from m_palette when the next Draw creates the
// image. Dropping the old image is needed because its colour table was fixed at creation.
void CSpectrogram::TakePalette(CSpecPalette& /*palette*/)
{
    std::lock_guard lock(Lock());
    CSpecFunction::Reset();
    m_resetImage = true;
}

void CSpectrogram::ApplyParams(const SSPFunctionParams& params)
{
    // The type must be checked first, as the static_cast below does not check it.
    if (params.GetTypeId() != kFunctionSpectrogram)
        return;
    // The option is captured by value, since a deferred change may run when params no longer
    // exists.
    ApplyOrDefer(
        [this, option = static_cast<const SSPSpectrogramParams&>(params).option] { m_parameter = option; });
}

void CSpectrogram::OnRectChanged(const RECT& rect)
{
    CFunction::OnRectChanged(rect);
    std::lock_guard lock(Lock());
    // A pane announces its size again without a change (a grab, a relayout): nothing to do.
    if (rect.left == m_paneRect.left && rect.top == m_paneRect.top && rect.right == m_paneRect.right
        && rect.bottom == m_paneRect.bottom)
        return;
    m_paneRect = rect;
    m_redrawAll = true;
    // Draw does not reload a real-time set, so its lines start over here. The drawn count goes
    // back with them; a stale one would make Draw pass over the first lines that arrive.
    if (GetSpecDataSet().IsRealTime()) {
        GetSpecDataSet().ResetLines();
        m_linesDrawn = 0;
    }
}

// Returns true only for a changed style, so the caller can tell whether there is anything to
// repaint.
bool CSpectrogram::SetLegend(const SSpecLegendStyle& style)
{
    std::lock_guard lock(Lock());
    if (style == m_legend)
        return false;
    m_legend = style;
    m_palette->SetVisible(style.shown ? 1 : 0);
    return true;
}

void CSpectrogram::SetComplete(bool complete)
{
    ApplyOrDefer([this, complete] { m_complete = complete; });
}

bool CSpectrogram::IsComplete() const
{
    const auto lock = HoldFunction();
    return m_complete;
}

int CSpectrogram::GetParameter() const
{
    const auto lock = HoldFunction();
    return m_parameter;
}

int CSpectrogram::GetScrollPosition() const
{
    std::lock_guard lock(Lock());
    return m_scrollPosition;
}

std::int64_t CSpectrogram::GetLinesDrawn() const
{
    std::lock_guard lock(Lock());
    return m_linesDrawn;
}

// Puts the image, the bin rows and the scroll state back together, as they describe one another. A
// row count of -1 matches no pane, so the next Draw computes the bin rows again.
void CSpectrogram::FreeImage()
{
    std::lock_guard lock(Lock());
    CSpecFunction::Reset();
    m_binPositions.clear();
    m_binRows.clear();
    m_binRowsFor = -1;
    m_scrollPosition = 0;
    m_linesDrawn = 0;
    m_shownPosition = 0;
    m_shownLines = 0;
    m_resetImage = true;
}

// The old lines go before the image and its counters, and the set is marked incomplete, so Draw
// takes the ring branch and does not reload unless the set has a source item.
void CSpectrogram::BeginTransfer(const SSPSpectrogramParams& params, int timeExtent)
{
    GetSpecDataSet().ResetLines();
    ApplyOrDefer([this, option = params.option] { m_parameter = option; });
    FreeImage();
    SetComplete(false);
    GetSpecDataSet().SetTimeSpan(params.dataSetSize);
    GetSpecDataSet().SetLineCapacity(timeExtent);
}

void CSpectrogram::EndTransfer(const SSPSpectrogramParams& params)
{
    ApplyOrDefer([this, option = params.option] { m_parameter = option; });
    // From here on Draw may reload the lines when the pane or the time view changes, and it places
    // them by number instead of in a ring.
    SetComplete(true);
}

// Finds the bins of the visible y range and the row of each, counted from the low end. With a view
// of 0 to 100 and 101 rows the scale is 1, so 25.4 keeps the exact position 25.4 and gets row 25.
// Positions are kept beside rows because MapLineToColors interpolates with them.
void CSpectrogram::ComputeBinRows(int rows)
{
    // The order of every graph lock: graph object, function, data set.
    std::lock_guard lock(Lock());
    std::lock_guard function(GetFunctionLock());
    std::lock_guard data(GetSpecDataSet().GetLock());
    const int bins = GetSpecDataSet().GetBinCount();
    const double lo = GetVisibleYMin();
    const double hi = GetVisibleYMax();
    // Without bins both ends become 0 and m stays 0, so the frequency array is not read.
    m_firstBin = std::clamp(GetSpecDataSet().FindBinBelow(lo), 0, std::max(0, bins - 1));
    m_lastBin = std::clamp(GetSpecDataSet().FindBinAbove(hi), m_firstBin, std::max(0, bins - 1));
    const int m = bins > 0 ? m_lastBin - m_firstBin + 1 : 0;
    m_binPositions.assign(static_cast<std::size_t>(m), 0.0);
    m_binRows.assign(static_cast<std::size_t>(m), -1);
    // Noted before the early return, so that an empty view with bins does not look outdated at the
    // next Draw.
    m_binRowsFor = rows;
    m_binRowsRevision = GetSpecDataSet().GetFrequencyRevision();
    const double* f = GetSpecDataSet().GetFrequencies();
    // An empty y view shows no bins (and would divide by zero).
    if (!(hi > lo) || rows <= 0)
        return;
    const double scale = static_cast<double>(rows - 1) / (hi - lo);
    for (int d = 0; d < m; ++d) {
        const double position = (f[m_firstBin + d] - lo) * scale;
        m_binPositions[static_cast<std::size_t>(d)] = position;
        // The range is tested while the value is still a double, because converting one too large
        // for an int is undefined. Row -1 stands for below the pane, rows for above it.
        const double r = std::floor(position + 0.5);
        // Far outside the pane a row is only "outside".
        m_binRows[static_cast<std::size_t>(d)] = r < -1.0 ? -1 : (r > rows ? rows : static_cast<int>(r));
    }
}

// Fills one value per row, then lets the palette turn them into indices. Bins that share a row
// keep the highest value, so narrow peaks survive; rows between two bins are interpolated; rows
// without either stay empty, as does the whole line when the pointer is null. ComputeBinRows must
// have run for the same data and rows.
void CSpectrogram::MapLineToColors(const double* line, std::uint8_t* indices, int rows)
{
    std::lock_guard data(GetSpecDataSet().GetLock());
    if (rows <= 0)
        return;
    m_work.assign(static_cast<std::size_t>(rows), CSpecDataSet::kEmptyValue);
    double* work = m_work.data();
    const int m = static_cast<int>(m_binRows.size());
    if (m > 0 && line) {
        const double* v = line + m_firstBin;
        int c = m_binRows[0];
        if (c >= 0 && c < rows)
            work[c] = std::max(work[c], v[0]);
        for (int d = 1; d < m; ++d) {
            const int k = m_binRows[static_cast<std::size_t>(d)];
            if (k >= 0 && k < rows)
                work[k] = std::max(work[k], v[d]);
            // Rows that differ by two or more have different positions, so the division below
            // cannot be by zero. Bins at 2.0 with value 10 and at 6.0 with value 30 give rows 3, 4
            // and 5 the values 15, 20 and 25.
            if (k - c > 1) {
                const double e = m_binPositions[static_cast<std::size_t>(d - 1)];
                const double f = m_binPositions[static_cast<std::size_t>(d)];
                const double u = v[d - 1];
                const double g = v[d];
                const int end = std::min(k, rows);
                // When the lower bin lies below the pane, filling starts at row 0, still using its
                // true position, so the slope is right at the edge. An upper bin beyond the pane
                // stops at the last row.
                for (int i = c < 0 ? 0 : c + 1; i < end; ++i)
                    work[i] = (static_cast<double>(i) - e) * (g - u) / (f - e) + u;
            }
            c = k;
        }
    }
    m_palette->MapValues(work, indices, rows);
}

void CSpectrogram::CreateImage(int width, int height)
{
    // A QImage with a side of 0 would be null, hence at least one pixel. Its memory is not
    // initialised, hence the fill.
    auto image = std::make_unique<QImage>(std::max(1, width), std::max(1, height), QImage::Format_Indexed8);
    image->setColorTable(ToColorTable(m_palette->GetColorTable(kColorModeScreen)));
    image->fill(0);
    SetImage(std::move(image));
}

// Writes the line twice, timeExtent apart, in an image twice as long as the window. Any window of
// that length starting in the first half then shows the ring in one piece. With an extent of 100,
// position 30 goes to columns 30 and 130 in group A, and to 169 and 69 in group B. Parts outside
// the image are left out.
void CSpectrogram::WriteLine(
    const std::uint8_t* indices, int rows, int position, int timeExtent, const SLayout& layout)
{
    const int width = Image().width();
    const int height = Image().height();
    const auto value = [&](int k) { return layout.highFirst ? indices[rows - 1 - k] : indices[k]; };
    switch (layout.group) {
    case kGroupA:
    case kGroupB: {
        const int n = std::min(rows, height);
        const int x0 = layout.group == kGroupA ? position : width - 1 - position;
        const int x1 = layout.group == kGroupA ? x0 + timeExtent : x0 - timeExtent;
        for (int y = 0; y < n; ++y) {
            uchar* row = Image().scanLine(y);
            const std::uint8_t c = value(y);
            if (x0 >= 0 && x0 < width)
                row[x0] = c;
            if (x1 >= 0 && x1 < width)
                row[x1] = c;
        }
        break;
    }
    case kGroupC:
    case kGroupD: {
        const int n = std::min(rows, width);
        const int y0 = layout.group == kGroupC ? height - 1 - position : position;
        const int y1 = layout.group == kGroupC ? y0 - timeExtent : y0 + timeExtent;
        for (const int y : { y0, y1 }) {
            if (y < 0 || y >= height)
                continue;
            uchar* row = Image().scanLine(y);
            for (int x = 0; x < n; ++x)
                row[x] = value(x);
        }
        break;
    }
    }
}

// p is the ring position of the oldest visible line and lies in 0 to timeExtent - 1. With an
// extent of 100 and p of 30, group B gives columns 70 to 169: the oldest line is at 169, the
// newest at 70.
QRect CSpectrogram::WindowOf(const SLayout& layout, int p, int timeExtent, int rows) const
{
    switch (layout.group) {
    case kGroupA:
        return QRect(p, 0, timeExtent, rows);
    case kGroupB:
        return QRect(timeExtent - p, 0, timeExtent, rows);
    case kGroupC:
        return QRect(0, timeExtent - p, rows, timeExtent);
    case kGroupD:
        return QRect(0, p, rows, timeExtent);
    }
    return {};
}

// Brings the image up to date and shows it. While the worker runs it writes a waiting text and
// returns kFunctionIncomplete, so the caller knows that the picture is not final.
int CSpectrogram::Draw(CGdiDC& dc, const RECT& rect)
{
    std::lock_guard lock(Lock());
    if (!IsVisible())
        return 0;
    SetRect(rect);
    // The GUI thread never waits for the worker: a held lock means the lines are on their way.
    std::unique_lock function(GetFunctionLock(), std::try_to_lock);
    if (!function.owns_lock() || IsCalculating()) {
        WriteWaitingText(dc, rect, kCalculatingStillText);
        return kFunctionIncomplete;
    }
    // Changes put off while the function was busy must take effect before the members they set are
    // read below.
    ApplyDeferred();
    const int angle = GetOrientation();
    const SLayout layout = LayoutOf(angle, GetMirroring());
    // W is the pane's extent along time and F along frequency; a quarter turn swaps them.
    const bool across = angle == 90 || angle == 270;
    const int W = across ? rect.bottom - rect.top : rect.right - rect.left;
    const int F = across ? rect.right - rect.left : rect.bottom - rect.top;
    if (W <= 0 || F <= 0)
        return 0;
    const bool realTime = GetSpecDataSet().IsRealTime();
    // Reloading needs a finished transfer or a source item; a real-time set has its lines only
    // once, as they arrive.
    const bool reloadable = (m_complete || GetSpecDataSet().GetSourceItem()) && !realTime && IsViewEnabled();
    if (IsViewEnabled() && GetSpecDataSet().GetLineCapacity() != W) {
        GetSpecDataSet().SetLineCapacity(W);
        if (reloadable)
            m_redrawAll = true;
        else
            m_resetImage = true;
    }
    // Asked once and kept, because both the reload and the bin rows below depend on the answer.
    const bool modeChanged = IsModeChanged(true);
    if (!realTime) {
        const bool xChanged = IsViewChanged(kAxisX, true);
        if (xChanged || modeChanged || GetSpecDataSet().TakeSourceChanged(false))
            m_redrawAll = true;
    }
    // Lines are reloaded once the transfer has ended (the files are being written till then),
    // or from a bound file item at any time.
    if (m_redrawAll && reloadable) {
        // Stays set over the return, so the Draw after the reload paints all the new lines.
        m_resetImage = true;
        m_redrawAll = false;
        WriteWaitingText(dc, rect, kCalculatingText);
        // Recalculate takes the function lock itself, so it is given up before the work starts.
        function.unlock();
        StartCalculation();
        return kFunctionIncomplete;
    }
    m_redrawAll = false;

    if (TakeRectChanged(true) && IsViewEnabled())
        CSpecFunction::Reset();
    // Twice the time extent, for the two copies of each line: a pane of 300 by 200 needs 600 by
    // 200 unturned and 300 by 400 after a quarter turn.
    const int imageWidth = across ? F : 2 * W;
    const int imageHeight = across ? 2 * W : F;
    if (Image().isNull() || Image().width() != imageWidth || Image().height() != imageHeight) {
        CreateImage(imageWidth, imageHeight);
        m_resetImage = true;
    }
    const int first = GetSpecDataSet().FindBinBelow(GetVisibleYMin());
    const int last = GetSpecDataSet().FindBinAbove(GetVisibleYMax());
    // Called outside the condition, so that a change of the view is taken note of even when
    // another cause already holds.
    const bool yChanged = IsViewChanged(kAxisY, true);
    // Frequencies that arrive after the first lines were drawn (a producer's first value may
    // be all zeros) move the bins' rows as well.
    if (yChanged || modeChanged || m_binRows.empty() || first != m_firstBin || last != m_lastBin
        || m_binRowsFor != F || m_binRowsRevision != GetSpecDataSet().GetFrequencyRevision()) {
        ComputeBinRows(F);
        m_resetImage = true;
    }
    if (IsViewChanged(kAxisZ, true))
        m_resetImage = true;
    if (m_resetImage) {
        m_scrollPosition = 0;
        if (!realTime)
            m_linesDrawn = 0;
        Image().fill(0);
    }

    const std::int64_t count = GetSpecDataSet().GetLineCount();
    m_indices.resize(static_cast<std::size_t>(F));
    {
        // One hold of the lock covers reading the lines and freeing them, so the pointers from
        // GetLine stay usable in between. Lines added after count was taken wait for the next
        // Draw.
        std::lock_guard data(GetSpecDataSet().GetLock());
        if (!m_complete) {
            std::int64_t l = std::min(m_linesDrawn, count);
            // Only the newest W lines can still be seen.
            if (count - l > W) {
                m_scrollPosition = static_cast<int>((m_scrollPosition + (count - W - l)) % W);
                l = count - W;
            }
            for (; l < count; ++l) {
                MapLineToColors(GetSpecDataSet().GetLine(l), m_indices.data(), F);
                WriteLine(m_indices.data(), F, m_scrollPosition, W, layout);
                m_scrollPosition = (m_scrollPosition + 1) % W;
            }
        } else if (count <= W) {
            // In a complete set that fits, the line number is the position, so nothing scrolls and
            // only lines not yet drawn are added.
            for (std::int64_t l = std::min(m_linesDrawn, count); l < count; ++l) {
                MapLineToColors(GetSpecDataSet().GetLine(l), m_indices.data(), F);
                WriteLine(m_indices.data(), F, static_cast<int>(l), W, layout);
            }
            m_scrollPosition = static_cast<int>(count % W);
        } else if (m_linesDrawn < count) {
            // The newest W lines, the oldest from the window's start.
            for (std::int64_t l = count - W; l < count; ++l) {
                MapLineToColors(GetSpecDataSet().GetLine(l), m_indices.data(), F);
                WriteLine(m_indices.data(), F, static_cast<int>(l - (count - W)), W, layout);
            }
            m_scrollPosition = 0;
        }
        GetSpecDataSet().FreeLines();
    }
    m_linesDrawn = count;

    // The window: all W positions once the ring is full (or the data set is complete),
    // otherwise the band of lines written so far from the time origin.
    const bool full = m_complete || m_linesDrawn >= W;
    // After the last write the scroll position points at the oldest line of a full ring. Before
    // the ring is full the oldest line is at 0.
    m_shownPosition = full && m_linesDrawn >= W ? m_scrollPosition : 0;
    m_shownLines = full ? W : static_cast<int>(m_linesDrawn);
    const QRect source = WindowOf(layout, m_shownPosition, W, F);
    QPainter& painter = dc.Painter();
    const QRect target(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (m_shownLines >= W) {
        painter.drawImage(target, Image(), source);
    } else {
        // The band is given in window coordinates and lies at the time origin: left, right, bottom
        // or top. It is then moved once into the pane and once into the image. In group B with W
        // 100 and 30 lines it starts at 70 in the window and at 170 in the image.
        const int n = m_shownLines;
        QRect band;
        switch (layout.group) {
        case kGroupA:
            band = QRect(0, 0, n, F);
            break;
        case kGroupB:
            band = QRect(W - n, 0, n, F);
            break;
        case kGroupC:
            band = QRect(0, W - n, F, n);
            break;
        case kGroupD:
            band = QRect(0, 0, F, n);
            break;
        }
        COLORREF background = 0;
        if (auto* pane = dynamic_cast<CGOWnd*>(GetOwner()))
            background = pane->GetScreenBackground();
        painter.fillRect(target, ToQColor(background));
        if (n > 0)
            painter.drawImage(band.translated(target.topLeft()), Image(), band.translated(source.topLeft()));
    }
    // Cleared only here, so an early return above leaves the request for the next Draw.
    m_resetImage = false;
    DrawSpecLegend(dc, rect, *m_palette, m_legend, kColorModeScreen);
    return 0;
}

// Prints what the last Draw showed, scaled to the given rectangle, without adding new lines.
int CSpectrogram::OnDraw(CGdiDC& dc, const RECT& rect, int colorMode)
{
    std::lock_guard lock(Lock());
    if (!IsVisible())
        return 0;
    const auto function = HoldFunction();
    // The legend is printed also before the first image.
    if (CSpecFunction::GetImage() && !Image().isNull()) {
        const int angle = GetOrientation();
        const SLayout layout = LayoutOf(angle, GetMirroring());
        const bool across = angle == 90 || angle == 270;
        // The extents come from the image and not from rect, which may have the size of a printed
        // page.
        const int W = across ? Image().height() / 2 : Image().width() / 2;
        const int F = across ? Image().width() : Image().height();
        // The shown window, in the colours of the mode (the image keeps the screen colours).
        QImage window = Image().copy(WindowOf(layout, m_shownPosition, W, F));
        window.setColorTable(ToColorTable(
            m_palette->GetColorTable(colorMode == kColorModePrint ? kColorModePrint : kColorModeScreen)));
        QPainter& painter = dc.Painter();
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(
            QRectF(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), window);
        painter.restore();
    }
    DrawSpecLegend(dc, rect, *m_palette, m_legend, colorMode);
    return 0;
}

// Draw runs first because OnDraw only copies the existing image. The result is false while lines
// are still being loaded.
bool CSpectrogram::PrepareOutput(CGdiDC& screen, const RECT& rect)
{
    return Draw(screen, rect) != kFunctionIncomplete && CFunction::PrepareOutput(screen, rect);
}

void CSpectrogram::Recalculate()
{
    // Held during the whole reload: Draw then fails to get the lock and shows its waiting text
    // instead of reading half-loaded lines.
    std::lock_guard lock(GetFunctionLock());
    GetSpecDataSet().Reload();
    EndRecalculation(true);
}

} // namespace qor
