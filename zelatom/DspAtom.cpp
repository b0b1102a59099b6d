#include "zelatom/DspAtom.h"

#include <complex>
#include <numbers>

namespace qor {

int CSPAtomDSP::PowerOfTwoAtLeast(int n)
{
    int length = 1;
    while (length < n && length < (1 << 30))
        length *= 2;
    return length;
}

void CSPAtomDSP::PackedDft(const double* x, int n, int l, double* out)
{
    for (int k = 0; k <= l / 2; ++k) {
        std::complex<double> sum = 0;
        for (int t = 0; t < n; ++t)
            sum += x[t] * std::polar(1.0, -2 * std::numbers::pi * k * t / l);
        out[2 * k] = sum.real();
        out[2 * k + 1] = sum.imag();
    }
}

bool CSPAtomDSP::MakeNumberOrVector(int i, int n)
{
    CSPData* y = GetOutput(i)->WaitForConsumers();
    return n == 1 ? y->SetNumber(0) == SPDATA_NUMBER : y->SetVectorFilled(n, 0) == SPDATA_VECTOR;
}

} // namespace qor
