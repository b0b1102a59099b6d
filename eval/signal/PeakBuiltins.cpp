/*
 * Finds peaks and rates in sampled columns for several built-in calls, each reading its arguments
 * from the call and writing its result there, with false meaning failure. One call chooses by mode
 * number between peak pickers, which share limits, merging and parabolic refinement, and
 * sliding-window rates over an event table. Two others list peaks by index or supplied position,
 * and refine given indexes; both use the same three-point parabola solver when positions may be
 * unevenly spaced. The last counts zero crossings with a dead band. Peaks travel as ascending
 * zero-based sample indexes, and are turned into positions only at the end.
 */
#include "eval/signal/PeakBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "eval/core/BuiltinArguments.h"
#include "platform/Memory.h"

namespace qor {

namespace {

// Minus infinity lets every finite sample pass, so code without a threshold needs no separate
// branch.
constexpr double kNoThreshold = -std::numeric_limits<double>::infinity();

bool IsSameShape(const qorNumber& a, const qorNumber& b)
{
    return a.GetRows() == b.GetRows() && a.GetCols() == b.GetCols();
}

// Equal neighbours are allowed, but the comparison with their mean demands that at least one is
// lower: in 1, 3, 3, 1 both middle samples qualify, while the centre of 3, 3, 3 does not. k needs
// a neighbour on each side.
bool IsLocalMaximum(const double* y, int k)
{
    return y[k - 1] <= y[k] && y[k + 1] <= y[k] && y[k] > (y[k - 1] + y[k + 1]) / 2;
}

// y falls strictly for i = 1 ... w - 1 on both sides of k.
bool FallsOnBothSides(const double* y, int k, int w)
{
    // With w = 1 nothing is compared and the answer is true. The furthest reads are y[k - w] and
    // y[k + w], so callers must keep w samples free on each side.
    for (int i = 1; i < w; ++i)
        if (!(y[k - i - 1] < y[k - i]) || !(y[k + i + 1] < y[k + i]))
            return false;
    return true;
}

// An empty list counts as failure, so a search that found nothing makes the call fail.
bool ColumnResult(const SBuiltinCall& call, const std::vector<double>& values)
{
    return !values.empty() && call.result.SetVector(values.data(), static_cast<int>(values.size()));
}

// ---- "KPeak" peak modes ----

struct SPeakLimits {
    double threshold = kNoThreshold;
    bool merge = false;
    double minDistance = 0;
    double minDifference = 0;
    bool capOn = false;
    double cap = 0;
};

// A missing argument keeps the defaults, a scalar sets the threshold alone, and a column needs at
// least six rows. The brace list depends on the field order of SPeakLimits; the two switches are
// on for values above zero.
bool ReadLimits(const SBuiltinCall& call, SPeakLimits& limits)
{
    if (call.count < 3)
        return true; // no threshold
    const qorNumber& l = call.Arg(2);
    if (l.IsScalar()) {
        limits.threshold = l.GetValue(0, 0);
        return true;
    }
    if (!l.IsColumnVector() || l.GetRows() < 6)
        return false;
    const double* v = l.GetColumnData(0);
    limits = { v[0], v[1] > 0, v[2], v[3], v[4] > 0, v[5] };
    return true;
}

// A peak must stand more than P above the samples X away on both sides and fall strictly from its
// direct neighbours outwards. The loop bounds keep those reads inside the signal.
void PeaksByShape(const double* y, int E, int X, double P, double T, std::vector<int>& peaks)
{
    for (int k = X; k <= E - X - 1;) {
        if (y[k] > T && y[k] >= y[k - 1] && y[k] >= y[k + 1] && FallsOnBothSides(y, k, X)
            && y[k] - y[k - X] > P && y[k] - y[k + X] > P) {
            peaks.push_back(k);
            // Skipping 2 * X samples keeps accepted peaks at least that far apart; the earlier one
            // wins, even if a higher one follows closely.
            k += 2 * X;
        } else {
            ++k;
        }
    }
}

// A three-state walk: 0 waits for a rise, 1 climbs, 2 descends. For 0, 1, 2, 1, 0, 0 with X = 2
// the valley is 0 and the candidate 2; the fall ends at i = 5, and 5 - 0 >= 4 accepts it. A flat
// stretch at the top keeps its first sample as the candidate.
void PeaksByRiseAndFall(const double* y, int E, int X, double T, std::vector<int>& peaks)
{
    int state = 0, valley = 0, candidate = 0;
    for (int i = 1; i < E;) {
        if (state == 0) {
            if (y[i] > y[i - 1]) {
                valley = i - 1;
                candidate = i;
                state = 1;
            }
        } else if (state == 1) {
            if (y[i] > y[i - 1])
                candidate = i;
            else if (y[i - 1] > y[i])
                state = 2;
        } else if (!(y[i - 1] > y[i])) {
            if (y[candidate] > T && i - valley >= 2 * X)
                peaks.push_back(candidate);
            // The sample that ends a fall may already start the next rise, so it goes through
            // state 0 without advancing i; otherwise that rise would get a later valley.
            state = 0;
            continue; // i is examined again
        }
        ++i;
    }
}

// Takes the highest remaining sample, walks down both flanks to their feet and accepts the peak if
// it exceeds the mean of the feet by more than P. A top of 10 with feet 0 and 2 scores 10 - 1 = 9.
// The flanks are walked on y, because copy has erased stretches.
void PeaksByProminence(const double* y, int E, int X, double P, double T, std::vector<int>& peaks)
{
    std::vector<double> copy(y, y + E);
    for (;;) {
        int t = 1;
        for (int i = 2; i <= E - 2; ++i)
            if (copy[i] > copy[t])
                t = i;
        if (!(copy[t] > T))
            break;
        int j = t, r = t;
        while (j > 0 && y[j - 1] <= y[j])
            --j;
        while (r < E - 1 && y[r + 1] <= y[r])
            ++r;
        if (t - X >= j && r >= t + X && y[t] - (y[j] + y[r]) / 2 > P)
            peaks.push_back(t);
        // The whole hill is erased whether or not it was accepted, so its flanks cannot be picked
        // later. T - 1 does not exceed T, even at minus infinity, which is what lets the loop end.
        std::fill(copy.begin() + j, copy.begin() + r + 1, T - 1);
        copy[t] = -std::numeric_limits<double>::infinity(); // never the maximum again
    }
    // Peaks were found in order of height, but merging and the interval column need them in order
    // of position.
    std::sort(peaks.begin(), peaks.end());
}

// Of two neighbours closer than minDistance samples whose levels differ by more than
// minDifference, the lower is dropped. The index then stays put, so the survivor is compared with
// the next peak. The cap is applied afterwards, so a peak removed by it may already have displaced
// a neighbour.
void MergeAndCap(const double* y, const SPeakLimits& limits, std::vector<int>& peaks)
{
    if (limits.merge) {
        for (std::size_t i = 0; i + 1 < peaks.size();) {
            const int k1 = peaks[i], k2 = peaks[i + 1];
            if (k2 - k1 < limits.minDistance && std::fabs(y[k2] - y[k1]) > limits.minDifference)
                peaks.erase(peaks.begin() + static_cast<std::ptrdiff_t>(y[k2] > y[k1] ? i : i + 1));
            else
                ++i;
        }
    }
    if (limits.capOn)
        std::erase_if(peaks, [&](int k) { return y[k] > limits.cap; });
}

bool PeakModes(const SBuiltinCall& call, int mode)
{
    const qorNumber& signal = call.Arg(1);
    if (!signal.IsColumnVector())
        return false;
    SPeakLimits limits;
    if (!ReadLimits(call, limits))
        return false;
    const int X = IntegerOr(call, 3, 2);
    const double P = ScalarOr(call, 4, 6);
    const double offset = ScalarOr(call, 5, 0);
    const double scale = ScalarOr(call, 6, 6);
    const int E = signal.GetRows();
    // The length test guarantees room for the X-sample margins and makes the later limit E / (2 *
    // X) at least 2. The default X = 2 needs 11 samples. 4LL keeps the product from overflowing
    // for a large X, and !(P > 0) also rejects NaN.
    if (X < 1 || !(P > 0) || E < 4LL * X + 3)
        return false;
    if (call.count > 7 && !IsSameShape(call.Arg(7), signal))
        return false;
    const double* y = signal.GetColumnData(0);
    std::vector<int> peaks;
    if (mode == 10)
        PeaksByShape(y, E, X, P, limits.threshold, peaks);
    else if (mode == 11)
        PeaksByRiseAndFall(y, E, X, limits.threshold, peaks);
    else
        PeaksByProminence(y, E, X, P, limits.threshold, peaks);
    // At most one peak per 2 * X samples is kept, the earliest ones first: 100 samples with X = 5
    // allow 10. This happens before merging, so merging does not make room for later peaks.
    const std::size_t most = static_cast<std::size_t>(E / (2 * X));
    if (peaks.size() > most)
        peaks.resize(most);
    MergeAndCap(y, limits, peaks);
    const int n = static_cast<int>(peaks.size());
    // The third column holds distances between peaks, so fewer than two peaks is a failure.
    if (n < 2)
        return false;
    qorNumber result;
    if (!result.Allocate(n, 3))
        return false;
    for (int i = 0; i < n; ++i) {
        const int k = peaks[i];
        double position = k, level = y[k];
        if (k > 0 && k < E - 1 && y[k] >= y[k - 1] && y[k] >= y[k + 1]) {
            // Parabola through three samples one step apart, with d measured from k. Levels 2, 5,
            // 4 give a = -2, b = 1, d = 0.25 and a top of 5.125. When a is 0 the three are level
            // and the sample itself is kept.
            const double a = (y[k + 1] + y[k - 1]) / 2 - y[k];
            const double b = (y[k + 1] - y[k - 1]) / 2;
            if (a != 0) {
                const double d = -b / (2 * a);
                position = k + d;
                level = y[k] + a * d * d + b * d;
            }
        }
        result.At(i, 0) = position * scale + offset;
        result.At(i, 1) = level;
    }
    // Needs the first column complete, since each row takes the distance to the next peak in
    // scaled units. The last peak has no successor and gets 0.
    for (int i = 0; i < n; ++i)
        result.At(i, 2) = i + 1 < n ? result.At(i + 1, 0) - result.At(i, 0) : 0;
    if (call.count > 7) {
        // Works on a copy in which only the peak rows are overwritten, with the refined levels;
        // the other rows keep the caller's values.
        qorNumber marks(call.Arg(7));
        for (int i = 0; i < n; ++i)
            marks.At(peaks[i], 0) = result.At(i, 1);
        HandBackArgument(call, 7, std::move(marks));
    }
    call.result = std::move(result);
    return true;
}

// ---- "KPeak" rate modes ----

struct SRateWindow {
    double start;
    int first; // rows [first, last) of the events
    int last;
};

// Reads times from the first column and values from the third, and gives one row per window: its
// centre and its rate. The first and last rows read set the time range, so the events are expected
// in time order. A window without events gets rate 0.
bool RateModes(const SBuiltinCall& call, int mode)
{
    if (call.count < 6)
        return false;
    const qorNumber& events = call.Arg(1);
    const int D = events.GetRows();
    if (D <= 3 || events.GetCols() != 3)
        return false;
    const double window = ScalarOr(call, 2, -1), hop = ScalarOr(call, 3, -1);
    const double binWidth = ScalarOr(call, 4, -1), fraction = ScalarOr(call, 5, -1);
    if (!(window > 0) || !(hop > 0) || !(hop <= window))
        return false;
    const int rows = D - 1; // the last row is not read
    const double* time = events.GetColumnData(0);
    const double* value = events.GetColumnData(2);
    // The range is widened to multiples of hop. Times 1.2 to 9.3 with hop 1 and window 3 give s0 =
    // 1 and G = 10, hence I = 6 and seven windows, starting at 1 to 7.
    const double s0 = std::trunc(time[0] / hop) * hop;
    const double tLast = time[rows - 1];
    double G = std::trunc(tLast / hop) * hop;
    if (tLast > G)
        G += hop;
    if (!(G > s0 + window))
        return false;
    const double needed = std::ceil((G - s0 - window) / hop);
    // Bounds the count before the cast to int; written this way, it also rejects NaN.
    if (!(needed < 1e7))
        return false;
    int I = std::max(1, static_cast<int>(needed));
    while (G > I * hop + s0 + window)
        ++I;
    while (I > 1 && G <= (I - 1) * hop + s0 + window)
        --I;
    const int H = I + 1;
    double vmin = value[0], vmax = value[0];
    for (int i = 1; i < rows; ++i) {
        vmin = std::min(vmin, value[i]);
        vmax = std::max(vmax, value[i]);
    }
    int bins = 0;
    if (mode >= 22) {
        if (!(binWidth > 0))
            return false;
        // Whole bins are counted first, and one more is added if the maximum lies beyond them:
        // values 2 to 9 with width 2 give 3, then 4. If all values are equal there are no bins and
        // the call fails.
        const double span = std::trunc((vmax - vmin) / binWidth);
        if (!(span < 1e7))
            return false;
        bins = static_cast<int>(span);
        if (vmax > bins * binWidth + vmin)
            ++bins;
        if (bins < 1 || (mode == 23 && !(fraction >= 0.1)))
            return false;
    }
    qorNumber result;
    if (!result.Allocate(H, 2))
        return false;
    std::vector<double> counts(bins), sums(bins);
    for (int w = 0; w < H; ++w) {
        const double s = s0 + w * hop;
        double rate = 0;
        int n = 0;
        double total = 0;
        std::fill(counts.begin(), counts.end(), 0.0);
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int i = 0; i < rows; ++i) {
            if (!(time[i] >= s && time[i] < s + window))
                continue;
            ++n;
            total += value[i];
            if (bins > 0) {
                // A maximum lying exactly on the last edge would fall one bin too far: values 2 to
                // 8 with width 2 have 3 bins, but 8 computes to index 3. The clamp puts it in the
                // last bin.
                const int b
                    = std::clamp(static_cast<int>(std::floor((value[i] - vmin) / binWidth)), 0, bins - 1);
                counts[b] += 1;
                sums[b] += value[i];
            }
        }
        if (n > 0) {
            if (mode == 20) {
                // The last window may reach past G, so only the part up to G counts. Because hop
                // does not exceed window, that part stays positive.
                rate = n / std::min(window, G - s);
            } else if (mode == 21) {
                const double mean = total / n;
                rate = mean > 0 ? 1 / mean : 0;
            } else if (mode == 22) {
                // Uses the fullest bin, the lowest one on a tie, and its direct neighbours. c / v
                // is the reciprocal of the mean value of the events in them.
                const int top
                    = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
                double c = 0, v = 0;
                for (int b = std::max(top - 1, 0); b <= std::min(top + 1, bins - 1); ++b) {
                    c += counts[b];
                    v += sums[b];
                }
                rate = v != 0 ? c / v : 0;
            } else {
                std::vector<int> order(bins);
                for (int b = 0; b < bins; ++b)
                    order[b] = b;
                // Bins are taken from the fullest down until they hold the requested share of the
                // events; the stable sort puts lower bins first on ties. With counts 5, 3, 2 and
                // fraction 0.6, two bins are used, as 5 < 6 but 8 >= 6.
                std::stable_sort(
                    order.begin(), order.end(), [&](int l, int r) { return counts[l] > counts[r]; });
                double c = 0, v = 0;
                for (int b : order) {
                    if (c >= fraction * n)
                        break;
                    c += counts[b];
                    v += sums[b];
                }
                rate = v != 0 ? c / v : 0;
            }
        }
        result.At(w, 0) = s + window / 2;
        result.At(w, 1) = rate;
    }
    call.result = std::move(result);
    return true;
}

} // namespace

