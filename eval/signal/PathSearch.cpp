// "FOTDP": training the track models and the best-path decoding.
#include "eval/signal/PathSearch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

// More tracks would make the 2^K presence patterns unmanageable.
constexpr int kMaxTracks = 16;

double& Cell(qorNumber& m, int row, int col)
{
    return *m.GetElementPtr(row, col);
}
double CellOf(const qorNumber& m, int row, int col)
{
    return *m.GetElementPtr(row, col);
}

// Rows are needed for the 2^K patterns and for column 0, which has 5 header rows followed by K
// lower and K upper limits. K = 3 gives 11 rows and K = 4 gives 16. The 3K rows of counts, sums
// and squares in columns 1 and 2 fit as well.
int HistogramRows(int tracks)
{
    return std::max(1 << tracks, 2 * tracks + 5);
}

// Track count from the labels argument: a matrix of at least 3 frames (accumulate) or the
// scalar K (finalise); 0 when neither.
int LabelTracks(const qorNumber& labels, bool& finalise)
{
    // A scalar switches to finalising, where its value is K; otherwise the columns are the tracks.
    finalise = labels.IsScalar();
    const int k = finalise ? TruncateToInt(labels.GetValue(0, 0)) : labels.GetCols();
    if (!finalise && labels.GetRows() < 3)
        return 0;
    return k >= 1 && k <= kMaxTracks ? k : 0;
}

// Columns are the header, frequency moments, jump moments, number of present tracks, pattern
// shares, and from column 5 on one column per following pattern. The indexing below depends on
// this exact shape.
bool IsHistogramModel(const qorNumber& model, int tracks)
{
    return model.GetRows() == HistogramRows(tracks) && model.GetCols() == (1 << tracks) + 5;
}

// mean and standard deviation in place of sum and sum of squares, for a positive count.
void FinaliseMoments(double count, double& sum, double& squares)
{
    // A track without observations keeps its zeros instead of dividing by them.
    if (!(count > 0))
        return;
    const double mean = sum / count;
    sum = mean;
    // Rounding can make the variance slightly negative when the values are nearly equal.
    squares = std::sqrt(std::max(0.0, squares / count - mean * mean));
}

// Adds one label matrix to the running totals, so it can run over many matrices before
// FinaliseHistogramModel turns the totals into shares, means and deviations. A label that is not
// positive means the track is absent in that frame.
void AccumulateHistogramModel(
    const qorNumber& labels, qorNumber& model, qorNumber& freqHist, double a, qorNumber& jumpHist, double b)
{
    const int n = labels.GetRows();
    const int k = labels.GetCols();
    for (int t = 0; t < k; ++t) {
        for (int i = 0; i < n; ++i) {
            const double f = CellOf(labels, i, t);
            // A frequency of 430 with a = 50 falls into bin 8. Values beyond the histogram enter
            // neither the bins nor the moments, so both describe the same set of observations.
            const double bin = std::trunc(f / a);
            if (f > 0 && bin < freqHist.GetRows()) {
                Cell(freqHist, static_cast<int>(bin), t) += 1;
                Cell(model, t, 1) += 1;
                Cell(model, k + t, 1) += f;
                Cell(model, 2 * k + t, 1) += f * f;
            }
            // The first frame has no predecessor to jump from.
            if (i == 0)
                continue;
            const double p = CellOf(labels, i - 1, t);
            if (!(f > 0 && p > 0))
                continue;
            // The jump is relative to the earlier frequency: from 400 to 420 it is 0.05, which
            // with b = 0.02 is bin 2.
            const double jump = std::abs(f - p) / p;
            const double jbin = std::trunc(jump / b);
            // Jumps of exactly 0 and those beyond the histogram are left out of bins and moments
            // alike.
            if (jump == 0 || !(jbin < jumpHist.GetRows()))
                continue;
            Cell(jumpHist, static_cast<int>(jbin), t) += 1;
            Cell(model, t, 2) += 1;
            Cell(model, k + t, 2) += jump;
            Cell(model, 2 * k + t, 2) += jump * jump;
        }
    }
    // Starts anew for each matrix, so the last frame of one is not counted as leading into the
    // first of the next.
    int previous = -1;
    for (int i = 0; i < n; ++i) {
        int pattern = 0;
        // Bit t is set when track t is present: tracks 0 and 2 together make pattern 5. The
        // pattern then serves as a row, and with an offset of 5 as a column.
        for (int t = 0; t < k; ++t)
            if (CellOf(labels, i, t) > 0)
                pattern |= 1 << t;
        Cell(model, pattern, 4) += 1;
        if (previous >= 0)
            Cell(model, previous, 5 + pattern) += 1;
        previous = pattern;
    }
    Cell(model, 0, 0) += n;
}

