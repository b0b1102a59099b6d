/*
 * Turns envelope matrices into sample values. Build converts a list of points into the five-column
 * matrix, works out the coefficients of each segment and finishes through Attach, which checks a
 * matrix and keeps pointers into it. Evaluate maps x to u and computes the segment that holds it.
 * It does no validity check of its own, so it must follow a successful Attach or Build, while the
 * matrix still exists. SusyEnvelopeBuiltin chooses between testing, building and evaluating from
 * its arguments.
 */
#include "eval/synthesis/SusyEnvelope.h"

#include <cmath>

#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

constexpr int kShapeCount = 8;

// Segment value of a mode 0 envelope: u in the segment [start, end] with coefficients a, b, c.
double ShapedValue(int shape, double u, double start, double end, double a, double b, double c)
{
    // With the negative c that Build writes, rising starts fast and flattens out, while falling
    // starts near 0 and reaches b at the end. Choosing by the sign of b keeps the bend the same in
    // both directions: shapes 4 and 6 stay above the straight line, 5 and 7 below it.
    const double rising = b * (1 - std::exp((u - start) * c));
    const double falling = b * std::exp((end - u) * c);
    const double cosine = b * (1 - std::cos((u - start) * c));
    const double sine = b * std::sin((u - start) * c);
    switch (shape) {
    case 0:
        return a;
    case 1:
        return u < c ? a : b;
    case 3:
        return a + cosine;
    case 4:
        return a + (b >= 0 ? rising : falling);
    case 5:
        return a + (b >= 0 ? falling : rising);
    case 6:
        return a + (b >= 0 ? sine : cosine);
    case 7:
        return a + (b >= 0 ? cosine : sine);
    default:
        return a + (u - start) * c;
    }
}

} // namespace

bool SSusyEnvelope::Attach(const qorNumber& matrix)
{
    valid = false;
    // The smallest matrix is the header, one segment and the closing breakpoint.
    if (matrix.GetCols() != 5 || matrix.GetRows() < 3)
        return false;
    mode = TruncateToInt(matrix.GetValue(0, 0));
    count = TruncateToInt(matrix.GetValue(0, 1));
    x0 = matrix.GetValue(0, 2);
    x1 = matrix.GetValue(0, 3);
    defaultValue = matrix.GetValue(0, 4);
    if (!((mode == 0 && count >= 1) || (mode == 1 && count >= 2)) || !(x1 > x0))
        return false;
    if (matrix.GetRows() - 2 < count)
        return false;
    scale = 1 / (x1 - x0);
    // Skipping the header makes index i mean segment i, and b[count] the closing breakpoint, which
    // the row check above guarantees to exist.
    for (int c = 0; c < 5; ++c)
        column[c] = matrix.GetColumnData(c) + 1;
    const double* b = column[0];
    if (!(b[0] >= 0) || !(b[count] <= 1))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!(b[i + 1] > b[i]))
            return false;
        const double shape = column[1][i];
        // Shapes are truncated when used, so anything above -1 counts as 0 and 7.9 as 7.
        if (!(shape > -1 && shape < kShapeCount))
            return false;
    }
    valid = true;
    return true;
}

double SSusyEnvelope::Evaluate(double x) const
{
    const double u = (x - x0) * scale;
    const double* b = column[0];
    // Written negated so that NaN also gets the default value.
    if (!(u >= b[0]))
        return defaultValue;
    for (int i = 0; i < count; ++i) {
        // Breakpoints rise strictly, so the first end that is not below u marks the segment; a u
        // exactly on an inner breakpoint belongs to the earlier one.
        if (!(u <= b[i + 1]))
            continue;
        const double a = column[2][i], bb = column[3][i], c = column[4][i];
        if (mode == 1)
            return (u * a + bb) * u + c;
        return ShapedValue(TruncateToInt(column[1][i]), u, b[i], b[i + 1], a, bb, c);
    }
    return defaultValue;
}

