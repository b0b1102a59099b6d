/*
 * Divides a widget into panes along one axis, from shares that RecalcPanes turns into pixel
 * positions and PositionPanes applies to the windows. Position i is the start of pane i, and one
 * extra entry at the end lies a bar width past the last pane, so each pane's end is computed
 * alike. New weights and resizing run both steps. A mouse drag moves only the tracker overlay; the
 * release writes the new position and the shares of the two panes beside the bar.
 */
#include "zelgraph/display/SimpleSplitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstdint>

namespace qor {

namespace {

int ClampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

// A transparent child over the whole splitter that inverts the tracker rectangle with a
// halftone pattern; repainting without the rectangle removes it again.
class CSimpleSplitter::CTrackerOverlay : public QWidget {
public:
    explicit CTrackerOverlay(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("tracker"));
    }
    void SetTracker(const QRect& rect)
    {
        if (rect == m_rect)
            return;
        // Both areas need a repaint: the old one to erase the bar, the new one to draw it.
        update(m_rect);
        m_rect = rect;
        update(m_rect);
    }
    QRect GetTracker() const { return m_rect; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_rect.isEmpty())
            return;
        QPainter painter(this);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(m_rect, QBrush(Qt::white, Qt::Dense4Pattern));
    }

private:
    QRect m_rect;
};

