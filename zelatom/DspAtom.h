// CSPAtomDSP: the base of the spectral, transform, generator and vector-shaping atoms. It has
// the type signatures of the MATH atoms with its own report texts, every one of them reported.
#pragma once

#include "zelatom/MathAtom.h"

namespace qor {

// Where the texts of the DSP atoms say they come from.
inline constexpr const wchar_t* kDspSource = L"Lib_spatomDSP";

class CSPAtomDSP : public CSPAtomMATH {
protected:
    const SSignatureTexts& SignatureTexts() const override;
    // The smallest power of two not below n (1 for n <= 1), found by doubling.
    static int PowerOfTwoAtLeast(int n);
};

} // namespace qor
