// CSimpleSplitter: a window split into n panes along one axis, with bars the user drags to
// share the length out anew. Shares are kept in 1/32768 of the length left after the bars,
// so that the panes keep their proportions when the window changes size; a pane may shrink
// to its minimum (0 pixels in the displays). Pane windows are not owned; SetPane makes them
// children of the splitter. Lives on the GUI thread.
#pragma once

#include <QPointer>
#include <QWidget>
#include <span>
#include <vector>

namespace qor {

// Panes side by side with vertical bars; any other orientation stacks them (displays use 2).
inline constexpr int SPLITTER_SIDE_BY_SIDE = 1;
inline constexpr int SPLITTER_STACKED = 2;
// The whole length in shares.
inline constexpr int kSplitterShares = 32768;

class CSimpleSplitter : public QWidget {
public:
    CSimpleSplitter(int panes, int orientation, int minSize, int barWidth, QWidget* parent = nullptr);
    ~CSimpleSplitter() override;

    int GetPaneCount() const { return m_nPanes; }
    int GetOrientation() const { return m_nOrientation; }
    int GetBarWidth() const { return m_nBarWidth; }
    // n panes without windows and with equal shares (none for n ≤ 0); a drag in progress ends.
    void SetPaneCount(int n);
    // Pane i's window (null for none), made a child of the splitter, shown and moved to its
    // pane rectangle. Nothing for an index out of range.
    void SetPane(int i, QWidget* window);
    QWidget* GetPane(int i) const;
    // One weight per pane (missing weights count as 0): shares in proportion to the weights,
    // the last pane taking what the others leave; weights that add up to 0 or less give
    // equal shares. Then the panes are laid out again.
    void SetProportions(std::span<const int> weights);
    const std::vector<int>& GetProportions() const { return m_proportions; }
    // Start of pane i along the split axis; entry n is the end of the last pane.
    const std::vector<int>& GetPositions() const { return m_positions; }
    // The length the panes share: the client length less the bars.
    int GetSharedLength() const;
    // Pixel sizes and positions from the shares; a pane that would fall below the minimum is
    // given the minimum and the others shrink in proportion.
    void RecalcPanes();
    // Every pane window to its rectangle; the bars are repainted.
    void PositionPanes();
    // Pane i: positions[i] to positions[i + 1] − bar width along the axis, the whole client
    // extent across it. Bar i (1 to n − 1): the bar width before positions[i].
    QRect GetPaneRect(int i) const;
    QRect GetBarRect(int i) const;
    // Gives pane i's window the focus.
    virtual void SetActivePane(int i);
    // The drag tracker's rectangle while a bar is dragged, else an empty rectangle.
    QRect GetTrackerRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class CTrackerOverlay;
    void SetEqualProportions();
    int Along(const QPoint& point) const;
    int Across() const;
    void ShowTracker();
    void EndDrag();

    int m_nPanes = 0;
    int m_nOrientation = SPLITTER_STACKED;
    int m_nMinSize = 0;
    int m_nBarWidth = 3;
    // The bar being dragged (1 to n − 1), 0 when none.
    int m_nDragBar = 0;
    int m_nDragPos = 0;
    int m_nDragExtent = 0;
    int m_nDragOffset = 0;
    std::vector<QPointer<QWidget>> m_panes;
    std::vector<int> m_proportions;
    std::vector<int> m_positions;
    // Paints the tracker over the panes; made on the first drag, a child of the splitter.
    CTrackerOverlay* m_tracker = nullptr;
};

} // namespace qor
