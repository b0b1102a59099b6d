/*
 * Answers questions about polygons passed as listings: their parts, point and segment tests, line
 * crossings, splits, unions, transforms and cuts by a grid. An entry point decodes argument 0 into
 * a vector of graphs, picks one by its index argument and hands it to a helper or a method of the
 * graph; PolygonInit instead takes the decoded polygons together. The picked pointer refers into
 * the entry point's local vector, which has to live until the work is done. Nothing is kept
 * between calls, and a missing polygon or argument gives false.
 */
#include "eval/polygons/PolygonBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "eval/core/BuiltinArguments.h"
#include "eval/polygons/PolygonGraph.h"

namespace qor {

namespace {

// Polygon index argument: 1 x 1, truncated, in 0..count-1.
const CPolygonGraph* PolygonAt(
    const SBuiltinCall& call, int index, const std::vector<CPolygonGraph>& polygons)
{
    // The pointer is valid as long as the caller's vector is neither changed nor destroyed. An
    // empty vector has no valid index, so a listing that yields no polygon also ends in nullptr
    // and the callers need no test of their own.
    double v = 0;
    if (!GetScalarArgument(call, index, v))
        return nullptr;
    const int i = TruncateToInt(v);
    if (i < 0 || i >= static_cast<int>(polygons.size()))
        return nullptr;
    return &polygons[static_cast<std::size_t>(i)];
}

bool ListOne(const CPolygonGraph& polygon, qorNumber& result)
{
    return WritePolygonListing(std::vector<CPolygonGraph> { polygon }, result);
}

// The segment of arguments 2..5 when all four are 1 x 1.
std::optional<SPolygonSegment> SegmentArguments(const SBuiltinCall& call)
{
    double v[4] = {};
    for (int k = 0; k < 4; ++k)
        if (!GetScalarArgument(call, 2 + k, v[k]))
            return std::nullopt;
    return SPolygonSegment(v[0], v[1], v[2], v[3]);
}

bool SamePoint(double ax, double ay, double bx, double by)
{
    // Exact comparison without a tolerance: a crossing that differs from a vertex in the last bit
    // counts as a separate point.
    return ax == bx && ay == by;
}

// "PGILINE": the segment's ends and its crossings with the edges, sorted along it, each with
// the flag of whether the stretch to the next point lies inside.
bool LineCrossings(const CPolygonGraph& polygon, const SPolygonSegment& segment, qorNumber& result)
{
    if (!polygon.IsValid() || !segment.nonDegenerate)
        return false;
    std::vector<std::pair<double, double>> points { { segment.x1, segment.y1 } };
    const int n = polygon.VertexCount();
    for (int i = 1; i <= n; ++i) {
        double x = 0, y = 0;
        if (segment.Intersect(polygon.Edge(i - 1), x, y))
            points.emplace_back(x, y);
    }
    points.emplace_back(segment.x2, segment.y2);
    // The order follows rising x, or rising y for a vertical segment, and not the direction in
    // which the segment was given. A segment from right to left is therefore listed starting with
    // its second end.
    std::stable_sort(points.begin(), points.end(), [&segment](const auto& a, const auto& b) {
        return segment.vertical ? a.second < b.second : a.first < b.first;
    });
    const int rows = static_cast<int>(points.size());
    qorNumber out;
    if (!out.Allocate(rows, 3))
        return false;
    // The two outer rows are tested against the polygon; between them the flag flips at each
    // crossing. For a square from 0 to 2 and a segment from (-1, 1) to (3, 1), the x values -1, 0,
    // 2, 3 get the flags 0, 1, 0, 0.
    double flag = 0;
    for (int r = 0; r < rows; ++r) {
        const auto [x, y] = points[r];
        if (r == 0 || r == rows - 1)
            flag = polygon.Contains(x, y) ? 1 : 0;
        else
            flag = 1 - flag;
        *out.GetElementPtr(r, 0) = x;
        *out.GetElementPtr(r, 1) = y;
        *out.GetElementPtr(r, 2) = flag;
    }
    result = std::move(out);
    return true;
}

// One piece of a split: start point, vertices a+1 .. b, end point, closed by the chord.
CPolygonGraph BuildPiece(
    const CPolygonGraph& polygon, int a, double sx, double sy, int b, double ex, double ey)
{
    // Edge i starts at vertex i, so the first vertex after a cut on edge a is a + 1, and the last
    // before a cut on edge b is b. The walk wraps at n: in a square, a = 3 and b = 1 visit the
    // vertices 0 and 1. The exit test sits at the end of the loop so that b itself is included.
    const int n = polygon.VertexCount();
    std::vector<double> x { sx }, y { sy };
    for (int k = (a + 1) % n;; k = (k + 1) % n) {
        // A cut at the far end of edge a is the vertex a + 1 itself, which would otherwise stand
        // twice in the piece.
        const bool skip = k == (a + 1) % n && SamePoint(polygon.X(k), polygon.Y(k), sx, sy);
        if (!skip) {
            x.push_back(polygon.X(k));
            y.push_back(polygon.Y(k));
        }
        if (k == b)
            break;
    }
    // Likewise, a cut at the start of edge b has already been added as vertex b.
    if (!SamePoint(ex, ey, polygon.X(b), polygon.Y(b))) {
        x.push_back(ex);
        y.push_back(ey);
    }
    CPolygonGraph piece;
    piece.SetPoints(x.data(), y.data(), static_cast<int>(x.size()));
    return piece;
}

// Splits only when the segment meets exactly two edges. With other counts two pieces would not
// describe the result, so the third crossing ends the search at once.
bool SplitByLine(const CPolygonGraph& polygon, const SPolygonSegment& segment, qorNumber& result)
{
    if (!polygon.IsValid() || !segment.nonDegenerate)
        return false;
    struct SCut {
        double x, y;
        int edge;
    };
    std::vector<SCut> cuts;
    for (int pos = 0; pos < polygon.VertexCount(); ++pos) {
        double x = 0, y = 0;
        if (!segment.Intersect(polygon.Edge(pos), x, y))
            continue;
        if (cuts.size() == 2)
            return false;
        cuts.push_back({ x, y, pos });
    }
    if (cuts.size() != 2)
        return false;
    const SCut& c1 = cuts[0];
    const SCut& c2 = cuts[1];
    std::vector<CPolygonGraph> pieces;
    // Swapping the two cuts gives the other half of the boundary. In a square cut on edges 1 and
    // 3, the first piece takes the vertices 2 and 3 and the second 0 and 1.
    pieces.push_back(BuildPiece(polygon, c1.edge, c1.x, c1.y, c2.edge, c2.x, c2.y));
    pieces.push_back(BuildPiece(polygon, c2.edge, c2.x, c2.y, c1.edge, c1.x, c1.y));
    return WritePolygonListing(pieces, result);
}

// The outer boundary of two overlapping polygons, or nothing.
std::optional<CPolygonGraph> UnitePolygons(const CPolygonGraph& A, const CPolygonGraph& B)
{
    if (!A.IsValid() || !B.IsValid())
        return std::nullopt;
    std::vector<SPolygonCrossing> crossings = A.FindCrossings(B);
    // Counts the vertices of A that B does not contain. The first of them is also the start of the
    // trace, since a point of A outside B belongs to the outline.
    int outside = 0, firstOutside = -1;
    for (int i = 0; i < A.VertexCount(); ++i)
        if (!B.Contains(A.X(i), A.Y(i))) {
            if (firstOutside < 0)
                firstOutside = i;
            ++outside;
        }
    if (outside == 0)
        return B;
    // With A's vertices all outside B, the one outline returned is A itself, and that requires B's
    // vertices to lie in A. Otherwise there is no result, even if edges cross.
    if (outside == A.VertexCount()) {
        for (int i = 0; i < B.VertexCount(); ++i)
            if (!A.Contains(B.X(i), B.Y(i)))
                return std::nullopt;
        return A;
    }
    if (crossings.empty())
        return std::nullopt;
    const CPolygonGraph* polygons[2] = { &A, &B };
    // The trace is described by the side it is on, the edge it follows there and the current
    // point. Both polygons are walked in rising vertex order, so the outline depends on the two
    // having the same orientation.
    int side = 0; // 0 on A, 1 on B
    int edge = firstOutside;
    double cx = A.X(firstOutside), cy = A.Y(firstOutside);
    std::vector<double> x, y;
    // Each step either uses a crossing or moves to the next vertex: more steps than all
    // vertices and crossings together mean the trace does not close.
    const std::size_t maxSteps = 2 * (A.VertexCount() + B.VertexCount() + crossings.size()) + 4;
    for (std::size_t step = 0;; ++step) {
        if (step > maxSteps)
            return std::nullopt;
        x.push_back(cx);
        y.push_back(cy);
        // Among the unused crossings on the current edge the nearest to the current point comes
        // next; if there is none, the trace runs on to the edge's end.
        int best = -1;
        double nearest = 0;
        for (std::size_t k = 0; k < crossings.size(); ++k) {
            const SPolygonCrossing& c = crossings[k];
            if (c.used || (side == 0 ? c.edge : c.otherEdge) != edge)
                continue;
            const double d = PointDistance(cx, cy, c.x, c.y);
            if (best < 0 || d < nearest) {
                best = static_cast<int>(k);
                nearest = d;
            }
        }
        if (best >= 0) {
            SPolygonCrossing& c = crossings[static_cast<std::size_t>(best)];
            // A used crossing is not taken again; otherwise the trace would find it at distance 0
            // on the other polygon and switch straight back.
            c.used = true;
            side = 1 - side;
            edge = side == 0 ? c.edge : c.otherEdge;
            cx = c.x;
            cy = c.y;
        } else {
            const CPolygonGraph& p = *polygons[side];
            edge = (edge + 1) % p.VertexCount();
            cx = p.X(edge);
            cy = p.Y(edge);
        }
        // Exact equality is enough here, because the start is a vertex of A and returning to it
        // reads the same stored coordinates.
        if (cx == x[0] && cy == y[0])
            break;
    }
    if (x.size() < 3)
        return std::nullopt;
    CPolygonGraph outline;
    if (!outline.SetPoints(x.data(), y.data(), static_cast<int>(x.size())))
        return std::nullopt;
    return outline;
}

// Position of v on the grid g around index k, as a fraction of the neighbouring step.
double FractionalGridIndex(const double* g, int n, int k, double v)
{
    // On an ascending grid the step is taken from the side of k away from v. With g = 0, 1, 2 and
    // k = 1, v = 1.5 uses the step from 0 to 1 and gives 1.5, and v = 0.5 uses the step from 1 to
    // 2 and gives 0.5. For the cuts in GridCrossings this is the step pointing into the polygon.
    if (v == g[k])
        return k;
    if (v > g[k]) {
        for (int i = k - 1; i >= 0; --i)
            if (g[i] <= v)
                return k + (v - g[k]) / (g[k] - g[i]);
        return 0;
    }
    for (int i = k + 1; i < n; ++i)
        if (g[i] >= v)
            return k + (v - g[k]) / (g[i] - g[k]);
    return n;
}

// Walks the grid columns strictly inside the polygon's x range and follows the middle of its
// vertical cuts from left to right. A row of the result holds the column, the first grid row
// inside, the number of rows inside, both ends of the cut, and the length of the middle line so
// far in coordinates and in grid steps. A summary row goes on top.
bool GridCrossings(
    const CPolygonGraph& polygon, const qorNumber& gxv, const qorNumber& gyv, qorNumber& result)
{
    const double* gx = gxv.GetColumnData(0);
    const double* gy = gyv.GetColumnData(0);
    const int nx = gxv.GetRows();
    const int ny = gyv.GetRows();
    int firstColumn = -1, lastColumn = -1;
    for (int c = 0; c < nx; ++c)
        if (gx[c] > polygon.XMin() && gx[c] < polygon.XMax()) {
            if (firstColumn < 0)
                firstColumn = c;
            lastColumn = c;
        }
    if (firstColumn < 0)
        return false;
    std::vector<std::vector<double>> rows;
    double previousX = 0, previousMid = 0, previousF = 0, length = 0, indexLength = 0;
    int previousC = 0;
    for (int c = firstColumn; c <= lastColumn; ++c) {
        double ylow = 0, yhigh = 0;
        if (!polygon.VerticalCut(gx[c], ylow, yhigh))
            return false;
        // j is the first grid row above the lower end and l the last below the upper end. For gy =
        // 0, 1, 2, 3 and a cut from 0.5 to 2.5 they are 1 and 2, so count is 2.
        int j = -1, l = -1;
        for (int k = 0; k < ny; ++k) {
            if (j < 0 && gy[k] > ylow)
                j = k;
            if (gy[k] < yhigh)
                l = k;
        }
        // A cut that passes between two grid rows gives no row. The previous point stays as it is,
        // so the next length is measured straight from the last column kept.
        if (j < 0 || l < j)
            continue;
        const int count = l - j + 1;
        const double mid = (ylow + yhigh) / 2;
        // The middle in index units, found from both ends: for the cut from 0.5 to 2.5 on a grid
        // of step 1 it is (0.5 + 2.5) / 2 = 1.5.
        const double f = (FractionalGridIndex(gy, ny, j, ylow) + FractionalGridIndex(gy, ny, l, yhigh)) / 2;
        if (rows.empty()) {
            // The first column kept has no predecessor, so its length is the horizontal distance
            // from the polygon's left end.
            length = gx[c] - polygon.XMin();
            indexLength = c - FractionalGridIndex(gx, nx, c, polygon.XMin());
        } else {
            length += PointDistance(previousX, previousMid, gx[c], mid);
            indexLength += PointDistance(previousC, previousF, c, f);
        }
        rows.push_back({ static_cast<double>(c), static_cast<double>(j), static_cast<double>(count), ylow,
            yhigh, length, indexLength });
        previousX = gx[c];
        previousMid = mid;
        previousF = f;
        previousC = c;
    }
    if (rows.empty())
        return false;
    qorNumber out;
    if (!out.Allocate(static_cast<int>(rows.size()) + 1, 7))
        return false;
    double smallestJ = rows[0][1], greatestL = rows[0][1] + rows[0][2] - 1, counts = 0;
    for (const auto& r : rows) {
        smallestJ = std::min(smallestJ, r[1]);
        greatestL = std::max(greatestL, r[1] + r[2] - 1);
        counts += r[2];
    }
    const std::vector<double>& last = rows.back();
    const int lastC = static_cast<int>(last[0]);
    // First and last column, smallest and greatest grid row, the total count, then both lengths
    // extended horizontally from the last column to the right end of the polygon.
    const double summary[7]
        = { rows[0][0], last[0], smallestJ, greatestL, counts, last[5] + polygon.XMax() - gx[lastC],
              last[6] + FractionalGridIndex(gx, nx, lastC, polygon.XMax()) - lastC };
    for (int k = 0; k < 7; ++k)
        *out.GetElementPtr(0, k) = summary[k];
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int k = 0; k < 7; ++k)
            *out.GetElementPtr(static_cast<int>(r) + 1, k) = rows[r][k];
    result = std::move(out);
    return true;
}

} // namespace

