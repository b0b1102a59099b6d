/*
 * Turns point lists into simple polygons, answers position questions about them and carries them
 * to and from the two-column listing. SetPoints works in a fixed order: rotate, find the box,
 * refuse crossings, orient, then derive centroid and convexity. The crossing tests all rest on
 * SPolygonSegment::Intersect, whose half-open ends let neighbouring edges meet at a vertex without
 * counting as a crossing. ParsePolygonListing checks the framing of all rows before
 * ReadListingRows takes over the stored values as they are.
 */
#include "eval/polygons/PolygonGraph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace qor {

SPolygonSegment::SPolygonSegment(double ax, double ay, double bx, double by)
    : x1(ax)
    , y1(ay)
    , x2(bx)
    , y2(by)
    , swapped(ax > bx)
{
    // Only y may fall along a stored segment; swapped remembers the exchange so that Covers can
    // still tell the included end from the excluded one. From (3, 1) to (0, 4) the stored ends are
    // (0, 4) and (3, 1), with slope -1 and intercept 4.
    if (swapped) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    nonDegenerate = x1 != x2 || y1 != y2;
    horizontal = y1 == y2;
    vertical = x1 == x2;
    if (!vertical) {
        slope = (y2 - y1) / (x2 - x1);
        intercept = y1 - slope * x1;
    }
}

namespace {

// v from the included end a towards the excluded end b.
bool HalfOpen(double v, double a, double b)
{
    // From 0 to 2 this accepts 0 but not 2, from 2 to 0 it accepts 2 but not 0. With a equal to b
    // nothing passes, which is why Covers tests a single coordinate of a horizontal or vertical
    // segment.
    return a < b ? v >= a && v < b : v <= a && v > b;
}

} // namespace

bool SPolygonSegment::Covers(double x, double y) const
{
    if (!nonDegenerate)
        return false;
    // The point given first: (x1, y1) unless the ends were exchanged.
    const double fx = swapped ? x2 : x1, fy = swapped ? y2 : y1;
    const double sx = swapped ? x1 : x2, sy = swapped ? y1 : y2;
    if (horizontal)
        return HalfOpen(x, fx, sx);
    if (vertical)
        return HalfOpen(y, fy, sy);
    return HalfOpen(x, fx, sx) && HalfOpen(y, fy, sy);
}

double SPolygonSegment::YAt(double x) const
{
    if (!nonDegenerate || vertical)
        return 0;
    return horizontal ? y1 : slope * x + intercept;
}

bool SPolygonSegment::Intersect(const SPolygonSegment& other, double& x, double& y) const
{
    if (!nonDegenerate || !other.nonDegenerate || (vertical && other.vertical))
        return false;
    // Equal slopes include overlapping segments on one line: there is no single crossing point,
    // and the division below would be by zero.
    if (!vertical && !other.vertical && slope == other.slope)
        return false;
    if (other.vertical)
        x = other.x1;
    else if (vertical)
        x = x1;
    else
        x = (other.intercept - intercept) / (slope - other.slope);
    // YAt gives 0 for a vertical segment, so y comes from a line that is not vertical. x and y are
    // written even when the coverage test then fails, so they mean something only after a true
    // result.
    y = vertical ? other.YAt(x) : YAt(x);
    return Covers(x, y) && other.Covers(x, y);
}

double PointDistance(double x1, double y1, double x2, double y2)
{
    return std::hypot(x2 - x1, y2 - y1);
}

void CPolygonGraph::Clear()
{
    *this = CPolygonGraph();
}

SPolygonSegment CPolygonGraph::Edge(int i) const
{
    const int j = (i + 1) % m_n;
    return SPolygonSegment(m_x[i], m_y[i], m_x[j], m_y[j]);
}

