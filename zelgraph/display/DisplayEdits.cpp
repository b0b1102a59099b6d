// The display's layout and appearance records with their edit copies, the graphs of its
// cells, and the focus between dialog and graphs.
#include <QApplication>

#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/display/ArrangeDialog.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/display/SPGraphContainerWnd.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

namespace {

// The cast is unchecked, since cells store the base type: every graph put into a layout cell must
// be a CSPGraph.
CSPGraph* AsGraph(CGraphWindow* window)
{
    return static_cast<CSPGraph*>(window);
}

// Every graph of the cells in use, in cell order, the left graph of a pair first.
std::vector<CSPGraph*> GraphsOf(const SDisplayLayout& layout)
{
    std::vector<CSPGraph*> graphs;
    // The second bound keeps the index inside the cell limit even if m_nCells is larger.
    for (int i = 0; i < layout.m_nCells && i < kMaxLayoutCells; ++i) {
        const SLayoutCell& cell = layout.m_cells[static_cast<std::size_t>(i)];
        // The three pointers are tested whatever the cell's kind, so a cell holding only a left
        // and a right graph adds two entries and an empty cell adds none.
        for (CGraphWindow* graph : { cell.m_pGraph, cell.m_pLeft, cell.m_pRight })
            if (graph)
                graphs.push_back(AsGraph(graph));
    }
    return graphs;
}

} // namespace

// ---- edit copies ----------------------------------------------------------------------------

SDisplayLayout* CSPDisplayFrame::BeginLayoutEdit()
{
    // A second call before the commit returns the same copy with the changes made so far. The
    // pointer is valid until EndLayoutEdit(true) destroys the copy.
    if (!m_pLayoutEdit)
        m_pLayoutEdit = std::make_unique<SDisplayLayout>(*m_pLayout);
    return m_pLayoutEdit.get();
}

void CSPDisplayFrame::EndLayoutEdit(bool commit)
{
    // Without commit the copy stays, changes and all, for the next edit.
    if (!commit || !m_pLayoutEdit)
        return;
    *m_pLayout = *m_pLayoutEdit;
    // Dropped before the layout is applied, so an edit begun from here on starts from the
    // committed record.
    m_pLayoutEdit.reset();
    ApplyLayout();
    RefreshSnapshot();
}

SDisplaySettings* CSPDisplayFrame::BeginSettingsEdit()
{
    if (!m_pSettingsEdit)
        m_pSettingsEdit = std::make_unique<SDisplaySettings>(*m_pSettings);
    return m_pSettingsEdit.get();
}

void CSPDisplayFrame::EndSettingsEdit(bool commit)
{
    if (!commit || !m_pSettingsEdit)
        return;
    *m_pSettings = *m_pSettingsEdit;
    m_pSettingsEdit.reset();
    // Walks the live layout, so a graph entered only in an open layout edit is not reached.
    for (CSPGraph* graph : GraphsOf(*m_pLayout))
        ApplySettingsToGraph(*graph);
}

void CSPDisplayFrame::ApplyLayout()
{
    // Decided before the window changes below, so that the choice rests on the focus as it was
    // when the layout was committed. With 3 cells and a shown dialog that does not have the focus,
    // the graphs get it.
    const bool toDialog
        = IsDialogOnly() || m_pLayout->m_nCells == 0 || (m_bDialogFocused && m_pDialog && m_bDialogShown);
    // The layout's full screen wish counts only for a normal frame; for other kinds this call
    // turns full screen off.
    SetFullScreen(m_pLayout->m_bFullScreen && GetFrameKind() == DISPLAYFRAME_NORMAL);
    ApplyTopMost(m_pLayout->m_bTopMost != 0);
    if (HasGraphCells()) {
        ArrangeDialog(false);
    } else if (m_pContainer) {
        m_pContainer->hide();
    }
    if (toDialog)
        FocusDialog();
    else
        FocusGraphs();
}

