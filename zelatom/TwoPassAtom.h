// CSPAtomTwoPass: the preparation protocol of atoms that check their inputs in the second
// pass only. Pass 1 (state 1 to 2) calls FirstPass, whose result is ignored (outputs made
// there are a first guess for the atoms that follow); pass 2 (state 2 to 3) calls SecondPass
// with the state set to 0, so that a failure leaves the atom invalid. Other states answer
// whether the atom is still valid; state 0 also calls InvalidState (silent by default).
#pragma once

#include "runtime/spu/SPAtom.h"

namespace qor {

class CSPAtomTwoPass : public CSPAtom {
public:
    bool Prepare() override
    {
        if (GetState() == ATOM_CREATED) {
            FirstPass();
            SetHalfPrepared();
            return true;
        }
        if (GetState() != ATOM_HALF_PREPARED) {
            if (GetState() == ATOM_INVALID)
                InvalidState();
            return GetState() != ATOM_INVALID;
        }
        SetInvalid();
        if (!SecondPass())
            return false;
        SetReady();
        return true;
    }

protected:
    virtual void FirstPass() { }
    virtual bool SecondPass() = 0;
    // Called when a pass finds the atom invalid; atoms with a text of their own report it.
    virtual void InvalidState() { }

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
