// The polygon built-ins on small figures whose listings, areas, crossings and grid tables
// follow from plane geometry by hand.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "NumericCases.h"
#include "eval/polygons/PolygonGraph.h"

namespace qor {
namespace {

using namespace test;

// Evaluates polygon expressions on small named figures and compares the results with tables worked
// out by hand. Most figures are plain vertex tables, one row per point, which the calls turn into
// a listing: per polygon, eight header rows and then its vertices, in two columns. The fixture
// fills the name table anew before a test, and tests add figures of their own to it. Where the
// order of loops or vertices is not the point, Shapes reduces a listing to areas and vertex sets;
// where the listing reader itself is tested, a valid listing is damaged in one place and parsed
// directly.
class PolygonBuiltins : public ::testing::Test {
protected:
    void SetUp() override
    {
        names.numbers[L"S"] = Mat(4, 2, { 0, 0, 1, 0, 1, 1, 0, 1 });
        // The corners of S walked the other way round. Both must give the same listing, so the
        // result does not depend on the direction of the input.
        names.numbers[L"Sccw"] = Mat(4, 2, { 0, 0, 0, 1, 1, 1, 1, 0 });
        // Shares with S the square from 0.5 to 1 on both axes, area 0.25.
        names.numbers[L"Off"] = Mat(4, 2, { 0.5, 0.5, 1.5, 0.5, 1.5, 1.5, 0.5, 1.5 });
        names.numbers[L"Far"] = Mat(4, 2, { 5, 5, 6, 5, 6, 6, 5, 6 });
        names.numbers[L"Inner"] = Mat(4, 2, { 0.25, 0.25, 0.75, 0.25, 0.75, 0.75, 0.25, 0.75 });
        // The edges (0, 0)-(2, 2) and (2, 0)-(0, 2) cross at (1, 1), which leaves two triangles of
        // area 1.
        names.numbers[L"Eight"] = Mat(4, 2, { 0, 0, 2, 2, 2, 0, 0, 2 });
        names.numbers[L"Closed"] = Mat(5, 2, { 0, 0, 1, 0, 1, 1, 0, 1, 0, 0 });
        // All four points have x = 1, so the figure has no area whatever their order.
        names.numbers[L"Line"] = Mat(4, 2, { 1, 0, 1, 1, 1, 3, 1, 2 });
        // Only 0.5 falls within the unit square. As a single column it also serves as an argument
        // that is no vertex table.
        names.numbers[L"xs"] = Vec({ 0.5, 1.5, -1 });
        names.numbers[L"g"] = Vec({ 0.25, 0.5, 0.75 });
        names.numbers[L"gOut"] = Vec({ 2, 3 });
        // A U shape: a vertical line through both arms crosses it four times.
        names.numbers[L"C"] = Mat(8, 2, { 0, 0, 3, 0, 3, 1, 1, 1, 1, 2, 3, 2, 3, 3, 0, 3 });
        // The line y = 2 meets the arms at x = 0, 1, 2 and 3.
        names.numbers[L"U"] = Mat(8, 2, { 0, 0, 3, 0, 3, 3, 2, 3, 2, 1, 1, 1, 1, 3, 0, 3 });
        // Two loops joined at a crossing of the closed walk, plus a third: a pretzel with
        // crossings at (1, 1) and (3, 1).
        names.numbers[L"Chain"] = Mat(6, 2, { 0, 0, 2, 2, 4, 0, 4, 2, 2, 0, 0, 2 });
    }

    qorNumber Value(const wchar_t* expression) { return ValueOf(names, expression); }

