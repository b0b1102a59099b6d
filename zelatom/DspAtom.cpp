/*
 * Sets one output to zero, as number or vector, and reports success.
 */
#include "zelatom/DspAtom.h"

namespace qor {

bool CSPAtomDSP::MakeNumberOrVector(int i, int n)
{
    CSPData* y = GetOutput(i)->WaitForConsumers();
    return n == 1 ? y->SetNumber(0) == SPDATA_NUMBER : y->SetVectorFilled(n, 0) == SPDATA_VECTOR;
}

} // namespace qor
