// The orthonormal DCT-II of one length and its inverse (the orthonormal DCT-III), on FFTW's
// unnormalised REDFT10 and REDFT01 plans from the process's plan cache, with buffers of its
// own. One thread at a time per object.
#pragma once

#include <memory>
#include <span>

#include "dsp/fft/FFTWPlans.h"

namespace qor {

class COrthonormalDct {
public:
    COrthonormalDct() = default;
    // Init(length) at once; IsUsable says whether it succeeded.
    explicit COrthonormalDct(int length) { Init(length); }

    // Plans and buffers for length values (>= 1); false when the length is below 1 or FFTW
    // cannot plan it or storage runs out.
    bool Init(int length);
    bool IsUsable() const { return m_length > 0 && m_forward && m_inverse && m_in && m_out; }
    int GetLength() const { return m_length; }

    // y[k] = c(k) sum x[i] cos(pi (2i + 1) k / 2L), c(0) = sqrt(1/L), c(k) = sqrt(2/L); x and y
    // hold the length's values each and may be the same.
    void Forward(std::span<const double> x, std::span<double> y);
    // The inverse of Forward; y and x may be the same.
    void Inverse(std::span<const double> y, std::span<double> x);

private:
    int m_length = 0;
    fftw_plan m_forward = nullptr;
    fftw_plan m_inverse = nullptr;
    std::unique_ptr<double, SFFTWFree> m_in;
    std::unique_ptr<double, SFFTWFree> m_out;
    CFFTWPlanUses m_forwardUses;
    CFFTWPlanUses m_inverseUses;
};

} // namespace qor
