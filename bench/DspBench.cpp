// A SPECTRUM atom over a long recording, run as an atom (ports, fetch and release included):
// 10 minutes of 16 kHz audio, one 512-point level spectrum with its phases every 10 ms, and
// the FFT alone on the same frames. bench/dsp/run.sh times Praat and numpy on the same signal.
#include <benchmark/benchmark.h>

#include "Recording.h"

#include <vector>

#include "AtomChain.h"
#include "dsp/fft/RealFFT.h"

namespace qor {
namespace {

constexpr int kFrame = 512;
constexpr int kHop = 160;

using bench::CAtomChain;
using bench::Recording;

void BM_SpectrumFrames_10min16k(benchmark::State& state)
{
    const std::vector<double>& x = Recording();
    CAtomChain chain;
    chain.SetFrame(x.data(), kFrame);
    CSPAtom* spectrum = chain.Add(L"SPECTRUM");
    spectrum->GetInput(1)->Connect(chain.Source());
    chain.RunFrames(state, x, kFrame, kHop);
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
