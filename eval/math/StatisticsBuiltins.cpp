/*
 * Computes summary figures of vectors and matrices: extremes, sums, averages, covariances,
 * correlations, distances, entropy and quantiles. A built-in takes its arguments from the call,
 * checks their shape, and either passes the work to the Statistic and Correlation methods of
 * qorNumber or runs its own loops over raw column data. Variance and correlation share one path
 * for matrices: column centres first, then the covariance matrix, which correlation scales
 * afterwards. Range sums and weighted band sums share the range list parser. A false return means
 * that the arguments were refused or a step failed, and the matrix results are mostly built in a
 * local number and moved into the call's result last.
 */
#include "eval/math/StatisticsBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "base/number/NumericAlgorithms.h"
#include "dsp/spectra/WindowShapes.h"
#include "eval/core/BuiltinArguments.h"
#include "platform/Memory.h"

namespace qor {

namespace {

// Runs one statistic of x and unpacks element (0, 0) of its result, so that Extreme can compare
// plain doubles. The value is left untouched when the statistic fails.
bool Statistic(const qorNumber& x, int mode, double& value)
{
    qorNumber result;
    if (!x.Statistic(result, mode))
        return false;
    value = result.GetValue(0, 0);
    return true;
}

bool ScalarResult(const SBuiltinCall& call, double value)
{
    return call.result.SetFilled(value, 1, 1);
}

// The smallest (or largest) element of all arguments; a later argument wins only when
// strictly smaller (larger).
bool Extreme(const SBuiltinCall& call, bool maximum, double& extreme)
{
    for (int i = 0; i < call.count; ++i) {
        double value = 0;
        if (!Statistic(call.Arg(i), maximum ? qorNumber::kMaximum : qorNumber::kMinimum, value))
            return false;
        // The first argument is taken unconditionally, so the value the caller put into extreme
        // plays no part in the comparison.
        if (i == 0 || (maximum ? value > extreme : value < extreme))
            extreme = value;
    }
    return true;
}

// Column means (or the centres the second argument gives: one for all, or one per column).
bool Centres(const SBuiltinCall& call, const qorNumber& x, std::vector<double>& centre)
{
    const int cols = x.GetCols();
    centre.assign(static_cast<std::size_t>(cols), 0.0);
    if (call.count < 2) {
        for (int j = 0; j < cols; ++j) {
            const double* c = x.GetColumnData(j);
            // This divides by the row count, which is at least 2 because the callers test IsMatrix
            // before they ask for centres.
            centre[j] = std::accumulate(c, c + x.GetRows(), 0.0) / x.GetRows();
        }
        return true;
    }
    const qorNumber& m = call.Arg(1);
    if (m.IsScalar()) {
        std::fill(centre.begin(), centre.end(), m.GetValue(0, 0));
        return true;
    }
    // With several centres there must be exactly one per column of x, since the copy below reads
    // cols values from m.
    if (!m.IsColumnVector() || m.GetRows() != cols)
        return false;
    std::copy(m.GetColumnData(0), m.GetColumnData(0) + cols, centre.begin());
    return true;
}

// The centred cross sums of the columns of x divided by rows - 1.
bool CovarianceMatrix(const qorNumber& x, const std::vector<double>& centre, qorNumber& cov)
{
    const int rows = x.GetRows();
    const int cols = x.GetCols();
    if (!cov.Allocate(cols, cols))
        return false;
    // Only the pairs with j >= i are summed and each sum is written to both (i, j) and (j, i). The
    // columns {1, 2, 3} and {2, 4, 6} with centres 2 and 4 give (-1)(-2) + 0 + (1)(2) = 4, divided
    // by 2, so the covariance is 2.
    for (int i = 0; i < cols; ++i) {
        const double* a = x.GetColumnData(i);
        for (int j = i; j < cols; ++j) {
            const double* b = x.GetColumnData(j);
            double sum = 0;
            for (int r = 0; r < rows; ++r)
                sum += (a[r] - centre[i]) * (b[r] - centre[j]);
            *cov.GetElementPtr(i, j) = *cov.GetElementPtr(j, i) = sum / (rows - 1);
        }
    }
    return true;
}

// Two rows are the least for which the division by rows - 1 in CovarianceMatrix is defined, so the
// callers test this before they go there.
bool IsMatrix(const qorNumber& x)
{
    return x.GetRows() >= 2 && x.GetCols() >= 2;
}

// The strides let one loop walk a column (stride 1) or a row (stride equal to the row count), and
// the two operands may differ, as when a matrix row is measured against a column vector.
double Euclidean(const double* a, std::ptrdiff_t strideA, const double* b, std::ptrdiff_t strideB, int n)
{
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        const double d = a[k * strideA] - b[k * strideB];
        sum += d * d;
    }
    return std::sqrt(sum);
}

// The symmetric count x count matrix of distance(i, j), zero diagonal.
template <class Distance> bool DistanceMatrix(qorNumber& result, int count, Distance distance)
{
    if (!result.Allocate(count, count))
        return false;
    for (int i = 0; i < count; ++i) {
        *result.GetElementPtr(i, i) = 0;
        // The distance is evaluated once per pair with i < j and mirrored, so the function passed
        // in has to be symmetric.
        for (int j = i + 1; j < count; ++j)
            *result.GetElementPtr(i, j) = *result.GetElementPtr(j, i) = distance(i, j);
    }
    return true;
}

// Rows are read in place through the column layout: element k of row i lies at e[i + k * rows]. In
// a 3 x 2 matrix row 1 is therefore e[1] and e[4].
bool RowDistances(const qorNumber& x, qorNumber& result)
{
    const int rows = x.GetRows();
    const double* e = x.GetColumnData(0);
    return DistanceMatrix(
        result, rows, [&](int i, int j) { return Euclidean(e + i, rows, e + j, rows, x.GetCols()); });
}

// The quantile at fraction q of x (n values), NaNs counting as the largest values. A single
// quantile selects instead of sorting.
class CQuantiles {
public:
    // Works on a copy of the first column, because both selecting and sorting reorder the values.
    explicit CQuantiles(const qorNumber& x)
        : m_values(x.GetColumnData(0), x.GetColumnData(0) + x.GetRows())
    {
        // NaNs go to the back before anything is ordered, since comparisons with NaN would break
        // the ordering that std::sort and std::nth_element rely on. m_finite counts the values in
        // front of them, infinities included.
        m_finite = std::partition(m_values.begin(), m_values.end(), [](double v) { return !std::isnan(v); })
            - m_values.begin();
    }

