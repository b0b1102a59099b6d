// The requests of a graph window: one row per request type (GraphRequestTypes.h says what each
// carries and answers), each handler working through the graph's own operations. The graph
// signals after the handler; PRINT signals before it prints. A request without a row is
// answered "not supported".
#include <QPrinter>

#include <memory>
#include <vector>

#include "base/shell/ShellMessages.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/GraphRequestTypes.h"
#include "runtime/display/settings/SegmentInfo.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "zelgraph/display/GuiItemLock.h"
#include "zelgraph/display/UserPromptLater.h"
#include "zelgraph/draw/PrintSetup.h"
#include "zelgraph/window/ImageFileSave.h"
#include "zelgraph/window/PictureWait.h"
#include "zelgraph/window/PrintTexts.h"
#include "zelgraph/window/RequestTicket.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

namespace {

// The cast to unsigned makes the shift well defined for a negative mask too: -1 selects each pane,
// and 5 selects panes 0 and 2.
bool InMask(int mask, int pane)
{
    return (static_cast<unsigned>(mask) >> pane) & 1u;
}

} // namespace

// The handlers; a friend of the graph.
struct SGraphRequests {
    // Shared by OnRequest, which runs the handlers, and KeepUntilPictureReady, which only asks
    // whether a request draws the picture. It is defined after the struct, where the handlers can
    // be named.
    static const SRequestRow<CSPGraph> kRows[];

    // The plot areas that have a window, in pane order.
    template <class F> static void ForEachPane(CSPGraph& g, F&& f)
    {
        // The callback's answer steers the walk: true goes on to the next pane, false ends it.
        // Handlers that look for one pane return the negated success, those that act on all return
        // true.
        for (int i = 0; i < kMaxPanes; ++i)
            if (CGOCursorWnd* area = g.GetPlotArea(i); area && area->IsWindow())
                if (!f(i, *area))
                    return;
    }

    // ---- selections ---------------------------------------------------------------------

    static void GetSelection(CSPGraph& g, SGraphGetSelection& r, CRequestTicket&)
    {
        // The structure belongs to the sender and works both ways: its name says which selection
        // is wanted, and the settings found are written into it.
        SSPSelectionSettings* settings = r.settings;
        if (!settings)
            return;
        bool found = false;
        // The assignment inside the return records the outcome and ends the walk at the first pane
        // that knows the selection.
        ForEachPane(
            g, [&](int, CGOCursorWnd& area) { return !(found = area.GetSelectionSettings(*settings)); });
        // An empty name is how the sender learns that no pane has the selection, as this handler
        // sets no result.
        if (!found)
            settings->name.clear();
    }

    static void SetSelection(CSPGraph& g, SGraphSetSelection& r, CRequestTicket&)
    {
        if (r.settings)
            g.SetSelectionInPanes(*r.settings);
    }

    static void DeleteSelections(CSPGraph& g, SGraphDeleteSelections& r, CRequestTicket&)
    {
        // The answer is always true, so the deletion reaches each pane with a window.
        ForEachPane(g, [&](int, CGOCursorWnd& area) {
            area.DeleteSelections(r.selector, r.name);
            return true;
        });
    }

    static void ActivateSelection(CSPGraph& g, SGraphActivateSelection& r, CRequestTicket&)
    {
        const std::wstring& name = r.name;
        bool done = false;
        // Panes are asked in order until one reports success; the shell gets its event only in
        // that case.
        ForEachPane(g, [&](int, CGOCursorWnd& area) { return !(done = area.ActivateSelection(name)); });
        if (done)
            g.NotifyShell(UWM_SHELL_SELECTIONACTIVATED, 0, std::make_unique<std::wstring>(name));
    }

    static void DeactivateSelection(CSPGraph& g, SGraphDeactivateSelection& r, CRequestTicket&)
    {
        const std::wstring& name = r.name;
        CGOCursorWnd* first = nullptr;
        bool done = false;
        ForEachPane(g, [&](int, CGOCursorWnd& area) {
            if (!first)
                first = &area;
            return !(done = area.DeactivateSelection(name));
        });
        // Past this check at least one pane was visited, so first cannot be null below.
        if (!done)
            return;
        SSPSelectionSettings settings;
        settings.name = name;
        first->GetSelectionSettings(settings);
        // The text has the "name flag" form that OnSelectionMessage also sends: a selection named
        // Peak gives "Peak 1" if its origin pane is above 0, otherwise "Peak 0".
        g.NotifyShell(UWM_SHELL_SELECTIONDEACTIVATED, 0,
            std::make_unique<std::wstring>(name + (settings.originPane > 0 ? L" 1" : L" 0")));
    }