bool PolygonInit(const SBuiltinCall& call)
{
    const double tolerance = ScalarOr(call, 2, 0);
    std::vector<CPolygonGraph> polygons = PolygonsFromArgument(call.Arg(0), tolerance);
    if (polygons.empty())
        return false;
    // The expected count is optional: an absent value or one below 1 switches the check off.
    const int expected = IntegerOr(call, 1, 0);
    if (expected >= 1 && expected != static_cast<int>(polygons.size()))
        return false;
    return WritePolygonListing(polygons, call.result);
}

bool PolygonGet(const SBuiltinCall& call)
{
    std::vector<CPolygonGraph> polygons = PolygonsFromArgument(call.Arg(0), 0);
    // With the listing alone the answer is the number of polygons, which is 0 and not a failure
    // when none could be decoded.
    if (call.count == 1)
        return call.result.SetFilled(static_cast<double>(polygons.size()), 1, 1);
    const CPolygonGraph* polygon = PolygonAt(call, 1, polygons);
    if (!polygon)
        return false;
    enum { kWhole = 0, kVertices = 1, kHeader = 2 };
    const int mode = IntegerOr(call, 2, kWhole);
    if (mode < kWhole || mode > kHeader)
        return false;
    // The header takes 8 rows. A triangle therefore needs 11 rows whole, 3 for the vertices and 8
    // for the header.
    const int rows = (mode == kVertices ? 0 : 8) + (mode == kHeader ? 0 : polygon->VertexCount());
    qorNumber out;
    if (!out.Allocate(rows, 2))
        return false;
    polygon->WriteListingRows(out, 0, mode != kVertices, mode != kHeader);
    call.result = std::move(out);
    return true;
}

