/*
 * Answers three questions about the graphs of a layout, how many, which is the n-th and where one
 * stands, through one shared walk, so all three agree on the order. In an unchanged layout the
 * index from FindLayoutGraphIndex therefore leads GetLayoutGraph back to the same graph. Nothing
 * is kept between calls.
 */
#include "runtime/display/LayoutGraphs.h"

#include <algorithm>

namespace qor {

namespace {

// Calls visit(graph, cell, place) for each graph in order until it answers true; answers
// whether it did.
template <class F> bool VisitLayoutGraphs(const SDisplayLayout& layout, F&& visit)
{
    // A count outside 0 to kMaxLayoutCells is clamped, so the walk never goes past that many
    // cells.
    const int cells = std::clamp(layout.m_nCells, 0, kMaxLayoutCells);
    for (int cell = 0; cell < cells; ++cell) {
        const SLayoutCell& c = layout.m_cells[static_cast<std::size_t>(cell)];
        if (c.m_nKind == LAYOUTCELL_PAIR) {
            if (c.m_pLeft && visit(c.m_pLeft, cell, 0))
                return true;
            if (c.m_pRight && visit(c.m_pRight, cell, 1))
                return true;
        } else if (c.m_nKind == LAYOUTCELL_SINGLE && c.m_pGraph && visit(c.m_pGraph, cell, 0)) {
            return true;
        }
    }
    return false;
}

} // namespace

int CountLayoutGraphs(const SDisplayLayout& layout)
{
    int count = 0;
    VisitLayoutGraphs(layout, [&](CGraphWindow*, int, int) {
        ++count;
        return false;
    });
    return count;
}

SLayoutGraph GetLayoutGraph(const SDisplayLayout& layout, int n)
{
    SLayoutGraph found;
    if (n < 0)
        return found;
    int index = 0;
    VisitLayoutGraphs(layout, [&](CGraphWindow* graph, int cell, int place) {
        // Compares before it counts: for n = 1 the first graph sees 0 and is passed over, the
        // second matches.
        if (index++ != n)
            return false;
        found = { graph, cell, place };
        return true;
    });
    return found;
}

int FindLayoutGraphIndex(const SDisplayLayout& layout, const CGraphWindow* graph)
{
    if (!graph)
        return -1;
    int index = 0;
    const bool found = VisitLayoutGraphs(layout, [&](CGraphWindow* candidate, int, int) {
        if (candidate == graph)
            return true;
        ++index;
        return false;
    });
    return found ? index : -1;
}

} // namespace qor