    // Interpolates linearly between the two order statistics around position (n - 1) * q. For {4,
    // 1, 3, 2} and q = 0.5 the position is 1.5, so i = 1, f = 0.5, low = 2, high = 3 and the
    // result is 2.5. It needs no earlier Sort, but it reorders the values.
    double Select(double q)
    {
        const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(m_values.size());
        const double position = static_cast<double>(n - 1) * q;
        const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(position);
        const double f = position - static_cast<double>(i);
        // The position falls among the NaNs at the back, so the result is NaN. The index is held
        // to the last element.
        if (i >= m_finite)
            return m_values[i < n ? i : n - 1];
        auto begin = m_values.begin();
        // Afterwards the value at i is the one a full sort would put there and nothing behind it
        // is smaller, so the next order statistic is simply the minimum of the rest.
        std::nth_element(begin, begin + i, begin + m_finite);
        const double low = m_values[i];
        // The last element has no upper neighbour to interpolate with.
        if (i >= n - 1)
            return low;
        // When i is the last value that is not NaN, the neighbour is the first NaN and the
        // interpolated result becomes NaN too.
        const double high
            = i + 1 < m_finite ? *std::min_element(begin + i + 1, begin + m_finite) : m_values[i + 1];
        return low + f * (high - low);
    }

    // Has to run before Sorted, which reads the values as an ascending sequence. The NaNs stay
    // where the constructor put them, at the back.
    void Sort() { std::sort(m_values.begin(), m_values.begin() + m_finite); }
    double Sorted(double q) const
    {
        return InterpolateSorted(m_values.data(), static_cast<int>(m_values.size()), q);
    }

private:
    std::vector<double> m_values;
    std::ptrdiff_t m_finite = 0;
};

// With no second argument this is the 0.5 quantile. A scalar fraction gives one quantile by
// selection, and a column of fractions gives a column of quantiles from a single sort.
bool Median(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (!x.IsColumnVector())
        return false;
    CQuantiles quantiles(x);
    if (call.count < 2)
        return ScalarResult(call, quantiles.Select(0.5));
    const qorNumber& q = call.Arg(1);
    if (q.IsScalar()) {
        const double f = q.GetValue(0, 0);
        // A single fraction must lie strictly between 0 and 1, whereas the list form below also
        // takes 0 and 1 themselves. The negated test turns NaN away as well.
        if (!(f > 0 && f < 1))
            return false;
        return ScalarResult(call, quantiles.Select(f));
    }
    if (!q.IsColumnVector())
        return false;
    const double* f = q.GetColumnData(0);
    if (!std::all_of(f, f + q.GetRows(), [](double v) { return v >= 0 && v <= 1; }))
        return false;
    // One sort serves the whole list, where selecting would search the values again for each
    // fraction.
    quantiles.Sort();
    qorNumber result;
    if (!result.Allocate(q.GetRows(), 1))
        return false;
    for (int k = 0; k < q.GetRows(); ++k)
        result.GetColumnData(0)[k] = quantiles.Sorted(f[k]);
    call.result = std::move(result);
    return true;
}

// Mean index and spread of the masses x(i) at the indices i + offset.
struct SIndexMoments {
    // Running sums of value, index * value and index squared * value. They are enough for mean and
    // spread, so the elements need not be kept.
    double mass = 0, first = 0, second = 0;
    void Add(double index, double value)
    {
        mass += value;
        first += index * value;
        second += index * index * value;
    }
    // Divides by the mass, so the caller has to make sure that it is not zero.
    double Mean() const { return first / mass; }
    // The square root of the mean squared index minus the squared mean index. Masses 1 and 1 at
    // the indices 2 and 4 give mass 2, first 6 and second 20, hence a mean of 3 and a spread of
    // sqrt(10 - 9) = 1.
    double Spread() const
    {
        const double mean = Mean();
        const double v = second / mass - mean * mean;
        // Rounding can push the difference slightly below zero when the mass sits at one index;
        // that counts as no spread.
        return v > 0 ? std::sqrt(v) : 0.0;
    }
};

// Finds how many of the largest elements are needed to hold the fraction f of the total mass. Mode
// 0 returns that count, mode 2 a vector of ten figures, and the other accepted modes the count
// divided by n. The offset is added to the reported indices only and does not change which
// elements are taken.
bool MassConcentration(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (!x.IsColumnVector())
        return false;
    const double f = ScalarOr(call, 1, 0);
    const int mode = IntegerOr(call, 2, 0);
    const int offset = IntegerOr(call, 3, 0);
    if (!(f > 0 && f < 1) || mode > 2 || offset < 0)
        return false;
    const int n = x.GetRows();
    const double* e = x.GetColumnData(0);
    SIndexMoments all;
    for (int i = 0; i < n; ++i)
        all.Add(i + offset, e[i]);
    // Without positive total mass nothing is collected and the count stays at n. Mode 1 then
    // returns 1, while the second figure of mode 2 is set to 0.
    double count = n;
    double largestIndex = 0, largest = 0;
    SIndexMoments collected;
    if (all.mass > 0) {
        // Largest first, the first of equal elements first.
        std::vector<int> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [e](int a, int b) { return e[a] > e[b]; });
        int taken = 0;
        for (int k : order) {
            if (!(e[k] > 0)) {
                taken = n;
                break;
            }
            // The order is descending, so the first element taken is the largest one and its index
            // is the position of the peak.
            if (taken == 0) {
                largest = e[k];
                largestIndex = k + offset;
            }
            collected.Add(k + offset, e[k]);
            ++taken;
            // For {1, 5, 2, 2} and f = 0.6 the target is 6 of 10. The 5 is taken first, then the 2
            // at index 2 brings the sum to 7, so the count is 2 and the fraction 0.5.
            if (collected.mass >= f * all.mass)
                break;
        }
        count = taken;
    }
    if (mode == 0)
        return ScalarResult(call, count);
    if (mode != 2)
        return ScalarResult(call, count / n);
    // The means and spreads divide by a mass, so they are replaced by 0 when that mass is not
    // positive.
    const bool some = all.mass > 0;
    const double values[10] = { count, some ? count / n : 0.0, largestIndex, largest,
        some && collected.mass > 0 ? collected.Mean() : 0.0,
        some && collected.mass > 0 ? collected.Spread() : 0.0, collected.mass, some ? all.Mean() : 0.0,
        some ? all.Spread() : 0.0, all.mass };
    return call.result.SetVector(values, 10);
}

} // namespace

