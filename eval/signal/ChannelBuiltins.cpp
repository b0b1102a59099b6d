// "OPTMM" and "CVPhase".
#include "eval/signal/ChannelBuiltins.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "eval/core/BuiltinArguments.h"

namespace qor {

// Slides each column's coefficients over the matching signal column, their middle row on the
// current sample, and adds up the columns. The coefficients are not reversed, and samples beyond
// either end count as zero.
bool ChannelCorrelationSum(const SBuiltinCall& call)
{
    double mode = -1;
    if (call.count != 3 || !GetScalarArgument(call, 0, mode) || mode != 0)
        return false;
    const qorNumber& x = call.Arg(1);
    const qorNumber& h = call.Arg(2);
    const int n = x.GetRows(), columns = x.GetCols(), length = h.GetRows();
    if (n < 2 || columns < 2 || length < 2 || h.GetCols() != columns || columns % 2 == 0 || length % 2 == 0)
        return false;
    const int half = length / 2;
    std::vector<double> y(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < columns; ++i) {
        const double* xc = x.GetColumnData(i);
        const double* hc = h.GetColumnData(i);
        for (int j = 0; j < n; ++j) {
            double sum = 0;
            // The limits keep j + l - half within 0 to n - 1. With length 5, half is 2, so j = 0
            // starts at l = 2 and pairs hc[2] with xc[0].
            for (int l = std::max(0, half - j); l < length && j + l - half < n; ++l)
                sum += hc[l] * xc[j + l - half];
            y[static_cast<std::size_t>(j)] += sum;
        }
    }
    return call.result.SetVector(y.data(), n);
}

bool ConvertPhaseRun(const SBuiltinCall& call)
{
    if (call.count != 12 || !IsColumnArgument(call, 0))
        return false;
    // a b c d e f n g h l m: a missing or non-scalar value counts as -1.
    int v[12] = {};
    for (int i = 1; i < 12; ++i)
        v[i] = IntegerOr(call, i, -1);
    const int a = v[1], b = v[2], c = v[3], d = v[4], e = v[5], f = v[6], n = v[7], g = v[8], h = v[9],
              l = v[10], m = v[11];
    const qorNumber& phase = call.Arg(0);
    const long rows = phase.GetRows();
    if (!(n > 0 && a >= 0 && a <= 2 && b >= 0 && c >= 0 && static_cast<long>(c) + n - 1 < rows && d >= 0
            && d <= 2 && e >= 0 && f >= 0 && static_cast<long>(f) + n - 1 < rows && h > 0 && l > 15 && m > 0
            && m <= l))
        return false;
    if (a == 0 || d == 0)
        return false;
    constexpr double twoPi = 2 * std::numbers::pi;
    // Each reference advances by a multiple of u per sample and starts at its value for sample c
    // or f. With m = 1, l = 16, a = 1, b = 2 and c = 3, step is pi / 4 and w starts at 3 pi / 4; a
    // or d equal to 2 switches its reference off.
    const double u = twoPi * m / l;
    const double step = a == 2 ? 0 : b * u;
    double w = c * step;
    const double back = d == 2 ? 0 : e * u;
    double offset = f * back;
    std::vector<double> y(static_cast<std::size_t>(n));
    const double* p = phase.GetColumnData(0);
    for (int i = 0; i < n; ++i, w += step, offset += back) {
        double value = std::fmod(std::numbers::pi + p[c + i] + w, twoPi);
        // The value carries an extra pi, so taking it from 2 pi negates the phase: 0.5 ends as
        // -0.5 when offset is 0.
        if (g != 0)
            value = twoPi - value;
        y[static_cast<std::size_t>(i)] = std::fmod(value - offset, twoPi) - std::numbers::pi;
    }
    return call.result.SetVector(y.data(), n);
}

} // namespace qor
