// BuildPolygonGraph: a closed point list becomes a ring of nodes, optionally simplified by
// Douglas-Peucker, then split at its self-crossings into simple loops, each of which is
// normalised into a polygon.
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "eval/polygons/PolygonGraph.h"

namespace qor {

namespace {

struct SPolygonNode {
    double x;
    double y;
    int next; // the next node of its ring
    bool used;
};

// The nodes in creation order; rings link them by index.
class CPointRing {
public:
    CPointRing(const double* x, const double* y, int n)
    {
        for (int i = 0; i < n; ++i)
            m_nodes.push_back({ x[i], y[i], (i + 1) % n, false });
    }

    SPolygonNode& operator[](int i) { return m_nodes[static_cast<std::size_t>(i)]; }
    int Size() const { return static_cast<int>(m_nodes.size()); }
    int Add(double x, double y, int next)
    {
        m_nodes.push_back({ x, y, next, false });
        return Size() - 1;
    }
    int Previous(int node)
    {
        int p = node;
        while ((*this)[p].next != node)
            p = (*this)[p].next;
        return p;
    }
    SPolygonSegment Segment(int from, int to)
    {
        return SPolygonSegment((*this)[from].x, (*this)[from].y, (*this)[to].x, (*this)[to].y);
    }

private:
    std::vector<SPolygonNode> m_nodes;
};

// Marks the nodes strictly between from and to (along the ring) that Douglas-Peucker keeps.
// The pieces still to examine wait on a stack of their own, so a long ring cannot exhaust
// the thread's stack.
void MarkFarthestPoints(CPointRing& ring, std::vector<char>& marked, int from, int to, double tolerance)
{
    std::vector<std::pair<int, int>> pending { { from, to } };
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        if (ring[a].next == b)
            continue;
        const SPolygonSegment segment = ring.Segment(a, b);
        int farthest = -1;
        double greatest = -1;
        for (int node = ring[a].next; node != b; node = ring[node].next) {
            const double x = ring[node].x, y = ring[node].y;
            double d = 0;
            if (segment.horizontal)
                d = std::fabs(y - segment.y1);
            else if (segment.vertical)
                d = std::fabs(x - segment.x1);
            else {
                const double xf
                    = (x / segment.slope + y - segment.intercept) / (1 / segment.slope + segment.slope);
                d = PointDistance(x, y, xf, segment.slope * xf + segment.intercept);
            }
            if (d > greatest) {
                greatest = d;
                farthest = node;
            }
        }
        if (!(greatest > tolerance))
            continue;
        marked[farthest] = 1;
        pending.emplace_back(farthest, b);
        pending.emplace_back(a, farthest);
    }
}

// The points Douglas-Peucker keeps, in input order; false when fewer than 3 remain.
bool Simplify(const double* x, const double* y, int n, double tolerance, std::vector<double>& sx,
    std::vector<double>& sy)
{
    CPointRing ring(x, y, n);
    int left = 0, right = 0;
    for (int i = 1; i < n; ++i) {
        if (x[i] < x[left] || (x[i] == x[left] && y[i] < y[left]))
            left = i;
        if (x[i] > x[right] || (x[i] == x[right] && y[i] > y[right]))
            right = i;
    }
    if (left == right)
        return false;
    std::vector<char> marked(static_cast<std::size_t>(n), 0);
    marked[left] = marked[right] = 1;
    MarkFarthestPoints(ring, marked, left, right, tolerance);
    MarkFarthestPoints(ring, marked, right, left, tolerance);
    for (int i = 0; i < n; ++i)
        if (marked[i]) {
            sx.push_back(x[i]);
            sy.push_back(y[i]);
        }
    return sx.size() >= 3;
}

struct SRingCrossing {
    bool found = false;
    double x = 0, y = 0;
    int g = -1; // start node of the crossed edge
};

// The crossing of edge e -> e.next with the other edges of its ring nearest to e.
SRingCrossing NearestCrossing(CPointRing& ring, int e)
{
    SRingCrossing best;
    const int f = ring[e].next;
    const int before = ring.Previous(e);
    const SPolygonSegment current = ring.Segment(e, f);
    double nearest = 0;
    for (int g = ring[f].next; g != before && g != e; g = ring[g].next) {
        double x = 0, y = 0;
        if (!current.Intersect(ring.Segment(g, ring[g].next), x, y))
            continue;
        const double d = PointDistance(ring[e].x, ring[e].y, x, y);
        if (!best.found || d < nearest) {
            best = { true, x, y, g };
            nearest = d;
        }
    }
    return best;
}

} // namespace

std::vector<CPolygonGraph> BuildPolygonGraph(const double* x, const double* y, int rows, double tolerance)
{
    if (!x || !y)
        return {};
    std::vector<CPolygonGraph> polygons = ParsePolygonListing(x, y, rows);
    if (!polygons.empty())
        return polygons;
    if (rows < 3)
        return {};
    std::vector<double> sx, sy;
    if (rows > 3 && tolerance > 0) {
        if (!Simplify(x, y, rows, tolerance, sx, sy))
            return {};
        x = sx.data();
        y = sy.data();
        rows = static_cast<int>(sx.size());
    }
    CPointRing ring(x, y, rows);
    // Every split adds a loop and at most two nodes; a bound on the splits keeps input that
    // would split without end from hanging the call.
    const long long maxSplits = 4LL * rows * rows + 16;
    long long splits = 0;
    for (;;) {
        int start = -1;
        for (int i = 0; i < ring.Size() && start < 0; ++i)
            if (!ring[i].used)
                start = i;
        if (start < 0)
            break;
        bool restart = false;
        int e = start;
        while (ring[e].next != start) {
            const SRingCrossing p = NearestCrossing(ring, e);
            if (!p.found) {
                e = ring[e].next;
                continue;
            }
            if (++splits > maxSplits)
                return {};
            const int f = ring[e].next;
            const int g = p.g;
            const int gNext = ring[g].next;
            const bool atE = p.x == ring[e].x && p.y == ring[e].y;
            const bool atG = p.x == ring[g].x && p.y == ring[g].y;
            if (!atE && atG) {
                const int beforeG = ring.Previous(g);
                ring[beforeG].next = ring.Add(p.x, p.y, f);
                ring[e].next = g;
            } else if (!atE) {
                ring[e].next = ring.Add(p.x, p.y, gNext);
                ring[g].next = ring.Add(p.x, p.y, f);
            } else if (atG) {
                const int beforeE = ring.Previous(e);
                const int beforeG = ring.Previous(g);
                ring[beforeE].next = g;
                ring[beforeG].next = e;
                restart = true;
                break;
            } else {
                const int beforeE = ring.Previous(e);
                ring[beforeE].next = ring.Add(p.x, p.y, gNext);
                ring[g].next = e;
                restart = true;
                break;
            }
            e = ring[e].next;
        }
        if (restart)
            continue;
        std::vector<double> px, py;
        int node = start;
        do {
            ring[node].used = true;
            px.push_back(ring[node].x);
            py.push_back(ring[node].y);
            node = ring[node].next;
        } while (node != start);
        if (px.size() < 3)
            continue;
        CPolygonGraph polygon;
        if (polygon.SetPoints(px.data(), py.data(), static_cast<int>(px.size())))
            polygons.push_back(std::move(polygon));
    }
    return polygons;
}

} // namespace qor
