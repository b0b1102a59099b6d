#include "eval/math/RandomBuiltins.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

std::atomic<std::uint32_t> g_randomStates[4];

// The generator runs through all 65536 states before it repeats, so a search that has gone
// that many steps without progress never will make any.
constexpr int kGeneratorPeriod = 65536;

double Uniform(ERandomStream stream)
{
    return (NextRandom(stream) / 65536.0 - 0.5) * 2;
}

// rows x cols of fill(), column-major; rows and cols from the arguments at first, first + 1.
template <class Fill> bool FillMatrix(const SBuiltinCall& call, int first, Fill fill)
{
    const int rows = IntegerOr(call, first, 1);
    const int cols = IntegerOr(call, first + 1, 1);
    qorNumber result;
    if (rows < 1 || cols < 1 || !result.Allocate(rows, cols))
        return false;
    double* e = result.GetColumnData(0);
    const std::size_t n = result.GetElementCount();
    for (std::size_t i = 0; i < n; ++i)
        e[i] = fill();
    call.result = std::move(result);
    return true;
}

} // namespace

std::uint32_t NextRandom(ERandomStream stream)
{
    auto& state = g_randomStates[static_cast<int>(stream)];
    const std::uint32_t next = (25173u * state.load(std::memory_order_relaxed) + 13849u) % 65536u;
    state.store(next, std::memory_order_relaxed);
    return next;
}

void SeedRandom(ERandomStream stream, double seed)
{
    // An infinite seed names no state (its remainder is NaN): like a missing one, it continues
    // the current sequence.
    if (!(seed > 0) || std::isinf(seed))
        return;
    const double start = std::fabs(std::fmod(seed, 2.1778) / 2.1778 * 65536);
    g_randomStates[static_cast<int>(stream)].store(static_cast<std::uint32_t>(start) % 65536u);
}

bool UniformRandom(const SBuiltinCall& call)
{
    SeedRandom(ERandomStream::Rand, ScalarOr(call, 0, 0));
    return FillMatrix(call, 1, [] { return Uniform(ERandomStream::Rand); });
}

bool GaussianRandom(const SBuiltinCall& call)
{
    const double mean = ScalarOr(call, 0, 0);
    double deviation = ScalarOr(call, 1, 1);
    if (!(deviation > 0))
        deviation = 1;
    SeedRandom(ERandomStream::GRand, ScalarOr(call, 2, 0));
    return FillMatrix(call, 3, [mean, deviation] {
        double sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += Uniform(ERandomStream::GRand);
        // Twelve values uniform in [-1, 1) sum to a deviation of 2.
        return mean + deviation * sum / 2;
    });
}

bool SampleIndices(const SBuiltinCall& call)
{
    const int n = IntegerOr(call, 0, 1);
    const int k = IntegerOr(call, 1, 1);
    // The generator reaches at most 65536 different indices: larger populations are
    // refused rather than drawn from for ever.
    if (n <= 1 || k <= 0 || k >= n || n > kGeneratorPeriod)
        return false;
    auto draw = [n] {
        const double u = NextRandom(ERandomStream::Sample);
        return static_cast<int>(2 * u / 65536 * (n - 1) / 2 + 0.5);
    };
    const bool fewer = k <= n / 2;
    std::vector<char> marked(static_cast<std::size_t>(n), fewer ? 0 : 1);
    int changes = fewer ? k : n - k;
    for (int idle = 0; changes > 0;) {
        const int i = draw();
        if (marked[i] != (fewer ? 1 : 0)) {
            marked[i] = fewer ? 1 : 0;
            --changes;
            idle = 0;
        } else if (++idle > kGeneratorPeriod) {
            return false;
        }
    }
    qorNumber result;
    if (!result.Allocate(k, 1))
        return false;
    double* out = result.GetColumnData(0);
    for (int i = 0, j = 0; i < n; ++i)
        if (marked[i])
            out[j++] = i;
    call.result = std::move(result);
    return true;
}

bool ShuffleRows(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (x.GetRows() <= 1)
        return false;
    const int rows = x.GetRows();
    int pairs = IntegerOr(call, 1, 0);
    if (pairs < 1)
        pairs = rows / 2;
    const bool distinct = ScalarOr(call, 2, 0) != 0;
    SeedRandom(ERandomStream::Shuffle, ScalarOr(call, 3, 0));
    // Distinct exchanges use two fresh rows each, of the rows the generator can reach.
    if (distinct && pairs > std::min(rows, kGeneratorPeriod) / 2)
        return false;
    qorNumber result(x);
    std::vector<char> used(distinct ? static_cast<std::size_t>(rows) : 0, 0);
    for (int done = 0, idle = 0; done < pairs;) {
        const double m = NextRandom(ERandomStream::Shuffle);
        const double o = NextRandom(ERandomStream::Shuffle);
        const int t = static_cast<int>(m * rows / 65536);
        const int u = static_cast<int>(o * rows / 65536);
        if (t == u || (distinct && (used[t] || used[u]))) {
            // Two draws an attempt: half the period brings the generator back.
            if (++idle > kGeneratorPeriod / 2)
                return false;
            continue;
        }
        idle = 0;
        if (distinct)
            used[t] = used[u] = 1;
        for (int c = 0; c < x.GetCols(); ++c)
            std::swap(*result.GetElementPtr(t, c), *result.GetElementPtr(u, c));
        ++done;
    }
    call.result = std::move(result);
    return true;
}

} // namespace qor
