/*
 * Forms beams by reading delayed samples of several microphones from rings and summing them with
 * weights. Build turns geometry into one offset and a set of taps per pair, then sizes and clears
 * the rings; it has to run first, since Write takes its position modulo the length set there. A
 * step is then one Write followed by one Beam, which share the write position. Until the rings
 * have filled, the beams include the zeros Build left.
 */
#include "dsp/arrays/DelaySum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qor {

void CDelaySum::Build(std::span<const SArrayPoint> mics, std::span<const SArrayPoint> points, double c,
    double fs, int delType, int delLen)
{
    m_mics = mics.size();
    m_points = points.size();
    const std::size_t nM = m_mics, nP = m_points;
    m_taps = delType == 0 ? 2 : 2 * delLen + 1;
    m_offsets.assign(nM * nP, 0);
    m_weights.assign(nM * nP * static_cast<std::size_t>(m_taps), 0.0);
    constexpr double pi = std::numbers::pi;
    for (std::size_t m = 0; m < nM; ++m) {
        for (std::size_t p = 0; p < nP; ++p) {
            const SArrayPoint& mic = mics[m];
            const SArrayPoint& point = points[p];
            const double r = std::hypot(mic.x - point.x, mic.y - point.y, mic.z - point.z);
            const double tau = r / c * fs;
            const double n0 = std::floor(tau);
            const double frac = tau - n0;
            // The factor r makes up for the 1/r decay of a spherical wave, so near and far
            // microphones count by their shading alone.
            const double g = mic.weight / static_cast<double>(nM) * r;
            double* w = m_weights.data() + (m * nP + p) * static_cast<std::size_t>(m_taps);
            if (delType == 0) {
                // With tau = 7.25 the offset is 7 and the taps weigh 0.75 g and 0.25 g.
                w[0] = (1 - frac) * g;
                w[1] = frac * g;
                m_offsets[m * nP + p] = static_cast<long long>(n0);
            } else {
                for (int k = -delLen; k <= delLen; ++k) {
                    const double x = pi * (1 - frac + k);
                    w[k + delLen] = x == 0 ? g : g * std::sin(x) / x;
                }
                m_offsets[m * nP + p] = static_cast<long long>(n0) - delLen;
            }
        }
    }
    long long smallest = 0, span = 0;
    if (!m_offsets.empty()) {
        const auto [lo, hi] = std::minmax_element(m_offsets.begin(), m_offsets.end());
        smallest = *lo;
        span = *hi - *lo;
    }
    // Just the differences between paths matter: linear offsets 5 and 9 become 0 and 4, giving a
    // ring of 6, where the longer path reads places 4 and 5, the newest two.
    for (long long& d : m_offsets)
        d -= smallest;
    m_ndel = static_cast<int>((delType == 1 ? m_taps : 0) + span + 2);
    m_rings.assign(nM * 2 * static_cast<std::size_t>(m_ndel), 0.0);
    m_position = -1;
}

void CDelaySum::Write(const double* samples)
{
    const std::size_t ndel = static_cast<std::size_t>(m_ndel);
    m_position = (m_position + 1) % m_ndel;
    for (std::size_t m = 0; m < m_mics; ++m) {
        double* ring = m_rings.data() + m * 2 * ndel;
        // The second copy lets a read that starts at the oldest place run on for ndel samples in
        // time order.
        ring[m_position] = ring[static_cast<std::size_t>(m_position) + ndel] = samples[m];
    }
}

// Tap j of a pair with offset d reads ring[o + d + j], o the oldest place: the longest path
// (largest offset) reads the newest samples, which lines all microphones up on one latency.
void CDelaySum::Beam(double* beams) const
{
    const std::size_t ndel = static_cast<std::size_t>(m_ndel);
    const std::size_t nP = m_points;
    const std::size_t oldest = static_cast<std::size_t>((m_position + 1) % m_ndel);
    const std::size_t taps = static_cast<std::size_t>(m_taps);
    std::fill(beams, beams + nP, 0.0);
    for (std::size_t m = 0; m < m_mics; ++m) {
        const double* ring = m_rings.data() + m * 2 * ndel + oldest;
        const long long* offsets = m_offsets.data() + m * nP;
        const double* w = m_weights.data() + m * nP * taps;
        // A sinc has an odd number of taps, so two taps can only mean linear interpolation.
        if (taps == 2) {
            for (std::size_t p = 0; p < nP; ++p) {
                const double* r = ring + offsets[p];
                beams[p] += w[2 * p] * r[0] + w[2 * p + 1] * r[1];
            }
            continue;
        }
        for (std::size_t p = 0; p < nP; ++p) {
            const double* r = ring + offsets[p];
            const double* wp = w + p * taps;
            double sum = 0;
            for (std::size_t j = 0; j < taps; ++j)
                sum += wp[j] * r[j];
            beams[p] += sum;
        }
    }
}

} // namespace qor
