// "AMUD3" dispatch and its sub-commands 1 to 3: the three strongest components of a weighted
// vector, regions agreed by several columns, correlations with decision codes.
#include "eval/amud/AmudBuiltins.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "eval/amud/Amud3Analyses.h"
#include "eval/math/QuadraticFit.h"

namespace qor {

// P, A, W (columns of one length N >= 2: positions, amplitudes, weights)[, mode 0..2]
bool StrongestComponents(const SAmudCall& call)
{
    const double *P = nullptr, *A = nullptr, *W = nullptr;
    int n = 0, na = 0, nw = 0;
    if (!call.Column(0, 2, P, n) || !call.Column(1, 2, A, na) || !call.Column(2, 2, W, nw) || na != n
        || nw != n)
        return false;
    const int mode = call.IntegerOr(3, 0);
    if (mode < 0 || mode > 2)
        return false;
    // The power covers all n entries, while count, S1 and S2 cover only those with a positive
    // weight.
    double power = 0, S1 = 0, S2 = 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        power += A[i] * A[i];
        if (W[i] > 0) {
            ++count;
            S1 += A[i];
            S2 += A[i] * A[i];
        }
    }
    power /= n;
    // Components are erased from this copy as they are found; W stays intact for the output.
    std::vector<double> work(W, W + n);
    int index[3] = {};
    double Pf = 0, Pq = 0;
    int e = 0;
    // Each pass takes the largest weight left and erases the whole run of positive weights around
    // it, so the next pass finds another component. Weights 1 5 2 0 4 0 3 0 1 1 give indices 1, 4
    // and 6, with e = 5 of count = 7 and rest = 2.
    for (int& i : index) {
        i = IndexOfLargest(work.data(), n);
        // Fewer than three separate runs of positive weights end the call here.
        if (!(work[i] > 0))
            return false;
        const auto take = [&](int k) {
            work[k] = 0;
            Pf += A[k];
            Pq += A[k] * A[k];
            ++e;
        };
        for (int k = i; k >= 0 && work[k] > 0; --k)
            take(k);
        // Starts at i + 1 because the loop before has already taken and zeroed i.
        for (int k = i + 1; k < n && work[k] > 0; ++k)
            take(k);
    }
    // Positive-weight entries outside the three components; at least two are needed for their mean
    // and variance.
    const int rest = count - e;
    if (rest <= 1)
        return false;
    const double Rm = (S1 - Pf) / rest;
    // A variance below zero is rounding of a constant set.
    const double Rv = std::max((S2 - Pq) / rest - Rm * Rm, 0.0);
    // Each pass took at least its own peak, so e is 3 or more.
    const double Pm = Pf / e;
    const double Pv = std::max(Pq / e - Pm * Pm, 0.0);

    double power10 = 0, rv10 = 0, pv10 = 0;
    double amplitude20[3] = {};
    if (!ToLevel(power, 10, power10) || !ToLevel(Rv, 10, rv10) || !ToLevel(Pv, 10, pv10))
        return false;
    // Mode 1 does not output amplitudes, so one that has no level must not fail it.
    for (int k = 0; k < 3; ++k)
        if (mode != 1 && !ToLevel(A[index[k]], 20, amplitude20[k]))
            return false;
    std::vector<double> out { power10 };
    if (mode == 0) {
        double rm20 = 0, pm20 = 0;
        if (!ToLevel(Rm, 20, rm20) || !ToLevel(Pm, 20, pm20))
            return false;
        // Mode 0 returns 14 values: five levels, then position, amplitude and weight for each
        // component in turn.
        out.insert(out.end(), { rm20, pm20, rv10, pv10 });
        for (int k = 0; k < 3; ++k)
            out.insert(out.end(), { P[index[k]], amplitude20[k], W[index[k]] });
    } else {
        // Modes 1 and 2 give the two variances as one level difference.
        out.push_back(pv10 - rv10);
        // Weights 5, 4 and 3 give -2: below zero, the second and third together outweigh the
        // first.
        out.push_back(W[index[0]] - W[index[1]] - W[index[2]]);
        if (mode == 1) {
            for (int k = 0; k < 3; ++k)
                out.insert(out.end(), { P[index[k]], W[index[k]] });
        } else {
            // Mode 2 holds 12 values grouped by quantity, whereas mode 1 interleaves position and
            // weight in 9.
            for (int k = 0; k < 3; ++k)
                out.push_back(P[index[k]]);
            for (int k = 0; k < 3; ++k)
                out.push_back(W[index[k]]);
            out.insert(out.end(), amplitude20, amplitude20 + 3);
        }
    }
    return call.Result().SetVector(out.data(), static_cast<int>(out.size()));
}

