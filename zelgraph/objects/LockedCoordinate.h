// A coordinate object that a graph's thread and the shells share: every coordinate operation
// runs under the lock of the object that owns the coordinates (a data set, a function).
#pragma once

#include <mutex>

#include "zelgraph/objects/Coordinate.h"

namespace qor {

class CLockedCoordinateObject : public CCoordinateObject {
public:
    // lock belongs to the derived object and outlives every call made through this base.
    CLockedCoordinateObject(bool viewsEnabled, std::recursive_mutex& lock)
        : CCoordinateObject(viewsEnabled)
        , m_coordinateLock(lock)
    {
    }

    int SetMode(int mode) override;
    void SetRange(int axes, double minimum, double maximum) override;
    void SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax) override;
    void SetViewOnly(int axes, double viewMin, double viewMax) override;
    bool IsRangeChanged(int axes, bool clear) override;
    bool IsViewChanged(int axes, bool clear) override;
    bool IsModeChanged(bool clear) override;

private:
    std::recursive_mutex& m_coordinateLock;
};

} // namespace qor
