// The requests a graph answers, delivered through its queue as a shell's proxy posts them,
// and what the graph window does with the user: its context menu, clicks, the focus and its
// background.
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "FunctionDoubles.h"
#include "RecordingDisplay.h"
#include "base/codes/ErrorCode.h"
#include "base/drawing/PrintSetup.h"
#include "base/shell/ShellMessages.h"
#include "platform/UserPrompt.h"
#include "runtime/display/GraphRequestTypes.h"
#include "runtime/display/GuiRequest.h"
#include "runtime/display/settings/SegmentInfo.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/TableEntry.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "zelgraph/window/RequestTicket.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {
namespace {

using test::CRecordingDisplay;
using test::SRecordedEvent;

// Puts requests through the same queue a shell's proxy uses and checks their answers, the graph's
// state and what reaches the recording display. MakeGraph builds a 640 by 480 graph with ranges
// and views of 0 to 100, and the Send overloads post a request, run the queue on this thread and
// insist that the answer is there. The user tests send Qt events or window messages instead and
// read the same display record.
class GraphRequestsTest : public ::testing::Test {
protected:
    // Installed before a test makes its graph, since the cursor tests cast the panes' pairs to the
    // test type.
    GraphRequestsTest() { previous = CGraphClassFactory::Install(&factory); }
    ~GraphRequestsTest() override
    {
        // The graph is destroyed while its factory is still installed and the display it points to
        // still exists.
        graph.reset();
        CGraphClassFactory::Install(previous);
    }
    void MakeGraph(int paneMask = 1)
    {
        graph = std::make_unique<CSPGraph>();
        graph->Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
        SSPGraphSettings* edit = graph->BeginSettings();
        edit->paneMask = paneMask;
        for (int axis : { 0, 1 }) {
            edit->axes[axis].rangeMin = edit->axes[axis].viewMin = 0;
            edit->axes[axis].rangeMax = edit->axes[axis].viewMax = 100;
        }
        graph->EndSettings(true);
        // The display is attached after the settings are committed, so the setup leaves nothing in
        // its record.
        graph->SetDisplay(&display);
    }
    // The request as a shell's proxy posts it, handled through the graph's queue; answered
    // before this returns.
    void Send(unsigned message, SGuiRequest& r)
    {
        // A request object may be sent more than once; a signal left from the last send would make
        // the wait below succeed without an answer.
        r.m_event.Reset();
        EXPECT_TRUE(graph->PostRequest(message, r));
        // Delivers the posted request on this thread, so the graph's handler runs inside this
        // call.
        QCoreApplication::sendPostedEvents();
        // A wait of 0 doesn't block: a request that is still unanswered after the queue has run
        // counts as a failure.
        EXPECT_TRUE(r.m_event.Wait(0)) << std::hex << message;
    }
    // A typed request as the proxy sends it; its result.
    template <class R> auto Send(R&& request) -> decltype(request.result)
    {
        SGuiRequest r;
        // Starts from the zero answer, so that an object sent repeatedly, such as del or get
        // below, can't pass with its previous result.
        AnswerTypedRequest(request, 0);
        r.Carry(request);
        // A named request binds as an lvalue reference, so the reference is stripped before its
        // kId can be read.
        Send(std::remove_reference_t<R>::kId, r);
        return request.result;
    }
    void AddSelection(const std::wstring& name, int paneMask)
    {
        SSPSelectionSettings s;
        s.name = name;
        // The corners in order are (10,10), (30,10), (30,90) and (10,90), a closed area inside the
        // 0 to 100 view.
        s.world.x = { 10, 30, 30, 10 };
        s.world.y = { 10, 10, 90, 90 };
        s.paneMask = paneMask;
        graph->SetSelectionInPanes(s);
    }
    int SelectionCount(int pane) const
    {
        return static_cast<int>(graph->GetPlotArea(pane)->GetSelections().size());
    }
    bool HasSelection(int pane, const std::wstring& name) const
    {
        for (const auto& s : graph->GetPlotArea(pane)->GetSelections())
            if (s->GetName() == name)
                return true;
        return false;
    }
    // Copies the values while the output is locked, so callers can compare them later. If the lock
    // yields no data the result is empty, which is why a test checks the size before it indexes.
    std::vector<double> CursorOutput() const
    {
        // FindOutput gives a position counted from 1, and GetOutput takes the same kind.
        CSPOut* output = graph->GetOutput(graph->FindOutput(L"Cursors"));
        std::vector<double> values;
        if (CSPData* data = output->Lock()) {
            const double* v = data->GetVector(0);
            values.assign(v, v + data->GetLength());
            output->Unlock(false);
        }
        return values;
    }

