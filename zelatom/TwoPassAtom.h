// CSPAtomTwoPass: the base of atoms that check their inputs in the second preparation pass
// and may shape outputs in the first as a first guess for the atoms that follow: the small
// helpers of those passes.
#pragma once

#include "runtime/spu/SPAtom.h"

namespace qor {

class CSPAtomTwoPass : public CSPAtom {
protected:
    // The value at input i (1-based) when it is a vector, else null.
    const CSPData* VectorAt(int i) const
    {
        const CSPData* value = InputData(i);
        return value && value->GetType() == SPDATA_VECTOR ? value : nullptr;
    }
    // The output value of output i (1-based) for writing in a pass.
    CSPData& OutputValue(int i) { return *GetOutput(i)->WaitForConsumers(); }
    // Makes output i a vector of n zeros.
    bool ZeroVector(int i, int n) { return n > 0 && OutputValue(i).SetVectorFilled(n, 0) == SPDATA_VECTOR; }
    // Output o as a vector of zeros as long as the vector at input i (a first guess of pass 1).
    void ShapeLikeInput(int i, int o)
    {
        if (const CSPData* x = VectorAt(i))
            ZeroVector(o, x->GetLength());
    }
    bool SetNumberOutput(int i, double value) { return OutputValue(i).SetNumber(value) == SPDATA_NUMBER; }
};

} // namespace qor
