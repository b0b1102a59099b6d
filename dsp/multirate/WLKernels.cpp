/*
 * Evaluates wavelet kernels of seven families at a single point τ, along with the log-gamma
 * function and carrier counts they depend on. WLKernelValue either shapes an envelope that is
 * multiplied at the end by a carrier of l cycles per unit τ, or returns early for families that
 * form both parts themselves. No state is kept between calls.
 */
#include "dsp/multirate/WLKernels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qor {

double WLLogGamma(double x)
{
    static const double kCoefficients[] = { 76.18009172947146, -86.50532032941678, 24.01409824083091,
        -1.231739572450155, 0.001208650973866179, -5.395239384953e-6 };
    double series = 1.000000000190015;
    for (int i = 0; i < 6; ++i)
        series += kCoefficients[i] / (x + i + 1);
    return std::log(2.5066282746310007 * series / x) - (x + 5.5) + (x + 0.5) * std::log(x + 5.5);
}

namespace {

int DerivativeOrder(double p)
{
    return std::max(0, static_cast<int>(p + 0.5));
}

} // namespace

double WLFamilyK0(int family, double f0)
{
    if (family == 3)
        return std::sqrt(static_cast<double>(DerivativeOrder(f0))) / (2 * std::numbers::pi);
    if (family == 4)
        return 0.225079079;
    return f0;
}

bool WLKernelValue(int family, double tau, double l, double p, double* re, double* im, double base)
{
    if (base < 0)
        base = l;
    constexpr double kPi = std::numbers::pi;
    // Makes the Gaussian envelope integrate to 2, which offsets the half amplitude a real sinusoid
    // has at its positive frequency.
    constexpr double kGaussNorm = 0.797884561; // √(2/π)
    const double phi = 2 * kPi * l * tau;
    const double gauss = std::exp(-tau * tau / 2);
    double envelope = 0;
    switch (family) {
    case 0:
        envelope = kGaussNorm * gauss;
        break;
    case 1:
        envelope = std::sqrt(0.5 * p / std::exp(WLLogGamma(1 / p)))
            * std::exp(-std::pow(std::abs(tau) / std::numbers::sqrt2, p));
        break;
    case 2:
        envelope = std::numbers::sqrt2 / 2 * std::exp(-std::abs(tau) / std::numbers::sqrt2);
        break;
    case 3: {
        const int n = DerivativeOrder(p);
        double d0 = 1, d1 = -tau;
        double dn = n == 0 ? d0 : d1;
        for (int k = 2; k <= n; ++k) {
            // Differentiates once more with the Gaussian factored out, so n = 2 gives −τ·(−τ) −
            // 1·1 = τ² − 1.
            dn = -tau * d1 - (k - 1) * d0;
            d0 = d1;
            d1 = dn;
        }
        // The spectrum of the n-th derivative peaks at angular frequency √n; this factor brings
        // that peak to 1. For n = 0 the power is pow(0, 0) = 1.
        const double norm
            = std::exp(n / 2.0) / (std::sqrt(2 * kPi) * std::pow(static_cast<double>(n), n / 2.0));
        *re = norm * gauss * dn;
        *im = 0;
        return true;
    }
    case 4:
        *re = gauss * (tau * tau - 1) / 1.844274018;
        *im = 0;
        return true;
    case 5:
        // When base equals l, the subtracted term has the same integral as the modulated Gaussian,
        // so the kernel's mean is zero.
        envelope = kGaussNorm * (gauss - std::numbers::sqrt2 * std::exp(-tau * tau - kPi * kPi * base * l));
        break;
    case 6: {
        const double e = std::exp(-2 * kPi * tau * tau);
        *re = e * (std::cos(phi) - std::exp(-kPi * l * l));
        *im = e * std::sin(phi);
        return true;
    }
    default:
        return false;
    }
    *re = envelope * std::cos(phi);
    *im = envelope * std::sin(phi);
    return true;
}

} // namespace qor
