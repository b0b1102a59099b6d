// PZTF  SP, DF, F0, F1, F2, NC, NN, ND, IINT, IALG -> F0, ENV, C, NZ, NP, F, R, H, E
// A pole-zero transfer function fitted to the harmonic envelope of a voiced level spectrum in
// each step: the fundamental (estimated from the spectrum's peaks unless F0 is given), the
// envelope, the coefficients, the zeros' and poles' frequencies and radii, the model's
// response and its RMS distance from the envelope.
#include <cmath>
#include <memory>
#include <vector>

#include "dsp/lpc/PoleZeroModel.h"
#include "dsp/lpc/SpectralModels.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/DspAtom.h"

namespace qor {

namespace {

constexpr const wchar_t* kFile = L"DspPoleZero.cpp";
// Port names in port order, ended by nullptr. InputData and GetInput count from 1 while
// m_ppInputValues counts from 0, so F0 is InputData(3) in preparation and m_ppInputValues[2] in a
// step; inserting a port shifts both numberings.
constexpr const wchar_t* kInputs[]
    = { L"SP", L"DF", L"F0", L"F1", L"F2", L"NC", L"NN", L"ND", L"IINT", L"IALG", nullptr };
constexpr const wchar_t* kOutputs[] = { L"F0", L"ENV", L"C", L"NZ", L"NP", L"F", L"R", L"H", L"E", nullptr };
constexpr const wchar_t* kInterpolations[] = { L"linear", L"quadratic", L"spline", nullptr };
constexpr const wchar_t* kAlgorithms[] = { L"wlls", L"nd", nullptr };
// Starts at 1 to suit GetOutput. The outputs handed to a step are indexed from 0, hence the - 1
// wherever out is indexed.
enum EOutput { OUT_F0 = 1, OUT_ENV, OUT_C, OUT_NZ, OUT_NP, OUT_F, OUT_R, OUT_H, OUT_E };

// Preparation reads the settings and sizes the vector outputs; a step then writes into those
// through raw pointers. Within a step the order matters: first the fundamental, then the envelope,
// formed directly in ENV, then Fit, which reads that envelope and fills C, NZ, NP, F, R, H and E.
class CSPAtomDSPPZTF final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kInputs, kOutputs };

    // Both passes read the settings and make the output groups they allow; the second
    // checks them first and needs every group made.
    bool FirstPass() override
    {
        ReadSettings();
        for (int o : { OUT_F0, OUT_NZ, OUT_NP, OUT_E })
            StoreNumber(*GetOutput(o)->WaitForConsumers(), 0);
        return MakeGroups();
    }

    bool SecondPass() override
    {
        ReadSettings();
        // Written as a negated comparison so that NaN fails as well.
        if (!(m_df > 0))
            return FailAt(L"invalid df value", kFile, __LINE__);
        // 5·NC·DF in doubles: five times a large NC leaves the int range.
        if (m_estimate && !(m_f1 >= 0 && m_nc >= 2 && m_f2 - 5.0 * m_nc * m_df >= m_f1))
            return FailAt(L"invalid f1, f2 or nc value", kFile, __LINE__);
        // ND counts the leading 1 of the denominator, so 2 is the least that gives a pole. NN = 3
        // and ND = 5 need at least 16 bins.
        if (m_nn < 1 || m_nd < 2 || m_n < 2 * m_nn + 2 * m_nd)
            return FailAt(L"invalid nn or nd or ny value", kFile, __LINE__);
        // MakeGroups also returns true when it passes over a group whose sizes are not yet usable,
        // so both bits are tested as well.
        return MakeGroups() && m_made == 3;
    }