// Converts the totals in place. The counts stay while the sums become means, so finalising a
// second time or accumulating afterwards would treat means as sums.
bool FinaliseHistogramModel(
    int k, qorNumber& model, qorNumber& freqHist, double a, qorNumber& jumpHist, double b)
{
    if (!(CellOf(model, 0, 0) > 0))
        return false;
    const int patterns = 1 << k;
    // Header for the decoder: the least number of present tracks, the two bin widths and the score
    // weight. The limits from row 5 on are not written here and stay as the caller supplied them.
    Cell(model, 1, 0) = k - 1;
    Cell(model, 2, 0) = a;
    Cell(model, 3, 0) = b;
    Cell(model, 4, 0) = 1;
    for (int col = 1; col <= 2; ++col) {
        qorNumber& hist = col == 1 ? freqHist : jumpHist;
        for (int t = 0; t < k; ++t) {
            const double count = CellOf(model, t, col);
            if (!(count > 0))
                continue;
            FinaliseMoments(count, Cell(model, k + t, col), Cell(model, 2 * k + t, col));
            // Dividing by the count that went with the entries turns the bins into shares of the
            // track's observations.
            for (int r = 0; r < hist.GetRows(); ++r)
                Cell(hist, r, t) /= count;
        }
    }
    // Both totals are gathered before any cell is divided, since the second loop overwrites the
    // cells they come from.
    double frames = 0, transitions = 0;
    for (int p = 0; p < patterns; ++p) {
        Cell(model, p, 3) = std::popcount(static_cast<unsigned>(p));
        frames += CellOf(model, p, 4);
        for (int q = 0; q < patterns; ++q)
            transitions += CellOf(model, p, 5 + q);
    }
    for (int p = 0; p < patterns; ++p) {
        if (frames > 0)
            Cell(model, p, 4) /= frames;
        // Transitions are divided by the total over the whole table, so a cell is the share of all
        // transitions, not of those leaving pattern p.
        if (transitions > 0)
            for (int q = 0; q < patterns; ++q)
                Cell(model, p, 5 + q) /= transitions;
    }
    return true;
}

// Mode 1: "FOTDP"(1, labels, model, freqHist, a, jumpHist, b).
bool TrainHistogramModel(const SBuiltinCall& call)
{
    bool finalise = false;
    double a = 0, b = 0;
    if (call.count < 7 || !GetScalarArgument(call, 4, a) || !GetScalarArgument(call, 6, b) || !(a > 0)
        || !(b > 0))
        return false;
    const int k = LabelTracks(call.Arg(1), finalise);
    // The histograms need one column per track and at least 3 rows, and the model the exact shape
    // for k.
    if (k == 0 || !IsHistogramModel(call.Arg(2), k) || call.Arg(3).GetRows() <= 2
        || call.Arg(3).GetCols() != k || call.Arg(5).GetRows() < 3 || call.Arg(5).GetCols() != k)
        return false;
    // The update runs on local objects that are handed back at the end, so a failed finalise hands
    // back none of the three.
    qorNumber model = call.Arg(2), freqHist = call.Arg(3), jumpHist = call.Arg(5);
    if (finalise) {
        if (!FinaliseHistogramModel(k, model, freqHist, a, jumpHist, b))
            return false;
    } else {
        AccumulateHistogramModel(call.Arg(1), model, freqHist, a, jumpHist, b);
    }
    // Read before the model is moved away below.
    const double frames = CellOf(model, 0, 0);
    HandBackArgument(call, 2, std::move(model));
    HandBackArgument(call, 3, std::move(freqHist));
    HandBackArgument(call, 5, std::move(jumpHist));
    return call.result.SetFilled(frames, 1, 1);
}

