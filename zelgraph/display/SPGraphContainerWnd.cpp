/*
 * Turns a copied array of layout cells into the panes of a stacked splitter, and moves focus and
 * activation between the graphs in them. SetCells only takes the copy; RebuildPanes then assigns
 * panes and nested splitters and ends in SetWeights, while ApplyProportions rebuilds just when the
 * panes differ from the cells. CreateGraph and DeleteGraph edit the caller's layouts first and
 * then run SetCells and RebuildPanes. Focus and activation search the copy, so a graph can be
 * found there only after SetCells has run.
 */
#include "zelgraph/display/SPGraphContainerWnd.h"

#include <climits>
#include <cmath>
#include <cwchar>
#include <memory>

#include "runtime/display/DisplayServices.h"
#include "runtime/display/GuiRequest.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

namespace {

// Nested splitters: two panes side by side, minimum 0, bar width 3.
constexpr int kBarWidth = 3;

// The cast is unchecked, so whatever a cell points at must be a CSPGraph, as the ones stored by
// CreateGraph are.
CSPGraph* AsGraph(CGraphWindow* window)
{
    return static_cast<CSPGraph*>(window);
}

bool InUse(const SLayoutCell& cell)
{
    return cell.m_pGraph || (cell.m_nKind != LAYOUTCELL_SINGLE && (cell.m_pLeft || cell.m_pRight));
}

bool HoldsBoth(const SLayoutCell& cell)
{
    return !cell.m_pGraph && cell.m_nKind != LAYOUTCELL_SINGLE && cell.m_pLeft && cell.m_pRight;
}

// A weight in hundredths, truncated; false when it is not a number an int holds.
bool ToWeight(double scaled, int& weight)
{
    // Converting a double outside the int range is undefined behaviour, so NaN, infinities and
    // out-of-range values are refused before the cast.
    if (!std::isfinite(scaled) || scaled <= static_cast<double>(INT_MIN)
        || scaled >= static_cast<double>(INT_MAX))
        return false;
    weight = static_cast<int>(scaled);
    return true;
}

// Sets the weights, or equal shares when one of them was not a number.
void Apply(CSimpleSplitter& splitter, const std::vector<int>& weights, bool valid)
{
    // One bad weight discards the whole set. The zeros add up to 0, which SetProportions answers
    // with equal shares.
    if (valid)
        splitter.SetProportions(weights);
    else
        splitter.SetProportions(std::vector<int>(weights.size(), 0));
}

} // namespace

CSPGraphContainerWnd::CSPGraphContainerWnd(QWidget* parent)
    : CSimpleSplitter(1, SPLITTER_STACKED, 0, kBarWidth, parent)
{
    setObjectName(QStringLiteral("container"));
}

CSPGraphContainerWnd::~CSPGraphContainerWnd() = default;

void CSPGraphContainerWnd::SetCells(const SDisplayLayout& layout)
{
    // The clamp keeps the loops up to m_nCells inside the fixed array, whatever count the layout
    // carries.
    m_nCells = std::clamp(layout.m_nCells, 0, kMaxLayoutCells);
    m_cells = layout.m_cells;
    m_nReserved = layout.m_nReserved;
}

CSimpleSplitter* CSPGraphContainerWnd::GetPairSplitter(int cell) const
{
    return cell >= 0 && cell < kMaxLayoutCells ? m_splitters[static_cast<std::size_t>(cell)] : nullptr;
}

// Must choose panes by the same cases and order as RebuildPanes, or ApplyProportions would rebuild
// each time. A pair whose nested splitter is not made yet yields a null entry, which counts as a
// mismatch there.
std::vector<QWidget*> CSPGraphContainerWnd::WantedPanes() const
{
    std::vector<QWidget*> panes;
    for (int j = 0; j < m_nCells; ++j) {
        const SLayoutCell& c = m_cells[static_cast<std::size_t>(j)];
        if (c.m_pGraph)
            panes.push_back(AsGraph(c.m_pGraph));
        else if (HoldsBoth(c))
            panes.push_back(m_splitters[static_cast<std::size_t>(j)]);
        else if (InUse(c))
            panes.push_back(AsGraph(c.m_pLeft ? c.m_pLeft : c.m_pRight));
    }
    return panes;
}

void CSPGraphContainerWnd::ReleasePairSplitter(int cell)
{
    CSimpleSplitter*& splitter = m_splitters[static_cast<std::size_t>(cell)];
    if (!splitter)
        return;
    // Its graphs are not the splitter's to delete: they move to the container first.
    for (int i = 0; i < splitter->GetPaneCount(); ++i)
        if (QWidget* pane = splitter->GetPane(i); pane && pane->parentWidget() == splitter) {
            // Reached only for panes still parented to this splitter: RebuildPanes may already
            // have given a graph to an earlier cell, and taking it back here would hide it there.
            pane->hide();
            pane->setParent(this);
        }
    delete splitter;
    splitter = nullptr;
}

