// Linear prediction and formant tracks of 10 minutes of 16 kHz audio through the evaluator,
// frame by frame as a script does it: 25 ms frames every 6.25 ms, order 10.
// - BM_LpcFrames_10min16k: "LPC(x, 10, 0, 1)" per frame;
// - BM_FormantTracks_10min16k: per frame "LPC", the poles by "pztf" and the candidates
//   (pole pairs between 90 Hz and 7910 Hz narrower than 600 Hz), then "FORMANTS" over all.
// bench/eval/formants.sh times Praat's To LPC (autocorrelation) and To Formant (burg) on the
// same signal in the same run.
// - BM_FrameLoopExpressions_10min16k: the expressions of the script loop of
//   bench/eval/frame_loop.qor (per frame "pztf" of the "LPC" of a slice of the signal and the
//   candidates in the band, sorted; "FORMANTS" over all), evaluated here without a shell, so
//   that bench/eval/frame_loop.sh can tell the shell's own cost a frame;
// - BM_F0AC_10min16k: the pitch track of the whole signal by "F0AC" (10 ms, 75 to 400 Hz, three
//   periods); bench/pitch/builtin.sh times Praat's To Pitch (ac) with the same parameters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "base/number/qorNumber.h"
#include "eval/core/EvalNameResolver.h"
#include "eval/core/ExEval.h"

namespace qor {
namespace {

constexpr double kRate = 16000;
constexpr int kSamples = 600 * 16000;
constexpr int kFrame = 400;
constexpr int kHop = 100;
constexpr int kOrder = 10;
constexpr int kSlots = 6;

// 120 Hz pulses through resonators at 700, 1220 and 2600 Hz (bandwidths 80, 90, 120 Hz), the
// signal bench/eval/formants.sh writes for Praat.
const std::vector<double>& Vowel()
{
    static const std::vector<double> x = [] {
        std::vector<double> v(kSamples, 0.0);
        const int period = static_cast<int>(std::lround(kRate / 120));
        for (int i = 0; i < kSamples; i += period)
            v[i] = 1;
        for (auto [f, b] : { std::pair { 700.0, 80.0 }, { 1220.0, 90.0 }, { 2600.0, 120.0 } }) {
            const double r = std::exp(-std::numbers::pi * b / kRate);
            const double a1 = -2 * r * std::cos(2 * std::numbers::pi * f / kRate), a2 = r * r;
            double y1 = 0, y2 = 0;
            for (double& s : v) {
                const double y = s - a1 * y1 - a2 * y2;
                y2 = y1;
                y1 = y;
                s = y;
            }
        }
        return v;
    }();
    return x;
}

class CFrameResolver final : public CEvalNameResolver {
public:
    bool FindTable(std::wstring_view, qorNumber&, EvalSource&) override { return false; }
    bool FindNumberItem(std::wstring_view name, const qorNumber*& value) override
    {
        auto it = numbers.find(std::wstring(name));
        if (it == numbers.end())
            return false;
        value = &it->second;
        return true;
    }
    bool ReadPort(std::wstring_view, qorNumber&) override { return false; }
    int ReplaceTable(EvalSource, const qorNumber&) override { return 1; }

