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

// Wraps a channel vocoder as an atom that turns one frame of X per step into a frame of Y.
// Preparation checks X and the sampling rate, reads the settings from the table that PT names,
// initialises the vocoder with them and makes an output as long as X. A step then compares the
// frame length with the prepared one and hands both buffers to the vocoder. That length ties the
// two phases together, so a step needs a preparation that succeeded before it.
constexpr const wchar_t* kCisimInputs[] = { L"X", L"SR", L"PT", nullptr };
constexpr const wchar_t* kCisimOutputs[] = { L"Y", nullptr };
constexpr int kParameters = 17;
// Indexed by ECisimPar, so the order must follow the enumerators: the 12 at index 5 belongs to
// P_CHANNELS, the 300 and 8000 at 7 and 8 to P_LO and P_HI.
constexpr double kDefaults[kParameters] = { 0, 4, 1, 1200, 1, 12, 0, 300, 8000, 4, 0, 160, 2, 0, 0, 1, 0 };

// The values are the entry numbers in the user's table, so moving or inserting an enumerator
// changes what existing tables mean. kParameters has to match the number of enumerators.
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
        // Ports count from 1 here, while the span given to Step counts from 0. The negated
        // comparison also turns away a NaN rate, which a test for m_sr <= 0 would let pass.
        if (!x || x->GetType() != SPDATA_VECTOR || !GetInput(2)->GetNumber(m_sr) || !(m_sr > 0))
            return false;
        m_len = x->GetLength();
        SCochlearVocoderSettings settings;
        // The order matters: Init needs the settings that ReadParameters fills, and Y is made once
        // Init has succeeded.
        return ReadParameters(settings) && m_vocoder.Init(settings, m_sr, m_len)
            && MakeVectorOutput(1, m_len);
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        const CSPData* value = in[0];
        // The vocoder and Y were both set up for m_len samples, and Process receives bare pointers
        // without a length, so a frame of another size has to stop here.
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
            // The lock covers the checks and the copying of the numbers into v. It ends with this
            // block, and the settings further down are built from the local copy.
            CShellTableLock lock(*table);
            if (!table->IsParameter() || table->GetNumFields(false) != 1)
                return false;
            const CShellTableNumbers numbers(*table);
            // A short table is allowed: with 5 entries v[0] to v[4] can change and the other
            // twelve keep their defaults. An entry that yields no number keeps its default too.
            for (int e = 0; e < kParameters && e < numbers.GetNumEntries(); ++e) {
                double value = 0;
                if (numbers.GetAddressedNumber(e, 0, value))
                    v[e] = value;
            }
        }
        // Truncates toward zero, so 4.9 gives 4. The range test comes first because converting a
        // NaN, an infinity or a number past the int range is undefined; such entries become -1.
        const auto integer = [&](int e) {
            return std::isfinite(v[e]) && std::fabs(v[e]) < 1e9 ? static_cast<int>(std::trunc(v[e])) : -1;
        };
        // The switches compare with 0 before any truncation: 0.5 turns the band-pass on, though
        // integer() would make it 0.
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
        L"A channel vocoder that simulates hearing with a cochlear implant.",
        { L"CISIM1 X SR PT",
            L"X: a frame of the signal, a vector of n samples each step; the filter and carrier states go on "
            L"from frame to frame\n"
            L"SR[Hz]: the sampling rate, above 0\n"
            L"PT: the name of a parameter TABLE item of one field; its entries 0 to 16, each of them that is "
            L"missing taking its default: 0: input band-pass from entry 7 to 8, 0 or 1 (0); 1: its order, 2 "
            L"to 8 (4); 2: pre-emphasis high-pass, 0 or 1 (1); 3: its edge in Hz, up to SR / 4 (1200); 4: "
            L"its order, 1 to 8 (1); 5: the channels, 2 to 20 (12); 6: the scale of the band edges, 0 ln f, "
            L"1 linear, 2 Bark, 3 Greenwood: 16.7 log10(1 + f / 165.4) one way and 165.4 (10^(0.06 w) - 1) "
            L"the other, a pair that is not an exact inverse, so the edges come out a little wider than 7 to "
            L"8, 4 mel (0); 7: the lowest edge in Hz, above 0 (300); 8: the "
            L"highest edge in Hz, below SR / 2 (8000); 9: the band order, 2 to 8 (4); 10: the envelope mode, "
            L"0 or 1 (0); 11: the envelope low-pass edge in Hz, up to SR / 4 (160); 12: its order, 1 to 8 "
            L"(2); 13: the carrier, 0 noise, 1 sine (0); 14: the output follows the input level, 0 or 1 (0); "
            L"15: the gain, above 0 (1); 16: the time of the level follower in s, 0.005 to 1 (0)\n"
            L"Y: a vector of n each step: the sum of the channel carriers, each modulated by the "
            L"envelope of its band" } },
};

} // namespace

std::span<const SAtomClass> CochlearVocoderAtoms()
{
    return kCisimClasses;
}

} // namespace qor
