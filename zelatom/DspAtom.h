// CSPAtomDSP: the base of the spectral, transform, generator and vector-shaping atoms. They
// declare type signatures as the MATH atoms do, with report texts of their own, every one of
// them reported (DspSignature).
#pragma once

#include "zelatom/MathAtom.h"

namespace qor {

// Where the texts of the DSP atoms say they come from.
inline constexpr const wchar_t* kDspSource = L"Lib_spatomDSP";

inline constexpr SSignatureTexts kDspSignatureTexts {
    kDspSource,
    L"invalid input type - number or vector expected",
    95,
    L"invalid state",
    99,
    L"%d. input is not a vector of length %d",
    121,
    L"input 0 has bad type %d - number or vector expected",
    140,
    true,
    L"%d. output is not a number",
    L"%d. output is not a vector",
};

// The declaration of a DSP atom's signature, as MathSignature.
constexpr SAtomSignature DspSignature(const int* table, int rows, int defaultLength = 0)
{
    return { table, rows, defaultLength, &kDspSignatureTexts };
}

class CSPAtomDSP : public CSPAtomMATH {
protected:
    // Makes output i (1-based) a number 0 for n = 1, else n zeros; false when it cannot.
    bool MakeNumberOrVector(int i, int n);
};

} // namespace qor
