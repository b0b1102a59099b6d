// Extrema and crossings inside expressions: local maxima with optional parabolic refinement
// ("IPeak"), three peak pickers and four event-rate measures ("KPeak"), the parabolic
// refinement of given maxima ("QInterp") and zero crossings with hysteresis ("ZCross").
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

bool IndexedPeaks(const SBuiltinCall& call); // "IPeak"
bool PickPeaks(const SBuiltinCall& call); // "KPeak"
bool InterpolateMaxima(const SBuiltinCall& call); // "QInterp"
bool ZeroCrossings(const SBuiltinCall& call); // "ZCross"

// The vertex of the parabola through (u0, y0), (0, y1), (u2, y2): its abscissa o and level;
// false when the points do not make a parabola with a vertex.
bool ParabolaVertex(double u0, double y0, double y1, double u2, double y2, double& o, double& level);

} // namespace qor
