// Polynomials: evaluation ("RPoly"), least-squares fitting ("RPolyReg") and roots
// ("rpolyroots", through FindRootsOfPolynomial, which the signal analysis and the atoms
// use as well). Coefficients are held lowest power first unless a flag says otherwise.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

// Result forms of FindRootsOfPolynomial.
enum ERootLayout {
    kRootsComplexColumn = 0, // 2 r x 1: (real, imaginary) of each root
    kRootsByColumn = 1, // 2 x r: a root per column
    kRootsWithMultiplicity = 2, // 3 x k: (real, |imaginary|, multiplicity) of the distinct roots
};

// The roots of the polynomial of a column of n >= 2 coefficients (highest power first when
// descending) in the given layout. false for another layout, bad coefficients or no root
// at all; roots found before the solver gave up are used as they are.
bool FindRootsOfPolynomial(const qorNumber& coefficients, bool descending, qorNumber& result, int layout);

bool EvaluatePolynomial(const SBuiltinCall& call); // "RPoly" (c, x)
bool PolynomialRegression(const SBuiltinCall& call); // "RPolyReg" (x, y[, degree])
bool PolynomialRoots(const SBuiltinCall& call); // "rpolyroots" (c[, descending][, layout])

} // namespace qor
