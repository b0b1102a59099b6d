// EVAL over long vectors, with x and y number items of 1,000,000 elements each, against the
// same arithmetic in a plain loop:
// - "Sqrt(x?*x + y?*y)", element by element (the "?" selects the element-wise product);
// - "Sqrt(x*x + y*y)", where the product of two column vectors is their dot product, so the
//   result is one number.
// The ratio of each pair is what the evaluator's temporaries and look-ups cost per element.
// Two short expressions show the cost per evaluation where there is little to compute.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/number/qorNumber.h"
#include "eval/core/EvalNameResolver.h"
#include "eval/core/ExEval.h"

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
        m_numbers[L"s"].SetFilled(3, 1, 1);
        m_numbers[L"v"].SetVector(m_x.data(), 8);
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

// Evaluates expression, whose result has rows rows, and counts items elements per evaluation.
void RunEval(benchmark::State& state, const wchar_t* expression, int rows, std::int64_t items)
{
    CVectorResolver& resolver = Resolver();
    CExEval eval(&resolver);
    for (auto _ : state) {
        eval.SetExpression(expression);
        if (!eval.Evaluate() || eval.GetResult()->GetRows() != rows) {
            state.SkipWithError("EVAL failed");
            return;
        }
        benchmark::DoNotOptimize(eval.GetResult()->GetValue(rows - 1, 0));
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_EvalHypotMillion(benchmark::State& state)
{
    RunEval(state, L"Sqrt(x?*x + y?*y)", kElements, kElements);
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

void BM_EvalNormMillion(benchmark::State& state)
{
    RunEval(state, L"Sqrt(x*x + y*y)", 1, kElements);
}
BENCHMARK(BM_EvalNormMillion)->Unit(benchmark::kMillisecond);

void BM_LoopNormMillion(benchmark::State& state)
{
    const std::vector<double>& x = Resolver().X();
    const std::vector<double>& y = Resolver().Y();
    for (auto _ : state) {
        double xx = 0;
        double yy = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            xx += x[i] * x[i];
            yy += y[i] * y[i];
        }
        benchmark::DoNotOptimize(std::sqrt(xx + yy));
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_LoopNormMillion)->Unit(benchmark::kMillisecond);

void BM_EvalScalarExpression(benchmark::State& state)
{
    RunEval(state, L"s * 2 + Sqrt(16) - (s > 1 ? 1 : 0)", 1, 1);
}
BENCHMARK(BM_EvalScalarExpression);

void BM_EvalShortVector(benchmark::State& state)
{
    RunEval(state, L"Sqrt(v ?* v + 1) - v", 8, 8);
}
BENCHMARK(BM_EvalShortVector);

} // namespace
} // namespace qor
