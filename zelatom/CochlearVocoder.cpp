// CISIM1: a channel vocoder of the kind that simulates hearing with a cochlear implant:
//
//   CISIM1  X, SR, PT -> Y
//
// The input (optionally band-passed and pre-emphasised) is split into n bands equally spaced on
// a frequency scale; each band's envelope (rectified and low-passed) modulates band-limited
// noise or a sine at the band centre; the bands are summed, optionally follow the input's level
// and are scaled by a gain. Filter, oscillator and noise states carry over from step to step;
// the noise and the oscillators' start phases come from a generator seeded in Prepare, so runs
// repeat exactly. Preparation failures carry no text of their own.
#include "zelatom/CochlearVocoder.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "base/SimpleEval.h"
#include "dsp/filters/IIRFilter.h"
#include "dsp/filters/IirDesign.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPData.h"
#include "zelatom/AtomItems.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/FilterAtom.h"

namespace qor {

namespace {

// One constant both ways, so that the map and its inverse agree.
constexpr double kGreenwoodSlope = 1 / 0.06;

} // namespace

// Maps Hz onto the chosen scale so that equal steps there give the band spacing. The logarithm of
// case 0 needs f above zero, which ReadParameters guarantees by rejecting a lower limit that is
// not positive. The last two formulas return 0 for f at or below zero instead. Under the default
// formula 700 Hz becomes 2595 * log10(2), about 781.
double WarpFrequency(int scale, double f)
{
    switch (scale) {
    case 0:
        return std::log(f);
    case 1:
        return f;
    case 2:
        return HzToBark(f);
    case 3:
        return f > 0 ? kGreenwoodSlope * std::log10(1 + f / 165.4) : 0;
    default:
        return f > 0 ? 2595 * std::log10(1 + f / 700) : 0;
    }
}

// Inverse of WarpFrequency, case by case; a constant changed in one must change in the other, or
// the band edges no longer start at lo and end at hi.
double UnwarpFrequency(int scale, double w)
{
    switch (scale) {
    case 0:
        return std::exp(w);
    case 1:
        return w;
    case 2:
        return BarkToHz(w);
    case 3:
        return w > 0 ? 165.4 * (std::pow(10, w / kGreenwoodSlope) - 1) : 0;
    default:
        return w > 0 ? 700 * (std::pow(10, w / 2595) - 1) : 0;
    }
}

// Returns n + 1 edges in Hz, band i lying between edges i and i + 1, so neighbours share an edge.
// n must not be zero. With scale 0, 300 to 8000 Hz and 12 bands, delta is ln(26.67) / 12, about
// 0.274, so each edge is about 1.315 times the one before: 300, 394, and so on.
std::vector<double> VocoderBandEdges(int scale, double lo, double hi, int n)
{
    const double w0 = WarpFrequency(scale, lo);
    const double delta = (WarpFrequency(scale, hi) - w0) / n;
    std::vector<double> edges(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        edges[static_cast<std::size_t>(i)] = UnwarpFrequency(scale, w0 + i * delta);
    return edges;
}

namespace {

constexpr const wchar_t* kCisimInputs[] = { L"X", L"SR", L"PT", nullptr };
constexpr const wchar_t* kCisimOutputs[] = { L"Y", nullptr };
constexpr int kParameters = 17;
// Indexed by ECisimPar, so both must keep the same order and length. The follower time defaults to
// 0, which ReadParameters rejects once the follower is on; a table that enables it must therefore
// supply a time as well.
constexpr double kDefaults[kParameters] = { 0, 4, 1, 1200, 1, 12, 0, 300, 8000, 4, 0, 160, 2, 0, 0, 1, 0 };
constexpr unsigned kNoiseSeed = 20250;

enum ECisimPar {
    P_INPUT_BP, P_INPUT_ORDER, P_PREEMPH, P_PREEMPH_EDGE, P_PREEMPH_ORDER, P_CHANNELS, P_SCALE, P_LO, P_HI,
    P_BAND_ORDER, P_ENVELOPE_MODE, P_ENVELOPE_EDGE, P_ENVELOPE_ORDER, P_CARRIER, P_FOLLOWER, P_GAIN, P_FOLLOWER_TIME,
};

// State of one band. Each band owns its filters because their memory runs on between steps.
// noiseBand is designed only for the noise carrier, increment and phase are set only for the sine
// carrier.
struct SChannel {
    CIIRFilter band, envelope, noiseBand;
    double increment = 0, phase = 0; // sine carrier, in table steps
};

// SecondPass validates the inputs, designs the filters and sizes the buffers; Step then processes
// one vector of exactly that length per call, using the state left by the previous call.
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
        // Written as !(m_sr > 0) so that a NaN rate is refused too. The rate has to be known
        // before ReadParameters, whose frequency limits depend on it.
        if (!x || x->GetType() != SPDATA_VECTOR || !GetInput(2)->GetNumber(m_sr) || !(m_sr > 0))
            return false;
        m_len = x->GetLength();
        if (!ReadParameters() || !BuildFilters())
            return false;
        m_work.assign(static_cast<std::size_t>(m_len), 0.0);
        m_band.assign(static_cast<std::size_t>(m_len), 0.0);
        m_carrier.assign(static_cast<std::size_t>(m_len), 0.0);
        // The sine carrier needs no noise, so the buffer stays empty then; m_sines has already
        // been set by ReadParameters.
        m_noise.assign(m_sines ? 0 : static_cast<std::size_t>(m_len), 0.0);
        m_inPower = m_outPower = 0;
        return MakeVectorOutput(1, m_len);
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        const CSPData* value = in[0];
        // The work buffers were sized for m_len in SecondPass, so a vector of another length would
        // overrun them or leave part of them stale.
        if (value->GetType() != SPDATA_VECTOR || value->GetLength() != m_len)
            return AbortStep(L"atom CISIM1, input X changed its length since the preparation");
        const double* x = value->GetVector(0);
        double* p = m_work.data();
        // Filtering happens in a copy, leaving the input vector untouched. The copy must survive
        // the channel loop, since every band and later the follower read it.
        std::copy(x, x + m_len, p);
        if (m_inputBand)
            m_input.FilterDoubles(p, p, m_len, false);
        if (m_preemphasis)
            m_emphasis.FilterDoubles(p, p, m_len, false);
        // Drawn once per step, before the loop: all bands filter the same noise, each through its
        // own noiseBand.
        if (!m_sines)
            for (double& v : m_noise)
                v = m_uniform(m_generator);
        double* y = out[0]->GetVector(0);
        std::fill(y, y + m_len, 0.0);
        for (SChannel& channel : m_channels) {
            // The result goes to m_band rather than back to p, so the next channel still sees the
            // full-band signal. m_band and m_carrier are scratch that each channel overwrites.
            channel.band.FilterDoubles(p, m_band.data(), m_len, false);
            for (double& v : m_band)
                v = std::fabs(v);
            channel.envelope.FilterDoubles(m_band.data(), m_band.data(), m_len, false);
            if (m_sines)
                RunOscillator(channel);
            else
                channel.noiseBand.FilterDoubles(m_noise.data(), m_carrier.data(), m_len, false);
            for (int k = 0; k < m_len; ++k)
                y[k] += m_carrier[static_cast<std::size_t>(k)] * m_band[static_cast<std::size_t>(k)];
        }
        // Scales each output sample by the square root of the ratio of two running power averages.
        // The input side is measured after the optional band-pass and pre-emphasis, the output
        // side before the scaling, so the correction does not feed back into its own measurement.
        // Both powers must be positive, which avoids dividing by zero during silence.
        if (m_follower) {
            for (int k = 0; k < m_len; ++k) {
                m_inPower = p[k] * p[k] * (1 - m_d) + m_d * m_inPower;
                m_outPower = y[k] * y[k] * (1 - m_d) + m_d * m_outPower;
                if (m_inPower > 0 && m_outPower > 0)
                    y[k] *= std::sqrt(m_inPower / m_outPower);
            }
        }
        // The gain comes after the follower, which would otherwise measure it as output level and
        // cancel it.
        for (int k = 0; k < m_len; ++k)
            y[k] *= m_gain;
        return EStep::Done;
    }

private:
    // Starts from the defaults and overlays the numbers found in the table: a short table or an
    // unreadable entry keeps the default, and entries beyond the last parameter are ignored. The
    // values are copied to v so that the table is locked only while it is read.
    bool ReadParameters()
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
        // Truncates toward zero, so 12.9 channels become 12. Non-finite or huge values become -1,
        // which avoids an undefined conversion to int and fails the range checks below.
        const auto integer = [&](int e) { return std::isfinite(v[e]) && std::fabs(v[e]) < 1e9 ? static_cast<int>(std::trunc(v[e])) : -1; };
        const auto within = [](int i, int lo, int hi) { return i >= lo && i <= hi; };
        m_inputBand = v[P_INPUT_BP] != 0;
        m_inputOrder = integer(P_INPUT_ORDER);
        m_preemphasis = v[P_PREEMPH] != 0;
        m_preemphasisEdge = v[P_PREEMPH_EDGE];
        m_preemphasisOrder = integer(P_PREEMPH_ORDER);
        m_n = integer(P_CHANNELS);
        m_scale = integer(P_SCALE);
        m_lo = v[P_LO];
        m_hi = v[P_HI];
        m_bandOrder = integer(P_BAND_ORDER);
        m_envelopeMode = integer(P_ENVELOPE_MODE);
        m_envelopeEdge = v[P_ENVELOPE_EDGE];
        m_envelopeOrder = integer(P_ENVELOPE_ORDER);
        const int carrier = integer(P_CARRIER);
        const int follower = integer(P_FOLLOWER);
        m_gain = v[P_GAIN];
        const double followerTime = v[P_FOLLOWER_TIME];
        // Orders and edges of the optional stages are checked only when the stage is on. The
        // negated comparisons make NaN fail. The upper limit must lie strictly below half the
        // rate: the default 8000 Hz is refused at 16000 Hz sampling but accepted at 22050 Hz.
        if ((m_inputBand && !within(m_inputOrder, 2, 8))
            || (m_preemphasis && (!(m_preemphasisEdge > 0 && m_preemphasisEdge <= m_sr / 4) || !within(m_preemphasisOrder, 1, 8)))
            || !within(m_n, 2, 20) || !within(m_scale, 0, CISIM_SCALES - 1) || !(m_lo > 0) || !(m_hi > m_lo && m_hi < m_sr / 2)
            || !within(m_bandOrder, 2, 8) || !within(m_envelopeMode, 0, 1) || !(m_envelopeEdge > 0 && m_envelopeEdge <= m_sr / 4)
            || !within(m_envelopeOrder, 1, 8) || !within(carrier, 0, 1) || !within(follower, 0, 1) || !(m_gain > 0)
            || (follower == 1 && !(followerTime >= 0.005 && followerTime <= 1)))
            return false;
        m_sines = carrier == 1;
        m_follower = follower == 1;
        // Decay per sample chosen so that an old value's weight falls to 1 % after followerTime
        // seconds. For 0.1 s at 16000 Hz that is 0.01 to the power 1/1600, about 0.99712.
        m_d = m_follower ? std::pow(0.01, 1 / (followerTime * m_sr)) : 0;
        return true;
    }

