// CGraphDataFactory: the program's factory of the classes that fill graph panes. It makes every
// pane's cursor pair and play cursor, and the data sets and functions of spectrograms (type 2),
// waveforms (type 3) and waterfalls (type 5); the other function types are not made yet (their
// creators add nothing).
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
    // A waveform data set of 1024 columns spanning 100 samples, without wrap; a spectrum data
    // set of 100 lines spanning 100 spectra of 512 bins (50 lines for a waterfall).
    std::unique_ptr<CDataSet> CreateDataSet(
        int type, const std::wstring& name, CSPIn* first, CSPIn* second, bool zoomable) override;
    // A waveform over the settings' y range, white on screen, black in print, two envelope
    // lines; a streaming spectrogram with the default palette; a waterfall of skew 0.5 and
    // height fraction 0.4 drawn with a solid black pen, grey fill and a white background;
    // null when the data set is not of the type.
    std::unique_ptr<CFunction> CreateFunction(int type, const std::wstring& name, CDataSet& dataSet,
        const SSPGraphSettings& settings, bool zoomable) override;
};

} // namespace qor