    static void ListMetaSegments(CSPGraph& g, SGraphListMetaSegments& r, CRequestTicket&)
    {
        if (!r.table)
            return;
        // A table another shell holds gets nothing written; the GUI thread never waits for it.
        const CGuiItemLock lock(r.table);
        if (!lock)
            return;
        g.ListSelections(r.table);
        // Set only once the table has been written; with no table or no lock the result stays as
        // the sender left it.
        r.result = 1;
    }

    // ---- inputs and outputs -------------------------------------------------------------

    static void AddInput(CSPGraph& g, SGraphAddInput& r, CRequestTicket&) { r.result = g.AddInput(r.name); }

    static void AddInputs(CSPGraph& g, SGraphAddInputs& r, CRequestTicket&)
    {
        // An empty list answers 0 without calling the graph. Otherwise the vector's contiguous
        // storage is passed as count and array, valid only for the duration of the call.
        r.result = r.names.empty() ? 0 : g.AddInputs(static_cast<int>(r.names.size()), r.names.data());
    }

    // The handlers from here to GetOutput add no rules of their own: each hands the request's
    // name, number or entry to the graph and stores the answer as the result.
    static void RemoveInput(CSPGraph& g, SGraphRemoveInput& r, CRequestTicket&)
    {
        r.result = g.RemoveInput(r.name);
    }
    static void RemoveInputAt(CSPGraph& g, SGraphRemoveInputAt& r, CRequestTicket&)
    {
        r.result = g.RemoveInputAt(r.number);
    }
    static void RemoveAllInputs(CSPGraph& g, SGraphRemoveAllInputs& r, CRequestTicket&)
    {
        r.result = g.RemoveAllInputs();
    }
    static void GetInputCount(CSPGraph& g, SGraphGetInputCount& r, CRequestTicket&)
    {
        r.result = g.GetInputCount();
    }
    static void FindInput(CSPGraph& g, SGraphFindInput& r, CRequestTicket&)
    {
        r.result = g.FindInput(r.name);
    }
    static void GetInput(CSPGraph& g, SGraphGetInput& r, CRequestTicket&) { r.result = g.GetInput(r.number); }
    static void AddOutput(CSPGraph& g, SGraphAddOutput& r, CRequestTicket&)
    {
        r.result = g.AddOutput(r.name);
    }
    static void RemoveOutput(CSPGraph& g, SGraphRemoveOutput& r, CRequestTicket&)
    {
        r.result = g.RemoveOutput(r.name);
    }
    static void RemoveOutputEntry(CSPGraph& g, SGraphRemoveOutputEntry& r, CRequestTicket&)
    {
        r.result = g.RemoveOutputEntry(r.output);
    }
    static void GetOutputCount(CSPGraph& g, SGraphGetOutputCount& r, CRequestTicket&)
    {
        r.result = g.GetOutputCount();
    }
    static void FindOutput(CSPGraph& g, SGraphFindOutput& r, CRequestTicket&)
    {
        r.result = g.FindOutput(r.name);
    }
    static void GetOutput(CSPGraph& g, SGraphGetOutput& r, CRequestTicket&)
    {
        r.result = g.GetOutput(r.number);
    }

    static void SetCreateOption(CSPGraph& g, SGraphSetCreateOption& r, CRequestTicket&)
    {
        g.m_createOption = r.value;
        r.result = 1;
    }

    // ---- functions and settings -----------------------------------------------------------

    static void AddFunction(CSPGraph& g, SGraphAddFunction& r, CRequestTicket&)
    {
        const std::wstring& name = r.name;
        // Input numbers count from 1, and anything lower means that the input is not given. First
        // 2 and second 0 pass GetInput(2) and a null pointer.
        g.CreateFunctionOfType(r.type, name, r.firstInput >= 1 ? g.GetInput(r.firstInput) : nullptr,
            r.secondInput >= 1 ? g.GetInput(r.secondInput) : nullptr);
        // Success is judged by looking the function up by name after the creation. If it is not
        // there, the result is not set.
        CFunction* function = g.FindFunction(name);
        if (!function || !g.m_settings)
            return;
        // The new function and its data set show what the graph shows now.
        constexpr int kAllAxes = kAxisX | kAxisY | kAxisZ;
        const int mode = g.m_settings->overview ? 1 : 0;
        g.SetObjectRotation(*function);
        g.SetObjectView(*function, kAllAxes);
        function->SetMode(mode);
        // The data set is found under the same name as the function and may be missing; the
        // request succeeds either way.
        if (CDataSet* dataSet = g.FindDataSet(name)) {
            g.SetObjectView(*dataSet, kAllAxes);
            dataSet->SetMode(mode);
        }
        r.result = 1;
    }