    FakeResolver names;
};

// Stored column by column. Row 0 starts with the vertex count 4, rows 2 and 3 are the lower and
// upper corners of the bounding box, row 5 starts with the area, and rows 8 to 11 are the vertices
// (0, 0), (0, 1), (1, 1), (1, 0).
const std::vector<double> kSquareListing = { 4, 0, 0, 1, 0.5, 1, 1, 0, 0, 0, 1, 1, // x column
    0, 0, 0, 1, 0.5, 4, 1, 0, 0, 1, 1, 0 };

TEST_F(PolygonBuiltins, ListingOfTheUnitSquare)
{
    // The mode in the third argument of PGGET picks the part: 1 gives the vertices alone, 2 the
    // eight header rows alone, 0 both. Without an index it returns the number of polygons, which
    // is 0 for unusable input.
    ExpectValueCases(names,
        {
            { L"PGINIT(S)", 12, 2, kSquareListing },
            { L"PGINIT(Sccw)", 12, 2, kSquareListing },
            { L"PGINIT(S, 1)", 12, 2, kSquareListing },
            { L"PGINIT(S, 0)", 12, 2, kSquareListing },
            { L"PGINIT(PGINIT(S))", 12, 2, kSquareListing }, // a listing is read back as it is
            { L"PGGET(S)", 1, 1, { 1 } },
            { L"PGGET(S, 0, 1)", 4, 2, { 0, 0, 1, 1, 0, 1, 1, 0 } },
            { L"PGGET(S, 0, 2)", 8, 2, { 4, 0, 0, 1, 0.5, 1, 1, 0, 0, 0, 0, 1, 0.5, 4, 1, 0 } },
            { L"PGGET(S, 0, xs)", 12, 2, kSquareListing }, // a mode that is not 1 x 1 is 0
            { L"PGGET(Closed)", 1, 1, { 0 } }, // the repeated point makes an edge of length 0
            { L"PGGET(Line)", 1, 1, { 0 } }, // zero area
            { L"PGGET(xs)", 1, 1, { 0 } },
        });
    // PGINIT fails on the same figures for which PGGET merely counts 0. A second argument above 0
    // is the number of polygons required, so 2 fails for a single square; index 1 is past the only
    // polygon, as indices start at 0.
    ExpectFailureCases(names,
        {
            { L"PGINIT(S, 2)" },
            { L"PGINIT(Closed)" },
            { L"PGINIT(Line, 0, 0.5)" },
            { L"PGINIT(xs)" },
            { L"PGGET(S, 1)" },
            { L"PGGET(S, 0, 3)" },
        });
}

TEST_F(PolygonBuiltins, ARowEightThatIsNotZeroMakesRawPoints)
{
    qorNumber listing = Value(L"PGINIT(S)");
    // The untouched listing must parse first, otherwise the empty results below would prove
    // nothing.
    ASSERT_EQ(ParsePolygonListing(listing.GetColumnData(0), listing.GetColumnData(1), 12).size(), 1u);
    *listing.GetElementPtr(7, 1) = 1;
    EXPECT_TRUE(ParsePolygonListing(listing.GetColumnData(0), listing.GetColumnData(1), 12).empty());
    *listing.GetElementPtr(7, 1) = 0;
    *listing.GetElementPtr(0, 0) = 5; // more vertices than rows remain
    // Five vertices would need 8 + 5 = 13 rows and only 12 are passed. The last header row was set
    // back to 0 before, so the count alone causes the refusal.
    EXPECT_TRUE(ParsePolygonListing(listing.GetColumnData(0), listing.GetColumnData(1), 12).empty());
}

TEST_F(PolygonBuiltins, DouglasPeuckerDropsPointsWithinTheTolerance)
{
    // The points at x = 0.5 lie 0.01 off the straight lines between their neighbours, so a
    // tolerance of 0.1 drops them and one of 0.001 keeps them.
    names.numbers[L"Noisy"] = Mat(6, 2, { 0, 0, 0.5, 0.01, 1, 0, 1, 1, 0.5, 1.01, 0, 1 });
    ExpectValueCases(names, { { L"PGINIT(Noisy, 0, 0.1)", 12, 2, kSquareListing } });
    // All six vertices stay: 8 header rows + 6 = 14.
    EXPECT_EQ(Value(L"PGINIT(Noisy, 0, 0.001)").GetRows(), 14);
    ExpectFailureCases(names, { { L"PGINIT(Line, 0, 0.1)" } });
    // A long ring simplified to its four corners.
    const int n = 200000;
    // 800,000 points. A side starts on its corner and stops one step short of the next one, so no
    // point occurs twice and no edge has length 0.
    qorNumber ring(4 * n, 2);
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / n;
            // The first corner is repeated at the end so that side + 1 is valid for the last side.
            const double corners[5][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } };
            *ring.GetElementPtr(side * n + k, 0)
                = corners[side][0] + t * (corners[side + 1][0] - corners[side][0]);
            *ring.GetElementPtr(side * n + k, 1) = corners[side][1]
                + t * (corners[side + 1][1] - corners[side][1])
                + (k == 0 || side % 2 == 0 ? 0 : 1e-9 * ((k % 7) - 3));
        }
    names.numbers[L"Long"] = ring;
    // The horizontal sides waver by at most 3e-9, far below the tolerance of 0.001. The corners (k
    // = 0) carry no offset, which lets the result equal the exact listing.
    ExpectValueCases(names, { { L"PGINIT(Long, 1, 0.001)", 12, 2, kSquareListing } });
}

