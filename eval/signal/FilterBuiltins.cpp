/*
 * Runs script calls that design filters, apply them or resample a signal, choosing the form by the
 * shape and number of the arguments. The design forms build a filter object and return its
 * coefficients or send the columns of a signal through it. The state-keeping forms take
 * coefficients and a history from the caller, step through one column sample by sample and hand
 * the updated history back, so that the next call can continue from there. Resampling keeps no
 * state between calls or columns.
 */
#include "eval/signal/FilterBuiltins.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/filters/FIRFilter.h"
#include "dsp/filters/IIRFilter.h"
#include "dsp/spectra/WindowShapes.h"
#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

// Outputs of the steps 0, D, 2D, ... of M steps.
int DecimatedCount(int steps, int factor)
{
    // Counts the outputs at 0, D, 2D and so on: 10 steps with a factor of 3 give 9 / 3 + 1 = 4, at
    // steps 0, 3, 6 and 9.
    return factor >= 2 ? (steps - 1) / factor + 1 : steps;
}

// Reads the optional decimation factor. Anything below 2 becomes 1, so that the callers can divide
// by it and take remainders.
int DecimationOf(const SBuiltinCall& call, int index)
{
    const int factor = IntegerOr(call, index, 1);
    return factor >= 2 ? factor : 1;
}

// Every column of x through filter, the state running on from one column into the next.
template <class Filter> bool FilterColumns(const qorNumber& x, Filter&& filter, qorNumber& result)
{
    if (!result.Allocate(x.GetRows(), x.GetCols()))
        return false;
    for (int c = 0; c < x.GetCols(); ++c)
        filter(x.GetColumnData(c), result.GetColumnData(c), x.GetRows());
    return true;
}

// The first three arguments design the filter. Without a fourth argument the result is the
// coefficients; with one, the columns of that signal are filtered.
bool FirDesignForm(const SBuiltinCall& call)
{
    CFIRFilter filter;
    if (!filter.DesignBandpass(call.Arg(0).GetValue(0, 0), call.Arg(1).GetValue(0, 0),
            TruncateToInt(call.Arg(2).GetValue(0, 0))))
        return false;
    if (call.count < 4) {
        filter.GetCoefficients(call.result);
        return call.result.IsValid();
    }
    const qorNumber& x = call.Arg(3);
    if (x.GetRows() < 2)
        return false;
    return FilterColumns(
        x, [&](const double* s, double* d, int n) { filter.FilterBlock(s, d, n); }, call.result);
}

// Filters one column with the caller's taps and a delay line of the same length. The delay line is
// updated in a local object and handed back after the loop, so the early failures hand back
// nothing.
bool FirStateForm(const SBuiltinCall& call)
{
    const qorNumber& h = call.Arg(0);
    const int N = h.GetRows();
    if (call.count < 3 || call.Arg(1).GetRows() != N || call.Arg(1).GetCols() != 1)
        return false;
    const qorNumber& x = call.Arg(2);
    if (!x.IsValid() || x.GetCols() != 1)
        return false;
    const int M = x.GetRows();
    // A single sample always produces its output; the decimation argument counts from two samples
    // on.
    const int factor = M > 1 ? DecimationOf(call, 3) : 1;
    qorNumber state(call.Arg(1));
    qorNumber out;
    if (!state.IsValid() || !out.Allocate(DecimatedCount(M, factor), 1))
        return false;
    const double* taps = h.GetColumnData(0);
    const double* in = x.GetColumnData(0);
    double* s = state.GetColumnData(0);
    double* y = out.GetColumnData(0);
    for (int m = 0; m < M; ++m) {
        // Drops the oldest sample from the front and appends the new one, so s runs from oldest to
        // newest and the last tap weighs the newest sample. With 1, 2, 3 in the line and an input
        // of 4 it becomes 2, 3, 4.
        std::move(s + 1, s + N, s);
        s[N - 1] = in[m];
        // The skip comes after the shift: dropped outputs save the sum, but their input must still
        // enter the delay line.
        if (m % factor != 0)
            continue;
        double sum = 0;
        for (int k = 0; k < N; ++k)
            sum += taps[k] * s[k];
        y[m / factor] = sum;
    }
    HandBackArgument(call, 1, std::move(state));
    call.result = std::move(out);
    return true;
}

