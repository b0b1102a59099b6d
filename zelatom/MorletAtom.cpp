// MORLET: the wavelet transform of the centre sample of every signal vector it receives.
//
//   MORLET  X, SP, SR, DF, FB, LB, F0, ACUT, TYPE, O, FMT, MAMI, MAMX, MPV -> WR, WI, FR, BW, TW
//           frequencies (FB ... LB) × DF; kernels of one of seven wavelet families (TYPE),
//           F0 carrier cycles (k0, or the derivative order of family 3), ACUT the kernel
//           extent in normalised time, O the generalised Gaussian's order; FMT one of eleven
//           output formats (parts, power, phase, level; phases masked outside the amplitude
//           range MAMI ... MAMX, or referred to the signal's start with SP)
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "dsp/multirate/MorletKernelBank.h"
#include "zelatom/AtomValues.h"

namespace qor {

namespace {

constexpr const wchar_t* kSource = L"wvatomext";

constexpr const wchar_t* kInputs[] = { L"X", L"SP", L"SR", L"DF", L"FB", L"LB", L"F0", L"ACUT", L"TYPE", L"O",
    L"FMT", L"MAMI", L"MAMX", L"MPV", nullptr };
constexpr const wchar_t* kOutputs[] = { L"WR", L"WI", L"FR", L"BW", L"TW", nullptr };

enum {
    IN_X = 1,
    IN_SP,
    IN_SR,
    IN_DF,
    IN_FB,
    IN_LB,
    IN_F0,
    IN_ACUT,
    IN_TYPE,
    IN_O,
    IN_FMT,
    IN_MAMI,
    IN_MAMX,
    IN_MPV
};

// The texts of inputs 2 ... 11 that do not hold a number.
constexpr const wchar_t* kNumberTexts[] = { L"input SP must be of type double",
    L"input SR must be of type double", L"input DF must be of type double", L"input FP must be of type int",
    L"input LP must be of type int", L"input WLF0 must be of type double",
    L"input WLACUT must be of type double", L"input WLTYP must be of type int",
    L"input WLORD must be of type int", L"input WLOUT must be of type int" };

bool IsIntegral(double v)
{
    return std::isfinite(v) && v == std::trunc(v);
}

class CSPAtomUSERMORLET final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kInputs, kOutputs };

