/*
 * Numeric routines over caller-supplied double arrays: a cubic spline, the Bessel function I0 in
 * plain and scaled form, sorting, interpolation in sorted data, quantiles and a line fit. The
 * spline alone keeps state: Init solves for the second derivatives once, and Evaluate then reads
 * them together with the caller's own points. The other routines build on each other, the I0 ratio
 * on the scaled form and the quantiles on a sorted copy, and hold nothing between calls.
 */
#include "base/number/NumericAlgorithms.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace qor {

// Solves the tridiagonal system for the second derivatives in one forward and one backward sweep.
// Equal neighbouring x values would divide by zero, so x must increase strictly.
bool CNaturalSpline::Init(const double* x, const double* y, int n, double startSlope, double endSlope)
{
    if (n < 3 || !x || !y || m_y2)
        return false;
    auto y2 = std::make_unique<double[]>(static_cast<std::size_t>(n));
    std::vector<double> u(static_cast<std::size_t>(n - 1));
    if (startSlope > kFreeSlope) {
        y2[0] = u[0] = 0;
    } else {
        const double h = x[1] - x[0];
        y2[0] = -0.5;
        u[0] = (3 / h) * ((y[1] - y[0]) / h - startSlope);
    }
    // Eliminates row by row, leaving y2[i] and u[i] as the factors of y2[i] = y2[i] * y2[i + 1] +
    // u[i]. For points (0,0), (1,1), (2,0) with free ends, sig = 0.5, p = 2, y2[1] = -0.25 and
    // u[1] = -3.
    for (int i = 1; i < n - 1; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * y2[i - 1] + 2;
        y2[i] = (sig - 1) / p;
        const double d = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6 * d / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    double qn = 0;
    double un = 0;
    if (endSlope <= kFreeSlope) {
        const double h = x[n - 1] - x[n - 2];
        qn = 0.5;
        un = (3 / h) * (endSlope - (y[n - 1] - y[n - 2]) / h);
    }
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1);
    // Runs downwards because each step needs the final y2[k + 1]; it overwrites the factors in
    // place. The example above ends with y2[1] = -3.
    for (int k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];
    // Members change only after the solve, so a refused call leaves the spline as it was.
    m_x = x;
    m_y = y;
    m_n = n;
    m_y2 = std::move(y2);
    return true;
}

double CNaturalSpline::Evaluate(double x) const
{
    if (!m_y2)
        return 0;
    int lo = 0;
    int hi = m_n - 1;
    // Bisection ends on neighbouring points; an x outside them ends on the first or last interval.
    while (hi - lo > 1) {
        const int k = (hi + lo) >> 1;
        if (m_x[k] > x)
            hi = k;
        else
            lo = k;
    }
    const double h = m_x[hi] - m_x[lo];
    if (h == 0)
        return 0;
    const double a = (m_x[hi] - x) / h;
    const double b = (x - m_x[lo]) / h;
    return a * m_y[lo] + b * m_y[hi]
        + ((a * a * a - a) * m_y2[lo] + (b * b * b - b) * m_y2[hi]) * (h * h) / 6;
}

double BesselI0(double x)
{
    const double half = x / 2;
    double sum = 1;
    double term = 1;
    for (int k = 1;; ++k) {
        // Term k is (x / 2)^2k / (k!)^2; the sign of x cancels over the two factors.
        term *= half / k;
        term *= half / k;
        if (!std::isfinite(term))
            return std::numeric_limits<double>::infinity();
        if (!(term > 2.2250738585072014e-308))
            return sum;
        sum += term;
    }
}

double ScaledBesselI0(double x)
{
    // Below the series' overflow the series itself; above it the asymptotic expansion
    // e^-x I0(x) = (2 pi x)^-1/2 sum ((2k - 1)!!)^2 / (k! (8x)^k), whose terms there fall below
    // the double precision long before they would grow again.
    constexpr double kSeriesLimit = 700;
    if (x <= kSeriesLimit)
        return BesselI0(x) * std::exp(-x);
    double sum = 1;
    double term = 1;
    for (int k = 1; k < 64; ++k) {
        term *= (2.0 * k - 1) * (2.0 * k - 1) / (8.0 * k * x);
        sum += term;
        if (term < 1e-17 * sum)
            break;
    }
    return sum / std::sqrt(2 * std::numbers::pi * x);
}

