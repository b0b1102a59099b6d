// "AMUD3" sub-command 6: a track followed through three candidate columns, measured and
// classified, beside correlations of the whole table and a lookup by them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/lpc/LinearPrediction.h"
#include "eval/amud/Amud3Analyses.h"
#include "eval/math/QuadraticFit.h"

namespace qor {

namespace {

// Joins three candidate columns into one track, measures it and sorts it into a numbered class.
// Segments selects the rows by the strength in column 6, BuildTrack picks one candidate in each of
// them, and Measure reduces the positive track values to extremes, means, slope, coverage and
// density, from which Classify derives the class. Report adds correlations and shares taken over
// the whole table and uses them to pick a cell of the lookup table. The steps share the members of
// CTrackAnalysis and must run in that order. A track that can't be built fails the command, while
// one that can't be classified is still reported, with class 0.
constexpr int kCandidates = 3;
constexpr int kMaxJoinedSegments = 20;
constexpr int kReportRows = 18;

// Tens and units are the last two decimal digits of the mode value. The defaults for coverage,
// density and h apply when the parameter column is too short to hold them.
struct STrackParameters {
    int tens = 0; // threshold rule
    int units = 0; // track rule
    // Serves twice in Classify: as the range below which the fitted curve counts as flat, and as
    // the margin by which a vertex must pass both ends.
    double flatness = 0; // P2
    double level = 0; // P3
    double shortest = 0; // P4
    double longest = 0; // P5
    double coverage = 0.5; // P6
    double density = 0.5; // P7
    double h = 1; // P9
};

// The row is kept as an index; Report turns it into a position, at the row's centre or at one of
// its edges.
struct STrackPoint {
    int row = 0;
    double value = 0;
    double strength = 0;
};

// Keeps a reference to the table and a pointer to the bounds, so both must outlive the object. The
// track starts as zeros, and 0 stands for a row without a track value.
class CTrackAnalysis {
public:
    CTrackAnalysis(const qorNumber& X, const double* b, const STrackParameters& p)
        : m_X(X)
        , m_b(b)
        , m_p(p)
        , m_rows(X.GetRows())
        , m_track(3 * static_cast<std::size_t>(X.GetRows()), 0.0)
    {
    }

    bool BuildTrack();
    void Measure();
    void Classify();
    bool Report(qorNumber& result, const qorNumber& lookup) const;

private:
    double Value(int row, int k) const { return m_X.GetValue(row, 3 + k); }
    void Take(int row, int k)
    {
        // The three attributes of candidate k lie three columns apart: k = 2 reads columns 5, 8
        // and 11, the last of the twelve.
        for (int a = 0; a < 3; ++a)
            m_track[3 * static_cast<std::size_t>(row) + a] = m_X.GetValue(row, 3 + 3 * a + k);
        m_written = true;
    }
    double TrackValue(int row) const { return m_track[3 * static_cast<std::size_t>(row)]; }
    double TrackStrength(int row) const { return m_track[3 * static_cast<std::size_t>(row) + 1]; }
    double Position(int row) const { return (row + 0.5) * m_p.h; }
    std::vector<SRegion> Segments() const;
    void MinimumJumpPath(const std::vector<int>& rows);
    void AnchoredPath(const SRegion& segment);

    const qorNumber& m_X;
    const double* m_b;
    STrackParameters m_p;
    int m_rows;
    std::vector<double> m_track; // value, strength, third attribute per row
    bool m_written = false;