bool CPolygonGraph::SetPoints(const double* x, const double* y, int n)
{
    Clear();
    if (!x || !y || n <= 2)
        return false;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            return false;
    // The leftmost point, the lower one on equal x, becomes vertex 0 wherever the caller's list
    // begins.
    int left = 0;
    for (int i = 1; i < n; ++i)
        if (x[i] < x[left] || (x[i] == x[left] && y[i] < y[left]))
            left = i;
    m_n = n;
    m_x.resize(static_cast<std::size_t>(n));
    m_y.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        m_x[i] = x[(left + i) % n];
        m_y[i] = y[(left + i) % n];
    }
    for (int i = 1; i < n; ++i)
        if (m_y[i] < m_y[m_lowestVertex] || (m_y[i] == m_y[m_lowestVertex] && m_x[i] < m_x[m_lowestVertex]))
            m_lowestVertex = i;
    m_xmin = m_xmax = m_x[0];
    m_ymin = m_ymax = m_y[m_lowestVertex];
    for (int i = 0; i < n; ++i) {
        m_xmax = std::max(m_xmax, m_x[i]);
        m_ymax = std::max(m_ymax, m_y[i]);
    }
    if (!CheckSimple() || !Orient())
        return false;
    // Contains refuses an invalid polygon, so the flag must be set before the centroid is tested.
    m_valid = true;
    ComputeCentroid();
    m_centroidInside = Contains(m_centroidX, m_centroidY);
    CheckConvex();
    return true;
}

bool CPolygonGraph::CheckSimple()
{
    m_perimeter = 0;
    for (int i = 0; i < m_n; ++i) {
        const SPolygonSegment edge = Edge(i);
        // Intersect reports nothing for a degenerate edge, so a repeated neighbouring point has to
        // be caught here.
        if (!edge.nonDegenerate)
            return false;
        m_perimeter += PointDistance(edge.x1, edge.y1, edge.x2, edge.y2);
    }
    double x = 0, y = 0;
    for (int i = 0; i < m_n; ++i) {
        const SPolygonSegment edge = Edge(i);
        // Each pair is tested once. The vertex shared by neighbouring edges is the excluded end of
        // one and the included start of the next, so the joint is not reported.
        for (int j = i + 1; j < m_n; ++j)
            if (edge.Intersect(Edge(j), x, y))
                return false;
    }
    return true;
}

bool CPolygonGraph::Orient()
{
    double s = 0;
    for (int i = 0; i < m_n; ++i) {
        const int j = (i + 1) % m_n;
        // Signed trapezoid between the edge and y = ymin: edges going right add, edges going left
        // subtract, so a clockwise outline gives a positive sum. The unit square (0, 0), (0, 1),
        // (1, 1), (1, 0) gets 1 from its top edge and 0 from the rest.
        s += ((m_y[i] + m_y[j]) / 2 - m_ymin) * (m_x[j] - m_x[i]);
    }
    if (s < 0) {
        // Vertex 0 stays in place and each other index k moves to n - k. With 4 vertices, a lowest
        // vertex 3 becomes 1; the modulo keeps 0 at 0.
        std::reverse(m_x.begin() + 1, m_x.end());
        std::reverse(m_y.begin() + 1, m_y.end());
        m_lowestVertex = (m_n - m_lowestVertex) % m_n;
    }
    m_area = std::fabs(s);
    return m_area != 0;
}

void CPolygonGraph::ComputeCentroid()
{
    double sx = 0, wx = 0, sy = 0, wy = 0;
    for (int i = 0; i < m_n; ++i) {
        const int j = (i + 1) % m_n;
        const double m = (m_x[i] + m_x[j]) / 2 - m_xmin;
        const double dy = m_y[j] - m_y[i];
        sx += dy * m * m / 2;
        wx += dy * m;
        const double h = (m_y[i] + m_y[j]) / 2 - m_ymin;
        const double dx = m_x[j] - m_x[i];
        sy += dx * h * h / 2;
        wy += dx * h;
    }
    // The divisors are signed area sums, which is why this runs only after Orient has refused a
    // zero area.
    m_centroidX = m_xmin + sx / wx;
    m_centroidY = m_ymin + sy / wy;
}

void CPolygonGraph::CheckConvex()
{
    m_convex = true;
    int sign = 0;
    // The corner at vertex 0 is not visited: as the leftmost vertex, lowest on ties, it cannot be
    // a reflex one. Corners without a turn neither set nor contradict the sign.
    for (int l = 0; l + 1 < m_n; ++l) {
        const int a = l, b = (l + 1) % m_n, c = (l + 2) % m_n;
        const double cross = (m_x[b] - m_x[a]) * (m_y[c] - m_y[b]) - (m_x[c] - m_x[b]) * (m_y[b] - m_y[a]);
        if (cross == 0)
            continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign) {
            m_convex = false;
            return;
        }
    }
}

