// Linear equation systems, real ("RLEQS") and complex ("CLEQS"), solved by LAPACK (LU for
// square systems, least squares otherwise), and "MAPMIND": dynamic time warping of two
// sequences of feature vectors, or rows gathered by an index list.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

bool SolveRealSystem(const SBuiltinCall& call); // "RLEQS" (A, B[, mode])
bool SolveComplexSystem(const SBuiltinCall& call); // "CLEQS" (A, B[, mode])
bool AlignOrGather(const SBuiltinCall& call); // "MAPMIND" (mode, X, Y)

} // namespace qor
