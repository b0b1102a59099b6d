// The linear mapping between values and pane pixels that every drawable uses. A rectangle's
// right and bottom edges are exclusive: the first column shows the minimum a, the last
// column (R − 1) the maximum b; the bottom row (B − 1) shows a and the top row b.
//
// An interval of zero width (a = b) or a rectangle one pixel wide has no scale: values then
// map to the first column or the bottom row and pixels back to a, never to infinities.
// Results beyond the integer range saturate.
#pragma once

#include "base/drawing/GdiTypes.h"

namespace qor {

// (v − a) / (b − a), or 0 when the interval has no width or the quotient is not finite.
double IntervalFraction(double v, double a, double b);
// floor(t × span + 0.5), saturated to ±2^30.
int ScaleFraction(double t, int span);

// A length in pixels that the settings give (a tick length, a margin, a line width) limited to
// ±2^20: beyond any screen or page, and small enough that the few lengths a layout or a
// drawing adds up, or scales to a printer, stay far inside the integer range.
int LimitPixelLength(int length);

// floor((x − a) / (b − a) × (R − L − 1) + 0.5) + L
int ValueToPixelX(double x, double a, double b, const RECT& r);
// B − 1 − floor((y − a) / (b − a) × (B − T − 1) + 0.5)
int ValueToPixelY(double y, double a, double b, const RECT& r);
// (px − L) × (b − a) / (R − L − 1) + a
double PixelToValueX(int px, double a, double b, const RECT& r);
// (B − py − 1) × (b − a) / (B − T − 1) + a
double PixelToValueY(int py, double a, double b, const RECT& r);

} // namespace qor
