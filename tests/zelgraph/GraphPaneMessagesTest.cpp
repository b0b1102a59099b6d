// The graph's handling of what its panes report: coupled cursors and dragged view frames.
#include <gtest/gtest.h>

#include "CursorDoubles.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {
namespace {

// Drives the graph through the messages its panes send it, delivered by direct calls so that the
// effect can be read at once. MakeGraph commits known ranges and views. A test then moves cursors
// or sets a view frame on a pane, sends the message, and compares the committed settings and the
// other panes. Cursor pairs come from the installed test factory, with the cursors starting at x
// 20 and 80.
class GraphPaneMessagesTest : public ::testing::Test {
protected:
    // The factory must be in place before MakeGraph runs, because Pair relies on the cursor pairs
    // it makes.
    GraphPaneMessagesTest() { previous = CGraphClassFactory::Install(&factory); }
    ~GraphPaneMessagesTest() override
    {
        // The graph goes first, so that it is torn down while the factory that served it is still
        // installed.
        graph.reset();
        CGraphClassFactory::Install(previous);
    }
    void MakeGraph(int paneMask, int coupled, bool overview = false)
    {
        graph = std::make_unique<CSPGraph>();
        graph->Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
        SSPGraphSettings* edit = graph->BeginSettings();
        edit->paneMask = paneMask;
        edit->coupledCursors = coupled;
        edit->overview = overview; // every pane shows its whole range and a view frame
        for (int axis : { 0, 1 }) {
            edit->axes[axis].rangeMin = 0;
            edit->axes[axis].rangeMax = 100;
            edit->axes[axis].viewMin = 0;
            edit->axes[axis].viewMax = 100;
        }
        graph->EndSettings(true);
    }
    // The cast is unchecked: it holds because the test factory made the pair.
    test::TwoLinePair& Pair(int pane)
    {
        return static_cast<test::TwoLinePair&>(*graph->GetPlotArea(pane)->GetCursorPair());
    }
    LRESULT Send(std::uint32_t message, LPARAM lParam)
    {
        return SendWindowMessage(graph.get(), message, 0, lParam);
    }
    // Cursor messages name their pane by its address, while the view message below carries a
    // number counted from 1.
    LPARAM PaneWindow(int pane) const { return reinterpret_cast<LPARAM>(graph->GetPlotArea(pane)); }

