// The graph's cursor, play-cursor, view and context-menu item operations across its panes.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "CursorDoubles.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPOut.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {
namespace {

// Every test starts from a 640 by 480 graph with two panes, its x and y axes both ranging and
// viewed from 0 to 100. The cursors in it are recording doubles, so the tests can read their
// positions and selection directly.
class GraphCursorOpsTest : public ::testing::Test {
protected:
    GraphCursorOpsTest()
    {
        // The factory has to be in place before the graph makes its panes, or the casts in Pair
        // and Play would meet other cursor classes.
        previous = CGraphClassFactory::Install(&factory);
        graph = std::make_unique<CSPGraph>();
        graph->Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
        SSPGraphSettings* edit = graph->BeginSettings();
        // Bits 0 and 1 stand for plot areas 0 and 1, the two that the tests loop over.
        edit->paneMask = 0b011;
        for (int axis : { 0, 1 }) {
            edit->axes[axis].rangeMin = edit->axes[axis].viewMin = 0;
            edit->axes[axis].rangeMax = edit->axes[axis].viewMax = 100;
        }
        graph->EndSettings(true);
        graph->Layout(0);
    }
    ~GraphCursorOpsTest() override
    {
        // The graph goes while the factory that made its cursors is still installed; only then
        // does the previous factory return.
        graph.reset();
        CGraphClassFactory::Install(previous);
    }
    test::TwoLinePair& Pair(int pane)
    {
        return static_cast<test::TwoLinePair&>(*graph->GetPlotArea(pane)->GetCursorPair());
    }
    test::LineCursor& Play(int pane)
    {
        return static_cast<test::LineCursor&>(*graph->GetPlotArea(pane)->GetPlayCursor());
    }
    std::vector<double> Cursors()
    {
        CSPOut* output = graph->GetOutput(graph->FindOutput(L"Cursors"));
        CSPData* value = output->Lock();
        // The 20 values are copied while the output is locked, so the result stays valid after
        // Unlock. The output must hold at least that many.
        std::vector<double> v(value->GetVector(0), value->GetVector(0) + 20);
        output->Unlock(false);
        return v;
    }

    test::LineCursorFactory factory;
    CGraphClassFactory* previous = nullptr;
    std::unique_ptr<CSPGraph> graph;
};

TEST_F(GraphCursorOpsTest, SettingACursorPositionMovesItInEveryPane)
{
    EXPECT_FALSE(graph->SetCursorPosition(3, 30, 40, 1)); // there is no cursor 3
    EXPECT_FALSE(Pair(0).first.selected);
    EXPECT_TRUE(graph->SetCursorPosition(1, 30, 40, 1));
    for (int pane : { 0, 1 }) {
        EXPECT_DOUBLE_EQ(Pair(pane).first.x, 30) << pane;
        EXPECT_DOUBLE_EQ(Pair(pane).first.y, 40) << pane;
        EXPECT_TRUE(Pair(pane).first.selected) << pane;
    }
    EXPECT_TRUE(graph->SetCursorPosition(2, 60, 10, 1));
    EXPECT_FALSE(Pair(0).first.selected); // selecting cursor 2 deselects cursor 1
    // With 7 as the last argument the call still succeeds, but cursor 2 loses its selection and
    // cursor 1 does not regain one.
    EXPECT_TRUE(graph->SetCursorPosition(2, 60, 10, 7));
    EXPECT_FALSE(Pair(0).second.selected);
    EXPECT_FALSE(Pair(1).second.selected);
}

TEST_F(GraphCursorOpsTest, MovedCursorsArePublishedOnTheCursorsOutput)
{
    test::TwoLinePair& pair = Pair(1);
    pair.first.MoveTo(12.5, 7);
    pair.first.SetIndex(3);
    pair.second.MoveTo(80, 90);
    pair.second.SetIndex(9);
    pair.SetCursorsEnabled(true, true);
    pair.second.selected = true;
    pair.SetPairMode(4);
    pair.Post(6, 1.5, -2);
    // The message is only queued here and names its pane by the plot area's address;
    // sendPostedEvents delivers it without an event loop.
    ASSERT_TRUE(PostWindowMessage(
        graph.get(), UWM_GRAPH_CURSOR_MOVED, 0, reinterpret_cast<LPARAM>(graph->GetPlotArea(1))));
    QCoreApplication::sendPostedEvents();
    // Slot 0 is the active cursor (2, the selected one), slot 2 the posted event 6 and slot 4 the
    // pair mode. Slots 5 to 7 hold x, y and index of the first cursor, 10 to 12 those of the
    // second, and 15 and 16 the two values given to Post.
    const std::vector<double> expected { 2, -1, 6, 0, 4, 12.5, 7, 3, 0, 0, 80, 90, 9, 0, 0, 1.5, -2, 0, 0,
        0 };
    EXPECT_EQ(Cursors(), expected);
    // The event is read once; a cursor switched off is not the active one.
    pair.SetCursorsEnabled(true, false);
    graph->UpdateCursorOutput(pair);
    const std::vector<double> v = Cursors();
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[2], 0);
}

