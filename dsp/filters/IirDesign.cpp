/*
 * Turns a few design numbers into the coefficients of a digital IIR filter by way of its poles and
 * zeros. DesignIirFilter checks its arguments, pre-warps the band edges and places the poles and
 * finite zeros of an analogue low-pass prototype. It inverts them for high-pass and band-stop,
 * maps them to z-plane roots and adds zeros until they match the poles in number. Expand then
 * multiplies the roots out, and ReferenceValues supplies the two sums that set the gain. The
 * elliptic integrals, Jacobi functions and theta series serve the elliptic class only.
 */
#include "dsp/filters/IirDesign.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace qor {
namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;
// Close to 2^-53, the relative rounding error of a double. Terms below it no longer change a sum,
// so the iterations stop there.
constexpr double kTiny = 1.1e-16;
constexpr double kHuge = 1.5e38;

// K(m), the complete elliptic integral of the first kind with parameter m, with the large value
// for m = 1 and the logarithmic form right below it.
double EllipticK(double m)
{
    const double x = 1 - m;
    if (x < 0 || x > 1)
        return 0;
    if (x == 0)
        return kHuge;
    if (x <= kTiny)
        return std::log(4.0) - std::log(x) / 2;
    // The standard function takes the modulus k and not the parameter m = k * k, hence the root: m
    // = 0.25 is passed as 0.5.
    return std::comp_ellint_1(std::sqrt(m));
}

// F(phi | m), the incomplete integral of the first kind, 0 <= m <= 1; each whole half turn in
// phi adds 2 K(m).
double EllipticF(double phi, double m)
{
    if (!(m >= 0 && m <= 1))
        return std::nan("");
    // Rounding leaves a rest within a quarter turn of 0, with its sign put back at the end. For
    // phi = 3, turns is 1 and rest is -0.1416, so the result is 2 K(m) - F(0.1416 | m).
    const double turns = std::round(phi / kPi);
    const double rest = phi - turns * kPi;
    const double part = std::ellint_1(std::sqrt(m), std::fabs(rest));
    return 2 * turns * EllipticK(m) + (rest < 0 ? -part : part);
}

struct SJacobi {
    double sn, cn, dn;
};

// sn, cn and dn of u with parameter m (0 <= m <= 1) by the arithmetic-geometric mean and
// descending Landen transformations; series near m = 0 and m = 1.
SJacobi JacobiElliptic(double u, double m)
{
    if (m < 1e-9) {
        const double t = std::sin(u), b = std::cos(u);
        const double ai = 0.25 * m * (u - t * b);
        return { t - ai * b, b + ai * t, 1 - 0.5 * m * t * t };
    }
    if (m >= 0.9999999999) {
        double ai = 0.25 * (1 - m);
        const double b = std::cosh(u), t = std::tanh(u), phi = 1 / b;
        const double twon = b * std::sinh(u);
        const double sn = t + ai * (twon - u) / (b * b);
        ai *= t * phi;
        return { sn, phi - ai * (twon - u), phi + ai * (twon + u) };
    }
    double a[9], c[9];
    a[0] = 1;
    c[0] = std::sqrt(m);
    double b = std::sqrt(1 - m), twon = 1;
    int i = 0;
    // The bound of 8 keeps i inside the nine entries. Every a and c is stored because the descent
    // below needs them again in reverse order.
    while (std::fabs(c[i] / a[i]) > kTiny && i < 8) {
        const double ai = a[i];
        ++i;
        c[i] = (ai - b) / 2;
        const double t = std::sqrt(ai * b);
        a[i] = (ai + b) / 2;
        b = t;
        twon *= 2;
    }
    double phi = twon * a[i] * u, previous = phi;
    for (; i > 0; --i) {
        const double t = c[i] * std::sin(phi) / a[i];
        previous = phi;
        phi = (std::asin(t) + phi) / 2;
    }
    const double cn = std::cos(phi);
    // dn needs the last two angles of the descent. The loop has run at least once here, since m >=
    // 1e-9 makes c[0] at least 3e-5, far above kTiny.
    return { std::sin(phi), cn, cn / std::cos(phi - previous) };
}