// Mode 2: "FOTDP"(2, labels, stats).
bool TrainGaussianModel(const SBuiltinCall& call)
{
    bool finalise = false;
    if (call.count < 3)
        return false;
    const qorNumber& labels = call.Arg(1);
    const int k = LabelTracks(labels, finalise);
    // One row per track. Columns 0 to 2 hold the lower limit, the upper limit and the largest
    // jump; columns 3 to 5 the count, sum and squares of the values, and 6 to 8 the same for the
    // jumps.
    if (k == 0 || call.Arg(2).GetRows() != k || call.Arg(2).GetCols() != 10)
        return false;
    qorNumber stats = call.Arg(2);
    for (int t = 0; t < k; ++t) {
        if (finalise) {
            // The counts in columns 3 and 6 stay, while the sums beside them become mean and
            // deviation.
            FinaliseMoments(CellOf(stats, t, 3), Cell(stats, t, 4), Cell(stats, t, 5));
            FinaliseMoments(CellOf(stats, t, 6), Cell(stats, t, 7), Cell(stats, t, 8));
            continue;
        }
        const double lo = CellOf(stats, t, 0), hi = CellOf(stats, t, 1), largest = CellOf(stats, t, 2);
        double previous = 0;
        for (int i = 0; i < labels.GetRows(); ++i) {
            const double value = CellOf(labels, i, t);
            // A value below the lower limit is treated as absent. One above the upper limit is
            // kept for the jump but not counted as a value.
            const double v = value >= lo ? value : 0;
            if (v != 0 && v <= hi) {
                Cell(stats, t, 3) += 1;
                Cell(stats, t, 4) += v;
                Cell(stats, t, 5) += v * v;
            }
            // A previous value of 0 (possible with a lower bound <= 0) has no relative jump.
            if (i > 0 && previous >= lo && previous <= hi && previous != 0) {
                // When the track drops out, v is 0 and the jump is 1, which counts only if the
                // largest allowed jump is at least 1.
                const double jump = std::abs(v - previous) / std::abs(previous);
                if (jump <= largest) {
                    Cell(stats, t, 6) += 1;
                    Cell(stats, t, 7) += jump;
                    Cell(stats, t, 8) += jump * jump;
                }
            }
            previous = v;
        }
    }
    HandBackArgument(call, 2, std::move(stats));
    return call.result.SetFilled(0, 1, 1);
}

