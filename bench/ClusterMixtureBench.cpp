// Decomposition, clustering and mixture built-ins through EVAL, on the data that
// bench/cluster_mixture_peer.py gives numpy and scipy in the same run (compare per line):
// - SVD_500x200: "SVD"(2, A) (U, s, V and the scores) against numpy.linalg.svd and U * s;
// - HAClustAverage_2000: average linkage of 2,000 points against scipy's linkage;
// - EM8_100k_10it: 10 EM iterations of 8 components on 100,000 points in the plane against
//   the same steps in numpy (the iterations per second are the counter "it/s").
// The data: v(i) = frac(sin(i + 1) * 43758.5453) in [0, 1), the same formula as the peer's.
// On a shared machine run both with OPENBLAS_NUM_THREADS=1: LAPACK threads that compete for
// busy cores make wall times noise.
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

qorNumber Matrix(int rows, int cols, const std::vector<double>& columnMajor)
{
    qorNumber m(rows, cols);
    std::copy(columnMajor.begin(), columnMajor.end(), m.GetColumnData(0));
    return m;
}

class CClusterResolver final : public CEvalNameResolver {
public:
    CClusterResolver()
    {
        m_numbers[L"A"] = Matrix(500, 200, Pseudo(500 * 200, 17));
        // 2,000 points in the plane and their Euclidean distances.
        const std::vector<double> p = Pseudo(4000, 23);
        std::vector<double> d(2000 * 2000);
        for (int i = 0; i < 2000; ++i)
            for (int j = 0; j < 2000; ++j)
                d[static_cast<std::size_t>(j) * 2000 + i]
                    = std::hypot(p[i] - p[j], p[2000 + i] - p[2000 + j]);
        m_numbers[L"D"] = Matrix(2000, 2000, d);
        // 100,000 points: eight blobs, seeded by labels from the first coordinate's octile.
        const std::vector<double> u = Pseudo(200000, 31);
        std::vector<double> x(200000), labels(100000);
        for (int i = 0; i < 100000; ++i) {
            const int blob = i % 8;
            x[i] = blob % 4 + 0.3 * u[i];
            x[100000 + i] = blob / 4 + 0.3 * u[100000 + i];
            labels[i] = std::floor(u[i] * 8);
        }
        m_numbers[L"X"] = Matrix(100000, 2, x);
        m_numbers[L"L"] = Matrix(100000, 1, labels);
    }

    bool FindTable(std::wstring_view name, qorNumber& value, EvalSource& source) override
    {
        if (name != L"Mo" && name != L"Vo" && name != L"Wo")
            return false;
        value.SetFilled(0, 2, 1);
        source = this;
        return true;
    }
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
    std::map<std::wstring, qorNumber> m_numbers;
};

CClusterResolver& Resolver()
{
    static CClusterResolver resolver;
    return resolver;
}

void Run(benchmark::State& state, const wchar_t* expression, double iterationsPerCall)
{
    CExEval eval(&Resolver(), CBuiltinTable::Standard());
    for (auto _ : state) {
        eval.SetExpression(expression);
        if (!eval.Evaluate())
            state.SkipWithError("evaluation failed");
        benchmark::DoNotOptimize(eval.GetResult());
    }
    if (iterationsPerCall > 0)
        state.counters["it/s"] = benchmark::Counter(
            iterationsPerCall * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(Run, SVD_500x200, L"SVD(2, A)", 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, HAClustAverage_2000, L"HAClust(D, 3)", 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, EM8_100k_10it, L"EM(X, Mo, L, Vo, Wo, 1, 0.0001, 10, 0, 0)", 10.0)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qor
