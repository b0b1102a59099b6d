// Small helpers of the atoms' preparation: shaping an output before the first step, and the
// 0-based input numbering the atoms' port tables use.
#pragma once

#include "runtime/spu/SPAtom.h"

namespace qor {

// Output index (1-based) becomes the number value; false when it could not be stored.
inline bool PrepareNumberOutput(const CSPAtom& atom, int index, double value)
{
    CSPOut* out = atom.GetOutput(index);
    return out && out->WaitForConsumers()->SetNumber(value) == SPDATA_NUMBER;
}

// Output index becomes a vector of n zeros; false when it could not be stored.
inline bool PrepareVectorOutput(const CSPAtom& atom, int index, int n)
{
    CSPOut* out = atom.GetOutput(index);
    return out && n >= 1 && out->WaitForConsumers()->SetVectorFilled(n, 0) == SPDATA_VECTOR;
}

// The type of a value read in a step (0 for none).
inline int TypeOf(const CSPData* value)
{
    return value ? value->GetType() : SPDATA_EMPTY;
}

// A number value's value, else fallback.
inline double NumberOr(const CSPData* value, double fallback)
{
    return TypeOf(value) == SPDATA_NUMBER ? value->GetNumber() : fallback;
}

} // namespace qor
