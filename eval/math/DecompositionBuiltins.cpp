/*
 * Runs one step of the analysis on a local copy of the matrix, chosen by the number in the first
 * argument. Except for the square mode, the copy may first be centred. The main matrix goes into
 * call.result, while further factors go to HandBackArgument with the position of the argument that
 * receives them.
 */
#include "eval/math/DecompositionBuiltins.h"

#include <utility>

#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

// The values are the numbers callers pass as the mode. The range check relies on kCentre being the
// lowest and kSquare the highest.
enum ESvdMode { kCentre = 0, kGram = 1, kScores = 2, kGramProjection = 3, kSquare = 4 };

// The optional centring of A by the mean-removal mode of argument 2 (only when 1 x 1).
bool Centre(const SBuiltinCall& call, qorNumber& A)
{
    double h = 0;
    if (!GetScalarArgument(call, 2, h))
        return true;
    const int mode = TruncateToInt(h);
    // INT_MIN has to be refused by itself, because the test below would otherwise take it as a
    // mode without centring.
    if (mode == INT_MIN)
        return false;
    return mode <= 0 || A.RemoveMean(mode);
}

// result(i, j) = sum over k of A(i, k) W(k, j).
bool Project(const qorNumber& A, const qorNumber& W, qorNumber& result)
{
    qorNumber out;
    // The product is formed in out, so result changes only when the multiplication succeeds.
    return out.Multiply(A, W) && (result = std::move(out), true);
}

} // namespace

bool SingularValueBuiltin(const SBuiltinCall& call)
{
    double m = 0;
    if (call.count < 2 || !GetScalarArgument(call, 0, m))
        return false;
    const int mode = TruncateToInt(m);
    if (mode < kCentre || mode > kSquare)
        return false;
    qorNumber A = call.Arg(1);
    const int rows = A.GetRows();
    const int cols = A.GetCols();
    // Handled before Centre, because in this mode argument 2 receives the singular values and is
    // no centring mode. The result itself is just the scalar 0, and U is dropped.
    if (mode == kSquare) {
        if (rows < 2 || rows != cols)
            return false;
        qorNumber U, s, V;
        if (!A.SingularValueDecomposition(U, s, V))
            return false;
        call.result = qorNumber();
        call.result.SetFilled(0, 1, 1);
        HandBackArgument(call, 2, std::move(s));
        HandBackArgument(call, 3, std::move(V));
        return true;
    }
    if (rows < 2 || cols < 2 || !Centre(call, A))
        return false;
    switch (mode) {
    case kCentre:
        call.result = std::move(A);
        return true;
    case kGram:
        return A.TransposeTimesSelf(call.result);
    case kScores: {
        qorNumber U, s, V;
        if (!A.SingularValueDecomposition(U, s, V))
            return false;
        // U is copied because it is also handed back unscaled. Column j of the copy is multiplied
        // by s(j): a column (0.6, 0.8) with s(j) = 5 becomes (3, 4).
        qorNumber scores = U;
        for (int j = 0; j < cols; ++j) {
            double* column = scores.GetColumnData(j);
            for (int i = 0; i < rows; ++i)
                column[i] *= s.GetValue(j, 0);
        }
        call.result = std::move(scores);
        HandBackArgument(call, 3, std::move(U));
        HandBackArgument(call, 4, std::move(s));
        HandBackArgument(call, 5, std::move(V));
        return true;
    }
    default: { // kGramProjection
        // The Gram matrix is symmetric and positive semidefinite, so its singular values are its
        // eigenvalues, the squares of those of A: 5 in A appears as 25 in the s handed back here.
        qorNumber G, P, s, W;
        if (!A.TransposeTimesSelf(G) || !G.SingularValueDecomposition(P, s, W) || !Project(A, W, call.result))
            return false;
        HandBackArgument(call, 3, std::move(s));
        HandBackArgument(call, 4, std::move(W));
        return true;
    }
    }
}

} // namespace qor
