// CScatterDataSet: the data of a scatter function (type 4), a cloud of points whose x and y
// vectors arrive on two inputs. A cloud is received into the pending arrays and becomes current
// (is swapped in) once both its x and its y vector have arrived; a vector that arrives late for
// an older cloud is dropped. The current cloud shows min(nx, ny) points of its own vectors.
//
// All operations take the data set's lock; the graph's thread appends, the function reads.
#pragma once

#include <vector>

#include "zelgraph/data/DataSet.h"

namespace qor {

class CScatterDataSet : public CDataSet {
public:
    // The graph makes it with room for 100 points; it shows none until a cloud is complete.
    static constexpr int kDefaultSize = 100;

    CScatterDataSet(std::wstring name, CSPIn* xInput, CSPIn* yInput, int size, bool zoomable);

    // A vector (or an array's first column) of either input; true when a cloud was completed.
    bool AppendInputValue(const CSPIn& input, const CSPData* data) override;

    void StoreX(const double* values, int n);
    void StoreY(const double* values, int n);
    // The pending cloud becomes current.
    void Swap();

    // The current cloud, valid while the lock is held.
    int GetPointCount() const;
    const double* GetXValues() const;
    const double* GetYValues() const;

private:
    // One input's vector into its pending array, when it belongs to the cloud being received.
    void Store(std::vector<double>& pending, int& length, int& arrivals, int partnerArrivals, const double* p,
        int n);

    CSPIn* m_xInput;
    CSPIn* m_yInput;
    std::vector<double> m_currentX;
    std::vector<double> m_currentY;
    std::vector<double> m_pendingX;
    std::vector<double> m_pendingY;
    int m_pointCount = 0;
    // Lengths of the pending vectors of the cloud being received.
    int m_pendingXLength = 0;
    int m_pendingYLength = 0;
    int m_xArrivals = 0;
    int m_yArrivals = 0;
};

} // namespace qor
