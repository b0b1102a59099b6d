/*
 * Checks that a committed settings record reaches the cursors of the graph's pane. The fixture
 * installs a factory whose pairs can be cast to TwoLinePair, which opens both line cursors to the
 * checks. A test edits the record between BeginSettings and EndSettings and then reads the values
 * back from the pane, its cursor pair and its play cursor.
 */
#include "zelgraph/window/SPGraph.h"

#include <gtest/gtest.h>

#include "CursorDoubles.h"
#include "zelgraph/window/GOCursorWnd.h"

namespace qor {
namespace {

using test::LineCursor;
using test::TwoLinePair;

class GraphPaneApplyTest : public ::testing::Test {
protected:
    // Install returns the factory it replaces, which TearDown puts back. The graphs are locals of
    // the test bodies, so they are gone by then and do not outlive the factory they used.
    void SetUp() override { m_previous = CGraphClassFactory::Install(&m_factory); }
    void TearDown() override { CGraphClassFactory::Install(m_previous); }

    // A one-pane graph whose edit is made by f and committed.
    template <class F> void Edit(CSPGraph& graph, F&& f)
    {
        SSPGraphSettings* edit = graph.BeginSettings();
        f(*edit);
        graph.EndSettings(true);
    }

    test::LineCursorFactory m_factory;
    CGraphClassFactory* m_previous = nullptr;
};

TEST_F(GraphPaneApplyTest, CursorsTakeColoursUnitsAlignmentAndLimitMode)
{
    CSPGraph graph;
    graph.Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    Edit(graph, [](SSPGraphSettings& s) {
        // In both colour arrays entry 0 is for the screen and entry 1 for printing; the first
        // array colours the normal state and the second the selected one.
        s.cursorColor = { 0x0000FF, 0x000011 };
        s.cursorSecondColor = { 0x00FF00, 0x000022 };
        s.units = { L"s", L"Hz", L"dB" };
        s.unitShown = { 1, 0, 1 };
        s.cursorStyle = 0;
        s.cursorPairMode = 2;
        s.cursorPairOption = 5;
        s.cursorFlag = false;
        s.paneCursorOption = 7;
        s.paneKeyMode = 1;
        s.paneFont.height = 17;
        s.playCursorStyle = 2;
        s.playCursorColor = 0x123456;
    });
    CGOCursorWnd* pane = graph.GetPlotArea(0);
    ASSERT_NE(pane, nullptr);
    auto* pair = dynamic_cast<TwoLinePair*>(pane->GetCursorPair());
    ASSERT_NE(pair, nullptr);
    for (LineCursor* cursor : { &pair->first, &pair->second }) {
        EXPECT_EQ(cursor->GetNormalColor(), 0x0000FFu);
        EXPECT_EQ(cursor->GetSelectedColor(), 0x00FF00u);
        EXPECT_EQ(cursor->GetPrintNormalColor(), 0x000011u);
        EXPECT_EQ(cursor->GetPrintSelectedColor(), 0x000022u);
        EXPECT_EQ(cursor->GetXUnit(), L"s");
        EXPECT_EQ(cursor->GetYUnit(), L"") << "y unit not shown";
        EXPECT_EQ(cursor->GetAlignment(), 9);
        EXPECT_EQ(cursor->GetLimitMode(), 0) << "the cursor range mode";
    }
    EXPECT_EQ(pair->GetPairMode(), 2);
    EXPECT_EQ(pair->GetKind(), 2) << "the mode also picks the read-out";
    EXPECT_TRUE(pair->IsConnected());
    EXPECT_FALSE(pair->IsXorDrawing());
    EXPECT_EQ(pane->GetCursorOption(), 7);
    EXPECT_EQ(pane->GetKeyMode(), 1);
    EXPECT_EQ(pane->GetPaneFont().height, 17);
    CCursor* play = pane->GetPlayCursor();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetStyle(), 2);
    EXPECT_EQ(play->GetNormalColor(), 0x123456u);
    // The play cursor has a single colour setting, which serves both states.
    EXPECT_EQ(play->GetSelectedColor(), 0x123456u);
    EXPECT_FALSE(play->IsXorDrawing());
}

TEST_F(GraphPaneApplyTest, ReadOutAlignmentFollowsTheInvertedAxes)
{
    struct Case {
        // The codes are sums of one part per axis: x gives 1, or 2 when inverted, and y gives 8,
        // or 4 when inverted. Both inverted make 2 + 4 = 6.
        bool xInverted, yInverted;
        int alignment;
    } cases[] = { { false, false, 9 }, { true, false, 10 }, { false, true, 5 }, { true, true, 6 } };
    for (const Case& c : cases) {
        CSPGraph graph;
        graph.Create(L"graph", RECT { 0, 0, 320, 240 }, nullptr, 1);
        Edit(graph, [&](SSPGraphSettings& s) {
            s.axes[0].inverted = c.xInverted;
            s.axes[1].inverted = c.yInverted;
        });
        auto* pair = dynamic_cast<TwoLinePair*>(graph.GetPlotArea(0)->GetCursorPair());
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->first.GetAlignment(), c.alignment) << c.xInverted << c.yInverted;
        EXPECT_EQ(pair->second.GetAlignment(), c.alignment);
    }
}

} // namespace
} // namespace qor