// The number of arguments from first onwards picks the form, so a caller must place the range list
// at the end of its arguments. SumOf starts it at 1 and WeightedBandSums at 4. The bounds are not
// tied to indices here; each caller gives them their meaning.
bool BuildRangeList(
    const SBuiltinCall& call, int first, std::vector<double>& lower, std::vector<double>& upper)
{
    lower.clear();
    upper.clear();
    switch (call.count - first) {
    case 1: {
        const qorNumber& r = call.Arg(first);
        if (r.GetRows() >= 1 && r.GetCols() == 2) {
            for (int i = 0; i < r.GetRows(); ++i) {
                lower.push_back(r.GetValue(i, 0));
                upper.push_back(r.GetValue(i, 1));
            }
        } else if (r.IsColumnVector()) {
            // Neighbouring elements become the ends of a range: {0, 10, 20} gives [0, 10] and [10,
            // 20], sharing the bound 10. A single element yields no range and is refused by the
            // last line.
            const double* v = r.GetColumnData(0);
            lower.assign(v, v + r.GetRows() - 1);
            upper.assign(v + 1, v + r.GetRows());
        } else {
            return false;
        }
        break;
    }
    case 2: {
        const qorNumber& a = call.Arg(first);
        const qorNumber& b = call.Arg(first + 1);
        if (!a.IsColumnVector() || !b.IsColumnVector() || a.GetRows() != b.GetRows())
            return false;
        lower.assign(a.GetColumnData(0), a.GetColumnData(0) + a.GetRows());
        upper.assign(b.GetColumnData(0), b.GetColumnData(0) + b.GetRows());
        break;
    }
    case 3: {
        double low = 0, high = 0, count = 0;
        if (!GetScalarArgument(call, first, low) || !GetScalarArgument(call, first + 1, high)
            || !GetScalarArgument(call, first + 2, count))
            return false;
        const int k = TruncateToInt(count);
        // The two bound lists and what the callers make of them (counts or sums, the result)
        // are asked for together, before the lists grow bound by bound.
        if (!(low < high) || k <= 0 || k > qorNumber::kMaxRows
            || !FitsInMemory(static_cast<std::uint64_t>(k), 4 * sizeof(double)))
            return false;
        lower.reserve(static_cast<std::size_t>(k));
        upper.reserve(static_cast<std::size_t>(k));
        // Low 0, high 10 and count 4 give a width of 2.5 and the ranges [0, 2.5], [2.5, 5], [5,
        // 7.5] and [7.5, 10]. The bounds are added up step by step, so the last one can differ
        // from high by rounding.
        const double width = (high - low) / k;
        double bound = low;
        for (int i = 0; i < k; ++i, bound += width) {
            lower.push_back(bound);
            upper.push_back(bound + width);
        }
        break;
    }
    default:
        return false;
    }
    // Checks the bounds of all three forms. The negated comparison refuses NaN bounds and ranges
    // of zero width, which the equal-width form can also produce when the width is too small to
    // change the bound.
    for (std::size_t i = 0; i < lower.size(); ++i)
        if (!(lower[i] < upper[i]))
            return false;
    return !lower.empty();
}