    static void RemoveFunction(CSPGraph& g, SGraphRemoveFunction& r, CRequestTicket&)
    {
        // The answer is 1 whether or not a function of that name existed.
        g.RemoveFunction(r.name);
        r.result = 1;
    }

    static void BeginSettings(CSPGraph& g, SGraphBeginSettings& r, CRequestTicket&)
    {
        // Opens an edit: the sender works on the settings returned here and closes with the
        // EndSettings request, whose commit flag is handed to the graph.
        r.result = g.GetEditableSettings();
    }

    static void EndSettings(CSPGraph& g, SGraphEndSettings& r, CRequestTicket&) { g.EndSettings(r.commit); }

    // ---- context menu -------------------------------------------------------------------

    static void SetPopupItems(CSPGraph& g, SGraphSetPopupItems& r, CRequestTicket&)
    {
        g.SetPopupItems(r.items);
    }

    static void SetPopupItemState(CSPGraph& g, SGraphSetPopupItemState& r, CRequestTicket&)
    {
        g.SetPopupItemState(r.item, r.enable, r.check);
    }

    // ---- segments, markers, meta segments -------------------------------------------------

    static void AddSegment(CSPGraph& g, SGraphAddSegment& r, CRequestTicket&)
    {
        // Each chosen pane owns a separate copy, so the sender keeps its info and a later change
        // in one pane does not touch another. A mask of 3 makes two copies. Without info the loop
        // ends at once and the answer is still 1.
        for (int i = 0; r.info && i < kMaxPanes; ++i)
            if (InMask(r.paneMask, i))
                g.m_segments[static_cast<std::size_t>(i)]->GetSegments().push_back(
                    std::make_unique<SSegmentInfo>(*r.info));
        r.result = 1;
    }

    static void DeleteSegments(CSPGraph& g, SGraphDeleteSegments& r, CRequestTicket&)
    {
        for (auto& segments : g.m_segments)
            segments->GetSegments().clear();
        // One redraw after all lists are empty, rather than one for each pane.
        g.Redraw(true);
        r.result = 1;
    }

    static void AddMarker(CSPGraph& g, SGraphAddMarker& r, CRequestTicket&)
    {
        // Works like AddSegment: one copy for each pane in the mask, none if info is null.
        for (int i = 0; r.info && i < kMaxPanes; ++i)
            if (InMask(r.paneMask, i))
                g.m_markers[static_cast<std::size_t>(i)]->GetMarkers().push_back(
                    std::make_unique<SMarkerInfo>(*r.info));
        r.result = 1;
    }

    static void DeleteMarkers(CSPGraph& g, SGraphDeleteMarkers&, CRequestTicket&)
    {
        for (auto& markers : g.m_markers)
            markers->GetMarkers().clear();
    }

    static void SetMetaSegment(CSPGraph& g, SGraphSetMetaSegment& r, CRequestTicket&)
    {
        // Set first because the end of a batch leaves the handler early.
        r.result = 1;
        if (!r.info) {
            // The end of a batch: every pane shows what it holds now.
            ForEachPane(g, [](int, CGOCursorWnd& area) {
                // repaint() paints at once, whereas update() would only schedule it, so the batch
                // is visible when the request is answered.
                area.repaint();
                return true;
            });
            return;
        }
        // Painting is held back only around a single request. Inside a batch the closing request
        // does the painting, and while redraw is suspended the bracket must stay away: its
        // setUpdatesEnabled(true) would end the suspension too early.
        const bool bracket = g.m_redrawEnabled && r.batch == 0;
        if (bracket)
            g.setUpdatesEnabled(false);
        g.SetMetaSegment(*r.info);
        if (bracket)
            g.setUpdatesEnabled(true);
    }