bool CSPGraphContainerWnd::RebuildPanes()
{
    int used = 0;
    for (int j = 0; j < m_nCells; ++j)
        used += InUse(m_cells[static_cast<std::size_t>(j)]) ? 1 : 0;
    // The count must be final before the first SetPane: SetPaneCount empties every slot, and
    // SetPane ignores an index beyond the count.
    SetPaneCount(used);
    // Pane numbers skip unused cells: with cells 0 and 2 in use, cell 2 becomes pane 1.
    int p = 0;
    for (int j = 0; j < kMaxLayoutCells; ++j) {
        const SLayoutCell& c = m_cells[static_cast<std::size_t>(j)];
        const bool counted = j < m_nCells;
        // A nested splitter stays only for a pair with both graphs; any other one would be
        // left behind over the panes.
        if (!counted || !HoldsBoth(c))
            ReleasePairSplitter(j);
        if (!counted)
            continue;
        if (c.m_pGraph) {
            SetPane(p++, AsGraph(c.m_pGraph));
        } else if (HoldsBoth(c)) {
            CSimpleSplitter*& splitter = m_splitters[static_cast<std::size_t>(j)];
            if (!splitter)
                splitter = new CSimpleSplitter(2, SPLITTER_SIDE_BY_SIDE, 0, kBarWidth, this);
            splitter->SetPane(0, AsGraph(c.m_pLeft));
            splitter->SetPane(1, AsGraph(c.m_pRight));
            SetPane(p++, splitter);
        } else if (InUse(c)) {
            SetPane(p++, AsGraph(c.m_pLeft ? c.m_pLeft : c.m_pRight));
        }
    }
    // Runs last, because the weights go to the panes and nested splitters set above and
    // SetProportions gives them their final geometry.
    SetWeights();
    return true;
}

void CSPGraphContainerWnd::ApplyProportions()
{
    const std::vector<QWidget*> wanted = WantedPanes();
    bool match = static_cast<int>(wanted.size()) == GetPaneCount();
    for (int i = 0; match && i < GetPaneCount(); ++i)
        match = wanted[static_cast<std::size_t>(i)] && wanted[static_cast<std::size_t>(i)] == GetPane(i);
    // Comparing the outer panes is not enough: a pair whose graphs were swapped or replaced still
    // shows the same nested splitter, so its two panes are checked as well.
    for (int j = 0; match && j < m_nCells; ++j) {
        const SLayoutCell& c = m_cells[static_cast<std::size_t>(j)];
        if (const CSimpleSplitter* s = m_splitters[static_cast<std::size_t>(j)]; s && HoldsBoth(c))
            match = s->GetPane(0) == AsGraph(c.m_pLeft) && s->GetPane(1) == AsGraph(c.m_pRight);
    }
    if (!match)
        RebuildPanes();
    else
        SetWeights();
}

void CSPGraphContainerWnd::SetWeights()
{
    std::vector<int> weights;
    bool valid = true;
    bool first = true;
    for (int j = 0; j < m_nCells; ++j) {
        const SLayoutCell& c = m_cells[static_cast<std::size_t>(j)];
        if (!InUse(c))
            continue;
        // The edge subtracted is that of the cell directly before, used or not. With edges 0.25,
        // 0.5 and 1.0 and the middle cell unused, the weights are 25 and 50, and SetProportions
        // divides the full length between them as 1 to 2.
        const double height = first ? c.m_dEnd : c.m_dEnd - m_cells[static_cast<std::size_t>(j) - 1].m_dEnd;
        first = false;
        int weight = 0;
        // ToWeight stands first so that it still runs after a failure; a refused value leaves a 0
        // in the list, which keeps one entry per pane.
        valid = ToWeight(100.0 * height, weight) && valid;
        weights.push_back(weight);
    }
    Apply(*this, weights, valid);
    for (int j = 0; j < m_nCells; ++j) {
        const SLayoutCell& c = m_cells[static_cast<std::size_t>(j)];
        CSimpleSplitter* splitter = m_splitters[static_cast<std::size_t>(j)];
        if (c.m_nKind == LAYOUTCELL_SINGLE || !splitter)
            continue;
        // Both parts are truncated: a split of 0.375 gives 37 and 62, and SetProportions works
        // with their sum of 99.
        std::vector<int> split(2, 0);
        const bool splitValid
            = ToWeight(c.m_dSplit * 100.0, split[0]) && ToWeight(100.0 - c.m_dSplit * 100.0, split[1]);
        Apply(*splitter, split, splitValid);
    }
}