bool PolygonTest(const SBuiltinCall& call)
{
    if (call.count != 4 && call.count != 6)
        return false;
    std::vector<CPolygonGraph> polygons = PolygonsFromArgument(call.Arg(0), 0);
    const CPolygonGraph* polygon = PolygonAt(call, 1, polygons);
    if (!polygon)
        return false;
    if (call.count == 6) {
        const std::optional<SPolygonSegment> segment = SegmentArguments(call);
        if (!segment)
            return false;
        // A negative relation code means that no relation could be found and makes the call fail.
        const int code = polygon->SegmentRelation(*segment);
        return code >= 0 && call.result.SetFilled(code, 1, 1);
    }
    const qorNumber& x = call.Arg(2);
    const qorNumber& y = call.Arg(3);
    // Four arguments can mean points or a second polygon, and the shapes decide. Scalars and
    // columns are read as coordinates, with a scalar repeated against a column; other shapes, such
    // as a listing of two columns, are read as a polygon with its index in argument 3.
    const bool pointForm = (x.IsScalar() && y.IsScalar())
        || (x.IsColumnVector() && y.IsColumnVector() && x.GetRows() == y.GetRows())
        || (x.IsColumnVector() && y.IsScalar()) || (x.IsScalar() && y.IsColumnVector());
    if (pointForm) {
        const int m = std::max(x.GetRows(), y.GetRows());
        std::vector<double> inside(static_cast<std::size_t>(m));
        for (int k = 0; k < m; ++k)
            inside[k]
                = polygon->Contains(x.GetValue(x.IsScalar() ? 0 : k, 0), y.GetValue(y.IsScalar() ? 0 : k, 0));
        return call.result.SetVector(inside.data(), m);
    }
    std::vector<CPolygonGraph> others = PolygonsFromArgument(x, 0);
    const CPolygonGraph* other = PolygonAt(call, 3, others);
    if (!other)
        return false;
    const int code = polygon->PolygonRelation(*other);
    return code >= 0 && call.result.SetFilled(code, 1, 1);
}