TEST_F(PolygonBuiltins, CoordinatesThatAreNotFiniteMakeNoPolygon)
{
    names.numbers[L"NanSquare"] = Mat(4, 2, { 0, 0, 1, 0, 1, std::nan(""), 0, 1 });
    ExpectValueCases(names, { { L"PGGET(NanSquare)", 1, 1, { 0 } } });
    qorNumber listing = Value(L"PGINIT(S)");
    *listing.GetElementPtr(9, 0) = std::nan("");
    // Row 9 is the second vertex. The header is intact here, so the reader has to check the
    // coordinates themselves.
    EXPECT_TRUE(ParsePolygonListing(listing.GetColumnData(0), listing.GetColumnData(1), 12).empty());
}

TEST_F(PolygonBuiltins, CoincidentOutlinesEndCleanly)
{
    // Identical squares touch along every edge: the outline either is the square or fails.
    Outcome same = Evaluate(L"PGHULL(S, 0, S, 0)", &names);
    // Either outcome is accepted, but a success must report area 1 and a failure must carry error
    // 33.
    if (same.ok)
        EXPECT_EQ(same.value.GetValue(5, 0), 1);
    else
        EXPECT_EQ(same.error, 33);
    // A closed walk that passes one point twice splits there.
    names.numbers[L"Touch"] = Mat(6, 2, { 0, 0, 1, 1, 2, 0, 2, 3, 1, 1, 0, 3 });
    // The walk meets (1, 1) as its second and fifth point, which separates the loop (1, 1), (2,
    // 0), (2, 3) from (1, 1), (0, 3), (0, 0).
    EXPECT_EQ(Value(L"PGGET(Touch)").GetValue(0, 0), 2);
}

// The polygons of a listing as sets of vertices with their areas.
std::multiset<std::pair<double, std::set<std::pair<double, double>>>> Shapes(const qorNumber& listing)
{
    // Sets make the comparison independent of polygon order, starting vertex and direction, while
    // the multiset still keeps equal polygons apart. Numbers are compared exactly, so expected
    // coordinates and areas must be free of rounding.
    std::multiset<std::pair<double, std::set<std::pair<double, double>>>> shapes;
    for (const CPolygonGraph& p : PolygonsFromArgument(listing, 0)) {
        std::set<std::pair<double, double>> vertices;
        for (int i = 0; i < p.VertexCount(); ++i)
            vertices.insert({ p.X(i), p.Y(i) });
        shapes.insert({ p.Area(), vertices });
    }
    return shapes;
}

TEST_F(PolygonBuiltins, SelfCrossingsSplitIntoLoops)
{
    using Shape = std::pair<double, std::set<std::pair<double, double>>>;
    EXPECT_EQ(Shapes(Value(L"PGINIT(Eight)")),
        (std::multiset<Shape> {
            { 1.0, { { 0, 0 }, { 1, 1 }, { 0, 2 } } }, { 1.0, { { 1, 1 }, { 2, 2 }, { 2, 0 } } } }));
    // A crossing becomes a vertex of both loops it separates: (1, 1) belongs to the left triangle
    // and the middle square, (3, 1) to the middle square and the right triangle. The middle one
    // has diagonals of 2, hence area 2.
    EXPECT_EQ(Shapes(Value(L"PGINIT(Chain)")),
        (std::multiset<Shape> { { 1.0, { { 0, 0 }, { 1, 1 }, { 0, 2 } } },
            { 2.0, { { 1, 1 }, { 2, 2 }, { 3, 1 }, { 2, 0 } } },
            { 1.0, { { 3, 1 }, { 4, 0 }, { 4, 2 } } } }));
    // Two triangles take 2 * (8 + 3) = 22 rows.
    ExpectValueCases(names,
        { { L"PGGET(Eight)", 1, 1, { 2 } },
            { L"PGINIT(Eight, 2)", 22, 2, Elements(Value(L"PGINIT(Eight)")) } });
    qorNumber second = Value(L"PGGET(Eight, 1, 2)");
    ASSERT_EQ(second.GetRows(), 8);
    EXPECT_EQ(second.GetValue(0, 0), 3);
    EXPECT_EQ(second.GetValue(5, 0), 1); // area
    ExpectFailureCases(names, { { L"PGGET(Eight, 2)" }, { L"PGINIT(Eight, 1)" } });
}

