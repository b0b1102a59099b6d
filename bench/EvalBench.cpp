// EVAL over long vectors: "Sqrt(x*x + y*y)" through the evaluator, with x and y as number
// items of 1,000,000 elements each, against the same arithmetic in a plain loop. The ratio
// of the two is what the evaluator's temporaries and table look-ups cost per element.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "eval/EvalNameResolver.h"
#include "eval/ExEval.h"
#include "zellib/number/qorNumber.h"

namespace qor {
namespace {

constexpr int kElements = 1000000;

std::vector<double> Ramp(double start, double step)
{
    std::vector<double> data(kElements);
    for (int i = 0; i < kElements; ++i)
        data[static_cast<std::size_t>(i)] = start + step * i;
    return data;
}

// Knows only number items; x and y are built once.
class CVectorResolver final : public CEvalNameResolver {
public:
    CVectorResolver()
    {
        m_x = Ramp(0.5, 0.001);
        m_y = Ramp(-3.0, 0.002);
        m_numbers[L"x"].SetVector(m_x.data(), kElements);
        m_numbers[L"y"].SetVector(m_y.data(), kElements);
    }

    bool FindTable(std::wstring_view, qorNumber&, EvalSource&) override { return false; }
    bool FindNumberItem(std::wstring_view name, qorNumber& value) override
    {
        auto it = m_numbers.find(std::wstring(name));
        if (it == m_numbers.end())
            return false;
        value = it->second;
        return true;
    }
    bool ReadPort(std::wstring_view, qorNumber&) override { return false; }
    int ReplaceTable(EvalSource, const qorNumber&) override { return 1; }

    const std::vector<double>& X() const { return m_x; }
    const std::vector<double>& Y() const { return m_y; }

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::map<std::wstring, qorNumber> m_numbers;
};

CVectorResolver& Resolver()
{
    static CVectorResolver resolver;
    return resolver;
}

void BM_EvalHypotMillion(benchmark::State& state)
{
    CVectorResolver& resolver = Resolver();
    CExEval eval(&resolver);
    for (auto _ : state) {
        eval.SetExpression(L"Sqrt(x*x + y*y)");
        if (!eval.Evaluate()) {
            state.SkipWithError("EVAL failed");
            return;
        }
        const qorNumber* result = eval.GetResult();
        benchmark::DoNotOptimize(result->GetValue(kElements - 1, 0));
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_EvalHypotMillion)->Unit(benchmark::kMillisecond);

void BM_LoopHypotMillion(benchmark::State& state)
{
    const std::vector<double>& x = Resolver().X();
    const std::vector<double>& y = Resolver().Y();
    std::vector<double> out(x.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < x.size(); ++i)
            out[i] = std::sqrt(x[i] * x[i] + y[i] * y[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_LoopHypotMillion)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qor
