/*
 * Resamples curves and maps, smooths columns, and forms differences and running sums. Interpolate
 * chooses between resampling a curve to a given length and evaluating a spline at given positions.
 * Resample does the stretching for both curves and map rows, with LinearAt or a spline as the rule
 * between samples. The handlers check their shapes first and write call.result last, so a refused
 * call leaves it alone.
 */
#include "eval/math/InterpolationBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

#include "base/number/NumericAlgorithms.h"
#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

constexpr double kNaturalEnd = 1e30;

// y(m) between the neighbours of position m by the linear rule; a neighbour equal to the
// gap marker is never interpolated.
double LinearAt(const double* y, int d, double m, const double* gap)
{
    int i = static_cast<int>(m);
    // The last position has no right neighbour, so it is expressed from the one before: with d =
    // 5, m = 4 gives i = 3 and f = 1, which yields y[4]. This needs d to be at least 2.
    if (i >= d - 1)
        i = d - 2;
    const double f = m - i;
    // An exact hit is returned before the gap test, so a sample beside a gap keeps its value.
    if (f == 0)
        return y[i];
    if (gap) {
        // The nearer neighbour decides, and a tie goes to the right one: between a gap and 10, f =
        // 0.5 gives 10 and f = 0.4 gives the gap marker.
        if (y[i] == *gap)
            return y[i + 1] != *gap && f >= 0.5 ? y[i + 1] : *gap;
        if (y[i + 1] == *gap)
            return f < 0.5 ? y[i] : *gap;
    }
    return y[i] + f * (y[i + 1] - y[i]);
}

// n values from the d values of y: the ends kept, result k at k (d - 1) / (n - 1).
template <class At> void Resample(double* out, const double* y, int d, int n, At at)
{
    // Equal lengths are copied so that no rounding touches the values.
    if (d == n) {
        std::copy_n(y, n, out);
        return;
    }
    // n must be at least 2, or this divides by zero. Three values stretched to five give h = 0.5
    // and the inner positions 0.5, 1 and 1.5.
    const double h = static_cast<double>(d - 1) / (n - 1);
    out[0] = y[0];
    double m = h;
    for (int k = 1; k < n - 1; ++k, m += h)
        out[k] = at(m);
    // The last value is copied directly, so the rounding that builds up in m cannot affect the
    // end.
    out[n - 1] = y[d - 1];
}

bool ResampleCurve(const SBuiltinCall& call)
{
    const qorNumber& y = call.Arg(0);
    // Interpolate has already established that argument 0 is a column and argument 1 a scalar, so
    // neither is tested again.
    const int n = TruncateToInt(call.Arg(1).GetValue(0, 0));
    const int method = IntegerOr(call, 2, 0);
    if (n < 2 || (method != 0 && method != 1) || n > qorNumber::kMaxRows)
        return false;
    const int d = y.GetRows();
    const double* py = y.GetColumnData(0);
    qorNumber result;
    if (!result.Allocate(n, 1))
        return false;
    if (method == 0) {
        const double gapValue = call.count > 3 && call.Arg(3).IsValid() ? call.Arg(3).GetValue(0, 0) : 0;
        // A pointer tells "no gap marker" apart from a marker whose value is 0.
        const double* gap = call.count > 3 && call.Arg(3).IsValid() ? &gapValue : nullptr;
        Resample(result.GetColumnData(0), py, d, n, [&](double m) { return LinearAt(py, d, m, gap); });
    } else {
        // The spline's abscissae are the sample indices 0 to d - 1, the same scale on which
        // Resample hands out its positions.
        std::vector<double> x(static_cast<std::size_t>(d));
        std::iota(x.begin(), x.end(), 0.0);
        CNaturalSpline spline;
        if (!spline.Init(x.data(), py, d, kNaturalEnd, kNaturalEnd))
            return false;
        Resample(result.GetColumnData(0), py, d, n, [&](double m) { return spline.Evaluate(m); });
    }
    call.result = std::move(result);
    return true;
}