    static void DeleteMetaSegment(CSPGraph& g, SGraphDeleteMetaSegment& r, CRequestTicket&)
    {
        const std::wstring& name = r.name;
        auto& list = g.m_metaSegments;
        // Counts down with an unsigned index: the test compares before it decrements, so a list of
        // 3 is visited as 2, 1, 0 and an empty one not at all. The walk ends at the first match,
        // so one record is removed.
        for (std::size_t k = list.size(); k-- > 0;) {
            if (list[k]->id != name)
                continue;
            // The panes come before the erase, because the mask that names them is in the record
            // about to be destroyed.
            for (int i = 0; i < kMaxPanes; ++i)
                if (InMask(static_cast<int>(list[k]->paneMask), i))
                    g.GetPlotArea(i)->DeleteMetaSegment(name);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
            return;
        }
    }

    static void DeleteMetaSegments(CSPGraph& g, SGraphDeleteMetaSegments&, CRequestTicket&)
    {
        // The panes drop their segments first, then the graph drops the records that describe
        // them.
        for (int i = 0; i < kMaxPanes; ++i)
            g.GetPlotArea(i)->DeleteAllMetaSegments();
        g.m_metaSegments.clear();
    }

    static void GetMetaSegment(CSPGraph& g, SGraphGetMetaSegment& r, CRequestTicket&)
    {
        // Without info the request is a question for the number of segments, which comes back in
        // index.
        if (!r.info) {
            r.index = g.GetMetaSegmentCount();
            r.result = 1;
            return;
        }
        int index = r.index;
        // A negative index means the segment is looked up by the id in info, and the position
        // found is returned in index. An unknown id leaves both index and result alone.
        if (index < 0) {
            index = g.FindMetaSegmentIndex(r.info->id);
            if (index < 0)
                return;
            r.index = index;
        }
        if (const SMetaSegmentInfo* stored = g.GetMetaSegmentRecord(index)) {
            *r.info = *stored;
            r.result = 1;
        }
    }

    // ---- title, cursors, output, redraw -----------------------------------------------------

    static void SetTitle(CSPGraph& g, SGraphSetTitle& r, CRequestTicket&)
    {
        // The layout is redone only when SetText answers true.
        if (g.m_title->SetText(r.title))
            g.Layout(0);
    }

    static void SetCursorPosition(CSPGraph& g, SGraphSetCursorPosition& r, CRequestTicket& t)
    {
        const int n = r.cursor;
        const double x = r.x;
        const double y = r.y;
        const int request = r.activation;
        // The answer has to be in place before Signal(), since the shell may read it from then on.
        // The request is not touched after that point.
        r.result = 1;
        // The first pane's cursor pair stands for the graph here: both the comparison and the
        // output use it.
        CGOCursorWnd* first = g.GetPlotArea(0);
        CCursorPair* pair = first->GetCursorPair();
        const CCursor* cursor = pair ? pair->GetCursor(n) : nullptr;
        // A cursor that does not exist is not an error: the shell is released with the result 1
        // and nothing moves.
        if (!cursor) {
            t.Signal();
            return;
        }
        const bool enabled = pair->IsCursorEnabled(n);
        const bool selected = cursor->IsSelected();
        // An activation of 1 selects the cursor and 0 leaves its selection as it is; any other
        // value deselects it.
        const bool deselect = request != 0 && request != 1;
        // Filters out requests that would alter nothing. For a cursor at (2, 5), a request for (2,
        // 5) with activation 0 is no change, while activation 1 is one if the cursor is enabled
        // and not selected. For a disabled cursor only the position counts.
        const bool change = x != cursor->GetX() || y != cursor->GetY() || (enabled && selected && deselect)
            || (enabled && !selected && request == 1);
        const bool changed = change && g.SetCursorPosition(n, x, y, request);
        // The shell goes on before the cursor output is written.
        t.Signal();
        // Written only when the graph reports a real change and the pane has a window to show it.
        if (changed && first->IsWindow())
            g.UpdateCursorOutput(*pair);
    }

    static void SetPlayCursor(CSPGraph& g, SGraphSetPlayCursor& r, CRequestTicket&)
    {
        g.SetPlayCursor(r.x, r.y, r.paneMask);
        r.result = 1;
    }

    static void HidePlayCursor(CSPGraph& g, SGraphHidePlayCursor& r, CRequestTicket&)
    {
        g.HidePlayCursor();
        r.result = 1;
    }

    static void Copy(CSPGraph& g, SGraphCopy& r, CRequestTicket&)
    {
        r.result = g.CopyToClipboard(r.colorMode) ? 1 : 0;
    }

