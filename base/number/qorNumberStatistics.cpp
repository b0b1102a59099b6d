// Whole-value statistics, covariance, centring, the Gram matrix and the singular value
// decomposition of qorNumber values.
#include "base/number/qorNumber.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <lapacke.h>

#include "platform/Memory.h"

namespace qor {

namespace {

// Computes figures over the column-major elements of a value: single statistics, covariance or
// correlation of two columns, the product of the transpose with the value, and the singular value
// decomposition. The means come from two helpers that walk a plain array, so they serve a whole
// value and a single column alike. Methods with a result parameter check their input first and
// leave the results unwritten when they refuse it. RemoveMean instead rewrites the value in place.
double SumOf(const double* e, std::size_t n)
{
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += e[i];
    return sum;
}

double MeanOf(const double* e, std::size_t n)
{
    return SumOf(e, n) / static_cast<double>(n);
}

} // namespace

// Relies on the numeric order of the mode constants: the range check, the lone-element case and
// the choice between element and index all compare modes with <= or >.
bool qorNumber::Statistic(qorNumber& result, int mode) const
{
    if (!IsValid() || mode < kMinimum || mode > kMaximumIndex)
        return false;
    const double* e = GetColumnData(0);
    const std::size_t n = GetElementCount();
    // A lone element is its own minimum, maximum, sum and mean, while its spread and index are 0.
    // Answering here also keeps n - 1 below from being a zero divisor.
    if (n == 1)
        return result.SetFilled(mode <= kMean ? e[0] : 0.0, 1, 1);
    double value = 0;
    switch (mode) {
    case kMinimum:
    case kMaximum:
    case kMinimumIndex:
    case kMaximumIndex: {
        const bool minimum = mode == kMinimum || mode == kMinimumIndex;
        std::size_t best = 0;
        // The strict comparisons keep the first of equal elements: 4, 1, 1 gives index 1 for the
        // minimum. The index is 0-based and runs down the columns, so index 3 of a 2 x 3 value is
        // row 1, column 1.
        for (std::size_t i = 1; i < n; ++i)
            if (minimum ? e[i] < e[best] : e[i] > e[best])
                best = i;
        value = mode <= kMaximum ? e[best] : static_cast<double>(best);
        break;
    }
    case kSum:
        value = SumOf(e, n);
        break;
    case kMean:
        value = MeanOf(e, n);
        break;
    default: { // variance and deviation
        // Sample variance, divided by n - 1: for 2, 4, 6 the mean is 4, the squares add up to 8,
        // the variance is 4 and the deviation 2.
        const double mean = MeanOf(e, n);
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum += (e[i] - mean) * (e[i] - mean);
        value = sum / static_cast<double>(n - 1);
        if (mode == kDeviation)
            value = value > 0 ? std::sqrt(value) : 0.0;
    }
    }
    return result.SetFilled(value, 1, 1);
}

// Mode 0 gives the covariance, mode 1 the correlation coefficient, of two columns of equal length.
// For 1, 2, 3 and 2, 4, 6 the covariance is 2, the variances are 1 and 4, and the coefficient is 2
// / sqrt(4) = 1.
bool qorNumber::Correlation(const qorNumber& other, int mode, qorNumber& result) const
{
    if (!IsColumnVector() || !other.IsColumnVector() || other.m_rows != m_rows || (mode != 0 && mode != 1))
        return false;
    const std::size_t n = static_cast<std::size_t>(m_rows);
    const double* x = GetColumnData(0);
    const double* y = other.GetColumnData(0);
    const double mx = MeanOf(x, n);
    const double my = MeanOf(y, n);
    double cov = 0;
    double vx = 0;
    double vy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        cov += (x[i] - mx) * (y[i] - my);
        vx += (x[i] - mx) * (x[i] - mx);
        vy += (y[i] - my) * (y[i] - my);
    }
    const double d = static_cast<double>(n - 1);
    cov /= d;
    if (mode == 0)
        return result.SetFilled(cov, 1, 1);
    vx /= d;
    vy /= d;
    // A constant column has no correlation, though its covariance of 0 was still given above. The
    // negated test also refuses a NaN variance.
    if (!(vx > 0) || !(vy > 0))
        return false;
    return result.SetFilled(cov / std::sqrt(vx * vy), 1, 1);
}

