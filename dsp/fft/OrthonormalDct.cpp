/*
 * Computes the orthonormal transforms by copying into its own buffers, running shared plans and
 * scaling. The copies allow input and output to coincide, and fftw_malloc gives them the alignment
 * FFTW expects when a plan runs on new arrays. Init has to succeed before either transform is
 * called.
 */
#include "dsp/fft/OrthonormalDct.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Memory.h"

namespace qor {

bool COrthonormalDct::Init(int length)
{
    // Any early return leaves the length at 0, so IsUsable is false even if a previous Init had
    // succeeded.
    m_length = 0;
    if (length < 1)
        return false;
    m_forward = GetFFTWPlan(EFFTWKind::CosineII, length);
    m_inverse = GetFFTWPlan(EFFTWKind::CosineIII, length);
    // A length the plan cache refused is not allocated for either.
    if (!m_forward || !m_inverse || !FitsInMemory(static_cast<std::uint64_t>(length), 2 * sizeof(double)))
        return false;
    m_forwardUses.Start(EFFTWKind::CosineII, length);
    m_inverseUses.Start(EFFTWKind::CosineIII, length);
    const auto bytes = sizeof(double) * static_cast<std::size_t>(length);
    m_in.reset(static_cast<double*>(fftw_malloc(bytes)));
    m_out.reset(static_cast<double*>(fftw_malloc(bytes)));
    m_length = length;
    return IsUsable();
}

void COrthonormalDct::Forward(std::span<const double> x, std::span<double> y)
{
    double* in = m_in.get();
    double* out = m_out.get();
    std::copy_n(x.begin(), m_length, in);
    fftw_execute_r2r(m_forward, in, out);
    m_forwardUses.Add();
    // FFTW's DCT-II is twice the sum.
    const double c0 = std::sqrt(1.0 / m_length) / 2, c = std::sqrt(2.0 / m_length) / 2;
    // For four ones FFTW returns out[0] = 8, and c0 = 0.25 makes it 2.
    for (int k = 0; k < m_length; ++k)
        y[k] = out[k] * (k == 0 ? c0 : c);
}

void COrthonormalDct::Inverse(std::span<const double> y, std::span<double> x)
{
    double* in = m_in.get();
    double* out = m_out.get();
    // FFTW's DCT-III is X0 + 2 sum Xk cos(...).
    const double c0 = std::sqrt(1.0 / m_length), d = std::sqrt(2.0 * m_length);
    // FFTW doubles the terms from k = 1 on, hence the different divisor: for length 8, d is 4 and
    // 2 / 4 equals sqrt(2 / 8).
    in[0] = y[0] * c0;
    for (int k = 1; k < m_length; ++k)
        in[k] = y[k] / d;
    fftw_execute_r2r(m_inverse, in, out);
    m_inverseUses.Add();
    std::copy_n(out, m_length, x.begin());
}

} // namespace qor