    test::PlainFunctionFactory factory;
    CGraphClassFactory* previous = nullptr;
    CRecordingDisplay display;
    std::unique_ptr<CSPGraph> graph;
};

// ---- inputs and outputs ----------------------------------------------------------------------

TEST_F(GraphRequestsTest, InputsAndOutputsByRequest)
{
    MakeGraph();
    const std::vector<std::wstring> first { L"X", L"Y0", L"Y1" };
    EXPECT_EQ(Send(SGraphAddInputs { first }), 1);
    EXPECT_EQ(Send(SGraphAddInput { L"Y1" }), 0) << "a name that exists";
    EXPECT_EQ(Send(SGraphGetInputCount {}), 3);
    // One name that exists makes the whole answer 0, though the others were added.
    const std::vector<std::wstring> second { L"Y2", L"y0" };
    EXPECT_EQ(Send(SGraphAddInputs { second }), 0);
    EXPECT_EQ(Send(SGraphGetInputCount {}), 4);
    // Positions count from 1 and names match without regard to case: after X, Y0, Y1 and Y2, the
    // name y2 is at 4.
    EXPECT_EQ(Send(SGraphFindInput { L"y2" }), 4);
    // A name given twice in one request is added once, in its first spelling.
    const std::vector<std::wstring> third { L"Y3", L"y3", L"Y4" };
    // Y3 becomes input 5, y3 is refused as its duplicate, and Y4 still becomes 6; the one refusal
    // turns the answer into 0.
    EXPECT_EQ(Send(SGraphAddInputs { third }), 0);
    EXPECT_EQ(Send(SGraphGetInputCount {}), 6);
    EXPECT_EQ(Send(SGraphFindInput { L"y3" }), 5);
    EXPECT_EQ(Send(SGraphFindInput { L"y4" }), 6);
    EXPECT_EQ(Send(SGraphFindInput { L"nothing" }), 0);
    // Position 0 is nobody's, as counting starts at 1.
    EXPECT_EQ(Send(SGraphGetInput { 0 }), nullptr);
    EXPECT_EQ(Send(SGraphGetInput { 7 }), nullptr) << "past the last of the 6 inputs";
    EXPECT_EQ(Send(SGraphGetInput { 2 }), graph->GetInput(2));
    EXPECT_NE(Send(SGraphGetInput { 2 }), nullptr);
    // The first removal succeeds and the second finds no such name, so the answer tells whether
    // something was removed.
    EXPECT_EQ(Send(SGraphRemoveInput { L"Y2" }), 1);
    EXPECT_EQ(Send(SGraphRemoveInput { L"Y2" }), 0);
    // Position 1 is X, the first name added, which the search after it confirms.
    EXPECT_EQ(Send(SGraphRemoveInputAt { 1 }), 1);
    EXPECT_EQ(Send(SGraphFindInput { L"X" }), 0);
    EXPECT_EQ(Send(SGraphRemoveAllInputs {}), 1);
    EXPECT_EQ(Send(SGraphGetInputCount {}), 0);

    // Outputs: "Cursors" is there from the start; one with a consumer stays.
    EXPECT_EQ(Send(SGraphGetOutputCount {}), 1);
    EXPECT_EQ(Send(SGraphAddOutput { L"out" }), 1);
    EXPECT_EQ(Send(SGraphAddOutput { L"OUT" }), 0);
    // Cursors holds position 1, so the first added output is 2.
    EXPECT_EQ(Send(SGraphFindOutput { L"Out" }), 2);
    CSPOut* out = Send(SGraphGetOutput { 2 });
    ASSERT_EQ(out, graph->GetOutput(2));
    EXPECT_EQ(Send(SGraphGetOutput { 3 }), nullptr);
    CSPIn consumer;
    // A connected consumer blocks removal both by name and by entry; once it disconnects, the same
    // entry can go.
    ASSERT_TRUE(consumer.Connect(out));
    EXPECT_EQ(Send(SGraphRemoveOutput { L"out" }), 0);
    EXPECT_EQ(Send(SGraphRemoveOutputEntry { out }), 0);
    ASSERT_TRUE(consumer.Disconnect());
    EXPECT_EQ(Send(SGraphRemoveOutputEntry { out }), 1);
    // The entry has just been removed, so its name is no longer found.
    EXPECT_EQ(Send(SGraphRemoveOutput { L"out" }), 0);
    EXPECT_EQ(Send(SGraphGetOutputCount {}), 1);
}

// ---- answers ---------------------------------------------------------------------------------

TEST_F(GraphRequestsTest, TheRequestsWhoseSendersAskForSuccessAnswer1)
{
    MakeGraph(0b11);
    const SSegmentInfo segment { 10, 20, 5, L"seg", 1 };
    const SMarkerInfo marker { 30, 40, L"mark", 2 };
    SMetaSegmentInfo meta;
    meta.id = L"m";
    meta.x0 = 10, meta.x1 = 20, meta.y0 = 80, meta.y1 = 20;
    meta.paneMask = 1;
    const std::wstring name = L"Y0";
    // Pairs a label for the failure text with the request to send; the int result lets requests of
    // different types share one table.
    struct SCase {
        const char* what;
        std::function<int()> send;
    };
    // The rows run in order and build on one another: REMOVE_FUNCTION needs the function added
    // before it, and DELETE_SEGMENTS at the end clears what ADD_SEGMENT put in.
    const SCase cases[] = {
        { "SET_CREATE_OPTION", [&] { return Send(SGraphSetCreateOption { 1 }); } },
        { "ADD_SEGMENT",
            [&] {
                const int answer = Send(SGraphAddSegment { &segment, 2 });
                // Pane mask 2: the second pane only.
                EXPECT_TRUE(graph->GetPaneSegments(0).GetSegments().empty());
                EXPECT_EQ(graph->GetPaneSegments(1).GetSegments().size(), 1u);
                // The size check above doesn't stop the test, so the first element is read only if
                // there is one.
                if (!graph->GetPaneSegments(1).GetSegments().empty()) {
                    EXPECT_EQ(graph->GetPaneSegments(1).GetSegments()[0]->text, L"seg");
                }
                return answer;
            } },
        { "ADD_MARKER",
            [&] {
                return Send(SGraphAddMarker { &marker, -1 });
            } },
        { "SET_META_SEGMENT",
            [&] {
                return Send(SGraphSetMetaSegment { &meta, 0 });
            } },
        { "SET_META_SEGMENT end of batch",
            [&] {
                // A null record carries no segment; the count of 1 checked after the loop shows
                // that it adds none.
                return Send(SGraphSetMetaSegment { nullptr, 1 });
            } },
        { "SET_CURSOR_POSITION",
            [&] {
                return Send(SGraphSetCursorPosition { 1, 50, 5, 1 });
            } },
        { "SET_PLAY_CURSOR",
            [&] {
                return Send(SGraphSetPlayCursor { 25, 0, -1 });
            } },
        { "HIDE_PLAY_CURSOR", [&] { return Send(SGraphHidePlayCursor {}); } },
        { "ADD_FUNCTION",
            [&] {
                return Send(SGraphAddFunction { name, kFunctionWave });
            } },
        { "REMOVE_FUNCTION", [&] { return Send(SGraphRemoveFunction { name }); } },
        { "DELETE_SEGMENTS", [&] { return Send(SGraphDeleteSegments {}); } },
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.send(), 1) << c.what;
    EXPECT_EQ(graph->GetCreateOption(), 1);
    // Deleting segments has emptied pane 1 but left the meta segment, so its count is still 1.
    EXPECT_TRUE(graph->GetPaneSegments(1).GetSegments().empty());
    EXPECT_EQ(graph->GetMetaSegmentCount(), 1);
    EXPECT_TRUE(graph->IsRedrawEnabled());
    EXPECT_TRUE(graph->updatesEnabled());
    // A request of no row is answered "not supported".
    SGraphGetInputCount probe { -1 };
    SGuiRequest unknown;
    unknown.Carry(probe);
    // Posted by number through the untyped overload, since no request type here carries 0x1065.
    Send(0x1065, unknown);
    EXPECT_EQ(probe.result, 157);
}

TEST_F(GraphRequestsTest, ANewFunctionShowsWhatTheGraphShows)
{
    MakeGraph();
    // These settings are committed before the function exists, so it can have them only by taking
    // them over when it is made.
    SSPGraphSettings* edit = graph->BeginSettings();
    edit->orientation = 90;
    edit->mirroring = 1;
    edit->axes[0].viewMin = 20;
    edit->axes[0].viewMax = 60;
    edit->overview = true;
    graph->EndSettings(true);
    ASSERT_EQ(graph->AddInput(L"Y0"), 1);
    const std::wstring name = L"Y0";
    ASSERT_EQ(Send(SGraphAddFunction { name, kFunctionWave, 1 }), 1);
    CFunction* function = graph->FindFunction(name);
    CDataSet* dataSet = graph->FindDataSet(name);
    // Both pointers are used below, so the test stops here if either is null.
    ASSERT_TRUE(function && dataSet);
    EXPECT_EQ(function->GetOrientation(), 90);
    EXPECT_EQ(function->GetMirroring(), 1);
    EXPECT_EQ(function->GetMode(), 1);
    // The function gets the view, 20 to 60, and not the range of 0 to 100, although the overview
    // has put it in mode 1.
    EXPECT_EQ(function->GetAxis(0).GetMin(), 20);
    EXPECT_EQ(function->GetAxis(0).GetMax(), 60);
    EXPECT_EQ(dataSet->GetMode(), 1);
    EXPECT_EQ(dataSet->GetAxis(0).GetMin(), 20);
    EXPECT_EQ(dataSet->GetAxis(0).GetMax(), 60);
    // The function's record joins the settings.
    EXPECT_NE(graph->GetSettings()->FindFunctionParams(name), nullptr);
    // An unknown type makes nothing.
    const std::wstring other = L"Y1";
    // Type 9 is refused with 0, and the lookup that follows shows that no half-made function stays
    // behind.
    EXPECT_EQ(Send(SGraphAddFunction { other, 9, 1 }), 0);
    EXPECT_EQ(graph->FindFunction(other), nullptr);
}

TEST_F(GraphRequestsTest, TheSettingsEditStaysOpenUntilACommit)
{
    MakeGraph();
    SSPGraphSettings* edit = Send(SGraphBeginSettings {});
    ASSERT_NE(edit, nullptr);
    // A second begin joins the edit already open instead of starting a fresh copy.
    EXPECT_EQ(Send(SGraphBeginSettings {}), edit);
    edit->orientation = 180;
    // Ending without a commit leaves the committed orientation at 0, yet the edit keeps its 180.
    EXPECT_EQ(Send(SGraphEndSettings { false }), 0);
    EXPECT_EQ(graph->GetSettings()->orientation, 0);
    EXPECT_EQ(Send(SGraphBeginSettings {}), edit);
    // Nothing is written again before this commit, so the 180 can come only from the edit that
    // stayed open.
    Send(SGraphEndSettings { true });
    EXPECT_EQ(graph->GetSettings()->orientation, 180);
}

// ---- selections ------------------------------------------------------------------------------

TEST_F(GraphRequestsTest, SelectionsByRequest)
{
    MakeGraph(0b11);
    AddSelection(L"a", 0b11);
    AddSelection(L"b", 0b11);
    SSPSelectionSettings settings;
    settings.name = L"b";
    // The record is question and answer in one: its name selects the selection, and the rest is
    // filled in.
    Send(SGraphGetSelection { &settings });
    EXPECT_EQ(settings.name, L"b");
    EXPECT_EQ(settings.world.GetCount(), 4);
    settings.name = L"none";
    Send(SGraphGetSelection { &settings });
    // An emptied name is how the record says that nothing was found.
    EXPECT_EQ(settings.name, L"");

    // Activated in the first pane that has it inactive.
    Send(SGraphActivateSelection { L"a" });
    // Both panes hold an "a", but one event shows that a single pane activated it.
    EXPECT_EQ(display.events, (std::vector<SRecordedEvent> { { UWM_SHELL_SELECTIONACTIVATED, 0, L"a" } }));

    const std::wstring active = L"active";
    const std::wstring none;
    // The word "active" stands for whatever selection is active in a pane; a pane without one
    // loses nothing.
    SGraphDeleteSelections del { active, none };
    Send(del);
    // Pane 0's "a" was the active one; pane 1 has no active selection and keeps both.
    EXPECT_FALSE(HasSelection(0, L"a"));
    EXPECT_TRUE(HasSelection(0, L"b"));
    EXPECT_EQ(SelectionCount(1), 2);
    Send(del);
    EXPECT_EQ(SelectionCount(0), 1) << "no active selection: nothing deleted";
    EXPECT_EQ(SelectionCount(1), 2);
    // Pane 1 activates its "a"; then it is active wherever it is, and nothing is reported.
    display.events.clear();
    Send(SGraphActivateSelection { L"a" });
    Send(SGraphActivateSelection { L"a" });
    EXPECT_EQ(display.events, (std::vector<SRecordedEvent> { { UWM_SHELL_SELECTIONACTIVATED, 0, L"a" } }));
    Send(del);
    EXPECT_EQ(SelectionCount(1), 1);

    display.events.clear();
    Send(SGraphActivateSelection { L"b" });
    // The first request deactivates "b" and is reported; the second finds it inactive already and
    // reports nothing, so three requests give two events.
    Send(SGraphDeactivateSelection { L"b" });
    Send(SGraphDeactivateSelection { L"b" });
    EXPECT_EQ(display.events,
        (std::vector<SRecordedEvent> {
            { UWM_SHELL_SELECTIONACTIVATED, 0, L"b" }, { UWM_SHELL_SELECTIONDEACTIVATED, 0, L"b 0" } }));

    const std::wstring all = L"ALL";
    // "ALL" also takes selections that aren't active: by now each pane holds just its "b", and
    // both go.
    del.selector = all;
    Send(del);
    EXPECT_EQ(SelectionCount(0), 0);
    EXPECT_EQ(SelectionCount(1), 0);

    // A selection of pane mask 2 goes to the second pane only.
    SSPSelectionSettings second;
    second.name = L"c";
    second.world.x = { 10, 30, 30 };
    second.world.y = { 10, 10, 90 };
    second.paneMask = 0b10;
    Send(SGraphSetSelection { &second });
    EXPECT_FALSE(HasSelection(0, L"c"));
    EXPECT_TRUE(HasSelection(1, L"c"));
}

// Builds the table the listing is written into, with six text fields in this order. The test reads
// field 0, the id.
CShellTablePtr ListingTable()
{
    CShellTablePtr table(new CShellTable(nullptr, 6, 0, 0, 0));
    const wchar_t* names[] = { L"id", L"splitters", L"boundrect", L"text", L"modified", L"activated" };
    for (int i = 0; i < 6; ++i)
        table->DefineField(false, nullptr, i, TFIELD_STRING, names[i]);
    return table;
}

TEST_F(GraphRequestsTest, TheListingIsWrittenOnlyIntoATableNoOtherShellHolds)
{
    MakeGraph(0b11);
    AddSelection(L"a", 0b11);
    CShellTablePtr table = ListingTable();
    // The request keeps a plain pointer, so the table must stay alive across both sends.
    SGraphListMetaSegments r { table.get() };
    {
        // Another shell holds the table: nothing is written and the answer is 0.
        std::atomic<bool> held = false;
        std::atomic<bool> release = false;
        // A second thread stands in for the other shell, since the graph handles the request on
        // this one.
        std::thread other([&] {
            table->Lock();
            // Set after the lock is taken, so once the loop below ends the table is certainly
            // held.
            held = true;
            while (!release)
                std::this_thread::yield();
            table->Unlock();
        });
        while (!held)
            std::this_thread::yield();
        // The other thread lets go only after this call returns. A graph that waited for the lock
        // would therefore hang here; it has to give up and answer 0.
        EXPECT_EQ(Send(r), 0);
        release = true;
        // Joined before the next send, so the table is free again by then.
        other.join();
    }
    EXPECT_EQ(table->GetNumEntries(), 0);
    EXPECT_EQ(Send(r), 1);
    ASSERT_EQ(table->GetNumEntries(), 1) << "one entry per name, also over two panes";
    std::wstring id;
    ASSERT_TRUE(table->GetText(0, 0, id));
    EXPECT_EQ(id, L"a");
}

// ---- meta segments and popup items -------------------------------------------------------------

TEST_F(GraphRequestsTest, MetaSegmentsByRequest)
{
    MakeGraph(0b11);
    SMetaSegmentInfo record;
    record.id = L"m";
    record.x0 = 10, record.x1 = 20, record.y0 = 80, record.y1 = 20;
    record.caption = L"first";
    record.paneMask = 0b11;
    // The request points at the record, so later changes to the record go out with the next send
    // of the same object.
    SGraphSetMetaSegment set { &record, 0 };
    Send(set);
    EXPECT_NE(graph->GetPlotArea(0)->FindMetaSegment(L"m"), nullptr);
    EXPECT_NE(graph->GetPlotArea(1)->FindMetaSegment(L"m"), nullptr);

    // The index field works both ways: -1 asks for a search by id, and after a send it holds the
    // position found, or the count when there is no record.
    SGraphGetMetaSegment get { nullptr, -1 };
    EXPECT_EQ(Send(get), 1);
    EXPECT_EQ(get.index, 1) << "a null record asks for the count";
    SMetaSegmentInfo found;
    found.id = L"m";
    get.info = &found;
    get.index = -1;
    EXPECT_EQ(Send(get), 1);
    // Positions in this list count from 0, unlike those of inputs and outputs.
    EXPECT_EQ(get.index, 0);
    EXPECT_EQ(found.caption, L"first");
    EXPECT_EQ(found.paneMask, 0b11u);
    // The list holds one entry, so index 1 is past its end.
    get.index = 1;
    EXPECT_EQ(Send(get), 0);
    found.id = L"other";
    // Back to -1, since the search by id happens only with that index.
    get.index = -1;
    EXPECT_EQ(Send(get), 0);

    // A smaller pane mask takes it out of the pane that left the mask.
    record.paneMask = 0b10;
    // The id is known already, so this changes the existing entry; the count of 1 checked further
    // down confirms that none was added.
    Send(set);
    EXPECT_EQ(graph->GetPlotArea(0)->FindMetaSegment(L"m"), nullptr);
    EXPECT_NE(graph->GetPlotArea(1)->FindMetaSegment(L"m"), nullptr);

    // Deleting an unknown id leaves the list as it was.
    Send(SGraphDeleteMetaSegment { L"nothing" });
    EXPECT_EQ(graph->GetMetaSegmentCount(), 1);
    Send(SGraphDeleteMetaSegment { L"m" });
    EXPECT_EQ(graph->GetMetaSegmentCount(), 0);
    EXPECT_EQ(graph->GetPlotArea(1)->FindMetaSegment(L"m"), nullptr);
    get.index = 0;
    EXPECT_EQ(Send(get), 0) << "index 0 of an empty list";

    // The list was emptied above, so the segment is put back to give the request that deletes
    // everything something to remove.
    Send(set);
    Send(SGraphDeleteMetaSegments {});
    EXPECT_EQ(graph->GetMetaSegmentCount(), 0);
    EXPECT_EQ(graph->GetPlotArea(1)->FindMetaSegment(L"m"), nullptr);
}

TEST_F(GraphRequestsTest, PopupItemsAndTheirStatesByRequest)
{
    MakeGraph();
    // A star makes a separator, ">More" opens a submenu and "<" closes it. The rest are items
    // numbered from 0 in the order of the list, so x is 0 and y is 1.
    const std::vector<std::wstring> items { L"*", L">More", L"x", L"<", L"y" };
    Send(SGraphSetPopupItems { &items });
    ASSERT_EQ(graph->GetPopupItems().size(), 5u);
    const auto state = [&](int number, int enabled, int checked) {
        Send(SGraphSetPopupItemState { number, enabled, checked });
    };
    // A -1 leaves that flag as it is.
    state(1, -1, -1);
    // There is no item 7, so this changes nothing, as the loop below confirms.
    state(7, 0, 1);
    for (const auto& item : graph->GetPopupItems())
        EXPECT_TRUE(item.enabled == 1 && item.checked == 0);
    state(1, 0, 1);
    // The stored list also counts separators and submenu marks, so item number 1 sits at index 4.
    EXPECT_EQ(graph->GetPopupItems()[4].enabled, 0) << "item 1 is y";
    EXPECT_EQ(graph->GetPopupItems()[4].checked, 1);
    EXPECT_EQ(graph->GetPopupItems()[2].enabled, 1);
    // Sent without a list, the request clears the items.
    Send(SGraphSetPopupItems {});
    EXPECT_TRUE(graph->GetPopupItems().empty());
}

// ---- cursors, title, redraw, output --------------------------------------------------------------

TEST_F(GraphRequestsTest, ACursorRequestOfNoChangeLeavesTheCursorOutputAlone)
{
    MakeGraph();
    SSPGraphSettings* edit = graph->BeginSettings();
    edit->cursor1Shown = edit->cursor2Shown = 1;
    graph->EndSettings(true);
    graph->show();
    auto* pair = static_cast<test::TwoLinePair*>(graph->GetPlotArea(0)->GetCursorPair());
    ASSERT_NE(pair, nullptr);
    const std::vector<double> before = CursorOutput();
    // Sends cursor 1 to the place it already has, without activation, so nothing is left to
    // change.
    SGraphSetCursorPosition r { 1, pair->first.x, pair->first.y, 0 };
    EXPECT_EQ(Send(r), 1);
    EXPECT_EQ(CursorOutput(), before);
    // The same request now differs from the cursor's place in x alone.
    r.x = 55;
    Send(r);
    EXPECT_EQ(pair->first.x, 55);
    // The size is checked before indexing, because the helper returns an empty vector when the
    // output holds no data.
    ASSERT_EQ(CursorOutput().size(), 20u);
    EXPECT_EQ(CursorOutput()[5], 55) << "cursor 1's x on the output";
    // Selecting it is a change even in place.
    r.activation = 1;
    // The position is still 55, so the selection is the one difference, and element 0 of the
    // output turns to 1.
    Send(r);
    EXPECT_TRUE(pair->first.IsSelected());
    EXPECT_EQ(CursorOutput()[0], 1);
}

TEST_F(GraphRequestsTest, TitleAndRedrawByRequest)
{
    MakeGraph();
    Send(SGraphSetTitle { L"one\ntwo" });
    EXPECT_EQ(graph->GetTitle().GetText(), L"one\ntwo");
    // The line feed in the text splits the title into two lines.
    EXPECT_EQ(graph->GetTitle().GetLineCount(), 2);
    Send(SGraphSuspendRedraw {});
    EXPECT_FALSE(graph->IsRedrawEnabled());
    // Qt's own update flag has to follow the graph's, or the widget would still repaint while
    // redraw is suspended.
    EXPECT_FALSE(graph->updatesEnabled());
    Send(SGraphResumeRedraw {});
    EXPECT_TRUE(graph->IsRedrawEnabled());
    EXPECT_TRUE(graph->updatesEnabled());
}

TEST_F(GraphRequestsTest, AnImageIsSavedByRequest)
{
    MakeGraph();
    // The folder and the image in it are removed when this object goes out of scope.
    QTemporaryDir folder;
    const std::wstring file = QDir(folder.path()).filePath(QStringLiteral("graph.png")).toStdWString();
    EXPECT_EQ(Send(SGraphSaveImage { file, 0, 1 }), 1);
    const QImage image(QString::fromStdWString(file));
    // The image has the size given to Create, 640 by 480.
    EXPECT_EQ(image.size(), QSize(640, 480));
}

// ---- printing ------------------------------------------------------------------------------------

class PrinterName {
public:
    // Changes the printer name for the life of the object. The setup is shared by the whole
    // process, so the old name is kept for the destructor.
    explicit PrinterName(const std::wstring& name)
    {
        std::lock_guard lock(GetPrintSetupLock());
        m_previous = GetPrintSetup()->printerName;
        GetPrintSetup()->printerName = name;
    }
    // Runs also when a failed ASSERT leaves the test early, so the next test finds the old name.
    ~PrinterName()
    {
        std::lock_guard lock(GetPrintSetupLock());
        GetPrintSetup()->printerName = m_previous;
    }

private:
    std::wstring m_previous;
};

// Runs the event loop until the condition holds or 2000 rounds have passed. With at least 1 ms of
// sleep in a round, that is two seconds or more before it gives up.
bool PumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, because the last round may have brought the condition about.
    return done();
}