    test::LineCursorFactory factory;
    CGraphClassFactory* previous = nullptr;
    std::unique_ptr<CSPGraph> graph;
};

TEST_F(GraphPaneMessagesTest, MovedCursorsCarryTheirXToTheOtherPanesOnlyWhenCoupled)
{
    for (int coupled : { 0, 1 }) {
        SCOPED_TRACE(coupled);
        // Mask 0b1011 selects panes 0, 1 and 3; pane 2 stays out.
        MakeGraph(0b1011, coupled);
        Pair(1).first.MoveTo(37.5, 10);
        Pair(1).second.MoveTo(62.25, 90);
        // Here x repeats the starting value 20 and y becomes 44, so a copied x shows apart from a
        // kept y.
        Pair(3).first.MoveTo(20, 44);
        Send(UWM_GRAPH_CURSOR_MOVED, PaneWindow(1));
        for (int pane : { 0, 3 }) {
            EXPECT_DOUBLE_EQ(Pair(pane).first.x, coupled ? 37.5 : 20) << pane;
            EXPECT_DOUBLE_EQ(Pair(pane).second.x, coupled ? 62.25 : 80) << pane;
        }
        // Each pane keeps its own y; the pane outside the mask and the mover are untouched.
        EXPECT_DOUBLE_EQ(Pair(3).first.y, 44);
        EXPECT_DOUBLE_EQ(Pair(2).first.x, 20);
        EXPECT_DOUBLE_EQ(Pair(1).first.x, 37.5);
        EXPECT_DOUBLE_EQ(Pair(1).first.y, 10);
    }
}

TEST_F(GraphPaneMessagesTest, MovedCursorsOfAWindowThatIsNoPaneMoveNothing)
{
    MakeGraph(0b11, 1);
    Pair(0).first.MoveTo(55, 0);
    // The address of the graph itself matches no pane, so even with coupling on, pane 1 keeps its
    // 20.
    Send(UWM_GRAPH_CURSOR_MOVED, reinterpret_cast<LPARAM>(graph.get()));
    EXPECT_DOUBLE_EQ(Pair(1).first.x, 20);
}

TEST_F(GraphPaneMessagesTest, ADraggedViewFrameBecomesTheViewOfEveryPane)
{
    MakeGraph(0b111, 0, true);
    CGOCursorWnd& dragged = *graph->GetPlotArea(1);
    CGOCursorWnd& overview = *graph->GetPlotArea(2);
    // The overview setting puts a pane in mode 1, which the drag below presumes.
    ASSERT_EQ(dragged.GetMode(), 1);
    // The y pair is given high to low, 80 then 20; the checks expect it ordered, as viewMin 20 and
    // viewMax 80.
    dragged.SetViewFrame(30, 60, 80, 20);
    // Number 2 means pane 1, as numbers start at 1.
    Send(UWM_GRAPH_VIEW_CHANGED, 2);

    const SSPGraphSettings& s = *graph->GetSettings();
    EXPECT_DOUBLE_EQ(s.axes[0].viewMin, 30);
    EXPECT_DOUBLE_EQ(s.axes[0].viewMax, 60);
    EXPECT_DOUBLE_EQ(s.axes[1].viewMin, 20);
    EXPECT_DOUBLE_EQ(s.axes[1].viewMax, 80);
    for (int pane : { 0, 1, 2 }) {
        const CGOCursorWnd& area = *graph->GetPlotArea(pane);
        EXPECT_DOUBLE_EQ(area.GetAxis(kAxisX).GetMin(), 30) << pane;
        EXPECT_DOUBLE_EQ(area.GetAxis(kAxisX).GetMax(), 60) << pane;
        EXPECT_DOUBLE_EQ(area.GetAxis(kAxisY).GetMin(), 20) << pane;
        EXPECT_DOUBLE_EQ(area.GetAxis(kAxisY).GetMax(), 80) << pane;
    }
    // The other pane in overview shows the new view in its own frame.
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
    overview.GetViewFrame(x0, x1, y0, y1, z0, z1);
    EXPECT_DOUBLE_EQ(x0, 30);
    EXPECT_DOUBLE_EQ(x1, 60);
    EXPECT_DOUBLE_EQ(y0, 20);
    EXPECT_DOUBLE_EQ(y1, 80);
}

TEST_F(GraphPaneMessagesTest, ViewFramesOfNoPaneLeaveTheView)
{
    MakeGraph(0b011, 0, true);
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    pane.SetViewFrame(30, 60, 80, 20);
    // Pane 2 lies outside the mask but gets a frame of its own, so number 3 would bring in a
    // visible 10 to 20 if it were accepted.
    graph->GetPlotArea(2)->SetViewFrame(10, 20, 30, 25);
    for (LPARAM number : { LPARAM { 0 }, LPARAM { 3 }, LPARAM { 9 }, LPARAM { -1 } })
        Send(UWM_GRAPH_VIEW_CHANGED, number);
    EXPECT_DOUBLE_EQ(graph->GetSettings()->axes[0].viewMin, 0);
    EXPECT_DOUBLE_EQ(graph->GetSettings()->axes[0].viewMax, 100);
    EXPECT_DOUBLE_EQ(graph->GetPlotArea(1)->GetAxis(kAxisX).GetMax(), 100);
}

TEST_F(GraphPaneMessagesTest, AnEditOpenDuringTheDragKeepsTheNewView)
{
    MakeGraph(0b1, 0, true);
    // The edit is opened before the drag and still holds the view 0 to 100. Unless the message
    // also reaches the open edit, the commit below would bring that old view back.
    SSPGraphSettings* edit = graph->BeginSettings();
    edit->coupledCursors = 1;
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    pane.SetViewFrame(10, 90, 70, 35);
    Send(UWM_GRAPH_VIEW_CHANGED, 1);
    graph->EndSettings(true);
    EXPECT_EQ(graph->GetSettings()->coupledCursors, 1);
    EXPECT_DOUBLE_EQ(graph->GetSettings()->axes[0].viewMin, 10);
    EXPECT_DOUBLE_EQ(graph->GetSettings()->axes[1].viewMax, 70);
}

} // namespace
} // namespace qor
