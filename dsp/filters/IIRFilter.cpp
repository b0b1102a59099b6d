/*
 * Takes or designs recursive filter coefficients and applies them to samples, singly through Step
 * or in blocks through FilterDoubles and FilterFloats. Both routes keep the same histories and
 * input count, so they can be mixed on one signal without losing the decimation phase. A block
 * goes to a kernel chosen by the two orders, which works on local copies and hands the histories
 * back; orders above 16 fall back to Step. Setting coefficients puts the decimation factor back to
 * 1, so the factor has to follow them.
 */
#include "dsp/filters/IIRFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/number/qorNumber.h"
#include "dsp/filters/IirDesign.h"

namespace qor {

void CIIRFilter::Reset(bool free)
{
    if (free) {
        m_a.clear();
        m_b.clear();
        m_y.clear();
        m_x.clear();
        m_na = m_nb = 0;
        m_factor = 1;
    } else {
        std::fill(m_y.begin(), m_y.end(), 0.0);
        std::fill(m_x.begin(), m_x.end(), 0.0);
    }
    m_inputs = m_outputs = 0;
}

bool CIIRFilter::SetCoefficients(int na, const double* a, int nb, const double* b)
{
    Reset(true);
    if ((na < 1 || !a) && (nb < 1 || !b))
        return false;
    if (na > 0 && a) {
        m_na = na;
        m_a.assign(a, a + na + 1);
        m_y.assign(na + 1, 0.0);
    }
    if (nb > 0 && b) {
        m_nb = nb;
        m_b.assign(b, b + nb + 1);
        m_x.assign(nb + 1, 0.0);
    }
    Reset(false);
    return true;
}

bool CIIRFilter::Design(
    double low, double high, int order, double ripple, double attenuation, bool bandStop, int iirClass)
{
    Reset(true);
    // NaN means an open end: a NaN low becomes 0 and a NaN high becomes 0.5.
    low = std::isnan(low) ? 0 : std::max(low, 0.0);
    high = std::isnan(high) ? 0.5 : std::min(high, 0.5);
    if (low >= high)
        return false;
    int type = IIR_HIGHPASS;
    double edge1 = low, edge2 = 0;
    if (low == 0) {
        type = IIR_LOWPASS;
        edge1 = high;
    } else if (high < 0.5) {
        type = bandStop ? IIR_BANDSTOP : IIR_BANDPASS;
        // The upper edge goes first: low 0.1 and high 0.2 give edge1 = 0.2 and edge2 = 0.1.
        edge1 = high;
        edge2 = low;
    }
    SIirDesign d;
    // The attenuation changes sign on the way: 40 dB is passed as -40, and a stop-band edge given
    // as -0.3 is passed as 0.3.
    if (DesignIirFilter(iirClass, type, order, ripple, -attenuation, 1.0, edge1, edge2, d) != IIR_OK)
        return false;
    return SetCoefficients(d.order, d.a.data(), d.order, d.b.data());
}

bool CIIRFilter::DesignDecimator(int factor, int order, double ripple, double attenuation, int iirClass)
{
    Reset(true);
    if (factor < 2 || factor > 50)
        return false;
    if (!Design(0, 0.5 / factor, order, ripple, attenuation, false, iirClass))
        return false;
    // Set last, because Design goes through Reset(true), which would put the factor back to 1.
    m_factor = factor;
    return true;
}

// The weighted sum of the inputs feeds the recursion over earlier outputs; a side of order 0 is
// skipped, which acts as a coefficient of 1. With b = {1, 1}, a = {1, -0.5} and inputs 1, 0, 0 the
// outputs are 1, 1.5, 0.75. x is replaced even when the answer is false, since the recursion must
// run for every input.
bool CIIRFilter::Step(double& x)
{
    double w = x;
    if (m_nb > 0) {
        m_x[0] = x;
        w = 0;
        for (int j = 0; j <= m_nb; ++j)
            w += m_b[j] * m_x[j];
        // Moves from the oldest end so that no value is overwritten before it is copied.
        // Afterwards index 1 holds the current input, where the next call expects the previous
        // one.
        for (int j = m_nb - 1; j >= 0; --j)
            m_x[j + 1] = m_x[j];
    }
    double y = w;
    if (m_na > 0) {
        for (int i = 1; i <= m_na; ++i)
            w -= m_a[i] * m_y[i];
        y = w / m_a[0];
        m_y[0] = y;
        for (int i = m_na - 1; i >= 0; --i)
            m_y[i + 1] = m_y[i];
    }
    x = y;
    ++m_inputs;
    if (m_factor > 1 && m_inputs % m_factor != 0)
        return false;
    ++m_outputs;
    return true;
}

namespace {

// The loop of CIIRFilter::Step over a block, on local copies of the histories (index 0 the
// newest) and coefficients. Every sum keeps the order of Step, so the outputs are the same
// to the bit; a[0] of exactly 1 skips the division, which would not change w. NB and NA fixed
// at compile time let the histories live in registers; 0 stands for the orders given at run
// time.
template <int NB, int NA, typename T>
int RunIir(const double* a, const double* b, double* xs, double* ys, int nb, int na, int factor, int& phase,
    const T* src, T* dst, int n)
{
    if constexpr (NB > 0)
        nb = NB;
    if constexpr (NA > 0)
        na = NA;
    // Local copies that no store to dst can alias (of the exact size when the orders are
    // fixed, so that they can live in registers).
    constexpr int kMax = 16;
    double la[NA > 0 ? NA + 1 : kMax + 1], lb[NB > 0 ? NB + 1 : kMax + 1];
    double lx[NB > 0 ? NB + 1 : kMax + 1], ly[NA > 0 ? NA + 1 : kMax + 1];
    int step = phase;
    // With an order of 0 the caller has left that side's arrays unset, so nothing of them may be
    // read.
    for (int j = 0; j <= nb && nb > 0; ++j) {
        lb[j] = b[j];
        lx[j] = xs[j];
    }
    for (int k = 0; k <= na && na > 0; ++k) {
        la[k] = a[k];
        ly[k] = ys[k];
    }
    const double a0 = na > 0 ? la[0] : 1.0;
    const bool unitA0 = a0 == 1.0;
    int out = 0;
    for (int i = 0; i < n; ++i) {
        double w = src[i];
        if (nb > 0) {
            lx[0] = w;
            w = 0;
            for (int j = 0; j <= nb; ++j)
                w += lb[j] * lx[j];
            for (int j = nb - 1; j >= 0; --j)
                lx[j + 1] = lx[j];
        }
        double y = w;
        if (na > 0) {
            for (int k = 1; k <= na; ++k)
                w -= la[k] * ly[k];
            y = unitA0 ? w : w / a0;
            ly[0] = y;
            for (int k = na - 1; k >= 0; --k)
                ly[k + 1] = ly[k];
        }
        if (factor > 1) {
            if (++step < factor)
                continue;
            step = 0;
        }
        // out never runs ahead of i and src[i] has already been read, so dst may be src.
        dst[out++] = static_cast<T>(y);
    }
    phase = step;
    for (int j = 0; j <= nb && nb > 0; ++j)
        xs[j] = lx[j];
    for (int k = 0; k <= na && na > 0; ++k)
        ys[k] = ly[k];
    return out;
}

// Orders 3 and 3 (the decimators' design) written out: the histories stay in registers, off
// the stack, so the recursion's chain holds arithmetic only. Same sums in the same order.
template <typename T>
int RunIir33(const double* a, const double* b, double* xs, double* ys, int, int, int factor, int& phase,
    const T* src, T* dst, int n)
{
    const double b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3];
    const double a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    const bool unitA0 = a0 == 1.0;
    double x1 = xs[1], x2 = xs[2], x3 = xs[3];
    double y1 = ys[1], y2 = ys[2], y3 = ys[3];
    double x0 = xs[0], y0 = ys[0];
    int step = phase;
    int out = 0;
    for (int i = 0; i < n; ++i) {
        x0 = src[i];
        // Starting from 0 as Step does matters for identical bits: a first product of -0 becomes
        // +0.
        double w = 0;
        w += b0 * x0;
        w += b1 * x1;
        w += b2 * x2;
        w += b3 * x3;
        x3 = x2;
        x2 = x1;
        x1 = x0;
        w -= a1 * y1;
        w -= a2 * y2;
        w -= a3 * y3;
        y0 = unitA0 ? w : w / a0;
        y3 = y2;
        y2 = y1;
        y1 = y0;
        if (factor > 1) {
            if (++step < factor)
                continue;
            step = 0;
        }
        dst[out++] = static_cast<T>(y0);
    }
    phase = step;
    xs[0] = x0;
    xs[1] = x1;
    xs[2] = x2;
    xs[3] = x3;
    ys[0] = y0;
    ys[1] = y1;
    ys[2] = y2;
    ys[3] = y3;
    return out;
}

constexpr int kMaxFixedOrder = 8;

template <typename T>
using IirKernel
    = int (*)(const double*, const double*, double*, double*, int, int, int, int&, const T*, T*, int);

// Kernels of equal fixed orders 1 to kMaxFixedOrder (index 0: run-time orders).
template <typename T, int... N> constexpr auto MakeKernels(std::integer_sequence<int, N...>)
{
    // Entry N serves orders N and N; entry 3 then gives way to the written-out version.
    std::array<IirKernel<T>, sizeof...(N)> kernels { &RunIir<N, N, T>... };
    kernels[3] = &RunIir33<T>;
    return kernels;
}

template <typename T>
constexpr auto kKernels = MakeKernels<T>(std::make_integer_sequence<int, kMaxFixedOrder + 1> {});

} // namespace

