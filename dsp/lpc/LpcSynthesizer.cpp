/*
 * Runs an all-pole lattice whose gain and reflection coefficients glide linearly, sample by
 * sample, from one stored frame to the next. Setup copies the caller's columns into one row per
 * frame; Step passes a sample through the lattice and calls UpdateFrame at each frame's end.
 * Generate takes its input from NextExcitation, Filter from the caller. Both share the frame
 * position and the lattice state, so either goes on where the last call stopped.
 */
#include "dsp/lpc/LpcSynthesizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace qor {

namespace {

constexpr double kGlottalPulse[] = { 0.0, 0.8, 0.1, -0.2, -0.05, -0.02, -0.01, 0.0 };

} // namespace

CLpcSynthesizer::CLpcSynthesizer(int flags, double rate, int frameLength, double f0Value, double gainValue)
    : m_flags(flags)
    , m_frameLength(frameLength)
    , m_rate(rate)
    , m_f0Value(f0Value)
    , m_gainValue(gainValue)
{
}

bool CLpcSynthesizer::Setup(
    int frameCount, const double* coefficients, int order, const double* f0, const double* gain)
{
    if (m_setUp || !(m_rate > 0) || m_frameLength < 2 || frameCount < 1 || !coefficients || order < 2)
        return false;
    m_order = order;
    // A missing column falls back to the constant value, so the loop below never reads through a
    // null pointer.
    if (!f0)
        m_flags |= LPC_CONSTANT_F0;
    if (!gain)
        m_flags |= LPC_CONSTANT_GAIN;
    const int width = order + 2;
    m_frameCount = frameCount;
    m_frames.assign(static_cast<size_t>(frameCount) * width, 0.0);
    double largest = 0;
    for (int r = 0; r < frameCount; ++r) {
        double* row = &m_frames[static_cast<size_t>(r) * width];
        row[0] = (m_flags & LPC_CONSTANT_F0) ? m_f0Value : f0[r] * ((m_flags & LPC_SCALE_F0) ? m_f0Value : 1);
        if (m_flags & LPC_CONSTANT_GAIN) {
            row[1] = (m_flags & LPC_GAIN_IS_ENERGY) ? std::sqrt(m_gainValue) : m_gainValue;
        } else {
            row[1] = (m_flags & LPC_GAIN_IS_ENERGY) ? std::sqrt(gain[r]) : gain[r];
            if (m_flags & LPC_SCALE_GAIN)
                row[1] *= m_gainValue;
            else if (m_flags & LPC_NORMALIZE_GAIN)
                largest = std::max(largest, row[1]);
        }
        std::copy(coefficients + static_cast<size_t>(r) * order,
            coefficients + static_cast<size_t>(r + 1) * order, row + 2);
    }
    // The gains are already square-rooted here if they were energies. Gains 2 and 4 with a gain
    // value of 1 become 0.5 and 1; a column with no positive gain is left alone, as there is
    // nothing to divide by.
    if ((m_flags & LPC_NORMALIZE_GAIN) && !(m_flags & (LPC_CONSTANT_GAIN | LPC_SCALE_GAIN)) && largest > 0)
        for (int r = 0; r < frameCount; ++r)
            m_frames[static_cast<size_t>(r) * width + 1] *= m_gainValue / largest;
    m_k.assign(order, 0.0);
    m_dk.assign(order, 0.0);
    m_state.assign(order + 1, 0.0);
    m_frame = m_sampleInFrame = 0;
    UpdateFrame();
    NextExcitation(true);
    m_setUp = true;
    return true;
}

