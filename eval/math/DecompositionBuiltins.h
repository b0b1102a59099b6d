// "SVD": the steps of a principal component analysis under one name, chosen by a mode:
// centring, the Gram matrix, the decomposition with its scores, the projection onto the
// eigenvectors of the Gram matrix, and the plain decomposition of a square matrix.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

bool SingularValueBuiltin(const SBuiltinCall& call); // "SVD" (mode, A, ...)

} // namespace qor
