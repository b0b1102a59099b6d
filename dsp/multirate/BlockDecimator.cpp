#include "dsp/multirate/BlockDecimator.h"

#include <algorithm>
#include <cmath>

#include "base/number/TargetClones.h"
#include "dsp/filters/IIRFilter.h"

namespace qor {

namespace {

constexpr int kMaxOrder = 16;
// Stretches of blocks run side by side for order 3.
constexpr int kChains = CBlockDecimator::kChains;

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
QOR_TARGET_CLONES("arch=x86-64-v3", "default")
int RunBlocks3(
    const double* carry4, const double* feed4, const double* x, double* dst, int count, int factor, int span)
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

// The decimators' order 3 over kChains stretches of blocks at once: stretch c covers blocks
// c * len ... (c + 1) * len - 1 and starts from a cleared state, so that the four recursions
// do not wait on each other; the outputs each would have had from the true state before it
// are added afterwards (DecimateInStretches). Lanes: the transposed direct form's three state
// values after a block and its last output; feed4 holds the lanes from each of the factor
// inputs of a block, carry4 those from each state value before it. Each input's column is
// loaded once for all four. out: kChains * len outputs, stretch after stretch; finals: the
// lanes after each stretch, four values per stretch.
QOR_TARGET_CLONES("arch=x86-64-v3", "default")
void RunChains3(const double* carry4, const double* feed4, const double* x, double* out, double* finals,
    int len, int factor)
{
    static_assert(kChains == 4, "the stretches are written out one by one");
    Double4 col0, col1, col2;
    __builtin_memcpy(&col0, carry4, sizeof col0);
    __builtin_memcpy(&col1, carry4 + 4, sizeof col1);
    __builtin_memcpy(&col2, carry4 + 8, sizeof col2);
    Double4 s0 = {}, s1 = {}, s2 = {}, s3 = {};
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(len) * factor;
    const double* x0 = x;
    const double* x1 = x + stride;
    const double* x2 = x + 2 * stride;
    const double* x3 = x + 3 * stride;
    for (int m = 0; m < len; ++m) {
        Double4 n0 = {}, n1 = {}, n2 = {}, n3 = {};
        for (int p = 0; p < factor; ++p) {
            Double4 f;
            __builtin_memcpy(&f, feed4 + 4 * p, sizeof f);
            n0 += f * x0[p];
            n1 += f * x1[p];
            n2 += f * x2[p];
            n3 += f * x3[p];
        }
        // The state's share after the inputs': only it waits on the previous block.
        s0 = n0 + col0 * s0[0] + col1 * s0[1] + col2 * s0[2];
        s1 = n1 + col0 * s1[0] + col1 * s1[1] + col2 * s1[2];
        s2 = n2 + col0 * s2[0] + col1 * s2[1] + col2 * s2[2];
        s3 = n3 + col0 * s3[0] + col1 * s3[1] + col2 * s3[2];
        out[m] = s0[3];
        out[len + m] = s1[3];
        out[2 * len + m] = s2[3];
        out[3 * len + m] = s3[3];
        x0 += factor;
        x1 += factor;
        x2 += factor;
        x3 += factor;
    }
    __builtin_memcpy(finals, &s0, sizeof s0);
    __builtin_memcpy(finals + 4, &s1, sizeof s1);
    __builtin_memcpy(finals + 8, &s2, sizeof s2);
    __builtin_memcpy(finals + 12, &s3, sizeof s3);
}

// The outputs of the frame from those of the stretches (partial: kChains * len, from cleared
// states) and the lanes after each (finals): the first stretch's as they are, every later
// one's with the free response of the true state before it added, output j gaining
// reach[j] s0 + reach[len + j] s1 + reach[2 len + j] s2; the true state after a stretch is
// its final lanes plus power (carry^len, 3 x 3) times the state before it.
QOR_TARGET_CLONES("arch=x86-64-v3", "default")
void JoinStretches(const double* partial, const double* finals, const double* reach, const double* power,
    int len, int count, double* dst)
{
    const double* r0 = reach;
    const double* r1 = reach + len;
    const double* r2 = reach + 2 * len;
    const int first = std::min(len, count);
    for (int j = 0; j < first; ++j)
        dst[j] = partial[j];
    double s0 = finals[0], s1 = finals[1], s2 = finals[2];
    for (int c = 1; c < kChains && c * len < count; ++c) {
        const double* y = partial + c * len;
        double* out = dst + c * len;
        const int n = std::min(len, count - c * len);
        int j = 0;
        for (; j + 4 <= n; j += 4) {
            Double4 v, a, b, d;
            __builtin_memcpy(&v, y + j, sizeof v);
            __builtin_memcpy(&a, r0 + j, sizeof a);
            __builtin_memcpy(&b, r1 + j, sizeof b);
            __builtin_memcpy(&d, r2 + j, sizeof d);
            v += a * s0 + b * s1 + d * s2;
            __builtin_memcpy(out + j, &v, sizeof v);
        }
        for (; j < n; ++j)
            out[j] = y[j] + (r0[j] * s0 + r1[j] * s1 + r2[j] * s2);
        const double* f = finals + 4 * c;
        const double t0 = f[0] + (power[0] * s0 + power[1] * s1 + power[2] * s2);
        const double t1 = f[1] + (power[3] * s0 + power[4] * s1 + power[5] * s2);
        const double t2 = f[2] + (power[6] * s0 + power[7] * s1 + power[8] * s2);
        s0 = t0;
        s1 = t1;
        s2 = t2;
    }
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
                w += b[static_cast<std::size_t>(j)]
                    * static_cast<long double>(s + nb - j == unitInput ? 1 : 0);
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
            m_carry[static_cast<std::size_t>(i * na + c)]
                = static_cast<double>(column[static_cast<std::size_t>(i)]);
    }
    m_feed.assign(static_cast<std::size_t>(span * na), 0.0);
    for (int p = 0; p < span; ++p) {
        run(-1, p, column.data());
        for (int i = 0; i < na; ++i)
            m_feed[static_cast<std::size_t>(p * na + i)]
                = static_cast<double>(column[static_cast<std::size_t>(i)]);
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
    InitStretches(filter, frameLength);
    m_padded.assign(
        static_cast<std::size_t>(std::max(std::max(frameLength, 0) + nb, kChains * m_chainLength * factor)),
        0.0);
    m_na = na;
    m_nb = nb;
    m_span = span;
    m_factor = factor;
    return true;
}

void CBlockDecimator::InitStretches(const CIIRFilter& filter, int frameLength)
{
    m_chainLength = 0;
    const int factor = filter.GetFactor();
    const int count = std::max(frameLength, 0) / factor;
    if (filter.GetDenominatorOrder() != 3 || filter.GetNumeratorOrder() > 3 || count < kChains * kMinChain)
        return;
    // The transposed direct form of the filter, normalised by a[0]: per input x,
    // y = B0 x + s0, s0 = B1 x + s1 - A1 y, s1 = B2 x + s2 - A2 y, s2 = B3 x - A3 y. Its state
    // holds what past inputs and outputs owe the coming outputs, so a block needs its own
    // inputs only. Lanes: the three state values after the block and its last output.
    long double A[4] = {}, B[4] = {};
    const long double a0 = filter.GetDenominator()[0];
    for (int i = 1; i <= 3; ++i)
        A[i] = filter.GetDenominator()[static_cast<std::size_t>(i)] / a0;
    for (int j = 0; j <= filter.GetNumeratorOrder(); ++j)
        B[j] = filter.GetNumerator()[static_cast<std::size_t>(j)] / a0;
    const auto run = [&](int unitState, int unitInput, long double* lanes) {
        long double state[3] = {};
        if (unitState >= 0)
            state[unitState] = 1;
        long double y = 0;
        for (int t = 0; t < factor; ++t) {
            const long double x = t == unitInput ? 1 : 0;
            y = B[0] * x + state[0];
            state[0] = B[1] * x + state[1] - A[1] * y;
            state[1] = B[2] * x + state[2] - A[2] * y;
            state[2] = B[3] * x - A[3] * y;
        }
        lanes[0] = state[0];
        lanes[1] = state[1];
        lanes[2] = state[2];
        lanes[3] = y;
    };
    long double carry[3][4]; // carry[c]: the lanes from a unit state value c
    for (int c = 0; c < 3; ++c)
        run(c, -1, carry[c]);
    m_chainFeed.assign(static_cast<std::size_t>(4 * factor), 0.0);
    for (int p = 0; p < factor; ++p) {
        long double lanes[4];
        run(-1, p, lanes);
        for (int i = 0; i < 4; ++i)
            m_chainFeed[static_cast<std::size_t>(4 * p + i)] = static_cast<double>(lanes[i]);
    }
    m_chainCarry.assign(12, 0.0);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 4; ++i)
            m_chainCarry[static_cast<std::size_t>(4 * c + i)] = static_cast<double>(carry[c][i]);
    // What the state before a stretch adds: to the output of its block j, (output row of the
    // carry) carry^j; to the state after it, carry^len (state rows only).
    const int len = (count + kChains - 1) / kChains;
    long double power[3][3]; // power[r][c] = (carry^j)[r][c], state rows and columns
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            power[r][c] = r == c ? 1 : 0;
    m_reach.assign(static_cast<std::size_t>(3 * len), 0.0);
    for (int j = 0; j <= len; ++j) {
        if (j > 0) {
            long double next[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    long double sum = 0;
                    for (int k = 0; k < 3; ++k)
                        sum += carry[k][r] * power[k][c];
                    next[r][c] = sum;
                }
            std::copy(&next[0][0], &next[0][0] + 9, &power[0][0]);
        }
        if (j == len)
            break;
        for (int c = 0; c < 3; ++c) {
            long double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += carry[k][3] * power[k][c];
            m_reach[static_cast<std::size_t>(c * len + j)] = static_cast<double>(sum);
        }
    }
    m_stretchCarry.assign(9, 0.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_stretchCarry[static_cast<std::size_t>(3 * r + c)] = static_cast<double>(power[r][c]);
    m_chainOut.assign(static_cast<std::size_t>(kChains * len), 0.0);
    m_chainLength = len;
}

int CBlockDecimator::Decimate(const double* src, double* dst, int n)
{
    if (!IsUsable() || n < m_factor)
        return 0;
    const int count = n / m_factor;
    if (m_chainLength > 0 && count <= kChains * m_chainLength) {
        // The stretches read the frame where it is when they cover its blocks exactly; else a
        // copy followed by zeros takes the last stretch's reads past the frame.
        if (count == kChains * m_chainLength)
            return DecimateInStretches(src, dst, count);
        if (m_padded.size() < static_cast<std::size_t>(kChains * m_chainLength * m_factor))
            m_padded.resize(static_cast<std::size_t>(kChains * m_chainLength * m_factor));
        std::copy_n(src, count * m_factor, m_padded.begin());
        std::fill(m_padded.begin() + count * m_factor, m_padded.end(), 0.0);
        return DecimateInStretches(m_padded.data(), dst, count);
    }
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

int CBlockDecimator::DecimateInStretches(const double* x, double* dst, int count)
{
    const int len = m_chainLength;
    double finals[4 * kChains];
    // The last stretch may run past the frame's blocks into the padding; the outputs it makes
    // there come after the frame's and are not delivered.
    RunChains3(m_chainCarry.data(), m_chainFeed.data(), x, m_chainOut.data(), finals, len, m_factor);
    JoinStretches(m_chainOut.data(), finals, m_reach.data(), m_stretchCarry.data(), len, count, dst);
    return count;
}

} // namespace qor