bool SplineThroughPoints(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    const qorNumber& y = call.Arg(1);
    const qorNumber& xi = call.Arg(2);
    if (!x.IsColumnVector() || !y.IsColumnVector() || x.GetRows() != y.GetRows() || !xi.IsValid())
        return false;
    CNaturalSpline spline;
    if (!spline.Init(x.GetColumnData(0), y.GetColumnData(0), x.GetRows(), kNaturalEnd, kNaturalEnd))
        return false;
    // The result starts as a copy of the positions; each element is read as a position and then
    // replaced by the spline value there. The result therefore has the shape of xi, which may be a
    // matrix.
    qorNumber result(xi);
    double* e = result.GetColumnData(0);
    const std::size_t n = result.GetElementCount();
    for (std::size_t i = 0; i < n; ++i)
        e[i] = spline.Evaluate(e[i]);
    call.result = std::move(result);
    return true;
}

} // namespace

bool Interpolate(const SBuiltinCall& call)
{
    // Tested first because a scalar second argument means a target length. The spline form needs a
    // column of y values there, so the two forms cannot be confused.
    if (call.Arg(0).IsColumnVector() && call.Arg(1).IsScalar())
        return ResampleCurve(call);
    return call.count >= 3 && SplineThroughPoints(call);
}

// Works in two passes. The first L(i) values of row i are stretched over all n columns, and then
// the rows, placed at the positions t, are interpolated onto equal steps. L and t must be columns
// with one entry per row of M.
bool ResampleMap(const SBuiltinCall& call)
{
    double mode = 0;
    if (call.count < 4 || !GetScalarArgument(call, 0, mode) || mode != 0)
        return false;
    const qorNumber& M = call.Arg(1);
    const qorNumber& L = call.Arg(2);
    const qorNumber& t = call.Arg(3);
    const int c = M.GetRows();
    const int n = M.GetCols();
    if (c < 3 || n < 3 || !L.IsColumnVector() || L.GetRows() != c || !t.IsColumnVector() || t.GetRows() != c)
        return false;
    // The stretched map, row by row (row i in out[i * n ...]).
    std::vector<double> stretched(static_cast<std::size_t>(c) * n);
    // Each row is gathered into a contiguous buffer, since the storage of a qorNumber runs down
    // the columns while Resample reads consecutive values.
    std::vector<double> row(static_cast<std::size_t>(n));
    for (int i = 0; i < c; ++i) {
        const int length = TruncateToInt(L.GetColumnData(0)[i]);
        if (length < 3 || length > n)
            return false;
        M.GetRow(i, row.data());
        Resample(&stretched[static_cast<std::size_t>(i) * n], row.data(), length, n,
            [&](double m) { return LinearAt(row.data(), length, m, nullptr); });
    }
    const double* pt = t.GetColumnData(0);
    double smallest = 0, largest = 0;
    for (int i = 1; i < c; ++i) {
        const double step = pt[i] - pt[i - 1];
        // The positions must rise strictly; the negated test refuses NaN too. Later divisions by D
        // and by the differences of tn depend on it.
        if (!(step > 0))
            return false;
        smallest = i == 1 ? step : std::min(smallest, step);
        largest = i == 1 ? step : std::max(largest, step);
    }
    qorNumber result;
    // Positions that are already evenly spaced need no second pass, so the stretched rows are the
    // result.
    if (smallest == largest) {
        if (!result.Allocate(c, n))
            return false;
        for (int i = 0; i < c; ++i)
            for (int j = 0; j < n; ++j)
                *result.GetElementPtr(i, j) = stretched[static_cast<std::size_t>(i) * n + j];
        call.result = std::move(result);
        return true;
    }
    const double D = pt[c - 1] - pt[0];
    // The smallest step sets the new spacing. For t = 0, 1, 3 the span is 3 and the smallest step
    // 1, which gives 3 steps and 4 output rows.
    const double steps = std::floor(D / smallest);
    // Checked as a double before the cast to int; the upper bound leaves room for the extra row in
    // s + 1.
    if (!(steps >= 2) || steps >= qorNumber::kMaxRows)
        return false;
    const int s = static_cast<int>(steps);
    if (!result.Allocate(s + 1, n))
        return false;
    std::vector<double> tn(static_cast<std::size_t>(c));
    for (int i = 0; i < c; ++i)
        tn[i] = (pt[i] - pt[0]) / D;
    auto copyRow = [&](int out, int in) {
        for (int j = 0; j < n; ++j)
            *result.GetElementPtr(out, j) = stretched[static_cast<std::size_t>(in) * n + j];
    };
    copyRow(0, 0);
    double at = 1.0 / s;
    int k = 0;
    for (int j = 1; j < s; ++j, at += 1.0 / s) {
        // Both position lists rise, so k only ever moves forward. It stops at c - 2, which keeps
        // row k + 1 inside the map.
        while (k + 1 < c - 1 && tn[k + 1] <= at)
            ++k;
        if (tn[k] == at) {
            copyRow(j, k);
            continue;
        }
        // With t = 0, 1, 3, tn is 0, 1/3, 1. Output row 2 lies at 2/3, so k is 1 and f is 0.5,
        // halfway between input rows 1 and 2.
        const double f = (at - tn[k]) / (tn[k + 1] - tn[k]);
        for (int col = 0; col < n; ++col) {
            const double a = stretched[static_cast<std::size_t>(k) * n + col];
            const double b = stretched[static_cast<std::size_t>(k + 1) * n + col];
            *result.GetElementPtr(j, col) = a + f * (b - a);
        }
    }
    copyRow(s, c - 1);
    call.result = std::move(result);
    return true;
}