    bool BuildFilters()
    {
        // Seeding must precede the start phase draws below; Step goes on drawing from the same
        // generator.
        m_generator.seed(kNoiseSeed);
        // Design takes its edges as fractions of the sampling rate, so 0.5 in the pre-emphasis
        // below is half the rate.
        if (m_inputBand && !m_input.Design(m_lo / m_sr, m_hi / m_sr, m_inputOrder, 0, 40, false, IIR_BUTTERWORTH))
            return false;
        if (m_preemphasis && !m_emphasis.Design(m_preemphasisEdge / m_sr, 0.5, m_preemphasisOrder, 0, 20, false, IIR_BUTTERWORTH))
            return false;
        const std::vector<double> edges = VocoderBandEdges(m_scale, m_lo, m_hi, m_n);
        m_tableSize = static_cast<int>(std::trunc(m_sr));
        if (m_sines)
            MakeSineTable();
        m_channels = std::vector<SChannel>(static_cast<std::size_t>(m_n));
        std::uniform_int_distribution<int> startPhase(0, 32767);
        for (int i = 0; i < m_n; ++i) {
            SChannel& c = m_channels[static_cast<std::size_t>(i)];
            const double lo = edges[static_cast<std::size_t>(i)] / m_sr;
            const double hi = edges[static_cast<std::size_t>(i) + 1] / m_sr;
            if (!c.band.Design(lo, hi, m_bandOrder, 0, 40, false, IIR_BUTTERWORTH))
                return false;
            if (m_sines) {
                // Table steps per sample for the arithmetic mean of the two edges, whatever the
                // scale. At 16000 Hz, edges of 1000 and 2000 Hz give 16000 * 3000 / 32000 = 1500
                // steps.
                c.increment = m_tableSize * (edges[static_cast<std::size_t>(i)] + edges[static_cast<std::size_t>(i) + 1]) / (2 * m_sr);
                c.phase = m_tableSize * startPhase(m_generator) / 32767.0;
                // The largest draw, 32767, lands exactly on m_tableSize; it is wrapped to 0
                // because RunOscillator also reads the entry after the phase.
                if (c.phase >= m_tableSize)
                    c.phase = 0;
            } else if (!c.noiseBand.Design(lo, hi, m_bandOrder, 0, 40, false, IIR_BUTTERWORTH)) {
                return false;
            }
            if (m_envelopeMode != 0)
                return false;
            if (!c.envelope.Design(0, m_envelopeEdge / m_sr, m_envelopeOrder, 0, 20, false, IIR_BUTTERWORTH))
                return false;
        }
        return true;
    }

