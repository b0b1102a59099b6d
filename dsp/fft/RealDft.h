// Real discrete Fourier transforms of one length through FFTW: the forward transform of N
// real values to their N / 2 + 1 complex values (unscaled) and the inverse (divided by N).
// Plans are made and destroyed under one process-wide lock, as FFTW's planner requires;
// executing a plan needs none.
#pragma once

#include <complex>
#include <vector>

namespace qor {

class CRealDft {
public:
    // false from IsValid when FFTW could not plan the length (N >= 2).
    explicit CRealDft(int length);
    ~CRealDft();
    CRealDft(const CRealDft&) = delete;
    CRealDft& operator=(const CRealDft&) = delete;

    bool IsValid() const { return m_forward && m_inverse; }
    int GetLength() const { return m_length; }
    // real: N values -> spectrum: N / 2 + 1 values.
    void Forward(const std::vector<double>& real, std::vector<std::complex<double>>& spectrum);
    // spectrum: N / 2 + 1 values (imaginary parts of the ends ignored) -> real: N values / N.
    void Inverse(const std::vector<std::complex<double>>& spectrum, std::vector<double>& real);

private:
    int m_length;
    double* m_real = nullptr; // FFTW-aligned buffers the plans work on
    void* m_complex = nullptr;
    void* m_forward = nullptr;
    void* m_inverse = nullptr;
};

} // namespace qor
