/*
 * Runs one sample through the delay lines in turn: each line's oldest value joins a running sum,
 * whose filtered taps and final value form the output.
 */
#include "dsp/filters/SusyEcho.h"

namespace qor {

double EchoStep(double* v, const SEchoLayout& layout, double x)
{
    if (layout.taps == 0)
        return SSusyFilterSection::Process(v + layout.SectionAt(0), x);
    double acc = x, sum = 0;
    double* memory = v + layout.Memory();
    double* previousCell = nullptr;
    int block = 0;
    for (int i = 0; i < layout.taps; ++i) {
        double* tap = v + layout.TapAt(i);
        const int length = static_cast<int>(tap[0]);
        const int position = static_cast<int>(tap[1]);
        double* cell = memory + block + position;
        const double y = *cell;
        acc += y * v[layout.GainAt(i)];
        const double t = acc + y * v[layout.GainAt(i) + 1];
        // This tap's t feeds the line before it, into the cell just read there. The last line
        // takes the final acc, which closes the loop.
        if (previousCell)
            *previousCell = t;
        sum += SSusyFilterSection::Process(v + layout.SectionAt(i), t);
        tap[1] = (position + 1) % length;
        previousCell = cell;
        block += length;
    }
    *previousCell = acc;
    return SSusyFilterSection::Process(v + layout.SectionAt(layout.taps), acc) + sum;
}

} // namespace qor
