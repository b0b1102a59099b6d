// A spectrogram's transfers. When its spectrum input begins one, the function starts streaming
// with one line per pixel along its pane's time axis; the pane hides its grids and repaints at
// once straight into the window, and draws the streaming lines the same way without erasing.
// When the input ends it, the function is complete, the grids come back as the settings show
// them, and the pane redraws through its off-screen image (straight for a real-time one).
#include "zelgraph/data/SpecDataSet.h"
#include "zelgraph/functions/Spectrogram.h"
#include "zelgraph/objects/Scale.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

CSpectrogram* CSPGraph::SpectrogramFedBy(
    CSPIn* input, CDataSet& dataSet, const SSPFunctionParams& params) const
{
    auto* spec = dynamic_cast<CSpecDataSet*>(&dataSet);
    if (params.GetTypeId() != kFunctionSpectrogram || !spec || !spec->IsSpectrumInput(input))
        return nullptr;
    return dynamic_cast<CSpectrogram*>(FindFunction(dataSet.GetName()));
}

void CSPGraph::OnSpectrogramTransfer(
    CSpectrogram& spectrogram, const CSpecDataSet& spectra, const SSPFunctionParams& params, bool begin)
{
    const auto& record = static_cast<const SSPSpectrogramParams&>(params);
    const int index = record.pane - 1;
    CGOCursorWnd* pane = index >= 0 && index < kMaxPanes && PaneInUse(index)
        ? m_plotAreas[static_cast<std::size_t>(index)].get()
        : nullptr;
    if (begin) {
        // One line per pixel along the pane's time axis.
        int extent = spectra.GetLineCapacity();
        if (pane) {
            for (auto& grids : m_grids)
                grids[static_cast<std::size_t>(index)]->SetVisible(0);
            const RECT client = pane->GetClientRect();
            const int angle = spectrogram.GetOrientation();
            extent = angle == 90 || angle == 270 ? client.bottom - client.top : client.right - client.left;
        }
        spectrogram.BeginTransfer(record, extent);
        if (pane) {
            pane->SetRedrawMode(kRedrawStraight);
            pane->repaint();
            pane->SetRedrawMode(kRedrawStreaming);
        }
        return;
    }
    spectrogram.EndTransfer(record);
    if (!pane)
        return;
    for (auto& grids : m_grids) {
        CGrid& grid = *grids[static_cast<std::size_t>(index)];
        grid.SetVisible(IsGridShown(grid) ? 1 : 0);
    }
    pane->SetRedrawMode(record.realTime ? kRedrawStreaming : kRedrawBuffered);
    pane->InvalidateWindow(true);
}

} // namespace qor
