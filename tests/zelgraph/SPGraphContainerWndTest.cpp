// The graph container of a display: panes from the layout's cells, shares from the cells'
// edges, graphs created and deleted in cells, focus order and activation across graphs.
#include "zelgraph/display/SPGraphContainerWnd.h"

#include <QPointer>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

#include "runtime/display/DisplayServices.h"
#include "runtime/display/GuiRequest.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {
namespace {

// A display that passes its graphs' messages on to the container, as the frame does.
class ContainerDisplay : public CSPDisplay {
public:
    int GetStyle() const override { return 0; }
    int GetGraphContainerCount() const override { return 1; }
    CSPDialog* GetDialog() const override { return nullptr; }
    void SetShell(CShell*) override { }
    int GetWindowState() const override { return WINDOWSTATE_VISIBLE; }
    bool RequestShow(int, bool) override { return true; }
    // Passes the message and lParam to the container and drops the middle argument. With no
    // container attached it answers 0, the same answer the container gives for a message it does
    // not take.
    long SendDisplayMessage(unsigned message, std::uintptr_t, std::intptr_t lParam) override
    {
        return container ? container->HandleGraphMessage(message, lParam) : 0;
    }
    // Not owned. Each test that replaces the container must set this again, or the graphs'
    // messages would go to the destroyed one.
    CSPGraphContainerWnd* container = nullptr;
};

// One cell of a test layout. `end` is the cell's lower edge as a fraction of the whole height, not
// its own height, so { 0.25 }, { 1.0 } gives a quarter over three quarters. `split` is the left
// graph's share and matters for a pair only.
struct CellSpec {
    double end;
    bool pair = false;
    double split = 0.5;
};

class ContainerTest : public ::testing::Test {
protected:
    ContainerTest()
    {
        container = std::make_unique<CSPGraphContainerWnd>();
        display.container = container.get();
        // Shown up front so that isVisible() on a graph can be true: a Qt child is visible only
        // while its ancestors are.
        container->show();
    }
    ~ContainerTest() override
    {
        // Detached before the container goes, so that a message sent by a graph during its
        // destruction gets 0 from the display instead of reaching a container that is being torn
        // down.
        display.container = nullptr;
        container.reset();
    }
    // Writes the edges, kinds and splits into the live layout and hands it to the container. The
    // graph pointers already in the cells stay as they are, so a test that starts over with a new
    // container has to clear the layout first.
    void SetLayout(const std::vector<CellSpec>& cells)
    {
        layout.m_nCells = static_cast<int>(cells.size());
        for (std::size_t j = 0; j < cells.size(); ++j) {
            layout.m_cells[j].m_dEnd = cells[j].end;
            layout.m_cells[j].m_nKind = cells[j].pair ? LAYOUTCELL_PAIR : LAYOUTCELL_SINGLE;
            layout.m_cells[j].m_dSplit = cells[j].split;
        }
        container->SetCells(layout);
        container->ApplyProportions();
    }
    // Creates a graph in the live layout and, when `edit` is given, enters it in that pending copy
    // too. Returns null when the cell or place does not take a graph.
    CSPGraph* Create(int cell, int place, SDisplayLayout* edit = nullptr)
    {
        return container->CreateGraph(layout, edit, cell, place, 0, &display);
    }
    // The edges changed in the live layout, handed over as the frame does on a commit.
    void Commit()
    {
        container->SetCells(layout);
        container->ApplyProportions();
    }

