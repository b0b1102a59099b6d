/*
 * Checks that the graphs of a display layout are numbered from 0 in cell order, with places that
 * hold no graph skipped. Both tests build the same four-cell fixture. One goes from number to
 * graph and back, the other looks a graph up by cell and place.
 */
#include "runtime/display/LayoutGraphs.h"

#include <gtest/gtest.h>

#include "runtime/display/GraphWindow.h"

namespace qor::test {
namespace {

// Cells: a single graph, an empty single cell, a pair with both graphs, a pair with only its
// right graph; a graph in a cell past the count does not count.
struct SFourCells {
    // The layout stores the addresses of these members, so a copied fixture would still point into
    // the original.
    CGraphWindow a, b, c, d, outside;
    SDisplayLayout layout;

    SFourCells()
    {
        layout.m_nCells = 4;
        layout.m_cells[0].m_pGraph = &a;
        layout.m_cells[2] = { 0.75, LAYOUTCELL_PAIR, nullptr, 0.5, &b, &c };
        layout.m_cells[3] = { 1.0, LAYOUTCELL_PAIR, nullptr, 0.5, nullptr, &d };
        layout.m_cells[4].m_pGraph = &outside;
    }
};

TEST(LayoutGraphsTest, GraphsCountInCellOrderLeftBeforeRight)
{
    SFourCells f;
    EXPECT_EQ(CountLayoutGraphs(f.layout), 4);
    const struct {
        int n;
        const CGraphWindow* graph;
        int cell;
        int place;
    } expected[] = { { 0, &f.a, 0, 0 }, { 1, &f.b, 2, 0 }, { 2, &f.c, 2, 1 }, { 3, &f.d, 3, 1 } };
    for (const auto& e : expected) {
        const SLayoutGraph found = GetLayoutGraph(f.layout, e.n);
        EXPECT_EQ(found.graph, e.graph) << e.n;
        EXPECT_EQ(found.cell, e.cell) << e.n;
        EXPECT_EQ(found.place, e.place) << e.n;
        EXPECT_EQ(FindLayoutGraphIndex(f.layout, e.graph), e.n);
    }
    // Four graphs take the numbers 0 to 3, so 4 is the first number past the end.
    EXPECT_EQ(GetLayoutGraph(f.layout, 4).graph, nullptr);
    EXPECT_EQ(GetLayoutGraph(f.layout, -1).graph, nullptr);
    EXPECT_EQ(FindLayoutGraphIndex(f.layout, &f.outside), -1);
    EXPECT_EQ(FindLayoutGraphIndex(f.layout, nullptr), -1);
}

TEST(LayoutGraphsTest, CellGraphOfASingleCellAtEitherPlace)
{
    SFourCells f;
    // A single cell gives its graph for place 1 as well; in a pair the place chooses.
    EXPECT_EQ(GetLayoutCellGraph(f.layout, 0, 1), &f.a);
    EXPECT_EQ(GetLayoutCellGraph(f.layout, 2, 1), &f.c);
    EXPECT_EQ(GetLayoutCellGraph(f.layout, 2, 2), nullptr);
    EXPECT_EQ(GetLayoutCellGraph(f.layout, 4, 0), nullptr);
}

} // namespace
} // namespace qor::test
