// The graph area of a display until the graph container takes its place: the graphs of the
// layout's cells stacked from top to bottom, a pair side by side, in plain box layouts.
#pragma once

#include <QWidget>

#include "runtime/display/DisplayLayout.h"

class QBoxLayout;

namespace qor {

class CSPDisplay;
class CSPGraph;

class CGraphArea : public QWidget {
public:
    explicit CGraphArea(QWidget* parent = nullptr);

    void SetCells(const SDisplayLayout& layout);
    void ApplyProportions();
    CSPGraph* CreateGraph(SDisplayLayout& live, SDisplayLayout* edit, int cell, int place, int creationFlags,
        CSPDisplay* display);
    bool DeleteGraph(SDisplayLayout& live, SDisplayLayout* edit, CSPGraph* graph);
    CSPGraph* GetActiveGraph() const;
    int ActivateGraph(CSPGraph* graph);
    long HandleGraphMessage(unsigned message, std::intptr_t lParam);

private:
    void Rebuild();

    SDisplayLayout m_layout;
    QBoxLayout* m_box = nullptr;
};

} // namespace qor
