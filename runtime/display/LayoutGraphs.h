// The graphs of a layout in their order: by cell from the top, the left graph of a pair before
// the right one, empty places skipped. Any thread (on the caller's copy of the layout).
#pragma once

#include "runtime/display/DisplayLayout.h"

namespace qor {

// Where a graph stands in a layout.
struct SLayoutGraph {
    CGraphWindow* graph = nullptr;
    int cell = -1;
    // 0 for a single cell and the left graph of a pair, 1 for the right graph.
    int place = 0;
};

int CountLayoutGraphs(const SDisplayLayout& layout);

// The n-th graph (from 0); a null graph when there are fewer.
SLayoutGraph GetLayoutGraph(const SDisplayLayout& layout, int n);

// The position of graph in that order; -1 when the layout does not hold it.
int FindLayoutGraphIndex(const SDisplayLayout& layout, const CGraphWindow* graph);

} // namespace qor