bool CPolygonGraph::Contains(double x, double y) const
{
    if (!m_valid || x < m_xmin || x > m_xmax || y < m_ymin || y > m_ymax)
        return false;
    const double w = m_xmax - m_xmin;
    // The probe reaches half the width past the box on both sides, so its excluded right end stays
    // clear of the outline. The parity of crossings at or left of x decides: in the unit square,
    // (0.5, 0.5) has one and is inside, (1, 0.5) has two and is outside.
    const SPolygonSegment probe(m_xmin - w / 2, y, m_xmax + w / 2, y);
    int left = 0;
    double cx = 0, cy = 0;
    for (int i = 0; i < m_n; ++i)
        if (probe.Intersect(Edge(i), cx, cy) && cx <= x)
            ++left;
    return left % 2 == 1;
}

int CPolygonGraph::SegmentRelation(const SPolygonSegment& segment) const
{
    if (!m_valid || !segment.nonDegenerate)
        return -1;
    double x = 0, y = 0;
    for (int i = 0; i < m_n; ++i)
        if (segment.Intersect(Edge(i), x, y))
            return 2;
    return Contains(segment.x1, segment.y1) ? 1 : 0;
}

int CPolygonGraph::PolygonRelation(const CPolygonGraph& other) const
{
    if (!m_valid || !other.m_valid)
        return -1;
    for (int i = 0; i < m_n; ++i)
        if (other.SegmentRelation(Edge(i)) == 2)
            return 2;
    // The boundaries do not cross, so one vertex of each polygon is enough to tell nesting from
    // separation.
    if (Contains(other.m_x[0], other.m_y[0]))
        return 1;
    if (other.Contains(m_x[0], m_y[0]))
        return 3;
    return 0;
}

std::vector<SPolygonCrossing> CPolygonGraph::FindCrossings(const CPolygonGraph& other) const
{
    std::vector<SPolygonCrossing> crossings;
    double x = 0, y = 0;
    for (int i = 0; i < m_n; ++i) {
        const SPolygonSegment edge = Edge(i);
        for (int k = 0; k < other.m_n; ++k) {
            // The other polygon is walked from its lowest vertex, so crossings on one edge are
            // stored in that order, not by distance along the edge.
            const int j = (other.m_lowestVertex + k) % other.m_n;
            if (edge.Intersect(other.Edge(j), x, y))
                crossings.push_back({ x, y, i, j, false });
        }
    }
    return crossings;
}

bool CPolygonGraph::VerticalCut(double x, double& ylow, double& yhigh) const
{
    if (!m_valid)
        return false;
    const double h = m_ymax - m_ymin;
    const SPolygonSegment probe(x, m_ymin - h / 2, x, m_ymax + h / 2);
    int found = 0;
    double cx = 0, cy = 0;
    for (int i = 0; i < m_n; ++i) {
        if (!probe.Intersect(Edge(i), cx, cy))
            continue;
        // ylow and yhigh already hold the first two crossings here, so they count only when true
        // is returned. A single crossing leaves both equal.
        if (++found == 3)
            return false;
        if (found == 1) {
            ylow = yhigh = cy;
        } else {
            ylow = std::min(ylow, cy);
            yhigh = std::max(yhigh, cy);
        }
    }
    return found > 0;
}

void CPolygonGraph::WriteListingRows(qorNumber& listing, int row, bool header, bool vertices) const
{
    const auto put = [&listing](int r, double a, double b) {
        *listing.GetElementPtr(r, 0) = a;
        *listing.GetElementPtr(r, 1) = b;
    };
    // The row order must match ReadListingRows and the checks in ParsePolygonListing. The caller
    // has to size the listing beforehand.
    if (header) {
        put(row, m_n, 0);
        put(row + 1, m_firstVertex, m_lowestVertex);
        put(row + 2, m_xmin, m_ymin);
        put(row + 3, m_xmax, m_ymax);
        put(row + 4, m_centroidX, m_centroidY);
        put(row + 5, m_area, m_perimeter);
        put(row + 6, m_centroidInside ? 1 : 0, m_convex ? 1 : 0);
        put(row + 7, 0, 0);
        row += 8;
    }
    if (vertices)
        for (int i = 0; i < m_n; ++i)
            put(row + i, m_x[i], m_y[i]);
}

