/*
 * Solves real and complex linear systems with LAPACK, and aligns or gathers the rows of matrices.
 * Both system builtins check shapes and finiteness, then share one template that copies the
 * matrices, picks LU or least squares and stores the solution. Alignment fills a table of step
 * codes by dynamic programming and walks it backwards to recover the path; gathering copies rows
 * by zero-based index, the same numbering the path uses. Results are built in local values and
 * moved into the call only on success.
 */
#include "eval/math/LinearSystemBuiltins.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

// Complex LAPACK arguments as std::complex<double>.
#define LAPACK_COMPLEX_CPP
#include <lapacke.h>

#include "eval/core/BuiltinArguments.h"
#include "platform/Memory.h"

namespace qor {

namespace {

enum ESolveMode { kAutomatic = 0, kLeastSquares = 1 };

// The mode of a third argument: 0 when absent or not 1 x 1; -1 for an invalid one.
int SolveMode(const SBuiltinCall& call)
{
    const int mode = IntegerOr(call, 2, kAutomatic);
    return mode == kAutomatic || mode == kLeastSquares ? mode : -1;
}

// The column-major elements of a value (complex values: interleaved pairs down each column).
template <class T> std::vector<T> Contiguous(const qorNumber& v)
{
    // LAPACK overwrites both matrices, with the factors and with the solution, so it must work on
    // copies of the const arguments. For a complex T the divisor is 2: a 4 x 3 value holds 12
    // doubles and gives 6 complex numbers, 2 per column.
    const T* first = reinterpret_cast<const T*>(v.GetColumnData(0));
    return std::vector<T>(first, first + v.GetElementCount() / (sizeof(T) / sizeof(double)));
}

bool StoreSolution(const double* solution, int rows, int cols, qorNumber& result)
{
    qorNumber out;
    if (!out.Allocate(rows, cols))
        return false;
    std::copy_n(solution, static_cast<std::size_t>(rows) * cols, out.GetColumnData(0));
    result = std::move(out);
    return true;
}

// Solves A X = B with m equations, n unknowns and k right-hand sides; scalar is double or
// lapack_complex_double (stored as two doubles). factor is 2 for complex values.
template <class T, class Gesv, class Gels>
bool Solve(const qorNumber& A, const qorNumber& B, int m, int n, int mode, int factor, Gesv gesv, Gels gels,
    qorNumber& result)
{
    const int k = B.GetCols();
    std::vector<T> a = Contiguous<T>(A);
    std::vector<T> b = Contiguous<T>(B);
    // A square system goes through LU unless mode 1 asks for least squares. A pivot that is
    // exactly zero makes gesv return a nonzero code; a nearly singular matrix still passes.
    if (mode == kAutomatic && m == n) {
        std::vector<lapack_int> pivots(static_cast<std::size_t>(n));
        if (gesv(LAPACK_COL_MAJOR, n, k, a.data(), n, pivots.data(), b.data(), n) != 0)
            return false;
        return StoreSolution(reinterpret_cast<const double*>(b.data()), factor * n, k, result);
    }
    // Fewer equations than unknowns leave the system underdetermined: refused.
    if (m < n)
        return false;
    // gels wants max(m, n) rows in b. With m >= n ensured above, the m rows copied from B are
    // enough.
    if (gels(LAPACK_COL_MAJOR, 'N', m, n, k, a.data(), m, b.data(), m) != 0)
        return false;
    return StoreSolution(reinterpret_cast<const double*>(b.data()), factor * m, k, result);
}

bool IsFinite(const qorNumber& v)
{
    const double* e = v.GetColumnData(0);
    return std::all_of(e, e + v.GetElementCount(), [](double x) { return std::isfinite(x); });
}

// Dynamic time warping of the rows of X (N) against those of Y (M): the path from (0, 0) to
// (N - 1, M - 1).
bool WarpingPath(const qorNumber& X, const qorNumber& Y, qorNumber& result)
{
    const int N = X.GetRows();
    const int M = Y.GetRows();
    const int d = X.GetCols();
    if (N <= 2 || M <= 2 || Y.GetCols() != d)
        return false;
    // Multiplied as size_t because N * M can overflow an int, as for 50000 x 50000 rows.
    const std::size_t cells = static_cast<std::size_t>(N) * static_cast<std::size_t>(M);
    // One byte per cell: a path over more than 2^31 cells is refused, and so is one whose step
    // codes memory cannot hold now.
    if (cells > (std::size_t(1) << 31) || !FitsInMemory(cells))
        return false;
    auto cost = [&](int i, int j) {
        double sum = 0;
        for (int c = 0; c < d; ++c) {
            const double diff = X.GetColumnData(c)[i] - Y.GetColumnData(c)[j];
            sum += diff * diff;
        }
        return sum;
    };
    std::vector<std::uint8_t> steps(cells); // step code of (i, j) at j * N + i
    // Two columns of accumulated cost are enough, since a cell looks back at most one step in i
    // and in j. Only the step codes are kept for the whole table, for the way back.
    std::vector<double> previous(static_cast<std::size_t>(N)), current(static_cast<std::size_t>(N));
    for (int j = 0; j < M; ++j) {
        for (int i = 0; i < N; ++i) {
            const double local = cost(i, j);
            std::uint8_t code = 0;
            double best = 0;
            if (i == 0 && j == 0) {
                best = 0;
            } else if (j == 0) {
                // A border cell has a single predecessor, so its code is fixed: 0 along j = 0 and
                // 2 along i = 0. This keeps back() from stepping to a negative index.
                best = current[i - 1];
                code = 0;
            } else if (i == 0) {
                best = previous[0];
                code = 2;
            } else {
                // Code 0 comes from (i - 1, j), 1 from (i - 1, j - 1) and 2 from (i, j - 1). The
                // strict comparisons let the earlier candidate win a tie: predecessors 5, 3, 3
                // give code 1.
                best = current[i - 1];
                code = 0;
                if (best > previous[i - 1]) {
                    best = previous[i - 1];
                    code = 1;
                }
                if (best > previous[i]) {
                    best = previous[i];
                    code = 2;
                }
            }
            current[i] = local + best;
            steps[static_cast<std::size_t>(j) * N + i] = code;
        }
        // current now holds outdated costs, but the next pass writes each entry before reading it.
        std::swap(previous, current);
    }
    auto back = [&](int& i, int& j) {
        switch (steps[static_cast<std::size_t>(j) * N + i]) {
        case 0:
            --i;
            break;
        case 1:
            --i;
            --j;
            break;
        default:
            --j;
        }
    };
    // The path is walked twice, first to count its cells, because its length depends on the steps
    // taken: from max(N, M) to N + M - 1.
    int length = 1;
    for (int i = N - 1, j = M - 1; i > 0 || j > 0; back(i, j))
        ++length;
    qorNumber path;
    if (!path.Allocate(length, 2))
        return false;
    // The walk starts at the end of the path, so the rows are filled from the last one up. The
    // loop breaks after storing (0, 0) in row 0, before back() could leave the table.
    int row = length - 1;
    for (int i = N - 1, j = M - 1;; back(i, j), --row) {
        *path.GetElementPtr(row, 0) = i;
        *path.GetElementPtr(row, 1) = j;
        if (i == 0 && j == 0)
            break;
    }
    result = std::move(path);
    return true;
}

bool GatherRows(const qorNumber& indices, const qorNumber& Y, qorNumber& result)
{
    if (!indices.IsColumnVector() || !Y.IsValid())
        return false;
    const int R = indices.GetRows();
    std::vector<int> rows(static_cast<std::size_t>(R));
    for (int i = 0; i < R; ++i) {
        // Every index is checked before the result is allocated. Order and repeats are free: 2, 0,
        // 2 gives row 2, row 0 and row 2 again.
        rows[i] = TruncateToInt(indices.GetColumnData(0)[i]);
        if (rows[i] < 0 || rows[i] >= Y.GetRows())
            return false;
    }
    qorNumber out;
    if (!out.Allocate(R, Y.GetCols()))
        return false;
    for (int j = 0; j < Y.GetCols(); ++j)
        for (int i = 0; i < R; ++i)
            *out.GetElementPtr(i, j) = Y.GetValue(rows[i], j);
    result = std::move(out);
    return true;
}

} // namespace

bool SolveRealSystem(const SBuiltinCall& call)
{
    const qorNumber& A = call.Arg(0);
    const qorNumber& B = call.Arg(1);
    const int mode = SolveMode(call);
    // The shape and validity tests come before IsFinite, which reads the elements. Infinities must
    // be caught here, as LAPACKE's own optional input check looks for NaN only.
    if (mode < 0 || A.GetRows() < 2 || A.GetCols() < 2 || B.GetRows() != A.GetRows() || !B.IsValid()
        || !IsFinite(A) || !IsFinite(B))
        return false;
    return Solve<double>(A, B, A.GetRows(), A.GetCols(), mode, 1, LAPACKE_dgesv, LAPACKE_dgels, call.result);
}

bool SolveComplexSystem(const SBuiltinCall& call)
{
    const qorNumber& A = call.Arg(0);
    const qorNumber& B = call.Arg(1);
    const int mode = SolveMode(call);
    // Real and imaginary parts alternate down a column, so the row count is twice the number of
    // equations and must be even. A 6 x 3 matrix A means 3 equations in 3 unknowns: only the rows
    // are halved.
    if (mode < 0 || A.GetRows() % 2 != 0 || A.GetRows() <= 2 || A.GetCols() < 2 || B.GetRows() != A.GetRows()
        || !B.IsValid() || !IsFinite(A) || !IsFinite(B))
        return false;
    return Solve<lapack_complex_double>(
        A, B, A.GetRows() / 2, A.GetCols(), mode, 2, LAPACKE_zgesv, LAPACKE_zgels, call.result);
}

bool AlignOrGather(const SBuiltinCall& call)
{
    double modeValue = 0;
    if (!GetScalarArgument(call, 0, modeValue))
        return false;
    const int mode = TruncateToInt(modeValue);
    if (mode == 0)
        return WarpingPath(call.Arg(1), call.Arg(2), call.result);
    if (mode == 1)
        return GatherRows(call.Arg(1), call.Arg(2), call.result);
    return false;
}

} // namespace qor