bool SSusyEnvelope::Build(
    qorNumber& result, int buildMode, const qorNumber& points, double from, double to, double fallback)
{
    valid = false;
    const int m = points.GetRows();
    if (m < 2 || points.GetCols() < 2)
        return false;
    const int n = m - 1;
    if (!((buildMode == 0 && n >= 1) || (buildMode == 1 && n >= 2)) || !(to > from))
        return false;
    qorNumber matrix;
    if (!matrix.Allocate(m + 1, 5) || !matrix.SetAll(0))
        return false;
    const double span = to - from;
    const double row0[5] = { static_cast<double>(buildMode), static_cast<double>(n), from, to, fallback };
    for (int c = 0; c < 5; ++c)
        matrix.At(0, c) = row0[c];
    std::vector<double> y(m), bp(m);
    for (int k = 0; k < m; ++k) {
        const double x = points.GetValue(k, 0);
        y[k] = points.GetValue(k, 1);
        const int kind = points.GetCols() > 2 ? TruncateToInt(points.GetValue(k, 2)) : 0;
        // Kind 1 is a distance in x units and kind 2 a fraction of the span; negative values count
        // back from the end. With a span of 2, kind 1 and x = -0.5 give -0.25 + 1 = 0.75. Other
        // kinds are absolute positions.
        if (kind == 1)
            bp[k] = x / span + (x < 0 ? 1 : 0);
        else if (kind == 2)
            bp[k] = x + (x < 0 ? 1 : 0);
        else
            bp[k] = (x - from) / span;
        matrix.At(k + 1, 0) = bp[k];
        matrix.At(k + 1, 1) = points.GetCols() > 3 ? TruncateToInt(points.GetValue(k, 3)) : 2;
    }
    const double pi = 4 * std::atan(1.0);
    if (buildMode == 0) {
        for (int i = 0; i < n; ++i) {
            const double d = bp[i + 1] - bp[i];
            if (!(bp[i] >= 0) || !(bp[i + 1] > bp[i]) || !(bp[i + 1] <= 1))
                return false;
            const double rise = y[i + 1] - y[i];
            double& shape = matrix.At(i + 1, 1);
            double& a = matrix.At(i + 1, 2);
            double& b = matrix.At(i + 1, 3);
            double& c = matrix.At(i + 1, 4);
            a = y[i];
            b = rise;
            // A flat segment becomes constant whatever shape was asked for.
            if (rise == 0) {
                shape = 0;
                continue;
            }
            switch (static_cast<int>(shape)) {
            case 0:
                break;
            case 1:
                b = y[i + 1];
                // The step falls halfway between the two breakpoints.
                c = (bp[i] + bp[i + 1]) / 2;
                break;
            case 3:
                // 1 - cos runs from 0 to 2 over the segment, hence half the rise.
                b = rise / 2;
                c = pi / d;
                break;
            case 4:
            case 5:
                // The exponential decays to 0.001 across the segment, so the curve misses one end
                // value by a thousandth of the rise.
                c = std::log(0.001) / d;
                break;
            case 6:
            case 7:
                c = (pi / 2) / d;
                break;
            default:
                shape = 2;
                c = rise / d;
                break;
            }
        }
    } else {
        std::vector<double> A(n), B(n), C(n);
        for (int i = 0; i + 1 < n; ++i) {
            const double b0 = bp[i], b1 = bp[i + 1], b2 = bp[i + 2];
            if (!(b0 >= 0) || !(b1 > b0) || !(b2 > b1) || !(b2 <= 1))
                return false;
            // Fits the parabola through points i to i + 2 by eliminating B from the two
            // differences. Points (0, 0), (0.5, 1), (1, 0) give A = -4, B = 4, C = 0.
            A[i] = ((y[i] - y[i + 1]) * (b0 - b2) - (y[i] - y[i + 2]) * (b0 - b1))
                / ((b0 * b0 - b1 * b1) * (b0 - b2) - (b0 * b0 - b2 * b2) * (b0 - b1));
            B[i] = ((y[i] - y[i + 1]) - (b0 * b0 - b1 * b1) * A[i]) / (b0 - b1);
            C[i] = y[i] - b0 * b0 * A[i] - b0 * B[i];
        }
        // There are n - 1 parabolas for n segments, so the last segment reuses the final one.
        A[n - 1] = A[n - 2];
        B[n - 1] = B[n - 2];
        C[n - 1] = C[n - 2];
        // Inner segments blend the parabolas that meet in them, from the end backwards.
        for (int k = n - 2; k >= 1; --k) {
            A[k] = (A[k - 1] + A[k]) / 2;
            B[k] = (B[k - 1] + B[k]) / 2;
            C[k] = (C[k - 1] + C[k]) / 2;
        }
        for (int i = 0; i < n; ++i) {
            matrix.At(i + 1, 2) = A[i];
            matrix.At(i + 1, 3) = B[i];
            matrix.At(i + 1, 4) = C[i];
        }
    }
    // Moved first, because Attach must keep pointers into result and not into the local matrix.
    result = std::move(matrix);
    return Attach(result);
}

bool SusyEnvelopeBuiltin(const SBuiltinCall& call)
{
    SSusyEnvelope envelope;
    // A single argument is only tested: the result is 1 for a valid envelope matrix, else 0.
    if (call.count == 1)
        return call.result.SetFilled(envelope.Attach(call.Arg(0)) ? 1 : 0, 1, 1);
    const qorNumber& first = call.Arg(0);
    if (first.IsScalar()) {
        return envelope.Build(call.result, TruncateToInt(first.GetValue(0, 0)), call.Arg(1),
            ScalarOr(call, 2, 0), ScalarOr(call, 3, 1), ScalarOr(call, 4, 0));
    }
    const qorNumber& x = call.Arg(1);
    if (!envelope.Attach(first) || !x.IsValid())
        return false;
    qorNumber out(x);
    const std::size_t n = out.GetElementCount();
    double* e = out.GetElementPtr(0, 0);
    for (std::size_t i = 0; i < n; ++i)
        e[i] = envelope.Evaluate(e[i]);
    call.result = std::move(out);
    return true;
}

} // namespace qor