void CPolygonGraph::ReadListingRows(const qorNumber& listing, int row)
{
    Clear();
    const auto at = [&listing, row](int r, int c) { return listing.GetValue(row + r, c); };
    // Nothing is checked here: the count sizes the vectors and must already have passed
    // ParsePolygonListing, whose truncation agrees with these casts.
    m_n = static_cast<int>(at(0, 0));
    m_firstVertex = static_cast<int>(at(1, 0));
    m_lowestVertex = static_cast<int>(at(1, 1));
    m_xmin = at(2, 0);
    m_ymin = at(2, 1);
    m_xmax = at(3, 0);
    m_ymax = at(3, 1);
    m_centroidX = at(4, 0);
    m_centroidY = at(4, 1);
    m_area = at(5, 0);
    m_perimeter = at(5, 1);
    m_centroidInside = static_cast<int>(at(6, 0)) == 1;
    m_convex = static_cast<int>(at(6, 1)) == 1;
    m_x.resize(static_cast<std::size_t>(m_n));
    m_y.resize(static_cast<std::size_t>(m_n));
    for (int i = 0; i < m_n; ++i) {
        m_x[i] = at(8 + i, 0);
        m_y[i] = at(8 + i, 1);
    }
    m_valid = true;
}

bool WritePolygonListing(const std::vector<CPolygonGraph>& polygons, qorNumber& result)
{
    int rows = 0;
    for (const CPolygonGraph& p : polygons) {
        if (!p.IsValid())
            return false;
        rows += 8 + p.VertexCount();
    }
    // Filled locally and moved out last, so a failure leaves result untouched; an empty list fails
    // too. A triangle and a square need 11 + 12 = 23 rows, the square starting at row 11.
    qorNumber out;
    if (rows == 0 || !out.Allocate(rows, 2))
        return false;
    int row = 0;
    for (const CPolygonGraph& p : polygons) {
        p.WriteListingRows(out, row, true, true);
        row += 8 + p.VertexCount();
    }
    result = std::move(out);
    return true;
}

namespace {

bool InIndexRange(double v, int n)
{
    // Truncates as the later cast to int does, so 2.9 passes as index 2 of 3 vertices.
    const double t = std::trunc(v);
    return t >= 0 && t <= n - 1;
}

bool IsZeroOrOne(double v)
{
    const double t = std::trunc(v);
    return t == 0 || t == 1;
}

} // namespace

std::vector<CPolygonGraph> ParsePolygonListing(const double* x, const double* y, int rows)
{
    // The shortest listing is one triangle, 8 + 3 = 11 rows.
    if (rows <= 10)
        return {};
    for (int r = 0; r < rows; ++r)
        if (!std::isfinite(x[r]) || !std::isfinite(y[r]))
            return {};
    std::vector<int> starts;
    int row = 0;
    while (row < rows) {
        if (rows - row < 8 || !(std::trunc(x[row]) >= 3) || std::trunc(y[row]) != 0)
            return {};
        // Compared as a double before the cast, since a count beyond the int range could not be
        // converted. Leftover rows that do not form another polygon refuse the whole listing.
        const double count = std::trunc(x[row]);
        if (count > rows - row - 8)
            return {};
        const int n = static_cast<int>(count);
        if (!InIndexRange(x[row + 1], n) || !InIndexRange(y[row + 1], n) || !IsZeroOrOne(x[row + 6])
            || !IsZeroOrOne(y[row + 6]) || std::trunc(x[row + 7]) != 0 || std::trunc(y[row + 7]) != 0)
            return {};
        starts.push_back(row);
        row += 8 + n;
    }
    qorNumber listing;
    if (!listing.Allocate(rows, 2))
        return {};
    std::copy(x, x + rows, listing.GetColumnData(0));
    std::copy(y, y + rows, listing.GetColumnData(1));
    std::vector<CPolygonGraph> polygons(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k)
        polygons[k].ReadListingRows(listing, starts[k]);
    return polygons;
}

std::vector<CPolygonGraph> PolygonsFromArgument(const qorNumber& argument, double tolerance)
{
    if (argument.GetCols() != 2)
        return {};
    return BuildPolygonGraph(
        argument.GetColumnData(0), argument.GetColumnData(1), argument.GetRows(), tolerance);
}

} // namespace qor
