#include "dsp/lpc/LinearPrediction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/number/TargetClones.h"

namespace qor {

namespace {

// Sum of a[i] b[i] over n terms in sixteen running sums (four four-wide vectors), so that
// the loop does not wait on one accumulator; built for the processor's vector units where it
// has them (the fused multiply-add clone) and for any x86-64 otherwise.
using Double4 = double __attribute__((vector_size(32)));

QOR_TARGET_CLONES("arch=x86-64-v3", "default") double Dot(const double* a, const double* b, int n)
{
    Double4 s0 = {}, s1 = {}, s2 = {}, s3 = {};
    // s += a[0 ... 3] b[0 ... 3], by reference so that no vector crosses a call.
    const auto mulAdd = [](Double4 & sum, const double* pa, const double* pb) __attribute__((always_inline))
    {
        Double4 va, vb;
        std::memcpy(&va, pa, sizeof va);
        std::memcpy(&vb, pb, sizeof vb);
        sum += va * vb;
    };
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        mulAdd(s0, a + i, b + i);
        mulAdd(s1, a + i + 4, b + i + 4);
        mulAdd(s2, a + i + 8, b + i + 8);
        mulAdd(s3, a + i + 12, b + i + 12);
    }
    const Double4 total = (s0 + s1) + (s2 + s3);
    double sum = (total[0] + total[1]) + (total[2] + total[3]);
    for (; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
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
    if (!work) {
        own.resize(static_cast<std::size_t>(2 * M + 1));
        work = own.data();
    }
    Autocorrelation(x, N, M, work);
    return LevinsonRecursion(work, a, k, M, work + M + 1);
}

double LevinsonRecursion(const double* R, double* a, double* k, int M, double* p)
{
    if (M < 1) {
        if (M == 0)
            a[0] = 1;
        return R[0];
    }
    std::fill(p, p + M, 0.0);
    std::fill(k, k + M, 0.0);
    double E = R[0];
    if (E > 0) {
        k[0] = R[1] / R[0];
        p[0] = k[0];
        E = (1 - k[0] * k[0]) * R[0];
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
    const double denominator = sxx - n * mx * mx;
    // Equal x values can leave a rounding residue instead of an exact 0.
    if (denominator == 0 || std::all_of(x, x + n, [&](double v) { return v == x[0]; }))
        return false;
    slope = (sxy - n * mx * my) / denominator;
    intercept = my - slope * mx;
    return true;
}

} // namespace qor
