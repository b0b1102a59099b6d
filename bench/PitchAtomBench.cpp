// The F0SIFT atom alone over a long recording, run as an atom (ports, fetch and release
// included, no table): 10 minutes of 16 kHz audio in frames of 480 samples every 80, as
// bench/params/run.sh analyses them through a unit, which times Praat on its own signal.
#include <benchmark/benchmark.h>

#include "Recording.h"

#include <vector>

#include "AtomChain.h"

namespace qor {
namespace {

void BM_F0SiftFrames_10min16k(benchmark::State& state)
{
    constexpr int kFrame = 480;
    constexpr int kHop = 80;
    const std::vector<double>& x = bench::Recording();
    bench::CAtomChain chain;
    chain.SetFrame(x.data(), kFrame);
    CSPAtom* sift = chain.Add(L"F0SIFT");
    sift->GetInput(1)->Connect(chain.Source());
    sift->GetInput(2)->SetNumber(16000);
    chain.RunFrames(state, x, kFrame, kHop);
}
BENCHMARK(BM_F0SiftFrames_10min16k)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qor
