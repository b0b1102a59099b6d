// The polygon built-ins: every call rebuilds its polygons from a listing or a closed point
// list (see PolygonGraph.h) and returns numbers or a new listing.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

bool PolygonInit(const SBuiltinCall& call); // "PGINIT" (P [, expected [, tolerance]])
bool PolygonGet(const SBuiltinCall& call); // "PGGET" (P [, i [, mode]])
bool PolygonTest(
    const SBuiltinCall& call); // "PGITEST" (P, i, x, y) | (P, i, P2, i2) | (P, i, x1, y1, x2, y2)
bool PolygonLine(const SBuiltinCall& call); // "PGILINE" (P, i, x1, y1, x2, y2)
bool PolygonSplit(const SBuiltinCall& call); // "PGSplit" (P, i, x1, y1, x2, y2)
bool PolygonHull(const SBuiltinCall& call); // "PGHULL" (P, i, P2, i2)
bool PolygonTransform(const SBuiltinCall& call); // "PGTRANS" (P, i [, dx [, dy [, sx [, sy [, angle]]]]])
bool PolygonGrid(const SBuiltinCall& call); // "PGXGRID" (P, i, gx, gy)

} // namespace qor