TEST_F(GraphCursorOpsTest, ThePlayCursorShowsInThePanesOfTheMask)
{
    // Mask 0b10 picks plot area 1 alone. The 7 has no effect on y until playCursorFollowsY is set
    // further down.
    graph->SetPlayCursor(40, 7, 0b10);
    EXPECT_FALSE(Play(0).IsVisible());
    EXPECT_TRUE(Play(1).IsVisible());
    EXPECT_DOUBLE_EQ(Play(1).x, 40);
    EXPECT_DOUBLE_EQ(Play(1).y, 50); // the middle of the y view
    graph->HidePlayCursor();
    EXPECT_FALSE(Play(1).IsVisible());
    // At the pixel it already has, a hidden play cursor stays hidden.
    graph->SetPlayCursor(40, 7, -1);
    EXPECT_FALSE(Play(1).IsVisible());
    // Pane 0 was outside the first mask, so its cursor had not yet been placed at 40 and does
    // appear.
    EXPECT_TRUE(Play(0).IsVisible());

    SSPGraphSettings* edit = graph->BeginSettings();
    edit->playCursorFollowsY = 1;
    graph->EndSettings(true);
    // Position 60 is a new pixel in both panes, so the cursor hidden in pane 1 shows again.
    graph->SetPlayCursor(60, 7, -1);
    for (int pane : { 0, 1 }) {
        EXPECT_TRUE(Play(pane).IsVisible()) << pane;
        EXPECT_DOUBLE_EQ(Play(pane).y, 7) << pane;
    }
}

TEST_F(GraphCursorOpsTest, PopupItemsAreNumberedBySkippingSeparatorsAndSubmenuMarks)
{
    // Only the plain entries count: the entries at 0, 3 and 5 become items 0, 1 and 2.
    const std::vector<std::wstring> texts { L"item", L"*", L">sub", L"item", L"<", L"last" };
    graph->SetPopupItems(&texts);
    graph->SetPopupItemState(2, 0, 1);
    // A state of -1 leaves that field as it was, so item 1 stays enabled and is only checked.
    graph->SetPopupItemState(1, -1, 1);
    graph->SetPopupItemState(3, 0, 0); // past the last item
    const auto& items = graph->GetPopupItems();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[5].enabled, 0);
    EXPECT_EQ(items[5].checked, 1);
    EXPECT_EQ(items[3].enabled, 1);
    EXPECT_EQ(items[3].checked, 1);
    for (std::size_t i : { 0u, 1u, 2u, 4u }) {
        EXPECT_EQ(items[i].enabled, 1) << i;
        EXPECT_EQ(items[i].checked, 0) << i;
    }
    graph->SetPopupItems(nullptr);
    EXPECT_TRUE(graph->GetPopupItems().empty());
}

TEST_F(GraphCursorOpsTest, ViewsGoIntoTheSettingsWithoutConsumerBits)
{
    const std::uint32_t before = graph->GetSettings()->m_changeMask;
    graph->SetViews(10, 20, 30, 40, 50, 60);
    const SSPGraphSettings& s = *graph->GetSettings();
    EXPECT_DOUBLE_EQ(s.axes[0].viewMin, 10);
    EXPECT_DOUBLE_EQ(s.axes[0].viewMax, 20);
    EXPECT_DOUBLE_EQ(s.axes[1].viewMin, 30);
    EXPECT_DOUBLE_EQ(s.axes[1].viewMax, 40);
    EXPECT_DOUBLE_EQ(s.axes[2].viewMin, 50);
    EXPECT_DOUBLE_EQ(s.axes[2].viewMax, 60);
    // Only kChangeAny may be added to the mask; a bit for a particular consumer would break the
    // equality. The OR holds whether or not kChangeAny was already set.
    EXPECT_EQ(s.m_changeMask, before | kChangeAny);
}

} // namespace
} // namespace qor
