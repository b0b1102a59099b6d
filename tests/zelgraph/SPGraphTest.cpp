/*
 * Drives CSPGraph through its calls and checks what reaches the windows, the scales and the
 * display around it. Tests that change settings create a 640 by 480 graph, edit the struct
 * BeginSettings returns and commit it with EndSettings(true), which is when the edits take effect
 * on panes, scales, titles and grids. Subclasses of the graph count layouts or data messages, and
 * RecordingDisplay collects what the graph reports. Pane indexes start at 0 while window names and
 * pane numbers start at 1, and bit n of a pane mask belongs to index n.
 */
#include "zelgraph/window/SPGraph.h"

#include <QApplication>
#include <QPointer>
#include <QResizeEvent>
#include <future>
#include <gtest/gtest.h>

#include "base/shell/ShellMessages.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"

namespace qor {
namespace {

// Keeps the reports of a graph in order of arrival and answers the other calls with fixed values.
// The graph gets a plain pointer to it, so the tests declare it before the graph: locals are
// destroyed in reverse order and the display outlives its user.
class RecordingDisplay : public CSPDisplay {
public:
    int GetStyle() const override { return 0; }
    int GetGraphContainerCount() const override { return 1; }
    CSPDialog* GetDialog() const override { return nullptr; }
    void SetShell(CShell*) override { }
    int GetWindowState() const override { return WINDOWSTATE_VISIBLE; }
    bool RequestShow(int, bool) override { return true; }
    int NotifyShell(const void* sender, unsigned id, long, std::unique_ptr<std::wstring>) override
    {
        // The sender is kept for comparison by address and is not dereferenced. The text argument
        // is freed when the call returns.
        notified.push_back({ sender, id });
        return 1;
    }
    long SendDisplayMessage(unsigned message, std::uintptr_t, std::intptr_t lParam) override
    {
        // lParam carries an address as an integer; turned back into a pointer it can be compared
        // with the graph that sent the message.
        sent.push_back({ reinterpret_cast<const void*>(lParam), message });
        return 1;
    }
    std::vector<std::pair<const void*, unsigned>> notified;
    std::vector<std::pair<const void*, unsigned>> sent;
};

class CountingGraph : public CSPGraph {
public:
    using CSPGraph::CSPGraph;
    int dataMessages = 0;

protected:
    // Does not call the base class, so an arriving message is counted and its input is left
    // unread.
    void OnInputData(CSPIn*, WPARAM, LPARAM) override { ++dataMessages; }
};

// Creates the window first and then commits the pane mask, so the pane windows follow from the
// commit. A mask of 0b101 gives panes 0 and 2. The flags go to the constructor and cannot be
// changed through this helper afterwards.
std::unique_ptr<CountingGraph> MakeGraph(int paneMask, int flags = 0)
{
    auto graph = std::make_unique<CountingGraph>(flags);
    graph->Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    SSPGraphSettings* edit = graph->BeginSettings();
    edit->paneMask = paneMask;
    graph->EndSettings(true);
    return graph;
}

// Names count from 1, so mask 0b11 gives "splitter 1" and "splitter 2" but no "splitter 3", and
// the plot area at index 1 reports number 2. The z scale is absent even for pane 1, which does
// exist.
TEST(SPGraphTest, PaneWindowsExistForThePaneMask)
{
    auto graph = MakeGraph(0b11);
    for (const char* name : { "splitter 1", "splitter 2", "y left title 1", "right activate 2",
             "x bottom scale 2", "title", "x top labels" })
        EXPECT_NE(graph->findChild<CGOWnd*>(name), nullptr) << name;
    for (const char* name : { "splitter 3", "y left title 3", "z left scale 1" })
        EXPECT_EQ(graph->findChild<CGOWnd*>(name), nullptr) << name;
    EXPECT_EQ(graph->GetPlotArea(1)->GetPaneNumber(), 2);
    EXPECT_TRUE(graph->AreChildWindowsCreated());
}

class LayoutRecordingGraph : public CSPGraph {
public:
    using CSPGraph::CSPGraph;
    void Layout(int flag) override
    {
        // Recorded before the base class runs, so the list keeps the order in which layouts begin.
        flags.push_back(flag);
        CSPGraph::Layout(flag);
    }
    std::vector<int> flags;
};

TEST(SPGraphTest, ResizingKeepsThePaneWindows)
{
    auto graph = std::make_unique<LayoutRecordingGraph>(0);
    graph->Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    SSPGraphSettings* edit = graph->BeginSettings();
    edit->paneMask = 0b11;
    graph->EndSettings(true);
    // Drops the layouts made by Create and by the commit, so that the list holds just what the
    // resize causes.
    graph->flags.clear();
    // QPointer turns null when its window is destroyed. A plain pointer could not tell a surviving
    // window from a new one at the same address.
    QPointer<CGOCursorWnd> pane = graph->GetPlotArea(1);
    ASSERT_FALSE(pane.isNull());
    // A mask not yet laid out: a resize must not rebuild the window set for it.
    graph->GetSettings()->paneMask = 0b111;
    graph->resize(800, 600);
    // Qt postpones the resize event of a hidden widget until it is shown, so the event is sent by
    // hand here.
    QResizeEvent resize(QSize(800, 600), QSize(640, 480));
    QCoreApplication::sendEvent(graph.get(), &resize);
    EXPECT_EQ(graph->flags, std::vector<int> { 1 });
    EXPECT_FALSE(pane.isNull()) << "a resize only places the windows";
    EXPECT_EQ(graph->GetPlotArea(1), pane.data());
    EXPECT_EQ(graph->findChild<CGOWnd*>("splitter 3"), nullptr);
}

// Inputs and outputs are numbered from 1, which leaves 0 to report a refused duplicate or a name
// that is not there. The first spelling "y1" takes number 1; "Y1" is refused on adding, yet finds
// and removes that same input.
TEST(SPGraphTest, NamesAreUniqueWithoutRegardToCase)
{
    CSPGraph graph;
    EXPECT_EQ(graph.AddInput(L"y1"), 1);
    EXPECT_EQ(graph.AddInput(L"Y1"), 0);
    EXPECT_EQ(graph.FindInput(L"Y1"), 1);
    EXPECT_EQ(graph.AddOutput(L"cursors"), 0); // "Cursors" exists from the start
    EXPECT_EQ(graph.FindOutput(L"CURSORS"), 1);
    CSPData* cursors = graph.GetOutput(1)->Lock();
    ASSERT_NE(cursors, nullptr);
    // Gives back the lock taken above; nothing was written, so false is passed where a producer's
    // finished write passes true.
    graph.GetOutput(1)->Unlock(false);
    EXPECT_EQ(graph.RemoveInput(L"Y1"), 1);
    EXPECT_EQ(graph.GetInputCount(), 0);
    EXPECT_EQ(graph.RemoveInput(L"y1"), 0);
}

// Three writes follow one another with no event handling in between, and three messages must still
// arrive. Merging them into one would lose the intermediate writes for a reader that counts them.
TEST(SPGraphTest, EveryNotifiedWriteBringsInputData)
{
    auto graph = MakeGraph(1);
    ASSERT_EQ(graph->AddInput(L"x"), 1);
    CSPOut producer;
    ASSERT_TRUE(graph->GetInput(1)->Connect(&producer));
    for (int i = 0; i < 3; ++i) {
        CSPData* value = producer.Lock();
        ASSERT_NE(value, nullptr);
        value->SetVectorFilled(4, i);
        producer.Unlock(true);
    }
    // Delivers what is queued for the graph. No event loop runs in this test, so queued messages
    // would otherwise still be waiting when the count is read.
    QCoreApplication::sendPostedEvents(graph.get());
    EXPECT_EQ(graph->dataMessages, 3);
}

TEST(SPGraphTest, ActivePaneColoursItsStripsAndReportsOnce)
{
    RecordingDisplay display;
    auto graph = MakeGraph(0b11);
    // Attached after the graph is built, so the record starts with the activation below.
    graph->SetDisplay(&display);
    graph->SetActivePane(1);
    EXPECT_EQ(graph->GetPaneWindow(PW_LEFT_ACTIVATE, 1)->GetScreenBackground(), 0x0000FFu);
    EXPECT_EQ(graph->GetPaneWindow(PW_RIGHT_ACTIVATE, 1)->GetScreenBackground(), 0x0000FFu);
    EXPECT_NE(graph->GetPaneWindow(PW_LEFT_ACTIVATE, 0)->GetScreenBackground(), 0x0000FFu);
    // Pane 1 is already active, so this call must add no second notification: the size checked
    // next stays 1.
    graph->SetActivePane(1);
    ASSERT_EQ(display.notified.size(), 1u);
    EXPECT_EQ(display.notified[0].second, UWM_SHELL_ACTIVE);
    EXPECT_EQ(display.notified[0].first, graph->EventSender());
    EXPECT_EQ(graph->GetStripWidth(), 2);
    EXPECT_EQ(MakeGraph(1, GRAPH_NO_ACTIVATION_STRIPS)->GetStripWidth(), 0);
}

// Mask 0b101 leaves out pane 1, so next goes from 0 to 2. After 2 no pane is left: the active
// index becomes -1 and the display is asked to move the focus on, with the graph's address in the
// message. Going backwards from 2 skips pane 1 in the same way and ends at 0.
TEST(SPGraphTest, NextPaneSkipsPanesOutsideTheMaskThenLeavesTheGraph)
{
    RecordingDisplay display;
    auto graph = MakeGraph(0b101);
    graph->SetDisplay(&display);
    graph->SetActivePane(0);
    graph->ActivateNextPane();
    EXPECT_EQ(graph->GetActivePane(), 2);
    EXPECT_TRUE(display.sent.empty());
    graph->ActivateNextPane();
    EXPECT_EQ(graph->GetActivePane(), -1);
    ASSERT_EQ(display.sent.size(), 1u);
    EXPECT_EQ(display.sent[0].second, UWM_DISPLAY_FOCUS_NEXT_GRAPH);
    EXPECT_EQ(display.sent[0].first, graph.get());
    graph->ActivateLastPane();
    EXPECT_EQ(graph->GetActivePane(), 2);
    graph->ActivatePreviousPane();
    EXPECT_EQ(graph->GetActivePane(), 0);
}

// The cases fit a quarter turn that moves a code one bit down, with 1 wrapping round to 8. So 2
// becomes 1 at 90 degrees and 8 at 180, and 8 passes 4 and 2 to reach 1 at 270. Code 16 stays as
// it is, while an angle of 45 or the combined code 3 gives 0.
TEST(SPGraphTest, PositionsRotateWithTheOrientation)
{
    struct Case {
        int angle;
        int code;
        int rotated;
    };
    for (const Case c : { Case { 0, 4, 4 }, Case { 90, 1, 8 }, Case { 90, 2, 1 }, Case { 180, 2, 8 },
             Case { 270, 8, 1 }, Case { 90, 16, 16 }, Case { 45, 1, 0 }, Case { 0, 3, 0 } })
        EXPECT_EQ(CSPGraph::RotatePosition(c.angle, c.code), c.rotated) << c.angle << " " << c.code;
}

TEST(SPGraphTest, DestructionReleasesProducersAndConsumers)
{
    CSPOut producer;
    CSPIn consumer;
    auto graph = MakeGraph(1);
    ASSERT_EQ(graph->AddInput(L"sync"), 1);
    ASSERT_TRUE(graph->GetInput(1)->Connect(&producer));
    // From here on a write waits for its consumers, so an input left behind by a destroyed graph
    // could block the producer for good.
    ASSERT_TRUE(producer.SetSynchronized(true));
    CSPData* value = producer.WaitForConsumers();
    value->SetVectorFilled(2, 1.0);
    producer.Release(); // the graph has not read it
    ASSERT_TRUE(consumer.Connect(graph->GetOutput(graph->FindOutput(L"Cursors"))));
    EXPECT_EQ(graph->RemoveAllInputs(), 1);
    graph.reset();
    EXPECT_FALSE(consumer.IsConnected());
    // The producer's next write does not wait for the graph any more.
    auto next = std::async(std::launch::async, [&producer]() {
        producer.WaitForConsumers();
        producer.Release();
        return true;
    });
    ASSERT_EQ(next.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    producer.SetSynchronized(false);
}

TEST(SPGraphTest, SelectionsGoToThePanesOfTheirMaskBits)
{
    auto graph = MakeGraph(0b111);
    SSPSelectionSettings s;
    s.name = L"s1";
    // The two lists pair up into the corners (1, 0), (5, 0), (5, 0.5) and (1, 0.5).
    s.world.x = { 1, 5, 5, 1 };
    s.world.y = { 0, 0, 0.5, 0.5 };
    s.paneMask = 2; // pane number 2 only, not pane 3 (2 AND 3 would say so)
    graph->SetSelectionInPanes(s);
    EXPECT_TRUE(graph->GetPlotArea(0)->GetSelections().empty());
    EXPECT_EQ(graph->GetPlotArea(1)->GetSelections().size(), 1u);
    EXPECT_TRUE(graph->GetPlotArea(2)->GetSelections().empty());
    graph->SetSelectionInPanes(s); // the same name again changes the one there
    EXPECT_EQ(graph->GetPlotArea(1)->GetSelections().size(), 1u);
}

TEST(SPGraphTest, WindowClassesHaveTheirIcons)
{
    const auto& classes = RegisterGraphWindowClasses();
    ASSERT_EQ(classes.size(), 7u);
    EXPECT_EQ(std::wstring(classes[0].name), L"GOWnd");
    EXPECT_EQ(std::wstring(classes[6].name), L"viewerDisplay");
    // An icon that reports a size has a picture behind it; an empty list would mean that none was
    // loaded.
    EXPECT_FALSE(DisplayClassIcon(3).availableSizes().isEmpty());
}

} // namespace
} // namespace qor

namespace qor {
namespace {

// Layouts during Create are counted as well, so a test compares two readings instead of expecting
// an absolute number.
class LayoutCountingGraph : public CSPGraph {
public:
    int layouts = 0;
    void Layout(int flag) override
    {
        ++layouts;
        CSPGraph::Layout(flag);
    }
};

// Follows one commit to both places that must agree, the scales and the plot area. GetScale takes
// the side first, here 0 for left, 1 for right and 3 for bottom, and the pane index second.
TEST(GraphApplyTest, RangesAndTickSpacingReachTheScales)
{
    CSPGraph graph;
    graph.Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    SSPGraphSettings* edit = graph.BeginSettings();
    edit->scalePositions = { 4, 2, 0 };
    edit->axes[0].viewMin = 0, edit->axes[0].viewMax = 10;
    edit->axes[0].rangeMin = 0, edit->axes[0].rangeMax = 10;
    edit->axes[1].viewMin = -3, edit->axes[1].viewMax = 27;
    edit->axes[1].rangeMin = -3, edit->axes[1].rangeMax = 27;
    graph.EndSettings(true);
    // x: 10 / 5 = 2 → step 2 from 0; y: 30 / 5 = 6 → mantissa 6 → step 5, origin 0.
    const CScale& bottom = graph.GetScale(3, 0);
    EXPECT_EQ(bottom.IsVisible(), 1);
    EXPECT_DOUBLE_EQ(bottom.GetMinimum(), 0);
    EXPECT_DOUBLE_EQ(bottom.GetMaximum(), 10);
    EXPECT_DOUBLE_EQ(bottom.GetStep(), 2);
    const CScale& left = graph.GetScale(0, 0);
    EXPECT_DOUBLE_EQ(left.GetMinimum(), -3);
    EXPECT_DOUBLE_EQ(left.GetStep(), 5);
    // The origin is 0 and not the minimum of -3, so steps of 5 land on round values such as 5 and
    // 25 instead of 2 and 7.
    EXPECT_DOUBLE_EQ(left.GetOrigin(), 0);
    EXPECT_EQ(graph.GetScale(1, 0).IsVisible(), 0); // no right scale
    double x0 = 0, x1 = 0;
    x0 = graph.GetPlotArea(0)->GetVisibleXMin();
    x1 = graph.GetPlotArea(0)->GetVisibleXMax();
    EXPECT_DOUBLE_EQ(x0, 0);
    EXPECT_DOUBLE_EQ(x1, 10);
}

// No settings are committed here, so Create alone has to carry the defaults to the scale and to
// the plot area.
TEST(GraphApplyTest, CreateAppliesTheDefaultRanges)
{
    CSPGraph graph;
    graph.Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    // The default x axis is 0 to 20; the construction values were −1 to 1.
    const CScale& bottom = graph.GetScale(3, 0);
    EXPECT_DOUBLE_EQ(bottom.GetMinimum(), 0);
    EXPECT_DOUBLE_EQ(bottom.GetMaximum(), 20);
    EXPECT_DOUBLE_EQ(bottom.GetStep(), 5); // 20 / 5 = 4 → mantissa 4 → 5
    EXPECT_DOUBLE_EQ(graph.GetPlotArea(0)->GetVisibleXMax(), 20);
}

TEST(GraphApplyTest, TurnedGraphsExchangeTheAxisTitles)
{
    CSPGraph graph;
    graph.Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    SSPGraphSettings* edit = graph.BeginSettings();
    edit->titlePositions = { 4, 2, 0 };
    edit->titleTexts = { L"time", L"level", L"depth" };
    graph.EndSettings(true);
    EXPECT_EQ(graph.GetAxisTitle(0).GetText(), L"time");
    EXPECT_EQ(graph.GetAxisTitle(2).IsVisible(), 0);
    edit = graph.BeginSettings();
    // Only the orientation changes. The texts stay in the settings as entered, and the commit
    // hands the first two to each other's title objects.
    edit->orientation = 90;
    graph.EndSettings(true);
    EXPECT_EQ(graph.GetAxisTitle(0).GetText(), L"level");
    EXPECT_EQ(graph.GetAxisTitle(1).GetText(), L"time");
    EXPECT_EQ(graph.GetPlotArea(0)->GetOrientation(), 90);
}

// The second commit brings the grid back with mask 1, which shows that the mask, and not some
// other default, had hidden it.
TEST(GraphApplyTest, GridMaskFourHidesTheYGrid)
{
    CSPGraph graph;
    graph.Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    SSPGraphSettings* edit = graph.BeginSettings();
    edit->gridMask = 4;
    graph.EndSettings(true);
    EXPECT_EQ(graph.GetGrid(1, 0).IsVisible(), 0);
    edit = graph.BeginSettings();
    edit->gridMask = 1;
    graph.EndSettings(true);
    EXPECT_EQ(graph.GetGrid(1, 0).IsVisible(), 1);
}

TEST(GraphApplyTest, TitleLineCountChangeRelayouts)
{
    LayoutCountingGraph graph;
    graph.Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    SSPGraphSettings* edit = graph.BeginSettings();
    edit->titleShown = 1;
    edit->titleText = L"one line";
    graph.EndSettings(true);
    // Create and the first commit may have laid out any number of times, so later checks are
    // relative to this reading.
    const int before = graph.layouts;
    edit = graph.BeginSettings();
    // The pair \r\n is one line break, giving two lines. The taller title needs room, hence one
    // more layout.
    edit->titleText = L"first\r\nsecond";
    graph.EndSettings(true);
    EXPECT_EQ(graph.layouts, before + 1);
    EXPECT_EQ(graph.GetTitle().GetLineCount(), 2);
    // A commit without changes must not lay out again.
    edit = graph.BeginSettings();
    graph.EndSettings(true);
    EXPECT_EQ(graph.layouts, before + 1);
}

// EndSettings(false) neither publishes nor discards: the same editable struct comes back, and a
// later EndSettings(true) commits the text that was set before.
TEST(GraphApplyTest, EndingWithoutCommitKeepsTheEdits)
{
    CSPGraph graph;
    graph.Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    SSPGraphSettings* edit = graph.BeginSettings();
    edit->titleText = L"kept";
    graph.EndSettings(false);
    EXPECT_EQ(graph.GetEditableSettings(), edit);
    graph.EndSettings(true);
    EXPECT_EQ(graph.GetSettings()->titleText, L"kept");
}

} // namespace
} // namespace qor