void CSPDisplayFrame::ArrangeDialog(bool resizeOnly)
{
    SDialogArrangement arrangement;
    arrangement.frame = this;
    arrangement.container = m_pContainer;
    arrangement.hasGraphs = HasGraphCells();
    // Null until the window has been created, in which case only the container is arranged.
    arrangement.dialog = m_pDialog ? m_pDialog->GetWindow() : nullptr;
    arrangement.dialogShown = m_bDialogShown;
    arrangement.dialogStyle = m_nDialogStyle;
    arrangement.dialogSize = m_rcDialog.size();
    arrangement.layout = m_pLayout.get();
    // The qor:: is needed, as the plain name would find this member function. The returned dock
    // must be kept: it is made on first need, and passing null again would make a second one.
    m_pDialogPane = qor::ArrangeDialog(arrangement, m_pDialogPane, resizeOnly);
}

void CSPDisplayFrame::ApplySettingsToGraph(CSPGraph& graph)
{
    // The edit a script has open takes the display's fields too, so that neither the script's
    // pending edits are lost nor the copy it holds goes away under it.
    SSPGraphSettings* edit = graph.GetEditableSettings();
    if (!edit)
        return;
    const SDisplaySettings& s = *m_pSettings;
    SSPGraphSettings& g = *edit;
    // Each display field into the graph field of the same role (the display's record keeps the
    // groups of the graph's record in the same order); the commit finds what changed.
    g.frameBackground = s.m_crBack1;
    g.plotBackground = s.m_crBack2;
    g.marginTopBottom = s.m_nAxisOption1;
    g.marginLeftRight = s.m_nAxisOption2;
    g.titleShown = s.m_bTitle;
    g.titleFont = s.m_lfTitle;
    g.titleColor = s.m_crTitle;
    g.legendShown = s.m_bLegend;
    g.legendFont = s.m_lfLegend;
    g.legendColor = s.m_crLegend;
    // The suffixes do not follow the targets: the fields ending in 2 go to the title positions and
    // the axis title, those ending in 1 to the labels. Pair by role, not by number.
    g.titlePositions[0] = s.m_nLabelPosX2;
    g.titlePositions[1] = s.m_nLabelPosY2;
    g.titlePositions[2] = s.m_nReserved2;
    g.axisTitleFont = s.m_lfScale2;
    g.axisTitleColor = s.m_crScale2;
    g.labelPositions[0] = s.m_nLabelPosX1;
    g.labelPositions[1] = s.m_nLabelPosY1;
    g.labelPositions[2] = s.m_nReserved1;
    g.unitShown[0] = s.m_bScaleOn1;
    g.unitShown[1] = s.m_bScaleOn2;
    // Copied like its neighbours despite the name, so a value stored there does reach the graph.
    g.unitShown[2] = s.m_nReserved3;
    g.labelFont = s.m_lfScale1;
    g.labelColor = s.m_crScale1;
    g.scalePositions[0] = s.m_nFramePosX;
    g.scalePositions[1] = s.m_nFramePosY;
    g.scalePositions[2] = s.m_nReserved4;
    g.minorDivisions[0] = s.m_nFrameWidth1;
    g.minorDivisions[1] = s.m_nFrameWidth2;
    g.minorDivisions[2] = s.m_nFrameValue;
    g.majorTickLength = s.m_nFrameOption1;
    g.minorTickLength = s.m_nFrameOption2;
    g.scalePen = s.m_penFrame;
    g.scalePrintColor = static_cast<int>(s.m_crFramePrint);
    g.labelWidthGroup = s.m_nAxisGrid;
    g.gridMask = s.m_nGridLines;
    g.gridPen = s.m_penGrid;
    g.gridPrintColor = static_cast<int>(s.m_crGridPrint);
    g.segmentsShown = s.m_bMarkers1;
    g.segmentOption = s.m_bMarkers2;
    g.segmentFont = s.m_lfMarker1;
    g.segmentColor = s.m_crMarker1;
    g.markersShown = s.m_bMarkers3;
    g.markerFont = s.m_lfMarker2;
    g.markerColor = s.m_crMarker2;
    g.paneFont = s.m_lfMarker3;
    // Three pairs are laid out flat: element k of m_crMarkerN goes to index (N - 3) * 2 + k, so
    // m_crMarker4[1] lands at 2 + 1 = 3.
    g.extraColors[0] = s.m_crMarker3[0];
    g.extraColors[1] = s.m_crMarker3[1];
    g.extraColors[2] = s.m_crMarker4[0];
    g.extraColors[3] = s.m_crMarker4[1];
    g.extraColors[4] = s.m_crMarker5[0];
    g.extraColors[5] = s.m_crMarker5[1];
    // Without this commit the fields set above would stay in the edit copy.
    graph.EndSettings(true);
}