// Reloading the row at each frame start drops the rounding gathered by the increments. The last
// frame has no successor and is held; past it the gain is 0, so the output is silent.
void CLpcSynthesizer::UpdateFrame()
{
    const int width = m_order + 2;
    if (m_frame >= m_frameCount) {
        std::fill(m_k.begin(), m_k.end(), 0.0);
        std::fill(m_dk.begin(), m_dk.end(), 0.0);
        m_f0 = m_df0 = m_gain = m_dgain = 0;
        return;
    }
    const double* row = &m_frames[static_cast<size_t>(m_frame) * width];
    m_f0 = row[0];
    m_gain = row[1];
    std::copy(row + 2, row + width, m_k.begin());
    if (m_frame == m_frameCount - 1) {
        std::fill(m_dk.begin(), m_dk.end(), 0.0);
        m_df0 = m_dgain = 0;
        return;
    }
    const double* next = row + width;
    const double c = 1.0 / m_frameLength;
    // F0 glides only between two voiced frames and otherwise holds, since a glide towards 0 would
    // stretch the periods. From 100 to 120 over 200 samples it rises by 0.1 a sample.
    m_df0 = (next[0] > 0 && m_f0 > 0) ? (next[0] - m_f0) * c : 0;
    m_dgain = (next[1] - m_gain) * c;
    for (int j = 0; j < m_order; ++j)
        m_dk[j] = (next[j + 2] - m_k[j]) * c;
}

void CLpcSynthesizer::NextExcitation(bool seed)
{
    if (seed) {
        if (m_seedSource) {
            m_seed = m_seedSource() % 65536;
        } else {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            m_seed = static_cast<unsigned>(
                std::chrono::duration_cast<std::chrono::seconds>(now).count() % 65536);
        }
        m_countdown = 0;
        return;
    }
    // The countdown holds the samples left in the current pitch period or noise stretch; a new F0
    // counts only once it runs out.
    if (m_countdown <= 0) {
        if (m_f0 > 0) {
            m_pulseIndex = 1;
            // An F0 above twice the rate would round the period to 0: one sample is the least;
            // an F0 so low that the period passes the counter's range gets the longest period.
            const double period = m_rate / m_f0 + 0.5;
            m_countdown = period < std::numeric_limits<int>::max() ? std::max(1, static_cast<int>(period))
                                                                   : std::numeric_limits<int>::max();
        } else {
            // After a pulse the lattice memory is cleared, so voiced ringing does not run into the
            // noise.
            if (m_pulseIndex > 0)
                std::fill(m_state.begin(), m_state.end(), 0.0);
            m_countdown = m_frameLength - m_sampleInFrame;
            m_pulseIndex = 0;
        }
    }
    if (m_pulseIndex == 0) {
        // The seed stays below 65536, so the product fits in 32 bits.
        m_seed = (m_seed * 25173 + 13849) % 65536;
        m_excitation = (m_seed / 65536.0 - 0.5) / std::sqrt(3.0);
    } else {
        // The plain pulse is 1, then a constant that brings the period's sum to 0: in a period of
        // 100 the countdown is 99 at the second sample, giving -1/99, which the later samples
        // keep.
        if (m_flags & LPC_GLOTTAL_PULSE)
            m_excitation = m_pulseIndex <= 8 ? kGlottalPulse[m_pulseIndex - 1] : 0.0;
        else if (m_pulseIndex == 1)
            m_excitation = 1.0;
        else if (m_pulseIndex == 2)
            m_excitation = -1.0 / m_countdown;
        ++m_pulseIndex;
    }
    --m_countdown;
}

double CLpcSynthesizer::Step(double x, bool advanceF0)
{
    const double y = LatticeStep(x, m_k.data(), m_state.data(), m_gain, m_order, m_dk.data());
    if (advanceF0)
        m_f0 += m_df0;
    m_gain += m_dgain;
    if (++m_sampleInFrame >= m_frameLength) {
        ++m_frame;
        m_sampleInFrame = 0;
        UpdateFrame();
    }
    return y;
}

void CLpcSynthesizer::Filter(const float* src, float* dst, int n)
{
    if (!m_setUp)
        return;
    for (int i = 0; i < n; ++i)
        dst[i] = static_cast<float>(Step(src[i], false));
}

void CLpcSynthesizer::Generate(float* dst, int n)
{
    if (!m_setUp)
        return;
    for (int i = 0; i < n; ++i) {
        NextExcitation(false);
        dst[i] = static_cast<float>(Step(m_excitation, true));
    }
}

void CLpcSynthesizer::FreeBuffers()
{
    m_frames = {};
    m_k = {};
    m_dk = {};
    m_state = {};
    m_setUp = false;
}

} // namespace qor
