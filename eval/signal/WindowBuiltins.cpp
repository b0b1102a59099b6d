/*
 * Multiplies signal columns by a window shape, or returns the shape alone, and rescales windows
 * made earlier. NamedWindow and NumberedWindow differ in where the window type comes from; both
 * pass it to ApplyWindow, which generates one window and applies it to a copy of the input.
 * ConvertWindow normalises a finished window column. In each case call.result is set after the
 * last check, so a refused call leaves it alone.
 */
#include "eval/signal/WindowBuiltins.h"

#include <cmath>
#include <vector>

#include "dsp/spectra/WindowShapes.h"

namespace qor {

namespace {

// The common body: arguments (x, normalise, parameter) start at first.
bool ApplyWindow(const SBuiltinCall& call, int type, int first)
{
    if (first >= call.count)
        return false;
    const qorNumber& x = call.Arg(first);
    qorNumber result;
    if (x.IsScalar()) {
        const double m = std::trunc(x.GetValue(0, 0));
        // A scalar asks for the window itself: a column of ones goes through the same
        // multiplication, so 8.7 yields 8 values. The negated comparison also refuses NaN.
        if (!(m > 2) || m > qorNumber::kMaxRows || !result.SetFilled(1.0, static_cast<int>(m), 1))
            return false;
    } else if (x.GetRows() >= 3) {
        if (!result.Copy(x))
            return false;
    } else {
        return false;
    }
    double normalise = 0;
    double parameter = 0;
    // Both arguments are optional: the return values are ignored and the variables start at 0.
    call.GetScalar(first + 1, normalise);
    call.GetScalar(first + 2, parameter);

    const int n = result.GetRows();
    std::vector<double> window(static_cast<std::size_t>(n));
    MakeWindow(type, normalise != 0, window.data(), n, parameter);
    for (int c = 0; c < result.GetCols(); ++c) {
        double* column = result.GetColumnData(c);
        for (int i = 0; i < n; ++i)
            column[i] *= window[static_cast<std::size_t>(i)];
    }
    call.result = std::move(result);
    return true;
}

} // namespace

bool NamedWindow(const SBuiltinCall& call)
{
    return ApplyWindow(call, static_cast<int>(call.row.rule.constant), 0);
}

bool NumberedWindow(const SBuiltinCall& call)
{
    double number = 0;
    if (!call.GetScalar(0, number))
        return false;
    // Truncation comes before the range test, so 2.9 selects type 2 and -0.5 selects type 0.
    const double t = std::trunc(number);
    // Numbers outside the list give the rectangle.
    const int type
        = t >= 0 && t <= static_cast<double>(WINDOW_GAUSSIAN) ? static_cast<int>(t) : WINDOW_RECTANGLE;
    return ApplyWindow(call, type, 1);
}

bool ConvertWindow(const SBuiltinCall& call)
{
    const qorNumber& w = call.Arg(0);
    double mode = 0;
    if (w.GetCols() != 1 || w.GetRows() < 2 || !call.GetScalar(1, mode))
        return false;
    const int r = w.GetRows();
    double d = 0;
    // Bounded by r before the cast; the section count matters to modes 1 and 2 alone.
    const bool hasSections = call.GetScalar(2, d) && d >= 1 && d <= r;
    const int sections = hasSections ? static_cast<int>(std::trunc(d)) : 0;
    qorNumber result;
    if (!result.Copy(w))
        return false;
    double* values = result.GetColumnData(0);
    switch (static_cast<int>(std::trunc(mode))) {
    case 0:
        NormalizeWindowSum(values, r);
        break;
    case 1:
        if (!hasSections)
            return false;
        NormalizeWindowSum(values, r);
        NormalizeChannels(values, r, sections, false);
        break;
    case 2:
        if (!hasSections)
            return false;
        NormalizeChannels(values, r, sections, true);
        break;
    default:
        return false;
    }
    call.result = std::move(result);
    return true;
}

} // namespace qor
