/*
 * Evaluates polynomials, fits them by least squares and finds their roots. Fits other than the
 * straight line build a column-major design matrix, whose first column is the constant term, and
 * share one solver for the normal equations. The root builtin only reads its options and passes
 * them on to the function that other code can call directly, which runs the solver and arranges
 * the roots in the chosen layout.
 */
#include "eval/math/PolynomialBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <lapacke.h>

#include "base/number/NumericAlgorithms.h"
#include "dsp/lpc/PolyRootSolver.h"
#include "eval/core/BuiltinArguments.h"
#include "platform/Memory.h"

namespace qor {

namespace {

// Solves the normal equations (V^T V) a = V^T y of the t x m design matrix V (column-major).
bool SolveNormalEquations(const std::vector<double>& V, int t, int m, const double* y, qorNumber& result)
{
    // Each entry of A is the dot product of two columns of V, so the system is only m x m however
    // many points there are.
    std::vector<double> A(static_cast<std::size_t>(m) * m);
    std::vector<double> b(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        const double* vi = &V[static_cast<std::size_t>(i) * t];
        for (int j = 0; j < m; ++j) {
            const double* vj = &V[static_cast<std::size_t>(j) * t];
            double dot = 0;
            for (int r = 0; r < t; ++r)
                dot += vi[r] * vj[r];
            A[static_cast<std::size_t>(j) * m + i] = dot;
        }
        double dot = 0;
        for (int r = 0; r < t; ++r)
            dot += vi[r] * y[r];
        b[i] = dot;
    }
    std::vector<lapack_int> pivots(static_cast<std::size_t>(m));
    // Columns of V that depend on each other, such as powers of x with fewer than m distinct x
    // values, make A singular. That gives false when elimination meets an exact zero pivot;
    // rounding can hide it.
    if (LAPACKE_dgesv(LAPACK_COL_MAJOR, m, 1, A.data(), m, pivots.data(), b.data(), m) != 0)
        return false;
    return result.SetVector(b.data(), m);
}

} // namespace

bool FindRootsOfPolynomial(const qorNumber& coefficients, bool descending, qorNumber& result, int layout)
{
    if (!coefficients.IsColumnVector() || layout < kRootsComplexColumn || layout > kRootsWithMultiplicity)
        return false;
    const int n = coefficients.GetRows();
    std::vector<double> re(static_cast<std::size_t>(n - 1)), im(static_cast<std::size_t>(n - 1));
    int count = 0;
    bool converged = false;
    if (!SolvePolynomialRoots(
            coefficients.GetColumnData(0), n, descending, re.data(), im.data(), count, converged)
        || count < 1)
        return false;
    qorNumber out;
    if (layout == kRootsComplexColumn || layout == kRootsByColumn) {
        if (!(layout == kRootsComplexColumn ? out.Allocate(2 * count, 1) : out.Allocate(2, count)))
            return false;
        double* e = out.GetColumnData(0); // (real, imaginary) pairs in both forms
        for (int i = 0; i < count; ++i) {
            e[2 * i] = re[i];
            e[2 * i + 1] = im[i];
        }
    } else {
        // A conjugate pair (two neighbouring roots) counts once, as its second root.
        std::vector<double> r, a;
        for (int i = 0; i < count; ++i) {
            // The test for a nonzero imaginary part keeps a double real root from passing as a
            // pair, which would lose one from its multiplicity. The roots i and -i become the
            // single entry (0, 1).
            if (im[i] != 0 && i + 1 < count && re[i + 1] == re[i] && im[i + 1] == -im[i])
                ++i;
            r.push_back(re[i]);
            a.push_back(std::fabs(im[i]));
        }
        std::vector<double> columns; // (real, |imaginary|, multiplicity) triples
        std::vector<bool> counted(r.size(), false);
        for (std::size_t i = 0; i < r.size(); ++i) {
            if (counted[i])
                continue;
            double multiplicity = 0;
            // Roots are grouped by exact equality, so two that differ by rounding alone stay
            // separate. Two roots at exactly 1 give the triple (1, 0, 2).
            for (std::size_t j = i; j < r.size(); ++j)
                if (!counted[j] && r[j] == r[i] && a[j] == a[i]) {
                    counted[j] = true;
                    ++multiplicity;
                }
            columns.insert(columns.end(), { r[i], a[i], multiplicity });
        }
        const int k = static_cast<int>(columns.size() / 3);
        if (!out.Allocate(3, k))
            return false;
        std::copy(columns.begin(), columns.end(), out.GetColumnData(0));
    }
    result = std::move(out);
    return true;
}

bool EvaluatePolynomial(const SBuiltinCall& call)
{
    const qorNumber& c = call.Arg(0);
    const qorNumber& x = call.Arg(1);
    if (!c.IsValid() || c.GetCols() != 1 || !x.IsValid())
        return false;
    const double* coefficient = c.GetColumnData(0);
    const int degree = c.GetRows();
    // The copy gives the result the shape of x and also serves as input: each element is read as x
    // until its sum replaces it.
    qorNumber result(x);
    double* e = result.GetColumnData(0);
    const std::size_t n = result.GetElementCount();
    for (std::size_t i = 0; i < n; ++i) {
        // degree is the number of coefficients here, one more than the highest power. For c = (1,
        // 2, 3) and x = 2 the sum runs 1, 5, 17.
        double sum = coefficient[0];
        double power = 1;
        for (int k = 1; k < degree; ++k) {
            power *= e[i];
            sum += coefficient[k] * power;
        }
        e[i] = sum;
    }
    call.result = std::move(result);
    return true;
}

bool PolynomialRegression(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    const qorNumber& y = call.Arg(1);
    if (!y.IsColumnVector() || x.GetRows() != y.GetRows())
        return false;
    const int t = y.GetRows();
    const double* py = y.GetColumnData(0);
    if (x.IsColumnVector()) {
        const int degree = IntegerOr(call, 2, 1);
        if (degree == 1) {
            double slope = 0, intercept = 0, r = 0;
            LinearRegression(x.GetColumnData(0), py, t, slope, intercept, r);
            // Lowest power first, the order in which the general fit returns its coefficients too.
            const double line[2] = { intercept, slope };
            return call.result.SetVector(line, 2);
        }
        // A fit of degree t - 1 has as many coefficients as points and is the highest allowed;
        // beyond that the normal equations are singular.
        if (degree <= 0 || degree >= t)
            return false;
        const int m = degree + 1;
        // The design matrix (t x m) and the normal equations (m x m) grow with the square of
        // the degree the script chooses.
        const std::uint64_t columns = static_cast<std::uint64_t>(m);
        // The products are taken in 64 bits: both factors are below 2^31, so the sum stays below
        // 2^63.
        if (!FitsInMemory(static_cast<std::uint64_t>(t) * columns + columns * columns, sizeof(double)))
            return false;
        std::vector<double> V(static_cast<std::size_t>(t) * m);
        const double* px = x.GetColumnData(0);
        for (int r = 0; r < t; ++r)
            V[r] = 1;
        // Each column is the previous one times x, so a point with x = 2 gets the row 1, 2, 4, 8.
        for (int j = 1; j < m; ++j)
            for (int r = 0; r < t; ++r)
                V[static_cast<std::size_t>(j) * t + r] = V[static_cast<std::size_t>(j - 1) * t + r] * px[r];
        return SolveNormalEquations(V, t, m, py, call.result);
    }
    const int k = x.GetCols();
    // Several columns mean a linear fit in k variables plus a constant, which needs at least k + 1
    // points. The degree argument is not read here.
    if (k < 2 || t < k + 1)
        return false;
    const int m = k + 1;
    // The fill value 1 remains in the first column as the constant term; x is copied in behind it,
    // starting at element t.
    std::vector<double> V(static_cast<std::size_t>(t) * m, 1.0);
    std::copy(x.GetColumnData(0), x.GetColumnData(0) + static_cast<std::size_t>(t) * k, V.begin() + t);
    return SolveNormalEquations(V, t, m, py, call.result);
}

bool PolynomialRoots(const SBuiltinCall& call)
{
    double descending = 0;
    double layout = kRootsComplexColumn;
    // An absent option keeps its default, but one that is given and cannot be read as a scalar
    // fails the call.
    if ((call.count > 1 && !GetScalarArgument(call, 1, descending))
        || (call.count > 2 && !GetScalarArgument(call, 2, layout)))
        return false;
    return FindRootsOfPolynomial(call.Arg(0), descending != 0, call.result, TruncateToInt(layout));
}

} // namespace qor
