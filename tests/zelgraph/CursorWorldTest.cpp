// The cursors of a display's graph, the whole way: the shell sets the cursor mode and a cursor
// position through the graph's requests, both panes draw the selected cursor, a key moves it
// in both panes while the cursors are coupled and in its own pane only when they are not, and
// the graph's "Cursors" output follows. Presses and keys that change which cursor is selected
// tell the script.
#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

#include "runtime/spu/SPData.h"
#include "runtime/spu/SPOut.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

constexpr QRgb kSelectedOnBlack = 0xFF800080; // RGB(128, 0, 128) inverted into black

class CursorWorldTest : public testing::Test {
protected:
    // Display d with graph g of two panes (one column, two rows), no grid; the x view is the
    // default 0..20.
    CSPGraph* MakeGraph()
    {
        EXPECT_EQ(world.Run(L"NEW DISPLAY d C 1\nNEW GRAPH g 1 d\nd ENABLED * 10 10 400 400\n"
                            L"g Splitters 1 2 /A\ng Frame * * * Off /A"),
            L"0");
        return world.Find<CSPGraph>(QStringLiteral("graph00"));
    }
    // Both cursors on as vertical bars, coupled or not.
    void SetVBars(bool coupled)
    {
        EXPECT_EQ(
            world.Run(coupled ? L"g CursorMode Both VBar /A" : L"g CursorMode Both VBar * * Off /A"), L"0");
    }
    // The graph's cursor output: x of cursor 1 is value 5.
    static double CursorOneX(CSPGraph& graph)
    {
        CSPOut* output = graph.GetOutput(graph.FindOutput(L"Cursors"));
        if (!output)
            return NAN;
        CSPData* value = output->Lock();
        const double x = value && value->GetVector(0) ? value->GetVector(0)[5] : NAN;
        output->Unlock(false);
        return x;
    }
    // The pane's back buffer once every repaint asked for is done.
    static QImage Painted(CGOCursorWnd& pane)
    {
        CDisplayWorld::Pump();
        QCoreApplication::sendPostedEvents();
        CDisplayWorld::Pump();
        return pane.GetBackBuffer();
    }
    // The columns holding the selected colour in every row.
    static std::vector<int> FullColumns(const QImage& image)
    {
        std::vector<int> columns;
        for (int x = 0; x < image.width(); ++x) {
            bool full = image.height() > 0;
            for (int y = 0; y < image.height() && full; ++y)
                full = image.pixel(x, y) == kSelectedOnBlack;
            if (full)
                columns.push_back(x);
        }
        return columns;
    }
    // left + round(x / 20 × (W − 1)) over the x view 0..20.
    static int ColumnOf(double x, int width)
    {
        return static_cast<int>(std::floor(x / 20 * (width - 1) + 0.5));
    }
    // The pixel of (x, y) over the default views: x 0..20, y -1 (bottom) to 1 (top).
    static QPoint PixelOf(const CGOCursorWnd& pane, double x, double y)
    {
        return QPoint(
            ColumnOf(x, pane.width()), static_cast<int>(std::floor((1 - y) / 2 * (pane.height() - 1) + 0.5)));
    }
    // A press and release of the left button at a point the mouse came to.
    static void Click(CGOCursorWnd& pane, QPoint at)
    {
        QTest::mouseMove(&pane, at);
        QTest::mousePress(&pane, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&pane, Qt::LeftButton, {}, at);
        CDisplayWorld::Pump();
    }
    // The next cursor selection event the script received.
    std::wstring NextSelectionEvent()
    {
        return world.WaitForEvent(L"GRAPH g CURSOR*SELECTED *").value_or(L"none");
    }

    CDisplayWorld world;
};

TEST_F(CursorWorldTest, ASelectedVBarShowsInBothPanesAndAKeyMovesItWhileCoupled)
{
    CSPGraph* graph = MakeGraph();
    ASSERT_NE(graph, nullptr);
    SetVBars(true);
    ASSERT_EQ(world.Run(L"g CursorPosition 1 7 0 /S"), L"0");
    CGOCursorWnd* panes[2] = { graph->GetPlotArea(0), graph->GetPlotArea(1) };
    for (CGOCursorWnd* pane : panes) {
        ASSERT_TRUE(pane->isVisible());
        const QImage grab = pane->grab().toImage();
        EXPECT_EQ(FullColumns(grab), std::vector<int> { ColumnOf(7, pane->width()) })
            << pane->GetPaneNumber();
    }

    const double before = CursorOneX(*graph);
    QTest::keyClick(panes[0], Qt::Key_Right);
    CDisplayWorld::PumpUntil([&] { return CursorOneX(*graph) != before; });
    EXPECT_NE(CursorOneX(*graph), before) << "the Cursors output follows the move";
    for (CGOCursorWnd* pane : panes) {
        // The pane painted only the cursor's bands again: the old column is black again.
        const QImage painted = Painted(*pane);
        EXPECT_EQ(FullColumns(painted), std::vector<int> { ColumnOf(7, pane->width()) + 1 })
            << pane->GetPaneNumber();
        EXPECT_EQ(painted, pane->grab().toImage()) << "what a full paint shows";
    }

    // Uncoupled, the next key moves the cursor of pane 1 only.
    SetVBars(false);
    QTest::keyClick(panes[0], Qt::Key_Right);
    EXPECT_EQ(FullColumns(Painted(*panes[0])), std::vector<int> { ColumnOf(7, panes[0]->width()) + 2 });
    EXPECT_EQ(FullColumns(Painted(*panes[1])), std::vector<int> { ColumnOf(7, panes[1]->width()) + 1 });
}

TEST_F(CursorWorldTest, SelectingAnotherCursorTellsTheScriptWhichOne)
{
    CSPGraph* graph = MakeGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(world.Run(L"g CursorMode Both /A\ng CursorPosition 1 2 0.8\ng CursorPosition 2 18 -0.8"), L"0");
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    ASSERT_TRUE(pane.isVisible());

    // A press beside every cursor places cursor 1 there and selects cursor 2.
    Click(pane, PixelOf(pane, 10, 0));
    EXPECT_EQ(NextSelectionEvent(), L"GRAPH g CURSORSELECTED 2");
    // The next press beside both first deselects cursor 2, then selects it again.
    Click(pane, PixelOf(pane, 5, 0.5));
    EXPECT_EQ(NextSelectionEvent(), L"GRAPH g CURSORDESELECTED 2");
    EXPECT_EQ(NextSelectionEvent(), L"GRAPH g CURSORSELECTED 2");
    // F2 hands the selection from cursor 2 to cursor 1.
    QTest::keyClick(&pane, Qt::Key_F2);
    EXPECT_EQ(NextSelectionEvent(), L"GRAPH g CURSORDESELECTED 2");
    EXPECT_EQ(NextSelectionEvent(), L"GRAPH g CURSORSELECTED 1");
}

} // namespace
} // namespace qor::test