    // Statistics of the rows with a positive track value.
    int m_count = 0;
    // Set once at least two rows have a positive value. Until then the extremes are placeholders,
    // and Report gives their positions as 0.
    bool m_measured = false;
    STrackPoint m_first, m_last, m_smallest, m_largest, m_strongest;
    double m_meanValue = 0, m_meanStrength = 0, m_slope = 0, m_coverage = 0, m_density = 0;
    std::vector<double> m_x, m_y; // regression points
    int m_class = 0;
    int m_flag = 0;
};

// A segment starts strictly above the onset and goes on while column 6 is at least the
// continuation; it is not extended backwards. With bounds 0.6 and 0.4, the strengths 0.5, 0.7,
// 0.45, 0.3 give rows 1 .. 2. Tens digit 1 uses the mean of both bounds for both tests and 2 uses
// the onset, and either leaves only row 1 here.
std::vector<SRegion> CTrackAnalysis::Segments() const
{
    double onset = m_b[0], continuation = m_b[1];
    if (m_p.tens == 1)
        onset = continuation = (m_b[0] + m_b[1]) / 2;
    else if (m_p.tens == 2)
        continuation = m_b[0];
    std::vector<SRegion> segments;
    for (int row = 0; row < m_rows;) {
        if (!(m_X.GetValue(row, 6) > onset)) {
            ++row;
            continue;
        }
        int end = row;
        while (end + 1 < m_rows && m_X.GetValue(end + 1, 6) >= continuation)
            ++end;
        segments.push_back({ row, end });
        row = end + 1;
    }
    return segments;
}

// Dynamic programming over the listed rows: cost[i] is the smallest sum of absolute jumps of a
// path ending in candidate i, and from remembers the predecessor. After 100, 200, 300 the row 195,
// 110, 400 costs 5, 10 and 100, so the path is 200, 195. Neighbours in the list count as adjacent
// even where the table has a gap between them.
void CTrackAnalysis::MinimumJumpPath(const std::vector<int>& rows)
{
    const int m = static_cast<int>(rows.size());
    std::vector<double> cost(kCandidates, 0.0), next(kCandidates);
    std::vector<int> from(static_cast<std::size_t>(m) * kCandidates, 0);
    for (int t = 1; t < m; ++t) {
        for (int i = 0; i < kCandidates; ++i) {
            int best = 0;
            double bestCost = 0;
            for (int j = 0; j < kCandidates; ++j) {
                const double c = cost[j] + std::fabs(Value(rows[t], i) - Value(rows[t - 1], j));
                if (j == 0 || c < bestCost) {
                    bestCost = c;
                    best = j;
                }
            }
            next[i] = bestCost;
            from[static_cast<std::size_t>(t) * kCandidates + i] = best;
        }
        cost.swap(next);
    }
    int k = static_cast<int>(std::min_element(cost.begin(), cost.end()) - cost.begin());
    // Walks back from the cheapest end. Row 0 has no predecessor, and its zeros in from only keep
    // the last lookup harmless.
    for (int t = m - 1; t >= 0; --t) {
        Take(rows[t], k);
        k = from[static_cast<std::size_t>(t) * kCandidates + k];
    }
}

// Starts with candidate 0 in the strongest row and goes outwards, taking the candidate nearest to
// the one just chosen. Unlike MinimumJumpPath it never revises a choice, so a locally close value
// can lead to a larger total jump.
void CTrackAnalysis::AnchoredPath(const SRegion& segment)
{
    int anchor = segment.start;
    for (int row = segment.start + 1; row <= segment.end; ++row)
        if (m_X.GetValue(row, 6) > m_X.GetValue(anchor, 6))
            anchor = row;
    // Indexed by table row; the initial 0 already matches the candidate taken at the anchor.
    std::vector<int> chosen(m_rows, 0);
    Take(anchor, 0);
    const auto step = [&](int row, int previous) {
        const double target = Value(previous, chosen[previous]);
        int best = 0;
        for (int k = 1; k < kCandidates; ++k)
            if (std::fabs(Value(row, k) - target) < std::fabs(Value(row, best) - target))
                best = k;
        chosen[row] = best;
        Take(row, best);
    };
    for (int row = anchor - 1; row >= segment.start; --row)
        step(row, row + 1);
    for (int row = anchor + 1; row <= segment.end; ++row)
        step(row, row - 1);
}

bool CTrackAnalysis::BuildTrack()
{
    const std::vector<SRegion> segments = Segments();
    // Here all segments form one path, single rows included, so the choice in one segment
    // influences the next. The other rules treat each segment alone and skip those of one row.
    if (m_p.units == 2) {
        if (segments.size() > kMaxJoinedSegments)
            return false;
        std::vector<int> rows;
        for (const SRegion& s : segments)
            for (int row = s.start; row <= s.end; ++row)
                rows.push_back(row);
        if (rows.size() < 3)
            return false;
        MinimumJumpPath(rows);
    } else {
        for (const SRegion& s : segments) {
            if (s.Length() < 2)
                continue;
            if (m_p.units == 1) {
                std::vector<int> rows;
                for (int row = s.start; row <= s.end; ++row)
                    rows.push_back(row);
                MinimumJumpPath(rows);
            } else {
                AnchoredPath(s);
            }
        }
    }
    return m_written;
}

void CTrackAnalysis::Measure()
{
    std::vector<int> rows;
    for (int row = 0; row < m_rows; ++row)
        if (TrackValue(row) > 0)
            rows.push_back(row);
    m_count = static_cast<int>(rows.size());
    if (m_count == 0)
        return;
    const auto point = [&](int row) { return STrackPoint { row, TrackValue(row), TrackStrength(row) }; };
    m_first = point(rows.front());
    m_last = point(rows.back());
    // With fewer than two rows nothing else is measured: the rest is reported as 0.
    if (m_count < 2)
        return;
    // Starting from the first point and comparing strictly, each extreme is the earliest row that
    // reaches it.
    m_smallest = m_largest = m_strongest = m_first;
    for (int row : rows) {
        const STrackPoint p = point(row);
        if (p.value < m_smallest.value)
            m_smallest = p;
        if (p.value > m_largest.value)
            m_largest = p;
        if (p.strength > m_strongest.strength)
            m_strongest = p;
        m_meanValue += p.value / m_count;
        m_meanStrength += p.strength / m_count;
        m_x.push_back(Position(row));
        m_y.push_back(p.value);
    }
    double intercept = 0;
    if (!FitLine(m_x.data(), m_y.data(), m_count, m_slope, intercept))
        m_slope = 0;
    // The span includes rows without a value. With 40 positive rows among rows 10 .. 59 of 100,
    // the coverage is 0.5 and the density 0.8; a coverage limit of 0.5 would then leave the track
    // unclassified, as it must be exceeded.
    const int span = m_last.row - m_first.row + 1;
    m_coverage = static_cast<double>(span) / m_rows;
    m_density = static_cast<double>(m_count) / span;
    m_measured = true;
}

void CTrackAnalysis::Classify()
{
    if (!m_measured || m_count <= 3 || !(m_coverage > m_p.coverage) || !(m_density > m_p.density))
        return;
    // The time from the start of the first positive row to the end of the last, gaps included.
    const double a = m_rows * m_p.h * m_coverage;
    if (m_p.shortest >= a || a <= m_p.longest || m_meanValue >= m_p.level) {
        // The order matters: shortest is below longest, so a track of class 1 would also pass the
        // test for class 2. The flag marks classes found without a curve fit.
        m_class = m_p.shortest >= a ? 1 : (a <= m_p.longest ? 2 : 3);
        m_flag = 1;
        return;
    }
    CQuadraticFit fit(m_count);
    fit.SetX(m_x.data());
    if (!fit.Fit(m_y.data()))
        return;
    const auto at = [&](double x) { return fit.GetC0() + fit.GetC1() * x + fit.GetC2() * x * x; };
    const double head = at(m_x.front()), tail = at(m_x.back());
    m_class = head < tail ? 5 : 6;
    double low = std::min(head, tail), high = std::max(head, tail);
    if (fit.GetC2() != 0) {
        const double v = -fit.GetC1() / (2 * fit.GetC2());
        // The vertex counts only between the second and the second-last point; at least four
        // points are present, so these two are distinct.
        if (v > m_x[1] && v < m_x[m_count - 2]) {
            const double fv = at(v);
            // With ends 100 and 110, a vertex at 130 and flatness 15, 130 exceeds 125 and the
            // class is 8. With flatness 25 it stays below 135, so the class remains 5.
            if (fv < low - m_p.flatness)
                m_class = 7;
            else if (fv > high + m_p.flatness)
                m_class = 8;
            low = std::min(low, fv);
            high = std::max(high, fv);
        }
    }
    // Comes last because it needs the range including the vertex. It can replace only 5 or 6,
    // since 7 and 8 already imply a range above the flatness.
    if (high - low < m_p.flatness)
        m_class = 4;
}

// A correlation that is not a number (a constant column) counts as none in the lookup.
double PositivePart(double r)
{
    return r > 0 ? r : 0;
}

bool CTrackAnalysis::Report(qorNumber& result, const qorNumber& lookup) const
{
    const int N = m_rows;
    const double* f = m_X.GetColumnData(2);
    const double* g = m_X.GetColumnData(1);
    const double* hh = m_X.GetColumnData(6);
    const double rfh = Correlation(f, hh, N), rgh = Correlation(g, hh, N), rfg = Correlation(f, g, N);
    double meanH = 0, meanF = 0, meanG = 0;
    int hAbove = 0, fAbove = 0, fBelow = 0;
    for (int i = 0; i < N; ++i) {
        meanH += hh[i] / N;
        meanF += f[i] / N;
        meanG += g[i] / N;
        hAbove += hh[i] > m_b[0];
        fAbove += f[i] > m_b[2];
        fBelow += f[i] < m_b[4];
    }
    const double shareH = static_cast<double>(hAbove) / N, shareF = static_cast<double>(fAbove) / N,
                 shareLow = static_cast<double>(fBelow) / N;
    const int lr = lookup.GetRows(), lc = lookup.GetCols();
    // The product is cut into equal steps, one per lookup row: 0.9 * 0.8 * 0.5 = 0.36 with ten
    // rows picks row 3. A product of 1 would land one past the end, hence the cap. The lookup
    // column is found likewise from the two shares.
    const int lookupRow
        = std::min(static_cast<int>(PositivePart(rgh) * PositivePart(rfh) * PositivePart(rfg) * lr), lr - 1);
    const int lookupCol = std::min(static_cast<int>(shareH * (1 - shareLow) * lc), lc - 1);

    const double h = m_p.h;
    const bool any = m_count > 0;
    // These are the outer edges of the first and last row, not centres as for the other points, so
    // their difference is the track's duration: rows 2 and 5 with h = 0.5 give 1 and 3.
    const double firstPosition = any ? h * m_first.row : 0, lastPosition = any ? (m_last.row + 1) * h : 0;
    const auto position = [&](const STrackPoint& p) { return m_measured ? Position(p.row) : 0.0; };
    const double column1[16] = { lookup.GetValue(std::max(lookupRow, 0), std::max(lookupCol, 0)),
        static_cast<double>(m_class), static_cast<double>(m_flag), m_coverage, m_density, rfh, rgh, rfg,
        shareH, shareF, shareLow, meanH, meanF, meanG, static_cast<double>(N), static_cast<double>(m_count) };
    const double column2[kReportRows] = { m_slope, m_meanValue, m_meanStrength, firstPosition, m_first.value,
        m_first.strength, lastPosition, m_last.value, m_last.strength, position(m_smallest), m_smallest.value,
        m_smallest.strength, position(m_largest), m_largest.value, m_largest.strength, position(m_strongest),
        m_strongest.value, m_strongest.strength };
    // Tall enough for the track and the 18 values of the last column; what a column does not fill
    // stays 0.
    if (!result.SetFilled(0, std::max(N, kReportRows), 3))
        return false;
    for (int row = 0; row < N; ++row)
        result.GetColumnData(0)[row] = TrackValue(row);
    std::copy(std::begin(column1), std::end(column1), result.GetColumnData(1));
    std::copy(std::begin(column2), std::end(column2), result.GetColumnData(2));
    return true;
}

bool ReadTrackParameters(const qorNumber& P, STrackParameters& p)
{
    const int n = static_cast<int>(P.GetElementCount());
    const double* v = P.GetColumnData(0);
    const auto value = [&](int i, double fallback) { return i < n ? v[i] : fallback; };
    const double mode = std::trunc(v[0]);
    // Checked before the conversion to int, which would be undefined for a huge value; a value
    // that is not a number fails here too.
    if (!(std::fabs(mode) < 1e9))
        return false;
    const int m = static_cast<int>(mode);
    // Mode 21 gives tens 2 and units 1. Higher digits have no effect, and digits without a rule of
    // their own select hysteresis thresholds or the anchored path.
    p.tens = (m / 10) % 10;
    p.units = m % 10;
    p.flatness = v[2];
    p.level = v[3];
    p.shortest = v[4];
    p.longest = v[5];
    p.coverage = value(6, 0.5);
    p.density = value(7, 0.5);
    const double unused = value(8, 1);
    p.h = value(9, 1);
    return p.flatness > 0 && p.level > 0 && p.shortest > 0 && p.shortest < p.longest && p.coverage >= 0.1
        && p.coverage <= 0.9 && p.density >= 0.1 && p.density <= 0.9 && unused > 0 && p.h > 0;
}

} // namespace

// X (N >= 3 rows, 12 columns), bounds B (5 values), parameters P (>= 6 values), lookup M
// (>= 2 x 2)
bool ClassifiedTrack(const SAmudCall& call)
{
    if (call.Count() < 4)
        return false;
    const qorNumber& X = call.Arg(0);
    const qorNumber& B = call.Arg(1);
    const qorNumber& P = call.Arg(2);
    const qorNumber& M = call.Arg(3);
    // Six parameters are the minimum because ReadTrackParameters reads entries 2 to 5 without a
    // fallback.
    if (X.GetRows() < 3 || X.GetCols() != 12 || B.GetRows() != 5 || B.GetCols() != 1 || !P.IsColumnVector()
        || P.GetRows() < 6 || M.GetRows() < 2 || M.GetCols() < 2)
        return false;
    const double* b = B.GetColumnData(0);
    // The continuation bound may not exceed the onset bound, or a segment could start on a row
    // that would not continue it. The comparisons also reject bounds that are not numbers.
    if (!(b[1] <= b[0] && b[3] <= b[2] && b[4] <= b[3]))
        return false;
    STrackParameters p;
    if (!ReadTrackParameters(P, p))
        return false;
    CTrackAnalysis analysis(X, b, p);
    if (!analysis.BuildTrack())
        return false;
    analysis.Measure();
    analysis.Classify();
    return analysis.Report(call.Result(), M);
}

} // namespace qor