// Mode 0 averages a window of w rows on either side, mode 1 weights it by distance, mode 2 takes
// its maximum, and mode 3 averages over a square neighbourhood across rows and columns. The half
// width may not exceed half the row count.
bool SmoothValues(const SBuiltinCall& call)
{
    const qorNumber& y = call.Arg(0);
    const int mode = IntegerOr(call, 1, 0);
    const int w = IntegerOr(call, 2, 1);
    const int rows = y.GetRows();
    const int cols = y.GetCols();
    if (rows < 2 || mode < 0 || mode > 3 || w < 1 || rows / 2 < w)
        return false;
    qorNumber result;
    if (mode == 3) {
        if (!result.Allocate(rows, cols))
            return false;
        for (int j = 0; j < cols; ++j)
            for (int i = 0; i < rows; ++i) {
                double sum = 0, weights = 0;
                // The neighbourhood is cut off at the borders, and dividing by the weights
                // actually used keeps the mean correct there.
                for (int dj = std::max(-w, -j); dj <= std::min(w, cols - 1 - j); ++dj) {
                    for (int di = std::max(-w, -i); di <= std::min(w, rows - 1 - i); ++di) {
                        // The distance is the larger of the two offsets, so cells form square
                        // rings. Ring m has 8m cells of weight 1 / (8m), so a complete ring weighs
                        // as much as the centre cell.
                        const int m = std::max(std::abs(di), std::abs(dj));
                        const double weight = m == 0 ? 1.0 : 1.0 / (8.0 * m);
                        sum += weight * y.GetValue(i + di, j + dj);
                        weights += weight;
                    }
                }
                *result.GetElementPtr(i, j) = sum / weights;
            }
        call.result = std::move(result);
        return true;
    }
    const int hop = IntegerOr(call, 3, 1);
    if (hop < 1 || hop > rows / 2)
        return false;
    // Only whole hops count: 10 rows with a hop of 3 give 3 results, centred on rows 0, 3 and 6.
    // Mode 3 has returned before this and ignores the hop.
    const int outRows = rows / hop;
    if (!result.Allocate(outRows, cols))
        return false;
    for (int c = 0; c < cols; ++c) {
        const double* in = y.GetColumnData(c);
        double* out = result.GetColumnData(c);
        for (int j = 0; j < outRows; ++j) {
            const int p = j * hop;
            double sum = 0, weights = 0, maximum = 0;
            int inside = 0;
            for (int q = std::max(0, p - w); q <= std::min(rows - 1, p + w); ++q, ++inside) {
                // The weights in mode 1 are 1 at the centre, 1/2 beside it, then 1/3, and so on.
                const double weight = mode == 1 ? 1.0 / (std::abs(q - p) + 1) : 1.0;
                sum += weight * in[q];
                weights += weight;
                // The maximum starts from the first value in the window and not from 0, so windows
                // of negative values come out right.
                maximum = inside == 0 ? in[q] : std::max(maximum, in[q]);
            }
            if (mode == 2)
                out[j] = maximum;
            else if (mode == 0 && inside < 2)
                out[j] = sum;
            else
                out[j] = weights > 0 ? sum / weights : 0.0;
        }
    }
    call.result = std::move(result);
    return true;
}

