// "Miau".
#include "eval/signal/EnergyConcentration.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/number/NumericAlgorithms.h"
#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

// The index of the largest value (the first of equal ones) and the sum of the values from
// two before it to two after it that lie in the vector.
int PeakWithNeighbourhood(const double* x, int n, double& around)
{
    // max_element returns the first of equal maxima, so a plateau reports its leftmost index.
    const int peak = static_cast<int>(std::max_element(x, x + n) - x);
    around = 0;
    // The range is clipped at both ends. With the peak at index 1 of 10 values it runs from 0 to 3
    // and adds four values instead of five.
    for (int i = std::max(peak - 2, 0); i <= std::min(peak + 2, n - 1); ++i)
        around += x[i];
    return peak;
}

// Mean and deviation sqrt((sum x^2 - S^2 / n) / n) of n values; 0 and 0 over no values.
void MeanAndDeviation(const double* x, int n, double& mean, double& deviation)
{
    mean = deviation = 0;
    if (n < 1)
        return;
    double s = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
        s += x[i];
        s2 += x[i] * x[i];
    }
    mean = s / n;
    // Rounding can leave the difference slightly below zero for nearly equal values; the bound at
    // 0 keeps the root from giving NaN.
    deviation = std::sqrt(std::max((s2 - s * s / n) / n, 0.0));
}

} // namespace

// Walks down from the largest value and finds where the running sum reaches q * s, counting the
// value that crosses it as a fraction. For 1, 2, 5 with s = 8 and q = 0.75 the target is 6: the 5
// falls short, the 2 brings the sum to 7, so (6 - 5) / 2 plus one whole value gives 1.5 of 3
// samples, or 0.5.
double EnergyFraction(const double* ascending, int n, double s, double q)
{
    double before = 0;
    for (int i = n - 1; i >= 0; --i) {
        const double cum = before + ascending[i];
        if (q * s <= cum)
            return ((q * s - before) / (cum - before) + (n - i - 1)) / n;
        before = cum;
    }
    // Reached when the running sum stays below the target, as with q above 1 or through rounding.
    return 1;
}

bool EnergyConcentration(const SBuiltinCall& call)
{
    if (call.count < 2 || call.count > 4)
        return false;
    if (!IsColumnArgument(call, 0))
        return false;
    const qorNumber& x = call.Arg(0);
    const int n = x.GetRows();
    const double* values = x.GetColumnData(0);
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    // The negated test turns away a NaN sum as well as zero and negative ones.
    if (!(sum > 0))
        return false;
    std::vector<double> sorted(values, values + n);
    SortDoubles(false, sorted.data(), n);

    if (call.count == 3) {
        double q = 0, r = 0;
        if (!GetScalarArgument(call, 1, q) || !GetScalarArgument(call, 2, r))
            return false;
        double out[8] = {};
        out[0] = EnergyFraction(sorted.data(), n, sum, q);
        double around = 0;
        out[1] = PeakWithNeighbourhood(values, n, around);
        out[2] = around / 5;
        MeanAndDeviation(values, n, out[3], out[4]);
        out[5] = InterpolateSorted(sorted.data(), n, r);
        // Counts the sorted values strictly below the quantile, so values equal to it stay out of
        // the last two figures. For 1, 2, 2, 5 and a quantile of 2 the count is 1.
        const int below
            = static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), out[5]) - sorted.begin());
        // Over no values (r = 0 gives the smallest value as the quantile) both are 0.
        MeanAndDeviation(sorted.data(), below, out[6], out[7]);
        return call.result.SetVector(out, 8);
    }

    const qorNumber& shares = call.Arg(1);
    if (!shares.IsScalar() && !shares.IsColumnVector())
        return false;
    const int m = shares.GetRows();
    const double* q = shares.GetColumnData(0);
    std::vector<double> out;
    if (call.count == 2) {
        for (int i = 0; i < m; ++i) {
            if (!(q[i] > 0 && q[i] < 1))
                return false;
            out.push_back(EnergyFraction(sorted.data(), n, sum, q[i]));
        }
    } else {
        double around = 0;
        const int peak = PeakWithNeighbourhood(values, n, around);
        out = { sum, static_cast<double>(peak), around };
        for (int i = 0; i < m; ++i) {
            // A share outside 0 to 1 fails the two-argument form, but here it yields 1 / n, the
            // figure for a sum spread over all n samples.
            if (!(q[i] > 0 && q[i] < 1)) {
                out.push_back(1.0 / n);
                continue;
            }
            // Turns the share of samples into a number of samples and returns its reciprocal, held
            // to at most 1. A fraction of 0.5 of 3 samples is 1.5 samples and gives 0.667.
            const double fraction = EnergyFraction(sorted.data(), n, sum, q[i]) * n;
            out.push_back(fraction >= 1 ? 1 / fraction : 1);
        }
    }
    return call.result.SetVector(out.data(), static_cast<int>(out.size()));
}

} // namespace qor
