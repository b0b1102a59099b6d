// "AMUD3" sub-commands 4 and 5: a path through candidate columns, its stable runs (windows a
// parabola fits within a tolerance) and a summary of the runs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "eval/amud/Amud3Analyses.h"
#include "eval/math/QuadraticFit.h"

namespace qor {

namespace {

// Turns a table of up to three candidate value and strength columns into one path, then keeps only
// the stretches that a parabola fits closely. CandidatePath picks one value per row, with 0 for
// none; PathWithRuns fills one-row gaps, slides a window of n rows along the path and merges
// consecutive passing windows into runs. PointSummary then describes all kept points and,
// separately, the longest run. Both commands share this route and differ only in whether the
// summary is returned as a second column. Its 13 values are the number of runs and two blocks of
// six.
constexpr int kSummarySize = 13;

// The path: per row the candidate of a thresholded column, chosen to continue the value of
// the row before within runs of rows that have candidates.
std::vector<double> CandidatePath(const qorNumber& X, const double* thresholds, int o)
{
    const int N = X.GetRows();
    std::vector<double> path(N, 0.0);
    // With a single threshold there is nothing to choose between, so each row is decided alone by
    // column 4.
    if (o == 1) {
        for (int k = 0; k < N; ++k)
            path[k] = X.GetValue(k, 4) > thresholds[0] ? X.GetValue(k, 3) : 0;
        return path;
    }
    // Candidate i has its value in column 3 + 2i and its strength in column 4 + 2i, so three
    // thresholds reach column 8, the last of the nine.
    std::vector<std::vector<double>> candidates(N);
    for (int k = 0; k < N; ++k)
        for (int i = 0; i < o; ++i)
            if (X.GetValue(k, 4 + 2 * i) > thresholds[i])
                candidates[k].push_back(X.GetValue(k, 3 + 2 * i));
    const auto closest = [&](int k, double previous) {
        double best = candidates[k][0];
        for (double c : candidates[k])
            if (std::fabs(c - previous) < std::fabs(best - previous))
                best = c;
        return best;
    };
    for (int begin = 0; begin < N;) {
        if (candidates[begin].empty()) {
            ++begin;
            continue;
        }
        int end = begin;
        while (end + 1 < N && !candidates[end + 1].empty())
            ++end;
        // The run is traced outwards from the row with the largest column 6, the earliest on ties,
        // so that each further row has a settled neighbour to follow.
        int anchor = begin;
        for (int k = begin + 1; k <= end; ++k)
            if (X.GetValue(k, 6) > X.GetValue(anchor, 6))
                anchor = k;
        path[anchor] = candidates[anchor][0];
        for (int k = anchor - 1; k >= begin; --k)
            path[k] = closest(k, path[k + 1]);
        for (int k = anchor + 1; k <= end; ++k)
            path[k] = closest(k, path[k - 1]);
        begin = end + 1;
    }
    return path;
}

// Six values summarising m points out of N rows: share, mean, smallest, largest, and from
// four points on the rms error of a parabola through the centred points with a shape code.
void PointSummary(
    const std::vector<double>& x, const std::vector<double>& y, int N, double tolerance, double* out)
{
    const int m = static_cast<int>(y.size());
    std::fill(out, out + 6, 0.0);
    if (m == 0)
        return;
    double meanX = 0, meanY = 0;
    for (int i = 0; i < m; ++i) {
        meanX += x[i] / m;
        meanY += y[i] / m;
    }
    out[0] = static_cast<double>(m) / N;
    out[1] = meanY;
    out[2] = *std::min_element(y.begin(), y.end());
    out[3] = *std::max_element(y.begin(), y.end());
    if (m < 4)
        return;
    std::vector<double> cx(m), cy(m);
    for (int i = 0; i < m; ++i) {
        cx[i] = x[i] - meanX;
        cy[i] = y[i] - meanY;
    }
    CQuadraticFit fit(m);
    fit.SetX(cx.data());
    if (!fit.Fit(cy.data()))
        return;
    const double c0 = fit.GetC0(), c1 = fit.GetC1(), c2 = fit.GetC2();
    const auto at = [&](double v) { return c0 + c1 * v + c2 * v * v; };
    double C = std::max(at(cx.front()), at(cx.back()));
    double D = std::min(at(cx.front()), at(cx.back()));
    const double middle = (cx.front() + cx.back()) / 2;
    // A parabola's slope at the midpoint equals the slope between its ends, so 3 means that the
    // fit ends lower than it starts.
    const double falling = 2 * c2 * middle + c1 < 0 ? 3 : 2;
    double code = falling;
    if (c2 != 0) {
        const double v = -c1 / (2 * c2);
        const double fv = at(v);
        // The code must be chosen while C is still the higher end value, because once C is raised
        // to fv a peak could not be told. For -v * v over -3 .. 3 the ends give -9 and the vertex
        // 0, hence code 4.
        if (cx[1] < v && v < cx[m - 2])
            code = fv > C ? 4 : 5;
        if (cx.front() < v && v < cx.back()) {
            C = std::max(C, fv);
            D = std::min(D, fv);
        }
    }
    if (tolerance > C - D)
        code = 1;
    out[4] = fit.GetRmsError();
    out[5] = code;
}

// The points (row, value) of rows first .. last with a positive value.
void PositivePoints(
    const std::vector<double>& values, int first, int last, std::vector<double>& x, std::vector<double>& y)
{
    for (int k = first; k <= last; ++k)
        if (values[k] > 0) {
            x.push_back(k);
            y.push_back(values[k]);
        }
}

bool PathWithRuns(const SAmudCall& call, bool withSummary)
{
    if (!call.Has(1))
        return false;
    const qorNumber& X = call.Arg(0);
    const int N = X.GetRows();
    const double* thresholds = nullptr;
    int o = 0;
    if (N < 3 || X.GetCols() != 9 || !call.Column(1, 1, thresholds, o, true) || o > 3)
        return false;
    const int n = call.IntegerOr(2, 0);
    const double T = call.ScalarOr(3, 0);
    const double tolerance = call.Has(4) && call.Arg(4).IsValid() ? call.Arg(4).GetValue(0, 0) : 1.0;

    std::vector<double> path = CandidatePath(X, thresholds, o);
    // A one-row gap takes the mean of its neighbours if they differ by less than 2T: 100, 0, 104
    // with T = 3 becomes 100, 102, 104. With T = 0 no gap is filled.
    for (int k = 1; k + 1 < N; ++k)
        if (path[k] == 0 && path[k - 1] > 0 && path[k + 1] > 0
            && std::fabs(path[k - 1] - path[k + 1]) < 2 * T)
            path[k] = (path[k - 1] + path[k + 1]) / 2;

    std::vector<double> result = path;
    double summary[kSummarySize] = {};
    // A parabola passes exactly through any three points, so shorter windows would prove nothing.
    // Without a usable n and T the path itself is the result and the summary stays 0.
    if (n >= 4 && T > 0) {
        std::fill(result.begin(), result.end(), 0.0);
        // Only windows shorter than the path are fitted: a longer one never needs its points.
        CQuadraticFit fit(std::min(n, N));
        fit.SetXRamp(0, 1);
        bool open = false;
        int runStart = 0, runEnd = 0, runs = 0, longestStart = 0, longestEnd = -1;
        const auto close = [&] {
            if (!open)
                return;
            open = false;
            ++runs;
            // The initial end of -1 lets the first run win, and the strict comparison keeps the
            // earliest of equally long runs.
            if (runEnd - runStart > longestEnd - longestStart) {
                longestStart = runStart;
                longestEnd = runEnd;
            }
        };
        for (int s = 0; s + n < N; ++s) {
            const double* window = path.data() + s;
            if (std::find(window, window + n, 0.0) != window + n || !fit.Fit(window)
                || !(fit.GetMaxError() < T)) {
                // Rows already written stay in the result, so runs can overlap: with n = 5,
                // windows passing at 0 and 2 but not at 1 give the runs 0 .. 4 and 2 .. 6, counted
                // as two.
                close();
                continue;
            }
            if (!open) {
                open = true;
                runStart = s;
                std::copy(window, window + n, result.begin() + s);
            } else {
                result[s + n - 1] = window[n - 1];
            }
            runEnd = s + n - 1;
        }
        close();
        if (runs > 0) {
            summary[0] = runs;
            std::vector<double> x, y;
            PositivePoints(result, 0, N - 1, x, y);
            PointSummary(x, y, N, tolerance, summary + 1);
            x.clear();
            y.clear();
            PositivePoints(result, longestStart, longestEnd, x, y);
            PointSummary(x, y, N, tolerance, summary + 7);
        }
    }
    if (!withSummary)
        return call.Result().SetVector(result.data(), N);
    const int rows = std::max(N, kSummarySize);
    if (!call.Result().SetFilled(0, rows, 2))
        return false;
    std::copy(result.begin(), result.end(), call.Result().GetColumnData(0));
    std::copy(summary, summary + kSummarySize, call.Result().GetColumnData(1));
    return true;
}

} // namespace

// X (N >= 3 rows, 9 columns), thresholds (1 to 3)[, window n, tolerance T, V (flatness)]
bool StableRunPath(const SAmudCall& call)
{
    return PathWithRuns(call, false);
}

bool StableRunPathWithSummary(const SAmudCall& call)
{
    return PathWithRuns(call, true);
}

} // namespace qor
