#include "dsp/filters/NumacFir.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/number/NumericAlgorithms.h"

namespace qor {

double KaiserBeta(double a)
{
    if (a > 50)
        return 0.1102 * (a - 8.7);
    if (a > 21)
        return 0.5842 * std::pow(a - 21, 0.4) + 0.07886 * (a - 21);
    return 0;
}

std::vector<double> DesignKaiserBandpass(double a, double fs, double fl, double fu, double ft)
{
    const double lo = std::max(0.0, (fl - ft / 2) / fs);
    const double hi = std::min(1.0, (fu + ft / 2) / fs);
    const double halfLength = 1 + std::trunc((a - 7.95) / (28.72 * ft / fs));
    if (!(halfLength >= 1) || halfLength > 1e7)
        return {};
    const int m = static_cast<int>(halfLength);
    const double beta = KaiserBeta(a);
    std::vector<double> taps(static_cast<std::size_t>(2 * m + 1));
    constexpr double pi = std::numbers::pi;
    for (int i = 0; i <= m; ++i) {
        const double ideal
            = i == 0 ? 2 * (hi - lo) : (std::sin(2 * pi * i * hi) - std::sin(2 * pi * i * lo)) / (pi * i);
        const double ratio = static_cast<double>(i) / m;
        const double window = BesselI0Ratio(beta * std::sqrt(std::max(0.0, 1 - ratio * ratio)), beta);
        taps[static_cast<std::size_t>(m + i)] = taps[static_cast<std::size_t>(m - i)] = window * ideal;
    }
    return taps;
}

void CNumacFir::Reset(std::vector<double> taps, int channels)
{
    m_taps = std::move(taps);
    m_channels = channels;
    m_state.assign(m_taps.size() * static_cast<std::size_t>(channels), 0.0);
    m_counter = 0;
    m_primed = false;
}

// The newest sample sits at row n = (inputs - 1) mod L and must meet taps[0], the one before
// it taps[1], and so on: row i pairs with taps[(n - i) mod L]. The taps are symmetric, so
// their initial order suits n = L - 1; one rotation toward the end per input, made after the
// input is stored and before the products, keeps them aligned.
bool CNumacFir::Push(const double* in, double* out, int q)
{
    const std::size_t len = m_taps.size();
    const std::size_t row = static_cast<std::size_t>(m_counter % static_cast<long long>(len));
    for (int c = 0; c < m_channels; ++c)
        m_state[static_cast<std::size_t>(c) * len + row] = in[c];
    std::rotate(m_taps.rbegin(), m_taps.rbegin() + 1, m_taps.rend());
    ++m_counter;
    if (!m_primed) {
        if (m_counter < static_cast<long long>(len))
            return false;
        m_primed = true;
        m_counter = 0;
    }
    if (m_counter % q != 0)
        return false;
    for (int c = 0; c < m_channels; ++c) {
        const double* column = m_state.data() + static_cast<std::size_t>(c) * len;
        double sum = 0;
        for (std::size_t i = 0; i < len; ++i)
            sum += column[i] * m_taps[i];
        out[c] = sum;
    }
    return true;
}

} // namespace qor