// The modulus k of the nome q by the theta series.
double ModulusFromNome(double q)
{
    if (!(q >= 0 && q < 1))
        return std::nan("");
    double a = 1, b = 1;
    for (int n = 1; n < 1000; ++n) {
        const double ta = 2 * std::pow(q, n * n);
        const double tb = std::pow(q, n * (n + 1));
        a += ta;
        b += tb;
        if (std::fabs(ta / a) <= kTiny && std::fabs(tb / b) <= kTiny)
            break;
    }
    // This is the squared ratio of two theta functions. For q = 0.01, a is 1.02 and b is 1.0001,
    // so k = 0.4 * 0.9805^2 = 0.3845.
    return 4 * std::sqrt(q) * (b / a) * (b / a);
}

Complex Invert(Complex r)
{
    return 1.0 / r;
}

// The polynomial prod (z - root) with coefficient j that of z^(N-j); real parts kept.
std::vector<double> Expand(const std::vector<Complex>& roots, size_t count)
{
    std::vector<Complex> c(count + 1, 0.0);
    c[0] = 1;
    // Multiplies by one factor (z - root) at a time. j runs downward so that c[j - 1] still holds
    // the value from before this root: roots 1 and -1 give 1, -1, 0 and then 1, 0, -1.
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j > 0; --j)
            c[j] -= roots[i] * c[j - 1];
    std::vector<double> out(count + 1);
    for (size_t j = 0; j <= count; ++j)
        out[j] = c[j].real();
    return out;
}

// The numerator's and the denominator's value at the reference frequency of the type.
std::pair<double, double> ReferenceValues(int type, const SIirDesign& d, double cgam)
{
    const int n = d.order;
    double p = 0, q = 0;
    if (type == IIR_LOWPASS || type == IIR_BANDSTOP) {
        for (int j = 0; j <= n; ++j) {
            p += d.b[j];
            q += d.a[j];
        }
    } else if (type == IIR_HIGHPASS) {
        // Horner's rule at z = -1, half the sampling rate, where a high-pass has its reference
        // gain.
        for (int j = 0; j <= n; ++j) {
            p = -p + d.b[j];
            q = -q + d.a[j];
        }
    } else {
        // gamma is the band centre in radians per sample. With the polynomial centred on its
        // middle coefficient, an even mh takes the real part (cosines and sums), an odd mh the
        // imaginary part up to sign (sines and differences). The numerator (z^2 - 1)^mh of a
        // Butterworth band-pass, for one, has only that part there.
        const double gamma = kPi / 2 - std::asin(cgam);
        const int mh = n / 2;
        const int ai = mh > 2 * (n / 4) ? 1 : 0;
        p = ai ? 0 : d.b[mh];
        q = ai ? 0 : d.a[mh];
        for (int j = 1; j <= mh; ++j) {
            const double w = gamma * j - ai * kPi / 2;
            p += std::cos(w) * (d.b[mh + j] + (1 - 2 * ai) * d.b[mh - j]);
            q += std::cos(w) * (d.a[mh + j] + (1 - 2 * ai) * d.a[mh - j]);
        }
    }
    return { p, q };
}

bool IsBand(int type)
{
    return type == IIR_BANDPASS || type == IIR_BANDSTOP;
}

// Band designs hold 4n roots of at most 48. Checked before the prototype's roots are made,
// which nothing between can fail, so that no order allocates what it cannot use.
bool BandOrderTooHigh(int type, int n)
{
    return IsBand(type) && n > (kIirMaxRoots - 2) / 4;
}

} // namespace

