// Complex numbers inside ordinary values: a value of 2m rows holds in each column m complex
// numbers as (real, imaginary) pairs down the column (polar form: (modulus, phase)). A value
// with an odd row count is not complex.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

bool ComplexToPolar(const SBuiltinCall& call); // "CR2P"
bool PolarToComplex(const SBuiltinCall& call); // "CP2R"
bool ComplexModulus(const SBuiltinCall& call); // "CR2Len"
bool ComplexPhase(const SBuiltinCall& call); // "CR2Phi"
bool ComplexPart(const SBuiltinCall& call); // "CGet" (z, part)
bool ComplexFromParts(const SBuiltinCall& call); // "CSet" (re, im)
bool ComplexDot(const SBuiltinCall& call); // "CDot" (z[, w])
bool ComplexConjugate(const SBuiltinCall& call); // "Conj"
bool ComplexTranspose(const SBuiltinCall& call); // "CTrn"
bool ComplexMultiply(const SBuiltinCall& call); // "CMul"
bool ComplexMatrixMultiply(const SBuiltinCall& call); // "CMulV"
bool ComplexDivide(const SBuiltinCall& call); // "CDiv" (z[, w])

} // namespace qor
