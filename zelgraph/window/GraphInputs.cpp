// The input path of a graph: a producer's transfer begins, its values arrive and are appended
// to the data sets the input feeds, the transfer ends with the functions drawn and
// DATASETLOADED reported to the script; a value written with no transfer around it (a VALUE
// item's) drawn at once; and the synchronised mode of an output switched on the graph's
// thread. The inputs' notifications come through the graph's input queue, in the
// order the producers gave them; the graph drains it at its own pace.
#include <algorithm>
#include <chrono>

#include "base/shell/ShellMessages.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "zelgraph/data/SpecDataSet.h"
#include "zelgraph/functions/Spectrogram.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {

namespace {
constexpr unsigned kDataSetLoaded = UWM_GRAPH_DATA_DRAWN;
// How long one drain may keep the graph's thread from its repaints and other messages.
constexpr std::chrono::milliseconds kDrainSlice { 16 };

// Functions that repaint only the band of their values (scatter clouds as x/y curves do).
bool IsPointFunction(int type)
{
    return type == kFunctionXY || type == kFunctionParam || type == kFunctionScatter;
}
} // namespace

bool CSPGraph::OnInputMessage(CWindowMessageEvent& event)
{
    const Message& m = event.message;
    switch (m.message) {
    case UWM_GRAPH_INPUTS_QUEUED:
        DrainInputQueue();
        return true;
    case UWM_INPUT_TRANSFER:
    case UWM_INPUT_DATA: {
        auto* input = reinterpret_cast<CSPIn*>(m.wParam);
        // Notifications queued by an input that has gone since are dropped.
        if (IsOwnInput(input)) {
            if (m.message == UWM_INPUT_TRANSFER)
                OnInputTransfer(input, m.lParam != 0);
            else
                OnInputData(input, m.wParam, m.lParam);
        }
        return true;
    }
    case UWM_INPUT_ACTIVATE:
        event.result = OnInputActivate(m.wParam != 0, reinterpret_cast<CSPOut*>(m.lParam)) ? 1 : 0;
        return true;
    case UWM_GRAPH_DATA_DRAWN:
        if (const std::wstring* name = m.PayloadAs<std::wstring>())
            NotifyShell(kDataSetLoaded, 0, std::make_unique<std::wstring>(*name));
        return true;
    default:
        return false;
    }
}

bool CSPGraph::IsOwnInput(const CSPIn* input) const
{
    return input && std::any_of(m_inputs.begin(), m_inputs.end(), [input](const NamedInput& n) {
        return n.port.get() == input;
    });
}

void CSPGraph::DrainInputQueue()
{
    const auto end = std::chrono::steady_clock::now() + kDrainSlice;
    CGraphInputQueue::SEntry entry;
    while (m_inputQueue.Pop(entry)) {
        CSPIn* input = entry.input;
        if (IsOwnInput(input)) {
            if (entry.message == UWM_INPUT_TRANSFER)
                OnInputTransfer(input, entry.lParam != 0);
            else if (entry.value)
                OnInputValue(input, *entry.value);
            else
                OnInputData(input, reinterpret_cast<WPARAM>(input), entry.lParam);
        }
        entry.value.reset();
        if (std::chrono::steady_clock::now() >= end) {
            // The rest after the repaint; a post that fails leaves nobody to drain for.
            if (m_inputQueue.GetCount() > 0)
                PostWindowMessage(this, UWM_GRAPH_INPUTS_QUEUED, 0, 0);
            return;
        }
    }
}