bool PolygonLine(const SBuiltinCall& call)
{
    std::vector<CPolygonGraph> polygons = PolygonsFromArgument(call.Arg(0), 0);
    const CPolygonGraph* polygon = PolygonAt(call, 1, polygons);
    const std::optional<SPolygonSegment> segment = SegmentArguments(call);
    // The order of the tests matters: both pointers are known to be set before they are
    // dereferenced.
    return polygon && segment && LineCrossings(*polygon, *segment, call.result);
}

bool PolygonSplit(const SBuiltinCall& call)
{
    std::vector<CPolygonGraph> polygons = PolygonsFromArgument(call.Arg(0), 0);
    const CPolygonGraph* polygon = PolygonAt(call, 1, polygons);
    const std::optional<SPolygonSegment> segment = SegmentArguments(call);
    return polygon && segment && SplitByLine(*polygon, *segment, call.result);
}

bool PolygonHull(const SBuiltinCall& call)
{
    if (call.count != 4)
        return false;
    std::vector<CPolygonGraph> first = PolygonsFromArgument(call.Arg(0), 0);
    std::vector<CPolygonGraph> second = PolygonsFromArgument(call.Arg(2), 0);
    const CPolygonGraph* a = PolygonAt(call, 1, first);
    const CPolygonGraph* b = PolygonAt(call, 3, second);
    if (!a || !b)
        return false;
    const std::optional<CPolygonGraph> outline = UnitePolygons(*a, *b);
    return outline && ListOne(*outline, call.result);
}

