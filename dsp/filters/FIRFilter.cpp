/*
 * Designs symmetric band-pass taps and applies them to blocks of samples by direct convolution.
 * DesignBandpass fills m_taps and gives m_delay the same length. FilterBlock shifts each input
 * into m_delay and sums the products, so the delay line carries the signal from one block to the
 * next.
 */
#include "dsp/filters/FIRFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/number/qorNumber.h"
#include "dsp/spectra/WindowShapes.h"
#include "platform/Memory.h"

namespace qor {

void CFIRFilter::Reset(bool free)
{
    if (m_taps.empty())
        return;
    if (free) {
        m_taps.clear();
        m_delay.clear();
    } else {
        std::fill(m_delay.begin(), m_delay.end(), 0.0);
    }
    m_processed = 0;
}

bool CFIRFilter::DesignBandpass(double low, double high, int taps)
{
    Reset(true);
    // Edges become fractions of half the rate: 0.1 and 0.2 turn into 0.2 and 0.4. A NaN edge
    // survives max and min and then fails the negated comparison.
    const double lo = std::max(2 * low, 0.0), hi = std::min(2 * high, 1.0);
    if (!(lo < hi))
        return false;
    // An even count goes up to the next odd one, so that a single tap is the centre: 64 becomes
    // 65, with c = 32.
    const int n = 2 * (std::max(taps, 5) / 2) + 1;
    // Taps, their window and the delay line: a tap count that memory cannot hold is refused
    // before the first is written.
    if (!FitsInMemory(static_cast<std::uint64_t>(n), 3 * sizeof(double)))
        return false;
    const int c = (n - 1) / 2;
    const double pi = 4 * std::atan(1.0);
    auto lowpass = [pi](double edge, int i) {
        const double t = pi * edge * i;
        return edge * (i == 0 ? 1.0 : std::sin(t) / t);
    };
    m_taps.assign(n, 0.0);
    for (int i = 0; i <= c; ++i) {
        double v;
        if (lo == 0)
            v = lowpass(hi, i);
        else if (hi == 1)
            v = (i == 0 ? 1.0 : 0.0) - lowpass(lo, i);
        else
            v = lowpass(hi, i) - lowpass(lo, i);
        m_taps[c - i] = m_taps[c + i] = v;
    }
    std::vector<double> window(n);
    MakeWindow(WINDOW_HAMMING, false, window.data(), n, 0);
    for (int i = 0; i < n; ++i)
        m_taps[i] *= window[i];
    m_delay.assign(n, 0.0);
    Reset(false);
    return true;
}

int CFIRFilter::FilterBlock(const double* src, double* dst, int n)
{
    if (n <= 0)
        return m_processed;
    m_processed += n;
    const int taps = GetTapCount();
    if (taps == 0) {
        if (dst != src)
            std::copy(src, src + n, dst);
        return m_processed;
    }
    for (int i = 0; i < n; ++i) {
        std::move(m_delay.begin() + 1, m_delay.end(), m_delay.begin());
        // The input is stored before dst[i] is written, which lets dst be src.
        m_delay[taps - 1] = src[i];
        double sum = 0;
        for (int j = 0; j < taps; ++j)
            sum += m_delay[j] * m_taps[j];
        dst[i] = sum;
    }
    return m_processed;
}

void CFIRFilter::GetCoefficients(qorNumber& out) const
{
    if (m_taps.empty() || !out.Allocate(GetTapCount(), 1))
        return;
    std::copy(m_taps.begin(), m_taps.end(), out.GetElementPtr(0, 0));
}

} // namespace qor