int DesignIirFilter(int iirClass, int type, int n, double ripple, double stop, double rate, double edge1,
    double edge2, SIirDesign& out)
{
    if (iirClass < IIR_BUTTERWORTH || iirClass > IIR_ELLIPTIC)
        return IIR_BAD_CLASS;
    if (type < IIR_LOWPASS || type > IIR_BANDSTOP)
        return IIR_BAD_TYPE;
    if (n < 1)
        return IIR_BAD_ORDER;
    // Butterworth ignores the ripple. The negated comparison, here and below, also rejects NaN.
    if (iirClass != IIR_BUTTERWORTH && !(ripple > 0))
        return IIR_BAD_RIPPLE;
    if (!(rate > 0))
        return IIR_BAD_RATE;
    // exp(x / D) is 10^(x / 10), which turns decibels into a power ratio.
    const double D = 10 / std::log(10.0);
    const double fs = rate, fN = rate / 2;
    double phi = 0, scale = 1, eps = 0;
    if (iirClass == IIR_CHEBYSHEV) {
        phi = std::exp(ripple / (2 * D));
        // An even order has its ripple minimum at the reference frequency, so the gain there must
        // be 1 / scale for the peaks to reach 1. With 1 dB of ripple, scale is 1.122 and the
        // reference gain 0.891.
        scale = n % 2 == 0 ? phi : 1;
    } else if (iirClass == IIR_ELLIPTIC) {
        const double e = std::exp(ripple / D);
        scale = n % 2 == 0 ? std::sqrt(e) : 1;
        eps = std::sqrt(e - 1);
    }
    if (!(edge1 > 0) || !(edge1 < fN))
        return IIR_BAD_EDGE1;
    if (!IsBand(type))
        edge2 = 0;
    else if (!(edge2 > 0) || !(edge2 < fN))
        return IIR_BAD_EDGE2;

    // From here f1 <= f2 whatever order the caller gave the edges in. Low-pass and high-pass have
    // f1 = 0.
    double f2 = edge1, f1 = edge2;
    if (f1 > f2)
        std::swap(f1, f2);
    const double bw = type == IIR_HIGHPASS ? f2 : f2 - f1;
    const double a = type == IIR_HIGHPASS ? fN : f2;
    const double ang = kPi * bw / fs;
    const double c = std::sin(ang) / std::cos(ang);
    // c is the pre-warped band width and cgam the cosine of the band centre. At rate 8000 with
    // edges 1000 and 3000, ang is pi/4, c is 1 and cgam is 0, which puts the centre at 2000.
    const double cgam = std::cos(kPi * (a + f1) / fs) / std::cos(ang);
    double wc = c, cbp = 0;

    std::vector<Complex> poles, zeros; // s-plane entries, one per conjugate pair
    const int np = n / 2 + n % 2; // (n + 1) / 2 for every order
    if (iirClass == IIR_ELLIPTIC) {
        double f3 = stop;
        if (stop <= 0) {
            const double alpha = std::exp(-stop / D);
            // The squared ratio of pass-band to stop-band ripple. For 1 dB and 40 dB it is 0.2589
            // / 9999 = 2.6e-5; it must stay below 1, or the stop band would be no deeper than the
            // ripple.
            const double m1 = std::pow(eps / std::sqrt(alpha - 1), 2);
            if (!(m1 < 1))
                return IIR_NO_STOP_BAND;
            const double q = std::exp(-kPi * EllipticK(1 - m1) / (n * EllipticK(m1)));
            const double k = ModulusFromNome(q);
            const double wr = (type == IIR_HIGHPASS || type == IIR_BANDSTOP) ? k : 1 / k;
            if (!IsBand(type)) {
                f3 = std::atan(c * wr) * fs / kPi;
            } else {
                const double t = (c * wr) * (c * wr);
                // The cosine of the stop-band edge, from the quadratic that the band mapping
                // gives. The plus sign picks the edge below the band centre; the one above would
                // give the same filter, as only the size of wr counts later.
                const double bb = (cgam + std::sqrt(t * (1 - cgam * cgam) + t * t)) / (1 + t);
                f3 = (kPi / 2 - std::asin(bb)) * fs / (2 * kPi);
            }
        }
        // An attenuation of 0 dB (or one at or below the ripple) leaves no stop band to place.
        if (!std::isfinite(f3) || !(f3 > 0))
            return IIR_NO_STOP_BAND;
        if (type == IIR_LOWPASS && f3 <= f2)
            return IIR_STOP_LOWPASS;
        if (type == IIR_BANDPASS && f3 >= f1 && f3 <= f2)
            return IIR_STOP_BANDPASS;
        if (type == IIR_HIGHPASS && f3 >= f2)
            return IIR_STOP_HIGHPASS;
        if (type == IIR_BANDSTOP && (f3 <= f1 || f3 >= f2))
            return IIR_STOP_BANDSTOP;
        const double ang3 = kPi * f3 / fs;
        // The stop-band edge in prototype units, with the pass-band edge at 1. After the inversion
        // and fabs it is above 1 for every type, so k below is less than 1.
        double wr = !IsBand(type) ? std::sin(ang3) / (std::cos(ang3) * c)
                                  : (cgam - std::cos(2 * ang3)) / (std::sin(2 * ang3) * c);
        if (type == IIR_HIGHPASS || type == IIR_BANDSTOP)
            wr = 1 / wr;
        wr = std::fabs(wr);
        wc = 1;
        const double k = 1 / wr, m = k * k;
        const double Kk = EllipticK(m), Kpk = EllipticK(1 - m);
        // The degree equation: order n and selectivity k fix k1, so a given stop-band edge settles
        // the attenuation that results.
        const double q = std::exp(-kPi * n * Kpk / Kk);
        const double k1 = ModulusFromNome(q), m1 = k1 * k1;
        const double u = EllipticF(std::atan(1 / eps), 1 - m1) * Kk / (n * EllipticK(m1));
        // 2n + 2 roots must fit (written so that no order overflows).
        if (n > kIirMaxRoots / 2 - 1)
            return IIR_ORDER_TOO_HIGH;
        if (BandOrderTooHigh(type, n))
            return IIR_BAND_ORDER_TOO_HIGH;

        const SJacobi j1 = JacobiElliptic(u, 1 - m);
        for (int i = 0; i < n / 2; ++i) {
            const double t = (n - 1 - 2 * i) * Kk / n;
            zeros.emplace_back(0, wc / (k * JacobiElliptic(t, m).sn));
        }
        for (int i = 0; i < np; ++i) {
            // For an odd n the last t is exactly 0, which makes that pole real. With n = 3 the
            // values are 2K/3 and 0; the zeros above stop before the 0, where sn would be a
            // divisor of 0.
            const double t = (n - 1 - 2 * i) * Kk / n;
            const SJacobi j = JacobiElliptic(t, m);
            const double r = k * j.sn * j1.sn;
            const double d = j1.cn * j1.cn + r * r;
            poles.emplace_back(-wc * j.cn * j.dn * j1.sn * j1.cn / d, wc * j.sn * j1.dn / d);
        }
        if (type == IIR_HIGHPASS || type == IIR_BANDSTOP) {
            for (Complex& p : poles)
                p = Invert(p);
            for (Complex& z : zeros)
                z = Invert(z);
            // An odd order has one zero at infinity, whose inverse is 0. It is added after the
            // inversion, which could not take a 0.
            while (zeros.size() < poles.size())
                zeros.emplace_back(0, 0);
        }
    } else {
        // Butterworth and Chebyshev: the z-plane holds 2N roots.
        if (!IsBand(type) && n > kIirMaxRoots / 2)
            return IIR_ORDER_TOO_HIGH;
        if (BandOrderTooHigh(type, n))
            return IIR_BAND_ORDER_TOO_HIGH;
        cbp = (cgam - std::cos(2 * kPi * f2 / fs)) / std::sin(2 * kPi * f2 / fs);
        const double m0 = n % 2 ? 0 : kPi / (2 * n);
        double aa = 1, bb = 1;
        if (iirClass == IIR_CHEBYSHEV) {
            // g - 1/g and g + 1/g give the half axes of the ellipse on which the poles lie. At n =
            // 1 and phi = 1.4142, g is 2.4142, aa is 1 and bb is 1.4142.
            const double g = std::pow((phi + 1) / std::sqrt(phi * phi - 1), 1.0 / n);
            bb = (g + 1 / g) / 2;
            aa = (g - 1 / g) / 2;
        }
        for (int i = 0; i < np; ++i) {
            // Angles from the negative real axis, upper half only: 0 and 60 degrees for n = 3,
            // 22.5 and 67.5 for n = 4. Only an odd n has a real pole.
            const double mi = m0 + i * kPi / n;
            poles.emplace_back(-aa * std::cos(mi), bb * std::sin(mi));
        }
        if (type == IIR_HIGHPASS || type == IIR_BANDSTOP) {
            for (Complex& p : poles)
                p = Invert(p);
            zeros.assign(np + (type == IIR_BANDSTOP ? n / 2 : 0), Complex(0, 0));
        }
    }
    // The bilinear transform, poles first, then zeros.
    const double C = iirClass == IIR_ELLIPTIC ? c : wc;
    // cbp equals c up to rounding for both band types, so W is the same scale for every class.
    const double W = iirClass == IIR_CHEBYSHEV ? cbp : c;
    auto map = [&](const std::vector<Complex>& entries) {
        std::vector<Complex> z;
        for (const Complex& r : entries) {
            if (!IsBand(type)) {
                const Complex root = (1.0 + C * r) / (1.0 - C * r);
                z.push_back(root);
                // A real entry stands for one root, any other for a conjugate pair. Without the
                // conjugates the expanded coefficients would not be real.
                if (r.imag() != 0)
                    z.push_back(std::conj(root));
                continue;
            }
            const Complex wr = W * r;
            // Each prototype entry solves z^2 (1 - wr) - 2 cgam z + (1 + wr) = 0 and so gives two
            // roots, which doubles the order.
            const Complex root = std::sqrt(4 * cgam * cgam - 4.0 * (1.0 - wr * wr));
            const Complex first = (2 * cgam + root) / (2.0 * (1.0 - wr));
            z.push_back(first);
            if (first.imag() != 0)
                z.push_back(std::conj(first));
            // For a real entry with a complex first root, the second root is the conjugate already
            // stored. Adding it again would give the filter too many roots.
            if (r.imag() != 0 || first.imag() == 0) {
                const Complex second = (2 * cgam - root) / (2.0 * (1.0 - wr));
                z.push_back(second);
                if (second.imag() != 0)
                    z.push_back(std::conj(second));
            }
        }
        return z;
    };
    const std::vector<Complex> zPoles = map(poles);
    std::vector<Complex> zZeros = map(zeros);
    const size_t N = zPoles.size();
    // Prototype zeros at infinity land on z = -1 for a low-pass, on z = 1 for a high-pass, and on
    // both for a band-pass.
    while (zZeros.size() < N) {
        if (iirClass == IIR_ELLIPTIC) {
            zZeros.emplace_back(-1, 0);
            if (IsBand(type))
                zZeros.emplace_back(1, 0);
        } else {
            if (type != IIR_HIGHPASS)
                zZeros.emplace_back(-1, 0);
            if (type == IIR_BANDPASS || type == IIR_HIGHPASS)
                zZeros.emplace_back(1, 0);
        }
    }

    SIirDesign d;
    d.order = static_cast<int>(N);
    d.a = Expand(zPoles, N);
    d.b = Expand(zZeros, N);
    const auto [p, q] = ReferenceValues(type, d, cgam);
    // Makes the response at the reference frequency 1 / scale. A first-order Butterworth low-pass
    // with its edge at a quarter of the rate has a = 1, 0 and b = 1, 1, so p = 2, q = 1 and b
    // becomes 0.5, 0.5.
    const double gain = (iirClass != IIR_ELLIPTIC && p == 0) ? 1 : q / (p * scale);
    for (double& v : d.b)
        v *= gain;
    // Overflow or NaN from extreme arguments ends here, before out is touched.
    for (size_t j = 0; j <= N; ++j)
        if (!std::isfinite(d.a[j]) || !std::isfinite(d.b[j]))
            return IIR_NO_STOP_BAND;
    out = std::move(d);
    return IIR_OK;
}

} // namespace qor
