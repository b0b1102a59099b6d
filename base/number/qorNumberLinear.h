// Determinant and inverse of the square matrices of qorNumber values (column-major arrays).
#pragma once

namespace qor::qorNumberDetail {

// Determinant of the n x n matrix a (n >= 2). Order 2 always succeeds. Larger orders use
// Crout's LU decomposition with implicit partial pivoting and fail when a row has no
// element, or a pivot no magnitude, of at least the smallest normal float.
bool Determinant(const double* a, int n, double& determinant);

// Inverse of the n x n matrix a (n >= 2) into out (n * n doubles). Fails exactly where the
// determinant fails (order 2: where it is 0); out is then unspecified.
bool InvertMatrix(const double* a, int n, double* out);

} // namespace qor::qorNumberDetail
