/*
 * Sorts values into half-open ranges or bins of equal width and returns the counts as doubles. The
 * range list version searches when the ranges are ordered and tests every range when they are not.
 * The other two compute the bin index with BinOf and skip values for which it gives -1.
 */
#include "eval/math/HistogramBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "eval/core/BuiltinArguments.h"
#include "eval/math/StatisticsBuiltins.h"

namespace qor {

namespace {

// Ranges [lower(i), upper(i)) that follow one another without overlap: an element falls
// into at most one, found by search instead of by testing every range.
bool AreOrdered(const std::vector<double>& lower, const std::vector<double>& upper)
{
    // Gaps between ranges are allowed; only an overlap or a NaN boundary makes the list count as
    // unordered.
    for (std::size_t i = 1; i < lower.size(); ++i)
        if (!(upper[i - 1] <= lower[i]))
            return false;
    return true;
}

// The bin of (v - offset) / width truncated toward zero, or -1 outside 0..count-1.
int BinOf(double v, double offset, double width, int count)
{
    const double b = (v - offset) / width;
    // The test comes before the cast because converting a double outside the int range is
    // undefined. As truncation goes toward zero, quotients between -1 and 0 land in bin 0: with
    // offset 0 and width 10, the value -5 is counted there.
    if (!(b > -1 && b < count)) // NaN falls outside too
        return -1;
    return static_cast<int>(b);
}

} // namespace

bool Histogram(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    std::vector<double> lower, upper;
    if (!x.IsValid() || !BuildRangeList(call, 1, lower, upper))
        return false;
    const std::size_t k = lower.size();
    std::vector<double> counts(k, 0.0);
    const double* e = x.GetColumnData(0);
    const std::size_t n = x.GetElementCount();
    if (AreOrdered(lower, upper)) {
        const bool equal = call.count == 4; // equal widths: the bin is computed, then checked
        // Reading the first range relies on BuildRangeList having delivered at least one when it
        // succeeds.
        const double first = lower[0];
        const double width = (upper[k - 1] - first) / static_cast<double>(k);
        for (std::size_t i = 0; i < n; ++i) {
            const double v = e[i];
            // Drops NaN along with values outside the whole span, so the index computed below can
            // be neither negative nor undefined.
            if (!(v >= first && v < upper[k - 1]))
                continue;
            std::size_t bin;
            if (equal) {
                // Rounding in the division can miss the right bin near a boundary. The minimum
                // keeps the index inside the list, and the two loops then shift it until v agrees
                // with the stored limits.
                bin = std::min(static_cast<std::size_t>((v - first) / width), k - 1);
                while (bin > 0 && v < lower[bin])
                    --bin;
                while (bin + 1 < k && v >= upper[bin])
                    ++bin;
            } else {
                bin = static_cast<std::size_t>(
                          std::upper_bound(lower.begin(), lower.end(), v) - lower.begin())
                    - 1;
            }
            // Needed for lists with gaps. With ranges [0, 1) and [2, 3), the value 1.5 is assigned
            // to bin 0 by the search and is rejected here because it is not below 1.
            if (v >= lower[bin] && v < upper[bin])
                counts[bin] += 1;
        }
    } else {
        // Ranges may overlap here, so one element can be counted several times, at a cost of n
        // times k comparisons.
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t r = 0; r < k; ++r)
                if (e[i] >= lower[r] && e[i] < upper[r])
                    counts[r] += 1;
    }
    return call.result.SetVector(counts.data(), static_cast<int>(k));
}

bool LinearHistogram(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    double low = 0, high = 0, width = 0;
    if (!x.IsColumnVector() || !GetScalarArgument(call, 1, low) || !GetScalarArgument(call, 2, high)
        || !GetScalarArgument(call, 3, width) || !(low < high) || !(width > 0))
        return false;
    // Only whole bins are kept: low 0, high 10 and width 3 give 3 bins with centres 1.5, 4.5 and
    // 7.5, and a value of 9.5 is not counted.
    const int bins = TruncateToInt((high - low) / width);
    if (bins <= 1 || bins > qorNumber::kMaxRows / 2)
        return false;
    qorNumber result;
    if (!result.Allocate(bins, 2))
        return false;
    double* counts = result.GetColumnData(0);
    double* centres = result.GetColumnData(1);
    std::fill(counts, counts + bins, 0.0);
    double centre = low + width / 2;
    for (int i = 0; i < bins; ++i, centre += width)
        centres[i] = centre;
    const double* e = x.GetColumnData(0);
    for (int i = 0; i < x.GetRows(); ++i)
        if (const int bin = BinOf(e[i], low, width, bins); bin >= 0)
            counts[bin] += 1;
    call.result = std::move(result);
    return true;
}

bool HistogramMap(const SBuiltinCall& call)
{
    // Four arguments count transitions from each value of x to the next; eight count the pairs (x,
    // y) taken at the same position.
    if (call.count != 4 && call.count != 8)
        return false;
    const qorNumber& x = call.Arg(0);
    const double offsetX = ScalarOr(call, 1, 0);
    double widthX = 0, countValue = 0;
    if (!x.IsColumnVector() || !GetScalarArgument(call, 2, widthX) || !(widthX > 0)
        || !GetScalarArgument(call, 3, countValue))
        return false;
    const int countX = TruncateToInt(countValue);
    const double* ex = x.GetColumnData(0);
    const int n = x.GetRows();
    const qorNumber* y = nullptr;
    double offsetY = 0, widthY = 0;
    // The transition map is square because both axes use the bins of x. In the joint form this is
    // also the default when no count for y is given.
    int countY = countX;
    if (call.count == 8) {
        y = &call.Arg(4);
        offsetY = ScalarOr(call, 5, 0);
        widthY = ScalarOr(call, 6, 0);
        countY = IntegerOr(call, 7, countX);
        if (!y->IsColumnVector() || y->GetRows() != n || !(widthY > 0))
            return false;
    }
    // A map of at most 4096 x 4096 cells (128 MiB): a larger count is refused rather than
    // left to exhaust memory.
    constexpr int kMaxBins = 4096;
    if (countX < 2 || countY < 2 || countX > kMaxBins || countY > kMaxBins)
        return false;
    qorNumber result;
    // Columns stand for the bins of x, rows for those of the following value or of y. The cells
    // are cleared because the loops below only add to them.
    if (!result.Allocate(countY, countX) || !result.SetAll(0))
        return false;
    if (!y) {
        // n values give n - 1 transitions. One value outside the bins removes both transitions it
        // takes part in, and those two neighbours are not joined to each other.
        for (int k = 0; k + 1 < n; ++k) {
            const int i = BinOf(ex[k], offsetX, widthX, countX);
            const int j = BinOf(ex[k + 1], offsetX, widthX, countX);
            if (i >= 0 && j >= 0)
                *result.GetElementPtr(j, i) += 1;
        }
    } else {
        const double* ey = y->GetColumnData(0);
        for (int k = 0; k < n; ++k) {
            const int i = BinOf(ex[k], offsetX, widthX, countX);
            const int j = BinOf(ey[k], offsetY, widthY, countY);
            if (i >= 0 && j >= 0)
                *result.GetElementPtr(j, i) += 1;
        }
    }
    call.result = std::move(result);
    return true;
}

} // namespace qor