// Mode 3: "FOTDP"(3, candidates, grid, histogram).
bool JointHistogram(const SBuiltinCall& call)
{
    if (call.count < 4)
        return false;
    const qorNumber& candidates = call.Arg(1);
    const qorNumber& grid = call.Arg(2);
    const int d = grid.GetRows();
    if (d < 3 || grid.GetCols() < 3 || candidates.GetRows() < 3 || candidates.GetCols() < d
        || !call.Arg(3).IsColumnVector())
        return false;
    std::vector<int> bins(static_cast<std::size_t>(d));
    // Each dimension has b bins plus slot 0 for values outside its range, so 4, 4 and 9 bins need
    // 5 * 5 * 10 = 250 cells. The product is kept as a double so that large grids cannot overflow
    // before the comparison with the histogram's rows.
    double cells = 1;
    for (int j = 0; j < d; ++j) {
        const int b = TruncateToInt(CellOf(grid, j, 2));
        // Excludes a zero or negative bin width in the division below.
        if (b < 1 || !(CellOf(grid, j, 1) > CellOf(grid, j, 0)))
            return false;
        bins[static_cast<std::size_t>(j)] = b;
        cells *= b + 1.0;
    }
    if (cells != call.Arg(3).GetRows())
        return false;
    qorNumber histogram = call.Arg(3);
    for (int i = 0; i < candidates.GetRows(); ++i) {
        double cell = 0, stride = 1;
        for (int j = 0; j < d; ++j) {
            const double lowest = CellOf(grid, j, 0), highest = CellOf(grid, j, 1);
            const int b = bins[static_cast<std::size_t>(j)];
            // Position in bins from the lower end. For a range of 200 to 1000 in 4 bins, 430 gives
            // 1.15 and thus slot 2.
            const double c = (CellOf(candidates, i, j) - lowest) / ((highest - lowest) / b);
            // NaN, values below the range and values at or above its upper end all go to slot 0;
            // the bins inside take slots 1 to b.
            const double h = !(c >= 0) || c >= b ? 0 : std::trunc(c) + 1;
            // The slots are the digits of a mixed-base number with the first dimension running
            // fastest. Slots 2, 0, 3 with strides 1, 5, 25 address cell 77.
            cell += h * stride;
            stride *= b + 1;
        }
        if (cell >= 0 && cell < histogram.GetRows())
            Cell(histogram, static_cast<int>(cell), 0) += 1;
    }
    qorNumber gridCopy = grid;
    HandBackArgument(call, 2, std::move(gridCopy));
    HandBackArgument(call, 3, std::move(histogram));
    return call.result.SetFilled(0, 1, 1);
}

// ---- decoding ----

double LocalScore(const SPathModel& m, const SPathFrame& frame, const SPathHypothesis& h, bool& accepted)
{
    accepted = false;
    // Kind 1 looks only at which tracks are present: the score is the trained share of that
    // pattern times the weight, the same for all candidate choices with the same pattern.
    if (m.kind == 1) {
        if (CellOf(*m.model, h.pattern, 3) < m.minPresent)
            return 0;
        accepted = true;
        return CellOf(*m.model, h.pattern, 4) * m.weight;
    }
    // Kind 2 averages exp(-z * z) over the present tracks, so a candidate on the mean scores 1 and
    // one a deviation away about 0.37. Averaging keeps hypotheses with different numbers of tracks
    // comparable.
    int present = 0;
    double sum = 0;
    for (int t = 0; t < h.tracks; ++t) {
        const int c = h.index[static_cast<std::size_t>(t)];
        if (c < 0)
            continue;
        ++present;
        const double f = frame.candidates[static_cast<std::size_t>(c)];
        const double sd = m.deviation[static_cast<std::size_t>(t)];
        const double z = (f - m.mean[static_cast<std::size_t>(t)]) / sd;
        // With a deviation of 0 the z above is unusable, so an exact match scores 1 and anything
        // else 0.
        sum += sd > 0 ? std::exp(-z * z) : (f == m.mean[static_cast<std::size_t>(t)] ? 1.0 : 0.0);
    }
    // A hypothesis without any present track has no score to average.
    if (present == 0 || present < m.minPresent)
        return 0;
    accepted = true;
    return sum / present * m.weight;
}

// Stores a repaired hypothesis with its local score. Different repairs can end in the same
// assignment, so an index list that is already there is dropped; a rejected score is dropped too.
void AddFinal(const SPathModel& m, SPathFrame& frame, SPathHypothesis&& h)
{
    for (const auto& other : frame.hypotheses)
        if (other.index == h.index)
            return;
    bool accepted = false;
    h.local = LocalScore(m, frame, h, accepted);
    if (!accepted)
        return;
    // Until LinkFrame finds a predecessor the hypothesis counts as the start of a path, with its
    // own score as the total and no way back.
    h.accumulated = h.local;
    h.back = -1;
    frame.hypotheses.push_back(std::move(h));
}

