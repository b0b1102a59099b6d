/*
 * Keeps a display's graphs in nested box layouts, one entry per layout cell that holds a graph.
 * m_layout is this widget's own copy of the live layout: CreateGraph and DeleteGraph change the
 * caller's layout first, then copy it with SetCells and lay the widgets out again with Rebuild.
 * The searches for the active graph read the copy too, so a change to the live layout counts here
 * once SetCells has run.
 */
#include "zelgraph/display/GraphAreaPlaceholder.h"

#include <QBoxLayout>

#include "platform/WideFormat.h"
#include "runtime/display/DisplayServices.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

namespace {
CSPGraph* AsGraph(CGraphWindow* window)
{
    // Unchecked downcast; it relies on the slots holding CSPGraph objects, as CreateGraph puts
    // there.
    return static_cast<CSPGraph*>(window);
}
} // namespace

CGraphArea::CGraphArea(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("container"));
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(3);
}

void CGraphArea::SetCells(const SDisplayLayout& layout)
{
    m_layout = layout;
}

void CGraphArea::ApplyProportions()
{
    Rebuild();
}

void CGraphArea::Rebuild()
{
    // Deleting a layout item leaves its widget alone, so the graphs survive and can go into new
    // boxes. A row is itself the layout item, so its inner items are freed first and the row with
    // the last delete.
    while (QLayoutItem* item = m_box->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0))
                delete inner;
        }
        delete item;
    }
    for (int i = 0; i < m_layout.m_nCells; ++i) {
        const SLayoutCell& cell = m_layout.m_cells[static_cast<std::size_t>(i)];
        if (cell.m_nKind == LAYOUTCELL_SINGLE && cell.m_pGraph) {
            m_box->addWidget(AsGraph(cell.m_pGraph), 1);
        } else if (cell.m_nKind == LAYOUTCELL_PAIR && (cell.m_pLeft || cell.m_pRight)) {
            auto* row = new QHBoxLayout;
            row->setSpacing(3);
            for (CGraphWindow* g : { cell.m_pLeft, cell.m_pRight })
                if (g)
                    row->addWidget(AsGraph(g), 1);
            m_box->addLayout(row, 1);
        }
    }
}

CSPGraph* CGraphArea::CreateGraph(
    SDisplayLayout& live, SDisplayLayout* edit, int cell, int place, int creationFlags, CSPDisplay* display)
{
    if (cell < 0 || cell >= live.m_nCells || cell >= kMaxLayoutCells)
        return nullptr;
    SLayoutCell& c = live.m_cells[static_cast<std::size_t>(cell)];
    CGraphWindow** slot = nullptr;
    if (c.m_nKind == LAYOUTCELL_SINGLE) {
        slot = &c.m_pGraph;
        // A single cell ignores the caller's place, which also fixes the name: cell 2 gives
        // graph20, while the right graph of a pair in cell 2 is graph21.
        place = 0;
    } else if (place == 0) {
        slot = &c.m_pLeft;
    } else if (place == 1) {
        slot = &c.m_pRight;
    }
    // An occupied slot, or a place other than 0 and 1 in a pair, ends here before a graph is made.
    if (!slot || *slot)
        return nullptr;
    auto* graph = new CSPGraph(creationFlags);
    graph->Create(FormatW(L"graph%d%d", cell, place), RECT { 0, 0, 100, 100 }, this, 0);
    graph->setObjectName(QString::fromStdWString(FormatW(L"graph%d%d", cell, place)));
    graph->SetDisplay(display);
    *slot = graph;
    // Both layouts get the same pointer, so DeleteGraph has to clear it in both.
    if (edit) {
        SLayoutCell& e = edit->m_cells[static_cast<std::size_t>(cell)];
        (c.m_nKind == LAYOUTCELL_SINGLE ? e.m_pGraph : place == 0 ? e.m_pLeft : e.m_pRight) = graph;
    }
    SetCells(live);
    Rebuild();
    graph->show();
    return graph;
}

bool CGraphArea::DeleteGraph(SDisplayLayout& live, SDisplayLayout* edit, CSPGraph* graph)
{
    bool found = false;
    for (SDisplayLayout* layout : { &live, edit }) {
        if (!layout)
            continue;
        for (SLayoutCell& c : layout->m_cells)
            for (CGraphWindow** slot : { &c.m_pGraph, &c.m_pLeft, &c.m_pRight })
                if (*slot == graph) {
                    *slot = nullptr;
                    // A hit in the edit layout is cleared but does not count; the live layout
                    // decides whether the graph is deleted.
                    found = found || layout == &live;
                }
    }
    if (!found)
        return false;
    // The copy and the boxes let go of the graph before it is deleted.
    SetCells(live);
    Rebuild();
    graph->SetDisplay(nullptr);
    delete graph;
    return true;
}

CSPGraph* CGraphArea::GetActiveGraph() const
{
    for (int i = 0; i < m_layout.m_nCells; ++i) {
        const SLayoutCell& c = m_layout.m_cells[static_cast<std::size_t>(i)];
        for (CGraphWindow* g : { c.m_pGraph, c.m_pLeft, c.m_pRight })
            if (g && AsGraph(g)->GetActivePane() >= 0)
                return AsGraph(g);
    }
    return nullptr;
}

int CGraphArea::ActivateGraph(CSPGraph* graph)
{
    bool held = false;
    for (int i = 0; i < m_layout.m_nCells; ++i) {
        const SLayoutCell& c = m_layout.m_cells[static_cast<std::size_t>(i)];
        for (CGraphWindow* g : { c.m_pGraph, c.m_pLeft, c.m_pRight }) {
            if (!g)
                continue;
            if (g == graph)
                held = true;
            else
                AsGraph(g)->DeactivatePanes();
        }
    }
    if (!held)
        return 0;
    // Reached only if the graph stands in m_layout, so a null or foreign pointer is not
    // dereferenced.
    graph->ActivateFirstPane();
    return 1;
}

long CGraphArea::HandleGraphMessage(unsigned message, std::intptr_t lParam)
{
    // The sender is merely compared, not dereferenced.
    auto* sender = reinterpret_cast<CSPGraph*>(lParam);
    if (message == UWM_DISPLAY_GRAPH_ACTIVATED) {
        for (SLayoutCell& c : m_layout.m_cells)
            for (CGraphWindow* g : { c.m_pGraph, c.m_pLeft, c.m_pRight })
                if (g && AsGraph(g) != sender)
                    AsGraph(g)->DeactivatePanes();
        return 1;
    }
    return 0;
}

} // namespace qor