// ---- graphs of the cells --------------------------------------------------------------------

CSPGraph* CSPDisplayFrame::CreateGraph(int cell, int place, int creationFlags)
{
    if (!m_pContainer)
        return nullptr;
    // The open layout edit, null when there is none, is passed along with the live layout. A later
    // commit overwrites the whole live record, so a graph known only to the live one would drop
    // out of its cell.
    CSPGraph* graph
        = m_pContainer->CreateGraph(*m_pLayout, m_pLayoutEdit.get(), cell, place, creationFlags, this);
    if (graph) {
        // The frame's eventFilter sees the graph's events before the graph does.
        graph->installEventFilter(this);
        RefreshSnapshot();
    }
    return graph;
}

void CSPDisplayFrame::DeleteGraph(CSPGraph* graph)
{
    // The open edit is passed here too, since a pointer to the deleted graph left in it would
    // return to the live layout with the next commit.
    if (m_pContainer && m_pContainer->DeleteGraph(*m_pLayout, m_pLayoutEdit.get(), graph))
        RefreshSnapshot();
}

CSPGraph* CSPDisplayFrame::GetActiveGraph() const
{
    return m_pContainer ? m_pContainer->GetActiveGraph() : nullptr;
}

void CSPDisplayFrame::ActivateGraph(CSPGraph* graph)
{
    if (m_pContainer)
        m_pContainer->ActivateGraph(graph);
}

void CSPDisplayFrame::NotifyModifierKey(int key, LPARAM state)
{
    // Goes to every graph in the cells, not just the active one.
    for (CSPGraph* graph : GraphsOf(*m_pLayout))
        graph->OnModifierKey(key, state);
}

// ---- focus ----------------------------------------------------------------------------------

void CSPDisplayFrame::SetLastFocus(QWidget* widget)
{
    m_lastFocus = widget;
}

QWidget* CSPDisplayFrame::FocusDialog()
{
    // Read before the focus moves, so that the caller gets the widget recorded before this call.
    QWidget* previous = m_lastFocus;
    // Without a dialog window the focus stays where it is.
    m_bDialogFocused = m_pDialog != nullptr;
    // The flag above is set even if the dialog is hidden or has no window, so m_bDialogFocused
    // alone does not prove a visible dialog; ApplyLayout checks m_bDialogShown as well.
    if (m_pDialog && m_pDialog->HasWindow() && m_bDialogShown)
        m_pDialog->SetFocusItem(0);
    return previous;
}

QWidget* CSPDisplayFrame::FocusGraphs()
{
    QWidget* previous = m_lastFocus;
    if (!HasGraphCells())
        return previous;
    if (CSPGraph* active = GetActiveGraph()) {
        // The pane that is already active is set again, so the graph keeps its choice of pane.
        active->SetActivePane(active->GetActivePane());
    } else {
        const SLayoutCell& first = m_pLayout->m_cells[0];
        // With no active graph the first cell decides: its single graph, or the left one for any
        // other kind. If that pointer is null no pane is activated, yet the dialog still loses its
        // focus flag below.
        CGraphWindow* graph = first.m_nKind == LAYOUTCELL_SINGLE ? first.m_pGraph : first.m_pLeft;
        if (graph)
            AsGraph(graph)->ActivateFirstPane();
    }
    m_bDialogFocused = false;
    return previous;
}

void CSPDisplayFrame::ToggleFocus()
{
    if (!HasGraphCells())
        return;
    // The flag decides, not Qt's focus widget, so it has to be kept right by both focus functions.
    // Showing or hiding the dialog's window does not set it by itself.
    if (m_bDialogFocused)
        FocusGraphs();
    else
        FocusDialog();
}

} // namespace qor