bool MinimumOf(const SBuiltinCall& call)
{
    double value = 0;
    return Extreme(call, false, value) && ScalarResult(call, value);
}

bool MaximumOf(const SBuiltinCall& call)
{
    double value = 0;
    return Extreme(call, true, value) && ScalarResult(call, value);
}

// Only the two extremes are looked at, not the magnitude of each element: {-3, 1, 5} has the
// extremes -3 and 5 and gives 3.
bool AbsoluteMinimumOf(const SBuiltinCall& call)
{
    double low = 0, high = 0;
    return Extreme(call, false, low) && Extreme(call, true, high)
        && ScalarResult(call, std::min(std::fabs(low), std::fabs(high)));
}

// The two extremes suffice here, since the largest magnitude belongs to one of them: {-7, 2, 5}
// gives 7.
bool AbsoluteMaximumOf(const SBuiltinCall& call)
{
    double low = 0, high = 0;
    return Extreme(call, false, low) && Extreme(call, true, high)
        && ScalarResult(call, std::max(std::fabs(low), std::fabs(high)));
}

bool MinimumIndexOf(const SBuiltinCall& call)
{
    return call.Arg(0).Statistic(call.result, qorNumber::kMinimumIndex);
}

bool MaximumIndexOf(const SBuiltinCall& call)
{
    return call.Arg(0).Statistic(call.result, qorNumber::kMaximumIndex);
}