// Fits a * u * u + b * u + y1 through (u0, y0), (0, y1) and (u2, y2), so o is relative to the
// middle point. Coinciding positions make det 0 and points on a line make a 0; both return false
// with the outputs untouched. The vertex may also be a minimum, so callers first check that the
// middle is not lower than the outer points.
bool ParabolaVertex(double u0, double y0, double y1, double u2, double y2, double& o, double& level)
{
    const double det = u0 * u2 * (u0 - u2);
    if (det == 0 || !std::isfinite(det))
        return false;
    const double a = ((y0 - y1) * u2 - (y2 - y1) * u0) / det;
    const double b = ((y2 - y1) * u0 * u0 - (y0 - y1) * u2 * u2) / det;
    if (a == 0 || !std::isfinite(a))
        return false;
    o = -b / (2 * a);
    level = a * o * o + b * o + y1;
    return true;
}

bool IndexedPeaks(const SBuiltinCall& call)
{
    const qorNumber& signal = call.Arg(0);
    if (!signal.IsColumnVector())
        return false;
    const int N = signal.GetRows();
    const double* y = signal.GetColumnData(0);
    int maxCount = IntegerOr(call, 1, 1);
    // Unusable options fall back to their defaults instead of failing or being clamped: a start
    // beyond the end becomes 0, not the last sample, and a too large w becomes 1.
    if (maxCount <= 0)
        maxCount = 1;
    int first = IntegerOr(call, 2, 0);
    if (first < 0)
        first = 0;
    else if (first > N - 1)
        first = 0;
    int last = IntegerOr(call, 3, N - 1);
    if (last < 0 || last > N - 1)
        last = N - 1;
    int w = IntegerOr(call, 4, 1);
    if (w <= 0)
        w = 1;
    else if (w >= (N - 1) / 2)
        w = 1;
    const qorNumber* threshold = nullptr;
    if (call.count > 5) {
        threshold = &call.Arg(5);
        if (!threshold->IsScalar() && !IsSameShape(*threshold, signal))
            return false;
    }
    const bool withPositions = call.count > 6;
    if (withPositions && !IsSameShape(call.Arg(6), signal))
        return false;
    const int mode = IntegerOr(call, 7, 0);
    if (withPositions && mode != 0 && mode != 1)
        return false;
    std::vector<int> peaks;
    if (last >= first && N >= 3) {
        // The bounds combine the requested range with the w samples needed on each side. The scan
        // runs from the left and stops at maxCount, so it returns the first peaks, not the
        // highest.
        for (int k = std::max(first, w);
             k <= std::min(last, N - 1 - w) && static_cast<int>(peaks.size()) < maxCount;) {
            const double limit = !threshold ? kNoThreshold
                : threshold->IsScalar()     ? threshold->GetValue(0, 0)
                                            : threshold->GetValue(k, 0);
            if (limit <= y[k] && IsLocalMaximum(y, k) && FallsOnBothSides(y, k, w)) {
                peaks.push_back(k);
                k += w;
            } else {
                ++k;
            }
        }
    }
    if (!withPositions) {
        std::vector<double> indexes(peaks.begin(), peaks.end());
        return ColumnResult(call, indexes);
    }
    // A fixed-length column is as long as the count asked for, peaks found or not: it and the
    // result are asked for together.
    if (mode == 1 && !FitsInMemory(static_cast<std::uint64_t>(maxCount), 2 * sizeof(double)))
        return false;
    const double* x = call.Arg(6).GetColumnData(0);
    // In mode 1 unused rows stay 0, so a search without peaks still succeeds; in mode 0 the column
    // has one row per peak and an empty one fails.
    std::vector<double> rows(mode == 1 ? static_cast<std::size_t>(maxCount) : peaks.size(), 0.0);
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        const int k = peaks[i];
        rows[i] = x[k];
        double o = 0, level = 0;
        if (k - w >= 0 && k + w < N && y[k - w] <= y[k] && y[k + w] <= y[k]
            && ParabolaVertex(x[k - w] - x[k], y[k - w], y[k], x[k + w] - x[k], y[k + w], o, level))
            rows[i] = x[k] + o;
    }
    return ColumnResult(call, rows);
}

