// The requests of a graph window: one row per request number (ShellGraph.h says what each
// reads and answers), each handler working through the graph's own operations. The graph
// signals after the handler; PRINT signals before it prints. A request without a row is
// answered "not supported".
#include <QPrinter>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "base/ShellMessages.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/GuiRequest.h"
#include "runtime/display/settings/SegmentInfo.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "zelgraph/display/GuiItemLock.h"
#include "zelgraph/display/UserPromptLater.h"
#include "zelgraph/draw/PrintSetup.h"
#include "zelgraph/window/ImageFileSave.h"
#include "zelgraph/window/PrintTexts.h"
#include "zelgraph/window/RequestTicket.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

namespace {

const std::wstring& TextArg(const SGuiRequest& r, int n)
{
    static const std::wstring none;
    const auto* text = r.Arg(n).Pointer<const std::wstring>();
    return text ? *text : none;
}

bool InMask(int mask, int pane)
{
    return (static_cast<unsigned>(mask) >> pane) & 1u;
}

} // namespace

// The handlers; a friend of the graph.
struct SGraphRequests {
    using Handler = void (*)(CSPGraph& g, CRequestTicket& ticket);
    struct Row {
        unsigned message;
        Handler handler;
    };
    static const Row kRows[];

    // The plot areas that have a window, in pane order.
    template <class F> static void ForEachPane(CSPGraph& g, F&& f)
    {
        for (int i = 0; i < kMaxPanes; ++i)
            if (CGOCursorWnd* area = g.GetPlotArea(i); area && area->IsWindow())
                if (!f(i, *area))
                    return;
    }

    // ---- selections ---------------------------------------------------------------------

    static void GetSelection(CSPGraph& g, CRequestTicket& t)
    {
        auto* settings = t.Request().Arg(1).Pointer<SSPSelectionSettings>();
        if (!settings)
            return;
        bool found = false;
        ForEachPane(
            g, [&](int, CGOCursorWnd& area) { return !(found = area.GetSelectionSettings(*settings)); });
        if (!found)
            settings->name.clear();
    }

    static void SetSelection(CSPGraph& g, CRequestTicket& t)
    {
        if (const auto* settings = t.Request().Arg(1).Pointer<const SSPSelectionSettings>())
            g.SetSelectionInPanes(*settings);
    }

    static void DeleteSelections(CSPGraph& g, CRequestTicket& t)
    {
        const std::wstring& selector = TextArg(t.Request(), 1);
        const std::wstring& name = TextArg(t.Request(), 2);
        ForEachPane(g, [&](int, CGOCursorWnd& area) {
            area.DeleteSelections(selector, name);
            return true;
        });
    }

    static void ActivateSelection(CSPGraph& g, CRequestTicket& t)
    {
        const std::wstring& name = TextArg(t.Request(), 1);
        bool done = false;
        ForEachPane(g, [&](int, CGOCursorWnd& area) { return !(done = area.ActivateSelection(name)); });
        if (done)
            g.NotifyShell(UWM_SHELL_SELECTIONACTIVATED, 0, std::make_unique<std::wstring>(name));
    }

    static void DeactivateSelection(CSPGraph& g, CRequestTicket& t)
    {
        const std::wstring& name = TextArg(t.Request(), 1);
        CGOCursorWnd* first = nullptr;
        bool done = false;
        ForEachPane(g, [&](int, CGOCursorWnd& area) {
            if (!first)
                first = &area;
            return !(done = area.DeactivateSelection(name));
        });
        if (!done)
            return;
        SSPSelectionSettings settings;
        settings.name = name;
        first->GetSelectionSettings(settings);
        g.NotifyShell(UWM_SHELL_SELECTIONDEACTIVATED, 0,
            std::make_unique<std::wstring>(name + (settings.originPane > 0 ? L" 1" : L" 0")));
    }

    static void ListMetaSegments(CSPGraph& g, CRequestTicket& t)
    {
        auto* table = t.Request().Arg(1).Pointer<CShellTable>();
        if (!table)
            return;
        // A table another shell holds gets nothing written; the GUI thread never waits for it.
        const CGuiItemLock lock(table);
        if (!lock)
            return;
        g.ListSelections(table);
        t.Result() = 1;
    }