// Evaluates the difference equation directly. The coefficients hold the numerator in column 0 and
// the denominator in column 1; the state holds past inputs in column 0 and past outputs in column
// 1, with row k belonging to k steps back.
bool IirStateForm(const SBuiltinCall& call)
{
    const qorNumber& coefficients = call.Arg(0);
    const int rows = coefficients.GetRows();
    const qorNumber& x = call.Arg(2);
    if (call.Arg(1).GetRows() != rows || call.Arg(1).GetCols() != 2 || !x.IsValid() || x.GetCols() != 1)
        return false;
    const double* b = coefficients.GetColumnData(0);
    const double* a = coefficients.GetColumnData(1);
    // a[0] divides each output, so zero is refused; the finiteness test also catches NaN, which
    // passes the first comparison.
    if (!(a[0] != 0) || !std::isfinite(a[0]))
        return false;
    const int M = x.GetRows();
    const int factor = DecimationOf(call, 3);
    qorNumber state(call.Arg(1));
    qorNumber out;
    if (!state.IsValid() || !out.Allocate(DecimatedCount(M, factor), 1))
        return false;
    double* xh = state.GetColumnData(0);
    double* yh = state.GetColumnData(1);
    const double* in = x.GetColumnData(0);
    double* y = out.GetColumnData(0);
    const int n = rows - 1;
    for (int m = 0; m < M; ++m) {
        // Row 0 is the slot for the current step. The feedback sum below starts at k = 1 because
        // the current output is not known yet.
        xh[0] = in[m];
        double sum = 0;
        for (int k = 0; k <= n; ++k)
            sum += b[k] * xh[k];
        for (int k = 1; k <= n; ++k)
            sum -= a[k] * yh[k];
        const double v = sum / a[0];
        yh[0] = v;
        // Moves rows 0 to n - 1 one row down. The ranges overlap towards higher addresses, so
        // copying has to start at the end; a forward move would spread row 0 over the whole
        // history.
        std::move_backward(xh, xh + n, xh + n + 1);
        std::move_backward(yh, yh + n, yh + n + 1);
        // Decimation only selects what is stored. Unlike in the FIR loop, no output can be left
        // uncomputed, since later ones feed on it.
        if (m % factor == 0)
            y[m / factor] = v;
    }
    HandBackArgument(call, 1, std::move(state));
    call.result = std::move(out);
    return true;
}

bool IirDesignForm(const SBuiltinCall& call)
{
    double f1 = 0, f2 = 0;
    // When either frequency cannot be read, both are set to 0, so that the design call does not
    // get half a pair.
    if (!GetScalarArgument(call, 0, f1) || !GetScalarArgument(call, 1, f2))
        f1 = f2 = 0;
    const int order = IntegerOr(call, 2, 5);
    const double ripple = ScalarOr(call, 3, 0.5);
    const double attenuation = ScalarOr(call, 4, 40);
    const bool flag = ScalarOr(call, 5, 0) != 0;
    const int iirClass = IntegerOr(call, 6, 3);
    CIIRFilter filter;
    if (!filter.Design(f1, f2, order, ripple, attenuation, flag, iirClass))
        return false;
    if (call.count < 8) {
        // The filter object lists the denominator first; scripts get the numerator in
        // column 0 and the denominator in column 1, the form the state-keeping call takes.
        qorNumber listed;
        filter.GetCoefficients(listed);
        if (!listed.IsValid() || !call.result.Allocate(listed.GetRows(), 2))
            return false;
        std::copy_n(listed.GetColumnData(1), listed.GetRows(), call.result.GetColumnData(0));
        std::copy_n(listed.GetColumnData(0), listed.GetRows(), call.result.GetColumnData(1));
        return true;
    }
    const qorNumber& x = call.Arg(7);
    if (x.GetRows() < 2)
        return false;
    return FilterColumns(
        x, [&](const double* s, double* d, int n) { filter.FilterDoubles(s, d, n, false); }, call.result);
}

} // namespace

