// The geometry of a waterfall: the frame each spectrum is drawn in, the steps from frame to
// frame, the corners outside the stack, and which spectra a screen pass takes. The stack
// fills a parallelogram from the back frame (top, at the right edge for a skew of 0 or more,
// else at the left) to the front frame (bottom, at the other edge). Pure functions over
// rectangles in pixels (on screen) or logical units (printing).
#pragma once

#include <cstdint>

#include "base/drawing/GdiTypes.h"

namespace qor {

// Pixel positions are rounded with floor(t + 0.5).
int RoundPixel(double t);

// Frame size and travel (how far the frames move in all) of a plot rectangle.
struct SWaterfallShape {
    int width = 0; // round(|skew| × W)
    int height = 0; // round(H × height fraction)
    double travelX = 0; // W − |skew| × W
    double travelY = 0; // H − H × height fraction
    bool backAtRight = true; // skew ≥ 0: back frame at the right, frames move left
};
SWaterfallShape MakeWaterfallShape(const RECT& plot, double skew, double heightFraction);

// The moves from frame to frame: each adds the step to the carried remainders, moves by the
// rounded sums and keeps the fractional rest, so that the moves add up without drift.
class CWaterfallSteps {
public:
    CWaterfallSteps() = default;
    CWaterfallSteps(double stepX, double stepY)
        : m_stepX(stepX)
        , m_stepY(stepY)
    {
    }
    // The print steps of n frames: the travel over n − 1 moves (no move for n ≤ 1).
    static CWaterfallSteps ForPrint(const SWaterfallShape& shape, int n);
    // The screen steps of n kept spectra: 2 pixels down, the x travel over n moves.
    static CWaterfallSteps ForScreen(const SWaterfallShape& shape, int n);
    // The next move (both parts 0 or more: towards the front side and downwards).
    POINT Next();
    double GetStepX() const { return m_stepX; }
    double GetStepY() const { return m_stepY; }

private:
    double m_stepX = 0;
    double m_stepY = 0;
    double m_restX = 0;
    double m_restY = 0;
};

// Spectra a screen keeps: half the y travel in pixels, truncated; at least 1, so that a frame
// as high as the plot still keeps its newest spectrum.
int WaterfallScreenCount(const SWaterfallShape& shape);

// The back frame (top edge, at the back side) and the front frame (bottom edge, front side).
RECT WaterfallBackFrame(const RECT& plot, const SWaterfallShape& shape);
RECT WaterfallFrontFrame(const RECT& plot, const SWaterfallShape& shape);
// A frame moved by a step's move towards the front side and downwards (negative moves go
// towards the back and upwards).
RECT MoveWaterfallFrame(const RECT& frame, const SWaterfallShape& shape, POINT move);

// The two triangles of the plot outside the stack: the one above it (filled with the
// background and cut from the clips) and the one below it (only cut from the clips).
struct SWaterfallCorners {
    POINT upper[3];
    POINT lower[3];
};
SWaterfallCorners MakeWaterfallCorners(const RECT& plot, const SWaterfallShape& shape);

// The spectra a screen pass takes: of total spectra with drawn already drawn, at most kept of
// the newest; running indexes first … first + count − 1. drawn becomes the total (a total
// below drawn means the data set started again: everything is new).
struct SNewSpectra {
    std::int64_t first = 0;
    int count = 0;
    std::int64_t skipped = 0; // new spectra left out of a burst
};
SNewSpectra TakeNewSpectra(std::int64_t total, std::int64_t& drawn, int kept);

} // namespace qor
