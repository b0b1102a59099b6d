// The spectral work of a SPECTRUM atom over a long recording: 10 minutes of 16 kHz audio, one
// 512-point level spectrum every 10 ms (scaled frame, real FFT, power in dB per bin), and the
// FFT alone on the same frames. bench/dsp/run.sh times Praat and numpy on the same signal.
#include <benchmark/benchmark.h>

#include "Recording.h"

#include <cmath>
#include <limits>
#include <vector>

#include "eval/RealFFT.h"

namespace qor {
namespace {

constexpr int kFrame = 512;
constexpr int kHop = 160;

using bench::Recording;

void BM_SpectrumFrames_10min16k(benchmark::State& state)
{
    const std::vector<double>& x = Recording();
    const int frames = static_cast<int>((x.size() - kFrame) / kHop) + 1;
    CRealFFT fft(kFrame);
    std::vector<double> packed(kFrame + 2), levels(kFrame / 2 + 1);
    const double f = 2.0 / kFrame;
    const double dB = 10 / std::log(10.0);
    for (auto _ : state) {
        for (int j = 0; j < frames; ++j) {
            const double* frame = x.data() + static_cast<std::size_t>(j) * kHop;
            for (int i = 0; i < kFrame; ++i)
                packed[i] = frame[i] * f;
            fft.Forward(packed.data());
            for (int k = 0; k <= kFrame / 2; ++k) {
                const double p = packed[2 * k] * packed[2 * k] + packed[2 * k + 1] * packed[2 * k + 1];
                levels[k] = dB * std::log(std::max(p, std::numeric_limits<double>::min()));
            }
            benchmark::DoNotOptimize(levels.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_SpectrumFrames_10min16k)->Unit(benchmark::kMillisecond);

void BM_RealFFT512_10min16k(benchmark::State& state)
{
    const std::vector<double>& x = Recording();
    const int frames = static_cast<int>((x.size() - kFrame) / kHop) + 1;
    CRealFFT fft(kFrame);
    std::vector<double> out(kFrame + 2);
    for (auto _ : state) {
        for (int j = 0; j < frames; ++j) {
            fft.Forward(x.data() + static_cast<std::size_t>(j) * kHop, kFrame, out.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_RealFFT512_10min16k)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qor
