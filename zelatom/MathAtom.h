// CSPAtomMATH: the base of the arithmetic, statistics and level atoms. It adds type
// signatures to CSPAtom: an atom declares, as a table, which combinations of input types it
// accepts (number or vector per input) and which output types each produces. The second
// prepare pass picks the first row that the inputs match, remembers its index for the steps
// (m_nSignature) and makes the outputs with their types and lengths.
//
// A signature table is an array of rows; a row holds one code per input, in port order, then
// one code per output: 4 number, 8 vector; an input code of -1 accepts any value (also an
// empty one).
#pragma once

#include "runtime/spu/SPAtom.h"

namespace qor {

inline constexpr int SIG_ANY = -1;
inline constexpr int SIG_NUMBER = 4;
inline constexpr int SIG_VECTOR = 8;

// The text of a step that finds an input vector shorter than at preparation.
inline constexpr const wchar_t* kShortInputText = L"input vector is shorter than at preparation";

// Where the texts of the MATH atoms say they come from.
inline constexpr const wchar_t* kMathSource = L"Lib_spatomMath";

// The texts of a family's signature reports (null: not reported). Each carries the source
// suffix " - file(line)" when its line is above 0.
struct SSignatureTexts {
    const wchar_t* source;
    const wchar_t* noMatch; // no row matches in pass 2
    int noMatchLine;
    const wchar_t* invalidState; // the state is 0 on leaving
    int invalidStateLine;
    const wchar_t* badLength; // "%d" input, "%d" common length
    int badLengthLine;
    const wchar_t* badOutputType; // "%d" output and "%d" code, or "%d" first input's type alone
    int badOutputTypeLine;
    bool badOutputTypeNamesInput; // the text names the first input's type only
    const wchar_t* numberOutputFailed; // "%d" output
    const wchar_t* vectorOutputFailed; // "%d" output
};

class CSPAtomMATH : public CSPAtom {
protected:
    // The family's texts; the MATH atoms' by default.
    virtual const SSignatureTexts& SignatureTexts() const;

    // Called by Prepare in both passes. Pass 1 (state 1 to 2) makes the outputs of the first
    // row whose first code is the type of input 1; pass 2 (state 2 to 3, or 0) matches the
    // rows in order and makes the outputs of the first match. True when the state is not 0.
    virtual bool MatchSignature(int rows, const int* table, int defaultLength);
    // Makes the outputs that the row names; false (reported when report is set) when a
    // vector input's length differs from input 1's or an output code is bad. The first pass
    // does not report: its outputs are only a first guess, and the second pass checks again,
    // so that the text kept is the one of the real match.
    virtual bool CreateOutputs(const int* row, int defaultLength, bool report = true);

    // Writes a number into a value of type 4 in place, else stores it anew; false when it
    // could not be stored.
    static bool StoreNumber(CSPData& value, double number);
    // The length that an element-wise step may use: the output's; -1 when a vector input is
    // shorter (or no longer a vector), having changed since preparation: the step must end
    // with kShortInputText instead of reading past it.
    // (with kShortInputText as the step's failure).
    int ElementCount(const CSPData& output, std::initializer_list<const CSPData*> vectors);

    // Reports format with a and b (as its "%d"s) when format is set; with the suffix when line > 0.
    void ReportSignatureText(const wchar_t* format, int line, int a, int b);

    // The work of a step: compute returns false when its result could not be stored; the
    // step then ends with the failure it set (m_pStepFailure) or with failure.
    template <class Compute> EStep RunStep(Compute compute, const wchar_t* failure = L"")
    {
        m_pStepFailure = nullptr;
        if (!compute(m_ppInputValues.get(), *m_ppOutputValues[0]))
            return AbortStep(m_pStepFailure ? m_pStepFailure : failure);
        return EStep::Done;
    }

    // Prepare of the single-operation atoms: MatchSignature, and in the second pass, when row
    // 0 (all numbers) matched, the number result of the current inputs into output 1, so
    // that it holds it before the first step. With failureLine above 0 a result that cannot
    // be stored fails the preparation with its text.
    template <class Compute>
    bool PrepareWithNumberResult(int rows, const int* table, Compute compute, int failureLine)
    {
        const bool second = GetState() == ATOM_HALF_PREPARED;
        if (!MatchSignature(rows, table, 0))
            return false;
        if (second && GetState() == ATOM_READY && m_nSignature == 0
            && !StoreNumber(*GetOutput(1)->WaitForConsumers(), compute()) && failureLine > 0) {
            ReportErrorAt(L"failed to create first output", kMathSource, failureLine);
            return false;
        }
        return true;
    }

    // The two-pass preparation of the atoms that check their inputs themselves: in state 1
    // first() runs and the state becomes 2; in state 2 the state becomes 0, second() runs and
    // the state becomes 3 when it succeeds. Other states give whether the state is not 0.
    template <class First, class Second> bool PrepareInPasses(First first, Second second)
    {
        if (GetState() == ATOM_CREATED) {
            if (!first())
                return false;
            SetHalfPrepared();
            return true;
        }
        if (GetState() != ATOM_HALF_PREPARED)
            return GetState() != ATOM_INVALID;
        SetInvalid();
        if (!second())
            return false;
        SetReady();
        return true;
    }
    static bool NothingFirst() { return true; }

    // Index of the matched row; after a failed match the number of rows tried.
    int m_nSignature = 0;
    // Set within a step whose computation failed for a reason of its own (RunStep reports it).
    const wchar_t* m_pStepFailure = nullptr;
};

} // namespace qor
