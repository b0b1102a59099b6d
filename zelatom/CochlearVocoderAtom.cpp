// CISIM1: a channel vocoder of the kind that simulates hearing with a cochlear implant
// (dsp/hearing/CochlearVocoder.h):
//
//   CISIM1  X, SR, PT -> Y
//
// PT names a parameter table of up to 17 settings (missing ones take their defaults); the
// vocoder's states carry over from step to step. Preparation failures carry no text of their
// own.
#include <algorithm>
#include <cmath>

#include "dsp/hearing/CochlearVocoder.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPData.h"
#include "zelatom/AtomItems.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/FilterAtom.h"

namespace qor {

namespace {

constexpr const wchar_t* kCisimInputs[] = { L"X", L"SR", L"PT", nullptr };
constexpr const wchar_t* kCisimOutputs[] = { L"Y", nullptr };
constexpr int kParameters = 17;
constexpr double kDefaults[kParameters] = { 0, 4, 1, 1200, 1, 12, 0, 300, 8000, 4, 0, 160, 2, 0, 0, 1, 0 };

enum ECisimPar {
    P_INPUT_BP,
    P_INPUT_ORDER,
    P_PREEMPH,
    P_PREEMPH_EDGE,
    P_PREEMPH_ORDER,
    P_CHANNELS,
    P_SCALE,
    P_LO,
    P_HI,
    P_BAND_ORDER,
    P_ENVELOPE_MODE,
    P_ENVELOPE_EDGE,
    P_ENVELOPE_ORDER,
    P_CARRIER,
    P_FOLLOWER,
    P_GAIN,
    P_FOLLOWER_TIME,
};

class CSPAtomTESTCISIM1 final : public CSPAtomFLT {
public:
    CSPAtomTESTCISIM1()
        : CSPAtomFLT(L"cisim")
    {
    }

    static constexpr SAtomPorts kPorts { kCisimInputs, kCisimOutputs };

    bool SecondPass() override
    {
        const CSPData* x = InputData(1);
        if (!x || x->GetType() != SPDATA_VECTOR || !GetInput(2)->GetNumber(m_sr) || !(m_sr > 0))
            return false;
        m_len = x->GetLength();
        SCochlearVocoderSettings settings;
        return ReadParameters(settings) && m_vocoder.Init(settings, m_sr, m_len)
            && MakeVectorOutput(1, m_len);
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        const CSPData* value = in[0];
        if (value->GetType() != SPDATA_VECTOR || value->GetLength() != m_len)
            return AbortStep(L"atom CISIM1, input X changed its length since the preparation");
        m_vocoder.Process(value->GetVector(0), out[0]->GetVector(0));
        return EStep::Done;
    }

private:
    // The settings of the table that PT names (a parameter table of one field).
    bool ReadParameters(SCochlearVocoderSettings& s)
    {
        CShellTable* table = FindTable(GetOwner(), InputData(3));
        if (!table)
            return false;
        m_share = ShareItem(table);
        double v[kParameters];
        std::copy(std::begin(kDefaults), std::end(kDefaults), v);
        {
            CShellTableLock lock(*table);
            if (!table->IsParameter() || table->GetNumFields(false) != 1)
                return false;
            const CShellTableNumbers numbers(*table);
            for (int e = 0; e < kParameters && e < numbers.GetNumEntries(); ++e) {
                double value = 0;
                if (numbers.GetAddressedNumber(e, 0, value))
                    v[e] = value;
            }
        }
        const auto integer = [&](int e) {
            return std::isfinite(v[e]) && std::fabs(v[e]) < 1e9 ? static_cast<int>(std::trunc(v[e])) : -1;
        };
        s.inputBand = v[P_INPUT_BP] != 0;
        s.inputOrder = integer(P_INPUT_ORDER);
        s.preemphasis = v[P_PREEMPH] != 0;
        s.preemphasisEdge = v[P_PREEMPH_EDGE];
        s.preemphasisOrder = integer(P_PREEMPH_ORDER);
        s.channels = integer(P_CHANNELS);
        s.scale = integer(P_SCALE);
        s.lo = v[P_LO];
        s.hi = v[P_HI];
        s.bandOrder = integer(P_BAND_ORDER);
        s.envelopeMode = integer(P_ENVELOPE_MODE);
        s.envelopeEdge = v[P_ENVELOPE_EDGE];
        s.envelopeOrder = integer(P_ENVELOPE_ORDER);
        s.carrier = integer(P_CARRIER);
        s.follower = integer(P_FOLLOWER);
        s.gain = v[P_GAIN];
        s.followerTime = v[P_FOLLOWER_TIME];
        return true;
    }

    double m_sr = 0;
    int m_len = 0;
    CCochlearVocoder m_vocoder;
    CItemShare m_share;
};

constexpr SAtomClass kCisimClasses[] = {
    { L"TEST", L"CISIM1", &MakePrototype<CSPAtomTESTCISIM1>,
        L"A channel vocoder that simulates hearing with a cochlear implant." },
};

} // namespace

std::span<const SAtomClass> CochlearVocoderAtoms()
{
    return kCisimClasses;
}

} // namespace qor