    ContainerDisplay display;
    SDisplayLayout layout;
    std::unique_ptr<CSPGraphContainerWnd> container;
};

TEST_F(ContainerTest, CellsInUseWeighTheirHeights)
{
    struct Case {
        const char* name;
        std::vector<double> ends;
        // Cells that get a graph.
        std::vector<int> used;
        std::vector<int> shares;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Weights trunc(100 × height), the first cell in use its own edge; shares
    // (w × 32768 + sum / 2) / sum with the rest to the last pane.
    const std::vector<Case> cases = {
        { "quarters", { 0.25, 0.5, 1.0 }, { 0, 1, 2 }, { 8192, 8192, 16384 } },
        { "empty first cell", { 0.3, 0.6, 1.0 }, { 1, 2 }, { 19661, 13107 } },
        { "single precision thirds", { 1.0f / 3, 2.0f / 3, 1.0 }, { 0, 1, 2 }, { 10923, 10923, 10922 } },
        { "an unused cell between", { 0.25, 0.5, 1.0 }, { 0, 2 }, { 10923, 21845 } },
        { "all edges at 0", { 0, 0 }, { 0, 1 }, { 16384, 16384 } },
        { "falling edges", { 0, -0.5 }, { 0, 1 }, { 16384, 16384 } },
        { "not a number", { nan, 1.0 }, { 0, 1 }, { 16384, 16384 } },
        { "infinite", { 0.5, inf }, { 0, 1 }, { 16384, 16384 } },
        { "beyond an int", { 0.5, 1e300 }, { 0, 1 }, { 16384, 16384 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container = std::make_unique<CSPGraphContainerWnd>();
        display.container = container.get();
        container->resize(200, 300);
        // Clears the graph pointers of the previous case, whose graphs went with the old
        // container; a cell that still held one would refuse the new graph.
        layout = {};
        std::vector<CellSpec> cells;
        for (double end : c.ends)
            cells.push_back({ end });
        SetLayout(cells);
        for (int cell : c.used)
            ASSERT_NE(Create(cell, 0), nullptr);
        // Only cells with a graph get a pane, so the count follows `used` and not the number of
        // cells.
        EXPECT_EQ(container->GetPaneCount(), static_cast<int>(c.used.size()));
        EXPECT_EQ(container->GetProportions(), c.shares);
    }
}

// The left share is the split times 32768, rounded, and the right graph takes the rest: 0.7 gives
// 22937.6, so 22938 and 9830. A split that is not a number counts as one half.
TEST_F(ContainerTest, PairsSplitByTheirShare)
{
    struct Case {
        double split;
        std::vector<int> shares;
    };
    for (const Case& c :
        { Case { 0.5, { 16384, 16384 } }, Case { 0.25, { 8192, 24576 } }, Case { 0.7, { 22938, 9830 } },
            Case { std::numeric_limits<double>::quiet_NaN(), { 16384, 16384 } } }) {
        SCOPED_TRACE(c.split);
        layout = {};
        container = std::make_unique<CSPGraphContainerWnd>();
        display.container = container.get();
        SetLayout({ { 1.0, true, c.split } });
        Create(0, 0);
        Create(0, 1);
        CSimpleSplitter* pair = container->GetPairSplitter(0);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->GetProportions(), c.shares);
    }
}

// The display of the end-to-end script: a single cell over a pair, the single cell a quarter
// of the height.
TEST_F(ContainerTest, ASingleCellOverAPairTakeTheirShares)
{
    container->resize(400, 300);
    SetLayout({ { 0.5 }, { 1.0, true } });
    CSPGraph* g00 = Create(0, 0);
    CSPGraph* g10 = Create(1, 0);
    CSPGraph* g11 = Create(1, 1);
    ASSERT_TRUE(g00 && g10 && g11);
    // Moved only after the graphs exist, so the commit has to share the height anew among existing
    // panes: from halves to 8192 and 24576.
    layout.m_cells[0].m_dEnd = 0.25;
    Commit();
    EXPECT_EQ(container->objectName(), QStringLiteral("container"));
    EXPECT_EQ(container->findChild<CSPGraph*>("graph00"), g00);
    EXPECT_EQ(container->findChild<CSPGraph*>("graph10"), g10);
    EXPECT_EQ(container->findChild<CSPGraph*>("graph11"), g11);
    EXPECT_EQ(container->GetProportions(), (std::vector<int> { 8192, 24576 }));
    for (const QSize size : { QSize(400, 300), QSize(517, 611) }) {
        SCOPED_TRACE(size.height());
        container->resize(size);
        // The panes share the height less the 3 pixels between them. At 300 that is 297, and (8192
        // × 297 + 16384) / 32768 gives a top of 74, so the pair starts at 77 and is 223 high.
        const int shared = size.height() - 3;
        const int top = (8192 * shared + 16384) / 32768;
        EXPECT_EQ(g00->geometry(), QRect(0, 0, size.width(), top));
        CSimpleSplitter* pair = container->GetPairSplitter(1);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(g10->parentWidget(), pair);
        EXPECT_EQ(pair->geometry(), QRect(0, top + 3, size.width(), size.height() - top - 3));
        // The same sum across the pair: at width 400, 397 pixels are shared, the left graph gets
        // 199 and the right one starts at 202 with 198. Both rectangles are relative to the pair's
        // splitter, hence y = 0.
        const int across = size.width() - 3;
        const int left = (16384 * across + 16384) / 32768;
        EXPECT_EQ(g10->geometry(), QRect(0, 0, left, pair->height()));
        EXPECT_EQ(g11->geometry(), QRect(left + 3, 0, size.width() - left - 3, pair->height()));
    }
}

TEST_F(ContainerTest, GraphsAreNamedByCellAndPlace)
{
    SetLayout({ { 0.25 }, { 0.5, true }, { 1.0 } });
    // Copied before any graph exists, so a graph found in it later can only have been entered by
    // the creation itself.
    SDisplayLayout edit = layout;
    struct Case {
        int cell;
        int place;
        const char* name;
    };
    // The right graph of cell 1 comes before its left one, which shows that the name follows the
    // cell and place and not the order of creation.
    for (const Case& c : { Case { 1, 1, "graph11" }, Case { 2, 0, "graph20" }, Case { 1, 0, "graph10" } }) {
        CSPGraph* graph = Create(c.cell, c.place, &edit);
        ASSERT_NE(graph, nullptr) << c.name;
        EXPECT_EQ(graph->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(graph->GetDisplay(), &display);
        EXPECT_EQ(GetLayoutCellGraph(layout, c.cell, c.place), graph) << c.name;
        EXPECT_EQ(GetLayoutCellGraph(edit, c.cell, c.place), graph) << "the pending copy: " << c.name;
    }
}

TEST_F(ContainerTest, CreationIsRefusedForCellsAndPlacesThatDoNotTakeAGraph)
{
    SetLayout({ { 0.5 }, { 1.0, true } });
    ASSERT_NE(Create(0, 0), nullptr);
    ASSERT_NE(Create(1, 1), nullptr);
    // Taken after the two graphs that succeed, so the comparison below shows that a refused
    // creation changes no cell. Place 0 of cell 1 stays free on purpose: places 2 and -1 are
    // refused although the pair has room.
    const SDisplayLayout before = layout;
    struct Case {
        int cell;
        int place;
        const char* why;
    };
    for (const Case& c :
        { Case { 0, 0, "taken" }, Case { 0, 1, "a single cell's graph, taken" }, Case { 1, 1, "taken right" },
            Case { 1, 2, "place 2" }, Case { 1, -1, "place -1" }, Case { 2, 0, "past the cell count" },
            Case { -1, 0, "negative cell" }, Case { 25, 0, "past the cells" } }) {
        EXPECT_EQ(Create(c.cell, c.place), nullptr) << c.why;
    }
    for (int j = 0; j < kMaxLayoutCells; ++j) {
        const SLayoutCell& a = layout.m_cells[static_cast<std::size_t>(j)];
        const SLayoutCell& b = before.m_cells[static_cast<std::size_t>(j)];
        EXPECT_TRUE(a.m_pGraph == b.m_pGraph && a.m_pLeft == b.m_pLeft && a.m_pRight == b.m_pRight) << j;
    }
    // findChildren searches all levels, so a widget left over from a refused creation would be
    // counted wherever it sat.
    EXPECT_EQ(container->findChildren<QWidget*>(QRegularExpression("^graph")).size(), 2u);
}

TEST_F(ContainerTest, LayoutCellGraphByPlace)
{
    SetLayout({ { 0.5 }, { 1.0, true } });
    CSPGraph* g00 = Create(0, 0);
    CSPGraph* g10 = Create(1, 0);
    CSPGraph* g11 = Create(1, 1);
    struct Case {
        int cell;
        int place;
        CSPGraph* graph;
    };
    // A single cell's graph answers for any place.
    for (const Case& c : { Case { 0, 0, g00 }, Case { 0, 1, g00 }, Case { 1, 0, g10 }, Case { 1, 1, g11 },
             Case { 1, 2, nullptr }, Case { 2, 0, nullptr }, Case { -1, 0, nullptr } })
        EXPECT_EQ(GetLayoutCellGraph(layout, c.cell, c.place), c.graph) << c.cell << " " << c.place;
}

TEST_F(ContainerTest, APairGetsItsSplitterWithItsSecondGraphAndLosesItWithIt)
{
    container->resize(300, 200);
    SetLayout({ { 1.0, true } });
    SDisplayLayout edit = layout;
    // A QPointer turns null when its object is destroyed, which lets the test see deletions
    // without touching freed memory.
    QPointer<CSPGraph> right = Create(0, 1, &edit);
    ASSERT_FALSE(right.isNull());
    // Alone, the right graph fills the cell.
    EXPECT_EQ(container->GetPairSplitter(0), nullptr);
    EXPECT_EQ(right->parentWidget(), container.get());
    EXPECT_EQ(right->geometry(), QRect(0, 0, 300, 200));
    QPointer<CSPGraph> left = Create(0, 0, &edit);
    QPointer<CSimpleSplitter> pair = container->GetPairSplitter(0);
    ASSERT_FALSE(pair.isNull());
    EXPECT_EQ(container->GetPane(0), pair.data());
    EXPECT_EQ(left->parentWidget(), pair.data());
    EXPECT_EQ(right->parentWidget(), pair.data());
    EXPECT_EQ(right->geometry(), QRect(152, 0, 148, 200)); // (16384 × 297 + 16384) / 32768 = 149

    // The graph and the splitter must be gone when the call returns, not at a later turn of the
    // event loop, since the pointers are checked at once.
    EXPECT_TRUE(container->DeleteGraph(layout, &edit, left));
    EXPECT_TRUE(left.isNull());
    EXPECT_TRUE(pair.isNull());
    ASSERT_FALSE(right.isNull());
    // The remaining graph has to leave the splitter before that is destroyed, because a Qt parent
    // deletes its children.
    EXPECT_EQ(right->parentWidget(), container.get());
    // Changing a widget's parent hides it, so the container has to show the graph again after
    // moving it.
    EXPECT_TRUE(right->isVisible());
    EXPECT_EQ(right->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(layout.m_cells[0].m_pLeft, nullptr);
    EXPECT_EQ(edit.m_cells[0].m_pLeft, nullptr);
    EXPECT_EQ(edit.m_cells[0].m_pRight, right.data());

    // A graph no cell holds is not deleted.
    CSPGraph stranger;
    // The stranger lives on the stack, so the refusal matters: deleting it here would corrupt
    // memory.
    EXPECT_FALSE(container->DeleteGraph(layout, &edit, &stranger));
    // The pending layout is optional; with null only the live layout is searched and updated.
    EXPECT_TRUE(container->DeleteGraph(layout, nullptr, right));
    EXPECT_TRUE(right.isNull());
    EXPECT_EQ(container->GetPaneCount(), 0);
}

// Graphs with panes 1 and 2, so that activating the first and the last pane differ.
class FocusTest : public ContainerTest {
protected:
    CSPGraph* Make(int cell, int place)
    {
        CSPGraph* graph = Create(cell, place);
        SSPGraphSettings* edit = graph->BeginSettings();
        // Two panes, with indices 0 and 1, so entering a graph forwards (0) can be told from
        // entering it backwards (1).
        edit->paneMask = 0b11;
        graph->EndSettings(true);
        graphs.push_back(graph);
        return graph;
    }
    // The graph with an active pane and that pane, checking that only one graph has one.
    std::pair<CSPGraph*, int> Active() const
    {
        CSPGraph* active = nullptr;
        int count = 0;
        for (CSPGraph* graph : graphs)
            if (graph->GetActivePane() >= 0) {
                active = graph;
                ++count;
            }
        EXPECT_LE(count, 1);
        // The container's own idea of the active graph must agree with what the graphs say
        // themselves, including null when none has an active pane.
        EXPECT_EQ(container->GetActiveGraph(), active);
        return { active, active ? active->GetActivePane() : -1 };
    }
    std::vector<CSPGraph*> graphs;
};

// The order is by cell, left before right: g00, g10, g11, g21, then g00 again. Cell 2 has no left
// graph, and its empty place is skipped in both directions.
TEST_F(FocusTest, FocusMovesThroughTheGraphsAndWraps)
{
    SetLayout({ { 0.3 }, { 0.6, true }, { 1.0, true } });
    CSPGraph* g00 = Make(0, 0);
    CSPGraph* g10 = Make(1, 0);
    CSPGraph* g11 = Make(1, 1);
    CSPGraph* g21 = Make(2, 1); // a pair with its right graph only
    struct Case {
        CSPGraph* from;
        bool forward;
        CSPGraph* to;
    };
    for (const Case& c : { Case { g00, true, g10 }, Case { g10, true, g11 }, Case { g11, true, g21 },
             Case { g21, true, g00 }, Case { g00, false, g21 }, Case { g21, false, g11 },
             Case { g11, false, g10 }, Case { g10, false, g00 } }) {
        SCOPED_TRACE(c.from->objectName().toStdString() + (c.forward ? " forward" : " backward"));
        container->ActivateGraph(c.from);
        // The graph's own stepping past its last (first) pane hands the focus on.
        if (c.forward) {
            // ActivateGraph starts at pane 0, so the first step reaches pane 1 and the second
            // leaves the graph.
            c.from->ActivateNextPane();
            c.from->ActivateNextPane();
        } else {
            c.from->SetActivePane(0);
            c.from->ActivatePreviousPane();
        }
        // Going forward the next graph is entered at its first pane, going backward at its last.
        EXPECT_EQ(Active(), std::make_pair(c.to, c.forward ? 0 : 1));
    }
}

TEST_F(FocusTest, OneGraphWrapsToItself)
{
    SetLayout({ { 1.0 } });
    CSPGraph* only = Make(0, 0);
    only->SetActivePane(1);
    only->ActivateNextPane();
    EXPECT_EQ(Active(), std::make_pair(only, 0));
    EXPECT_EQ(container->FindNextGraph(0, true), only);
    EXPECT_EQ(container->FindPreviousGraph(0, false), only);
}

TEST_F(FocusTest, ActivatingAGraphDeactivatesTheOthers)
{
    SetLayout({ { 0.5 }, { 1.0, true } });
    CSPGraph* g00 = Make(0, 0);
    CSPGraph* g10 = Make(1, 0);
    CSPGraph* g11 = Make(1, 1);
    // Creating graphs activates none of them.
    EXPECT_EQ(Active(), std::make_pair(static_cast<CSPGraph*>(nullptr), -1));
    EXPECT_EQ(container->ActivateGraph(g11), 1);
    EXPECT_EQ(Active(), std::make_pair(g11, 0));
    // A click on a pane of another graph: the graph tells its display.
    SendWindowMessage(g10, UWM_GRAPH_PANE_ACTIVATED, 0, reinterpret_cast<LPARAM>(g10->GetPlotArea(1)));
    // The graph sends the activation through its display to the container, which takes the active
    // pane from g11.
    EXPECT_EQ(Active(), std::make_pair(g10, 1));
    EXPECT_EQ(
        container->HandleGraphMessage(UWM_DISPLAY_GRAPH_ACTIVATED, reinterpret_cast<std::intptr_t>(g00)), 1);
    // The message only deactivates the other graphs. g00 had no active pane of its own when it was
    // named, so afterwards no graph has one.
    EXPECT_EQ(Active(), std::make_pair(static_cast<CSPGraph*>(nullptr), -1));
    CSPGraph stranger;
    EXPECT_EQ(container->ActivateGraph(&stranger), 0);
    EXPECT_EQ(container->HandleGraphMessage(UWM_DISPLAY_CREATE_GRAPH, 0), 0);
}

// Graphs of one label-width group, side by side in a pair, start their plot areas at the
// same distance from their left edge once the container has laid them out.
TEST_F(ContainerTest, LabelWidthGroupsAlignThePairsGraphs)
{
    container->resize(800, 400);
    SetLayout({ { 1.0, true } });
    // Makes a graph whose y axis runs from 0 to yMax in four steps, so that yMax decides how wide
    // the labels are: 1000000 needs far more room than 1.
    const auto make = [this](int place, double yMax, int group) {
        CSPGraph* graph = Create(0, place);
        SSPGraphSettings* s = graph->BeginSettings();
        s->paneMask = 1;
        s->labelWidthGroup = group;
        s->axes[1].rangeMin = s->axes[1].viewMin = 0;
        s->axes[1].rangeMax = s->axes[1].viewMax = yMax;
        s->axes[1].tickStep = yMax / 4;
        graph->EndSettings(true);
        return graph;
    };
    const auto plotLeft = [](CSPGraph* graph) { return graph->GetPlotArea(0)->geometry().x(); };
    // Group 0 means no group, so the plot areas start at different distances; group 1 makes both
    // graphs use a common label width.
    for (int group : { 0, 1 }) {
        SCOPED_TRACE(group);
        layout = {};
        container = std::make_unique<CSPGraphContainerWnd>();
        display.container = container.get();
        container->show();
        container->resize(800, 400);
        SetLayout({ { 1.0, true } });
        CSPGraph* wide = make(0, 1000000, group);
        CSPGraph* narrow = make(1, 1, group);
        // One pixel wider, to force a new layout after both graphs have their settings; the first
        // graph was set up before the second existed.
        container->resize(801, 400);
        if (group == 0)
            EXPECT_LT(plotLeft(narrow), plotLeft(wide)) << "each graph measures its own labels";
        else
            EXPECT_EQ(plotLeft(narrow), plotLeft(wide));
    }
}

} // namespace
} // namespace qor