CSimpleSplitter::CSimpleSplitter(int panes, int orientation, int minSize, int barWidth, QWidget* parent)
    : QWidget(parent)
    , m_nOrientation(orientation)
    , m_nMinSize(minSize)
    , m_nBarWidth(barWidth)
{
    setCursor(orientation == SPLITTER_SIDE_BY_SIDE ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    SetPaneCount(panes);
}

CSimpleSplitter::~CSimpleSplitter() = default;

void CSimpleSplitter::SetEqualProportions()
{
    const int n = m_nPanes;
    int given = 0;
    for (int i = 0; i + 1 < n; ++i) {
        // Rounded to the nearest share; the last pane takes the rest, so the shares add up to
        // exactly kSplitterShares.
        m_proportions[static_cast<std::size_t>(i)] = (kSplitterShares + n / 2) / n;
        given += m_proportions[static_cast<std::size_t>(i)];
    }
    if (n > 0)
        m_proportions[static_cast<std::size_t>(n - 1)] = kSplitterShares - given;
}

void CSimpleSplitter::SetPaneCount(int n)
{
    // A drag in progress refers to its bar by an index into m_positions, which is about to be
    // resized.
    EndDrag();
    m_nPanes = std::max(n, 0);
    m_panes.assign(static_cast<std::size_t>(m_nPanes), nullptr);
    m_proportions.assign(static_cast<std::size_t>(m_nPanes), 0);
    // One entry more than panes, for the end of the last. All stay 0 until RecalcPanes runs, so a
    // SetPane before that gives its window no extent.
    m_positions.assign(static_cast<std::size_t>(m_nPanes) + 1, 0);
    SetEqualProportions();
}

void CSimpleSplitter::SetPane(int i, QWidget* window)
{
    if (i < 0 || i >= m_nPanes)
        return;
    m_panes[static_cast<std::size_t>(i)] = window;
    if (!window)
        return;
    if (window->parentWidget() != this)
        window->setParent(this);
    window->setGeometry(GetPaneRect(i));
    window->show();
    // The tracker stays above every pane.
    if (m_tracker)
        m_tracker->raise();
}

QWidget* CSimpleSplitter::GetPane(int i) const
{
    return i >= 0 && i < m_nPanes ? m_panes[static_cast<std::size_t>(i)].data() : nullptr;
}

void CSimpleSplitter::SetProportions(std::span<const int> weights)
{
    // Missing weights count as 0 and surplus ones are ignored. The 64-bit type keeps sums and
    // products of large weights from overflowing.
    const auto weight = [&](int i) -> std::int64_t {
        return static_cast<std::size_t>(i) < weights.size() ? weights[static_cast<std::size_t>(i)] : 0;
    };
    std::int64_t sum = 0;
    for (int i = 0; i < m_nPanes; ++i)
        sum += weight(i);
    if (sum <= 0) {
        SetEqualProportions();
    } else {
        std::int64_t given = 0;
        for (int i = 0; i + 1 < m_nPanes; ++i) {
            const int share = ClampToInt((weight(i) * kSplitterShares + sum / 2) / sum);
            m_proportions[static_cast<std::size_t>(i)] = share;
            given += share;
        }
        if (m_nPanes > 0)
            m_proportions[static_cast<std::size_t>(m_nPanes - 1)] = ClampToInt(kSplitterShares - given);
    }
    RecalcPanes();
    PositionPanes();
}

int CSimpleSplitter::GetSharedLength() const
{
    // Three panes with bars of 3 in 306 pixels share 300. The result is negative in a window
    // shorter than its bars.
    const int length = m_nOrientation == SPLITTER_SIDE_BY_SIDE ? width() : height();
    return length - (m_nPanes - 1) * m_nBarWidth;
}

void CSimpleSplitter::RecalcPanes()
{
    if (m_nPanes <= 0 || width() == 0 || height() == 0)
        return;
    const int n = m_nPanes;
    const std::int64_t length = GetSharedLength();
    std::vector<int>& p = m_proportions;
    // Sizes from the current shares; C++ division truncates toward zero as the rounding asks.
    const auto size = [&](int i) -> int {
        // Reads the shares as they stand at the call, so changes made in the loop below count at
        // once. A share of 8192 over 300 pixels gives 75.
        return length > 0 ? static_cast<int>((p[static_cast<std::size_t>(i)] * length + 16384) / 32768) : 0;
    };
    // With no length to share (a window shorter than its bars) the shares stay as they are,
    // so the panes get their proportions back when the window grows again.
    if (length > 0) {
        const std::int64_t minimum = m_nMinSize;
        // The share that size turns back into the minimum: 20 of 300 pixels is 2185.
        const int minimumShare
            = static_cast<int>(minimum > length ? 32768 : (minimum * 32768 + length / 2) / length);
        bool changed = false;
        do {
            changed = false;
            // Panes at or under the minimum are taken out; the rest are rescaled from freeBase,
            // what they held, to free, what is left. With 300 pixels, minimum 20 and shares 1000,
            // 15000 and 16768, the first is raised to 2185 and the others shrink by 30583/31768 to
            // 14440 and 16143. Another pass follows, since shrinking may push a further pane below
            // the minimum.
            std::int64_t free = 32768;
            std::int64_t freeBase = 32768;
            for (int i = 0; i < n; ++i) {
                const int s = size(i);
                if (s > minimum)
                    continue;
                freeBase -= p[static_cast<std::size_t>(i)];
                if (s < minimum) {
                    p[static_cast<std::size_t>(i)] = minimumShare;
                    changed = true;
                }
                free -= p[static_cast<std::size_t>(i)];
            }
            if (free <= 0) {
                // Not every pane can have the minimum: they get it in order while shares are
                // left. A minimum of 0 fits any window, so the shares are kept.
                if (minimum > 0) {
                    // Three equal panes with minimum 20 in 50 shared pixels get 13107, 13107 and
                    // the remaining 6554.
                    int left = 32768;
                    for (int i = 0; i < n; ++i) {
                        const int share = std::min(minimumShare, left);
                        p[static_cast<std::size_t>(i)] = share;
                        left -= share;
                    }
                }
                break;
            }
            // Without a raised or minimum-sized pane there is nothing to rescale, and a freeBase
            // of 0 would divide by zero.
            if (free != 32768 && freeBase > 0)
                for (int i = 0; i < n; ++i)
                    if (size(i) != minimum)
                        p[static_cast<std::size_t>(i)]
                            = ClampToInt((p[static_cast<std::size_t>(i)] * free + freeBase / 2) / freeBase);
        } while (changed);
    }
    m_positions[0] = 0;
    for (int i = 0; i + 1 < n; ++i)
        m_positions[static_cast<std::size_t>(i) + 1]
            = m_positions[static_cast<std::size_t>(i)] + size(i) + m_nBarWidth;
    // Lets the last pane absorb the rounding of the others. Two equal panes with a bar of 3 in 203
    // pixels give positions 0, 103 and 206, and the last pane ends at 206 − 3 = 203.
    m_positions[static_cast<std::size_t>(n)] = static_cast<int>(length) + n * m_nBarWidth;
}

QRect CSimpleSplitter::GetPaneRect(int i) const
{
    if (i < 0 || i >= m_nPanes)
        return {};
    const int start = m_positions[static_cast<std::size_t>(i)];
    // A pane ends one bar width before the next position; the maximum covers windows too short for
    // their bars.
    const int extent = std::max(m_positions[static_cast<std::size_t>(i) + 1] - m_nBarWidth - start, 0);
    if (m_nOrientation == SPLITTER_SIDE_BY_SIDE)
        return { start, 0, extent, height() };
    return { 0, start, width(), extent };
}

QRect CSimpleSplitter::GetBarRect(int i) const
{
    if (i < 1 || i >= m_nPanes)
        return {};
    const int start = m_positions[static_cast<std::size_t>(i)] - m_nBarWidth;
    if (m_nOrientation == SPLITTER_SIDE_BY_SIDE)
        return { start, 0, m_nBarWidth, height() };
    return { 0, start, width(), m_nBarWidth };
}

void CSimpleSplitter::PositionPanes()
{
    for (int i = 0; i < m_nPanes; ++i)
        if (QWidget* pane = m_panes[static_cast<std::size_t>(i)])
            pane->setGeometry(GetPaneRect(i));
    for (int i = 1; i < m_nPanes; ++i)
        update(GetBarRect(i));
}

void CSimpleSplitter::SetActivePane(int i)
{
    if (QWidget* pane = GetPane(i))
        pane->setFocus();
}

QRect CSimpleSplitter::GetTrackerRect() const
{
    return m_tracker && m_nDragBar > 0 ? m_tracker->GetTracker() : QRect();
}

void CSimpleSplitter::paintEvent(QPaintEvent*)
{
    if (m_nPanes < 2)
        return;
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    for (int i = 1; i < m_nPanes; ++i)
        painter.fillRect(GetBarRect(i), face);
}

void CSimpleSplitter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_tracker)
        m_tracker->setGeometry(rect());
    RecalcPanes();
    PositionPanes();
}