TEST_F(GraphRequestsTest, PrintingToAPdfFileReportsStop)
{
    MakeGraph();
    QTemporaryDir folder;
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("graph.pdf"));
    // Declared at test level, so the name stays in force until the print, which ends after the
    // request is answered, is done.
    PrinterName name(pdf.toStdWString());
    Send(SGraphPrint { 1 });
    ASSERT_TRUE(PumpUntil([&] { return !display.events.empty(); }));
    // Comparing the whole list also shows that STOP was reported once and nothing else with it.
    EXPECT_EQ(display.events, (std::vector<SRecordedEvent> { { UWM_UNIT_STOP, 0, L"" } }));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST_F(GraphRequestsTest, APrinterThatCannotBeOpenedIsToldAndReportsStopAfterTheBox)
{
    MakeGraph();
    // Takes the question in place of a message box, which would wait for somebody to close it.
    HeadlessPrompt prompt;
    UserPrompt* previousPrompt = UserPrompt::Install(&prompt);
    PrinterName name(L"no printer of this name");
    Send(SGraphPrint {});
    // An EXPECT, so that after a failure the test still goes on to restore the prompt below; the
    // local one is destroyed at the end.
    EXPECT_TRUE(PumpUntil([&] { return !display.events.empty(); }));
    UserPrompt::Install(previousPrompt);
    EXPECT_EQ(prompt.AskedCount(), 1);
    EXPECT_EQ(prompt.LastRequest().text, L"Could not open default printer");
    EXPECT_EQ(display.events, (std::vector<SRecordedEvent> { { UWM_UNIT_STOP, 0, L"" } }));
}