// Clears the index and the pattern bit together; scoring reads the pattern and the linking reads
// the indexes, so the two must agree.
SPathHypothesis Without(const SPathHypothesis& h, int track)
{
    SPathHypothesis out = h;
    out.index[static_cast<std::size_t>(track)] = -1;
    out.pattern &= ~(1 << track);
    return out;
}

// Order repair: two tracks whose candidates are not in ascending order branch into the
// assignments without one or the other.
void Repair(const SPathModel& m, SPathFrame& frame, SPathHypothesis&& h)
{
    // Compares each present track with all later ones; equal indexes conflict as well, since two
    // tracks may not share a candidate. Indexes 2, 1, 3 branch into the lists (-1, 1, 3) and (2,
    // -1, 3). Each branch has one track fewer, so the recursion ends.
    for (int i = 1; i < h.tracks; ++i) {
        const int before = h.index[static_cast<std::size_t>(i - 1)];
        if (before < 0)
            continue;
        for (int j = i; j < h.tracks; ++j) {
            const int c = h.index[static_cast<std::size_t>(j)];
            if (c >= 0 && c <= before) {
                Repair(m, frame, Without(h, j));
                Repair(m, frame, Without(h, i - 1));
                return;
            }
        }
    }
    AddFinal(m, frame, std::move(h));
}

// Collects for each track the candidates inside its limits and tries every combination of them,
// passing each through Repair. A track with candidates is left out only when Repair removes it,
// while one without any is absent throughout.
void BuildHypotheses(const SPathModel& m, SPathFrame& frame)
{
    const int k = m.tracks;
    std::vector<std::vector<int>> lists(static_cast<std::size_t>(k));
    for (int t = 0; t < k; ++t)
        for (int c = 0; c < static_cast<int>(frame.candidates.size()); ++c) {
            const double f = frame.candidates[static_cast<std::size_t>(c)];
            if (f >= m.lower[static_cast<std::size_t>(t)] && f <= m.upper[static_cast<std::size_t>(t)])
                lists[static_cast<std::size_t>(t)].push_back(c);
        }
    std::vector<std::size_t> at(static_cast<std::size_t>(k), 0);
    // Runs at least once, even if all lists are empty; the score test then rejects the hypothesis
    // without tracks in kind 2.
    for (;;) {
        SPathHypothesis h;
        h.tracks = k;
        h.index.assign(static_cast<std::size_t>(k), -1);
        for (int t = 0; t < k; ++t) {
            const auto& list = lists[static_cast<std::size_t>(t)];
            if (!list.empty()) {
                h.index[static_cast<std::size_t>(t)] = list[at[static_cast<std::size_t>(t)]];
                h.pattern |= 1 << t;
            }
        }
        Repair(m, frame, std::move(h));
        // Steps the positions like an odometer with track 0 fastest. An empty list carries
        // straight on, so list sizes 2, 0 and 3 give 6 combinations; a carry out of the last track
        // ends the loop.
        int t = 0;
        for (; t < k; ++t) {
            const auto size = lists[static_cast<std::size_t>(t)].size();
            if (++at[static_cast<std::size_t>(t)] < size)
                break;
            at[static_cast<std::size_t>(t)] = 0;
        }
        if (t == k)
            return;
    }
}