    static void Print(CSPGraph& g, SGraphPrint& r, CRequestTicket& t)
    {
        // Copied because the request may be gone once the shell has been signalled; r must not be
        // used below that call.
        const int colorMode = r.colorMode;
        // The shell goes on while the printer works.
        t.Signal();
        std::unique_ptr<QPrinter> printer = CreatePrinterDC(CopyPrintSetup());
        // The guarded pointer becomes null when the graph is destroyed, so a callback that runs
        // later can tell that there is nobody left to notify.
        QPointer<CSPGraph> graph(&g);
        const auto stopped = [graph] {
            if (graph)
                graph->NotifyShell(UWM_UNIT_STOP, 0);
        };
        if (!printer) {
            // The prompt is only posted, so the handler returns before it is answered. The stop
            // event is sent from the answer callback, which holds its own copy of the guarded
            // pointer.
            PostUserPromptLater(&g,
                PromptRequest { kNoPrinterText, L"", PromptButtons::Ok, PromptIcon::None },
                [stopped](PromptAnswer) { stopped(); });
            return;
        }
        printer->setDocName(QString::fromWCharArray(kPrintDocumentName));
        g.Print(*printer, colorMode);
        // The printer is released before the stop event, so a script that reacts to the event
        // finds the job closed.
        printer.reset();
        stopped();
    }

    static void SaveImage(CSPGraph& g, SGraphSaveImage& r, CRequestTicket&)
    {
        std::wstring reason;
        // The image takes the graph's present size in the window. The reason is filled in for the
        // failure report.
        r.result = g.SaveImage(r.fileName, r.colorMode, r.imageOption, 0, 0, g.width(), g.height(), &reason);
        if (!r.result)
            ReportSaveFailure(&g, r.fileName, reason);
    }

    static void SetNoCopyPrint(CSPGraph& g, SGraphSetNoCopyPrint& r, CRequestTicket&)
    {
        // Both outcomes are nonzero: 2 when the graph's call answers true, 1 when it answers
        // false.
        r.result = g.SetNoCopyPrintItem(r.leaveOut) ? 2 : 1;
    }

    static void SuspendRedraw(CSPGraph& g, SGraphSuspendRedraw&, CRequestTicket&)
    {
        // Qt stops painting the widget, and the flag records that this was asked for, so that
        // SetMetaSegment does not switch painting on again.
        g.setUpdatesEnabled(false);
        g.m_redrawEnabled = false;
    }

    static void ResumeRedraw(CSPGraph& g, SGraphResumeRedraw&, CRequestTicket&)
    {
        g.m_redrawEnabled = true;
        // Painting must be on before Redraw, since Qt ignores update requests while updates are
        // disabled. The redraw then shows what changed during the suspension.
        g.setUpdatesEnabled(true);
        g.Redraw(true);
    }
};

