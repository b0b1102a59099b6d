// The formant synthesiser: 60 s of a steady vowel at 44.1 kHz in frames of 10 ms, as KLATTSYN
// makes it (bench/synth/run.sh times Praat's KlattGrid on the same vowel in the same run).
#include <benchmark/benchmark.h>

#include <vector>

#include "dsp/synth/KlattSynth.h"

namespace qor {
namespace {

void BM_KlattVowel_60s44k(benchmark::State& state)
{
    SKlattConfig config;
    config.rate = 44100;
    config.samples = 441;
    config.fixed.fill(-1);
    config.model = KLATT_CASCADE_PARALLEL;
    config.cascadeCount = 5;
    config.source = KLATT_NATURAL;
    SKlattFrame frame;
    frame.fill(-1);
    frame[KP_F0] = 1000;
    frame[KP_AV] = 60;
    frame[KP_F1] = 700;
    frame[KP_F2] = 1220;
    frame[KP_F3] = 2600;
    std::vector<double> y(441);
    SKlattSynth synth;
    for (auto _ : state) {
        KlattInit(synth, config);
        double sum = 0;
        for (int k = 0; k < 6000; ++k) {
            KlattSynthesizeFrame(synth, frame, y.data());
            sum += y[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["realtime_factor"]
        = benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KlattVowel_60s44k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace qor