// With x alone the whole sum comes from Statistic. With a range list the bounds are element
// indices counted from 0, and the result holds one sum per range.
bool SumOf(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (call.count == 1)
        return x.Statistic(call.result, qorNumber::kSum);
    std::vector<double> lower, upper;
    if (!x.IsColumnVector() || !BuildRangeList(call, 1, lower, upper))
        return false;
    std::vector<double> sums(lower.size());
    const double* e = x.GetColumnData(0);
    for (std::size_t r = 0; r < lower.size(); ++r) {
        const int s = TruncateToInt(lower[r]);
        const int last = TruncateToInt(upper[r]);
        // One range outside the vector fails the whole call, before the result is set. Equal
        // indices are fine: the bounds 1.2 and 1.8 both truncate to 1 and sum that single element.
        if (s < 0 || s > last || last >= x.GetRows())
            return false;
        // Both ends of a range are included, hence the + 1 for the exclusive end of
        // std::accumulate. The ranges 0 to 2 and 2 to 4 therefore both count element 2.
        sums[r] = std::accumulate(e + s, e + last + 1, 0.0);
    }
    return call.result.SetVector(sums.data(), static_cast<int>(sums.size()));
}

// Sums y over bands of x, taking the arguments x, y, window shape, normalise flag and then a range
// list of one to three arguments. Unlike in SumOf, the bounds are compared with the values of x
// and are not indices.
bool WeightedBandSums(const SBuiltinCall& call)
{
    if (call.count > 7)
        return false;
    const qorNumber& x = call.Arg(0);
    const qorNumber& y = call.Arg(1);
    double window = 0, normalise = 0;
    std::vector<double> lower, upper;
    if (!x.IsColumnVector() || !y.IsColumnVector() || x.GetRows() != y.GetRows()
        || !GetScalarArgument(call, 2, window) || !GetScalarArgument(call, 3, normalise)
        || !BuildRangeList(call, 4, lower, upper))
        return false;
    const int n = x.GetRows();
    const double* px = x.GetColumnData(0);
    const double* py = y.GetColumnData(0);
    const int shape = TruncateToInt(window);
    std::vector<double> sums(lower.size(), 0.0);
    for (std::size_t r = 0; r < lower.size(); ++r) {
        const double l = lower[r];
        const double g = upper[r];
        const double c = (l + g) / 2;
        // Starts at the first x not below the lower bound and stops at the first one above the
        // upper bound, so x has to be in ascending order for a band to be complete. A point on a
        // bound shared by two bands counts in both.
        int j = static_cast<int>(std::find_if(px, px + n, [l](double v) { return v >= l; }) - px);
        double sum = 0, total = 0;
        for (; j < n && px[j] <= g; ++j) {
            // A shape code other than 1, 2 and 3 keeps this weight of 1, which is a plain sum.
            double w = 1;
            // A triangle that is 1 at the centre and 0 at both bounds. For the band [0, 4] the
            // centre is 2, and x = 1 and x = 3 both weigh 0.5.
            if (shape == 1)
                w = px[j] >= c ? 1 - (px[j] - c) / (g - c) : (px[j] - l) / (c - l);
            else if (shape == 2)
                w = CosineWindowAt(WINDOW_HANNING, px[j] - c, g - l, 0);
            else if (shape == 3)
                w = CosineWindowAt(WINDOW_HAMMING, px[j] - c, g - l, 0);
            sum += w * py[j];
            total += w;
        }
        // Normalising turns the sum into a weighted mean. A band that caught no points has a total
        // weight of 0 and yields 0 instead of a division by zero.
        if (TruncateToInt(normalise) != 0)
            sum = total > 0 ? sum / total : 0.0;
        sums[r] = sum;
    }
    return call.result.SetVector(sums.data(), static_cast<int>(sums.size()));
}

