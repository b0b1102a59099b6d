// CGraphDataFactory: the program's factory of the classes that fill graph panes. It makes the
// data set and the function of a waveform (type 3); the other function types and the cursors
// are not made yet (their creators add nothing, and panes have no cursor pair).
#pragma once

#include "zelgraph/objects/GraphClasses.h"

namespace qor {

class CGraphDataFactory : public CGraphClassFactory {
public:
    std::unique_ptr<CCursorPair> CreateCursorPair() override { return nullptr; }
    std::unique_ptr<CCursor> CreatePlayCursor() override { return nullptr; }
    // A waveform data set of 1024 columns spanning 100 samples, without wrap.
    std::unique_ptr<CDataSet> CreateDataSet(
        int type, const std::wstring& name, CSPIn* first, CSPIn* second, bool zoomable) override;
    // A waveform over the settings' y range, white on screen, black in print, two envelope
    // lines; null unless the data set is a waveform's.
    std::unique_ptr<CFunction> CreateFunction(int type, const std::wstring& name, CDataSet& dataSet,
        const SSPGraphSettings& settings, bool zoomable) override;
};

} // namespace qor
