// Determinant and inverse by LU decomposition.
//
// The decomposition reads the column-major array as rows, i.e. it decomposes the
// transpose; that leaves the determinant unchanged, and the inverse is assembled
// transposed back. A singular matrix fails in both operations alike: an inverse is never
// made from a pivot that had to be replaced.
#include "base/number/qorNumberLinear.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace qor::qorNumberDetail {

namespace {

// Smallest normal float: rows and pivots below it count as zero.
constexpr double kTiny = 1.1754943508222875e-38;

class LuDecomposition {
public:
    // a: n x n, element (r, c) of the decomposed matrix at a[r * n + c].
    LuDecomposition(const double* a, int n)
        : m_n(n)
        , m_lu(a, a + static_cast<std::size_t>(n) * n)
        , m_pivot(n)
    {
    }

    bool Decompose()
    {
        const int n = m_n;
        std::vector<double> scale(n);
        for (int i = 0; i < n; ++i) {
            double big = 0;
            const double* row = Row(i);
            for (int j = 0; j < n; ++j)
                big = std::fabs(row[j]) > big ? std::fabs(row[j]) : big;
            if (big < kTiny)
                return false;
            scale[i] = 1.0 / big;
        }
        // Column j is worked on in a contiguous copy so that every inner product runs
        // over two contiguous arrays.
        std::vector<double> column(n);
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k)
                column[k] = Row(k)[j];
            for (int i = 0; i < j; ++i)
                column[i] -= Inner(Row(i), column.data(), i);
            double big = 0;
            int pivot = j;
            for (int i = j; i < n; ++i) {
                column[i] -= Inner(Row(i), column.data(), j);
                const double scaled = scale[i] * std::fabs(column[i]);
                if (scaled >= big) { // a later row wins a tie
                    big = scaled;
                    pivot = i;
                }
            }
            for (int k = 0; k < n; ++k)
                Row(k)[j] = column[k];
            if (pivot != j) {
                std::swap_ranges(Row(pivot), Row(pivot) + n, Row(j));
                m_parity = -m_parity;
                scale[pivot] = scale[j];
            }
            m_pivot[j] = pivot;
            const double diagonal = Row(j)[j];
            if (std::fabs(diagonal) < kTiny)
                return false;
            const double reciprocal = 1.0 / diagonal;
            for (int i = j + 1; i < n; ++i)
                Row(i)[j] *= reciprocal;
        }
        return true;
    }

    double Determinant() const
    {
        double d = m_parity;
        for (int j = 0; j < m_n; ++j)
            d *= m_lu[static_cast<std::size_t>(j) * m_n + j];
        return d;
    }

    // Solves the decomposed system for b in place: forward substitution with the row
    // exchanges, skipping the leading zeros of b, then back substitution.
    void Solve(double* b) const
    {
        const int n = m_n;
        int firstNonZero = -1;
        for (int i = 0; i < n; ++i) {
            const int p = m_pivot[i];
            double sum = b[p];
            b[p] = b[i];
            if (firstNonZero >= 0)
                sum -= Inner(Row(i) + firstNonZero, b + firstNonZero, i - firstNonZero);
            else if (sum != 0)
                firstNonZero = i;
            b[i] = sum;
        }
        for (int i = n - 1; i >= 0; --i) {
            const double* row = Row(i);
            b[i] = (b[i] - Inner(row + i + 1, b + i + 1, n - 1 - i)) / row[i];
        }
    }

private:
    double* Row(int r) { return m_lu.data() + static_cast<std::ptrdiff_t>(r) * m_n; }
    const double* Row(int r) const { return m_lu.data() + static_cast<std::ptrdiff_t>(r) * m_n; }

    // Sum of x[k] * y[k] for k below count, in k order.
    static double Inner(const double* x, const double* y, int count)
    {
        double sum = 0;
        for (int k = 0; k < count; ++k)
            sum += x[k] * y[k];
        return sum;
    }

    int m_n;
    std::vector<double> m_lu;
    std::vector<int> m_pivot;
    double m_parity = 1;
};

} // namespace

bool Determinant(const double* a, int n, double& determinant)
{
    if (n == 2) {
        determinant = a[0] * a[3] - a[1] * a[2];
        return true;
    }
    if (n < 2)
        return false;
    LuDecomposition lu(a, n);
    if (!lu.Decompose())
        return false;
    determinant = lu.Determinant();
    return true;
}

bool InvertMatrix(const double* a, int n, double* out)
{
    if (n == 2) {
        const double d = a[0] * a[3] - a[2] * a[1];
        if (d == 0)
            return false;
        out[0] = a[3] / d;
        out[1] = -a[1] / d;
        out[2] = -a[2] / d;
        out[3] = a[0] / d;
        return true;
    }
    if (n < 2)
        return false;
    LuDecomposition lu(a, n);
    if (!lu.Decompose())
        return false;
    // The decomposed matrix is the transpose, so the solution for the unit vector e(i) is
    // row i of the inverse.
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i) {
        std::fill(b.begin(), b.end(), 0.0);
        b[i] = 1;
        lu.Solve(b.data());
        for (int j = 0; j < n; ++j)
            out[static_cast<std::ptrdiff_t>(j) * n + i] = b[j];
    }
    return true;
}

} // namespace qor::qorNumberDetail