    // ---- inputs and outputs -------------------------------------------------------------

    static void AddInput(CSPGraph& g, CRequestTicket& t) { t.Result() = g.AddInput(TextArg(t.Request(), 1)); }

    static void AddInputs(CSPGraph& g, CRequestTicket& t)
    {
        const auto* names = t.Request().Arg(2).Pointer<const std::wstring>();
        const int count = t.Request().Arg(1).Int();
        t.Result() = names && count > 0 ? g.AddInputs(count, names) : 0;
    }

    static void RemoveInput(CSPGraph& g, CRequestTicket& t)
    {
        t.Result() = g.RemoveInput(TextArg(t.Request(), 1));
    }
    static void RemoveInputAt(CSPGraph& g, CRequestTicket& t)
    {
        t.Result() = g.RemoveInputAt(t.Request().Arg(1).Int());
    }
    static void RemoveAllInputs(CSPGraph& g, CRequestTicket& t) { t.Result() = g.RemoveAllInputs(); }
    static void GetInputCount(CSPGraph& g, CRequestTicket& t) { t.Result() = g.GetInputCount(); }
    static void FindInput(CSPGraph& g, CRequestTicket& t)
    {
        t.Result() = g.FindInput(TextArg(t.Request(), 1));
    }

    static void GetInput(CSPGraph& g, CRequestTicket& t)
    {
        t.Result() = reinterpret_cast<std::intptr_t>(g.GetInput(t.Request().Arg(1).Int()));
    }

    static void AddOutput(CSPGraph& g, CRequestTicket& t)
    {
        t.Result() = g.AddOutput(TextArg(t.Request(), 1));
    }
    static void RemoveOutput(CSPGraph& g, CRequestTicket& t)
    {
        t.Result() = g.RemoveOutput(TextArg(t.Request(), 1));
    }

    static void RemoveOutputEntry(CSPGraph& g, CRequestTicket& t)
    {
        t.Result() = g.RemoveOutputEntry(t.Request().Arg(1).Pointer<const CSPOut>());
    }

    static void GetOutputCount(CSPGraph& g, CRequestTicket& t) { t.Result() = g.GetOutputCount(); }
    static void FindOutput(CSPGraph& g, CRequestTicket& t)
    {
        t.Result() = g.FindOutput(TextArg(t.Request(), 1));
    }

    static void GetOutput(CSPGraph& g, CRequestTicket& t)
    {
        t.Result() = reinterpret_cast<std::intptr_t>(g.GetOutput(t.Request().Arg(1).Int()));
    }

    static void SetCreateOption(CSPGraph& g, CRequestTicket& t)
    {
        g.m_createOption = t.Request().Arg(1).Int();
        t.Result() = 1;
    }

    // ---- functions and settings -----------------------------------------------------------

    static void AddFunction(CSPGraph& g, CRequestTicket& t)
    {
        const SGuiRequest& r = t.Request();
        const std::wstring& name = TextArg(r, 1);
        const int first = r.Arg(3).Int();
        const int second = r.Arg(4).Int();
        g.CreateFunctionOfType(r.Arg(2).Int(), name, first >= 1 ? g.GetInput(first) : nullptr,
            second >= 1 ? g.GetInput(second) : nullptr);
        CFunction* function = g.FindFunction(name);
        if (!function || !g.m_settings)
            return;
        // The new function and its data set show what the graph shows now.
        constexpr int kAllAxes = kAxisX | kAxisY | kAxisZ;
        const int mode = g.m_settings->overview ? 1 : 0;
        g.SetObjectRotation(*function);
        g.SetObjectView(*function, kAllAxes);
        function->SetMode(mode);
        if (CDataSet* dataSet = g.FindDataSet(name)) {
            g.SetObjectView(*dataSet, kAllAxes);
            dataSet->SetMode(mode);
        }
        t.Result() = 1;
    }

    static void RemoveFunction(CSPGraph& g, CRequestTicket& t)
    {
        g.RemoveFunction(TextArg(t.Request(), 1));
        t.Result() = 1;
    }

    static void BeginSettings(CSPGraph& g, CRequestTicket& t)
    {
        t.Result() = reinterpret_cast<std::intptr_t>(g.GetEditableSettings());
    }