    EStep Step(InputSpan, OutputSpan out) override
    {
        // The output vectors keep the sizes made in preparation, so the lengths are compared
        // before a raw pointer is taken from them. A mismatch aborts the step before an output is
        // touched.
        const CSPData* sp = m_ppInputValues[0];
        if (!sp || sp->GetType() != SPDATA_VECTOR || sp->GetLength() != m_n
            || out[OUT_ENV - 1]->GetLength() != m_n || out[OUT_H - 1]->GetLength() != m_n
            || out[OUT_C - 1]->GetLength() != m_nn + m_nd || out[OUT_F - 1]->GetLength() != m_nn + m_nd - 2
            || out[OUT_R - 1]->GetLength() != m_nn + m_nd - 2)
            return AbortStep(L"PZTF: the spectrum SP changed its length since preparation");
        const double* levels = sp->GetVector(0);
        const CSPData* given = m_ppInputValues[2];
        // Preparation decided whether to estimate; a step does not switch. With a given F0 whose
        // current value is missing or not a number, 0 is used, which skips the fit below.
        double f0 = m_estimate ? EstimateF0FromPeaks(levels, m_n, m_df, m_f1, m_f2, m_nc)
                               : (given && given->GetType() == SPDATA_NUMBER ? given->GetNumber() : 0);
        StoreNumber(*out[OUT_F0 - 1], f0);
        // The counts are set to -1 in advance and stay so unless Fit gets as far as the roots.
        StoreNumber(*out[OUT_NZ - 1], -1);
        StoreNumber(*out[OUT_NP - 1], -1);
        // With DF = 10 Hz a fundamental of 30 Hz is passed over and one of 31 Hz is fitted. NaN
        // fails the comparison too.
        if (f0 > 0 && f0 > 3 * m_df) {
            double* envelope = out[OUT_ENV - 1]->GetVector(0);
            // An envelope that cannot be formed is no fit.
            // The model is fitted to the envelope, which is what it stands for; the raw
            // spectrum's harmonic valleys would pull it away from the envelope it reports.
            if (!ComputeSpectralEnvelope(m_interpolation, levels, m_n, m_df, f0, envelope)
                || !Fit(envelope, out.data()))
                f0 = 0;
            // Stored a second time because a failed envelope or fit has just turned f0 into 0.
            StoreNumber(*out[OUT_F0 - 1], f0);
        }
        return EStep::Done;
    }

private:
    // A port without a usable value leaves its member alone, so the member initialisers act as the
    // defaults and a value read in the first pass survives into the second.
    void ReadSettings()
    {
        const auto number = [this](int i, double& value) {
            const CSPData* d = InputData(i);
            if (d && d->GetType() == SPDATA_NUMBER)
                value = d->GetNumber();
        };
        // Counts pass through a double and are cut towards zero: 2.9 gives 2 and -0.5 gives 0.
        const auto count = [&](int i, int& value) {
            double v = value;
            number(i, v);
            value = static_cast<int>(std::trunc(v));
        };
        const CSPData* sp = InputData(1);
        if (sp && sp->GetType() == SPDATA_VECTOR)
            m_n = sp->GetLength();
        number(2, m_df);
        number(4, m_f1);
        number(5, m_f2);
        count(6, m_nc);
        count(7, m_nn);
        count(8, m_nd);
        // Only the presence of a number matters here; its value is read afresh in each step.
        const CSPData* f0 = InputData(3);
        if (f0 && f0->GetType() == SPDATA_NUMBER)
            m_estimate = false;
        int index = 0;
        if (!GetInput(9)->GetKeywordParam(index, kInterpolations, 0) || index < 0 || index > 2)
            index = 0;
        m_interpolation = index;
        index = 0;
        // A value outside the list falls back to 1, the second algorithm, whereas the
        // interpolation above falls back to 0. The default handed to the keyword lookup is still
        // 0.
        if (!GetInput(10)->GetKeywordParam(index, kAlgorithms, 0) || index < 0 || index > 1)
            index = 1;
        m_algorithm = index;
    }

