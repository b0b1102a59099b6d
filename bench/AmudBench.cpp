// "AMUD3" sub-command 3300 on one minute of 16 kHz audio: 512-sample Hann frames every 160
// samples (6,001 frames), the magnitudes of all 257 bins, with the quantile normalisation and
// the recursive smoothing. The peer is the same computation with numpy (bench/amud_peer.py),
// framed by stride tricks and transformed by numpy.fft.rfft in one call; its time is printed
// by that script in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/number/qorNumber.h"
#include "eval/core/EvalNameResolver.h"
#include "eval/core/ExEval.h"

namespace qor {
namespace {

constexpr int kSamples = 60 * 16000;
constexpr int kWindow = 512;

class CSignalResolver final : public CEvalNameResolver {
public:
    CSignalResolver()
    {
        std::vector<double> x(kSamples), w(kWindow);
        for (int i = 0; i < kSamples; ++i) {
            const double s = std::sin(i + 1.0) * 43758.5453;
            x[i] = std::sin(2 * M_PI * 220 * i / 16000.0) + 0.1 * (s - std::floor(s) - 0.5);
        }
        for (int k = 0; k < kWindow; ++k)
            w[k] = 0.5 - 0.5 * std::cos(2 * M_PI * k / kWindow);
        m_numbers[L"x"].SetVector(x.data(), kSamples);
        m_numbers[L"w"].SetVector(w.data(), kWindow);
    }
    bool FindTable(std::wstring_view, qorNumber&, EvalSource&) override { return false; }
    bool FindNumberItem(std::wstring_view name, const qorNumber*& value) override
    {
        auto it = m_numbers.find(std::wstring(name));
        if (it == m_numbers.end())
            return false;
        value = &it->second;
        return true;
    }
    bool ReadPort(std::wstring_view, qorNumber&) override { return false; }
    int ReplaceTable(EvalSource, const qorNumber&) override { return 1; }

private:
    std::map<std::wstring, qorNumber> m_numbers;
};

void BM_Amud3ShortTimeSpectraMinute(benchmark::State& state)
{
    CSignalResolver resolver;
    CExEval eval(&resolver);
    for (auto _ : state) {
        eval.SetExpression(L"AMUD3(3300, x, w, 160, 0.95, 0.5, 0, 257, 0.2)");
        if (!eval.Evaluate() || eval.GetResult()->GetCols() != kSamples / 160 + 1) {
            state.SkipWithError("AMUD3 failed");
            return;
        }
        benchmark::DoNotOptimize(eval.GetResult()->GetValue(0, 0));
    }
}
BENCHMARK(BM_Amud3ShortTimeSpectraMinute)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qor
