// Simple polygons in the plane for the polygon built-ins: the straight segment with its
// half-open coverage rule, the polygon with its normalised vertex order and derived values,
// the listing (the matrix form in which polygons travel between calls), and the builder that
// turns a listing or a closed point list into simple polygons.
//
// Listing: 2 columns, each polygon 8 + n rows: (n, 0), (first-vertex index, lowest-vertex
// index), (xmin, ymin), (xmax, ymax), (centroid x, centroid y), (area, perimeter),
// (centroid inside, convex), (0, 0), then the n vertices.
#pragma once

#include <vector>

#include "base/number/qorNumber.h"

namespace qor {

// A straight segment stored left to right.
struct SPolygonSegment {
    SPolygonSegment(double ax, double ay, double bx, double by);

    // The half-open box test: the point given first is covered, the one given second is not.
    // Whether the point lies on the line is not checked. False for a degenerate segment.
    bool Covers(double x, double y) const;
    // y on the line: y1 when horizontal, 0 when vertical or degenerate.
    double YAt(double x) const;
    // The crossing of the two lines when both segments cover it.
    bool Intersect(const SPolygonSegment& other, double& x, double& y) const;

    double x1, y1, x2, y2;
    double slope = 0;
    double intercept = 0;
    bool nonDegenerate;
    bool swapped;
    bool horizontal;
    bool vertical;
};

double PointDistance(double x1, double y1, double x2, double y2);

struct SPolygonCrossing {
    double x;
    double y;
    int edge; // start vertex of the crossed edge of this polygon
    int otherEdge; // and of the other polygon
    bool used = false;
};

// One simple polygon: vertex 0 is the leftmost vertex and the order is clockwise (y up).
class CPolygonGraph {
public:
    void Clear();
    // Normalises the n points into this polygon; false (not valid) for fewer than 3 points,
    // a coordinate that is not finite, an edge of length 0, crossing edges or a zero area.
    bool SetPoints(const double* x, const double* y, int n);
    // Inside, or on the left boundary of a horizontal probe line; false outside the box.
    bool Contains(double x, double y) const;
    // -1 not valid or degenerate segment, 2 crosses an edge, 1 left end inside, 0 outside.
    int SegmentRelation(const SPolygonSegment& segment) const;
    // -1 not valid, 2 boundaries cross, 1 other inside this, 3 this inside other, 0 apart.
    int PolygonRelation(const CPolygonGraph& other) const;
    std::vector<SPolygonCrossing> FindCrossings(const CPolygonGraph& other) const;
    // The lowest and highest crossing of a vertical line; false with none or more than two.
    bool VerticalCut(double x, double& ylow, double& yhigh) const;
    // The polygon's part of a listing: 8 header rows and n vertex rows from row.
    void WriteListingRows(qorNumber& listing, int row, bool header, bool vertices) const;
    // Fills the polygon from a listing's header and vertices, without recomputing.
    void ReadListingRows(const qorNumber& listing, int row);

    int VertexCount() const { return m_n; }
    double X(int i) const { return m_x[i]; }
    double Y(int i) const { return m_y[i]; }
    // Edge i runs from vertex i to vertex i + 1 (the last closes to vertex 0).
    SPolygonSegment Edge(int i) const;
    bool IsValid() const { return m_valid; }
    double Area() const { return m_area; }
    double Perimeter() const { return m_perimeter; }
    double CentroidX() const { return m_centroidX; }
    double CentroidY() const { return m_centroidY; }
    double XMin() const { return m_xmin; }
    double XMax() const { return m_xmax; }
    double YMin() const { return m_ymin; }
    double YMax() const { return m_ymax; }
    bool IsConvex() const { return m_convex; }

private:
    bool CheckSimple();
    bool Orient();
    void ComputeCentroid();
    void CheckConvex();

    std::vector<double> m_x;
    std::vector<double> m_y;
    int m_n = 0;
    int m_firstVertex = 0;
    int m_lowestVertex = 0;
    double m_xmin = 0, m_xmax = 0, m_ymin = 0, m_ymax = 0;
    double m_area = 0;
    double m_perimeter = 0;
    double m_centroidX = 0, m_centroidY = 0;
    bool m_valid = false;
    bool m_centroidInside = false;
    bool m_convex = false;
};

// The listing of the polygons; false (result left empty) when one is not valid.
bool WritePolygonListing(const std::vector<CPolygonGraph>& polygons, qorNumber& result);
// The polygons of a listing; empty when the rows are not a listing (also when a value in
// them is not finite).
std::vector<CPolygonGraph> ParsePolygonListing(const double* x, const double* y, int rows);
// The simple polygons of a listing or of a closed point list (simplified by Douglas-Peucker
// when tolerance > 0, then split at self-crossings); empty when none results.
std::vector<CPolygonGraph> BuildPolygonGraph(const double* x, const double* y, int rows, double tolerance);
// BuildPolygonGraph on the two columns of a value; empty unless it has exactly 2 columns.
std::vector<CPolygonGraph> PolygonsFromArgument(const qorNumber& argument, double tolerance);

} // namespace qor