// Each row ties a request type to its handler, so a new handler takes effect only with a row here.
// Copy, Print and SaveImage carry the Picture mark, which makes KeepUntilPictureReady consider
// holding them back.
const SRequestRow<CSPGraph> SGraphRequests::kRows[] = {
    RequestRow<CSPGraph, SGraphGetSelection, &SGraphRequests::GetSelection>(),
    RequestRow<CSPGraph, SGraphSetSelection, &SGraphRequests::SetSelection>(),
    RequestRow<CSPGraph, SGraphDeleteSelections, &SGraphRequests::DeleteSelections>(),
    RequestRow<CSPGraph, SGraphActivateSelection, &SGraphRequests::ActivateSelection>(),
    RequestRow<CSPGraph, SGraphDeactivateSelection, &SGraphRequests::DeactivateSelection>(),
    RequestRow<CSPGraph, SGraphListMetaSegments, &SGraphRequests::ListMetaSegments>(),
    RequestRow<CSPGraph, SGraphAddInput, &SGraphRequests::AddInput>(),
    RequestRow<CSPGraph, SGraphAddInputs, &SGraphRequests::AddInputs>(),
    RequestRow<CSPGraph, SGraphRemoveInput, &SGraphRequests::RemoveInput>(),
    RequestRow<CSPGraph, SGraphRemoveInputAt, &SGraphRequests::RemoveInputAt>(),
    RequestRow<CSPGraph, SGraphRemoveAllInputs, &SGraphRequests::RemoveAllInputs>(),
    RequestRow<CSPGraph, SGraphGetInputCount, &SGraphRequests::GetInputCount>(),
    RequestRow<CSPGraph, SGraphFindInput, &SGraphRequests::FindInput>(),
    RequestRow<CSPGraph, SGraphGetInput, &SGraphRequests::GetInput>(),
    RequestRow<CSPGraph, SGraphAddOutput, &SGraphRequests::AddOutput>(),
    RequestRow<CSPGraph, SGraphRemoveOutput, &SGraphRequests::RemoveOutput>(),
    RequestRow<CSPGraph, SGraphRemoveOutputEntry, &SGraphRequests::RemoveOutputEntry>(),
    RequestRow<CSPGraph, SGraphGetOutputCount, &SGraphRequests::GetOutputCount>(),
    RequestRow<CSPGraph, SGraphFindOutput, &SGraphRequests::FindOutput>(),
    RequestRow<CSPGraph, SGraphGetOutput, &SGraphRequests::GetOutput>(),
    RequestRow<CSPGraph, SGraphSetCreateOption, &SGraphRequests::SetCreateOption>(),
    RequestRow<CSPGraph, SGraphAddFunction, &SGraphRequests::AddFunction>(),
    RequestRow<CSPGraph, SGraphRemoveFunction, &SGraphRequests::RemoveFunction>(),
    RequestRow<CSPGraph, SGraphBeginSettings, &SGraphRequests::BeginSettings>(),
    RequestRow<CSPGraph, SGraphEndSettings, &SGraphRequests::EndSettings>(),
    RequestRow<CSPGraph, SGraphSetPopupItems, &SGraphRequests::SetPopupItems>(),
    RequestRow<CSPGraph, SGraphSetPopupItemState, &SGraphRequests::SetPopupItemState>(),
    RequestRow<CSPGraph, SGraphAddSegment, &SGraphRequests::AddSegment>(),
    RequestRow<CSPGraph, SGraphDeleteSegments, &SGraphRequests::DeleteSegments>(),
    RequestRow<CSPGraph, SGraphAddMarker, &SGraphRequests::AddMarker>(),
    RequestRow<CSPGraph, SGraphDeleteMarkers, &SGraphRequests::DeleteMarkers>(),
    RequestRow<CSPGraph, SGraphSetMetaSegment, &SGraphRequests::SetMetaSegment>(),
    RequestRow<CSPGraph, SGraphDeleteMetaSegment, &SGraphRequests::DeleteMetaSegment>(),
    RequestRow<CSPGraph, SGraphDeleteMetaSegments, &SGraphRequests::DeleteMetaSegments>(),
    RequestRow<CSPGraph, SGraphGetMetaSegment, &SGraphRequests::GetMetaSegment>(),
    RequestRow<CSPGraph, SGraphSetTitle, &SGraphRequests::SetTitle>(),
    RequestRow<CSPGraph, SGraphSetCursorPosition, &SGraphRequests::SetCursorPosition>(),
    RequestRow<CSPGraph, SGraphSetPlayCursor, &SGraphRequests::SetPlayCursor>(),
    RequestRow<CSPGraph, SGraphHidePlayCursor, &SGraphRequests::HidePlayCursor>(),
    RequestRow<CSPGraph, SGraphCopy, &SGraphRequests::Copy, ERequestDraws::Picture>(),
    RequestRow<CSPGraph, SGraphPrint, &SGraphRequests::Print, ERequestDraws::Picture>(),
    RequestRow<CSPGraph, SGraphSaveImage, &SGraphRequests::SaveImage, ERequestDraws::Picture>(),
    RequestRow<CSPGraph, SGraphSuspendRedraw, &SGraphRequests::SuspendRedraw>(),
    RequestRow<CSPGraph, SGraphResumeRedraw, &SGraphRequests::ResumeRedraw>(),
    RequestRow<CSPGraph, SGraphSetNoCopyPrint, &SGraphRequests::SetNoCopyPrint>(),
};

bool CSPGraph::KeepUntilPictureReady(Message& message)
{
    // The order of the test matters: Keep is reached only for requests that draw the picture, so
    // others are never held. True means that the message was kept and is not to be run now.
    return RequestDrawsPicture(SGraphRequests::kRows, message.message) && m_pictureWait->Keep(message);
}

void CSPGraph::OnRequest(unsigned message, CRequestTicket& ticket)
{
    // Finds the row for the message and runs its handler on this graph; the ticket lets a handler
    // such as Print release the shell before it has finished.
    RunRequestRow(SGraphRequests::kRows, *this, message, ticket, "graph");
}

} // namespace qor
