// A waterfall's transfers. When its spectrum input begins one, the stack starts again: the
// function forgets its image and spectra, the data set its lines, and a shown waterfall takes
// its record's time span and line count and the graph's skew and height fraction before its
// pane is repainted. When the input ends it, the image is made again for the graph's shape.
// Either way the pane then draws straight into the window without erasing.
#include "runtime/display/settings/GraphSettings.h"
#include "zelgraph/data/SpecDataSet.h"
#include "zelgraph/functions/Waterfall.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

void CSPGraph::OnWaterfallTransfer(
    CSPIn* input, CDataSet& dataSet, const SSPFunctionParams& params, bool begin)
{
    auto* spectra = dynamic_cast<CSpecDataSet*>(&dataSet);
    auto* waterfall = dynamic_cast<C3DSpectrogram*>(FindFunction(dataSet.GetName()));
    if (!spectra || !waterfall || !spectra->IsSpectrumInput(input) || !m_settings)
        return;
    const auto& record = static_cast<const SSPWaterfallParams&>(params);
    const int index = record.pane - 1;
    CGOCursorWnd* pane = index >= 0 && index < kMaxPanes && PaneInUse(index)
        ? m_plotAreas[static_cast<std::size_t>(index)].get()
        : nullptr;
    if (begin) {
        waterfall->Reset();
        spectra->ResetLines();
        if (record.pane >= 1) {
            spectra->SetTimeSpan(record.dataSetSize);
            // A record that never got a line count keeps the data set's.
            if (record.option >= 1)
                spectra->SetLineCapacity(record.option);
            waterfall->ApplyGraphSettings(*m_settings);
        }
        waterfall->SetVisible(1);
    } else {
        waterfall->CSpecFunction::Reset();
        waterfall->ApplyGraphSettings(*m_settings);
    }
    if (!pane)
        return;
    Layout(1);
    // The waterfall covers its whole rectangle, so its pane draws it straight without erasing
    // from now on; the first paint of a run erases what the last run left.
    if (begin) {
        pane->SetRedrawMode(kRedrawStraight);
        pane->repaint();
    }
    pane->SetRedrawMode(kRedrawStreaming);
    if (!begin)
        pane->repaint();
}

} // namespace qor
