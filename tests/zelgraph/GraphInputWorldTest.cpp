// The user on a graph of a display with a shell, through the window's own event path: a key
// pressed with the focus in a pane reaches the script as the graph's KEY event.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <string>
#include <vector>

#include "tests/zelgraph/DisplayWorld.h"
#include "zelgraph/window/GOCursorWnd.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

class GraphInputWorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(world.Run(L"NEW DISPLAY d G 1\nNEW GRAPH g 1 d 0\nd ENABLED * 10 10 400 300"), L"0");
        graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
        ASSERT_NE(graph, nullptr);
        pane = graph->GetPlotArea(0);
        ASSERT_NE(pane, nullptr);
        window = pane->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // A point of the pane in its window's coordinates.
    QPoint InWindow(QPoint p) const { return window->mapFromGlobal(pane->mapToGlobal(p)); }

    // The events of the kinds asked for that the script has received so far.
    std::vector<std::wstring> EventsWith(const std::vector<std::wstring>& words)
    {
        world.Settle();
        std::vector<std::wstring> found;
        for (const std::wstring& event : world.Events())
            for (const std::wstring& word : words)
                if (event.find(L' ' + word + L' ') != std::wstring::npos) {
                    found.push_back(event);
                    break;
                }
        return found;
    }

    CDisplayWorld world;
    CSPGraph* graph = nullptr;
    CGOCursorWnd* pane = nullptr;
    QWindow* window = nullptr;
};

// The graph's KEY event of Escape reads as the graph's CANCEL, as every KEY of Escape does; the
// display's dialog has no part in it.
TEST_F(GraphInputWorldTest, EscapeAndPauseInAPaneAreTheGraphsKeys)
{
    // A click into the graph gives its pane the focus; the keys go where the focus is.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, InWindow(pane->rect().center()));
    CDisplayWorld::Pump();
    ASSERT_EQ(QApplication::focusWidget(), pane);
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Pause);
    EXPECT_EQ(EventsWith({ L"KEY", L"CANCEL" }),
        (std::vector<std::wstring> { L"GRAPH g CANCEL -1", L"GRAPH g KEY 19 " }));
}

} // namespace
} // namespace qor::test
