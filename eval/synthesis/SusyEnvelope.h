// The synthesiser's envelope matrix: 5 columns, a header row [mode, n, x0, x1, default],
// n segment rows [breakpoint, shape, a, b, c] and the closing breakpoint. Mode 0 segments
// have a shape each (constant, step, linear, raised cosine, exponential, sine); mode 1
// segments are quadratic pieces in the mapped position u = (x - x0) / (x1 - x0).
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

// A view into an envelope matrix that must outlive it.
struct SSusyEnvelope {
    int count = 0; // segments
    int mode = 0;
    double defaultValue = 0;
    double x0 = 0;
    double x1 = 1;
    double scale = 1; // 1 / (x1 - x0)
    const double* column[5] = {}; // the matrix's columns from row 1
    bool valid = false;

    bool Attach(const qorNumber& matrix);
    double Evaluate(double x) const;
    // Writes a new envelope matrix from points [x, y(, kind(, shape))] and attaches it.
    bool Build(
        qorNumber& result, int buildMode, const qorNumber& points, double from, double to, double fallback);
};

bool SusyEnvelopeBuiltin(const SBuiltinCall& call); // "susyEnv"

} // namespace qor