    // Called from both passes. A group is made once, as soon as its sizes are usable, and recorded
    // in m_made; a later call merely compares the length and fails if the settings would now need
    // another size.
    bool MakeGroups()
    {
        if (m_n >= 1) {
            CSPData* env = GetOutput(OUT_ENV)->WaitForConsumers();
            if (!(m_made & 1)) {
                if (env->SetVectorFilled(m_n, 0) != SPDATA_VECTOR
                    || GetOutput(OUT_H)->WaitForConsumers()->SetVectorFilled(m_n, 0) != SPDATA_VECTOR)
                    return false;
                m_made |= 1;
            } else if (env->GetLength() != m_n) {
                return false;
            }
        }
        // NN coefficients have NN - 1 roots and ND have ND - 1, hence NN + ND - 2 places in F and
        // R. The least sizes, 1 and 2, still leave one place.
        if (m_nn >= 1 && m_nd >= 2) {
            CSPData* c = GetOutput(OUT_C)->WaitForConsumers();
            if (!(m_made & 2)) {
                if (c->SetVectorFilled(m_nn + m_nd, 0) != SPDATA_VECTOR
                    || GetOutput(OUT_F)->WaitForConsumers()->SetVectorFilled(m_nn + m_nd - 2, 0)
                        != SPDATA_VECTOR
                    || GetOutput(OUT_R)->WaitForConsumers()->SetVectorFilled(m_nn + m_nd - 2, 0)
                        != SPDATA_VECTOR)
                    return false;
                m_made |= 2;
            } else if (c->GetLength() != m_nn + m_nd) {
                return false;
            }
        }
        return true;
    }

    // Expects the envelope as levels and the ENV, C, F, R and H vectors in their prepared sizes.
    // It returns false before writing to an output when the model cannot be computed, so the
    // caller's -1 counts remain.
    bool Fit(const double* levels, CSPData** out)
    {
        qorNumber spectrum, result;
        if (!spectrum.Allocate(m_n, 1))
            return false;
        for (int k = 0; k < m_n; ++k)
            spectrum.At(k, 0) = levels[k];
        // The model routine numbers its algorithms from 1, the keyword list from 0.
        if (!ComputePoleZeroResponse(spectrum, m_nn, m_nd, m_algorithm + 1, result))
            return false;
        std::vector<double> b(static_cast<std::size_t>(m_nn)), a(static_cast<std::size_t>(m_nd));
        // The coefficients start at row 1 of the result, the numerator in column 0 and the
        // denominator in column 1.
        for (int i = 0; i < m_nn; ++i)
            b[i] = result.GetValue(i + 1, 0);
        for (int i = 0; i < m_nd; ++i)
            a[i] = result.GetValue(i + 1, 1);
        double* c = out[OUT_C - 1]->GetVector(0);
        std::copy(b.begin(), b.end(), c);
        std::copy(a.begin(), a.end(), c + m_nn);
        double* f = out[OUT_F - 1]->GetVector(0);
        double* r = out[OUT_R - 1]->GetVector(0);
        const int slots = m_nn + m_nd - 2;
        // A complex pair takes one place, so there may be fewer roots than places; clearing
        // removes what the previous step left in the remainder.
        std::fill(f, f + slots, 0.0);
        std::fill(r, r + slots, 0.0);
        // The frequency of the last bin. With DF = 10 and 401 bins it is 4000 Hz, so a root
        // frequency of 0.25 becomes 1000 Hz.
        const double scale = m_df * (m_n - 1);
        const auto place = [&](const std::vector<double>& coefficients, int from, int output) {
            qorNumber roots;
            const int m
                = GetPolynomialRootsPolar(coefficients.data(), static_cast<int>(coefficients.size()), &roots);
            StoreNumber(*out[output - 1], m);
            for (int i = 0; i < m && from + i < slots; ++i) {
                f[from + i] = roots.GetValue(1, i) * scale;
                r[from + i] = roots.GetValue(0, i);
            }
        };
        place(b, 0, OUT_NZ);
        // The poles start behind the places reserved for the zeros, even if fewer zeros were
        // found: with NN = 3 they begin at index 2.
        place(a, m_nn - 1, OUT_NP);
        double* h = out[OUT_H - 1]->GetVector(0);
        ComputeResponseDb(b.data(), m_nn, a.data(), m_nd, h, m_n);
        // ENV still holds the envelope the model was fitted to. Differences of 3 and 4 dB over two
        // bins would give the root of 12.5, about 3.54 dB. SecondPass has ensured that m_n is not
        // 0.
        const double* envelope = out[OUT_ENV - 1]->GetVector(0);
        double squares = 0;
        for (int k = 0; k < m_n; ++k)
            squares += (envelope[k] - h[k]) * (envelope[k] - h[k]);
        StoreNumber(*out[OUT_E - 1], std::sqrt(squares / m_n));
        return true;
    }