    static void EndSettings(CSPGraph& g, CRequestTicket& t) { g.EndSettings(t.Request().Arg(1).Int() != 0); }

    // ---- context menu -------------------------------------------------------------------

    static void SetPopupItems(CSPGraph& g, CRequestTicket& t)
    {
        g.SetPopupItems(t.Request().Arg(1).Pointer<const std::vector<std::wstring>>());
    }

    static void SetPopupItemState(CSPGraph& g, CRequestTicket& t)
    {
        const SGuiRequest& r = t.Request();
        g.SetPopupItemState(r.Arg(1).Int(), r.Arg(2).Int(), r.Arg(3).Int());
    }

    // ---- segments, markers, meta segments -------------------------------------------------

    static void AddSegment(CSPGraph& g, CRequestTicket& t)
    {
        const auto* info = t.Request().Arg(1).Pointer<const SSegmentInfo>();
        const int mask = t.Request().Arg(2).Int();
        for (int i = 0; info && i < kMaxPanes; ++i)
            if (InMask(mask, i))
                g.m_segments[static_cast<std::size_t>(i)]->GetSegments().push_back(
                    std::make_unique<SSegmentInfo>(*info));
        t.Result() = 1;
    }

    static void DeleteSegments(CSPGraph& g, CRequestTicket& t)
    {
        for (auto& segments : g.m_segments)
            segments->GetSegments().clear();
        g.Redraw(true);
        t.Result() = 1;
    }

    static void AddMarker(CSPGraph& g, CRequestTicket& t)
    {
        const auto* info = t.Request().Arg(1).Pointer<const SMarkerInfo>();
        const int mask = t.Request().Arg(2).Int();
        for (int i = 0; info && i < kMaxPanes; ++i)
            if (InMask(mask, i))
                g.m_markers[static_cast<std::size_t>(i)]->GetMarkers().push_back(
                    std::make_unique<SMarkerInfo>(*info));
        t.Result() = 1;
    }

    static void DeleteMarkers(CSPGraph& g, CRequestTicket&)
    {
        for (auto& markers : g.m_markers)
            markers->GetMarkers().clear();
    }

    static void SetMetaSegment(CSPGraph& g, CRequestTicket& t)
    {
        const auto* record = t.Request().Arg(1).Pointer<const SMetaSegmentInfo>();
        const bool batch = t.Request().Arg(2).Int() != 0;
        t.Result() = 1;
        if (!record) {
            // The end of a batch: every pane shows what it holds now.
            ForEachPane(g, [](int, CGOCursorWnd& area) {
                area.repaint();
                return true;
            });
            return;
        }
        const bool bracket = g.m_redrawEnabled && !batch;
        if (bracket)
            g.setUpdatesEnabled(false);
        g.SetMetaSegment(*record);
        if (bracket)
            g.setUpdatesEnabled(true);
    }

    static void DeleteMetaSegment(CSPGraph& g, CRequestTicket& t)
    {
        const std::wstring& name = TextArg(t.Request(), 1);
        auto& list = g.m_metaSegments;
        for (std::size_t k = list.size(); k-- > 0;) {
            if (list[k]->id != name)
                continue;
            for (int i = 0; i < kMaxPanes; ++i)
                if (InMask(static_cast<int>(list[k]->paneMask), i))
                    g.GetPlotArea(i)->DeleteMetaSegment(name);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
            return;
        }
    }

    static void DeleteMetaSegments(CSPGraph& g, CRequestTicket&)
    {
        for (int i = 0; i < kMaxPanes; ++i)
            g.GetPlotArea(i)->DeleteAllMetaSegments();
        g.m_metaSegments.clear();
    }

    static void GetMetaSegment(CSPGraph& g, CRequestTicket& t)
    {
        SGuiRequest& r = t.Request();
        auto* info = r.Arg(1).Pointer<SMetaSegmentInfo>();
        if (!info) {
            r.Arg(2).SetInt(g.GetMetaSegmentCount());
            t.Result() = 1;
            return;
        }
        int index = r.Arg(2).Int();
        if (index < 0) {
            index = g.FindMetaSegmentIndex(info->id);
            if (index < 0)
                return;
            r.Arg(2).SetInt(index);
        }
        if (const SMetaSegmentInfo* stored = g.GetMetaSegmentRecord(index)) {
            *info = *stored;
            t.Result() = 1;
        }
    }

