/*
 * Resynthesises sound from the envelopes of a few frequency bands. Init checks the settings,
 * designs the filters and sizes the buffers, and must succeed before Process runs. Process filters
 * a copy of the block, then for each channel takes a band, rectifies and smooths it into an
 * envelope and multiplies a sine or band-filtered noise by it. The products add up in y, which can
 * then follow the input's power and is scaled by the gain. Oscillator phases and power averages
 * carry over from block to block.
 */
#include "dsp/hearing/CochlearVocoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/number/SimpleEval.h"
#include "dsp/filters/IirDesign.h"

namespace qor {

namespace {

// The Greenwood map's two directions: 16.7 one way and 0.06 the other, the published pair
// that scripts' band edges are computed with. They are not exact inverses, so the edges come
// out a little wide (300 to 8000 Hz gives 301 to 8064 Hz).
constexpr double kGreenwoodWarp = 16.7;
constexpr double kGreenwoodUnwarp = 0.06;
// A fixed seed makes the oscillators' start phases the same after each Init.
constexpr unsigned kNoiseSeed = 20250;

} // namespace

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
        return f > 0 ? kGreenwoodWarp * std::log10(1 + f / 165.4) : 0;
    default:
        // The mel formula, used for every scale value outside 0..3.
        return f > 0 ? 2595 * std::log10(1 + f / 700) : 0;
    }
}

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
        return w > 0 ? 165.4 * (std::pow(10, kGreenwoodUnwarp * w) - 1) : 0;
    default:
        return w > 0 ? 700 * (std::pow(10, w / 2595) - 1) : 0;
    }
}