TEST_F(PolygonBuiltins, PointsSegmentsAndPolygonsAgainstThePolygon)
{
    // Two coordinates ask about points, four about a segment, a table with an index about another
    // polygon. Points give 1 inside and 0 outside, with a scalar paired with every element of a
    // vector. Segments and polygons give 0 when apart, 1 when contained and 2 when they cross the
    // outline; 3 means that the second polygon contains the first.
    ExpectValueCases(names,
        {
            { L"PGITEST(S, 0, 0.5, 0.5)", 1, 1, { 1 } },
            { L"PGITEST(S, 0, 1.5, 0.5)", 1, 1, { 0 } },
            { L"PGITEST(S, 0, xs, 0.5)", 3, 1, { 1, 0, 0 } },
            { L"PGITEST(S, 0, 0.5, xs)", 3, 1, { 1, 0, 0 } },
            { L"PGITEST(S, 0, xs, xs)", 3, 1, { 1, 0, 0 } },
            // Half-open boundary: left and bottom inside, right and top outside.
            { L"PGITEST(S, 0, 0, 0.5)", 1, 1, { 1 } },
            { L"PGITEST(S, 0, 0.5, 0)", 1, 1, { 1 } },
            { L"PGITEST(S, 0, 1, 0.5)", 1, 1, { 0 } },
            { L"PGITEST(S, 0, 0.5, 1)", 1, 1, { 0 } },
            { L"PGITEST(S, 0, 0.5, 1.0001)", 1, 1, { 0 } },
            { L"PGITEST(S, 0, -1, 0.5, 2, 0.5)", 1, 1, { 2 } },
            { L"PGITEST(S, 0, 0.2, 0.5, 0.8, 0.5)", 1, 1, { 1 } },
            { L"PGITEST(S, 0, 2, 2, 3, 3)", 1, 1, { 0 } },
            { L"PGITEST(S, 0, Inner, 0)", 1, 1, { 1 } },
            { L"PGITEST(Inner, 0, S, 0)", 1, 1, { 3 } },
            { L"PGITEST(S, 0, Off, 0)", 1, 1, { 2 } },
            { L"PGITEST(S, 0, Far, 0)", 1, 1, { 0 } },
        });
    ExpectFailureCases(names,
        {
            { L"PGITEST(S, 0, 0.5)" },
            { L"PGITEST(S, 0, 1, 1, 1, 1)" }, // degenerate segment
            { L"PGITEST(S, 1, 0.5, 0.5)" },
            { L"PGITEST(S, 0, g, Eight)" },
            { L"PGITEST(S, 0, 1, 2, 3)" },
        });
}

TEST_F(PolygonBuiltins, CrossingsAndSplits)
{
    // Rows are the end points and crossings in ascending order, so reversing the segment changes
    // nothing. The third column is 1 where the line runs inside from that point on: from -1 to 2
    // it is 0, 1, 0, 0.
    ExpectValueCases(names,
        {
            { L"PGILINE(S, 0, -1, 0.5, 2, 0.5)", 4, 3, { -1, 0, 1, 2, 0.5, 0.5, 0.5, 0.5, 0, 1, 0, 0 } },
            { L"PGILINE(S, 0, 2, 0.5, -1, 0.5)", 4, 3, { -1, 0, 1, 2, 0.5, 0.5, 0.5, 0.5, 0, 1, 0, 0 } },
            { L"PGILINE(S, 0, 0.5, -1, 0.5, 2)", 4, 3, { 0.5, 0.5, 0.5, 0.5, -1, 0, 1, 2, 0, 1, 0, 0 } },
            { L"PGILINE(S, 0, 0.2, 0.5, 0.8, 0.5)", 2, 3, { 0.2, 0.8, 0.5, 0.5, 1, 1 } },
        });
    qorNumber pieces = Value(L"PGSplit(S, 0, 0.5, -1, 0.5, 2)");
    using Shape = std::pair<double, std::set<std::pair<double, double>>>;
    // Both halves receive the cut points (0.5, 0) and (0.5, 1); the segment's own ends lie outside
    // and do not appear.
    EXPECT_EQ(Shapes(pieces),
        (std::multiset<Shape> { { 0.5, { { 0, 0 }, { 0.5, 0 }, { 0.5, 1 }, { 0, 1 } } },
            { 0.5, { { 0.5, 0 }, { 1, 0 }, { 1, 1 }, { 0.5, 1 } } } }));
    // A split needs exactly two crossings.
    ExpectFailureCases(names,
        {
            { L"PGILINE(S, 0, 0.5, 0.5, 0.5, 0.5)" }, { L"PGSplit(S, 0, 0.2, 0.5, 0.8, 0.5)" }, // no crossing
            { L"PGSplit(S, 0, -1, 0.5, 0.5, 0.5)" }, // one crossing
            { L"PGSplit(U, 0, -1, 2, 4, 2)" }, // four crossings
        });
}