    // ---- title, cursors, output, redraw -----------------------------------------------------

    static void SetTitle(CSPGraph& g, CRequestTicket& t)
    {
        if (g.m_title->SetText(TextArg(t.Request(), 1)))
            g.Layout(0);
    }

    static void SetCursorPosition(CSPGraph& g, CRequestTicket& t)
    {
        const SGuiRequest& r = t.Request();
        const int n = r.Arg(1).Int();
        const double x = r.Arg(2).d;
        const double y = r.Arg(3).d;
        const int request = r.Arg(4).Int();
        t.Result() = 1;
        CGOCursorWnd* first = g.GetPlotArea(0);
        CCursorPair* pair = first->GetCursorPair();
        const CCursor* cursor = pair ? pair->GetCursor(n) : nullptr;
        if (!cursor) {
            t.Signal();
            return;
        }
        const bool enabled = pair->IsCursorEnabled(n);
        const bool selected = cursor->IsSelected();
        const bool deselect = request != 0 && request != 1;
        const bool change = x != cursor->GetX() || y != cursor->GetY() || (enabled && selected && deselect)
            || (enabled && !selected && request == 1);
        const bool changed = change && g.SetCursorPosition(n, x, y, request);
        // The shell goes on before the cursor output is written.
        t.Signal();
        if (changed && first->IsWindow())
            g.UpdateCursorOutput(*pair);
    }

    static void SetPlayCursor(CSPGraph& g, CRequestTicket& t)
    {
        const SGuiRequest& r = t.Request();
        g.SetPlayCursor(r.Arg(1).d, r.Arg(2).d, r.Arg(3).Int());
        t.Result() = 1;
    }

    static void HidePlayCursor(CSPGraph& g, CRequestTicket& t)
    {
        g.HidePlayCursor();
        t.Result() = 1;
    }

    static void Copy(CSPGraph& g, CRequestTicket& t)
    {
        t.Result() = g.CopyToClipboard(t.Request().Arg(1).Int()) ? 1 : 0;
    }

    static void Print(CSPGraph& g, CRequestTicket& t)
    {
        const int colorMode = t.Request().Arg(2).Int();
        // The shell goes on while the printer works.
        t.Signal();
        std::unique_ptr<QPrinter> printer = CreatePrinterDC(CopyPrintSetup());
        QPointer<CSPGraph> graph(&g);
        const auto stopped = [graph] {
            if (graph)
                graph->NotifyShell(UWM_UNIT_STOP, 0);
        };
        if (!printer) {
            PostUserPromptLater(&g,
                PromptRequest { kNoPrinterText, L"", PromptButtons::Ok, PromptIcon::None },
                [stopped](PromptAnswer) { stopped(); });
            return;
        }
        printer->setDocName(QString::fromWCharArray(kPrintDocumentName));
        g.Print(*printer, colorMode);
        printer.reset();
        stopped();
    }

    static void SaveImage(CSPGraph& g, CRequestTicket& t)
    {
        const SGuiRequest& r = t.Request();
        const std::wstring& name = TextArg(r, 1);
        std::wstring reason;
        t.Result() = g.SaveImage(name, r.Arg(2).Int(), r.Arg(3).Int(), 0, 0, g.width(), g.height(), &reason);
        if (!t.Result())
            ReportSaveFailure(&g, name, reason);
    }

    static void SetNoCopyPrint(CSPGraph& g, CRequestTicket& t)
    {
        t.Result() = g.SetNoCopyPrintItem(t.Request().Arg(1).Int() != 0) ? 2 : 1;
    }

    static void SuspendRedraw(CSPGraph& g, CRequestTicket&)
    {
        g.setUpdatesEnabled(false);
        g.m_redrawEnabled = false;
    }

    static void ResumeRedraw(CSPGraph& g, CRequestTicket&)
    {
        g.m_redrawEnabled = true;
        g.setUpdatesEnabled(true);
        g.Redraw(true);
    }
};

