// CXYDataSet: the data of an x/y curve (type 0). Its x and y vectors arrive on two inputs and
// each arrival replaces the x or the y values. A curve is a pair: after an arrival that changes
// the length of a complete pair, nothing is shown until the partner input has delivered too,
// so that no x is ever drawn with a y of another length; a pair of unequal lengths shows its
// first min(nx, ny) points.
//
// All operations take the data set's lock; the graph's thread appends, the function and the
// cursors read.
#pragma once

#include <vector>

#include "zelgraph/data/DataSet.h"

namespace qor {

class CXYDataSet : public CDataSet {
public:
    // Takes the x input's value when it already holds a vector.
    CXYDataSet(std::wstring name, CSPIn* xInput, CSPIn* yInput, bool zoomable);

    // A vector (or an array's first column) replaces the values of its input; anything else
    // is ignored. True when the pair is complete, i.e. there is a curve to draw.
    bool AppendInputValue(const CSPIn& input, const CSPData* data) override;
    bool IsIndexed() const override { return true; }
    int GetLastIndex() const override;
    // The last point at or below x (0 at or below the first, the last at or above the last).
    int FindIndex(double x, double y) const override;
    double GetX(int i, double low, double high) const override;
    double GetY(int i) const override;

    // The values of one input (as is, whatever the other holds).
    void SetX(const double* values, int n);
    void SetY(const double* values, int n);
    // Points to draw: min(nx, ny) of a complete pair, else 0.
    int GetPointCount() const;
    // The arrays, valid while the lock is held.
    const double* GetXValues() const;
    const double* GetYValues() const;
    bool IsSorted() const;
    double GetYMin() const;
    double GetYMax() const;
    // The first index at or above x / the last at or below x (the boundary rules of FindIndex).
    int FindIndexAbove(double x) const;
    int FindIndexBelow(double x) const;

private:
    // An arrival of one side: a change of its length opens a new pair when the last was complete.
    void Arrive(std::vector<double>& values, bool& arrived, bool& partner, const double* p, int n);

    CSPIn* m_xInput;
    CSPIn* m_yInput;
    std::vector<double> m_x;
    std::vector<double> m_y;
    bool m_xArrived = false;
    bool m_yArrived = false;
    bool m_sorted = false;
    double m_yMin = 0;
    double m_yMax = 0;
};

} // namespace qor
