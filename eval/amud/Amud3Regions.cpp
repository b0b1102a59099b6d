// "AMUD3" sub-command 3302: hysteresis regions in two columns of a table, each measured by
// its overlap with the other column's regions, column means, shares above the onsets,
// correlations and, for the regions of column 1, the positive samples of column 3.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/number/NumericAlgorithms.h"
#include "eval/amud/Amud3Analyses.h"

namespace qor {

namespace {

// Finds regions in columns 1 and 6 of a table by two separate hysteresis rules and writes one
// result column of 22 values per region, those of column 1 first. ReadRegionRule turns the
// time-based limits into row counts, and RegionStatistics drops regions of unsuitable length from
// both lists before measuring any, because CoveredShare compares each region with the other list.
// Region ends are inclusive throughout. If no region survives, the command fails instead of
// returning an empty table.
constexpr int kRegionRows = 22;

// Onset, continuation, minimum length, maximum gap, minimum and maximum output length; the
// last four in time units, turned into rows.
bool ReadRegionRule(
    const SAmudCall& call, int index, double h, int rows, SHysteresis& rule, int& shortest, int& longest)
{
    const double* t = nullptr;
    int n = 0;
    if (!call.Column(index, 6, t, n))
        return false;
    // Rounds to the nearest row: 2.2 with h = 0.5 gives 4.4 and so 4 rows. Values that are not
    // numbers or are out of range become -1, which keeps the conversion defined and the later 2 *
    // shortest within an int.
    const auto toRows = [&](double time) {
        const double r = std::trunc(time / h + 0.5);
        return r > -1e9 && r < 1e9 ? static_cast<int>(r) : -1;
    };
    rule = { t[0], t[1], false, toRows(t[2]), toRows(t[3]) };
    shortest = toRows(t[4]);
    const int maximum = toRows(t[5]);
    // A maximum not above the minimum, including a rejected one, means no upper limit, since no
    // region is longer than the table.
    longest = maximum > shortest ? maximum : rows;
    return rule.onset >= rule.continuation && rows >= 2 * shortest && rule.minLength > 1 && rule.maxGap > 0
        && shortest >= rule.minLength;
}

double MeanOver(const qorNumber& X, int col, const SRegion& r)
{
    double sum = 0;
    for (int k = r.start; k <= r.end; ++k)
        sum += X.GetValue(k, col);
    return sum / r.Length();
}

double CorrelationOver(const qorNumber& X, int a, int b, const SRegion& r)
{
    double slope = 0, intercept = 0, correlation = 0;
    LinearRegression(X.GetColumnData(a) + r.start, X.GetColumnData(b) + r.start, r.Length(), slope, intercept,
        correlation);
    return correlation;
}

// Share of r covered by the other column's regions.
double CoveredShare(const SRegion& r, const std::vector<SRegion>& others)
{
    // Overlaps are added up over the other regions. For rows 10 .. 19 against 5 .. 12 and 18 .. 30
    // they are 3 and 2 rows, so the share is 0.5.
    int covered = 0;
    for (const SRegion& o : others) {
        if (o.start <= r.start && o.end >= r.end)
            return 1;
        covered += std::max(0, std::min(r.end, o.end) - std::max(r.start, o.start) + 1);
    }
    return covered >= r.Length() ? 1 : static_cast<double>(covered) / r.Length();
}

// Rows 16 to 21: the samples of column 3 above 0 within the region.
void PositiveSamples(const qorNumber& X, const SRegion& r, double h, double* out)
{
    std::vector<double> offsets, values;
    int runs = 0;
    bool inRun = false;
    for (int k = r.start; k <= r.end; ++k) {
        const double value = X.GetValue(k, 3);
        const bool positive = value > 0;
        if (positive) {
            offsets.push_back((k - r.start) * h);
            values.push_back(value);
            // Only the first positive sample after a gap starts a run: 0, 2, 3, 0, 5 has two runs.
            runs += inRun ? 0 : 1;
        }
        inRun = positive;
    }
    const int n = static_cast<int>(values.size());
    if (n == 0)
        return;
    out[0] = *std::min_element(values.begin(), values.end());
    out[1] = *std::max_element(values.begin(), values.end());
    double sum = 0;
    for (double v : values)
        sum += v;
    out[2] = sum / n;
    // A slope needs two samples; with one it stays 0. The offsets are times from the region's
    // start, so the slope is per time unit.
    if (n >= 2) {
        double intercept = 0, correlation = 0;
        LinearRegression(offsets.data(), values.data(), n, out[3], intercept, correlation);
    }
    out[4] = static_cast<double>(n) / r.Length();
    out[5] = runs;
}

} // namespace

// X (>= 7 rows, >= 7 columns), T1, T2 (6 values each)[, time step h > 0, time offset t0 >= 0]
bool RegionStatistics(const SAmudCall& call)
{
    if (call.Count() < 3)
        return false;
    const qorNumber& X = call.Arg(0);
    const int rows = X.GetRows();
    const double h = call.ScalarOr(3, 1), t0 = call.ScalarOr(4, 0);
    if (rows < 7 || X.GetCols() < 7 || !(h > 0) || !(t0 >= 0))
        return false;
    SHysteresis rules[2];
    int shortest[2] = {}, longest[2] = {};
    const int columns[2] = { 1, 6 };
    std::vector<SRegion> regions[2];
    for (int i = 0; i < 2; ++i) {
        if (!ReadRegionRule(call, 1 + i, h, rows, rules[i], shortest[i], longest[i]))
            return false;
        regions[i] = FindHysteresisRegions(X.GetColumnData(columns[i]), rows, rules[i]);
        // The length limits are applied here, before the overlaps are taken, so a dropped region
        // covers nothing in the other column.
        std::erase_if(regions[i],
            [&](const SRegion& r) { return r.Length() < shortest[i] || r.Length() > longest[i]; });
    }
    const int count = static_cast<int>(regions[0].size() + regions[1].size());
    if (count == 0 || !call.Result().SetFilled(0, kRegionRows, count))
        return false;
    int column = 0;
    for (int i = 0; i < 2; ++i)
        for (const SRegion& r : regions[i]) {
            double* out = call.Result().GetColumnData(column++);
            out[0] = i;
            out[1] = r.start * h + t0;
            // The end time is that of the row after the last, so end minus start equals the length
            // below. Rows 4 .. 7 with h = 0.5 and t0 = 1 run from 3 to 5, a length of 2.
            out[2] = (r.end + 1) * h + t0;
            out[3] = r.Length() * h;
            out[4] = CoveredShare(r, regions[1 - i]);
            const int meanColumns[] = { 1, 2, 0, 5, 6 };
            for (int k = 0; k < 5; ++k)
                out[5 + k] = MeanOver(X, meanColumns[k], r);
            int above1 = 0, above6 = 0;
            for (int k = r.start; k <= r.end; ++k) {
                // Each column is held against its own onset, whichever of the two the region came
                // from.
                above1 += X.GetValue(k, 1) > rules[0].onset;
                above6 += X.GetValue(k, 6) > rules[1].onset;
            }
            out[10] = static_cast<double>(above1) / r.Length();
            out[11] = static_cast<double>(above6) / r.Length();
            const int pairs[4][2] = { { 1, 2 }, { 1, 0 }, { 0, 6 }, { 5, 6 } };
            for (int k = 0; k < 4; ++k)
                out[12 + k] = CorrelationOver(X, pairs[k][0], pairs[k][1], r);
            // For regions of column 6 the rows 16 to 21 keep the zeros they were filled with.
            if (i == 0)
                PositiveSamples(X, r, h, out + 16);
        }
    return true;
}

} // namespace qor
