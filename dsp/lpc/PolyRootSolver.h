// All complex roots of a real polynomial by the three-stage Jenkins-Traub algorithm for real
// polynomials (RPOLY, ACM TOMS algorithm 493).
#pragma once

namespace qor {

// coefficients: count (>= 2) doubles, ascending powers (constant first) unless descending.
// real and imaginary get room for count - 1 roots; rootCount the roots written; converged
// false when the solver gave up (the roots found until then are written and counted).
// Roots at the origin come first. false, with nothing written, for missing arrays, fewer
// than 2 coefficients once zero highest powers are stripped, or a coefficient that is not
// finite.
bool SolvePolynomialRoots(const double* coefficients, int count, bool descending, double* real,
    double* imaginary, int& rootCount, bool& converged);

} // namespace qor
