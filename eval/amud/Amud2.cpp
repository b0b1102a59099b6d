// "AMUD2": peaks of a vector with background statistics, parabola smoothing of a track,
// hysteresis regions, statistics below a threshold and two-peak shares of spectra.
#include "eval/amud/AmudBuiltins.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "eval/amud/AmudShared.h"
#include "eval/math/QuadraticFit.h"

namespace qor {

namespace {

// The zone of a peak: its feet, widened to half-width e on a side where the foot is nearer.
void PeakZone(const double* x, int n, int peak, int e, int& low, int& high)
{
    int left = 0, right = 0;
    FindPeakFeet(x, n, peak, left, right);
    low = peak - left < e ? peak - e : left;
    high = right - peak < e ? peak + e : right;
}

// x (N >= 2)[, half-width e (4..10), linear flag]
bool TwoPeaksAndBackground(const SAmudCall& call)
{
    const double* x = nullptr;
    int n = 0;
    if (!call.Column(0, 2, x, n))
        return false;
    const int e = std::clamp(call.IntegerOr(1, 4), 4, 10);
    const bool linear = call.IntegerOr(2, 0) > 0;

    const int b = IndexOfLargest(x, n);
    const double f = x[b];
    int low1 = 0, high1 = 0;
    PeakZone(x, n, b, e, low1, high1);
    const auto inZone1 = [&](int i) { return i >= low1 && i <= high1; };
    int second = 0;
    double d = x[0];
    for (int i = 1; i < n; ++i)
        if (!inZone1(i) && x[i] > d) {
            d = x[i];
            second = i;
        }
    int low2 = 0, high2 = 0;
    PeakZone(x, n, second, e, low2, high2);
    const auto inBackground = [&](int i) { return !inZone1(i) && !(i >= low2 && i <= high2); };

    double sum = 0, moment = 0, E = 0, backgroundMoment = 0;
    int D = 0;
    for (int i = 0; i < n; ++i) {
        sum += x[i];
        moment += i * x[i];
        if (inBackground(i)) {
            E += x[i];
            backgroundMoment += i * x[i];
            ++D;
        }
    }
    if (D == 0)
        return false;
    const double H = moment / sum;
    const double F = backgroundMoment / E;
    const double m = sum / n;
    const double Eb = E / D;
    double spread = 0, backgroundSpread = 0, L = 0, V = 0;
    for (int i = 0; i < n; ++i) {
        spread += (i - H) * (i - H) * x[i];
        L += (x[i] - m) * (x[i] - m);
        if (inBackground(i)) {
            backgroundSpread += (i - F) * (i - F) * x[i];
            V += (x[i] - Eb) * (x[i] - Eb);
        }
    }
    L /= n;
    V /= D;
    const double I = std::sqrt(spread / sum);
    const double J = std::sqrt(backgroundSpread / E);

    // Levels in decibel mode; amplitudes and deviations in linear mode.
    double out[12] = { static_cast<double>(b), f, static_cast<double>(second), d, m, L, Eb, V, H, I, F, J };
    for (int k : { 1, 3, 4, 6 })
        if (!linear && !ToLevel(out[k], 20, out[k]))
            return false;
    for (int k : { 5, 7 }) {
        if (linear)
            out[k] = std::sqrt(out[k]);
        else if (!ToLevel(out[k], 10, out[k]))
            return false;
    }
    return call.Result().SetVector(out, 12);
}

// X (R >= 2 rows, >= 4 columns: 0 and 2 used), half-width d (2d + 1 <= R / 2)
bool ParabolaSmoothing(const SAmudCall& call)
{
    if (!call.Has(0))
        return false;
    const qorNumber& X = call.Arg(0);
    const int R = X.GetRows();
    int d = 0;
    if (R < 2 || X.GetCols() < 4 || !call.Integer(1, d) || d < 1 || 2 * d + 1 > R / 2)
        return false;
    const int n = 2 * d + 1;
    CQuadraticFit fit(n);
    fit.SetXRamp(-d, 1);
    const double* first = X.GetColumnData(0);
    const double* third = X.GetColumnData(2);
    if (!call.Result().SetFilled(0, R, 2))
        return false;
    double* smooth = call.Result().GetColumnData(0);
    double* error = call.Result().GetColumnData(1);
    std::vector<double> y(n);
    double meanSmooth = 0, meanError = 0;
    for (int s = 0; s + n <= R; ++s) {
        const double centre = first[s + d];
        y[d] = centre;
        // Every neighbour takes whichever of the two columns continues the track better.
        const auto choose = [&](int row, double inner) {
            return std::fabs(centre - third[row]) > std::fabs(inner - first[row]) ? first[row] : third[row];
        };
        for (int k = 1; k <= d; ++k)
            y[d - k] = choose(s + d - k, y[d - k + 1]);
        for (int k = 1; k <= d; ++k)
            y[d + k] = choose(s + d + k, y[d + k - 1]);
        if (!fit.Fit(y.data()))
            return false;
        smooth[s + d] = fit.GetC0();
        error[s + d] = fit.GetRmsError();
        meanSmooth += fit.GetC0();
        meanError += fit.GetRmsError();
    }
    const int fitted = R - n + 1;
    meanSmooth /= fitted;
    meanError /= fitted;
    for (int k = 0; k < d; ++k) {
        smooth[k] = smooth[R - 1 - k] = meanSmooth;
        error[k] = error[R - 1 - k] = meanError;
    }
    return true;
}

// x (N >= 2), onset A, continuation B, direction (0 above, 1 below), minimum length l >= 2,
// maximum gap o >= 0, minimum output length m >= l[, output mode u]
bool RegionsOfVector(const SAmudCall& call)
{
    const double* x = nullptr;
    int n = 0;
    SHysteresis rule {};
    int direction = 0, m = 0;
    if (!call.Column(0, 2, x, n) || !call.Scalar(1, rule.onset) || !call.Scalar(2, rule.continuation)
        || !call.Integer(3, direction) || !call.Integer(4, rule.minLength) || !call.Integer(5, rule.maxGap)
        || !call.Integer(6, m))
        return false;
    if ((direction != 0 && direction != 1) || rule.minLength < 2 || rule.maxGap < 0 || m < rule.minLength)
        return false;
    rule.below = direction == 1;
    std::vector<SRegion> regions = FindHysteresisRegions(x, n, rule);
    std::erase_if(regions, [&](const SRegion& r) { return r.Length() < m; });

    double u = 0;
    if (call.Scalar(7, u)) {
        const double background = u > 0 ? 0 : 1;
        if (!call.Result().SetFilled(background, n, 1))
            return false;
        double* mask = call.Result().GetColumnData(0);
        for (const SRegion& r : regions)
            std::fill(mask + r.start, mask + r.end + 1, 1 - background);
        return true;
    }
    return RegionsToColumns(regions, call.Result());
}

// i0, i1, step, threshold M, Y, Z, W (columns of one length R >= 2)
bool StatisticsBelowThreshold(const SAmudCall& call)
{
    int i0 = 0, i1 = 0;
    double step = 0, M = 0;
    const double *Y = nullptr, *Z = nullptr, *W = nullptr;
    int R = 0, rz = 0, rw = 0;
    if (!call.Integer(0, i0) || !call.Integer(1, i1) || !call.Scalar(2, step) || !call.Scalar(3, M)
        || !call.Column(4, 2, Y, R) || !call.Column(5, 2, Z, rz) || !call.Column(6, 2, W, rw))
        return false;
    if (rz != R || rw != R || i0 < 0 || i1 - i0 < 2 || i1 >= R || !(step > 0) || !(M >= 0))
        return false;
    double out[10] = {};
    std::vector<double> xs, ys;
    double sumW = 0, largestW = 0;
    for (int r = i0; r <= i1; ++r) {
        if (!(Z[r] < M))
            continue;
        largestW = xs.empty() ? W[r] : std::max(largestW, W[r]);
        sumW += W[r];
        xs.push_back(static_cast<double>(xs.size()) * step);
        ys.push_back(Y[r]);
    }
    const int count = static_cast<int>(ys.size());
    if (count >= 1) {
        double sumY = 0;
        for (double y : ys)
            sumY += y;
        out[0] = sumY / count;
        out[1] = *std::min_element(ys.begin(), ys.end());
        out[2] = *std::max_element(ys.begin(), ys.end());
        out[3] = sumW / count;
        out[4] = largestW;
    }
    if (count >= 3) {
        CQuadraticFit fit(count);
        fit.SetX(xs.data());
        if (fit.Fit(ys.data())) {
            out[5] = fit.GetC0();
            out[6] = fit.GetC1();
            out[7] = fit.GetC2();
            out[8] = fit.GetRmsError();
            if (fit.GetC2() != 0) {
                const double v = -fit.GetC1() / (2 * fit.GetC2());
                // A vertex on an end of the range is on it whatever the solver's last bit
                // (the linear-algebra kernels differ from processor to processor).
                const double tie = 1e-9 * (xs.back() - xs.front());
                const double code = xs.front() + tie >= v ? 1 : (v + tie >= xs.back() ? 3 : 2);
                out[9] = fit.GetC2() > 0 ? -code : code;
            }
        }
    }
    return call.Result().SetVector(out, 10);
}

// The R x 5 table of two-peak shares: position and share of peak 1, of peak 2, row sum.
struct SShareTable {
    qorNumber table;
    int strongestRow = 0; // the first row with the largest share of peak 1
};

// X (R >= 5 rows, C >= 10 columns)[, offset a, scale g > 0, time step h > 0, a value >= 2,
// share threshold 0 <= o <= 0.99]
bool BuildShareTable(const SAmudCall& call, SShareTable& shares, double& h, double& o)
{
    if (!call.Has(0))
        return false;
    const qorNumber& X = call.Arg(0);
    const int R = X.GetRows(), C = X.GetCols();
    const double a = call.ScalarOr(1, 0);
    const double g = call.ScalarOr(2, 1);
    h = call.ScalarOr(3, 1);
    const int order = call.IntegerOr(4, 2);
    o = call.ScalarOr(5, 0);
    if (R < 5 || C < 10 || !(g > 0) || !(h > 0) || order < 2 || !(o >= 0 && o <= 0.99))
        return false;
    if (!shares.table.Allocate(R, 5))
        return false;
    std::vector<double> row(C);
    double best = 0;
    for (int i = 0; i < R; ++i) {
        X.GetRow(i, row.data());
        const double* t = row.data();
        const int p1 = IndexOfLargest(t, C);
        int left1 = 0, right1 = 0;
        FindPeakFeet(t, C, p1, left1, right1);
        int p2 = 0;
        for (int k = 1; k < C; ++k)
            if ((k < left1 || k > right1) && t[k] > t[p2])
                p2 = k;
        int left2 = 0, right2 = 0;
        FindPeakFeet(t, C, p2, left2, right2);
        double sum = 0, area1 = 0, area2 = 0;
        for (int k = 0; k < C; ++k) {
            sum += t[k];
            if (k >= left1 && k <= right1)
                area1 += t[k];
            if (k >= left2 && k <= right2)
                area2 += t[k];
        }
        const double out[5] = { p1 * g + a, area1 / sum, p2 * g + a, area2 / sum, sum };
        for (int c = 0; c < 5; ++c)
            *shares.table.GetElementPtr(i, c) = out[c];
        if (i == 0 || out[1] > best) {
            best = out[1];
            shares.strongestRow = i;
        }
    }
    return true;
}

bool TwoPeakShares(const SAmudCall& call)
{
    SShareTable shares;
    double h = 1, o = 0;
    if (!BuildShareTable(call, shares, h, o))
        return false;
    call.Result() = std::move(shares.table);
    return true;
}

// The track follows one peak per row from the row with the strongest peak 1 outwards, each
// row taking the peak nearer to the position chosen in the row before.
bool FollowedPeakShares(const SAmudCall& call)
{
    SShareTable shares;
    double h = 1, o = 0;
    if (!BuildShareTable(call, shares, h, o))
        return false;
    const qorNumber& T = shares.table;
    const int R = T.GetRows();
    const int u = shares.strongestRow;
    std::vector<int> column(R, 0); // 0 peak 1, 2 peak 2
    const auto follow = [&](int from, int to, int delta) {
        double position = T.GetValue(u, 0);
        for (int r = from; r != to; r += delta) {
            const bool takeSecond
                = std::fabs(position - T.GetValue(r, 0)) > std::fabs(position - T.GetValue(r, 2));
            column[r] = takeSecond ? 2 : 0;
            position = T.GetValue(r, column[r]);
        }
    };
    follow(u - 1, -1, -1);
    follow(u + 1, R, 1);
    std::vector<double> rows;
    for (int r = 0; r < R; ++r) {
        const double share = T.GetValue(r, column[r] + 1);
        if (share > o)
            rows.insert(rows.end(), { T.GetValue(r, column[r]), r * h, share, T.GetValue(r, 4) });
    }
    const int count = static_cast<int>(rows.size() / 4);
    if (count < 2 || !call.Result().Allocate(count, 4))
        return false;
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 4; ++c)
            *call.Result().GetElementPtr(k, c) = rows[4 * static_cast<std::size_t>(k) + c];
    return true;
}

constexpr SAmudRow kAmud2Rows[] = {
    { 1, TwoPeaksAndBackground },
    { 2, ParabolaSmoothing },
    { 3, RegionsOfVector },
    { 4, StatisticsBelowThreshold },
    { 5, TwoPeakShares },
    { 6, FollowedPeakShares },
};

} // namespace

bool Amud2(const SBuiltinCall& call)
{
    return DispatchAmud(call, kAmud2Rows);
}

} // namespace qor
