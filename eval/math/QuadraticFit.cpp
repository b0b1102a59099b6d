// CQuadraticFit and RaiseToPower.
#include "eval/math/QuadraticFit.h"

#include <lapacke.h>

#include <algorithm>
#include <cmath>

namespace qor {

// m_n is declared before the vectors, so it is already clamped to 0 or more when they take their
// sizes from it. Until an x setter runs, the design is all zero and a fit returns false.
CQuadraticFit::CQuadraticFit(int n)
    : m_n(std::max(n, 0))
    , m_design(static_cast<std::size_t>(m_n) * 3, 0.0)
    , m_x(static_cast<std::size_t>(m_n), 0.0)
    , m_y(static_cast<std::size_t>(m_n), 0.0)
{
}

void CQuadraticFit::SetXRamp(double start, double step)
{
    for (int k = 0; k < m_n; ++k)
        m_x[k] = start + k * step;
    // Solve reads both m_x and the design, so each setter must rebuild the design to keep the two
    // in step.
    BuildDesign();
}

void CQuadraticFit::SetX(const double* x)
{
    std::copy(x, x + m_n, m_x.begin());
    BuildDesign();
}

void CQuadraticFit::BuildDesign()
{
    for (int k = 0; k < m_n; ++k) {
        m_design[3 * k] = 1;
        m_design[3 * k + 1] = m_x[k];
        m_design[3 * k + 2] = m_x[k] * m_x[k];
    }
}

bool CQuadraticFit::Fit(const double* y)
{
    // The y values stay stored even when solving fails.
    std::copy(y, y + m_n, m_y.begin());
    return Solve();
}

bool CQuadraticFit::Solve()
{
    double normal[9] = {};
    double rhs[3] = {};
    for (int k = 0; k < m_n; ++k) {
        const double* row = &m_design[3 * static_cast<std::size_t>(k)];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                normal[3 * i + j] += row[i] * row[j];
            rhs[i] += row[i] * m_y[k];
        }
    }
    // dgesv replaces rhs with the coefficients. Points (0, 1), (1, 2), (2, 5) give 1, 0, 1, that
    // is y = 1 + x^2.
    lapack_int pivots[3] = {};
    // The normal matrix is symmetric: its row-major and column-major layouts are the same.
    if (LAPACKE_dgesv(LAPACK_COL_MAJOR, 3, 1, normal, 3, pivots, rhs, 3) != 0)
        return false;
    std::copy(rhs, rhs + 3, m_c);
    // Starting below zero lets the first point count even when its error is 0; on a tie the
    // earlier index stays.
    double sum = 0, largest = -1;
    int index = 0;
    for (int k = 0; k < m_n; ++k) {
        const double d = m_c[2] * m_x[k] * m_x[k] + m_c[1] * m_x[k] + m_c[0] - m_y[k];
        const double e = d * d;
        sum += e;
        if (e > largest) {
            largest = e;
            index = k;
        }
    }
    m_maxError = m_n > 0 ? std::sqrt(largest) : 0;
    m_maxErrorIndex = index;
    m_rmsError = m_n > 0 ? std::sqrt(sum / m_n) : 0;
    return true;
}

double RaiseToPower(double base, int exponent)
{
    return std::pow(base, static_cast<double>(exponent));
}

} // namespace qor