// Whatever the result held before, the request is answered with its zero value: a count 0,
// a pointer null.
TEST_F(GraphRequestsTest, ARequestQueuedBehindADeletedGraphAnswers0)
{
    // Supplies an address that is not null, so a null result proves that the answer was written.
    SSPGraphSettings stale(true);
    SGraphGetInputCount count;
    SGraphBeginSettings settings;
    // Each carries its request and gives its number.
    const std::function<unsigned(SGuiRequest&)> carries[] = {
        [&](SGuiRequest& r) {
            // Set to -1 so that the 0 expected at the end has to come from the answer.
            count.result = -1;
            r.Carry(count);
            return SGraphGetInputCount::kId;
        },
        [&](SGuiRequest& r) {
            settings.result = &stale;
            r.Carry(settings);
            return SGraphBeginSettings::kId;
        },
    };
    for (const auto& carry : carries) {
        // Each round deletes its graph, so the next one needs a new one.
        MakeGraph();
        SGuiRequest r;
        const unsigned message = carry(r);
        r.m_event.Reset();
        ASSERT_TRUE(graph->PostRequest(message, r));
        // The graph goes while the request is still queued and not yet handled.
        graph.reset();
        QCoreApplication::sendPostedEvents();
        // The sender must be released even though its graph is gone, or a waiting shell would wait
        // forever.
        EXPECT_TRUE(r.m_event.Wait(0));
    }
    EXPECT_EQ(count.result, 0);
    EXPECT_EQ(settings.result, nullptr);
}

