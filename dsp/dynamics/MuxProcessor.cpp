/*
 * Scales two channels, optionally tilts their spectrum and controls their gain frame by frame, and
 * meters signals separately. Init must come first with a positive length, because the smoothing
 * factors depend on frame length and rate. In Process the gain control works on the output of the
 * tilt filter, and its level, gain and ramp carry over between frames. Parameters outside their
 * range are clamped or leave the previous setting in force.
 */
#include "dsp/dynamics/MuxProcessor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qor {

namespace {

// Levels of silent frames: a power of 0 would ask for an endless gain.
constexpr double kFloorDb = -200;

double PowerOf(const double* x, int n)
{
    // This is the sum over the frame, not the mean; MeasureChannel divides by the length itself.
    double p = 0;
    for (int i = 0; i < n; ++i)
        p += x[i] * x[i];
    return p;
}

double Decibel(double power)
{
    return power > 0 ? std::max(10 * std::log10(power), kFloorDb) : kFloorDb;
}

} // namespace

double SMuxProcessor::Smoothing(double time) const
{
    // The weight of an old frame falls to 1% after the given time: 0.1 s at 48000 Hz in frames of
    // 480 is 10 frames, so the factor is 10^-0.2, about 0.63.
    return std::pow(10.0, -2.0 / (time * m_rate / m_length));
}

void SMuxProcessor::Init(int length, double rate)
{
    *this = SMuxProcessor();
    m_length = length;
    m_rate = rate;
    m_alpha = Smoothing(m_smoothTime);
    m_beta = Smoothing(m_meterTime);
}

void SMuxProcessor::FilterTilt(double* x, SChannel& channel) const
{
    double s = channel.tiltState;
    for (int i = 0; i < m_length; ++i) {
        const double y = m_b * x[i] + m_a * s;
        // The state keeps the output before the division by m_b, so the recursion has a peak gain
        // of 1 and the division sets the boost.
        s = y;
        x[i] = y / m_b;
    }
    channel.tiltState = s;
}

double SMuxProcessor::TargetStep(double d) const
{
    double s = 0;
    // The correction is rounded away from zero to whole steps: with a lower threshold of -20, a
    // slope of 0.5 and a step of 1, a level of -25 asks for 2.5 dB and gets 3. Between the
    // thresholds it is 0.
    if (m_lower > d) {
        const double t = (m_lower - d) * m_lowerSlope;
        while (s < t)
            s += m_step;
    } else if (d > m_upper) {
        const double t = (m_upper - d) * m_upperSlope;
        while (s > t)
            s -= m_step;
    }
    return s;
}

void SMuxProcessor::SetTarget(double target, SChannel& channel) const
{
    if (target == channel.gain)
        return;
    const int n = static_cast<int>(m_rampTime * m_rate);
    if (n < 1) {
        // No ramp is shorter than a sample: the gain jumps.
        channel.gain = target;
        channel.counter = 0;
        channel.factor = 1;
        return;
    }
    // A call in mid-ramp starts a full ramp again from the gain reached. With 2400 ramp samples
    // and frames of 480, a frame thus covers about a fifth of the remaining distance in dB.
    channel.counter = n;
    channel.factor = std::pow(target / channel.gain, 1.0 / n);
}

void SMuxProcessor::Ramp(double* x, double* y, SChannel& channel) const
{
    int i = 0;
    while (channel.counter > 0) {
        --channel.counter;
        if (i >= m_length)
            break;
        // The gain is applied before it is advanced, so a ramp begins at the gain of the previous
        // sample.
        x[i] *= channel.gain;
        if (y)
            y[i] *= channel.gain;
        channel.gain *= channel.factor;
        ++i;
    }
    if (channel.counter == 0 && i < m_length)
        channel.counter = -1;
    for (; i < m_length; ++i) {
        x[i] *= channel.gain;
        if (y)
            y[i] *= channel.gain;
    }
}

void SMuxProcessor::ApplyGainControl(double* x, SChannel& channel)
{
    channel.power = (1 - m_alpha) * PowerOf(x, m_length) + m_alpha * channel.power;
    SetTarget(std::pow(10.0, TargetStep(Decibel(channel.power)) / 20), channel);
    Ramp(x, nullptr, channel);
}

void SMuxProcessor::ApplyJointGainControl(double* x, double* y)
{
    SChannel& first = m_channels[0];
    SChannel& second = m_channels[1];
    first.power = (1 - m_alpha) * PowerOf(x, m_length) + m_alpha * first.power;
    second.power = (1 - m_alpha) * PowerOf(y, m_length) + m_alpha * second.power;
    // The louder channel decides, and one ramp, kept in the first channel, drives both, so their
    // balance is preserved.
    const double d = std::max(Decibel(first.power), Decibel(second.power));
    SetTarget(std::pow(10.0, TargetStep(d) / 20), first);
    Ramp(x, y, first);
}

