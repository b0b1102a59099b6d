// The synthesiser's recirculating delay network, kept in one descriptor vector:
// [taps, cells, (length, position) per tap, (g1, g2) per tap, a filter section per tap and one
// for the output, then the cells of every tap's delay line one after the other]. With no taps
// it is one filter section.
#pragma once

#include "dsp/filters/SusyFilterSection.h"

namespace qor {

// Where the parts of a descriptor with taps delay lines of cells values in all lie.
struct SEchoLayout {
    int taps = 0;
    int cells = 0;
    int TapAt(int i) const { return 2 + 2 * i; } // length, position
    int GainAt(int i) const { return 2 + 2 * taps + 2 * i; } // g1, g2
    int SectionAt(int i) const { return 2 + 4 * taps + SSusyFilterSection::kSize * i; }
    int Memory() const { return 2 + 4 * taps + SSusyFilterSection::kSize * (taps + 1); }
    int Rows() const { return Memory() + cells; }
};

// One sample x through the network v (layout.Rows() values, every tap's length >= 1 and its
// position below it, the lengths summing to layout.cells), advancing its states and positions.
double EchoStep(double* v, const SEchoLayout& layout, double x);

} // namespace qor