// Requests of numbers the graph has no row for.
struct SNoSuchCount {
    static constexpr unsigned kId = 0x2001;
    int result = 0;
};
struct SNoSuchInput {
    static constexpr unsigned kId = 0x2002;
    CSPIn* result = nullptr;
};

// A number no row handles (a display's request, numbers beside the graph's own) is answered
// "not supported", never a 0 that reads as success; the graph goes on answering its own.
TEST_F(GraphRequestsTest, ARequestWithoutAHandlerIsAnsweredNotSupported)
{
    MakeGraph();
    for (const unsigned message :
        { UWM_DISPLAY_CREATE_GRAPH, UWM_GRAPH_GET_SELECTION - 1, 0x1065u, 0x10C1u, 0x2000u }) {
#ifndef NDEBUG
        // Captured anew for each number, so the text read below belongs to this request alone.
        testing::internal::CaptureStderr();
#endif
        // Whatever it carries, the answer reaches the carried request.
        SNoSuchCount probe { -1 };
        SGuiRequest r;
        r.Carry(probe);
        Send(message, r);
        EXPECT_EQ(probe.result, 157) << std::hex << message;
#ifndef NDEBUG
        // Debug builds name the number once.
        const std::string log = testing::internal::GetCapturedStderr();
        char line[80];
        std::snprintf(
            line, sizeof line, "graph request 0x%04X (%u): no handler, answered 157\n", message, message);
        EXPECT_NE(log.find(line), std::string::npos) << log;
        // The first and last places found are the same, so the line occurs exactly once.
        EXPECT_EQ(log.find(line), log.rfind(line)) << log;
#endif
    }
    // A known request still works after the unknown ones: the graph has no inputs and says so with
    // 0.
    EXPECT_EQ(Send(SGraphGetInputCount {}), 0);
}