template <typename T> int CIIRFilter::FilterBlock(const T* src, T* dst, int n)
{
    constexpr int kMaxOrder = 16;
    const int na = m_na;
    const int nb = m_nb;
    int out = 0;
    // The run-time kernel's local arrays hold 17 values, so kMaxOrder must not exceed kMax in
    // RunIir. Step keeps the input and output counts itself, hence the early return.
    if (na > kMaxOrder || nb > kMaxOrder) {
        for (int i = 0; i < n; ++i) {
            double x = src[i];
            if (Step(x))
                dst[out++] = static_cast<T>(x);
        }
        return out;
    }
    double a[kMaxOrder + 1], b[kMaxOrder + 1], xs[kMaxOrder + 1], ys[kMaxOrder + 1];
    std::copy_n(m_a.data(), na > 0 ? na + 1 : 0, a);
    std::copy_n(m_b.data(), nb > 0 ? nb + 1 : 0, b);
    std::copy_n(m_x.data(), nb > 0 ? nb + 1 : 0, xs);
    std::copy_n(m_y.data(), na > 0 ? na + 1 : 0, ys);
    // After 6 inputs with a factor of 4 the phase is 2, so the second input of this block yields
    // the next output.
    int phase = m_factor > 1 ? m_inputs % m_factor : 0;
    // Unequal orders, and equal ones from 9 to 16, use entry 0.
    const int fixed = na == nb && na <= kMaxFixedOrder ? na : 0;
    out = kKernels<T>[static_cast<std::size_t>(fixed)](a, b, xs, ys, nb, na, m_factor, phase, src, dst, n);
    std::copy_n(xs, nb > 0 ? nb + 1 : 0, m_x.data());
    std::copy_n(ys, na > 0 ? na + 1 : 0, m_y.data());
    m_inputs += n;
    m_outputs += out;
    return out;
}

