// The band-pass FIR filters of the delay-and-sum beamformer: a Kaiser-window design and a
// multichannel filter with decimation whose state is circular (the taps rotate one place per
// input instead of the state shifting).
#pragma once

#include <vector>

namespace qor {

// The Kaiser parameter for a stop-band attenuation of a dB.
double KaiserBeta(double a);

// Band-pass taps for attenuation a (dB), rate fs, pass band fl .. fu and transition width ft:
// half length M = 1 + trunc((a - 7.95) / (28.72 ft / fs)), 2M + 1 taps of the ideal band
// (fl - ft/2 .. fu + ft/2) under a Kaiser window. Empty when M would be below 1.
std::vector<double> DesignKaiserBandpass(double a, double fs, double fl, double fu, double ft);

class CNumacFir {
public:
    // taps (odd length L) for channels; counter 0, not primed.
    void Reset(std::vector<double> taps, int channels);
    int GetLength() const { return static_cast<int>(m_taps.size()); }

    // One input vector of every channel; true when an output came into out (the first after
    // L inputs, then every q-th input): out[c] = sum_j taps[j] x_c[n - j] for the newest n.
    bool Push(const double* in, double* out, int q);

private:
    std::vector<double> m_taps; // rotated: row i pairs with the sample stored there
    std::vector<double> m_state; // L rows x channels, column by column
    int m_channels = 0;
    long long m_counter = 0;
    bool m_primed = false;
};

} // namespace qor
