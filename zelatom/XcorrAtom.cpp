// XCORR  A, B, MODE, M -> Y, X
//        the full cross-correlation of the vectors A and B (or the autocorrelation of A when B
//        holds no vector): Y[i] = sum over n of A[n]·B[n + (b - 1) - i] for the lags -(b - 1)
//        to a - 1, the zero lag at Y[b - 1]. MODE and M are accepted and have no effect; X
//        carries no value.
#include <algorithm>

#include "zelatom/AtomPrototypes.h"
#include "zelatom/TwoPassAtom.h"

namespace qor {

namespace {

constexpr const wchar_t* kXcorrInputs[] = { L"A", L"B", L"MODE", L"M", nullptr };
constexpr const wchar_t* kXcorrOutputs[] = { L"Y", L"X", nullptr };

double Dot(const double* a, const double* b, int n)
{
    double sum = 0;
    for (int k = 0; k < n; ++k)
        sum += a[k] * b[k];
    return sum;
}

class CSPAtomFLTXCORR final : public CSPAtomTwoPass {
public:
    static constexpr SAtomPorts kPorts { kXcorrInputs, kXcorrOutputs };

    EStep Step(InputSpan in, OutputSpan out) override
    {
        const CSPData& av = *in[0];
        const CSPData& bv = m_twoVectors ? *in[1] : av;
        CSPData& yv = *out[0];
        // Lengths other than at preparation would make Y's lags wrong or read past a vector.
        if (av.GetType() != SPDATA_VECTOR || bv.GetType() != SPDATA_VECTOR || av.GetLength() != m_a
            || bv.GetLength() != m_b || yv.GetLength() != m_a + m_b - 1)
            return AbortStep(L"XCORR: the vectors A and B changed their lengths since preparation");
        const double* a = av.GetVector(0);
        const double* b = bv.GetVector(0);
        double* y = yv.GetVector(0);
        const int na = m_a, nb = m_b;
        for (int i = 0; i < na + nb - 1; ++i) {
            if (i < nb - 1)
                y[i] = Dot(a, b + (nb - 1 - i), std::min(i + 1, na));
            else
                y[i] = Dot(a + (i - (nb - 1)), b, std::min(na + nb - 1 - i, nb));
        }
        return EStep::Done;
    }

private:
    bool SecondPass() override
    {
        const CSPData* a = VectorAt(1);
        if (!a)
            return false;
        const CSPData* b = VectorAt(2);
        m_twoVectors = b != nullptr;
        m_a = a->GetLength();
        m_b = b ? b->GetLength() : m_a;
        return ZeroVector(1, m_a + m_b - 1);
    }

    bool m_twoVectors = false;
    int m_a = 0, m_b = 0;
};

constexpr SAtomClass kXcorrClasses[] = {
    { L"FLT", L"XCORR", &MakePrototype<CSPAtomFLTXCORR>,
        L"The full cross-correlation of two vectors, or the autocorrelation of one.",
        { L"XCORR A B MODE M",
            L"A: the first vector, read each step; its length a stays as at set-up\n"
            L"B: the second vector, read each step, its length b staying as at set-up; when it is no vector "
            L"at set-up, A serves as B (the autocorrelation)\n"
            L"MODE: accepted and not used\n"
            L"M: accepted and not used\n"
            L"Y: Y[i] = the sum over n of A[n] B[n + b - 1 - i], for i from 0 to a + b - 2; the zero lag at "
            L"Y[b - 1]; a vector of a + b - 1\n"
            L"X: carries no value",
            L"101: A is no vector" } },
};

} // namespace

std::span<const SAtomClass> XcorrAtoms()
{
    return kXcorrClasses;
}

} // namespace qor