// The result is a running total, not this call's share. With a factor of 4, two calls of 6 inputs
// from a fresh start return 1 and 3; the second wrote 2 values, beginning at its own dst.
int CIIRFilter::FilterDoubles(const double* src, double* dst, int n, bool reset)
{
    if (reset)
        Reset(false);
    FilterBlock(src, dst, n);
    return m_outputs;
}

int CIIRFilter::FilterFloats(const float* src, float* dst, int n, bool reset)
{
    if (reset)
        Reset(false);
    FilterBlock(src, dst, n);
    return m_outputs;
}

void CIIRFilter::GetCoefficients(qorNumber& out) const
{
    if (m_na == 0 && m_nb == 0)
        return;
    const int rows = std::max(m_na, m_nb) + 1;
    if (!out.Allocate(rows, 2))
        return;
    // Orders na = 2 and nb = 4 give 5 rows, with zeros in rows 3 and 4 of column 0. A side of
    // order 0 is zero throughout, row 0 included.
    for (int i = 0; i < rows; ++i) {
        *out.GetElementPtr(i, 0) = i <= m_na && m_na > 0 ? m_a[i] : 0;
        *out.GetElementPtr(i, 1) = i <= m_nb && m_nb > 0 ? m_b[i] : 0;
    }
}

} // namespace qor
