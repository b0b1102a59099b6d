#include "eval/BlockDecimator.h"

#include <algorithm>
#include <cmath>

#include "eval/IIRFilter.h"
#include "zellib/base/TargetClones.h"

namespace qor {

namespace {

constexpr int kMaxOrder = 16;

// One block: next = carry * state + feed^T * x, the state being the last na outputs, newest
// first.
int RunBlocks(const double* carry, const double* feed, const double* x, double* dst, int count, int factor,
    int span, int na)
{
    double state[kMaxOrder] = {};
    for (int m = 0; m < count; ++m, x += factor) {
        double next[kMaxOrder];
        for (int i = 0; i < na; ++i) {
            double sum = 0;
            for (int c = 0; c < na; ++c)
                sum += carry[i * na + c] * state[c];
            next[i] = sum;
        }
        for (int p = 0; p < span; ++p) {
            const double v = x[p];
            const double* f = feed + p * na;
            for (int i = 0; i < na; ++i)
                next[i] += f[i] * v;
        }
        for (int i = 0; i < na; ++i)
            state[i] = next[i];
        dst[m] = state[0];
    }
    return count;
}

// Four doubles side by side: one AVX register in the clone built for processors that have
// them, two SSE2 registers otherwise.
using Double4 = double __attribute__((vector_size(32)));

// acc += p[0 ... 3] * factor, by reference so that no vector crosses a call.
__attribute__((always_inline)) inline void MulAdd(Double4& acc, const double* p, double factor)
{
    Double4 v;
    __builtin_memcpy(&v, p, sizeof v);
    acc += v * factor;
}

// The same for the decimators' order 3: the three next outputs as one vector (n0, n1, n2, 0),
// from the input-major table padded to four values per input (feed4) and the carry's columns
// padded alike (carry4). The inputs' share runs as two interleaved sums so that the block's
// additions do not wait on each other.
QOR_TARGET_CLONES("arch=x86-64-v3", "default") int RunBlocks3(const double* carry4,
    const double* feed4, const double* x, double* dst, int count, int factor, int span)
{
    double s0 = 0, s1 = 0, s2 = 0;
    for (int m = 0; m < count; ++m, x += factor) {
        Double4 even = {}, odd = {};
        int p = 0;
        for (; p + 2 <= span; p += 2) {
            MulAdd(even, feed4 + 4 * p, x[p]);
            MulAdd(odd, feed4 + 4 * p + 4, x[p + 1]);
        }
        if (p < span)
            MulAdd(even, feed4 + 4 * p, x[p]);
        Double4 next = even + odd;
        MulAdd(next, carry4, s0);
        MulAdd(next, carry4 + 4, s1);
        MulAdd(next, carry4 + 8, s2);
        s0 = next[0];
        s1 = next[1];
        s2 = next[2];
        dst[m] = s0;
    }
    return count;
}

} // namespace

bool CBlockDecimator::Init(const CIIRFilter& filter, int frameLength)
{
    m_factor = 0;
    const std::vector<double>& a = filter.GetDenominator();
    const std::vector<double>& b = filter.GetNumerator();
    const int na = filter.GetDenominatorOrder();
    const int nb = filter.GetNumeratorOrder();
    const int factor = filter.GetFactor();
    if (factor < 2 || na < 1 || na > kMaxOrder || nb > kMaxOrder || !(a[0] != 0) || !std::isfinite(a[0]))
        return false;
    const int span = factor + nb;
    // The recursion run over one block in long double, from a given state and inputs.
    std::vector<long double> y(static_cast<std::size_t>(na + factor));
    const auto run = [&](int unitState, int unitInput, long double* out) {
        std::fill(y.begin(), y.end(), 0.0L);
        // y[na - 1 - c] holds the output c + 1 steps before the block.
        if (unitState >= 0)
            y[static_cast<std::size_t>(na - 1 - unitState)] = 1;
        for (int s = 0; s < factor; ++s) {
            long double w = 0;
            for (int j = 0; j <= nb && nb > 0; ++j)
                w += b[static_cast<std::size_t>(j)] * static_cast<long double>(s + nb - j == unitInput ? 1 : 0);
            if (nb == 0)
                w = s + nb == unitInput ? 1 : 0;
            for (int k = 1; k <= na; ++k)
                w -= a[static_cast<std::size_t>(k)] * y[static_cast<std::size_t>(na + s - k)];
            y[static_cast<std::size_t>(na + s)] = w / a[0];
        }
        for (int i = 0; i < na; ++i)
            out[i] = y[static_cast<std::size_t>(na + factor - 1 - i)];
    };
    std::vector<long double> column(static_cast<std::size_t>(na));
    m_carry.assign(static_cast<std::size_t>(na * na), 0.0);
    for (int c = 0; c < na; ++c) {
        run(c, -1, column.data());
        for (int i = 0; i < na; ++i)
            m_carry[static_cast<std::size_t>(i * na + c)] = static_cast<double>(column[static_cast<std::size_t>(i)]);
    }
    m_feed.assign(static_cast<std::size_t>(span * na), 0.0);
    for (int p = 0; p < span; ++p) {
        run(-1, p, column.data());
        for (int i = 0; i < na; ++i)
            m_feed[static_cast<std::size_t>(p * na + i)] = static_cast<double>(column[static_cast<std::size_t>(i)]);
    }
    // Order 3 also as columns of four values (the last 0), for all outputs at a time.
    m_feed4.clear();
    m_carry4.clear();
    if (na == 3) {
        for (int p = 0; p < span; ++p)
            m_feed4.insert(m_feed4.end(), { m_feed[3 * p], m_feed[3 * p + 1], m_feed[3 * p + 2], 0.0 });
        for (int c = 0; c < 3; ++c)
            m_carry4.insert(m_carry4.end(), { m_carry[c], m_carry[3 + c], m_carry[6 + c], 0.0 });
    }
    m_padded.assign(static_cast<std::size_t>(std::max(frameLength, 0) + nb), 0.0);
    m_na = na;
    m_nb = nb;
    m_span = span;
    m_factor = factor;
    return true;
}

int CBlockDecimator::Decimate(const double* src, double* dst, int n)
{
    if (!IsUsable() || n < m_factor)
        return 0;
    const int count = n / m_factor;
    if (m_padded.size() < static_cast<std::size_t>(n + m_nb))
        m_padded.resize(static_cast<std::size_t>(n + m_nb));
    std::fill_n(m_padded.begin(), m_nb, 0.0);
    std::copy_n(src, n, m_padded.begin() + m_nb);
    const double* x = m_padded.data();
    // The decimators' order 3 with the state in registers; any other order as given.
    if (m_na == 3)
        return RunBlocks3(m_carry4.data(), m_feed4.data(), x, dst, count, m_factor, m_span);
    return RunBlocks(m_carry.data(), m_feed.data(), x, dst, count, m_factor, m_span, m_na);
}

} // namespace qor