bool Differences(const SBuiltinCall& call)
{
    const qorNumber& first = call.Arg(0);
    const qorNumber* y = &first;
    double factor = 1;
    const qorNumber* x = nullptr;
    double divisor = 1;
    // A scalar in front is a factor for the earlier value, and y moves to the second place.
    // Otherwise the second argument gives either the x positions or one common divisor, where a
    // divisor that is not positive counts as 1.
    if (call.count >= 2 && first.IsScalar()) {
        factor = first.GetValue(0, 0);
        y = &call.Arg(1);
    } else if (call.count >= 2) {
        const qorNumber& second = call.Arg(1);
        if (second.IsColumnVector())
            x = &second;
        else if (second.IsScalar())
            divisor = second.GetValue(0, 0) > 0 ? second.GetValue(0, 0) : 1.0;
        else
            return false;
    }
    if (!y->IsColumnVector() || (x && x->GetRows() != y->GetRows()))
        return false;
    const int n = y->GetRows();
    const double* py = y->GetColumnData(0);
    std::vector<double> out(static_cast<std::size_t>(n - 1));
    for (int k = 0; k + 1 < n; ++k) {
        if (x) {
            const double step = x->GetColumnData(0)[k + 1] - x->GetColumnData(0)[k];
            // Steps that are zero, negative or NaN give 0 and are not divided by.
            out[k] = step > 0 ? (py[k + 1] - py[k]) / step : 0.0;
        } else {
            // With factor 0.5 the values 2, 4, 8 give 3 and 6; with the default factor and divisor
            // this is the plain difference.
            out[k] = (py[k + 1] - factor * py[k]) / divisor;
        }
    }
    return call.result.SetVector(out.data(), n - 1);
}

bool RunningIntegral(const SBuiltinCall& call)
{
    const qorNumber& y = call.Arg(0);
    if (!y.IsColumnVector())
        return false;
    const int n = y.GetRows();
    const double* py = y.GetColumnData(0);
    // Weights of 1 make the result a plain running sum when there is no second argument.
    std::vector<double> weight(static_cast<std::size_t>(n), 1.0);
    bool withStart = false;
    double start = 0;
    if (call.count >= 2) {
        const qorNumber& second = call.Arg(1);
        // The form follows from the shape: a scalar is one common width, n values are individual
        // widths, and n + 1 values are edges whose differences are the widths. The optional start
        // value is read in the two column forms only.
        if (second.IsScalar()) {
            std::fill(weight.begin(), weight.end(), second.GetValue(0, 0));
        } else if (second.IsColumnVector() && second.GetRows() == n) {
            std::copy_n(second.GetColumnData(0), n, weight.begin());
            withStart = GetScalarArgument(call, 2, start);
        } else if (second.IsColumnVector() && second.GetRows() == n + 1) {
            const double* edges = second.GetColumnData(0);
            for (int k = 0; k < n; ++k)
                weight[k] = edges[k + 1] - edges[k];
            withStart = GetScalarArgument(call, 2, start);
        } else {
            return false;
        }
    }
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    double sum = start;
    // A given start value becomes the first output, so the result then has n + 1 values.
    if (withStart)
        out.push_back(sum);
    for (int k = 0; k < n; ++k) {
        // For y = 1, 2, 3 and edges 0, 1, 3, 6 the widths are 1, 2, 3 and the sums 1, 5, 14; a
        // start of 10 gives 10, 11, 15, 24.
        sum += py[k] * weight[k];
        out.push_back(sum);
    }
    return call.result.SetVector(out.data(), static_cast<int>(out.size()));
}

} // namespace qor
