// The test signal of the DSP benchmarks: 10 minutes at 16 kHz of two tones and a slow sweep,
// as the peer scripts under bench/dsp/ write it for Praat and numpy.
#pragma once

#include <cmath>
#include <vector>

namespace qor::bench {

inline constexpr int kRecordingRate = 16000;
inline constexpr int kRecordingSeconds = 600;

inline const std::vector<double>& Recording()
{
    static const std::vector<double> signal = [] {
        std::vector<double> x(static_cast<std::size_t>(kRecordingRate) * kRecordingSeconds);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double t = double(i) / kRecordingRate;
            x[i] = 0.3 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 1234.5 * t)
                + 0.1 * std::sin(2 * M_PI * (100 + 5 * t) * t);
        }
        return x;
    }();
    return signal;
}

} // namespace qor::bench