// ---- graphs ---------------------------------------------------------------------------------

CSPGraph* CSPGraphContainerWnd::CreateGraph(
    SDisplayLayout& live, SDisplayLayout* edit, int cell, int place, int creationFlags, CSPDisplay* display)
{
    if (cell < 0 || cell >= live.m_nCells || cell >= kMaxLayoutCells || (place != 0 && place != 1))
        return nullptr;
    // Returns a reference, so the same lookup serves the test and the store; the kind is read from
    // the layout passed in.
    const auto slotOf = [cell, place](SDisplayLayout& layout) -> CGraphWindow*& {
        SLayoutCell& c = layout.m_cells[static_cast<std::size_t>(cell)];
        if (c.m_nKind == LAYOUTCELL_SINGLE)
            return c.m_pGraph;
        return place == 0 ? c.m_pLeft : c.m_pRight;
    };
    if (slotOf(live))
        return nullptr;
    const bool single = live.m_cells[static_cast<std::size_t>(cell)].m_nKind == LAYOUTCELL_SINGLE;
    wchar_t name[32];
    std::swprintf(name, 32, L"graph%d%d", cell, single ? 0 : place);
    auto graph = std::make_unique<CSPGraph>(creationFlags);
    graph->Create(name, RECT { 0, 0, 100, 100 }, this, 0);
    graph->SetDisplay(display);
    graph->show();
    slotOf(live) = graph.get();
    if (edit)
        slotOf(*edit) = graph.get();
    SetCells(live);
    RebuildPanes();
    // The container owns it as its Qt child (or a nested splitter's).
    return graph.release();
}

bool CSPGraphContainerWnd::DeleteGraph(SDisplayLayout& live, SDisplayLayout* edit, CSPGraph* graph)
{
    if (!graph)
        return false;
    bool held = false;
    // Every reference goes, so that no cell is left pointing at the deleted graph.
    const auto forget = [graph, &held](SDisplayLayout& layout) {
        for (SLayoutCell& c : layout.m_cells)
            for (CGraphWindow** slot : { &c.m_pGraph, &c.m_pLeft, &c.m_pRight })
                if (*slot && AsGraph(*slot) == graph) {
                    *slot = nullptr;
                    held = true;
                }
    };
    forget(live);
    // Tested between the two calls because forget sets the flag for the edit copy too; a graph
    // held only there is not deleted.
    if (!held)
        return false;
    if (edit)
        forget(*edit);
    // The panes are rebuilt while the graph still exists: if its pair loses its nested splitter,
    // the graph is first moved to the container, so the delete below remains the only one.
    SetCells(live);
    RebuildPanes();
    graph->SetDisplay(nullptr);
    delete graph;
    return true;
}

// ---- focus ----------------------------------------------------------------------------------

int CSPGraphContainerWnd::FindCell(const CSPGraph* graph) const
{
    if (!graph)
        return -1;
    for (int j = 0; j < m_nCells; ++j) {
        const SLayoutCell& c = m_cells[static_cast<std::size_t>(j)];
        for (CGraphWindow* held : { c.m_pGraph, c.m_pLeft, c.m_pRight })
            if (held && AsGraph(held) == graph)
                return j;
    }
    return -1;
}

CSPGraph* CSPGraphContainerWnd::FindNextGraph(int cell, bool fromRight) const
{
    if (m_nCells <= 0 || cell < 0 || cell >= m_nCells)
        return nullptr;
    // fromRight tells that the right half of a pair has been dealt with. From a single cell 0 with
    // cell 1 a pair, the search moves to cell 1 and tries its left graph; if that is empty, the
    // next step stays there and tries the right one. A lone graph is found again by wrapping
    // round.
    int j = cell;
    // Every cell is visited at most twice (left, then right) before the search is back.
    for (int step = 0; step <= 2 * m_nCells + 1; ++step) {
        const SLayoutCell* c = &m_cells[static_cast<std::size_t>(j)];
        bool stay = true;
        if (c->m_nKind == LAYOUTCELL_SINGLE || fromRight) {
            stay = false;
            j = (j + 1) % m_nCells;
            c = &m_cells[static_cast<std::size_t>(j)];
        }
        CGraphWindow* candidate = c->m_nKind == LAYOUTCELL_SINGLE ? c->m_pGraph
            : stay                                                ? c->m_pRight
                                                                  : c->m_pLeft;
        fromRight = stay;
        if (candidate)
            return AsGraph(candidate);
    }
    return nullptr;
}

