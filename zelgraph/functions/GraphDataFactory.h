// CGraphDataFactory: the program's factory of the classes that fill graph panes. It makes every
// pane's cursor pair and play cursor, and the data set and the function of a waveform (type 3);
// the other function types are not made yet (their creators add nothing).
#pragma once

#include "zelgraph/objects/GraphClasses.h"

namespace qor {

class CGraphDataFactory : public CGraphClassFactory {
public:
    // Ranges 0..1, cursor 1 at (0.1, 0.1), cursor 2 at (0.3, 0.1), crosses, red, dark red
    // while selected, black in print, both switched off; the graph's settings follow.
    std::unique_ptr<CCursorPair> CreateCursorPair() override;
    // A vertical line over ranges 0..1 at (0, 0), green on the screen, black in print.
    std::unique_ptr<CCursor> CreatePlayCursor() override;
    // A waveform data set of 1024 columns spanning 100 samples, without wrap; a waterfall's
    // spectrum data set of 512 bins spanning 100 spectra in 50 lines.
    std::unique_ptr<CDataSet> CreateDataSet(
        int type, const std::wstring& name, CSPIn* first, CSPIn* second, bool zoomable) override;
    // A waveform over the settings' y range, white on screen, black in print, two envelope
    // lines; a waterfall of skew 0.5 and height fraction 0.4 drawn with a solid black pen,
    // grey fill and a white background; null unless the data set fits the type.
    std::unique_ptr<CFunction> CreateFunction(int type, const std::wstring& name, CDataSet& dataSet,
        const SSPGraphSettings& settings, bool zoomable) override;
};

} // namespace qor