// With a second argument x must be a matrix: 0 averages each column, another value each row. The
// rows (1, 2) and (3, 4) give 2 and 3 for 0, and 1.5 and 3.5 for 1.
bool AverageOf(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (call.count == 1)
        return x.Statistic(call.result, qorNumber::kMean);
    double d = 0;
    if (call.count > 2 || !IsMatrix(x) || !GetScalarArgument(call, 1, d))
        return false;
    const int rows = x.GetRows();
    const int cols = x.GetCols();
    std::vector<double> means(static_cast<std::size_t>(d != 0 ? rows : cols), 0.0);
    // Both directions walk the data column by column; only the slot that receives the element
    // differs.
    for (int j = 0; j < cols; ++j) {
        const double* c = x.GetColumnData(j);
        for (int i = 0; i < rows; ++i)
            means[d != 0 ? i : j] += c[i];
    }
    for (double& m : means)
        m /= d != 0 ? cols : rows;
    return call.result.SetVector(means.data(), static_cast<int>(means.size()));
}

bool DeviationOf(const SBuiltinCall& call)
{
    return call.Arg(0).Statistic(call.result, qorNumber::kDeviation);
}

// One column vector gives its variance, and two column vectors go to Correlation. Otherwise x must
// be a matrix, whose covariance matrix is returned, with an optional second argument supplying the
// centres.
bool VarianceOf(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (call.count == 1 && x.IsColumnVector())
        return x.Statistic(call.result, qorNumber::kVariance);
    if (call.count == 2 && x.IsColumnVector() && call.Arg(1).IsColumnVector())
        return x.Correlation(call.Arg(1), 0, call.result);
    std::vector<double> centre;
    qorNumber cov;
    if (!IsMatrix(x) || !Centres(call, x, centre) || !CovarianceMatrix(x, centre, cov))
        return false;
    call.result = std::move(cov);
    return true;
}

// Takes the same forms as VarianceOf except for the single column vector, which is refused. For a
// matrix the covariances are divided by the root of the product of the two variances: covariance 2
// with variances 1 and 4 gives 2 / sqrt(4) = 1.
bool CorrelationOf(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (call.count == 2 && x.IsColumnVector() && call.Arg(1).IsColumnVector())
        return x.Correlation(call.Arg(1), 1, call.result);
    std::vector<double> centre;
    qorNumber corr;
    if (!IsMatrix(x) || !Centres(call, x, centre) || !CovarianceMatrix(x, centre, corr))
        return false;
    const int cols = x.GetCols();
    // The variances are copied out first because the loop below overwrites the diagonal they are
    // read from.
    std::vector<double> v(static_cast<std::size_t>(cols));
    for (int i = 0; i < cols; ++i)
        v[i] = corr.GetValue(i, i);
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < cols; ++j) {
            double& e = *corr.GetElementPtr(i, j);
            // The diagonal is set to 1 even for a constant column, whose coefficients with the
            // other columns become 0 since its variance allows no division.
            if (i == j)
                e = 1;
            else
                e = v[i] * v[j] > 0 ? e / std::sqrt(v[i] * v[j]) : 0.0;
        }
    call.result = std::move(corr);
    return true;
}

// Sums a[i] * b[i + k] for the lags k = 0..L-1. For {1, 2, 3} against itself lag 0 gives 14 and
// lag 1 gives 2 + 6 = 8. Normalisation 1 divides that 8 by n = 3, and normalisation 2 by the 2
// pairs that overlap.
bool CorrelationFunction(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (!x.IsColumnVector())
        return false;
    const int n = x.GetRows();
    const qorNumber* y = &x;
    // Index of the first argument after the data. It moves on by one when the second argument is a
    // column and so serves as y; without one x is correlated with itself.
    int next = 1;
    if (IsColumnArgument(call, 1)) {
        y = &call.Arg(1);
        if (y->GetRows() != n)
            return false;
        next = 2;
    }
    // Integer division, so 5 elements give 2 lags. A single element gives 0, which the range check
    // below refuses unless a lag count is passed.
    double lags = n / 2;
    double normalisation = 0;
    if ((next < call.count && !GetScalarArgument(call, next, lags))
        || (next + 1 < call.count && !GetScalarArgument(call, next + 1, normalisation))
        || next + 2 < call.count)
        return false;
    const int L = TruncateToInt(lags);
    const int N = TruncateToInt(normalisation);
    // The limit L <= n keeps n - k at 1 or more for the largest lag L - 1, so the division by the
    // number of pairs is defined.
    if (L < 1 || L > n || N < 0 || N > 2)
        return false;
    std::vector<double> r(static_cast<std::size_t>(L));
    const double* a = x.GetColumnData(0);
    const double* b = y->GetColumnData(0);
    for (int k = 0; k < L; ++k) {
        double sum = 0;
        for (int i = 0; i + k < n; ++i)
            sum += a[i] * b[i + k];
        r[k] = N == 1 ? sum / n : N == 2 ? sum / (n - k) : sum;
    }
    return call.result.SetVector(r.data(), L);
}

