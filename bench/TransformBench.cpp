// The FFT built-in over frames of 1,024 points: "FFT(x)" with x a 1024 x 10,000 matrix (one
// frame per column), ten evaluations making 1e5 frames. bench/transforms/run.sh times
// numpy.fft.rfft on the same data in the same run and prints the ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>

#include "base/number/qorNumber.h"
#include "dsp/fft/RealFFT.h"
#include "eval/core/EvalNameResolver.h"
#include "eval/core/ExEval.h"

namespace qor {
namespace {

constexpr int kPoints = 1024;
constexpr int kFrames = 10000;

// Frame j, sample i: sin(0.001 * (i + 1024 j)) + 0.5 cos(0.37 i) (the numpy side builds the
// same).
qorNumber Frames()
{
    qorNumber x(kPoints, kFrames);
    for (int j = 0; j < kFrames; ++j)
        for (int i = 0; i < kPoints; ++i)
            *x.GetElementPtr(i, j)
                = std::sin(0.001 * (i + kPoints * static_cast<double>(j))) + 0.5 * std::cos(0.37 * i);
    return x;
}

class CFramesResolver final : public CEvalNameResolver {
public:
    CFramesResolver() { m_x = Frames(); }
    bool FindTable(std::wstring_view, qorNumber&, EvalSource&) override { return false; }
    bool FindNumberItem(std::wstring_view name, const qorNumber*& value) override
    {
        if (name != L"x")
            return false;
        value = &m_x;
        return true;
    }
    bool ReadPort(std::wstring_view, qorNumber&) override { return false; }
    int ReplaceTable(EvalSource, const qorNumber&) override { return 0; }

private:
    qorNumber m_x;
};

void BM_FFTBuiltin_1e5Frames(benchmark::State& state)
{
    CFramesResolver names;
    CExEval eval(&names, CBuiltinTable::Standard());
    for (auto _ : state) {
        for (int chunk = 0; chunk < 10; ++chunk) {
            eval.SetExpression(L"FFT(x)");
            if (!eval.Evaluate())
                state.SkipWithError("FFT failed");
            benchmark::DoNotOptimize(eval.GetResult());
        }
    }
    state.SetItemsProcessed(state.iterations() * 10 * kFrames);
}
BENCHMARK(BM_FFTBuiltin_1e5Frames)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What reaching x costs the evaluator: Rows(x) on the same matrix.
void BM_EvalCost_RowsOfFrames(benchmark::State& state)
{
    CFramesResolver names;
    CExEval eval(&names, CBuiltinTable::Standard());
    for (auto _ : state) {
        eval.SetExpression(L"Rows(x)");
        eval.Evaluate();
        benchmark::DoNotOptimize(eval.GetResult());
    }
}
BENCHMARK(BM_EvalCost_RowsOfFrames)->Unit(benchmark::kMillisecond);

// The transform object alone on one frame: what the built-in adds around it is the rest.
void BM_RealFFTForward_1024(benchmark::State& state)
{
    CRealFFT fft(kPoints);
    std::vector<double> data(kPoints + 2);
    for (int i = 0; i < kPoints; ++i)
        data[static_cast<std::size_t>(i)] = std::sin(0.001 * i);
    for (auto _ : state) {
        fft.Forward(data.data());
        benchmark::DoNotOptimize(data.data());
        data[0] = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RealFFTForward_1024);

} // namespace
} // namespace qor
