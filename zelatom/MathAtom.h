// CSPAtomMATH: the base of the arithmetic, statistics and level atoms: the texts with which
// their declared type signatures are reported (MathSignature), and the helpers of their
// steps. An atom declares, as a table, which combinations of input types it accepts (number or
// vector per input) and which output types each produces; the atom base picks the first row
// that the inputs match in the second preparation pass, remembers its index for the steps
// (m_nSignature) and makes the outputs with their types and lengths (see AtomSignature.h).
#pragma once

#include "runtime/spu/SPAtom.h"

namespace qor {

// The text of a step that finds an input vector shorter than at preparation.
inline constexpr const wchar_t* kShortInputText = L"input vector is shorter than at preparation";

// Where the texts of the MATH atoms say they come from.
inline constexpr const wchar_t* kMathSource = L"Lib_spatomMath";

inline constexpr SSignatureTexts kMathSignatureTexts {
    kMathSource,
    L"not all inputs could be prepared - check them",
    85,
    L"invalid state",
    88,
    L"input %d is not a vector, or its length differs from %d",
    0,
    L"output %d has bad type %d (must be vector or number)",
    0,
    false,
    nullptr,
    nullptr,
};

// The declaration of a MATH atom's signature: rows of table; vector outputs get
// defaultLength when input 1 is not a vector.
constexpr SAtomSignature MathSignature(const int* table, int rows, int defaultLength = 0)
{
    return { table, rows, defaultLength, &kMathSignatureTexts };
}

class CSPAtomMATH : public CSPAtom {
protected:
    // Writes a number into a value of type 4 in place, else stores it anew; false when it
    // could not be stored.
    static bool StoreNumber(CSPData& value, double number);
    // The length that an element-wise step may use: the output's; -1 when a vector input is
    // shorter (or no longer a vector), having changed since preparation: the step must end
    // with kShortInputText instead of reading past it.
    // (with kShortInputText as the step's failure).
    int ElementCount(const CSPData& output, std::initializer_list<const CSPData*> vectors);

    // The work of a step: compute returns false when its result could not be stored; the
    // step then ends with the failure it set (m_pStepFailure) or with failure.
    template <class Compute> EStep RunStep(Compute compute, const wchar_t* failure = L"")
    {
        m_pStepFailure = nullptr;
        if (!compute(m_ppInputValues.get(), *m_ppOutputValues[0]))
            return AbortStep(m_pStepFailure ? m_pStepFailure : failure);
        return EStep::Done;
    }

    // The second pass of the single-operation atoms: when row 0 (all numbers) matched, the
    // number result of the current inputs into output 1, so that it holds it before the
    // first step. With failureLine above 0 a result that cannot be stored fails the pass with
    // its text.
    template <class Compute> bool StoreFirstResult(Compute compute, int failureLine)
    {
        if (m_nSignature == 0 && !StoreNumber(*GetOutput(1)->WaitForConsumers(), compute())
            && failureLine > 0)
            return FailAt(L"failed to create first output", kMathSource, failureLine);
        return true;
    }

    // Set within a step whose computation failed for a reason of its own (RunStep reports it).
    const wchar_t* m_pStepFailure = nullptr;
};

} // namespace qor