    std::map<std::wstring, qorNumber> numbers;
};

int FrameCount()
{
    return (kSamples - kFrame) / kHop + 1;
}

bool Evaluate(CExEval& eval, const wchar_t* expression, qorNumber& out)
{
    eval.SetExpression(expression);
    if (!eval.Evaluate())
        return false;
    out = *eval.GetResult();
    return true;
}

void BM_LpcFrames_10min16k(benchmark::State& state)
{
    const std::vector<double>& x = Vowel();
    CFrameResolver resolver;
    CExEval eval(&resolver);
    qorNumber lpc;
    for (auto _ : state) {
        for (int f = 0; f < FrameCount(); ++f) {
            resolver.numbers[L"x"].SetVector(x.data() + static_cast<std::ptrdiff_t>(f) * kHop, kFrame);
            if (!Evaluate(eval, L"LPC(x, 10, 0, 1)", lpc)) {
                state.SkipWithError("LPC failed");
                return;
            }
        }
        benchmark::DoNotOptimize(lpc.GetValue(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * FrameCount());
}
BENCHMARK(BM_LpcFrames_10min16k)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FormantTracks_10min16k(benchmark::State& state)
{
    const std::vector<double>& x = Vowel();
    CFrameResolver resolver;
    CExEval eval(&resolver);
    qorNumber lpc, poles, tracks;
    for (auto _ : state) {
        const int frames = FrameCount();
        qorNumber candidates(frames, kSlots);
        candidates.SetAll(0);
        qorNumber model(kOrder + 2, 2);
        model.SetAll(0);
        for (int f = 0; f < frames; ++f) {
            resolver.numbers[L"x"].SetVector(x.data() + static_cast<std::ptrdiff_t>(f) * kHop, kFrame);
            if (!Evaluate(eval, L"LPC(x, 10, 0, 1)", lpc)) {
                state.SkipWithError("LPC failed");
                return;
            }
            // The poles of 1 / A(z) are the roots of z^p + a1 z^(p-1) + ... + ap.
            model.At(0, 0) = 1;
            model.At(0, 1) = kOrder + 1;
            model.At(1, 0) = 1;
            for (int k = 0; k <= kOrder; ++k)
                model.At(1 + k, 1) = lpc.GetValue(1 + kOrder - k, 0);
            resolver.numbers[L"m"] = model;
            if (!Evaluate(eval, L"pztf(m)", poles)) {
                state.SkipWithError("pztf failed");
                return;
            }
            int slot = 0;
            for (int c = 1; c < poles.GetCols() && slot < kSlots; ++c) {
                const double angle = poles.GetValue(1, c);
                const double frequency = angle * kRate / 2;
                const double bandwidth = -std::log(poles.GetValue(0, c)) * kRate / std::numbers::pi;
                if (angle > 0 && angle < 1 && frequency > 90 && frequency < kRate / 2 - 90 && bandwidth < 600)
                    candidates.At(f, slot++) = frequency;
            }
        }
        resolver.numbers[L"c"] = std::move(candidates);
        if (!Evaluate(eval, L"FORMANTS(c, 0, 1, 50, 5)", tracks)) {
            state.SkipWithError("FORMANTS failed");
            return;
        }
        benchmark::DoNotOptimize(tracks.GetValue(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * FrameCount());
}
BENCHMARK(BM_FormantTracks_10min16k)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FrameLoopExpressions_10min16k(benchmark::State& state)
{
    CFrameResolver resolver;
    resolver.numbers[L"v"].SetVector(Vowel().data(), kSamples);
    qorNumber& begin = resolver.numbers[L"b"];
    CExEval eval(&resolver);
    constexpr int kCandidates = 4;
    const wchar_t* const steps[] = {
        L"pztf(VMCol(VV(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
        L"VV(11, VVGet(LPC(VSubN(v, b, 400), 10, 0, 1), 11, -1, 11))))",
        L"VSubN(Trn(p), 1, 5) * VV(0, 8000)",
        L"Sort(0, q + (2 - Sign(q - 90) - Sign(7910 - q)) * 1e9)",
        L"VSubN(q ?* (Sign(7910 - q) + 1) / 2, 0, 4)",
    };
    qorNumber tracks;
    for (auto _ : state) {
        const int frames = FrameCount();
        qorNumber candidates(frames, kCandidates);
        for (int f = 0; f < frames; ++f) {
            begin.SetFilled(static_cast<double>(f) * kHop, 1, 1);
            for (int k = 0; k < 4; ++k) {
                qorNumber out;
                if (!Evaluate(eval, steps[k], out)) {
                    state.SkipWithError("a frame's expression failed");
                    return;
                }
                resolver.numbers[k == 0 ? L"p" : L"q"] = std::move(out);
            }
            const qorNumber& q = resolver.numbers[L"q"];
            for (int c = 0; c < kCandidates; ++c)
                candidates.At(f, c) = q.GetValue(c, 0);
        }
        resolver.numbers[L"c"] = std::move(candidates);
        if (!Evaluate(eval, L"FORMANTS(c, 0, 1, 50, 5)", tracks)) {
            state.SkipWithError("FORMANTS failed");
            return;
        }
        benchmark::DoNotOptimize(tracks.GetValue(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * FrameCount());
}
BENCHMARK(BM_FrameLoopExpressions_10min16k)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_F0AC_10min16k(benchmark::State& state)
{
    CFrameResolver resolver;
    resolver.numbers[L"x"].SetVector(Vowel().data(), kSamples);
    CExEval eval(&resolver);
    qorNumber track;
    for (auto _ : state) {
        if (!Evaluate(eval, L"F0AC(x, 16000, 0.01, 75, 400, 3, 15, 0.03, 0.45, 0.01, 0.35, 0.14)", track)) {
            state.SkipWithError("F0AC failed");
            return;
        }
        benchmark::DoNotOptimize(track.GetValue(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * track.GetRows());
}
BENCHMARK(BM_F0AC_10min16k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace qor