    bool m_estimate = true;
    int m_n = 0;
    int m_nc = 5;
    int m_nn = 0;
    int m_nd = 0;
    int m_interpolation = 0;
    int m_algorithm = 0;
    double m_df = 0;
    double m_f1 = 75;
    double m_f2 = 4000;
    // Lets the second pass keep the vectors that the first one made.
    int m_made = 0; // bit 0: ENV and H; bit 1: C, F and R
};

constexpr SAtomClass kPoleZeroClasses[] = {
    { L"DSP", L"PZTF", &MakePrototype<CSPAtomDSPPZTF>,
        L"A pole-zero transfer function fitted to the harmonic envelope of a voiced level spectrum in each "
        L"step.",
        { L"PZTF SP DF F0 F1 F2 NC NN ND IINT IALG",
            L"SP[dB]: the level spectrum, a vector of n bins from 0 Hz on, read every step\n"
            L"DF[Hz]: the bin spacing, above 0\n"
            L"F0[Hz]: input: a number at preparation: the fundamental, read every step, instead of the "
            L"estimate; when empty the fundamental is estimated from the NC loudest harmonic peaks between "
            L"F1 and F2; output: a number: the fundamental used, 0 when there is none or no fit, which needs "
            L"F0 above 3 DF\n"
            L"F1[Hz]=75: the lowest frequency of the estimate, at least 0\n"
            L"F2[Hz]=4000: the highest frequency of the estimate, at least F1 + 5 NC DF\n"
            L"NC=5: the count of harmonic peaks of the estimate, at least 2\n"
            L"NN: the count of numerator coefficients, at least 1\n"
            L"ND: the count of denominator coefficients, at least 2; n must be at least 2 NN + 2 ND\n"
            L"IINT=linear: the envelope through the harmonics; another value counts as linear {linear: "
            L"straight lines; quadratic: overlapping parabolas; spline: a natural spline}\n"
            L"IALG=wlls: the fit; another value counts as nd {wlls: the equation-error fit; nd: that fit "
            L"refined}\n"
            L"ENV[dB]: a vector of n: the harmonic envelope of SP the model is fitted to\n"
            L"C: a vector of NN + ND: the numerator coefficients b0 on, then the denominator coefficients 1, "
            L"a1 on\n"
            L"NZ: a number: the count of roots of the numerator, a complex pair counting once; -1 without a "
            L"fit\n"
            L"NP: a number: the count of roots of the denominator, a complex pair counting once; -1 without "
            L"a fit\n"
            L"F[Hz]: a vector of NN + ND - 2: the frequencies of the numerator roots from the first value "
            L"and of the denominator roots from value NN on, zeros where there is none\n"
            L"R: a vector of NN + ND - 2: the moduli of the roots of the coefficient polynomials in rising "
            L"powers (b0 + b1 z + ..., 1 + a1 z + ...), placed as in F\n"
            L"H[dB]: a vector of n: the response of the model at the bins\n"
            L"E[dB]: a number: the root-mean-square difference between ENV and H" } },
};

} // namespace

// The span refers to a constant table with static storage, so it stays valid for the whole run.
std::span<const SAtomClass> DspPoleZeroAtoms()
{
    return kPoleZeroClasses;
}

} // namespace qor
