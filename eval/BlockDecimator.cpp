#include "eval/BlockDecimator.h"

#include <algorithm>
#include <cmath>

#include "eval/IIRFilter.h"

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

// The same for the decimators' order 3, written out: the state and the sums stay in registers,
// and the inputs' share runs as two interleaved sums per output so that the block's additions
// do not wait on each other.
int RunBlocks3(const double* carry, const double* feed, const double* x, double* dst, int count, int factor,
    int span, int)
{
    const double c00 = carry[0], c01 = carry[1], c02 = carry[2];
    const double c10 = carry[3], c11 = carry[4], c12 = carry[5];
    const double c20 = carry[6], c21 = carry[7], c22 = carry[8];
    double s0 = 0, s1 = 0, s2 = 0;
    for (int m = 0; m < count; ++m, x += factor) {
        double a0 = 0, a1 = 0, a2 = 0, b0 = 0, b1 = 0, b2 = 0;
        int p = 0;
        for (; p + 2 <= span; p += 2) {
            const double u = x[p], v = x[p + 1];
            const double* f = feed + 3 * p;
            a0 += f[0] * u;
            a1 += f[1] * u;
            a2 += f[2] * u;
            b0 += f[3] * v;
            b1 += f[4] * v;
            b2 += f[5] * v;
        }
        if (p < span) {
            const double u = x[p];
            const double* f = feed + 3 * p;
            a0 += f[0] * u;
            a1 += f[1] * u;
            a2 += f[2] * u;
        }
        const double n0 = c00 * s0 + c01 * s1 + c02 * s2 + (a0 + b0);
        const double n1 = c10 * s0 + c11 * s1 + c12 * s2 + (a1 + b1);
        const double n2 = c20 * s0 + c21 * s1 + c22 * s2 + (a2 + b2);
        s0 = n0;
        s1 = n1;
        s2 = n2;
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
    const auto run = m_na == 3 ? &RunBlocks3 : &RunBlocks;
    return run(m_carry.data(), m_feed.data(), x, dst, count, m_factor, m_span, m_na);
}

} // namespace qor