bool PickPeaks(const SBuiltinCall& call)
{
    double mode = 0;
    if (!GetScalarArgument(call, 0, mode))
        return false;
    const int m = TruncateToInt(mode);
    if (m >= 10 && m <= 12)
        return PeakModes(call, m);
    if (m >= 20 && m <= 23)
        return RateModes(call, m);
    return false;
}

// Returns positions in row 0 and levels in row 1, one column per index. A scalar first argument is
// a factor on the index; otherwise it is a column of positions. An index that is no maximum among
// the samples s away keeps its own position and level.
bool InterpolateMaxima(const SBuiltinCall& call)
{
    const qorNumber& xs = call.Arg(0);
    const qorNumber& signal = call.Arg(1);
    const qorNumber& indexes = call.Arg(2);
    if (!signal.IsColumnVector() || !(indexes.IsScalar() || indexes.IsColumnVector()))
        return false;
    const int N = signal.GetRows();
    const bool factor = xs.IsScalar();
    if (!factor && !IsSameShape(xs, signal))
        return false;
    double stepValue = 1;
    if (call.count > 3 && !GetScalarArgument(call, 3, stepValue))
        return false;
    const int s = TruncateToInt(stepValue);
    if (!(s > 0 && s < N / 2))
        return false;
    const double* y = signal.GetColumnData(0);
    const double* x = factor ? nullptr : xs.GetColumnData(0);
    const double f = factor ? xs.GetValue(0, 0) : 0;
    const int count = indexes.GetRows();
    qorNumber result;
    if (!result.Allocate(2, count))
        return false;
    for (int i = 0; i < count; ++i) {
        const double index = indexes.GetValue(i, 0);
        // An index outside the signal has no maximum to refine: the call fails.
        if (!(index >= 0 && index < N))
            return false;
        const int k = static_cast<int>(index);
        double position = factor ? k * f : x[k];
        double level = y[k];
        if (k - s >= 0 && k + s < N && y[k - s] <= y[k] && y[k] >= y[k + s]) {
            if (factor) {
                // The outer samples lie s steps away, hence the division by s squared, with o in
                // samples. Levels 1, 5, 3 with s = 2 give a = -0.75, b = 0.5 and o = 1/3.
                const double a = ((y[k + s] + y[k - s]) / 2 - y[k]) / (static_cast<double>(s) * s);
                if (a != 0) {
                    const double b = (y[k + s] - y[k - s]) / (2.0 * s);
                    const double o = -b / (2 * a);
                    level = a * o * o + b * o + y[k];
                    position = (k + o) * f;
                }
            } else {
                double o = 0, top = 0;
                if (ParabolaVertex(x[k - s] - x[k], y[k - s], y[k], x[k + s] - x[k], y[k + s], o, top)) {
                    position = x[k] + o;
                    level = top;
                }
            }
        }
        result.At(0, i) = position;
        result.At(1, i) = level;
    }
    call.result = std::move(result);
    return true;
}

