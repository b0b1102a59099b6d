// Cursor operations of a graph across its panes.
#include "zelgraph/window/SPGraph.h"

namespace qor {

void CSPGraph::StepFunction(CGOCursorWnd* plotArea, int step)
{
    if (!m_settings || !plotArea)
        return;
    int pane = -1;
    for (int i = 0; i < kMaxPanes; ++i)
        if (m_plotAreas[i].get() == plotArea)
            pane = i;
    if (pane < 0)
        return;
    CCursorPair* pair = plotArea->GetCursorPair();
    if (!pair)
        return;
    // The indexed data sets whose record shows them in this pane; a record's pane field is
    // the 1-based pane number.
    const auto& records = m_settings->functionParams;
    std::vector<CDataSet*> shown;
    for (std::size_t k = 0; k < m_dataSets.size() && k < records.size(); ++k)
        if (m_dataSets[k]->IsIndexed() && records[k]->pane == pane + 1)
            shown.push_back(m_dataSets[k].get());
    if (shown.empty())
        return;
    const int count = static_cast<int>(shown.size());
    int current = -1;
    for (int k = 0; k < count; ++k)
        if (shown[static_cast<std::size_t>(k)] == m_boundDataSets[static_cast<std::size_t>(pane)])
            current = k;
    // Unbound cursors go to the first (next) or the last (previous) data set.
    const int next = current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
    CDataSet* target = shown[static_cast<std::size_t>(next)];
    pair->Bind(*target);
    m_boundDataSets[static_cast<std::size_t>(pane)] = target;
    plotArea->InvalidateWindow(false);
}

} // namespace qor
