// Dispatch, peak feet, hysteresis regions and levels of the AMUD analyses.
#include "eval/amud/AmudShared.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/number/NumericAlgorithms.h"
#include "eval/core/BuiltinArguments.h"

namespace qor {

// On failure value is left as it was, which ScalarOr relies on to keep its fallback.
bool SAmudCall::Scalar(int index, double& value) const
{
    if (!Has(index) || !Arg(index).IsScalar())
        return false;
    value = Arg(index).GetValue(0, 0);
    return true;
}

// INT_MIN is TruncateToInt's mark for NaN and numbers beyond int, so a true -2147483648 is refused
// too.
bool SAmudCall::Integer(int index, int& value) const
{
    double v = 0;
    if (!Scalar(index, v))
        return false;
    value = TruncateToInt(v);
    return value != INT_MIN;
}

double SAmudCall::ScalarOr(int index, double fallback) const
{
    double v = fallback;
    Scalar(index, v);
    return v;
}

// The fallback stands in only for an argument that is absent or not 1 x 1; a number beyond int
// comes back as INT_MIN, so callers still need a range check.
int SAmudCall::IntegerOr(int index, int fallback) const
{
    double v = 0;
    return Scalar(index, v) ? TruncateToInt(v) : fallback;
}

// values points into the argument's own storage and is not a copy. Both outputs are already set
// when the row count turns out too small, so only the return value tells whether to use them.
bool SAmudCall::Column(int index, int minRows, const double*& values, int& rows, bool scalarToo) const
{
    if (!Has(index))
        return false;
    const qorNumber& v = Arg(index);
    if (!v.IsColumnVector() && !(scalarToo && v.IsScalar()))
        return false;
    rows = v.GetRows();
    values = v.GetColumnData(0);
    return rows >= minRows;
}

bool DispatchAmud(const SBuiltinCall& call, std::span<const SAmudRow> rows)
{
    if (call.count < 1 || !call.Arg(0).IsScalar())
        return false;
    const int subCommand = TruncateToInt(call.Arg(0).GetValue(0, 0));
    // The truncated number is compared, so 3.9 selects sub-command 3.
    const auto row = std::find_if(
        rows.begin(), rows.end(), [&](const SAmudRow& r) { return r.subCommand == subCommand; });
    return row != rows.end() && row->analysis(SAmudCall { call });
}

int IndexOfLargest(const double* t, int n)
{
    return static_cast<int>(std::max_element(t, t + n) - t);
}

// Equal neighbours do not stop the walk, so a plateau belongs to the slope. With t = 3 1 1 5 2 4
// and p = 3, left ends at 1 and right at 4. p must lie within 0 to n - 1.
void FindPeakFeet(const double* t, int n, int p, int& left, int& right)
{
    left = p;
    while (left > 0 && t[left - 1] <= t[left])
        --left;
    right = p;
    while (right < n - 1 && t[right + 1] <= t[right])
        ++right;
}

namespace {

bool IsOnset(double x, const SHysteresis& rule)
{
    return rule.below ? x < rule.onset : x > rule.onset;
}

bool Continues(double x, const SHysteresis& rule)
{
    return rule.below ? x <= rule.continuation : x >= rule.continuation;
}

} // namespace

// An onset value seeds a region, which then widens both ways while the continuation threshold
// holds. For x = 0 2 5 2 0 with onset 4 and continuation 2, the seed is 2 and the region 1 to 3.
std::vector<SRegion> FindHysteresisRegions(const double* x, int n, const SHysteresis& rule)
{
    std::vector<SRegion> kept;
    int j = 0;
    while (j < n) {
        int u = j;
        while (u < n && !IsOnset(x[u], rule))
            ++u;
        if (u >= n)
            break;
        int start = u;
        // When every onset value also meets the continuation test, the value just after the
        // previous region stops this walk, so regions cannot overlap.
        while (start > 0 && Continues(x[start - 1], rule))
            --start;
        int end = u;
        while (end < n - 1 && Continues(x[end + 1], rule))
            ++end;
        const SRegion region { start, end };
        // Length is tested before merging, so a short region is dropped even when it lies close to
        // a kept one. The gap counts the samples between: a last end of 5 and a start of 8 give 2.
        if (region.Length() >= rule.minLength) {
            if (!kept.empty() && rule.maxGap >= 0 && start - kept.back().end - 1 <= rule.maxGap)
                kept.back().end = end;
            else
                kept.push_back(region);
        }
        j = end + 1;
    }
    return kept;
}

bool ToLevel(double value, double factor, double& level)
{
    // The negated comparison also refuses NaN, which a test for value < 0 would let through.
    if (!(value >= 0))
        return false;
    level = value == 0 ? -std::numeric_limits<double>::infinity() : factor * std::log10(value);
    return true;
}

double Correlation(const double* x, const double* y, int n)
{
    double slope = 0, intercept = 0, r = 0;
    LinearRegression(x, y, n, slope, intercept, r);
    return r;
}

// With no regions, result is left untouched.
bool RegionsToColumns(const std::vector<SRegion>& regions, qorNumber& result)
{
    if (regions.empty() || !result.Allocate(2, static_cast<int>(regions.size())))
        return false;
    for (std::size_t k = 0; k < regions.size(); ++k) {
        double* column = result.GetColumnData(static_cast<int>(k));
        column[0] = regions[k].start;
        column[1] = regions[k].end;
    }
    return true;
}

} // namespace qor