// The link score from g (previous frame) to h; false when g cannot be linked.
bool LinkScore(const SPathModel& m, const SPathFrame& prev, const SPathHypothesis& g, const SPathFrame& cur,
    const SPathHypothesis& h, double& link)
{
    int common = 0;
    double sum = 0;
    for (int t = 0; t < m.tracks; ++t) {
        const int cp = g.index[static_cast<std::size_t>(t)], cc = h.index[static_cast<std::size_t>(t)];
        if (cp < 0 || cc < 0)
            continue;
        // Relative change of the candidate; the division is sound because DecodePaths keeps only
        // positive candidates. From 500 to 525 it is 0.05.
        const double jump = std::abs(
            cur.candidates[static_cast<std::size_t>(cc)] / prev.candidates[static_cast<std::size_t>(cp)] - 1);
        const auto ti = static_cast<std::size_t>(t);
        if (m.kind == 1) {
            // A jump beyond the histogram, or in a bin never seen in training, rules out the whole
            // link and not just this track.
            const double bin = std::trunc(jump / m.jumpBin);
            if (!(bin < m.jumpHist->GetRows()))
                return false;
            const double value = CellOf(*m.jumpHist, static_cast<int>(bin), t);
            if (!(value > 0))
                return false;
            sum += value;
        } else {
            if (!(jump <= m.largestJump[ti]))
                return false;
            const double sd = m.jumpDeviation[ti];
            const double z = (jump - m.jumpMean[ti]) / sd;
            sum += sd > 0 ? std::exp(-z * z) : (jump == m.jumpMean[ti] ? 1.0 : 0.0);
        }
        ++common;
    }
    // Two hypotheses that share no present track have nothing to measure continuity by.
    if (common == 0)
        return false;
    link = sum / common;
    // The trained share of the step from the earlier pattern to this one scales the mean, so a
    // pattern change never seen in training gives a link of 0.
    if (m.kind == 1)
        link *= CellOf(*m.model, g.pattern, 5 + h.pattern);
    return true;
}

// One step of the dynamic programming: for each current hypothesis it picks the predecessor with
// the highest total. prev must already be linked, as its accumulated scores are read here. Returns
// how many hypotheses found a predecessor.
int LinkFrame(const SPathModel& m, const SPathFrame& prev, SPathFrame& cur)
{
    int linked = 0;
    for (auto& h : cur.hypotheses) {
        // Totals must exceed 0 to count, and the strict comparison below keeps the earliest of
        // equal predecessors.
        double best = 0;
        for (int gi = 0; gi < static_cast<int>(prev.hypotheses.size()); ++gi) {
            const auto& g = prev.hypotheses[static_cast<std::size_t>(gi)];
            double link = 0;
            if (!LinkScore(m, prev, g, cur, h, link))
                continue;
            // Uses h.local and not h.accumulated, which an earlier round of this loop may already
            // have replaced.
            const double t = link + g.accumulated + h.local;
            if (t > best) {
                best = t;
                h.back = gi;
                h.accumulated = t;
                h.link = link;
            }
        }
        if (h.back >= 0)
            ++linked;
    }
    return linked;
}

} // namespace