// A typed request whose number has no row: a whole-number result says "not supported", a
// pointer result is null. A number the graph knows that comes without its struct (the sender
// and the graph out of step) is not supported either.
TEST_F(GraphRequestsTest, ATypedRequestWithoutARowOrAStructIsAnsweredNotSupported)
{
    MakeGraph();
    ASSERT_EQ(graph->AddInput(L"X"), 1);
    // The typed Send sets the result to 0 beforehand, so kNotSupported must come from the graph.
    EXPECT_EQ(Send(SNoSuchCount {}), kNotSupported);
    CSPIn stale;
    SNoSuchInput input { &stale };
    SGuiRequest r;
    r.Carry(input);
    // Sent through the untyped overload, because the typed one would clear the stale pointer first
    // and hide whether the graph did.
    Send(SNoSuchInput::kId, r);
    EXPECT_EQ(input.result, nullptr);
    // Without a struct the number is answered (nothing to write into) and the graph goes on.
    r.Release();
    // With nothing carried there is no result to compare; the check is that Send sees the event
    // signalled.
    Send(UWM_GRAPH_GET_INPUT_COUNT, r);
    // Carrying another request under that number is the same fault.
    SNoSuchCount other { -1 };
    r.Carry(other);
    // The number belongs to the input count, but the carried struct is of another type, so it must
    // not be filled in as if it were one.
    Send(UWM_GRAPH_GET_INPUT_COUNT, r);
    EXPECT_EQ(other.result, kNotSupported);
    // The one input added at the start is still counted, so the faulty requests did no harm.
    EXPECT_EQ(Send(SGraphGetInputCount {}), 1);
}

// A row is made only from a handler of exactly its request type.
void HandleGetInput(CSPGraph&, SGraphGetInput&, CRequestTicket&)
{
}
void HandleSlots(CSPGraph&, SGuiRequest&, CRequestTicket&)
{
}
// True when a row can be made from the pair. As a requirement, a mismatch becomes a false value
// that static_assert can test, and not a compile error.
template <class R, auto Handler>
concept MakesGraphRow = requires
{
    RequestRow<CSPGraph, R, Handler>();
};
static_assert(MakesGraphRow<SGraphGetInput, &HandleGetInput>);
// The handler takes a request for an input, so it can't serve one for an output.
static_assert(!MakesGraphRow<SGraphGetOutput, &HandleGetInput>);
// A handler of the raw request is refused too: the parameter must be the typed struct.
static_assert(!MakesGraphRow<SGraphGetInput, &HandleSlots>);
static_assert(!MakesGraphRow<SGraphGetInputCount, &HandleGetInput>);

