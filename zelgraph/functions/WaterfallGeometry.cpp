/*
 * Derives a frame size and a travel from the plot rectangle, and from these the first and last
 * frame, the moves between them and the corners left free. Frame sizes are whole pixels while
 * travel stays fractional. State between calls lives only in the remainders of a CWaterfallSteps
 * and in the drawn counter that the caller of TakeNewSpectra owns.
 */
#include "zelgraph/functions/WaterfallGeometry.h"

#include <algorithm>
#include <cmath>

namespace qor {

int RoundPixel(double t)
{
    // Halves go up for negative values too, 2.5 to 3 and -2.5 to -2, where a plain cast would cut
    // towards zero.
    return static_cast<int>(std::floor(t + 0.5));
}

SWaterfallShape MakeWaterfallShape(const RECT& plot, double skew, double heightFraction)
{
    const double w = static_cast<double>(plot.right - plot.left);
    const double h = static_cast<double>(plot.bottom - plot.top);
    const double across = std::fabs(skew) * w;
    const double down = h * heightFraction;
    SWaterfallShape shape;
    shape.width = RoundPixel(across);
    shape.height = RoundPixel(down);
    shape.travelX = w - across;
    shape.travelY = h - down;
    shape.backAtRight = skew >= 0;
    return shape;
}

CWaterfallSteps CWaterfallSteps::ForPrint(const SWaterfallShape& shape, int n)
{
    // A single frame stays at the back: there is nothing to step over.
    if (n <= 1)
        return {};
    return { shape.travelX / (n - 1), shape.travelY / (n - 1) };
}

CWaterfallSteps CWaterfallSteps::ForScreen(const SWaterfallShape& shape, int n)
{
    // With n from WaterfallScreenCount the frames stay inside the plot: a travelY of 101 gives 50
    // steps, 100 pixels in all.
    return { n >= 1 ? shape.travelX / n : 0.0, 2.0 };
}

POINT CWaterfallSteps::Next()
{
    const double x = m_restX + m_stepX;
    const double y = m_restY + m_stepY;
    const POINT move { RoundPixel(x), RoundPixel(y) };
    // The rest may be negative after rounding up: steps of 2.4 move 2, 3, 2, 3, 2, which is 12
    // after five moves.
    m_restX = x - move.x;
    m_restY = y - move.y;
    return move;
}

int WaterfallScreenCount(const SWaterfallShape& shape)
{
    return std::max(1, static_cast<int>(shape.travelY / 2.0));
}

RECT WaterfallBackFrame(const RECT& plot, const SWaterfallShape& shape)
{
    const int left = shape.backAtRight ? plot.right - shape.width : plot.left;
    return { left, plot.top, left + shape.width, plot.top + shape.height };
}

RECT WaterfallFrontFrame(const RECT& plot, const SWaterfallShape& shape)
{
    const int left = shape.backAtRight ? plot.left : plot.right - shape.width;
    return { left, plot.bottom - shape.height, left + shape.width, plot.bottom };
}

RECT MoveWaterfallFrame(const RECT& frame, const SWaterfallShape& shape, POINT move)
{
    const int dx = shape.backAtRight ? -move.x : move.x;
    return { frame.left + dx, frame.top + move.y, frame.right + dx, frame.bottom + move.y };
}

SWaterfallCorners MakeWaterfallCorners(const RECT& plot, const SWaterfallShape& shape)
{
    const int w = shape.width;
    const int h = shape.height;
    if (shape.backAtRight)
        return { { { plot.left, plot.top }, { plot.left, plot.bottom - h }, { plot.right - w, plot.top } },
            { { plot.right, plot.bottom }, { plot.right, plot.top + h }, { plot.left + w, plot.bottom } } };
    return { { { plot.right, plot.top }, { plot.right, plot.bottom - h }, { plot.left + w, plot.top } },
        { { plot.left, plot.bottom }, { plot.left, plot.top + h }, { plot.right - w, plot.bottom } } };
}

SNewSpectra TakeNewSpectra(std::int64_t total, std::int64_t& drawn, int kept)
{
    if (total < drawn)
        drawn = 0;
    SNewSpectra taken;
    // With total 120, drawn 100 and kept 8, fresh is 20, skipped 12, count 8 and first 112.
    const std::int64_t fresh = total - drawn;
    const std::int64_t limit = std::max(0, kept);
    taken.skipped = std::max<std::int64_t>(0, fresh - limit);
    taken.count = static_cast<int>(fresh - taken.skipped);
    taken.first = total - taken.count;
    drawn = total;
    return taken;
}

} // namespace qor
