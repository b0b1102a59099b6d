/*
 * Stores number results, reusing the existing storage where it can, and checks input vectors
 * against the output's length before a loop runs over them.
 */
#include "zelatom/MathAtom.h"

namespace qor {

bool CSPAtomMATH::StoreNumber(CSPData& value, double number)
{
    if (value.GetType() == SPDATA_NUMBER) {
        *value.GetNumeric()->GetColumnData(0) = number;
        return true;
    }
    return value.SetNumber(number) == SPDATA_NUMBER;
}

int CSPAtomMATH::ElementCount(const CSPData& output, std::initializer_list<const CSPData*> vectors)
{
    // A number output gives n = 0, so vectors of any length pass.
    const int n = output.GetType() == SPDATA_VECTOR ? output.GetLength() : 0;
    for (const CSPData* vector : vectors)
        if (!vector || vector->GetType() != SPDATA_VECTOR || vector->GetLength() < n) {
            m_pStepFailure = kShortInputText;
            return -1;
        }
    return n;
}

} // namespace qor