    // One period plus a closing entry, so that interpolation from the last step needs no
    // wrap-around.
    void MakeSineTable()
    {
        m_sine.assign(static_cast<std::size_t>(m_tableSize) + 1, 0.0);
        for (int k = 0; k <= m_tableSize; ++k)
            m_sine[static_cast<std::size_t>(k)] = std::sin(2 * std::numbers::pi * k / m_tableSize);
    }

    // Interpolates linearly between neighbouring entries: phase 10.25 gives 0.75 of entry 10 plus
    // 0.25 of entry 11. The phase must stay at or above 0 and below m_tableSize; fmod restores
    // this after each advance, and the remainder is kept for the next step so the sine continues
    // without a jump.
    void RunOscillator(SChannel& c)
    {
        for (int k = 0; k < m_len; ++k) {
            const int i = static_cast<int>(std::floor(c.phase));
            const double r = c.phase - i;
            m_carrier[static_cast<std::size_t>(k)] = (1 - r) * m_sine[static_cast<std::size_t>(i)] + r * m_sine[static_cast<std::size_t>(i) + 1];
            c.phase = std::fmod(c.phase + c.increment, m_tableSize);
        }
    }

    double m_sr = 0;
    int m_len = 0;
    bool m_inputBand = false, m_preemphasis = true, m_sines = false, m_follower = false;
    int m_inputOrder = 4, m_preemphasisOrder = 1, m_n = 12, m_scale = 0, m_bandOrder = 4;
    int m_envelopeMode = 0, m_envelopeOrder = 2;
    double m_preemphasisEdge = 1200, m_lo = 300, m_hi = 8000, m_envelopeEdge = 160, m_gain = 1, m_d = 0;
    // Running averages for the follower, kept between steps and cleared in SecondPass.
    double m_inPower = 0, m_outPower = 0;
    CIIRFilter m_input, m_emphasis;
    std::vector<SChannel> m_channels;
    int m_tableSize = 0;
    std::vector<double> m_sine;
    std::vector<double> m_work, m_band, m_carrier, m_noise;
    std::mt19937 m_generator { kNoiseSeed };
    std::uniform_real_distribution<double> m_uniform { -1.0, 1.0 };
    CItemShare m_share;
};

constexpr SAtomClass kCisimClasses[] = {
    { L"CISIM1", &MakePrototype<CSPAtomTESTCISIM1> },
};

} // namespace

// The span refers to a constant array with static lifetime, so callers may keep it.
std::span<const SAtomClass> CochlearVocoderAtoms()
{
    return kCisimClasses;
}

} // namespace qor