double BesselI0Ratio(double x, double y)
{
    // The scaled values carry e^-x and e^-y, so e^(x - y) restores the true ratio without forming
    // either large I0.
    return ScaledBesselI0(x) / ScaledBesselI0(y) * std::exp(x - y);
}

double InterpolateSorted(const double* values, int n, double f)
{
    // A fraction outside 0 .. 1 is read as the nearer end, and NaN as no value: no position
    // may index outside the n values.
    if (n < 1 || std::isnan(f))
        return std::numeric_limits<double>::quiet_NaN();
    const double position = (n - 1) * f;
    const double i = std::floor(position);
    // NaN here is 0 times an infinite fraction, over a single value.
    if (!(i < n - 1))
        return values[n - 1];
    if (i < 0)
        return values[0];
    // Both ends have returned by now, so k + 1 is at most n - 1. With n = 5 and f = 0.3, position
    // 1.2 takes 0.8 of values[1] and 0.2 of values[2].
    const auto k = static_cast<std::size_t>(i);
    return values[k] + (position - i) * (values[k + 1] - values[k]);
}

void SortDoubles(bool descending, double* values, int n)
{
    if (n < 2)
        return;
    // NaNs are set apart first: a comparison with them is no ordering.
    double* end = std::partition(values, values + n, [](double v) { return !std::isnan(v); });
    if (descending) {
        // Brings the NaNs to the front; the sort then starts just past them, at index 2 when there
        // are two.
        std::rotate(values, end, values + n);
        std::sort(values + (values + n - end), values + n, std::greater<double>());
    } else {
        std::sort(values, end);
    }
}

void LinearRegression(const double* x, const double* y, int n, double& slope, double& intercept, double& r)
{
    auto xAt = [x](int i) { return x ? x[i] : static_cast<double>(i); };
    double mx = 0;
    double my = 0;
    for (int i = 0; i < n; ++i) {
        mx += xAt(i);
        my += y[i];
    }
    mx /= n;
    my /= n;
    // Deviations from the means need a second pass. The divisions by n cancel out of both slope
    // and r.
    double cov = 0;
    double vx = 0;
    double vy = 0;
    for (int i = 0; i < n; ++i) {
        const double dx = xAt(i) - mx;
        const double dy = y[i] - my;
        cov += dx * dy;
        vx += dx * dx;
        vy += dy * dy;
    }
    cov /= n;
    vx /= n;
    vy /= n;
    slope = cov / vx;
    intercept = my - slope * mx;
    r = cov / std::sqrt(vx * vy);
}

void ComputeQuantiles(const double* x, int n, const double* q, int m, double* out, std::vector<double>& work)
{
    if (n <= 0) {
        std::fill(out, out + std::max(m, 0), std::numeric_limits<double>::quiet_NaN());
        return;
    }
    work.assign(x, x + n);
    SortDoubles(false, work.data(), n);
    const double* s = work.data();
    for (int k = 0; k < m; ++k) {
        // Scales by n, not by n - 1 as InterpolateSorted does: for 1, 2, 3, 4 and q = 0.5 this
        // gives 3, not 2.5.
        const double a = n * q[k];
        if (std::isnan(a)) {
            out[k] = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        const double i = std::floor(a);
        if (i < 0)
            out[k] = s[0];
        else if (i < n - 1) {
            const auto j = static_cast<std::size_t>(i);
            out[k] = s[j] + (a - i) * (s[j + 1] - s[j]);
        } else
            out[k] = s[n - 1];
    }
}

double ComputeQuantile(const double* x, int n, double q, std::vector<double>& work)
{
    double out = 0;
    ComputeQuantiles(x, n, &q, 1, &out, work);
    return out;
}

} // namespace qor