// The flags remember which side of the band was reached, so small swings inside it are not
// counted. Kind 1 returns the crossing rate, 2 half of it, as a cycle has two crossings, 3 the
// reciprocal of that, and other kinds the plain count.
bool ZeroCrossings(const SBuiltinCall& call)
{
    const qorNumber& signal = call.Arg(0);
    if (!signal.IsColumnVector())
        return false;
    const int kind = IntegerOr(call, 1, 0);
    const double rate = ScalarOr(call, 2, 1);
    const double h = ScalarOr(call, 3, 0);
    if (!(rate > 0) || !(h >= 0))
        return false;
    const int N = signal.GetRows();
    const double* v = signal.GetColumnData(0);
    bool above = false, below = false;
    int j = 0, c = 0, d = 0;
    for (int i = 0; i < N; ++i) {
        // A crossing needs the signal to pass the band [-h, h] completely, in either direction.
        if ((above && v[i] < -h) || (below && v[i] > h)) {
            if (j == 0)
                c = i;
            d = i;
            ++j;
            // Both flags are cleared before the same sample sets its own side again, ready for the
            // opposite crossing.
            above = below = false;
        }
        if (v[i] >= h)
            above = true;
        // The extra v[i] < h matters when h is 0: a sample of exactly 0 then counts as above only.
        if (v[i] < h && v[i] <= -h)
            below = true;
    }
    // From two crossings on, the rate covers only the stretch from first to last: crossings at
    // samples 1, 2 and 3 give 2 / 3 * rate. With fewer, the whole length is used.
    const double r = j >= 2 ? (j - 1.0) / (d - c + 1) * rate : static_cast<double>(j) / N * rate;
    double value = j;
    if (kind == 1)
        value = r;
    else if (kind == 2)
        value = j >= 2 ? r / 2 : 0;
    else if (kind == 3)
        value = j >= 2 ? 2 / r : 0;
    return call.result.SetFilled(value, 1, 1);
}

} // namespace qor
