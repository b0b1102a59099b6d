// The multirate analysers over 10 minutes of 16 kHz signal, one frame every 10 ms, against
// plain baselines doing the same sums on the whole signal held in memory:
//  - WLANA's analyser: 40 geometric frequencies 100 ... 4000 Hz (morlet, k0 5, cut 3) on the
//    octave pyramid; the baseline decimates the whole signal level by level with the same
//    51-tap filter and takes the same dot products per frame.
//  - CCANA's analyser: pseudo Wigner-Ville with 256 lags; the baseline forms the same lag
//    products and runs FFTW's complex transform of 512 points per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

#include <fftw3.h>

#include "dsp/fft/FFTWPlans.h"
#include "dsp/multirate/WLCohenAnalyser.h"
#include "dsp/multirate/WLWaveletAnalyser.h"

namespace qor {
namespace {

// Feeds one shared synthetic signal through two streaming analysers and through plain loops that
// have the whole signal at hand. The streaming runs push blocks into the analyser's queue and
// drain the ready frames after each push. The baselines prepare their kernels, window and
// transform plan before timing starts, then step through the signal by index. All four report the
// same real-time counter, so their figures can be compared directly.
constexpr double kRate = 16000;
constexpr int kSeconds = 600;
constexpr int kHop = 160;

const std::vector<double>& Signal()
{
    // Built once on first use, 9,600,000 samples, so the first caller must fetch it before its
    // timed loop starts.
    static const std::vector<double> x = [] {
        std::vector<double> v(static_cast<std::size_t>(kRate) * kSeconds);
        for (std::size_t i = 0; i < v.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            v[i] = 0.3 * std::sin(2 * std::numbers::pi * 440 * t)
                + 0.2 * std::sin(2 * std::numbers::pi * 1234.5 * t);
        }
        return v;
    }();
    return x;
}

void SetRealTime(benchmark::State& state)
{
    // kIsRate divides the value by the measured time, giving seconds of signal per second of work:
    // two passes of 600 s done in 4 s read as 300. It needs the final iteration count, hence the
    // call after the loop.
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(kSeconds) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_WlanaAnalyser_10min16k(benchmark::State& state)
{
    const std::vector<double>& x = Signal();
    std::vector<double> y1(40), y2(40);
    for (auto _ : state) {
        CWLWaveletAnalyser a;
        a.InitGrid(CWLQueue::kInputDouble | CWLWaveletAnalyser::kDecimate | 0x10, kHop, kRate, 5, 3, 2, 40,
            100, 4000, 65536, 0.45, 0.4, 0);
        CWLQueue& q = *a.GetQueue();
        const int block = 4096;
        // Only whole blocks are pushed: 2,343 of them fit, and the last 3,072 samples are left
        // out.
        for (std::size_t at = 0; at + block <= x.size(); at += block) {
            q.Push(x.data() + at, block);
            // One block of 4,096 samples spans about 25 hops of 160, so several frames can be
            // ready after a single push.
            while (q.FramesAvailable() >= 1)
                a.Analyse(y1.data(), y2.data());
        }
        benchmark::DoNotOptimize(y1.data());
    }
    SetRealTime(state);
}
BENCHMARK(BM_WlanaAnalyser_10min16k)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_WlanaBaseline_10min16k(benchmark::State& state)
{
    const std::vector<double>& x = Signal();
    // The same kernels and levels as the analyser.
    CWLWaveletAnalyser shape;
    // These arguments must stay equal to those of the analyser run above, or the two would no
    // longer do comparable work. This object only supplies levels and frequencies; it is never
    // fed.
    shape.InitGrid(CWLQueue::kInputDouble | CWLWaveletAnalyser::kDecimate | 0x10, kHop, kRate, 5, 3, 2, 40,
        100, 4000, 65536, 0.45, 0.4, 0);
    const int levels = shape.GetQueue()->Levels();
    std::vector<std::vector<double>> kernels;
    std::vector<int> halves;
    for (int i = 0; i < 40; ++i) {
        CWLKernelBank bank;
        bank.Configure(0, 1, 5, 3, 2, 0, nullptr);
        // Each kernel is built for the sample rate of the level it runs on: at level 3 that is
        // 16000 / 8 = 2000 Hz.
        bank.Build(0, kRate / std::ldexp(1.0, shape.Level(i)),
            shape.Frequencies()[static_cast<std::size_t>(i)], -1, nullptr);
        kernels.push_back(bank.Kernel(0));
        halves.push_back(bank.HalfLength(0));
    }
    CWLDecimator taps;
    taps.Design(1, 0.45, 0.4, nullptr);
    std::vector<double> y1(40), y2(40);
    for (auto _ : state) {
        // The pyramid of the whole signal by plain loops.
        std::vector<std::vector<double>> pyramid { x };
        // Level 0 is a copy of the signal, and each further level filters the one before it and
        // keeps every second result. This is inside the timed loop because the analyser decimates
        // while it runs too.
        for (int k = 0; k < levels; ++k) {
            const std::vector<double>& in = pyramid.back();
            std::vector<double> out;
            out.reserve(in.size() / 2);
            // Starting at 50 gives the first dot product its full 51 samples, 0 to 50, so no level
            // needs padding and each comes out slightly shorter than half its input.
            for (std::size_t i = 50; i < in.size(); i += 2)
                out.push_back(WLDot(in.data() + i - 50, taps.Taps(), 51));
            // The reference in points into pyramid and may dangle after this push, so it is taken
            // anew for each level.
            pyramid.push_back(std::move(out));
        }
        // Leaves out 20,000 samples, about half at each end, so that kernels centred on the first
        // and last frames have signal on both sides.
        const std::size_t frames = (x.size() - 20000) / kHop;
        for (std::size_t f = 0; f < frames; ++f) {
            for (int i = 39; i >= 0; --i) {
                const int level = shape.Level(i);
                const std::vector<double>& s = pyramid[static_cast<std::size_t>(level)];
                // The frame's position in the full-rate signal, halved once per level: frame 0
                // sits at 10000, which is index 1250 on level 3.
                const std::size_t centre = (f * kHop + 10000) >> level;
                const int d = halves[static_cast<std::size_t>(i)];
                const double* k = kernels[static_cast<std::size_t>(i)].data();
                y1[static_cast<std::size_t>(i)] = WLDot(s.data() + centre - d, k, 2 * d + 1);
                // The kernel array holds two rows of 2d + 1 values one after the other; this takes
                // the second.
                y2[static_cast<std::size_t>(i)] = WLDot(s.data() + centre - d, k + 2 * d + 1, 2 * d + 1);
            }
        }
        benchmark::DoNotOptimize(y1.data());
    }
    SetRealTime(state);
}
BENCHMARK(BM_WlanaBaseline_10min16k)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CcanaAnalyser_10min16k(benchmark::State& state)
{
    const std::vector<double>& x = Signal();
    for (auto _ : state) {
        CWLCohenAnalyser a;
        a.InitWignerVille(CWLQueue::kInputDouble, kHop, kRate, 65536, 511, 2, 0, 0);
        CWLQueue& q = *a.GetQueue();
        const int block = 4096;
        for (std::size_t at = 0; at + block <= x.size(); at += block) {
            q.Push(x.data() + at, block);
            while (q.FramesAvailable() >= 1)
                a.ProcessFrame();
        }
        benchmark::DoNotOptimize(a.Spectrum().data());
    }
    SetRealTime(state);
}
BENCHMARK(BM_CcanaAnalyser_10min16k)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CcanaBaseline_10min16k(benchmark::State& state)
{
    const std::vector<double>& x = Signal();
    const int lags = 256, n = 512;
    // Holds weights for lags 1 and up, so lag t reads entry t - 1 and lag 0 gets the weight 1
    // below.
    const std::vector<double> window = MakeLagWindow(2, lags, true);
    std::unique_ptr<fftw_complex[], SFFTWFree> in(
        static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * n)));
    std::unique_ptr<fftw_complex[], SFFTWFree> out(
        static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * n)));
    // The plan is run on other arrays through fftw_execute_dft, which requires them to be aligned
    // like the planned ones; fftw_malloc provides that alignment.
    const fftw_plan plan = GetFFTWPlan(EFFTWKind::ComplexForward, n);
    std::vector<double> spectrum(lags / 4 + 1);
    for (auto _ : state) {
        // Keeps c - t and c + t inside the signal for every lag up to 255.
        for (std::size_t c = lags; c + lags < x.size(); c += kHop) {
            // fftw_malloc leaves memory uninitialised, and the lag loop fills only the real parts
            // of even entries; the rest must be zero.
            for (int i = 0; i < n; ++i)
                in[i][0] = in[i][1] = 0;
            for (int t = 0; t < lags; ++t)
                in[2 * t][0] = x[c + static_cast<std::size_t>(t)] * x[c - static_cast<std::size_t>(t)]
                    * (t ? window[static_cast<std::size_t>(t - 1)] : 1.0);
            fftw_execute_dft(plan, in.get(), out.get());
            // Bin 2k stands for k * 16000 / 256 = 62.5k Hz, because the product of samples t
            // before and t after the centre oscillates at twice the signal's frequency. The 440 Hz
            // tone thus falls near k = 7, and the last k, 64, is 4000 Hz. Only lags from 0 up were
            // summed, so half of the lag 0 term is taken off to match half of the symmetric sum.
            // That result can be negative, and the tiny floor keeps the square root real.
            for (std::size_t k = 0; k < spectrum.size(); ++k)
                spectrum[k] = std::sqrt(4 * std::max(out[2 * k][0] - in[0][0] / 2, 2.2250738585072014e-308));
        }
        benchmark::DoNotOptimize(spectrum.data());
    }
    SetRealTime(state);
}
BENCHMARK(BM_CcanaBaseline_10min16k)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
} // namespace qor
