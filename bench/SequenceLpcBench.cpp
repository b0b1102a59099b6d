// Linear-prediction synthesis and filtering as sequence items render them (blocks of 4,096
// samples): 10 minutes at 16 kHz from 60,000 frames of 16 reflection coefficients, 10 ms each,
// a 100 Hz pulse train through the lattice (bench/filters/lpsyn.sh times Praat's LPC & Sound
// Filter on a source of the same length and frame count in the same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "dsp/lpc/LpcSynthesizer.h"

namespace qor {
namespace {

constexpr int kRate = 16000;
constexpr int kFrameLength = 160;
constexpr int kFrames = 60000;
constexpr int kOrder = 16;
constexpr int kBlock = 4096;

// Stable frames: reflection coefficients within (-0.8, 0.8), gains around 1.
std::vector<double> Coefficients()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> k(-0.8, 0.8);
    std::vector<double> c(static_cast<std::size_t>(kFrames) * kOrder);
    for (double& v : c)
        v = k(random);
    return c;
}

template <class Run> void RunFrames(benchmark::State& state, int flags, Run run)
{
    const std::vector<double> k = Coefficients();
    const std::vector<double> f0(kFrames, 100.0), gain(kFrames, 1.0);
    std::vector<float> block(kBlock);
    for (auto _ : state) {
        CLpcSynthesizer synthesizer(flags, kRate, kFrameLength, 0, 1);
        synthesizer.Setup(kFrames, k.data(), kOrder, f0.data(), gain.data());
        for (long done = 0; done < static_cast<long>(kFrames) * kFrameLength; done += kBlock)
            run(synthesizer, block.data());
        benchmark::DoNotOptimize(block.data());
    }
}

void BM_LpcSynthesis_10min16k(benchmark::State& state)
{
    RunFrames(state, 0, [](CLpcSynthesizer& s, float* block) { s.Generate(block, kBlock); });
}
BENCHMARK(BM_LpcSynthesis_10min16k)->Unit(benchmark::kMillisecond);

void BM_LpcFilter_10min16k(benchmark::State& state)
{
    RunFrames(state, 0, [](CLpcSynthesizer& s, float* block) {
        std::fill(block, block + kBlock, 0.0f);
        for (int i = 0; i < kBlock; i += kFrameLength)
            block[i] = 1.0f;
        s.Filter(block, block, kBlock);
    });
}
BENCHMARK(BM_LpcFilter_10min16k)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qor