CSPGraph* CSPGraphContainerWnd::FindPreviousGraph(int cell, bool fromRight) const
{
    if (m_nCells <= 0 || cell < 0 || cell >= m_nCells)
        return nullptr;
    int j = cell;
    for (int step = 0; step <= 2 * m_nCells + 1; ++step) {
        const SLayoutCell* c = &m_cells[static_cast<std::size_t>(j)];
        bool moved = false;
        if (c->m_nKind == LAYOUTCELL_SINGLE || !fromRight) {
            moved = true;
            // Adding m_nCells keeps the remainder non-negative: from cell 0 of 3 the result is 2.
            // A pair entered this way is tried right graph first, the reverse of FindNextGraph.
            j = (j - 1 + m_nCells) % m_nCells;
            c = &m_cells[static_cast<std::size_t>(j)];
        }
        CGraphWindow* candidate = c->m_nKind == LAYOUTCELL_SINGLE ? c->m_pGraph
            : moved                                               ? c->m_pRight
                                                                  : c->m_pLeft;
        fromRight = moved;
        if (candidate)
            return AsGraph(candidate);
    }
    return nullptr;
}

void CSPGraphContainerWnd::FocusNextGraph(const CSPGraph* graph)
{
    const int j = FindCell(graph);
    if (j < 0)
        return;
    const SLayoutCell& c = m_cells[static_cast<std::size_t>(j)];
    // In a single cell isLeft is normally false, which does not matter: FindNextGraph leaves such
    // a cell whatever the flag says.
    const bool isLeft = c.m_pLeft && AsGraph(c.m_pLeft) == graph;
    if (CSPGraph* next = FindNextGraph(j, !isLeft))
        next->ActivateFirstPane();
}

void CSPGraphContainerWnd::FocusPreviousGraph(const CSPGraph* graph)
{
    const int j = FindCell(graph);
    if (j < 0)
        return;
    const SLayoutCell& c = m_cells[static_cast<std::size_t>(j)];
    const bool isRight = c.m_pRight && AsGraph(c.m_pRight) == graph;
    if (CSPGraph* previous = FindPreviousGraph(j, isRight))
        previous->ActivateLastPane();
}

void CSPGraphContainerWnd::DeactivateOtherGraphs(const CSPGraph* graph)
{
    // A null or unknown graph matches no cell, so every graph held is then deactivated.
    for (int j = 0; j < m_nCells; ++j) {
        const SLayoutCell& c = m_cells[static_cast<std::size_t>(j)];
        for (CGraphWindow* held : { c.m_pGraph, c.m_pLeft, c.m_pRight })
            if (held && AsGraph(held) != graph)
                AsGraph(held)->DeactivatePanes();
    }
}

int CSPGraphContainerWnd::ActivateGraph(CSPGraph* graph)
{
    if (FindCell(graph) < 0)
        return 0;
    // Goes through the message handler, so the other graphs give up their active panes before this
    // one gets its own.
    HandleGraphMessage(UWM_DISPLAY_GRAPH_ACTIVATED, reinterpret_cast<std::intptr_t>(graph));
    graph->ActivateFirstPane();
    return 1;
}

CSPGraph* CSPGraphContainerWnd::GetActiveGraph() const
{
    for (int j = 0; j < m_nCells; ++j) {
        const SLayoutCell& c = m_cells[static_cast<std::size_t>(j)];
        for (CGraphWindow* held : { c.m_pGraph, c.m_pLeft, c.m_pRight })
            if (held && AsGraph(held)->GetActivePane() >= 0)
                return AsGraph(held);
    }
    return nullptr;
}

long CSPGraphContainerWnd::HandleGraphMessage(unsigned message, std::intptr_t lParam)
{
    // The graph is only compared with the cells' graphs, never used before it is found.
    const auto* graph = reinterpret_cast<const CSPGraph*>(lParam);
    // The result tells that the message was recognised; the focus messages answer 1 even when no
    // cell holds the graph.
    switch (message) {
    case UWM_DISPLAY_FOCUS_NEXT_GRAPH:
        FocusNextGraph(graph);
        return 1;
    case UWM_DISPLAY_FOCUS_PREVIOUS_GRAPH:
        FocusPreviousGraph(graph);
        return 1;
    case UWM_DISPLAY_GRAPH_ACTIVATED:
        DeactivateOtherGraphs(graph);
        return 1;
    default:
        return 0;
    }
}

} // namespace qor