// The shapes of the arguments choose the meaning, tested in order. One argument gives the pairwise
// distances of elements or of matrix rows; two give a single distance, a column of distances to
// one value or point, or a pairwise matrix whose direction a scalar selects.
bool DistanceOf(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (call.count == 1) {
        if (x.IsColumnVector()) {
            const double* e = x.GetColumnData(0);
            return DistanceMatrix(
                call.result, x.GetRows(), [e](int i, int j) { return std::fabs(e[i] - e[j]); });
        }
        return IsMatrix(x) && RowDistances(x, call.result);
    }
    const qorNumber& y = call.Arg(1);
    if (x.IsScalar() && y.IsScalar())
        return ScalarResult(call, std::fabs(x.GetValue(0, 0) - y.GetValue(0, 0)));
    if (x.IsColumnVector() && y.IsColumnVector() && x.GetRows() == y.GetRows())
        return ScalarResult(call, Euclidean(x.GetColumnData(0), 1, y.GetColumnData(0), 1, x.GetRows()));
    if (x.IsColumnVector() && y.IsScalar()) {
        qorNumber result(x);
        const double s = y.GetValue(0, 0);
        for (int i = 0; i < x.GetRows(); ++i)
            result.GetColumnData(0)[i] = std::fabs(result.GetColumnData(0)[i] - s);
        call.result = std::move(result);
        return true;
    }
    if (!IsMatrix(x))
        return false;
    const int rows = x.GetRows();
    const int cols = x.GetCols();
    // The column vector is one point with a coordinate per matrix column, and the result holds the
    // distance of each row to it.
    if (y.IsColumnVector() && y.GetRows() == cols) {
        qorNumber result;
        if (!result.Allocate(rows, 1))
            return false;
        for (int i = 0; i < rows; ++i)
            result.GetColumnData(0)[i] = Euclidean(x.GetColumnData(0) + i, rows, y.GetColumnData(0), 1, cols);
        call.result = std::move(result);
        return true;
    }
    if (!y.IsScalar())
        return false;
    // The scalar is a switch here, not a value to measure against: 0 compares the rows, another
    // value the columns.
    if (y.GetValue(0, 0) == 0)
        return RowDistances(x, call.result);
    return DistanceMatrix(call.result, cols,
        [&](int i, int j) { return Euclidean(x.GetColumnData(i), 1, x.GetColumnData(j), 1, rows); });
}

// Divides the elements by their sum S and returns the entropy in bits, so the input need not add
// up to 1. For {1, 1, 2} the shares are 0.25, 0.25 and 0.5, which gives 0.5 + 0.5 + 0.5 = 1.5.
bool EntropyOf(const SBuiltinCall& call)
{
    const qorNumber& p = call.Arg(0);
    if (call.count != 1 || !p.IsColumnVector())
        return false;
    const double* e = p.GetColumnData(0);
    const int n = p.GetRows();
    // Zero is refused along with negative values and NaN, because the logarithm below needs a
    // positive share.
    if (!std::all_of(e, e + n, [](double v) { return v > 0; }))
        return false;
    const double S = std::accumulate(e, e + n, 0.0);
    if (!(S > 0))
        return false;
    double h = 0;
    for (int i = 0; i < n; ++i)
        h -= e[i] / S * std::log2(e[i] / S);
    return ScalarResult(call, h);
}

// The argument count alone separates the two built-ins, so a mass concentration call has to pass
// its mode to be recognised.
bool QuantileOrConcentration(const SBuiltinCall& call)
{
    return call.count >= 3 ? MassConcentration(call) : Median(call);
}

} // namespace qor
