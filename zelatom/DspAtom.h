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
    // The packed spectrum (bins 0 ... l/2 as real and imaginary parts, l + 2 doubles) of the n
    // samples at x, zero-padded to l, by direct summation: for lengths too short for CRealFFT.
    static void PackedDft(const double* x, int n, int l, double* out);
    // Ends a step whose input no longer has the size fixed at preparation: the text is
    // reported and nothing is read or written.
    EStep AbortSizeChanged(const wchar_t* text) { return AbortStep(text); }
    // Makes output i (1-based) a number 0 for n = 1, else n zeros; false when it cannot.
    bool MakeNumberOrVector(int i, int n);
};

} // namespace qor
