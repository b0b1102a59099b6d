// The heavier numeric built-ins through EVAL, on the data bench/numeric_peer.py gives numpy
// and scipy in the same run (run both, compare per line):
// - Median and Sort of 1e6 values;
// - RLEQS of a 500 x 500 system with one right-hand side;
// - Interp: a natural cubic spline through 1000 points evaluated at 1e6 points;
// - Hist of 1e7 values into 100 equal bins.
// The data: v(i) = frac(sin(i + 1) * 43758.5453) in [0, 1), the same formula as the peer's.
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

std::vector<double> Pseudo(std::size_t n, std::size_t offset = 0)
{
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double s = std::sin(static_cast<double>(i + offset + 1)) * 43758.5453;
        v[i] = s - std::floor(s);
    }
    return v;
}

class CNumericResolver final : public CEvalNameResolver {
public:
    CNumericResolver()
    {
        Set(L"x", Pseudo(1000000));
        Set(L"h", Pseudo(10000000));
        // A diagonally dominant 500 x 500 system.
        std::vector<double> a = Pseudo(500 * 500, 7);
        for (int i = 0; i < 500; ++i)
            a[static_cast<std::size_t>(i) * 500 + i] += 500;
        m_numbers[L"A"].Allocate(500, 500);
        std::copy(a.begin(), a.end(), m_numbers[L"A"].GetColumnData(0));
        Set(L"b", Pseudo(500, 3));
        std::vector<double> knots(1000);
        for (int i = 0; i < 1000; ++i)
            knots[static_cast<std::size_t>(i)] = i;
        Set(L"kx", knots);
        Set(L"ky", Pseudo(1000, 11));
        std::vector<double> at = Pseudo(1000000, 13);
        for (double& e : at)
            e *= 999;
        Set(L"xi", at);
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
    int ReplaceTable(EvalSource, const qorNumber&) override { return 0; }

private:
    void Set(const wchar_t* name, const std::vector<double>& v)
    {
        m_numbers[name].SetVector(v.data(), static_cast<int>(v.size()));
    }
    std::map<std::wstring, qorNumber> m_numbers;
};

CNumericResolver& Resolver()
{
    static CNumericResolver resolver;
    return resolver;
}

void Run(benchmark::State& state, const wchar_t* expression)
{
    CExEval eval(&Resolver(), CBuiltinTable::Standard());
    for (auto _ : state) {
        eval.SetExpression(expression);
        if (!eval.Evaluate())
            state.SkipWithError("evaluation failed");
        benchmark::DoNotOptimize(eval.GetResult());
    }
}

BENCHMARK_CAPTURE(Run, Median_1e6, L"Median(x)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, Sort_1e6, L"Sort(0, x)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, RLEQS_500, L"RLEQS(A, b)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, InterpSpline_1e6, L"Interp(kx, ky, xi)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, Hist_1e7, L"Hist(h, 0, 1, 100)")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qor
