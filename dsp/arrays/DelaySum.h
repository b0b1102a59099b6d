// The delay-and-sum core of a beamformer: per (microphone, image point) pair a ring offset and
// interpolation weights, one delay ring per microphone, and the beam of every image point
// formed from the rings. Rings are kept twice (every sample at pos and pos + NDEL) so that a
// pair reads its taps without wrapping. Built once; Write and Beam allocate nothing.
#pragma once

#include <span>
#include <vector>

namespace qor {

// A microphone or an image point: its position (in the unit of the speed of sound) and, for
// a microphone, its shading weight.
struct SArrayPoint {
    double x = 0, y = 0, z = 0;
    double weight = 0;
};

class CDelaySum {
public:
    // Pair (m, p): distance r, delay r/c fs samples, weight weight(m)/nM r. delType 0: linear
    // interpolation (two taps), 1: windowed sinc of 2 delLen + 1 taps.
    void Build(std::span<const SArrayPoint> mics, std::span<const SArrayPoint> points, double c, double fs,
        int delType, int delLen);
    // The ring length NDEL (taps + offset span + 2).
    int GetLength() const { return m_ndel; }
    // One sample of every microphone into the rings.
    void Write(const double* samples);
    // The beams of all image points from the rings (beams: one value per point).
    void Beam(double* beams) const;

private:
    std::size_t m_mics = 0, m_points = 0;
    int m_taps = 2;
    std::vector<long long> m_offsets; // m nP + p
    std::vector<double> m_weights; // (m nP + p) T + j
    std::vector<double> m_rings; // nM rings of 2 NDEL
    int m_ndel = 0;
    int m_position = -1;
};

} // namespace qor