// X (b rows, one or c columns), onsets H, continuations L, minimum length l > 1, maximum gap
// o >= 0, minimum output length d (b >= 2d, d >= l)[, maximum output length f]
bool AgreedRegions(const SAmudCall& call)
{
    if (call.Count() < 6)
        return false;
    const qorNumber& X = call.Arg(0);
    const int b = X.GetRows(), c = X.GetCols();
    int l = 0, o = 0, d = 0;
    if (!X.IsValid() || !call.Integer(3, l) || !call.Integer(4, o) || !call.Integer(5, d))
        return false;
    if (l <= 1 || o < 0 || d < l || b < 2 * d)
        return false;
    const int f = call.IntegerOr(6, 0);
    // An f that is absent or not above d leaves the row count as the limit. The filter at the end
    // drops regions of this length too.
    const int longest = f > d ? f : b;

    std::vector<double> votes;
    const double* signal = X.GetColumnData(0);
    // The minimum length and gap of the arguments apply to this final search, not to the searches
    // in single columns.
    SHysteresis rule { 0, 0, false, l, o };
    if (c == 1) {
        // With one column the thresholds are scalars and the column is searched directly; the
        // negated comparison also rejects NaN.
        if (!call.Scalar(1, rule.onset) || !call.Scalar(2, rule.continuation)
            || !(rule.onset >= rule.continuation))
            return false;
    } else {
        const double *H = nullptr, *L = nullptr;
        int nh = 0, nl = 0;
        if (!call.Column(1, c, H, nh) || !call.Column(2, c, L, nl) || nh != c || nl != c)
            return false;
        // With several columns, every sample inside a region of a column gets one vote from it,
        // and the votes become the signal to search.
        votes.assign(b, 0.0);
        for (int i = 0; i < c; ++i) {
            if (!(H[i] >= L[i]))
                return false;
            for (const SRegion& r : FindHysteresisRegions(X.GetColumnData(i), b, { H[i], L[i] }))
                for (int k = r.start; k <= r.end; ++k)
                    votes[k] += 1;
        }
        signal = votes.data();
        // Votes are whole numbers, so half a vote below c separates full agreement from the rest:
        // for c = 3 the threshold 2.5 is passed by 3 votes and not by 2.
        rule.onset = rule.continuation = c - 0.5;
    }
    std::vector<SRegion> regions = FindHysteresisRegions(signal, b, rule);
    std::erase_if(regions, [&](const SRegion& r) { return r.Length() < d || r.Length() >= longest; });
    return RegionsToColumns(regions, call.Result());
}

