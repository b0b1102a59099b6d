#include "dsp/fft/RealFFT.h"

#include <algorithm>
#include <cstdint>

#include "dsp/fft/FFTWPlans.h"
#include "dsp/fft/PowerOfTwo.h"
#include "platform/Memory.h"

namespace qor {

// The plans come from the process's cache, which learns how much they were used; the buffers
// are the object's own, aligned as FFTW planned for them.
struct CRealFFT::SBuffers {
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr;
    CFFTWPlanUses forwardUses;
    CFFTWPlanUses inverseUses;
    std::unique_ptr<double, SFFTWFree> real;
    std::unique_ptr<fftw_complex, SFFTWFree> spectrum;
};

CRealFFT::CRealFFT(int n, double scale, EFFTWPlanning planning)
    : m_scale(scale)
{
    // The two buffers and the plans' work, about four signals of n: a length that cannot be
    // had now leaves the transform unusable before anything is allocated.
    if (n < 8 || n % 2 != 0 || !FitsInMemory(static_cast<std::uint64_t>(n), 4 * sizeof(double)))
        return;
    auto buffers = std::make_unique<SBuffers>();
    // The plans first: the cache refuses a length the machine cannot hold before anything of
    // its size is allocated.
    buffers->forward = GetFFTWPlan(EFFTWKind::RealToComplex, n, planning);
    buffers->inverse = GetFFTWPlan(EFFTWKind::ComplexToReal, n, planning);
    if (!buffers->forward || !buffers->inverse
        || !FitsInMemory(static_cast<std::uint64_t>(n) + 2, 2 * sizeof(double)))
        return;
    buffers->real.reset(fftw_alloc_real(static_cast<std::size_t>(n)));
    buffers->spectrum.reset(fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1)));
    if (!buffers->real || !buffers->spectrum)
        return;
    buffers->forwardUses.Start(EFFTWKind::RealToComplex, n);
    buffers->inverseUses.Start(EFFTWKind::ComplexToReal, n);
    m_buffers = std::move(buffers);
    m_length = n;
    m_powerOfTwo = IsPowerOfTwo(n);
}

CRealFFT::~CRealFFT() = default;

void CRealFFT::Forward(double* data)
{
    const int n = m_length;
    if (!IsUsable())
        return; // n is 0: nothing to scale either
    // The scaled samples go straight into the transform's buffer (data is overwritten by the
    // spectrum below).
    double* real = m_buffers->real.get();
    if (m_scale != 1)
        for (int i = 0; i < n; ++i)
            real[i] = data[i] * m_scale;
    else
        std::copy(data, data + n, real);
    fftw_execute_dft_r2c(m_buffers->forward, real, m_buffers->spectrum.get());
    m_buffers->forwardUses.Add();
    const double* bins = reinterpret_cast<const double*>(m_buffers->spectrum.get());
    std::copy(bins, bins + n + 2, data);
    data[1] = 0;
    data[n + 1] = 0;
}

void CRealFFT::Forward(const double* in, int count, double* out)
{
    if (!IsUsable())
        return;
    const int n = m_length;
    count = std::clamp(count, 0, n);
    double* real = m_buffers->real.get();
    if (m_scale != 1)
        for (int i = 0; i < count; ++i)
            real[i] = in[i] * m_scale;
    else
        std::copy(in, in + count, real);
    std::fill(real + count, real + n, 0.0);
    fftw_execute_dft_r2c(m_buffers->forward, real, m_buffers->spectrum.get());
    m_buffers->forwardUses.Add();
    const double* bins = reinterpret_cast<const double*>(m_buffers->spectrum.get());
    std::copy(bins, bins + n + 2, out);
    out[1] = 0;
    out[n + 1] = 0;
}

void CRealFFT::Inverse(const double* spectrum, double* out)
{
    if (!IsUsable())
        return;
    const int n = m_length;
    double* bins = reinterpret_cast<double*>(m_buffers->spectrum.get());
    std::copy(spectrum, spectrum + n + 2, bins);
    double* real = m_buffers->real.get();
    fftw_execute_dft_c2r(m_buffers->inverse, m_buffers->spectrum.get(), real);
    m_buffers->inverseUses.Add();
    const double norm = 1.0 / n;
    // (x / n) * scale as two roundings, in one pass.
    if (m_scale != 1)
        for (int i = 0; i < n; ++i)
            out[i] = real[i] * norm * m_scale;
    else
        for (int i = 0; i < n; ++i)
            out[i] = real[i] * norm;
}

double* CRealFFT::SampleBuffer()
{
    return IsUsable() ? m_buffers->real.get() : nullptr;
}

const double* CRealFFT::ForwardBuffer()
{
    if (!IsUsable())
        return nullptr;
    fftw_execute_dft_r2c(m_buffers->forward, m_buffers->real.get(), m_buffers->spectrum.get());
    m_buffers->forwardUses.Add();
    double* bins = reinterpret_cast<double*>(m_buffers->spectrum.get());
    bins[1] = 0;
    bins[m_length + 1] = 0;
    return bins;
}

double* CRealFFT::SpectrumBuffer()
{
    return IsUsable() ? reinterpret_cast<double*>(m_buffers->spectrum.get()) : nullptr;
}

const double* CRealFFT::InverseBuffer()
{
    if (!IsUsable())
        return nullptr;
    fftw_execute_dft_c2r(m_buffers->inverse, m_buffers->spectrum.get(), m_buffers->real.get());
    m_buffers->inverseUses.Add();
    return m_buffers->real.get();
}

bool ForwardRealFFT(double* data, int n, double scale)
{
    if (!IsPowerOfTwo(n))
        return false;
    CRealFFT fft(n, scale);
    if (!fft.IsUsable())
        return false;
    fft.Forward(data);
    return true;
}

bool InverseRealFFT(double* data, int n, double scale)
{
    if (!IsPowerOfTwo(n))
        return false;
    CRealFFT fft(n, 1);
    if (!fft.IsUsable())
        return false;
    fft.Inverse(data, data);
    // The object divides by n; scale n asks for the plain sum.
    const double factor = scale == n ? static_cast<double>(n) : (scale != 1 ? scale : 1.0);
    if (factor != 1)
        for (int i = 0; i < n; ++i)
            data[i] *= factor;
    return true;
}

} // namespace qor
