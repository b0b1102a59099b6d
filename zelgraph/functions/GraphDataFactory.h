// CGraphDataFactory: the program's factory of the classes that fill graph panes. It makes every
// pane's cursor pair and play cursor, and the data set and the function of each function type
// (x/y 0, parameter track 1, spectrogram 2, waveform 3, scatter 4, waterfall 5).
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
    // X/y: empty; parameter track: 100 slots; spectrum: 100 lines spanning 100 spectra of 512
    // bins (50 lines for a waterfall); waveform: 1024 columns spanning 100 samples, without
    // wrap; scatter: room for 100 points.
    std::unique_ptr<CDataSet> CreateDataSet(
        int type, const std::wstring& name, CSPIn* first, CSPIn* second, bool zoomable) override;
    // Over the settings' y range, white on screen, black in print: a waveform with two
    // envelope lines; x/y, parameter and scatter functions with lines and no symbols; a
    // streaming spectrogram with the default palette; a waterfall of skew 0.5 and height
    // fraction 0.4 drawn with a solid black pen, grey fill and a white background. Null unless
    // the data set is of the type's kind.
    std::unique_ptr<CFunction> CreateFunction(int type, const std::wstring& name, CDataSet& dataSet,
        const SSPGraphSettings& settings, bool zoomable) override;
};

} // namespace qor
