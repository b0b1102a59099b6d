// The layout record of a display: up to 20 cells stacked from the top of the graph container
// to its bottom, each holding one graph or a pair of graphs side by side, plus the display's
// full-screen, top-most and dialog-alignment settings. One live record per display and at
// most one editable copy; the copy is a plain value copy.
#pragma once

#include <array>

namespace qor {

class CGraphWindow;

inline constexpr int kMaxLayoutCells = 20;

// Cell kinds.
inline constexpr int LAYOUTCELL_SINGLE = 0;
inline constexpr int LAYOUTCELL_PAIR = 1;

// Where the dialog pane docks in a display with graphs (any other value: bottom).
inline constexpr int DIALOGALIGN_TOP = 0;
inline constexpr int DIALOGALIGN_BOTTOM = 16;
inline constexpr int DIALOGALIGN_LEFT = 32;
inline constexpr int DIALOGALIGN_RIGHT = 64;

struct SLayoutCell {
    // Lower edge of the cell as a fraction (0 to 1) of the container's height.
    double m_dEnd = 0;
    // LAYOUTCELL_SINGLE or LAYOUTCELL_PAIR.
    unsigned char m_nKind = LAYOUTCELL_SINGLE;
    // The graph of a single cell.
    CGraphWindow* m_pGraph = nullptr;
    // Share of a pair's width given to the left graph (0 to 1).
    double m_dSplit = 0;
    CGraphWindow* m_pLeft = nullptr;
    CGraphWindow* m_pRight = nullptr;
};

struct SDisplayLayout {
    // Cells in use, 0 to kMaxLayoutCells.
    int m_nCells = 0;
    std::array<SLayoutCell, kMaxLayoutCells> m_cells {};
    // Set to 5 by the display and handed on to the container, which does not use it.
    int m_nReserved = 0;
    unsigned char m_bFullScreen = 0;
    int m_nDialogAlign = DIALOGALIGN_BOTTOM;
    unsigned char m_bTopMost = 0;
};

// The graph of a single cell (any place), the left (place 0) or right (place 1) graph of a
// pair; null for a cell at or above the count, another kind or another place.
inline CGraphWindow* GetLayoutCellGraph(const SDisplayLayout& layout, int cell, int place)
{
    if (cell < 0 || cell >= layout.m_nCells || cell >= kMaxLayoutCells)
        return nullptr;
    const SLayoutCell& c = layout.m_cells[static_cast<std::size_t>(cell)];
    if (c.m_nKind == LAYOUTCELL_SINGLE)
        return c.m_pGraph;
    if (c.m_nKind == LAYOUTCELL_PAIR)
        return place == 0 ? c.m_pLeft : place == 1 ? c.m_pRight : nullptr;
    return nullptr;
}

} // namespace qor
