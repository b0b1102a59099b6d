// The analysis atoms at work over 10 minutes of 16 kHz audio, run as atoms (ports, fetch and
// release included): WINDOW (Hamming) -> LPCOEFS of order 16 in 25-ms frames every 5 ms
// (120,000 frames), and SPECTRUM -> PEAKS over 512-point frames every 10 ms.
// bench/dsp/lpc.sh times Praat's To LPC (autocorrelation) on the same signal in the same run.
#include <benchmark/benchmark.h>

#include "Recording.h"

#include <vector>

#include "AtomChain.h"

namespace qor {
namespace {

using bench::CAtomChain;
using bench::Recording;

void BM_WindowLpc16_10min16k(benchmark::State& state)
{
    constexpr int kFrame = 400; // 25 ms
    constexpr int kHop = 80; // 5 ms
    const std::vector<double>& x = Recording();
    const int frames = static_cast<int>((x.size() - kFrame) / kHop) + 1;
    CAtomChain chain;
    chain.SetFrame(x.data(), kFrame);
    CSPAtom* window = chain.Add(L"WINDOW");
    window->GetInput(1)->Connect(chain.Source());
    window->GetInput(2)->SetString(L"Hamming");
    CSPAtom* lpc = chain.Add(L"LPCOEFS");
    lpc->GetInput(1)->Connect(window->GetOutput(1));
    lpc->GetInput(2)->SetNumber(16);
    if (!chain.Prepare()) {
        state.SkipWithError("preparation failed");
        return;
    }
    for (auto _ : state) {
        for (int j = 0; j < frames; ++j) {
            chain.SetFrame(x.data() + static_cast<std::size_t>(j) * kHop, kFrame);
            chain.Step();
        }
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_WindowLpc16_10min16k)->Unit(benchmark::kMillisecond);

void BM_SpectrumPeaks_10min16k(benchmark::State& state)
{
    constexpr int kFrame = 512;
    constexpr int kHop = 160;
    const std::vector<double>& x = Recording();
    const int frames = static_cast<int>((x.size() - kFrame) / kHop) + 1;
    CAtomChain chain;
    chain.SetFrame(x.data(), kFrame);
    CSPAtom* spectrum = chain.Add(L"SPECTRUM");
    spectrum->GetInput(1)->Connect(chain.Source());
    CSPAtom* peaks = chain.Add(L"PEAKS");
    peaks->GetInput(1)->SetNumber(31.25);
    peaks->GetInput(2)->Connect(spectrum->GetOutput(1));
    peaks->GetInput(6)->SetNumber(5);
    peaks->GetInput(7)->SetNumber(2);
    if (!chain.Prepare()) {
        state.SkipWithError("preparation failed");
        return;
    }
    for (auto _ : state) {
        for (int j = 0; j < frames; ++j) {
            chain.SetFrame(x.data() + static_cast<std::size_t>(j) * kHop, kFrame);
            chain.Step();
        }
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_SpectrumPeaks_10min16k)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qor
