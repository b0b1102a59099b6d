/*
 * Keeps one pair of FFTW plans with the two buffers they were planned on, so each transform copies
 * the caller's vector in, executes its plan and copies the result out. Both directions share these
 * buffers, so an object can serve one thread at a time. IsValid must be true before the first
 * transform, because neither direction checks its plan.
 */
#include "dsp/fft/RealDft.h"

#include <algorithm>
#include <mutex>

#include <fftw3.h>

namespace qor {

namespace {

std::mutex& PlannerLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

CRealDft::CRealDft(int length)
    : m_length(length)
{
    // The pointers stay null, so IsValid answers false and the destructor has nothing to release.
    if (length < 2)
        return;
    std::lock_guard<std::mutex> hold(PlannerLock());
    m_real = fftw_alloc_real(static_cast<std::size_t>(length));
    auto* spectrum = fftw_alloc_complex(static_cast<std::size_t>(length / 2 + 1));
    m_complex = spectrum;
    if (!m_real || !spectrum)
        return;
    m_forward = fftw_plan_dft_r2c_1d(length, m_real, spectrum, FFTW_ESTIMATE);
    m_inverse = fftw_plan_dft_c2r_1d(length, spectrum, m_real, FFTW_ESTIMATE);
}

CRealDft::~CRealDft()
{
    std::lock_guard<std::mutex> hold(PlannerLock());
    if (m_forward)
        fftw_destroy_plan(static_cast<fftw_plan>(m_forward));
    if (m_inverse)
        fftw_destroy_plan(static_cast<fftw_plan>(m_inverse));
    fftw_free(m_real);
    fftw_free(m_complex);
}

void CRealDft::Forward(const std::vector<double>& real, std::vector<std::complex<double>>& spectrum)
{
    std::copy_n(real.begin(), m_length, m_real);
    fftw_execute(static_cast<fftw_plan>(m_forward));
    const auto* out = static_cast<const fftw_complex*>(m_complex);
    spectrum.resize(static_cast<std::size_t>(m_length / 2 + 1));
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        spectrum[k] = { out[k][0], out[k][1] };
}

void CRealDft::Inverse(const std::vector<std::complex<double>>& spectrum, std::vector<double>& real)
{
    auto* in = static_cast<fftw_complex*>(m_complex);
    // A complex-to-real plan may overwrite its input, so it runs on a copy and the caller's
    // spectrum survives.
    for (int k = 0; k <= m_length / 2; ++k) {
        in[k][0] = spectrum[k].real();
        in[k][1] = spectrum[k].imag();
    }
    fftw_execute(static_cast<fftw_plan>(m_inverse));
    real.resize(static_cast<std::size_t>(m_length));
    for (int i = 0; i < m_length; ++i)
        real[i] = m_real[i] / m_length;
}

} // namespace qor