const SGraphRequests::Row SGraphRequests::kRows[] = {
    { UWM_GRAPH_GET_SELECTION, &GetSelection },
    { UWM_GRAPH_SET_SELECTION, &SetSelection },
    { UWM_GRAPH_DELETE_SELECTIONS, &DeleteSelections },
    { UWM_GRAPH_ACTIVATE_SELECTION, &ActivateSelection },
    { UWM_GRAPH_DEACTIVATE_SELECTION, &DeactivateSelection },
    { UWM_GRAPH_LIST_META_SEGMENTS, &ListMetaSegments },
    { UWM_GRAPH_ADD_INPUT, &AddInput },
    { UWM_GRAPH_ADD_INPUTS, &AddInputs },
    { UWM_GRAPH_REMOVE_INPUT, &RemoveInput },
    { UWM_GRAPH_REMOVE_INPUT_AT, &RemoveInputAt },
    { UWM_GRAPH_REMOVE_ALL_INPUTS, &RemoveAllInputs },
    { UWM_GRAPH_GET_INPUT_COUNT, &GetInputCount },
    { UWM_GRAPH_FIND_INPUT, &FindInput },
    { UWM_GRAPH_GET_INPUT, &GetInput },
    { UWM_GRAPH_ADD_OUTPUT, &AddOutput },
    { UWM_GRAPH_REMOVE_OUTPUT, &RemoveOutput },
    { UWM_GRAPH_REMOVE_OUTPUT_ENTRY, &RemoveOutputEntry },
    { UWM_GRAPH_GET_OUTPUT_COUNT, &GetOutputCount },
    { UWM_GRAPH_FIND_OUTPUT, &FindOutput },
    { UWM_GRAPH_GET_OUTPUT, &GetOutput },
    { UWM_GRAPH_SET_CREATE_OPTION, &SetCreateOption },
    { UWM_GRAPH_ADD_FUNCTION, &AddFunction },
    { UWM_GRAPH_REMOVE_FUNCTION, &RemoveFunction },
    { UWM_GRAPH_BEGIN_SETTINGS, &BeginSettings },
    { UWM_GRAPH_END_SETTINGS, &EndSettings },
    { UWM_GRAPH_SET_POPUP_ITEMS, &SetPopupItems },
    { UWM_GRAPH_SET_POPUP_ITEM_STATE, &SetPopupItemState },
    { UWM_GRAPH_ADD_SEGMENT, &AddSegment },
    { UWM_GRAPH_DELETE_SEGMENTS, &DeleteSegments },
    { UWM_GRAPH_ADD_MARKER, &AddMarker },
    { UWM_GRAPH_DELETE_MARKERS, &DeleteMarkers },
    { UWM_GRAPH_SET_META_SEGMENT, &SetMetaSegment },
    { UWM_GRAPH_DELETE_META_SEGMENT, &DeleteMetaSegment },
    { UWM_GRAPH_DELETE_META_SEGMENTS, &DeleteMetaSegments },
    { UWM_GRAPH_GET_META_SEGMENT, &GetMetaSegment },
    { UWM_GRAPH_SET_TITLE, &SetTitle },
    { UWM_GRAPH_SET_CURSOR_POSITION, &SetCursorPosition },
    { UWM_GRAPH_SET_PLAY_CURSOR, &SetPlayCursor },
    { UWM_GRAPH_HIDE_PLAY_CURSOR, &HidePlayCursor },
    { UWM_GRAPH_COPY, &Copy },
    { UWM_GRAPH_PRINT, &Print },
    { UWM_GRAPH_SAVE_IMAGE, &SaveImage },
    { UWM_GRAPH_SUSPEND_REDRAW, &SuspendRedraw },
    { UWM_GRAPH_RESUME_REDRAW, &ResumeRedraw },
    { UWM_GRAPH_SET_NO_COPY_PRINT, &SetNoCopyPrint },
};

void CSPGraph::OnRequest(unsigned message, CRequestTicket& ticket)
{
    const auto row = std::find_if(std::begin(SGraphRequests::kRows), std::end(SGraphRequests::kRows),
        [message](const SGraphRequests::Row& r) { return r.message == message; });
    if (row != std::end(SGraphRequests::kRows))
        row->handler(*this, ticket);
    else
        ticket.AnswerUnsupported("graph", message);
    ticket.Signal();
}

} // namespace qor
