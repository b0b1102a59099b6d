/*
 * Serialises coordinate operations by taking the owner's mutex and then calling the
 * CCoordinateObject version, holding the lock until that call returns. The mutex is recursive, so
 * a thread that already holds it can call in without blocking itself.
 */
#include "zelgraph/objects/LockedCoordinate.h"

namespace qor {

int CLockedCoordinateObject::SetMode(int mode)
{
    std::lock_guard lock(m_coordinateLock);
    // The qualified name is essential; an unqualified call would recurse into this override.
    return CCoordinateObject::SetMode(mode);
}

void CLockedCoordinateObject::SetRange(int axes, double minimum, double maximum)
{
    std::lock_guard lock(m_coordinateLock);
    CCoordinateObject::SetRange(axes, minimum, maximum);
}

void CLockedCoordinateObject::SetView(
    int axes, double viewMin, double viewMax, double rangeMin, double rangeMax)
{
    std::lock_guard lock(m_coordinateLock);
    CCoordinateObject::SetView(axes, viewMin, viewMax, rangeMin, rangeMax);
}

void CLockedCoordinateObject::SetViewOnly(int axes, double viewMin, double viewMax)
{
    std::lock_guard lock(m_coordinateLock);
    CCoordinateObject::SetViewOnly(axes, viewMin, viewMax);
}

// The guard spans the whole base call, so testing the flag and clearing it on request cannot be
// split by another thread using this lock.
bool CLockedCoordinateObject::IsRangeChanged(int axes, bool clear)
{
    std::lock_guard lock(m_coordinateLock);
    return CCoordinateObject::IsRangeChanged(axes, clear);
}

bool CLockedCoordinateObject::IsViewChanged(int axes, bool clear)
{
    std::lock_guard lock(m_coordinateLock);
    return CCoordinateObject::IsViewChanged(axes, clear);
}

bool CLockedCoordinateObject::IsModeChanged(bool clear)
{
    std::lock_guard lock(m_coordinateLock);
    return CCoordinateObject::IsModeChanged(clear);
}

} // namespace qor