void SMuxProcessor::Process(
    const double* par, const double* in1, const double* in2, double* out1, double* out2)
{
    for (int i = 0; i < m_length; ++i) {
        // Working in place is possible, but out1 must not be in2, whose sample i is read after
        // out1[i] is written.
        out1[i] = in1[i] * par[0];
        out2[i] = in2[i] * par[1];
    }
    const int which = static_cast<int>(par[2]) & 3;
    if (which != 0) {
        const double e = std::clamp(par[3], -1.0, 1.0);
        // At -1 or 1 the formulas below give m_b = 0, by which FilterTilt divides, so such values
        // leave the earlier tilt in use.
        if (e != m_tilt && e >= -0.99 && e <= 0.99) {
            m_tilt = e;
            const double pi = 4 * std::atan(1.0);
            // A negative tilt lifts high frequencies and a positive one low frequencies. For e =
            // 0.5, g is 2 and m_a is 2 - sqrt(3), about 0.27.
            if (e < 0) {
                const double g = 2 - std::cos(pi * (e + 1));
                m_a = std::sqrt(g * g - 1) - g;
                m_b = 1 + m_a;
            } else if (e > 0) {
                const double g = 2 - std::cos(pi * (1 - e));
                m_a = g - std::sqrt(g * g - 1);
                m_b = 1 - m_a;
            }
        }
    }
    double* outs[2] = { out1, out2 };
    for (int c = 0; c < 2; ++c) {
        // Bit 0 selects the first channel and bit 1 the second. Clearing the state of an
        // unfiltered channel keeps an old tail out when the filter returns.
        if (which != 0 && m_tilt != 0 && (which & (1 << c)))
            FilterTilt(outs[c], m_channels[c]);
        else
            m_channels[c].tiltState = 0;
    }
    const int mode = static_cast<int>(par[4]);
    if (mode < 1 || mode > 4) {
        for (SChannel& channel : m_channels) {
            channel.power = 0;
            channel.counter = 0;
            channel.gain = 1;
            channel.factor = 1;
        }
        return;
    }
    // Crossed thresholds are ignored as a pair, so m_lower never exceeds m_upper.
    if (par[5] >= par[7]) {
        m_upper = par[5];
        m_lower = par[7];
    }
    if (par[6] >= 0 && par[6] <= 1)
        m_upperSlope = par[6];
    if (par[8] >= 0 && par[8] <= 1)
        m_lowerSlope = par[8];
    const double smooth = std::clamp(par[9], 0.01, 0.2);
    if (smooth != m_smoothTime) {
        m_smoothTime = smooth;
        m_alpha = Smoothing(smooth);
    }
    m_rampTime = std::clamp(par[10], 0.01, 0.2);
    // The minimum of 0.5 also makes the loops in TargetStep advance.
    m_step = std::clamp(par[11], 0.5, 3.0);
    if (mode == 4) {
        ApplyJointGainControl(out1, out2);
        return;
    }
    if (mode & 1)
        ApplyGainControl(out1, m_channels[0]);
    if (mode & 2)
        ApplyGainControl(out2, m_channels[1]);
}

void SMuxProcessor::MeasureChannel(const double* x, bool peakKind, double& level, double& peak) const
{
    double v = 0;
    if (peakKind) {
        const auto [lo, hi] = std::minmax_element(x, x + m_length);
        const double m = std::max(std::fabs(*lo), std::fabs(*hi));
        v = m * m;
    } else {
        v = PowerOf(x, m_length) / m_length;
    }
    // The peak is held until a reset, while the level decays with m_beta.
    peak = std::max(peak, v);
    level = (1 - m_beta) * v + m_beta * level;
}

void SMuxProcessor::UpdateMeters(double* par, const double* x, const double* y, double levels[4])
{
    const double time = std::clamp(par[13], 0.01, 3.0);
    if (time != m_meterTime) {
        m_meterTime = time;
        m_beta = Smoothing(time);
    }
    // The reset comes before measuring, so the current frame already counts.
    if (par[14] != 0) {
        std::fill(std::begin(m_meters), std::end(m_meters), 0.0);
        par[14] = 0;
    }
    const bool peakKind = (static_cast<int>(par[12]) & 1) != 0;
    MeasureChannel(x, peakKind, m_meters[0], m_meters[2]);
    MeasureChannel(y, peakKind, m_meters[1], m_meters[3]);
    for (int k = 0; k < 4; ++k)
        levels[k] = m_meters[k] > 0 ? 10 * std::log10(m_meters[k]) : -100;
}

} // namespace qor