int CSimpleSplitter::Along(const QPoint& point) const
{
    return m_nOrientation == SPLITTER_SIDE_BY_SIDE ? point.x() : point.y();
}

int CSimpleSplitter::Across() const
{
    return m_nOrientation == SPLITTER_SIDE_BY_SIDE ? height() : width();
}

void CSimpleSplitter::ShowTracker()
{
    // m_nDragPos is where the pane after the bar would start, so the bar itself begins one width
    // earlier.
    const int start = m_nDragPos - m_nBarWidth;
    const QRect bar = m_nOrientation == SPLITTER_SIDE_BY_SIDE ? QRect(start, 0, m_nBarWidth, m_nDragExtent)
                                                              : QRect(0, start, m_nDragExtent, m_nBarWidth);
    if (!m_tracker)
        m_tracker = new CTrackerOverlay(this);
    m_tracker->setGeometry(rect());
    m_tracker->raise();
    m_tracker->show();
    m_tracker->SetTracker(bar);
}

void CSimpleSplitter::EndDrag()
{
    m_nDragBar = 0;
    if (m_tracker) {
        m_tracker->SetTracker({});
        m_tracker->hide();
    }
}

void CSimpleSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const int c = Along(event->position().toPoint());
    int k = 1;
    // Finds the first pane start at or after the press; the bar lies just before it. With
    // positions 0, 103 and 206, a press at 101 picks bar 1.
    while (k < m_nPanes && m_positions[static_cast<std::size_t>(k)] < c)
        ++k;
    // Past the last bar there is nothing to drag; nor is there without a length to share.
    if (k >= m_nPanes || GetSharedLength() <= 0)
        return;
    m_nDragBar = k;
    m_nDragPos = m_positions[static_cast<std::size_t>(k)];
    // Keeps the bar from jumping under the pointer: a press at 101 stores −2, so a move to 111
    // puts the position at 113.
    m_nDragOffset = c - m_nDragPos;
    m_nDragExtent = Across();
    ShowTracker();
}

void CSimpleSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (m_nDragBar <= 0) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const std::size_t k = static_cast<std::size_t>(m_nDragBar);
    int p = Along(event->position().toPoint()) - m_nDragOffset;
    // The limits leave both neighbouring panes their minimum where there is room. For bar 1 of
    // positions 0, 103 and 206, with bar width 3 and minimum 0, the range is 3 to 203; at either
    // end one pane has no extent.
    const int highest = m_positions[k + 1] - m_nMinSize - m_nBarWidth;
    if (p > highest)
        p = highest;
    else
        p = std::max(p, m_positions[k - 1] + m_nBarWidth + m_nMinSize);
    m_nDragPos = p;
    ShowTracker();
}

void CSimpleSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_nDragBar <= 0 || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Copied first, since EndDrag resets the bar number to 0.
    const std::size_t k = static_cast<std::size_t>(m_nDragBar);
    const int position = m_nDragPos;
    EndDrag();
    const std::int64_t length = GetSharedLength();
    if (length <= 0)
        return;
    m_positions[k] = position;
    const auto share
        = [&](int extent) { return ClampToInt((std::int64_t { extent } * 32768 + length / 2) / length); };
    // Dragging position 103 to 53 with 200 shared pixels gives extents 50 and 150 and shares 8192
    // and 24576. RecalcPanes is not run here, so the dropped position holds exactly until the next
    // recalculation.
    m_proportions[k - 1] = share(m_positions[k] - m_positions[k - 1] - m_nBarWidth);
    m_proportions[k] = share(m_positions[k + 1] - m_positions[k] - m_nBarWidth);
    PositionPanes();
}

} // namespace qor
