/*
 * Runs one planned transform of fixed kind and length on buffers it owns. The packed calls copy
 * data in, execute and copy the result out, with complex values as pairs of doubles. The buffers
 * stay null if the constructor finds no plan or too little memory, so a transform may run only
 * after both were made.
 */
#include "dsp/fft/PlainTransform.h"

#include <algorithm>
#include <cstdint>

#include "platform/Memory.h"

namespace qor {

CPlainTransform::CPlainTransform(EFFTWKind kind, int n, std::size_t inDoubles, std::size_t outDoubles)
    : m_plan(GetFFTWPlan(kind, n))
    , m_kind(kind)
    , m_length(n)
    , m_uses(kind, n)
{
    // Without a plan (a length the machine cannot hold among them) no buffers are made.
    inDoubles = std::max<std::size_t>(inDoubles, 2);
    outDoubles = std::max<std::size_t>(outDoubles, 2);
    if (!m_plan || inDoubles > SIZE_MAX / 2 - outDoubles
        || !FitsInMemory(inDoubles + outDoubles, sizeof(double)))
        return;
    m_in.reset(fftw_alloc_real(inDoubles));
    m_out.reset(fftw_alloc_real(outDoubles));
}

void CPlainTransform::Execute()
{
    switch (m_kind) {
    case EFFTWKind::RealToComplex:
        fftw_execute_dft_r2c(m_plan, m_in.get(), reinterpret_cast<fftw_complex*>(m_out.get()));
        break;
    case EFFTWKind::ComplexToReal:
        // FFTW may overwrite the input here, so it must be filled anew before the next run.
        fftw_execute_dft_c2r(m_plan, reinterpret_cast<fftw_complex*>(m_in.get()), m_out.get());
        break;
    case EFFTWKind::ComplexForward:
    case EFFTWKind::ComplexBackward:
        fftw_execute_dft(m_plan, reinterpret_cast<fftw_complex*>(m_in.get()),
            reinterpret_cast<fftw_complex*>(m_out.get()));
        break;
    case EFFTWKind::CosineII:
    case EFFTWKind::CosineIII:
        fftw_execute_r2r(m_plan, m_in.get(), m_out.get());
        break;
    }
    m_uses.Add();
}

// Needs the RealToComplex kind; missing samples count as zeros and those beyond n are dropped. For
// n = 8, out receives 10 doubles.
void CPlainTransform::ForwardPacked(const double* x, int count, double* out)
{
    const int n = m_length;
    double* in = m_in.get();
    count = std::clamp(count, 0, n);
    std::copy(x, x + count, in);
    std::fill(in + count, in + n, 0.0);
    Execute();
    const int doubles = 2 * (n / 2 + 1);
    std::copy(m_out.get(), m_out.get() + doubles, out);
    out[1] = 0;
    // Only an even length has a Nyquist value, which is real like the one at zero frequency.
    if (n % 2 == 0)
        out[n + 1] = 0;
}

void CPlainTransform::InversePacked(const double* spectrum, double* out)
{
    const int n = m_length;
    double* in = m_in.get();
    std::copy(spectrum, spectrum + 2 * (n / 2 + 1), in);
    in[1] = 0;
    if (n % 2 == 0)
        in[n + 1] = 0;
    Execute();
    // FFTW's inverse is n times too large.
    for (int i = 0; i < n; ++i)
        out[i] = m_out.get()[i] / n;
}

} // namespace qor
