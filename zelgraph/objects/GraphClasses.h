// The cursor classes of graph panes as the pane sees them, and the one factory that makes
// them. The graph-data and cursor code installs its factory; until one is installed a pane
// has no cursor pair and no play cursor (never stand-ins).
#pragma once

#include <memory>
#include <string>

#include "zelgraph/objects/Coordinate.h"
#include "zelgraph/objects/GraphObject.h"

namespace qor {

class CSPIn;
struct SSPFunctionParams;
struct SSPGraphSettings;

// A data set of a graph: named, filled from the graph's inputs, with its own view.
class CDataSet : public CCoordinateObject {
public:
    CDataSet(std::wstring name, bool zoomable)
        : CCoordinateObject(zoomable)
        , m_name(std::move(name))
    {
    }
    const std::wstring& GetName() const { return m_name; }
    // x/y and parameter data sets are indexed (cursors bind to them).
    virtual bool IsIndexed() const { return false; }
    virtual void SetRealTime(bool realTime) { m_realTime = realTime; }
    bool IsRealTime() const { return m_realTime; }
    // Appends the new values of an input that feeds this data set.
    virtual void AppendFromInput(CSPIn& input) = 0;

private:
    std::wstring m_name;
    bool m_realTime = false;
};

// A function of a graph: draws its data set in a pane. Draw returns 1 while its image is
// still being calculated.
class CFunction : public CGraphObject, public CCoordinateObject {
public:
    CFunction(std::wstring name, bool zoomable)
        : CCoordinateObject(zoomable)
        , m_name(std::move(name))
    {
    }
    const std::wstring& GetName() const { return m_name; }
    // The apply pass's setters of the function's type (value, style, pen, colours, palette).
    virtual void ApplyParams(const SSPFunctionParams& params) = 0;

private:
    std::wstring m_name;
};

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
    // Back to the class's default state.
    virtual void Reset() = 0;
    // Binds both cursors to an indexed data set (its values are read through the function of
    // the same name); Unbind leaves them free.
    virtual void Bind(CDataSet& dataSet) = 0;
    virtual void Unbind() = 0;
};

class CGraphClassFactory {
public:
    virtual ~CGraphClassFactory() = default;
    virtual std::unique_ptr<CCursorPair> CreateCursorPair() = 0;
    virtual std::unique_ptr<CCursor> CreatePlayCursor() = 0;
    // The data set and the function of a function type (0 x/y … 5 waterfall); null when the
    // type's classes are not there.
    virtual std::unique_ptr<CDataSet> CreateDataSet(
        int /*type*/, const std::wstring& /*name*/, CSPIn* /*first*/, CSPIn* /*second*/, bool /*zoomable*/)
    {
        return nullptr;
    }
    virtual std::unique_ptr<CFunction> CreateFunction(int /*type*/, const std::wstring& /*name*/,
        CDataSet& /*dataSet*/, const SSPGraphSettings& /*settings*/, bool /*zoomable*/)
    {
        return nullptr;
    }

    // The installed factory, or null.
    static CGraphClassFactory* Instance();
    // Installs one (null removes it) and returns the previous; the caller keeps ownership.
    static CGraphClassFactory* Install(CGraphClassFactory* factory);
};

} // namespace qor