// ---- the user ------------------------------------------------------------------------------------

TEST_F(GraphRequestsTest, TheContextMenuHoldsTheScriptItemsAndCopyPrint)
{
    MakeGraph();
    const std::vector<std::wstring> items { L"*", L">More", L"x", L"<", L"y" };
    graph->SetPopupItems(&items);
    // A menu asked for by key has no mouse position, hence the -1 coordinates; the menu goes to
    // the centre instead.
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
    QApplication::sendEvent(graph.get(), &keyboard);
    QMenu* menu = graph->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    // Shown without waiting for a choice, at the centre of the graph.
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), graph->mapToGlobal(graph->rect().center()));
    const QList<QAction*> actions = menu->actions();
    // The five are a separator, More, y, the separator before the last entry, and Copy/Print...
    // itself; x lies in the submenu.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions[0]->isSeparator());
    ASSERT_NE(actions[1]->menu(), nullptr);
    EXPECT_EQ(actions[1]->text(), QStringLiteral("More"));
    const QList<QAction*> sub = actions[1]->menu()->actions();
    ASSERT_EQ(sub.size(), 1);
    EXPECT_EQ(sub[0]->text(), QStringLiteral("x"));
    // The action's data is the item number the script will see, counted on through submenus: x is
    // 0 and y, back at the top level, is 1.
    EXPECT_EQ(sub[0]->data().toInt(), 0);
    EXPECT_EQ(actions[2]->text(), QStringLiteral("y"));
    EXPECT_EQ(actions[2]->data().toInt(), 1);
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Copy/Print..."));
    EXPECT_EQ(actions[4]->data().toInt(), 32774);
    // Triggering y reports its number 1, although it stands at row 2 of the menu.
    actions[2]->trigger();
    EXPECT_EQ(display.events, (std::vector<SRecordedEvent> { { UWM_SHELL_CMITEM, 1, L"" } }));
    // Copy/Print... reports nothing to the script.
    actions[4]->trigger();
    EXPECT_EQ(display.events.size(), 1u);
    menu->hide();
}

// Whether a menu as drawn shows a separator as a line of its own: within the separator's row
// a line darker than the menu, with the menu's own colour right above and below it, apart
// from the menu's frame and from a neighbouring separator. The menu's colour is read beside
// the text of the item given.
bool SeparatorLineShows(QMenu& menu, QAction* separator, QAction* item)
{
    const QImage image = menu.grab().toImage();
    const QRect row = menu.actionGeometry(separator);
    // Seven eighths across, clear of short item texts: in a row 160 wide that starts at 0, x is
    // 140.
    const int x = row.left() + row.width() * 7 / 8;
    const QColor background = image.pixelColor(x, menu.actionGeometry(item).center().y());
    // Allows 12 steps of difference in each colour channel, so slight shading still counts as the
    // menu's own colour.
    const auto near = [&](int y) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.red() - background.red()) <= 12 && std::abs(c.green() - background.green()) <= 12
            && std::abs(c.blue() - background.blue()) <= 12;
    };
    // Keeps y between 1 and the height less 2, because the rows above and below it are read as
    // well.
    for (int y = std::max(row.top(), 1); y <= std::min(row.bottom(), image.height() - 2); ++y)
        if (image.pixelColor(x, y).lightness() < background.lightness() - 40 && near(y - 1) && near(y + 1))
            return true;
    return false;
}

// Every separator the script asked for takes its row in the menu as shown: first in the menu,
// next to another, last in a submenu.
TEST_F(GraphRequestsTest, TheContextMenuShowsEverySeparatorOfTheScript)
{
    MakeGraph();
    const std::vector<std::wstring> items { L"*", L">More", L"x", L"*", L"<", L"y", L"*", L"*", L"z" };
    graph->SetPopupItems(&items);
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
    QApplication::sendEvent(graph.get(), &keyboard);
    QMenu* menu = graph->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    // The rows from the top: separator, More, y, separator, separator, z, separator, Copy/Print...
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 8);
    // Carries the lowest edge so far, so that each row is checked to start no higher than the one
    // before it ended.
    int bottom = 0;
    for (QAction* action : actions) {
        const QRect row = menu->actionGeometry(action);
        EXPECT_GT(row.height(), 0) << actions.indexOf(action) << " " << action->text().toStdString();
        EXPECT_GE(row.top(), bottom) << actions.indexOf(action);
        bottom = std::max(bottom, row.bottom());
    }
    EXPECT_TRUE(actions[0]->isSeparator());
    EXPECT_LT(menu->actionGeometry(actions[0]).bottom(), menu->actionGeometry(actions[1]).top());
    // Rows 3 and 4 are the two neighbouring separators, which must show as two lines. Row 2, the
    // item y, supplies the background colour.
    for (int i : { 0, 3, 4, 6 }) {
        ASSERT_TRUE(actions[i]->isSeparator()) << i;
        EXPECT_TRUE(SeparatorLineShows(*menu, actions[i], actions[2])) << "the separator in row " << i;
    }
    // The submenu: x, then its separator, shown as well.
    QMenu* more = actions[1]->menu();
    ASSERT_NE(more, nullptr);
    // The submenu is opened so that it gets its layout before its rows are measured and drawn.
    more->popup(menu->mapToGlobal(menu->actionGeometry(actions[1]).topRight()));
    const QList<QAction*> sub = more->actions();
    ASSERT_EQ(sub.size(), 2);
    EXPECT_TRUE(sub[1]->isSeparator());
    EXPECT_GT(more->actionGeometry(sub[1]).height(), 0);
    EXPECT_TRUE(SeparatorLineShows(*more, sub[1], sub[0])) << "the submenu's last row";
    more->hide();
    menu->hide();
}