    bool SecondPass() override
    {
        if (TypeOf(InputData(IN_X)) != SPDATA_VECTOR)
            return FailAt(L"input SIGNAL must be of type vector", kSource, __LINE__);
        double v[IN_FMT + 1] = {};
        for (int i = IN_SP; i <= IN_FMT; ++i) {
            const CSPData* d = InputData(i);
            if (TypeOf(d) != SPDATA_NUMBER)
                return FailAt(kNumberTexts[i - IN_SP], kSource, __LINE__);
            v[i] = d->GetNumber();
        }
        m_maskMin = NumberOr(InputData(IN_MAMI), 0.0);
        m_maskMax = NumberOr(InputData(IN_MAMX), 1.0);
        m_maskPhase = NumberOr(InputData(IN_MPV), 0.0);
        if (!(m_maskMin >= 0))
            return FailAt(L"bad twelfth input (masking ampl. val. min.)", kSource, __LINE__);
        if (!(m_maskMax <= 1 && m_maskMax >= m_maskMin))
            return FailAt(L"bad thirteenth input (masking ampl. val. max.)", kSource, __LINE__);
        if (!IsIntegral(v[IN_FB]))
            return FailAt(L"fifth input is not an integer", kSource, __LINE__);
        if (!IsIntegral(v[IN_LB]))
            return FailAt(L"sixth input is not an integer", kSource, __LINE__);
        if (!IsIntegral(v[IN_TYPE]))
            return FailAt(L"ninth input is not an integer", kSource, __LINE__);
        // A family outside the seven would leave the kernels without values.
        if (v[IN_TYPE] < 0 || v[IN_TYPE] >= kWLFamilyCount)
            return FailAt(L"ninth input is not a wavelet type (0 ... 6)", kSource, __LINE__);
        m_rate = v[IN_SR];
        m_df = v[IN_DF];
        if (!(m_df > 0) || v[IN_FB] < 1 || !(v[IN_LB] * m_df <= m_rate / 2) || v[IN_LB] - v[IN_FB] + 1 < 2)
            return FailAt(L"frequency scale setup error", kSource, __LINE__);
        if (!IsIntegral(v[IN_FMT]))
            return FailAt(L"eleventh input is not an integer", kSource, __LINE__);
        m_first = static_cast<int>(v[IN_FB]);
        m_last = static_cast<int>(v[IN_LB]);
        m_k0 = v[IN_F0];
        m_cut = v[IN_ACUT];
        m_family = static_cast<int>(v[IN_TYPE]);
        m_order = v[IN_O];
        m_format = static_cast<int>(v[IN_FMT]);
        // Kernels need a positive scale, a finite extent and a usable order.
        if (!(WLFamilyK0(m_family, m_k0) > 0))
            return FailAt(L"bad seventh input (wavelet k0 must be above 0)", kSource, __LINE__);
        if (!(m_cut > 0) || m_cut * WLFamilyK0(m_family, m_k0) * m_rate / (m_first * m_df) > 1e8)
            return FailAt(L"bad eighth input (kernel extent)", kSource, __LINE__);
        if (m_family == 1 && !(m_order > 0))
            return FailAt(L"bad tenth input (wavelet order must be above 0)", kSource, __LINE__);
        m_bank.reset();
        try {
            m_bank = std::make_unique<CMorletKernelBank>(
                m_rate, m_df, m_first, m_last, m_k0, m_cut, m_family, m_order, m_format);
        } catch (const std::bad_alloc&) {
            return FailAt(L"short on storage", kSource, __LINE__);
        }
        static const wchar_t* const kOutputTexts[]
            = { L"cannot create first output", L"cannot create second output", L"cannot create third output",
                  L"cannot create fourth output", L"cannot create fifth output" };
        const int k = m_bank->Count();
        const std::vector<double>* copies[]
            = { nullptr, nullptr, &m_bank->Frequencies(), &m_bank->Bandwidths(), &m_bank->TimeWidths() };
        for (int o = 0; o < 5; ++o) {
            CSPOut* out = GetOutput(o + 1);
            const int made = !out ? -1
                : copies[o]       ? out->WaitForConsumers()->SetVector(k, copies[o]->data())
                                  : out->WaitForConsumers()->SetVectorFilled(k, 0);
            if (made != SPDATA_VECTOR)
                return FailAt(kOutputTexts[o], kSource, __LINE__);
        }
        return true;
    }
    void InvalidState() override { FailAt(L"invalid state", kSource, __LINE__); }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        const CSPData* x = in[IN_X - 1];
        if (TypeOf(x) != SPDATA_VECTOR)
            return AbortStep(L"atom MORLET, input SIGNAL is no longer a vector");
        const double sp = NumberOr(in[IN_SP - 1], 0.0);
        m_bank->Analyse(x->GetVector(0), x->GetLength(), sp, m_maskMin, m_maskMax, m_maskPhase);
        std::copy(m_bank->Re().begin(), m_bank->Re().end(), out[0]->GetVector(0));
        std::copy(m_bank->Im().begin(), m_bank->Im().end(), out[1]->GetVector(0));
        return EStep::Done;
    }

private:
    std::unique_ptr<CMorletKernelBank> m_bank;
    double m_rate = 0, m_df = 0;
    int m_first = 0, m_last = 0;
    double m_k0 = 0, m_cut = 0;
    int m_family = 0;
    double m_order = 0;
    int m_format = 0;
    double m_maskMax = 1, m_maskMin = 0, m_maskPhase = 0;
};

} // namespace

std::unique_ptr<CSPAtom> MakeMorletPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomUSERMORLET>();
}

} // namespace qor
