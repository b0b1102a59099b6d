/*
 * Places pulses in the voiced stretches of a signal, guided by an F0 track. For each stretch Run
 * takes the strongest extremum near the middle as the first pulse, then walks left and right from
 * it. Each step of a walk collects likely lags with FindLagCandidates, lets ChooseLag settle on
 * one against the track, and moves to a nearby magnitude peak with Climb. The two lag methods
 * share m_candidates, which ChooseLag uses up, so it has to be refilled before each choice.
 */
#include "dsp/pitch/PulseAnalysis.h"

#include <algorithm>
#include <cmath>

namespace qor {

void ParabolaVertex(double d, double e, double f, double& offset, double& value)
{
    // The parabola g t^2 + slope t + e passes through d, e, f at t = -1, 0, 1. For 1, 3, 2, g is
    // -1.5 and slope 0.5, so offset is about 0.167 and value about 3.042. Points on a straight
    // line have no vertex and keep the middle one.
    const double g = (d + f) / 2 - e;
    offset = 0;
    value = e;
    if (g != 0) {
        const double slope = (f - d) / 2;
        offset = -slope / (2 * g);
        value = g * offset * offset + slope * offset + e;
    }
}

CPulseAnalysis::CPulseAnalysis(std::span<const double> signal, std::span<const double> f0,
    std::span<const long> positions, const SPulseSetup& setup)
    : m_signal(signal)
    , m_f0(f0)
    , m_positions(positions)
    , m_setup(setup)
{
    m_candidates.reserve(static_cast<std::size_t>(std::max(m_setup.maxCandidates, 1)));
}

double CPulseAnalysis::Magnitude(long i) const
{
    return std::fabs(Sample(i));
}

// The F0 the track expects at sample x: linear between the two frames that enclose it, the
// nearest frame's value outside the track.
double CPulseAnalysis::ExpectedF0(double x) const
{
    const std::size_t n = m_positions.size();
    if (n == 0)
        return 0;
    if (x <= m_positions.front())
        return m_f0.front();
    if (x >= m_positions.back())
        return m_f0.back();
    // The two returns above leave x strictly between the end positions, so k - 1 and k are both
    // valid frames. This relies on ascending positions. With F0 200 at 100 and 220 at 200, x = 150
    // gives 210.
    const auto above = std::upper_bound(m_positions.begin(), m_positions.end(), x,
        [](double v, long p) { return v < static_cast<double>(p); });
    const std::size_t k = static_cast<std::size_t>(above - m_positions.begin());
    const double p0 = static_cast<double>(m_positions[k - 1]), p1 = static_cast<double>(m_positions[k]);
    if (p1 <= p0)
        return m_f0[k];
    return m_f0[k - 1] + (m_f0[k] - m_f0[k - 1]) * (x - p0) / (p1 - p0);
}

// From sample n to the nearest sample of larger magnitude that its neighbours do not exceed.
long CPulseAnalysis::Climb(long n) const
{
    const long last = Length() - 1;
    const long left = n == 0 ? n : n - 1;
    // The start is the larger neighbour, the right one when equal, not n itself; if n is a peak,
    // the loop steps back to it. The clamp matters because Run may ask for a place before or after
    // the signal.
    long b = Magnitude(left) > Magnitude(n + 1) ? left : n + 1;
    b = std::clamp(b, 0L, last);
    // Each move goes to a strictly larger magnitude, so the loop ends. In a valley the left side
    // wins, and a climb that reaches the first or last sample stops there.
    while (b >= 1 && b <= last - 1 && (Magnitude(b - 1) > Magnitude(b) || Magnitude(b + 1) > Magnitude(b))) {
        if (Magnitude(b - 1) > Magnitude(b))
            --b;
        if (b + 1 <= last && Magnitude(b + 1) > Magnitude(b))
            ++b;
    }
    return b;
}

// The autocorrelation peaks of the segment that starts at p and runs in direction over maxLag
// samples, at lags from minLag + 1; (maxLag, 1) when none.
void CPulseAnalysis::FindLagCandidates(long p, int direction, int minLag, int maxLag)
{
    // Reading the samples backwards for direction -1 lets the same correlation serve both walks. A
    // lag k sums only maxLag - k products, which favours shorter lags between otherwise equal
    // peaks.
    m_segment.resize(static_cast<std::size_t>(maxLag));
    for (int j = 0; j < maxLag; ++j)
        m_segment[j] = Sample(p + direction * static_cast<long>(j));
    const auto correlation = [&](int k) {
        double r = 0;
        for (int n = 0; n + k < maxLag; ++n)
            r += m_segment[n] * m_segment[n + k];
        return r;
    };
    const double r0 = correlation(0);
    const double scale = r0 > 0 ? 1 / r0 : 1;
    // Only the lags minLag ... maxLag - 1 are looked at.
    const int from = std::max(minLag, 0);
    m_correlation.assign(static_cast<std::size_t>(std::max(maxLag - from, 0)), 0.0);
    for (int k = from; k < maxLag; ++k)
        m_correlation[k - from] = correlation(k) * scale;
    const auto r = [&](int k) { return m_correlation[static_cast<std::size_t>(k - from)]; };
    m_candidates.clear();
    bool any = false;
    // Both neighbours of a have to be among the computed lags: for minLag 90 and maxLag 111, a
    // runs from 91 to 109.
    for (int a = std::max(minLag + 1, 1); a < maxLag - 1; ++a) {
        if (!(r(a) > r(a - 1) && r(a) > r(a + 1)))
            continue;
        any = true;
        // Adding 1 moves the normalised correlation from -1 ... 1 to 0 ... 2, so ChooseLag can
        // divide by it; the 1 used when there is no peak stands for zero correlation.
        const SLagCandidate c { a, r(a) + 1 };
        if (static_cast<int>(m_candidates.size()) < m_setup.maxCandidates)
            m_candidates.push_back(c);
        else if (!m_candidates.empty())
            *std::min_element(m_candidates.begin(), m_candidates.end(),
                [](const SLagCandidate& x, const SLagCandidate& y) { return x.value < y.value; })
                = c;
    }
    if (!any)
        m_candidates.push_back({ maxLag, 1 });
}

// The lag to the next pulse from p in direction, checked against the track; 0 when none.
int CPulseAnalysis::ChooseLag(long p, int direction)
{
    const auto best = [&]() {
        return std::max_element(m_candidates.begin(), m_candidates.end(),
            [](const SLagCandidate& x, const SLagCandidate& y) { return x.value < y.value; });
    };
    if (m_candidates.empty())
        return 0;
    auto chosen = best();
    SLagCandidate choice = *chosen;
    if (m_candidates.size() > 1) {
        m_candidates.erase(chosen);
        for (int i = 0; i < m_setup.maxCandidates && !m_candidates.empty(); ++i) {
            const auto next = best();
            if (choice.value * m_threshold > next->value)
                break;
            // Distance from the track's F0 at the place the lag leads to, reduced for strong
            // candidates. At rate 10000 and a track of 100 Hz, lag 49 with value 1.9 scores 100 /
            // 1.9, about 52.6, while lag 99 scores 0 and would replace it. The first candidate to
            // do worse ends the search.
            const auto deviation = [&](const SLagCandidate& c) {
                const double implied = static_cast<double>(m_setup.rate) / (c.lag + 1);
                return std::fabs(implied - ExpectedF0(static_cast<double>(p + direction * c.lag))) / c.value;
            };
            if (deviation(*next) > deviation(choice))
                break;
            choice = *next;
            m_candidates.erase(next);
        }
    }
    return choice.lag;
}

// Appends to pulses without clearing it. There must be a position for each F0 value, in ascending
// order. On kNoNextPulse the pulses found so far stay, those of the current stretch still marked
// kPulseInner.
EPulseResult CPulseAnalysis::Run(std::vector<SPulse>& pulses)
{
    const std::size_t frames = m_f0.size();
    if (frames == 0 || m_signal.empty())
        return EPulseResult::kDone;
    double peak = 0;
    for (double v : m_signal)
        peak = std::max(peak, std::fabs(v));
    m_threshold = m_setup.peakShare * peak;
    const int rate = m_setup.rate;
    const double deviation = m_setup.deviation;
    const long first = m_positions.front();
    const long last = m_positions.back();
    const long n = Length();
    std::size_t cursor = 0; // the frame cursor of the first pulses
    std::size_t i = 0;
    while (i < frames) {
        while (i < frames && !(m_f0[i] > 0))
            ++i;
        if (i >= frames)
            break;
        const std::size_t s = i;
        while (i + 1 < frames && m_f0[i + 1] > 0)
            ++i;
        const std::size_t e = i;
        ++i;
        // The middle is in seconds, and f0 averages only the two end frames. At rate 10000,
        // positions 1000 and 3000 and 100 Hz give 0.2 s and a search over about samples 1950 to
        // 2050.
        const double middle = (m_positions[s] + m_positions[e]) * 0.5 / rate;
        const double f0 = (m_f0[s] + m_f0[e]) / 2;
        // The first pulse: the strongest extremum of one period around the middle.
        const long from = std::max(0L, static_cast<long>(std::floor(rate * (middle - 0.5 / f0))));
        const long to = std::min(static_cast<long>(std::ceil(rate * (middle + 0.5 / f0))), n - 1);
        if (from > to)
            continue;
        long top = from, bottom = from;
        for (long k = from; k <= to; ++k) {
            if (Sample(k) > Sample(top))
                top = k;
            if (Sample(k) < Sample(bottom))
                bottom = k;
        }
        // Pulses may point either way: the trough wins unless the crest is strictly larger in
        // magnitude.
        const long at = Sample(top) > std::fabs(Sample(bottom)) ? top : bottom;
        const auto inWindow = [&](long k) { return k >= from && k <= to ? Sample(k) : 0.0; };
        double offset = 0, unusedValue = 0;
        ParabolaVertex(inWindow(at - 1), Sample(at), inWindow(at + 1), offset, unusedValue);
        const double refined = static_cast<double>(at) + offset;
        const long q = std::clamp(static_cast<long>(refined + 0.5), 0L, n - 1);
        const double amplitude = Sample(std::clamp(static_cast<long>(refined), 0L, n - 1));
        bool advanced = false;
        // The cursor is kept from stretch to stretch and only moves forward. If it stops at the
        // last frame before reaching q, the line below is extended past that frame, whereas
        // ExpectedF0 would hold the last value.
        while (m_positions[cursor] < q && cursor + 1 < frames) {
            ++cursor;
            advanced = true;
        }
        double fq = ExpectedF0(static_cast<double>(q));
        if (advanced && m_positions[cursor] != m_positions[cursor - 1])
            fq = m_f0[cursor - 1]
                + (m_f0[cursor] - m_f0[cursor - 1]) * static_cast<double>(q - m_positions[cursor - 1])
                    / static_cast<double>(m_positions[cursor] - m_positions[cursor - 1]);
        // An unvoiced neighbour frame may pull the track to 0: the stretch's mean then stands
        // in, so that every lag range is finite.
        if (!(fq > 0) || !std::isfinite(fq))
            fq = f0;
        const long climbed = Climb(q);
        const std::size_t firstPulse = pulses.size();
        pulses.push_back({ static_cast<double>(climbed), amplitude, kPulseInner });
        std::size_t leftmost = firstPulse, rightmost = firstPulse;
        long leftPosition = climbed, rightPosition = climbed;
        // Left walk.
        double f = fq;
        for (long p = climbed; p >= first;) {
            // The lags allow F0 to differ from f by the share deviation, which must not exceed 1
            // or maxLag turns negative. At rate 10000, f 100 and deviation 0.2 they are 83 and
            // 125.
            const int minLag = static_cast<int>(rate / (f * (1 + deviation)) + 0.5);
            const int maxLag = static_cast<int>(std::min(rate / (f * (1 - deviation)) + 0.5, double(n)));
            FindLagCandidates(p, -1, minLag, maxLag);
            const int lag = ChooseLag(p, -1);
            if (lag <= 0)
                return EPulseResult::kNoNextPulse;
            const long next = Climb(p - lag);
            // Climb can lead back to p or beyond; demanding real progress is what ends the walk.
            // Leaving the voiced stretch ends it too.
            if (next >= p || next < m_positions[s])
                break;
            // The period just found sets the next lag range, so the walk follows a gliding pitch:
            // 98 samples at rate 10000 give about 102 Hz.
            f = static_cast<double>(rate) / static_cast<double>(p - next);
            p = next;
            pulses.push_back({ static_cast<double>(p), WalkedAmplitude(p), kPulseInner });
            if (p < leftPosition) {
                leftPosition = p;
                leftmost = pulses.size() - 1;
            }
        }
        // Right walk, from the first pulse before its climb.
        f = fq;
        for (long p = q; p < last;) {
            // Here deviation scales the period, not F0, so the same numbers as in the left walk
            // give lags 80 and 120.
            const int minLag = static_cast<int>((1 - deviation) * rate / f + 0.5);
            const int maxLag = static_cast<int>(std::min((1 + deviation) * rate / f + 0.5, double(n)));
            FindLagCandidates(p, 1, minLag, maxLag);
            const int lag = ChooseLag(p, 1);
            if (lag <= 0)
                return EPulseResult::kNoNextPulse;
            const long next = Climb(p + lag);
            if (next <= p || next > m_positions[e])
                break;
            f = static_cast<double>(rate) / static_cast<double>(next - p);
            p = next;
            if (p <= rightPosition && p >= leftPosition)
                continue; // the first pulse again (before and after its climb)
            pulses.push_back({ static_cast<double>(p), WalkedAmplitude(p), kPulseInner });
            if (p > rightPosition) {
                rightPosition = p;
                rightmost = pulses.size() - 1;
            }
        }
        // The stretch's pulses are not in time order: the first one, then the left walk outwards,
        // then the right walk. For 2000, 1900, 1800, 2100 the marker kPulseFirst goes to the third
        // entry and kPulseLast to the fourth.
        if (leftmost == rightmost)
            pulses[leftmost].marker = kPulseAlone;
        else {
            pulses[leftmost].marker = kPulseFirst;
            pulses[rightmost].marker = kPulseLast;
        }
    }
    return EPulseResult::kDone;
}

} // namespace qor
