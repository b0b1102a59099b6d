// CSPGraphContainerWnd: the graph area of a display window. Its panes are the cells of the
// display's layout stacked from top to bottom: a cell's graph, or for a pair of graphs side
// by side a nested splitter holding the two. It keeps a copy of the layout's cells, creates
// and deletes the graphs of the cells, and moves the keyboard focus from graph to graph.
//
// The display frame (a QMainWindow) makes it its central widget and calls, on the GUI thread:
//   - SetCells + ApplyProportions when a layout is committed or the dialog is arranged;
//   - CreateGraph / DeleteGraph for the requests of those names (the new graph is the
//     request's result);
//   - HandleGraphMessage from its SendDisplayMessage, for the focus and activation messages
//     its graphs send (UWM_DISPLAY_FOCUS_NEXT_GRAPH, UWM_DISPLAY_FOCUS_PREVIOUS_GRAPH,
//     UWM_DISPLAY_GRAPH_ACTIVATED);
//   - GetActiveGraph / ActivateGraph for the active-graph requests and its focus rules.
// Graphs and nested splitters are Qt children of the container: deleting the container
// deletes them. Object names: "container", graphs "graph<cell><place>".
#pragma once

#include <array>
#include <cstdint>

#include "runtime/display/DisplayLayout.h"
#include "zelgraph/display/SimpleSplitter.h"

namespace qor {

class CSPDisplay;
class CSPGraph;

class CSPGraphContainerWnd : public CSimpleSplitter {
public:
    explicit CSPGraphContainerWnd(QWidget* parent = nullptr);
    ~CSPGraphContainerWnd() override;

    // A copy of the layout's cell count and cells; the panes follow with RebuildPanes or
    // ApplyProportions.
    void SetCells(const SDisplayLayout& layout);
    int GetCellCount() const { return m_nCells; }
    const SLayoutCell& GetCell(int cell) const { return m_cells[static_cast<std::size_t>(cell)]; }
    // One pane per cell in use (a graph, or a pair with at least one graph), a nested
    // splitter for a pair with both graphs; then the proportions. True.
    bool RebuildPanes();
    // Shares from the cells: each cell in use weighs 100 × its height (its lower edge less
    // the edge of the cell before it; the first cell in use its own edge), each pair splits
    // by its split. Weights that are not numbers or add up to 0 or less give equal shares.
    // Panes that no longer match the cells are rebuilt first.
    void ApplyProportions();
    // The nested splitter of a pair cell, or null.
    CSimpleSplitter* GetPairSplitter(int cell) const;

    // Creates the graph of a cell: for a single cell the cell's graph, for a pair place 0 the
    // left and place 1 the right graph, named "graph<cell><place>" (place 0 for a single
    // cell) with the creation flags, shown in the container and attached to the display. It
    // is stored in the live layout and, when given, in the pending edit copy. Null, with
    // nothing changed, for a cell at or above the layout's count, a place other than 0 or 1,
    // or a place already taken.
    CSPGraph* CreateGraph(SDisplayLayout& live, SDisplayLayout* edit, int cell, int place, int creationFlags,
        CSPDisplay* display);
    // Removes the graph from the cells of the live layout and of the edit copy (when given),
    // lays the panes out again and deletes the graph. False, with nothing deleted, when no
    // cell of the live layout holds it.
    bool DeleteGraph(SDisplayLayout& live, SDisplayLayout* edit, CSPGraph* graph);

    // Focus order: graphs by cell, within a pair left before right, wrapping around. The
    // next (previous) graph after the given one gets its first (last) pane activated;
    // nothing when no cell holds the graph.
    void FocusNextGraph(const CSPGraph* graph);
    void FocusPreviousGraph(const CSPGraph* graph);
    // Every graph of the cells but the given one loses its active pane.
    void DeactivateOtherGraphs(const CSPGraph* graph);
    // The graph's first pane becomes active and the other graphs' panes inactive; 1 when a
    // cell holds the graph, else 0.
    int ActivateGraph(CSPGraph* graph);
    // The first graph in cell order with an active pane, or null.
    CSPGraph* GetActiveGraph() const;
    // The next (previous) graph from a cell in focus order; fromRight says the search starts
    // at the right graph of a pair (for the previous graph: the right graph is the current
    // one). Null when the cells hold no graph.
    CSPGraph* FindNextGraph(int cell, bool fromRight) const;
    CSPGraph* FindPreviousGraph(int cell, bool fromRight) const;
    // The messages a graph sends its display, lParam the graph: 1 when handled.
    long HandleGraphMessage(unsigned message, std::intptr_t lParam);

private:
    // The first cell holding the graph, −1 when none.
    int FindCell(const CSPGraph* graph) const;
    // The windows the panes should show for the current cells, in order.
    std::vector<QWidget*> WantedPanes() const;
    // Deletes a cell's nested splitter; its graphs stay, hidden, as children of the container.
    void ReleasePairSplitter(int cell);
    void SetWeights();

    int m_nCells = 0;
    std::array<SLayoutCell, kMaxLayoutCells> m_cells {};
    int m_nReserved = 0;
    // Nested splitters by cell (Qt children of the container).
    std::array<CSimpleSplitter*, kMaxLayoutCells> m_splitters {};
};

} // namespace qor
