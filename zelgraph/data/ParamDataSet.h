// CParamDataSet: the data of a parameter track (type 1), a strip chart of the newest values of
// one input. The values go into a ring of C slots spread evenly over the x view and, while
// writing, into a swap file (component 0, one double per record) that keeps the whole history.
// After the transfer, and whenever the x view or the coordinate mode changes, the ring is
// reloaded with exactly the records of the visible x range (not for real-time data sets).
//
// Point i of the track is the i-th oldest value of the ring and is drawn at the x of slot
// position i: GetX, GetY and FindIndex agree with the drawing, so a cursor coupled to the track
// sits on its points.
//
// All operations take the data set's lock. The graph's thread appends, switches modes and
// changes views (and so reloads); the function and the cursors read.
#pragma once

#include <cstdint>
#include <vector>

#include "zelgraph/data/DataSet.h"

namespace qor {

class CParamDataSet : public CDataSet {
public:
    // The graph makes it with 100 slots.
    static constexpr int kDefaultCapacity = 100;

    CParamDataSet(std::wstring name, CSPIn* input, int capacity, bool zoomable);

    // Coordinate changes that move the x view or the mode reload the ring.
    int SetMode(int mode) override;
    void SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax) override;
    void SetViewOnly(int axes, double viewMin, double viewMax) override;

    // A number, or the values of a vector. Any other value is dropped with the message
    // "Parameter dataset input type unsupported" (shown later, the lock is held).
    bool AppendInputValue(const CSPIn& input, const CSPData* data) override;
    bool IsIndexed() const override { return true; }
    // The last point of the track (min(C, values received) − 1).
    int GetLastIndex() const override;
    // The nearest slot position to x in the visible x limits; −1 left of them.
    int FindIndex(double x, double y) const override;
    // The x of slot position i in the visible x limits (low and high are not used).
    double GetX(int i, double low, double high) const override;
    // The i-th oldest value.
    double GetY(int i) const override;
    // Writing empties the swap file; reading reloads the ring (not for real-time data).
    bool SetReadMode(bool read) override;
    // The ring takes the record's data-set size as its capacity.
    void BeginTransfer(const SSPFunctionParams& params) override;

    // A new capacity (or missing arrays) empties the ring; true when that happened. A ring that
    // cannot be allocated has capacity 0 and takes no values.
    bool SetCapacity(int n);
    bool AppendValue(double v);
    bool AppendValues(const double* p, int n);
    // The ring with the records of the visible x range, oldest at slot 0. Without a swap file
    // a view of part of the range empties the ring.
    void Reload();
    void ResetCount();

    int GetCapacity() const;
    // Values received since the last reset (beyond the capacity once the ring wrapped).
    std::int64_t GetCount() const;
    int GetWriteIndex() const;
    // Slot positions 0 … C − 1 and the ring, valid while the lock is held.
    const double* GetRamp() const;
    const double* GetValues() const;

private:
    // The slot of the i-th oldest value.
    std::size_t Slot(int i) const;

    CSPIn* m_input;
    std::vector<double> m_ramp;
    std::vector<double> m_values;
    int m_capacity = 0;
    std::int64_t m_count = 0;
    int m_writeIndex = 0;
};

} // namespace qor