// Runs forward through the frames, building and linking hypotheses, then backward from the best
// path ends to write the chosen frequencies. Frames outside a path stay 0. The diagnostics matrix
// may be null; otherwise it needs a row for each frame.
bool DecodePaths(const SPathModel& m, const qorNumber& candidates, const qorNumber* valid, qorNumber& result,
    qorNumber* diagnostics)
{
    const int n = candidates.GetRows();
    const int k = m.tracks;
    std::vector<SPathFrame> frames(static_cast<std::size_t>(n));
    std::vector<int> linked(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        SPathFrame& frame = frames[static_cast<std::size_t>(i)];
        // The hypotheses index this compacted list, not the columns of the input, so gaps in a row
        // do not matter.
        for (int c = 0; c < candidates.GetCols(); ++c)
            if (CellOf(candidates, i, c) > 0)
                frame.candidates.push_back(CellOf(candidates, i, c));
        const bool wanted = valid == nullptr || CellOf(*valid, i, 0) > 0;
        // A skipped frame has no hypotheses, so nothing in the next frame can link to it and the
        // path breaks there.
        if (wanted && !frame.candidates.empty())
            BuildHypotheses(m, frame);
        if (i > 0)
            linked[static_cast<std::size_t>(i)]
                = LinkFrame(m, frames[static_cast<std::size_t>(i - 1)], frame);
    }
    if (!result.SetFilled(0, n, k))
        return false;
    const int columns = diagnostics ? std::min(diagnostics->GetCols(), 6) : 0;
    for (int i = 0; i < n; ++i) {
        // Columns are the number of hypotheses, the number linked, the chosen hypothesis, and its
        // accumulated, local and link scores. These are the values for a frame outside any path,
        // with -1 for no choice.
        const double figures[6]
            = { static_cast<double>(frames[static_cast<std::size_t>(i)].hypotheses.size()),
                  static_cast<double>(linked[static_cast<std::size_t>(i)]), -1, 0, 0, 0 };
        for (int c = 0; c < columns; ++c)
            Cell(*diagnostics, i, c) = figures[c];
    }
    // A recording can hold several separate paths. This loop looks for the end of the latest one,
    // and the inner loop then moves i in front of its first frame.
    for (int i = n - 1; i >= 0;) {
        const auto& list = frames[static_cast<std::size_t>(i)].hypotheses;
        int start = -1;
        for (int h = 0; h < static_cast<int>(list.size()); ++h) {
            const auto& hyp = list[static_cast<std::size_t>(h)];
            // A path end must have a predecessor, so a hypothesis standing alone in one frame is
            // not reported.
            if (hyp.back >= 0 && hyp.accumulated > 0
                && (start < 0 || hyp.accumulated > list[static_cast<std::size_t>(start)].accumulated))
                start = h;
        }
        if (start < 0) {
            --i;
            continue;
        }
        // Follows the back indexes one frame at a time. The frame whose hypothesis has no
        // predecessor is still written, then h becomes -1 and ends the loop.
        for (int h = start; h >= 0 && i >= 0; --i) {
            const SPathFrame& frame = frames[static_cast<std::size_t>(i)];
            const SPathHypothesis& hyp = frame.hypotheses[static_cast<std::size_t>(h)];
            for (int t = 0; t < k; ++t) {
                const int c = hyp.index[static_cast<std::size_t>(t)];
                Cell(result, i, t) = c < 0 ? 0 : frame.candidates[static_cast<std::size_t>(c)];
            }
            const double figures[6] = { 0, 0, static_cast<double>(h), hyp.accumulated, hyp.local, hyp.link };
            // Starts at column 2 so that the two counts written earlier remain.
            for (int c = 2; c < columns; ++c)
                Cell(*diagnostics, i, c) = figures[c];
            h = hyp.back;
        }
    }
    return true;
}