bool PolygonTransform(const SBuiltinCall& call)
{
    if (call.count < 3)
        return false;
    std::vector<CPolygonGraph> polygons = PolygonsFromArgument(call.Arg(0), 0);
    const CPolygonGraph* polygon = PolygonAt(call, 1, polygons);
    if (!polygon)
        return false;
    const double dx = ScalarOr(call, 2, 0);
    const double dy = ScalarOr(call, 3, 0);
    const double sx = ScalarOr(call, 4, 1);
    const double sy = ScalarOr(call, 5, 1);
    const double angle = ScalarOr(call, 6, 0);
    // The negated comparisons also reject NaN. A scale of 0 would make W or H zero, and the
    // rotation divides by them.
    if (!(sx > 0) || !(sy > 0))
        return false;
    const double cx = polygon->CentroidX(), cy = polygon->CentroidY();
    // W and H are the sides of the scaled box. Rotating in units of them fits the turn to the box:
    // with W = 4 and H = 2, a point 2 to the right of the centroid has u = 0.5 and after 90
    // degrees lies 1 above it.
    const double W = (polygon->XMax() - polygon->XMin()) * sx;
    const double H = (polygon->YMax() - polygon->YMin()) * sy;
    const double phi = angle * std::numbers::pi / 180;
    const int n = polygon->VertexCount();
    std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Scaling is about the centroid, and the move is added before the rotation, so the move
        // turns too. In a square box dx = 1 with an angle of 90 ends as a move of 1 in y.
        x[i] = (polygon->X(i) - cx) * sx + cx + dx;
        y[i] = (polygon->Y(i) - cy) * sy + cy + dy;
        if (angle != 0) {
            // Rotation in box-normalised coordinates about the centroid before the move.
            const double u = (x[i] - cx) / W, v = (y[i] - cy) / H;
            x[i] = cx + W * (u * std::cos(phi) - v * std::sin(phi));
            y[i] = cy + H * (v * std::cos(phi) + u * std::sin(phi));
        }
    }
    CPolygonGraph moved;
    return moved.SetPoints(x.data(), y.data(), n) && ListOne(moved, call.result);
}

bool PolygonGrid(const SBuiltinCall& call)
{
    // GridCrossings reads the grids through their first column and takes the row count as the
    // length, so other shapes are refused here.
    if (call.count != 4 || !IsColumnArgument(call, 2) || !IsColumnArgument(call, 3))
        return false;
    std::vector<CPolygonGraph> polygons = PolygonsFromArgument(call.Arg(0), 0);
    const CPolygonGraph* polygon = PolygonAt(call, 1, polygons);
    return polygon && GridCrossings(*polygon, call.Arg(2), call.Arg(3), call.result);
}

} // namespace qor