// X (n >= 3 rows, 9 columns)[, t1, t2, t3, t4, t5, parameters R]
bool CorrelationDecisions(const SAmudCall& call)
{
    if (!call.Has(0))
        return false;
    const qorNumber& X = call.Arg(0);
    const int n = X.GetRows();
    if (n < 3 || X.GetCols() != 9)
        return false;
    const double t1 = call.ScalarOr(1, 10), t2 = call.ScalarOr(2, 15), t3 = call.ScalarOr(3, -6),
                 t4 = call.ScalarOr(4, -3), t5 = call.ScalarOr(5, 0);
    // The negated comparisons also turn away NaN thresholds.
    if (!(t1 < t2) || !(t3 < t4) || !(t5 > t4))
        return false;
    const double* a = X.GetColumnData(1);
    const double* b = X.GetColumnData(2);
    const double* c = X.GetColumnData(4);
    // Layout: 0 to 2 correlations, 3 and 4 means, 5 to 9 shares of rows, 10 to 12 decision codes.
    double el[13] = {};
    el[0] = Correlation(b, c, n);
    el[1] = Correlation(a, c, n);
    el[2] = Correlation(a, b, n);
    int Y = 0, aboveT2 = 0, bAboveT4 = 0, bAboveT5 = 0, bBelowT3 = 0;
    double sumC = 0, sumB = 0;
    for (int i = 0; i < n; ++i) {
        // Both means are taken over the rows where c exceeds t1, even the mean of b; without such
        // a row there is no result.
        if (c[i] > t1) {
            ++Y;
            sumC += c[i];
            sumB += b[i];
        }
        aboveT2 += c[i] > t2;
        bAboveT4 += b[i] > t4;
        bAboveT5 += b[i] > t5;
        bBelowT3 += b[i] < t3;
    }
    if (Y == 0)
        return false;
    // A double, so that the shares below are not integer divisions.
    const double rows = n;
    const double values[]
        = { sumC / Y, sumB / Y, Y / rows, aboveT2 / rows, bAboveT4 / rows, bAboveT5 / rows, bBelowT3 / rows };
    std::copy(std::begin(values), std::end(values), el + 3);

    // Entries 5, 6 and 10 start from t1, t2 and t4. Replacing them through R changes the decisions
    // but not the counts above.
    double p[11] = { 0.5, 0.66, 0.5, 0.66, 0.3, t1, t2, 0.5, 0.5, 0.3, t4 };
    if (call.Has(6) && call.Arg(6).IsValid()) {
        const qorNumber& R = call.Arg(6);
        // A shorter R replaces only the leading entries, and anything after the eleventh is
        // ignored.
        const int r = static_cast<int>(std::min<std::size_t>(R.GetElementCount(), 11));
        std::copy(R.GetColumnData(0), R.GetColumnData(0) + r, p);
    }
    const double prod = el[1] * el[0] * el[2];
    // The product of three correlations is compared with cubed limits: by default 0.125 and about
    // 0.287, so three correlations of 0.6 give 0.216 and code 1.
    el[10] = RaiseToPower(p[0], 3) > prod ? 0 : (prod > RaiseToPower(p[1], 3) ? 2 : 1);
    // The order of the tests matters: a low share or mean of c gives 0 before a high mean can give
    // 2. If no branch applies, the code stays 0.
    if (p[2] > el[5] || p[5] > el[3])
        el[11] = 0;
    else if (p[6] < el[3])
        el[11] = 2;
    else if (el[5] > p[3])
        el[11] = el[6] > p[4] * el[5] ? 2 : 1;
    // The same scheme for b, where too many rows below t3 or a low mean gives 0. The next test
    // uses t5 itself, which R cannot replace.
    if (p[7] < el[9] || p[10] > el[4])
        el[12] = 0;
    else if (el[4] > t5)
        el[12] = 2;
    else if (p[8] < el[7])
        el[12] = el[8] > p[9] * el[7] ? 2 : 1;
    return call.Result().SetVector(el, 13);
}

namespace {

// Sub-command numbers jump from 6 to 3300, so a row's place in the table is not its number.
constexpr SAmudRow kAmud3Rows[] = {
    { 1, StrongestComponents },
    { 2, AgreedRegions },
    { 3, CorrelationDecisions },
    { 4, StableRunPath },
    { 5, StableRunPathWithSummary },
    { 6, ClassifiedTrack },
    { 3300, ShortTimeMagnitudeSpectra },
    { 3301, LifteredPeakAnalysis },
    { 3302, RegionStatistics },
};

} // namespace

bool Amud3(const SBuiltinCall& call)
{
    return DispatchAmud(call, kAmud3Rows);
}

} // namespace qor
