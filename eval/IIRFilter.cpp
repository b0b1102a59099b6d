/*
 * Runs a recursive digital filter one sample at a time and can thin out its outputs to lower the
 * sample rate. Coefficients are given directly or designed from band edges; both ways end in
 * SetCoefficients, which also sizes the history of past inputs and outputs. The block methods pass
 * their samples through Step, which advances that history and the counters, so a long signal may
 * come in consecutive blocks if no reset falls between them.
 */
#include "eval/IIRFilter.h"

#include <algorithm>
#include <cmath>

#include "eval/IirDesign.h"
#include "zellib/number/qorNumber.h"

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

// a and b hold na + 1 and nb + 1 values. One set may be absent, not both; a refused call leaves
// the filter empty, and Step then passes samples unchanged.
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
    low = std::isnan(low) ? 0 : std::max(low, 0.0);
    high = std::isnan(high) ? 0.5 : std::min(high, 0.5);
    if (low >= high)
        return false;
    // An edge at its limit is no edge: 0 to 0.2 gives a low-pass at 0.2, 0.2 to 0.5 a high-pass at
    // 0.2. Only a range such as 0.1 to 0.3 is a band, and only there does bandStop count.
    int type = IIR_HIGHPASS;
    double edge1 = low, edge2 = 0;
    if (low == 0) {
        type = IIR_LOWPASS;
        edge1 = high;
    } else if (high < 0.5) {
        type = bandStop ? IIR_BANDSTOP : IIR_BANDPASS;
        edge1 = high;
        edge2 = low;
    }
    SIirDesign d;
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
    // Set last, because Design resets the factor to 1. For factor 4 the low-pass edge is 0.125,
    // half the reduced rate.
    m_factor = factor;
    return true;
}

bool CIIRFilter::Step(double& x)
{
    double w = x;
    if (m_nb > 0) {
        m_x[0] = x;
        w = 0;
        for (int j = 0; j <= m_nb; ++j)
            w += m_b[j] * m_x[j];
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
    // Dropped outputs are still computed, as later ones depend on them. With factor 4, inputs 4,
    // 8, 12 and so on since the reset yield one.
    if (m_factor > 1 && m_inputs % m_factor != 0)
        return false;
    ++m_outputs;
    return true;
}

namespace {

// src and dst may be the same buffer: out never passes i, and a sample is read before its place is
// written.
template <typename T> int FilterThrough(CIIRFilter& filter, const T* src, T* dst, int n)
{
    int out = 0;
    for (int i = 0; i < n; ++i) {
        double x = src[i];
        if (filter.Step(x))
            dst[out++] = static_cast<T>(x);
    }
    return out;
}

} // namespace

// Returns the outputs since the last reset, earlier blocks included, while dst is filled from its
// start at each call.
int CIIRFilter::FilterDoubles(const double* src, double* dst, int n, bool reset)
{
    if (reset)
        Reset(false);
    FilterThrough(*this, src, dst, n);
    return m_outputs;
}

int CIIRFilter::FilterFloats(const float* src, float* dst, int n, bool reset)
{
    if (reset)
        Reset(false);
    FilterThrough(*this, src, dst, n);
    return m_outputs;
}

// Column 0 holds a and column 1 holds b, the shorter padded with zeros; an empty filter leaves out
// untouched.
void CIIRFilter::GetCoefficients(qorNumber& out) const
{
    if (m_na == 0 && m_nb == 0)
        return;
    const int rows = std::max(m_na, m_nb) + 1;
    if (!out.Allocate(rows, 2))
        return;
    for (int i = 0; i < rows; ++i) {
        *out.GetElementPtr(i, 0) = i <= m_na && m_na > 0 ? m_a[i] : 0;
        *out.GetElementPtr(i, 1) = i <= m_nb && m_nb > 0 ? m_b[i] : 0;
    }
}

} // namespace qor
