// The cursor classes of graph panes as the pane sees them, and the one factory that makes
// them. The graph-data and cursor code installs its factory; until one is installed a pane
// has no cursor pair and no play cursor (never stand-ins).
#pragma once

#include <memory>

#include "zelgraph/objects/Coordinate.h"
#include "zelgraph/objects/GraphObject.h"

namespace qor {

// A pane cursor (also the play cursor).
class CCursor : public CGraphObject, public CCoordinateObject {
public:
    using CCoordinateObject::CCoordinateObject;
    virtual bool IsSelected() const = 0;
    virtual void Deselect() = 0;
};

// The two cursors of a pane with their on/off switches.
class CCursorPair : public CGraphObject, public CCoordinateObject {
public:
    using CCoordinateObject::CCoordinateObject;
    // A cursor switched off is deselected and hidden, one switched on shown.
    virtual void SetCursorsEnabled(bool on1, bool on2) = 0;
    virtual bool IsCursorEnabled(int n) const = 0;
};

class CGraphClassFactory {
public:
    virtual ~CGraphClassFactory() = default;
    virtual std::unique_ptr<CCursorPair> CreateCursorPair() = 0;
    virtual std::unique_ptr<CCursor> CreatePlayCursor() = 0;

    // The installed factory, or null.
    static CGraphClassFactory* Instance();
    // Installs one (null removes it) and returns the previous; the caller keeps ownership.
    static CGraphClassFactory* Install(CGraphClassFactory* factory);
};

} // namespace qor
