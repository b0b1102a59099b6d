#include "zelatom/DspAtom.h"

namespace qor {

int CSPAtomDSP::PowerOfTwoAtLeast(int n)
{
    int length = 1;
    while (length < n && length < (1 << 30))
        length *= 2;
    return length;
}

bool CSPAtomDSP::MakeNumberOrVector(int i, int n)
{
    CSPData* y = GetOutput(i)->WaitForConsumers();
    return n == 1 ? y->SetNumber(0) == SPDATA_NUMBER : y->SetVectorFilled(n, 0) == SPDATA_VECTOR;
}

} // namespace qor
