// CMorletKernelBank: the one-sided wavelet kernels of MORLET at a linear frequency grid, and
// the transform of a frame's centre sample in one of eleven output formats.
#pragma once

#include <vector>

#include "dsp/multirate/WLKernels.h"

namespace qor {

class CMorletKernelBank {
public:
    // Frequencies (first ... last) × df; f0 the family's k0 (family 3: the derivative order),
    // cut the kernel extent in normalised time. Throws std::bad_alloc when out of storage.
    CMorletKernelBank(double rate, double df, int first, int last, double f0, double cut, int family,
        double order, int format);

    // The kernel of offsets 0 ... d at the scale l/f.
    static void BuildKernel(double scale, double cut, double l, double dt, int family, double p,
        std::vector<double>& re, std::vector<double>& im);
    // The transform at the centre c (clamped into the frame) of the n samples at x, with the
    // one-sided kernel: the imaginary part is odd.
    static void Convolve(double* re, double* im, int n, const double* x, int centre,
        const std::vector<double>& kre, const std::vector<double>& kim);
    // The transform of the frame's centre at every frequency, in the bank's format.
    void Analyse(const double* x, int n, double sp, double maskMin, double maskMax, double maskPhase);

    int Count() const { return m_count; }
    const std::vector<double>& Re() const { return m_wr; }
    const std::vector<double>& Im() const { return m_wi; }
    const std::vector<double>& Frequencies() const { return m_freq; }
    const std::vector<double>& Bandwidths() const { return m_bw; }
    const std::vector<double>& TimeWidths() const { return m_tw; }
    int HalfLength(int i) const { return static_cast<int>(m_kernRe[static_cast<std::size_t>(i)].size()) - 1; }

private:
    int m_count = 0;
    std::vector<double> m_wr, m_wi, m_freq, m_bw, m_tw, m_scale;
    std::vector<std::vector<double>> m_kernRe, m_kernIm;
    int m_format = 0;
    double m_dt = 0;
};

} // namespace qor