std::vector<double> VocoderBandEdges(int scale, double lo, double hi, int n)
{
    const double w0 = WarpFrequency(scale, lo);
    // Equal steps on the warped scale. With scale 1, 300 to 900 Hz in 3 bands gives the edges 300,
    // 500, 700 and 900.
    const double delta = (WarpFrequency(scale, hi) - w0) / n;
    std::vector<double> edges(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        edges[static_cast<std::size_t>(i)] = UnwarpFrequency(scale, w0 + i * delta);
    return edges;
}

bool SCochlearVocoderSettings::IsValid(double sr) const
{
    const auto within = [](int i, int first, int last) { return i >= first && i <= last; };
    // Lists what is wrong and negates the whole. Settings of a stage that is switched off are not
    // checked, and comparisons such as !(lo > 0) also catch NaN.
    return !((inputBand && !within(inputOrder, 2, 8))
        || (preemphasis
            && (!(preemphasisEdge > 0 && preemphasisEdge <= sr / 4) || !within(preemphasisOrder, 1, 8)))
        || !within(channels, 2, 20) || !within(scale, 0, CISIM_SCALES - 1) || !(lo > 0)
        || !(hi > lo && hi < sr / 2) || !within(bandOrder, 2, 8) || !within(envelopeMode, 0, 1)
        || !(envelopeEdge > 0 && envelopeEdge <= sr / 4) || !within(envelopeOrder, 1, 8)
        || !within(carrier, 0, 1) || !within(follower, 0, 1) || !(gain > 0)
        || (follower == 1 && !(followerTime >= 0.005 && followerTime <= 1)));
}

bool CCochlearVocoder::Init(const SCochlearVocoderSettings& settings, double sr, int length)
{
    if (!settings.IsValid(sr))
        return false;
    m_settings = settings;
    m_sr = sr;
    m_len = length;
    m_sines = settings.carrier == 1;
    m_follower = settings.follower == 1;
    // The per-sample decay that leaves 1 % after followerTime seconds. For 0.1 s at 16000 Hz that
    // is 0.01^(1/1600) = 0.99712.
    m_d = m_follower ? std::pow(0.01, 1 / (settings.followerTime * m_sr)) : 0;
    // BuildFilters reads m_settings, m_sr and m_sines, so these must be set first.
    if (!BuildFilters())
        return false;
    m_work.assign(static_cast<std::size_t>(m_len), 0.0);
    m_band.assign(static_cast<std::size_t>(m_len), 0.0);
    m_carrier.assign(static_cast<std::size_t>(m_len), 0.0);
    m_noise.assign(m_sines ? 0 : static_cast<std::size_t>(m_len), 0.0);
    m_inPower = m_outPower = 0;
    return true;
}

void CCochlearVocoder::Process(const double* x, double* y)
{
    double* p = m_work.data();
    // x is copied before y is first written, so a caller may pass the same buffer for both.
    std::copy(x, x + m_len, p);
    if (m_settings.inputBand)
        m_input.FilterDoubles(p, p, m_len, false);
    if (m_settings.preemphasis)
        m_emphasis.FilterDoubles(p, p, m_len, false);
    // All channels share one block of noise; each cuts its own band from it.
    if (!m_sines)
        for (double& v : m_noise)
            v = m_uniform(m_generator);
    std::fill(y, y + m_len, 0.0);
    for (SChannel& channel : m_channels) {
        channel.band.FilterDoubles(p, m_band.data(), m_len, false);
        // m_band holds the band signal first and, after the rectifying and low-pass filtering in
        // place, its envelope.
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
    if (m_follower) {
        for (int k = 0; k < m_len; ++k) {
            // p is the input after its optional filters, so the output follows the power of that
            // signal and not of x. The test for both powers above 0 keeps silence from causing a
            // division by 0.
            m_inPower = p[k] * p[k] * (1 - m_d) + m_d * m_inPower;
            m_outPower = y[k] * y[k] * (1 - m_d) + m_d * m_outPower;
            if (m_inPower > 0 && m_outPower > 0)
                y[k] *= std::sqrt(m_inPower / m_outPower);
        }
    }
    // Applied after the follower has measured y, which would otherwise cancel the gain.
    for (int k = 0; k < m_len; ++k)
        y[k] *= m_settings.gain;
}

bool CCochlearVocoder::BuildFilters()
{
    const SCochlearVocoderSettings& s = m_settings;
    m_generator.seed(kNoiseSeed);
    if (s.inputBand && !m_input.Design(s.lo / m_sr, s.hi / m_sr, s.inputOrder, 0, 40, false, IIR_BUTTERWORTH))
        return false;
    if (s.preemphasis
        && !m_emphasis.Design(
            s.preemphasisEdge / m_sr, 0.5, s.preemphasisOrder, 0, 20, false, IIR_BUTTERWORTH))
        return false;
    const std::vector<double> edges = VocoderBandEdges(s.scale, s.lo, s.hi, s.channels);
    // One table entry per Hz of the rate, in whole numbers.
    m_tableSize = static_cast<int>(std::trunc(m_sr));
    if (m_sines)
        MakeSineTable();
    m_channels = std::vector<SChannel>(static_cast<std::size_t>(s.channels));
    std::uniform_int_distribution<int> startPhase(0, 32767);
    for (int i = 0; i < s.channels; ++i) {
        SChannel& c = m_channels[static_cast<std::size_t>(i)];
        const double lo = edges[static_cast<std::size_t>(i)] / m_sr;
        const double hi = edges[static_cast<std::size_t>(i) + 1] / m_sr;
        if (!c.band.Design(lo, hi, s.bandOrder, 0, 40, false, IIR_BUTTERWORTH))
            return false;
        if (m_sines) {
            // Table entries per sample for the middle of the band. At 16000 Hz, edges of 300 and
            // 500 give 400, so the table is passed once in 40 samples, which is 400 Hz.
            c.increment = m_tableSize
                * (edges[static_cast<std::size_t>(i)] + edges[static_cast<std::size_t>(i) + 1]) / (2 * m_sr);
            c.phase = m_tableSize * startPhase(m_generator) / 32767.0;
            // The largest draw, 32767, gives exactly m_tableSize. It is the same point of the sine
            // as 0 but would make RunOscillator read past the table.
            if (c.phase >= m_tableSize)
                c.phase = 0;
        } else if (!c.noiseBand.Design(lo, hi, s.bandOrder, 0, 40, false, IIR_BUTTERWORTH)) {
            return false;
        }
        if (s.envelopeMode != 0)
            return false;
        if (!c.envelope.Design(0, s.envelopeEdge / m_sr, s.envelopeOrder, 0, 20, false, IIR_BUTTERWORTH))
            return false;
    }
    return true;
}

void CCochlearVocoder::MakeSineTable()
{
    // The extra last entry repeats the start of the period, so interpolation from the last index
    // needs no wrap.
    m_sine.assign(static_cast<std::size_t>(m_tableSize) + 1, 0.0);
    for (int k = 0; k <= m_tableSize; ++k)
        m_sine[static_cast<std::size_t>(k)] = std::sin(2 * std::numbers::pi * k / m_tableSize);
}

void CCochlearVocoder::RunOscillator(SChannel& c)
{
    for (int k = 0; k < m_len; ++k) {
        const int i = static_cast<int>(std::floor(c.phase));
        const double r = c.phase - i;
        m_carrier[static_cast<std::size_t>(k)]
            = (1 - r) * m_sine[static_cast<std::size_t>(i)] + r * m_sine[static_cast<std::size_t>(i) + 1];
        // fmod keeps the phase below m_tableSize, so i + 1 is at most the extra entry. The phase
        // stays in the channel, and the next block goes on without a jump.
        c.phase = std::fmod(c.phase + c.increment, m_tableSize);
    }
}

} // namespace qor