void CSPGraph::OnInputTransfer(CSPIn* input, bool begin)
{
    if (!m_settings)
        return;
    for (CDataSet* dataSet : GetMappedDataSets(input)) {
        const SSPFunctionParams* params = m_settings->FindFunctionParams(dataSet->GetName());
        if (begin) {
            // The walk stops at the first data set without a record.
            if (!params)
                break;
            dataSet->SetReadMode(false);
            dataSet->BeginTransfer(*params);
            if (CSpectrogram* spectrogram = SpectrogramFedBy(input, *dataSet, *params))
                OnSpectrogramTransfer(*spectrogram, static_cast<CSpecDataSet&>(*dataSet), *params, true);
            if (params->GetTypeId() == kFunctionWaterfall)
                OnWaterfallTransfer(input, *dataSet, *params, true);
            continue;
        }
        if (!params)
            continue;
        dataSet->SetReadMode(true);
        if (CSpectrogram* spectrogram = SpectrogramFedBy(input, *dataSet, *params))
            OnSpectrogramTransfer(*spectrogram, static_cast<CSpecDataSet&>(*dataSet), *params, false);
        const int type = params->GetTypeId();
        if (type == kFunctionWaterfall)
            OnWaterfallTransfer(input, *dataSet, *params, false);
        const int index = params->pane - 1;
        // Cursors that read one of the functions are redrawn in that function's pane.
        const int cursorFunction = m_settings->cursorFunction;
        if (cursorFunction >= 0 && cursorFunction < static_cast<int>(m_settings->functionParams.size())) {
            const int cursorPane = m_settings->functionParams[static_cast<std::size_t>(cursorFunction)]->pane;
            for (int i = 0; i < kMaxPanes && PaneInMask(i); ++i)
                if (i + 1 == cursorPane)
                    if (CCursorPair* pair = m_plotAreas[static_cast<std::size_t>(i)]->GetCursorPair())
                        for (int n : { 1, 2 })
                            if (CCursor* cursor = pair->GetCursor(n))
                                cursor->Refresh();
        }
        if (index >= 0 && index < kMaxPanes && PaneInUse(index)) {
            CFunction* function = FindFunction(dataSet->GetName());
            if (IsPointFunction(type)) {
                if (!params->realTime && function)
                    function->Invalidate(true);
            } else if (type != kFunctionSpectrogram) {
                m_plotAreas[static_cast<std::size_t>(index)]->InvalidateWindow(!params->realTime);
            }
        }
        // Reported through the graph's own queue, behind the repaint.
        PostWindowMessage(this, MakeMessage(UWM_GRAPH_DATA_DRAWN, 0, 0, dataSet->GetName()));
    }
    if (!begin)
        setCursor(Qt::ArrowCursor);
}

void CSPGraph::OnInputData(CSPIn* input, WPARAM /*wParam*/, LPARAM lParam)
{
    // An input disconnected since the post has nothing to read and nothing to release.
    if (!input->IsAttached() || !input->IsConnected())
        return;
    // lParam 0: an unsynchronised write, which no producer's transfer brackets.
    FeedDataSets(input, nullptr, lParam == 0);
    input->ReleaseData();
}

void CSPGraph::OnInputValue(CSPIn* input, const CSPData& value)
{
    FeedDataSets(input, &value, false);
}

void CSPGraph::FeedDataSets(CSPIn* input, const CSPData* copy, bool alone)
{
    for (CDataSet* dataSet : GetMappedDataSets(input)) {
        const SSPFunctionParams* params
            = m_settings ? m_settings->FindFunctionParams(dataSet->GetName()) : nullptr;
        if (!params)
            continue;
        const int type = params->GetTypeId();
        CFunction* function = FindFunction(dataSet->GetName());
        // A waveform with a history takes a value that comes alone as a transfer of its own:
        // sized by its record, the value its one block, read back for drawing.
        const bool wholeWave = alone && type == kFunctionWave && !params->realTime;
        if (wholeWave) {
            dataSet->SetReadMode(false);
            dataSet->BeginTransfer(*params);
        }
        const bool added = copy ? dataSet->AppendInputValue(*input, copy) : dataSet->AppendData(*input);
        if (wholeWave)
            dataSet->SetReadMode(true);
        // An x/y curve repaints with every arrival the band of what it showed and of what it
        // holds now; asked before the append, the band would miss the new values (and with
        // them the whole first curve).
        if (type == kFunctionXY && function)
            function->Invalidate(true);
        // A waveform's own transfer replaced what it showed, with samples or without.
        if (!added && !wholeWave)
            continue;
        const int index = params->pane - 1;
        CGOCursorWnd* pane = index >= 0 && index < kMaxPanes && PaneInUse(index)
            ? m_plotAreas[static_cast<std::size_t>(index)].get()
            : nullptr;
        if (params->realTime || alone) {
            if (!pane)
                continue;
            if (IsPointFunction(type)) {
                if (function && type != kFunctionXY)
                    function->Invalidate(true);
            } else {
                pane->InvalidateWindow(type != kFunctionSpectrogram && type != kFunctionWave);
            }
        } else {
            // Drawn once at the end of the transfer; meanwhile the graph is busy.
            if (type == kFunctionSpectrogram && pane)
                pane->InvalidateWindow(false);
            if (cursor().shape() != Qt::WaitCursor)
                setCursor(Qt::WaitCursor);
        }
    }
}

bool CSPGraph::OnInputActivate(bool on, CSPOut* output)
{
    return output && output->SetSynchronized(on);
}

} // namespace qor