// Mode 1 subtracts the overall mean, mode 2 each column's mean, mode 3 also scales each column to
// unit length, and mode 4 centres rows and columns together.
bool qorNumber::RemoveMean(int mode)
{
    if (!IsValid() || mode < 1 || mode > 4)
        return false;
    const std::size_t rows = static_cast<std::size_t>(m_rows);
    const std::size_t n = GetElementCount();
    double* e = GetColumnData(0);
    if (mode == 1) {
        const double mean = MeanOf(e, n);
        for (std::size_t i = 0; i < n; ++i)
            e[i] -= mean;
        return true;
    }
    std::vector<double> columnMeans(static_cast<std::size_t>(m_cols));
    for (int j = 0; j < m_cols; ++j)
        columnMeans[j] = MeanOf(GetColumnData(j), rows);
    if (mode == 3) {
        for (int j = 0; j < m_cols; ++j) {
            double* c = GetColumnData(j);
            double length = 0;
            for (std::size_t i = 0; i < rows; ++i)
                length += (c[i] - columnMeans[j]) * (c[i] - columnMeans[j]);
            length = std::sqrt(length);
            if (!(length > 0))
                return false;
            for (std::size_t i = 0; i < rows; ++i)
                c[i] = (c[i] - columnMeans[j]) / length;
        }
        return true;
    }
    std::vector<double> rowMeans(rows, 0.0);
    double overall = 0;
    // In mode 2 the row means and the overall mean stay 0, so the final loop subtracts the column
    // means alone.
    if (mode == 4) {
        for (int j = 0; j < m_cols; ++j) {
            const double* c = GetColumnData(j);
            for (std::size_t i = 0; i < rows; ++i)
                rowMeans[i] += c[i];
        }
        // The overall sum has to take each row's sum before that sum is divided into a mean.
        for (std::size_t i = 0; i < rows; ++i) {
            overall += rowMeans[i];
            rowMeans[i] /= m_cols;
        }
        overall /= static_cast<double>(n);
    }
    // Subtracting both means takes the overall mean away twice, so it is added back once. For
    // columns (1, 3) and (2, 6) the first element becomes 1 - 2 - 1.5 + 3 = 0.5, and each row and
    // column then adds up to 0.
    for (int j = 0; j < m_cols; ++j) {
        double* c = GetColumnData(j);
        for (std::size_t i = 0; i < rows; ++i)
            c[i] = c[i] - columnMeans[j] - rowMeans[i] + overall;
    }
    return true;
}

bool qorNumber::TransposeTimesSelf(qorNumber& result) const
{
    if (!IsValid())
        return false;
    // Built apart from result, so result may be this same value.
    qorNumber gram;
    if (!gram.Allocate(m_cols, m_cols))
        return false;
    for (int i = 0; i < m_cols; ++i) {
        const double* a = GetColumnData(i);
        // The product is symmetric: each pair of columns is multiplied once and stored on both
        // sides of the diagonal.
        for (int j = i; j < m_cols; ++j) {
            const double* b = GetColumnData(j);
            double dot = 0;
            for (int r = 0; r < m_rows; ++r)
                dot += a[r] * b[r];
            *gram.GetElementPtr(i, j) = dot;
            *gram.GetElementPtr(j, i) = dot;
        }
    }
    result = std::move(gram);
    return true;
}

bool qorNumber::SingularValueDecomposition(qorNumber& U, qorNumber& W, qorNumber& V) const
{
    if (!IsValid())
        return false;
    const lapack_int m = m_rows;
    const lapack_int n = m_cols;
    // A wide value has only m singular values. Its factors keep the shapes of a tall one (U like
    // the value, one value per column, V square): the columns of U and the values past the m-th
    // are 0, and V is completed to a full basis, so U diag(W) V^T is still the value.
    const lapack_int k = std::min(m, n);
    // 'A' makes LAPACK return all n rows of V^T for a wide value; 'S' would give only m of them.
    // In both cases u holds m x k elements.
    const char job = m < n ? 'A' : 'S';
    // An infinite element sends the divide-and-conquer iteration into a loop that never ends
    // (a NaN one it reports): both are refused first.
    const double* e = GetColumnData(0);
    if (!std::all_of(e, e + GetElementCount(), [](double x) { return std::isfinite(x); }))
        return false;
    // The work arrays and factors together, n x n twice among them, before any is allocated.
    const std::uint64_t rows = static_cast<std::uint64_t>(m);
    const std::uint64_t cols = static_cast<std::uint64_t>(n);
    // Counted in 64 bits, since the products can pass the int range. The copy and outU take rows x
    // cols each, vt and outV cols x cols each.
    if (!FitsInMemory(
            rows * cols * 2 + rows * static_cast<std::uint64_t>(k) + cols * cols * 2 + cols, sizeof(double)))
        return false;
    // LAPACK overwrites its input matrix, so it works on a copy.
    std::vector<double> a(GetColumnData(0), GetColumnData(0) + GetElementCount());
    std::vector<double> s(static_cast<std::size_t>(k));
    std::vector<double> u(static_cast<std::size_t>(m) * k);
    std::vector<double> vt(static_cast<std::size_t>(n) * n);
    // Divide and conquer: the same factors as the QR iteration, several times faster on
    // large matrices.
    const lapack_int info
        = LAPACKE_dgesdd(LAPACK_COL_MAJOR, job, m, n, a.data(), m, s.data(), u.data(), m, vt.data(), n);
    if (info != 0)
        return false;
    // A 2 x 3 value yields two singular values; the third becomes 0 here.
    s.resize(static_cast<std::size_t>(n), 0.0);
    qorNumber outU;
    qorNumber outW;
    qorNumber outV;
    if (!outU.SetFilled(0, m, n) || !outW.SetVector(s.data(), n) || !outV.Allocate(n, n))
        return false;
    // Both arrays are column-major with m rows, so u fills the first k columns and the zeros of
    // SetFilled remain in the others.
    std::copy(u.begin(), u.end(), outU.GetColumnData(0));
    for (lapack_int i = 0; i < n; ++i)
        for (lapack_int j = 0; j < n; ++j)
            *outV.GetElementPtr(i, j) = vt[static_cast<std::size_t>(i) * n + j]; // V = (V^T)^T
    // The outputs are replaced only after every step has succeeded.
    U = std::move(outU);
    W = std::move(outW);
    V = std::move(outV);
    return true;
}

} // namespace qor
