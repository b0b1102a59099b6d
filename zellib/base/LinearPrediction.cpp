/*
 * Fits a linear predictor to a signal and turns its reflection coefficients into relative areas.
 * LevinsonDurbin takes the autocorrelation lags and raises the predictor order by one per step,
 * tracking the remaining error energy. ReflectionToArea can then work on the k it filled. FitLine
 * is independent and shares only the dot product.
 */
#include "zellib/base/LinearPrediction.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qor {

namespace {

// Sum of a[i] b[i] over n terms with four running sums, so that the loop does not wait on one
// accumulator.
double Dot(const double* a, const double* b, int n)
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

} // namespace

void Autocorrelation(const double* x, int N, int M, double* r)
{
    for (int l = 0; l <= M; ++l)
        r[l] = l < N ? Dot(x, x + l, N - l) : 0;
}

double LevinsonDurbin(const double* x, double* a, double* k, int N, int M, double* work)
{
    if (M < 1) {
        if (M == 0)
            a[0] = 1;
        return N > 0 ? Dot(x, x, N) : 0;
    }
    std::vector<double> own;
    // A caller's buffer must hold 2M + 1 values: for M = 4, R takes 0 to 4 and p takes 5 to 8.
    if (!work) {
        own.resize(static_cast<std::size_t>(2 * M + 1));
        work = own.data();
    }
    double* R = work; // M + 1 values
    double* p = work + M + 1; // M predictor terms
    Autocorrelation(x, N, M, R);
    std::fill(p, p + M, 0.0);
    std::fill(k, k + M, 0.0);
    double E = R[0];
    if (E > 0) {
        k[0] = R[1] / R[0];
        p[0] = k[0];
        E = (1 - k[0] * k[0]) * R[0];
        // Stops once no error energy is left to divide by; the remaining k and p keep their zeros.
        // For R = 1, 0.5, 0.25 the first step gives k = 0.5 and E = 0.75, then m = 0.25 - 0.5 *
        // 0.5 = 0, so a becomes 1, -0.5, 0.
        for (int i = 1; i < M && E > 0; ++i) {
            double m = R[i + 1];
            for (int j = 0; j < i; ++j)
                m -= p[j] * R[i - j];
            const double ki = m / E;
            k[i] = ki;
            // p_j and p_{i-1-j} change together, from their old values.
            for (int j = 0, l = i - 1; j <= l; ++j, --l) {
                const double pj = p[j];
                const double pl = p[l];
                p[j] = pj - ki * pl;
                // With an odd number of terms the middle one is its own partner and must change
                // only once.
                if (l != j)
                    p[l] = pl - ki * pj;
            }
            p[i] = ki;
            E *= 1 - ki * ki;
        }
    }
    a[0] = 1;
    for (int j = 1; j <= M; ++j)
        a[j] = -p[j - 1];
    return E;
}

void ReflectionToArea(const double* k, int n, double* area, bool plain, bool normalise)
{
    if (n < 1)
        return;
    double A = 1;
    double largest = 0;
    // Runs from the last section to the first, relative to an area of 1 beyond the end; k = 0.5
    // shrinks the area to a third.
    for (int i = n - 1; i >= 0; --i) {
        A *= (1 - k[i]) / (1 + k[i]);
        area[i] = plain ? A : std::sqrt(A);
        largest = i == n - 1 ? area[i] : std::max(largest, area[i]);
    }
    if (normalise && largest != 0) {
        const double factor = 1 / largest;
        for (int i = 0; i < n; ++i)
            area[i] *= factor;
    }
}

bool FitLine(const double* x, const double* y, int n, double& slope, double& intercept)
{
    if (n < 1)
        return false;
    double mx = 0, my = 0;
    for (int i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    const double sxx = Dot(x, x, n);
    const double sxy = Dot(x, y, n);
    // This equals the sum of squared distances from the mean: x = 0, 1, 2 gives 5 - 3 * 1 = 2.
    const double denominator = sxx - n * mx * mx;
    // Equal x values can leave a rounding residue instead of an exact 0.
    if (denominator == 0 || std::all_of(x, x + n, [&](double v) { return v == x[0]; }))
        return false;
    slope = (sxy - n * mx * my) / denominator;
    intercept = my - slope * mx;
    return true;
}

} // namespace qor
