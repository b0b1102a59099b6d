/*
 * Converts between data values and pixels in a rectangle whose right and bottom edges are
 * exclusive, so n pixels span n - 1 steps. Values become a fraction of the range, then a rounded
 * offset; Y offsets count up from the bottom. An empty range or span gives the start of the range
 * instead of a division by zero.
 */
#include "zelgraph/objects/PixelMapping.h"

#include <algorithm>
#include <cmath>

namespace qor {

namespace {
constexpr double kPixelLimit = 1073741824.0; // 2^30: room to add a rectangle's edge

double PixelToValue(int offset, double a, double b, int span)
{
    if (span <= 0)
        return a;
    const double v = offset * (b - a) / span + a;
    return std::isfinite(v) ? v : a;
}
} // namespace

double IntervalFraction(double v, double a, double b)
{
    if (b == a)
        return 0.0;
    const double t = (v - a) / (b - a);
    return std::isfinite(t) ? t : 0.0;
}

int ScaleFraction(double t, int span)
{
    const double p = std::floor(t * span + 0.5);
    // Tested before the cast, because converting NaN to int is undefined; infinities are caught by
    // the clamp.
    if (std::isnan(p))
        return 0;
    return static_cast<int>(std::clamp(p, -kPixelLimit, kPixelLimit));
}

int LimitPixelLength(int length)
{
    constexpr int kLengthLimit = 1 << 20;
    return std::clamp(length, -kLengthLimit, kLengthLimit);
}

int ValueToPixelX(double x, double a, double b, const RECT& r)
{
    return ScaleFraction(IntervalFraction(x, a, b), r.right - r.left - 1) + r.left;
}

int ValueToPixelY(double y, double a, double b, const RECT& r)
{
    return r.bottom - 1 - ScaleFraction(IntervalFraction(y, a, b), r.bottom - r.top - 1);
}

double PixelToValueX(int px, double a, double b, const RECT& r)
{
    return PixelToValue(px - r.left, a, b, r.right - r.left - 1);
}

double PixelToValueY(int py, double a, double b, const RECT& r)
{
    return PixelToValue(r.bottom - py - 1, a, b, r.bottom - r.top - 1);
}

} // namespace qor