// Three leading scalars select the design form, and this is tested first; otherwise a column of
// taps selects the state-keeping form.
bool FirFilterBuiltin(const SBuiltinCall& call)
{
    if (call.Arg(0).IsScalar() && call.Arg(1).IsScalar() && call.Arg(2).IsScalar())
        return FirDesignForm(call);
    if (call.Arg(0).IsColumnVector())
        return FirStateForm(call);
    return false;
}

// A first argument with two columns and at least two rows, in a call of three or more arguments,
// is taken as coefficients. Everything else goes to the design form.
bool IirFilterBuiltin(const SBuiltinCall& call)
{
    const qorNumber& first = call.Arg(0);
    if (call.count >= 3 && first.GetRows() >= 2 && first.GetCols() == 2)
        return IirStateForm(call);
    return IirDesignForm(call);
}

int ResampledLength(int n, double step)
{
    const double length = std::trunc(n / step);
    return length >= 1 && length <= qorNumber::kMaxRows ? static_cast<int>(length) : 0;
}

bool ResampleColumn(const double* x, int n, double step, int halfWidth, double* out)
{
    // Half widths below 8 are raised to 8, and the length test uses the raised value in 64 bits so
    // that doubling cannot overflow.
    const int L = std::max(halfWidth, 8);
    if (!(step > 0) || n <= 2LL * L)
        return false;
    // Below a step of 1 the sinc keeps the input's band edge (0.5 cycles per input sample);
    // above it the band edge follows the output rate.
    const double span = std::max(step, 1.0);
    const double pi = std::numbers::pi;
    const int count = ResampledLength(n, step);
    for (int j = 0; j < count; ++j) {
        // The time comes from a product rather than a running sum, so rounding errors do not pile
        // up. With a step of 1.5, j = 3 gives t = 4.5, split into sample 4 and offset 0.5.
        const double t = j * step;
        const int i = static_cast<int>(t);
        const double d = t - i;
        double sum = 0;
        // The bounds keep i + k inside the column; near the ends the missing samples count as
        // zero.
        for (int k = std::max(-L, -i); k <= L && i + k < n; ++k) {
            // With d from 0 up to but not including 1, k - d stays above -(L + 1) and at most L,
            // inside half the window length passed here.
            const double window = CosineWindowAt(WINDOW_HANNING, k - d, 2 * (L + 1), 0);
            const double distance = d - k;
            // At distance 0 the quotient would be 0 / 0; its limit is 1 / span.
            const double weight
                = distance == 0 ? window / span : window * std::sin(pi * distance / span) / (pi * distance);
            sum += weight * x[i + k];
        }
        out[j] = sum;
    }
    return true;
}

bool ResampleBuiltin(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    double step = 0;
    if (!x.IsValid() || !GetScalarArgument(call, 1, step) || !(step > 0) || !std::isfinite(step))
        return false;
    // Applies the same lower limit as ResampleColumn, so that the length test below agrees with
    // the one made there for each column.
    const int halfWidth = std::max(IntegerOr(call, 2, 8), 8);
    const int n = x.GetRows();
    const int count = ResampledLength(n, step);
    if (n <= 2LL * halfWidth || count == 0 || !call.result.Allocate(count, x.GetCols()))
        return false;
    for (int c = 0; c < x.GetCols(); ++c)
        if (!ResampleColumn(
                x.GetColumnData(c), n, step, halfWidth, RequestedElement(call.result, count, 0, c)))
            return false;
    return true;
}

} // namespace qor
