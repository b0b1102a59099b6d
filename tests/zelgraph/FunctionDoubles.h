// Data sets and functions that hold nothing and draw nothing, and a factory that makes them for
// every function type besides line cursors for every pane: graphs that create functions
// without the data classes.
#pragma once

#include <memory>
#include <string>

#include "CursorDoubles.h"

namespace qor::test {

class PlainDataSet : public CDataSet {
public:
    using CDataSet::CDataSet;
    bool AppendData(CSPIn&) override { return false; }
};

class PlainFunction : public CFunction {
public:
    using CFunction::CFunction;
    int OnDraw(CGdiDC&, const RECT&, int) override { return 0; }
    void ApplyParams(const SSPFunctionParams&) override { }
};

class PlainFunctionFactory : public LineCursorFactory {
public:
    std::unique_ptr<CDataSet> CreateDataSet(
        int, const std::wstring& name, CSPIn*, CSPIn*, bool zoomable) override
    {
        return std::make_unique<PlainDataSet>(name, zoomable);
    }
    std::unique_ptr<CFunction> CreateFunction(
        int, const std::wstring& name, CDataSet&, const SSPGraphSettings&, bool zoomable) override
    {
        return std::make_unique<PlainFunction>(name, zoomable);
    }
};

} // namespace qor::test
