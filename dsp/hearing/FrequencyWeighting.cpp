#include "dsp/hearing/FrequencyWeighting.h"

#include <cmath>

namespace qor {

double FrequencyWeighting(double f, int kind)
{
    if (!(f >= 0) || (kind != kWeightingA && kind != kWeightingC))
        return 0;
    // Poles of the standard curves squared: 20.6 Hz, 12194 Hz, 107.7 Hz and 737.9 Hz; the
    // leading factors bring both curves to 1 at 1 kHz.
    const double x = f * f;
    const double c = 1.007152 * 148696733.292129 * x / ((x + 424.31867740600904) * (x + 148696733.292129));
    if (kind == kWeightingC)
        return c;
    return 1.249936 * x / std::sqrt((x + 11589.089822442998) * (x + 544440.6704605728)) * c;
}

} // namespace qor