namespace {

// The valid column when it has N values, else null (every frame).
const qorNumber* ValidColumn(const SBuiltinCall& call, int rows)
{
    const qorNumber& v = call.Arg(2);
    return v.IsColumnVector() && v.GetRows() == rows ? &v : nullptr;
}

// Shared end of both decoding modes. Diagnostics are produced when the argument is present with a
// row for each frame; its number of columns decides how many figures are filled in, up to 6. It is
// handed back only after successful decoding.
bool Decode(const SBuiltinCall& call, const SPathModel& m, int diagnosticsIndex)
{
    const qorNumber& candidates = call.Arg(1);
    qorNumber diagnostics;
    const bool wantDiagnostics
        = diagnosticsIndex < call.count && call.Arg(diagnosticsIndex).GetRows() == candidates.GetRows();
    if (wantDiagnostics)
        diagnostics = call.Arg(diagnosticsIndex);
    if (!DecodePaths(m, candidates, ValidColumn(call, candidates.GetRows()), call.result,
            wantDiagnostics ? &diagnostics : nullptr))
        return false;
    if (wantDiagnostics)
        HandBackArgument(call, diagnosticsIndex, std::move(diagnostics));
    return true;
}

// Mode 11: "FOTDP"(11, candidates, valid, model, freqHist, jumpHist[, diagnostics]).
bool DecodeHistogramModel(const SBuiltinCall& call)
{
    if (call.count < 6)
        return false;
    const qorNumber& freqHist = call.Arg(4);
    const qorNumber& jumpHist = call.Arg(5);
    // The track count comes from the columns of the frequency histogram, and the other arguments
    // are checked against it.
    const int k = freqHist.GetCols();
    if (k < 1 || k > kMaxTracks || freqHist.GetRows() <= 2 || jumpHist.GetRows() <= 2
        || jumpHist.GetCols() != k || !IsHistogramModel(call.Arg(3), k) || call.Arg(1).GetRows() < 5
        || call.Arg(1).GetCols() < k)
        return false;
    const qorNumber& table = call.Arg(3);
    SPathModel m;
    m.kind = 1;
    m.tracks = k;
    // Header rows as FinaliseHistogramModel writes them.
    m.minPresent = CellOf(table, 1, 0);
    m.jumpBin = CellOf(table, 3, 0);
    m.weight = CellOf(table, 4, 0);
    // The width divides the jumps in LinkScore, so zero and NaN are refused.
    if (!(m.jumpBin > 0))
        return false;
    for (int t = 0; t < k; ++t) {
        // K lower limits from row 5 on, directly followed by K upper limits.
        m.lower.push_back(CellOf(table, 5 + t, 0));
        m.upper.push_back(CellOf(table, 5 + k + t, 0));
    }
    // The model points at the call's arguments instead of owning copies, so it must not outlive
    // this call.
    m.model = &table;
    m.jumpHist = &jumpHist;
    return Decode(call, m, 6);
}

// Mode 12: "FOTDP"(12, candidates, valid, stats[, diagnostics]).
bool DecodeGaussianModel(const SBuiltinCall& call)
{
    if (call.count < 4)
        return false;
    const qorNumber& stats = call.Arg(3);
    const int k = stats.GetRows();
    if (k < 3 || k > kMaxTracks || stats.GetCols() != 10 || call.Arg(1).GetRows() < 5
        || call.Arg(1).GetCols() < k)
        return false;
    SPathModel m;
    m.kind = 2;
    m.tracks = k;
    m.minPresent = CellOf(stats, 0, 0);
    m.weight = CellOf(stats, 0, 1);
    for (int t = 0; t < k; ++t) {
        m.lower.push_back(CellOf(stats, t, 0));
        m.upper.push_back(CellOf(stats, t, 1));
        m.largestJump.push_back(CellOf(stats, t, 2));
        // Columns 4, 5, 7 and 8 hold means and deviations once mode 2 has been called with a
        // scalar; before that they are still sums, which the scoring cannot tell apart.
        m.mean.push_back(CellOf(stats, t, 4));
        m.deviation.push_back(CellOf(stats, t, 5));
        m.jumpMean.push_back(CellOf(stats, t, 7));
        m.jumpDeviation.push_back(CellOf(stats, t, 8));
    }
    return Decode(call, m, 4);
}

struct SModeRow {
    int mode;
    BuiltinHandler handler;
};

// A new mode needs only a row here. Modes 1 and 2 train, 3 counts, 11 and 12 decode with the
// models from 1 and 2.
constexpr SModeRow kModes[] = {
    { 1, TrainHistogramModel },
    { 2, TrainGaussianModel },
    { 3, JointHistogram },
    { 11, DecodeHistogramModel },
    { 12, DecodeGaussianModel },
};

} // namespace

// Makes the checks all modes share, then lets the table choose the handler, which tests its own
// argument count and shapes. The handlers rely on arguments 1 and 2 being valid.
bool MultiTrackPathSearch(const SBuiltinCall& call)
{
    double mode = 0;
    if (!GetScalarArgument(call, 0, mode) || call.count < 3 || !call.Arg(1).IsValid()
        || !call.Arg(2).IsValid())
        return false;
    // The mode is cut to an integer, so 11.7 selects mode 11; a number without a row fails the
    // call.
    for (const auto& row : kModes)
        if (row.mode == TruncateToInt(mode))
            return row.handler(call);
    return false;
}

} // namespace qor
