/*
 * Produces synthetic signals one sample at a time. Next takes Value at the current position,
 * scales it by the amplitude and only then advances, so the first sample belongs to position 0.
 * Two clocks run side by side: m_count counts samples, while m_position grows by a step that a
 * modulator can change. The unit of the position is the subclass's own: radians for sines, samples
 * for rectangles and triangles, entries for lookup tables.
 */
#include "sound/wave/FunctionGen.h"

#include <cmath>

#include "dsp/generators/Oscillators.h"

namespace qor {

namespace {

const double kTwoPi = 8.0 * std::atan(1.0);

// A 16-bit start state from the object's address, so that live generators differ.
std::uint16_t IdentitySeed(const void* object)
{
    const auto a = reinterpret_cast<std::uintptr_t>(object);
    // Alignment makes the lowest address bits alike in all objects, so the shifts start above
    // them.
    return static_cast<std::uint16_t>((a >> 3) ^ (a >> 19) ^ (a >> 35));
}

} // namespace

double sFunctionGen::Next()
{
    const double value = Value() * m_amplitude;
    Advance();
    return value;
}

void sFunctionGen::Advance()
{
    // Pulling the modulator's Next moves it on as well; one modulator shared by two generators
    // would advance twice per sample.
    const double step = m_modulator ? ModulatedStep(m_modulator->Next()) : Step();
    ++m_count;
    m_position += step;
}

// ---- noise ---------------------------------------------------------------------------------

sWhiteNoiseGen::sWhiteNoiseGen(double amplitude)
    : sWhiteNoiseGen(amplitude, IdentitySeed(this))
{
}

sWhiteNoiseGen::sWhiteNoiseGen(double amplitude, std::uint16_t seed)
    : sFunctionGen(amplitude * std::ldexp(1.0, -15), 0)
    , m_state(seed)
{
}

double sWhiteNoiseGen::Value()
{
    // Every call steps the state, even without Advance. From state 0 the next is 13849, giving
    // 13849 - 32768 = -18919, which the constructor's factor of 2^-15 brings to about -0.577 of
    // the amplitude.
    m_state = (25173u * m_state + 13849u) & 0xFFFFu;
    return static_cast<double>(static_cast<int>(m_state) - 32768);
}

// ---- sines -----------------------------------------------------------------------------------

sSineWaveGen::sSineWaveGen(double amplitude, double f, double phase)
    : sFunctionGen(amplitude, f)
    , m_phase(phase)
    , m_step(kTwoPi * f)
{
}

double sSineWaveGen::ModulatedStep(double x)
{
    // Kept in m_step, so Step goes on with the last modulated frequency if the modulator is taken
    // away.
    m_step = (m_frequency + x) * kTwoPi;
    return m_step;
}

double sSineWaveGen::Value()
{
    return std::sin(AdvancePhase(m_phase, m_position, kTwoPi));
}

sNSineWaveGen::sNSineWaveGen(
    double amplitude, double f, double phase, int harmonics, double factor, double offsetStep)
    : sSineWaveGen(amplitude, f, phase)
    , m_harmonics(harmonics)
    , m_factor(factor)
    , m_offsetStep(offsetStep)
{
}

double sNSineWaveGen::Value()
{
    if (m_harmonics < 2)
        return sSineWaveGen::Value();
    const double b = std::fmod(m_position, kTwoPi);
    // The offset runs on the sample count, so modulation leaves it alone and it shifts all
    // harmonics equally, while b is multiplied by k.
    const double c = AdvancePhase(m_phase, m_count * m_offsetStep, kTwoPi);
    double sum = 0;
    double weight = 1;
    for (int k = 1; k <= m_harmonics; ++k) {
        // The first harmonic already carries the factor: 0.5 gives weights 0.5, 0.25, 0.125.
        weight = m_factor == 1.0 ? 1.0 : weight * m_factor;
        sum += weight * std::sin(c + k * b);
    }
    return sum;
}

// ---- rectangle and triangle --------------------------------------------------------------------

sRectangleGen::sRectangleGen(double amplitude, double f, double duty)
    : sFunctionGen(amplitude, f)
    , m_period(f > 0 ? 1.0 / f : 1.0)
    , m_high(m_period * (duty > 0 && duty < 1 ? duty : 0.0))
{
}

double sRectangleGen::ModulatedStep(double x)
{
    // The period stays fixed and the position moves faster instead: f = 0.01 with x = 0.005 gives
    // a step of 1.5, hence a frequency of 0.015.
    return m_frequency > 0 ? x / m_frequency + 1.0 : 1.0;
}

double sRectangleGen::Value()
{
    // The edges lie one sample later than the period's start and the high part's end.
    return SoftRectangle(std::fmod(m_position, m_period) - 1.0, m_high);
}

// Each slope covers a height of 2. With f = 0.01 and peak 0.25 the period is 100 and the high part
// 25, so the rise is 0.08 and the fall 2/75 per sample.
sTriangleGen::sTriangleGen(double amplitude, double f, double peak)
    : sRectangleGen(amplitude, f, peak)
    , m_rise(m_high > 0 ? 2.0 / m_high : 0.0)
    , m_fall(m_period > m_high ? 2.0 / (m_period - m_high) : 0.0)
{
}

double sTriangleGen::Value()
{
    return TriangleWave(std::fmod(m_position, m_period), m_high, m_rise, m_fall);
}

// ---- sweep -------------------------------------------------------------------------------------

sSweepGen::sSweepGen(double amplitude, int length, double power)
    : sFunctionGen(amplitude, 0)
    , m_length(length < 1 ? 1 : length)
    , m_power(power)
{
}

double sSweepGen::Value()
{
    // Follows the sample count, so a modulator has no influence on the ramp.
    return PowerRamp(m_count, m_length, m_power);
}

// ---- tables ------------------------------------------------------------------------------------

sTableLookupGen::sTableLookupGen(
    const std::vector<double>& values, double amplitude, double numerator, double denominator)
    : sFunctionGen(1.0, numerator)
    , m_denominator(denominator)
{
    m_table.reserve(values.size() + 1);
    for (double v : values)
        m_table.push_back(static_cast<float>(amplitude * v));
    // The first entry is repeated at the end so that interpolation after the last one runs back to
    // the start: for 0, 1, 0, -1 position 3.5 gives -0.5.
    if (!m_table.empty())
        m_table.push_back(m_table.front());
}

double sTableLookupGen::Value()
{
    if (m_table.size() < 2)
        return 0.0;
    const double e = static_cast<double>(m_table.size() - 1);
    double p = std::fmod(m_position, e);
    if (p < 0)
        p += e;
    const auto i = static_cast<std::size_t>(p);
    return m_table[i] + (m_table[i + 1] - m_table[i]) * (p - static_cast<double>(i));
}

sTableEnvelopeGen::sTableEnvelopeGen(const std::vector<std::pair<float, float>>& points, int length)
    : sFunctionGen(1.0, 0)
{
    if (points.size() < 2)
        return;
    const double x0 = points.front().first;
    const double span = points.back().first - x0;
    if (!(span > 0))
        return;
    // Puts the first x on sample 0 and the last on length - 1: x = 0, 1, 3 with length 301 gives a
    // scale of 100 and segments 0-100 and 100-300.
    const double scale = (length - 1) / span;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const double start = (points[k].first - x0) * scale;
        const double end = (points[k + 1].first - x0) * scale;
        const double slope = end > start ? (points[k + 1].second - points[k].second) / (end - start) : 0.0;
        m_segments.push_back({ start, end, points[k].second, slope });
    }
}

double sTableEnvelopeGen::Value()
{
    // The last segment found is tried first, and the search runs only when the position has left
    // it. Both ends count as inside, so at a shared point the earlier segment still answers when
    // moving forwards.
    if (m_last < 0 || !Inside(m_segments[static_cast<std::size_t>(m_last)])) {
        m_last = -1;
        for (std::size_t k = 0; k < m_segments.size(); ++k) {
            if (Inside(m_segments[k])) {
                m_last = static_cast<int>(k);
                break;
            }
        }
        if (m_last < 0)
            return 0.0;
    }
    const SSegment& s = m_segments[static_cast<std::size_t>(m_last)];
    return (m_position - s.start) * s.slope + s.value;
}

} // namespace qor