TEST_F(PolygonBuiltins, OutlineOfTwoPolygons)
{
    qorNumber hull = Value(L"PGHULL(S, 0, Off, 0)");
    ASSERT_EQ(hull.GetRows(), 16);
    // 1 + 1 - 0.25 for the shared quarter.
    EXPECT_DOUBLE_EQ(hull.GetValue(5, 0), 1.75);
    EXPECT_EQ(hull.GetValue(0, 0), 8);
    // The corners (1, 1) and (0.5, 0.5) are buried in the other square and vanish, while the
    // crossings (1, 0.5) and (0.5, 1) come in. The notches stay, so this is the outline of the
    // union and not a convex hull.
    EXPECT_EQ(Shapes(hull).begin()->second,
        (std::set<std::pair<double, double>> { { 0, 0 }, { 1, 0 }, { 1, 0.5 }, { 1.5, 0.5 }, { 1.5, 1.5 },
            { 0.5, 1.5 }, { 0.5, 1 }, { 0, 1 } }));
    ExpectValueCases(names,
        {
            { L"PGHULL(S, 0, Inner, 0)", 12, 2, kSquareListing },
            { L"PGHULL(Inner, 0, S, 0)", 12, 2, kSquareListing },
        });
    ExpectFailureCases(
        names, { { L"PGHULL(S, 0, Far, 0)" }, { L"PGHULL(S, 0, Off)" }, { L"PGHULL(S, 0, Off, 1)" } });
}

TEST_F(PolygonBuiltins, Transformations)
{
    // Picks the bounding box corners and the area out of the listing header.
    const auto box = [this](const wchar_t* call) {
        qorNumber v = Value(call);
        return std::vector<double> { v.GetValue(2, 0), v.GetValue(2, 1), v.GetValue(3, 0), v.GetValue(3, 1),
            v.GetValue(5, 0) };
    };
    const std::vector<double> moved = box(L"PGTRANS(S, 0, 2, 3)");
    EXPECT_EQ(moved, (std::vector<double> { 2, 3, 3, 4, 1 }));
    // Scaling keeps the centre (0.5, 0.5) fixed: 0.5 - 2 * 0.5 = -0.5 and 0.5 + 2 * 0.5 = 1.5.
    EXPECT_EQ(box(L"PGTRANS(S, 0, 0, 0, 2, 2)"), (std::vector<double> { -0.5, -0.5, 1.5, 1.5, 4 }));
    // The shift is turned too: the centre moves to (1.5, 0.5), and 90 degrees counterclockwise
    // about the old centre takes it to (0.5, 1.5). The result is compared with a tolerance because
    // the turn brings rounding.
    const std::vector<double> turned = box(L"PGTRANS(S, 0, 1, 0, 1, 1, 90)");
    const std::vector<double> expected = { 0, 1, 1, 2, 1 };
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(turned[k], expected[k], 1e-12) << k;
    ExpectFailureCases(
        names, { { L"PGTRANS(S, 0, 0, 0, 0, 1)" }, { L"PGTRANS(S, 0)" }, { L"PGTRANS(S, 0, 0, 0, 1, -1)" } });
}

TEST_F(PolygonBuiltins, GridTable)
{
    // Row 0 summarises: indices 0 to 2 on both axes and 9 grid points inside. A row for each grid
    // x follows, with its index, 3 points inside and, in column 5, the x value.
    ExpectValueCases(names,
        {
            { L"PGXGRID(S, 0, g, g)", 4, 7,
                { 0, 0, 1, 2, 2, 0, 0, 0, 0, 3, 3, 3, 2, 0, 0, 0, 9, 1, 1, 1, 1, 0.25, 0.5, 0.75, 4, 1, 2,
                    3 } },
        });
    // A grid with no point inside, a missing axis and a scalar axis are all refused.
    ExpectFailureCases(names,
        {
            { L"PGXGRID(S, 0, gOut, g)" }, { L"PGXGRID(S, 0, g)" }, { L"PGXGRID(S, 0, 0.5, g)" },
            { L"PGXGRID(C, 0, g * 4, g)" }, // x = 2 crosses the C four times
        });
}

} // namespace
} // namespace qor