TEST_F(GraphRequestsTest, TheContextMenuMayLeaveOutCopyPrintAndHasNoLimitOfItems)
{
    MakeGraph();
    // Without script items: Copy/Print... alone, at the mouse.
    const QPoint at = graph->mapToGlobal(QPoint(30, 40));
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(30, 40), at);
    QApplication::sendEvent(graph.get(), &mouse);
    ASSERT_NE(graph->GetContextMenu(), nullptr);
    EXPECT_EQ(graph->GetContextMenu()->pos(), at);
    // Without script items no separator is put before Copy/Print... either.
    ASSERT_EQ(graph->GetContextMenu()->actions().size(), 1);
    EXPECT_EQ(graph->GetContextMenu()->actions()[0]->data().toInt(), 32774);

    // 150 items and no Copy/Print...: the last item reports its own number.
    std::vector<std::wstring> items;
    for (int i = 0; i < 150; ++i)
        items.push_back(L"item " + std::to_wstring(i));
    graph->SetPopupItems(&items);
    graph->SetPopupItemState(3, 0, 1);
    // The call returns the setting it replaces: false here, and true when it is switched back at
    // the end.
    EXPECT_FALSE(graph->SetNoCopyPrintItem(true));
    QApplication::sendEvent(graph.get(), &mouse);
    QMenu* menu = graph->GetContextMenu();
    const QList<QAction*> actions = menu->actions();
    // Exactly 150, so the separator that goes with Copy/Print... is left out along with it.
    ASSERT_EQ(actions.size(), 150);
    EXPECT_FALSE(actions[3]->isEnabled());
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_TRUE(actions[4]->isEnabled());
    EXPECT_FALSE(actions[4]->isChecked());
    // The last item goes before item 120, so the events have to follow the items chosen and not
    // their order in the menu.
    actions[149]->trigger();
    actions[120]->trigger();
    EXPECT_EQ(display.events,
        (std::vector<SRecordedEvent> { { UWM_SHELL_CMITEM, 149, L"" }, { UWM_SHELL_CMITEM, 120, L"" } }));
    EXPECT_TRUE(graph->SetNoCopyPrintItem(false));
    menu->hide();
}

TEST_F(GraphRequestsTest, APaneActivatedDeselectsTheCursorsOfTheOtherPanes)
{
    MakeGraph(0b11);
    graph->show();
    auto* other = static_cast<test::TwoLinePair*>(graph->GetPlotArea(1)->GetCursorPair());
    // Cursors are numbered from 1 here, so 2 selects the second.
    other->SelectCursor(2);
    ASSERT_TRUE(other->second.IsSelected());
    // Set beforehand, so that the graph can be seen to clear it.
    display.dialogFocused = true;
    // Posted and not sent, so the graph acts on it once the queue runs below.
    ASSERT_TRUE(PostWindowMessage(
        graph.get(), UWM_GRAPH_PANE_ACTIVATED, 0, reinterpret_cast<LPARAM>(graph->GetPlotArea(0))));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(graph->GetActivePane(), 0);
    EXPECT_FALSE(other->first.IsSelected());
    EXPECT_FALSE(other->second.IsSelected());
    EXPECT_FALSE(display.dialogFocused);
    EXPECT_EQ(display.sent,
        (std::vector<test::SSentMessage> {
            { UWM_DISPLAY_GRAPH_ACTIVATED, reinterpret_cast<std::intptr_t>(graph.get()) } }));
}

TEST_F(GraphRequestsTest, AClickOnTheGraphActivatesItsPaneAgain)
{
    MakeGraph(0b11);
    graph->show();
    // A new graph has no active pane, shown as -1; the click has to choose one.
    ASSERT_EQ(graph->GetActivePane(), -1);
    // A click on one of its windows (the title) with no pane active: pane 0.
    SendWindowMessage(graph.get(), WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(graph->GetActivePane(), 0);
    graph->SetActivePane(1);
    // Forgets what the first click and the change of pane sent, so the check at the end sees the
    // second click alone.
    display.sent.clear();
    // A click where no window of the graph lies keeps the active pane.
    QPoint free(-1, -1);
    for (int y = 0; y < graph->height() && free.x() < 0; ++y)
        for (int x = 0; x < graph->width() && free.x() < 0; ++x)
            if (!graph->childAt(x, y))
                free = QPoint(x, y);
    ASSERT_GE(free.x(), 0) << "the graph shows its background somewhere";
    QMouseEvent press(QEvent::MouseButtonPress, free, graph->mapToGlobal(free), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the graph, so the result doesn't depend on the real mouse.
    QApplication::sendEvent(graph.get(), &press);
    EXPECT_EQ(graph->GetActivePane(), 1);
    EXPECT_EQ(display.sent,
        (std::vector<test::SSentMessage> {
            { UWM_DISPLAY_GRAPH_ACTIVATED, reinterpret_cast<std::intptr_t>(graph.get()) } }));
}

TEST_F(GraphRequestsTest, TheFocusComingToTheGraphIsReportedAsRestore)
{
    MakeGraph();
    display.dialogFocused = true;
    // The event is made by hand, since whether a window really gets the focus depends on the
    // platform.
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(graph.get(), &focus);
    EXPECT_FALSE(display.dialogFocused);
    EXPECT_EQ(display.events, (std::vector<SRecordedEvent> { { UWM_SHELL_RESTORE, 0, L"" } }));
}

TEST_F(GraphRequestsTest, TheBackgroundIsTheGraphColour)
{
    MakeGraph();
    SSPGraphSettings* edit = graph->BeginSettings();
    // The lowest byte is red, so 0x0000FF has to come out as the QColor 255, 0, 0.
    edit->frameBackground[0] = 0x0000FF; // red
    graph->EndSettings(true);
    // Grabbing renders the widget into an image, so the graph needn't be shown on screen.
    const QImage image = graph->grab().toImage();
    QPoint free(-1, -1);
    for (int y = 0; y < graph->height() && free.x() < 0; ++y)
        for (int x = 0; x < graph->width() && free.x() < 0; ++x)
            if (!graph->childAt(x, y))
                free = QPoint(x, y);
    // Guards the pixel lookup below: without a free point the coordinates would still be -1.
    ASSERT_GE(free.x(), 0) << "the graph shows its background somewhere";
    EXPECT_EQ(image.pixelColor(free), QColor(255, 0, 0));
}

} // namespace
} // namespace qor
