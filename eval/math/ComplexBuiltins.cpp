/*
 * Treats an even number of rows as (real, imaginary) pairs and runs arithmetic over them. Work on
 * single pairs goes through MapPairs, which keeps the shape, or ReducePairs, which gives one real
 * number per pair. CombineElements joins the elements of a value with a partner supplied by a
 * callback, and the matrix product sums over index callbacks. Results with several columns are
 * built in a local value and moved into call.result at the end, so a refused shape returns false
 * with call.result untouched.
 */
#include "eval/math/ComplexBuiltins.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <functional>

#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

using Complex = std::complex<double>;

// The even row count is the only mark of a complex value: a real 4 x 1 column passes as two
// complex numbers, and a 1 x 1 scalar never passes.
bool IsComplex(const qorNumber& z)
{
    return z.IsValid() && z.GetRows() % 2 == 0;
}

// Complex rows of a complex value.
int ComplexRows(const qorNumber& z)
{
    return z.GetRows() / 2;
}

// The row counts complex elements, so row 3 reads doubles 6 and 7 of the column. Neither index is
// checked here; callers keep them inside the value. Widening before the doubling keeps the offset
// out of int arithmetic.
Complex At(const qorNumber& z, int row, int col)
{
    const double* e = z.GetColumnData(col) + 2 * static_cast<std::ptrdiff_t>(row);
    return { e[0], e[1] };
}

void Put(qorNumber& z, int row, int col, Complex value)
{
    double* e = z.GetColumnData(col) + 2 * static_cast<std::ptrdiff_t>(row);
    e[0] = value.real();
    e[1] = value.imag();
}

// A complex value of rows x cols complex elements.
bool AllocateComplex(qorNumber& z, int rows, int cols)
{
    // Comparing with half the limit first means that 2 * rows is computed only when it cannot
    // overflow.
    return rows <= qorNumber::kMaxRows / 2 && z.Allocate(2 * rows, cols);
}

// Every pair (a, b) of z replaced by rule(a, b) in place of a copy.
template <class Rule> bool MapPairs(const SBuiltinCall& call, Rule rule)
{
    const qorNumber& z = call.Arg(0);
    if (!IsComplex(z))
        return false;
    qorNumber result(z);
    // The whole value is walked as one run from column 0, which relies on the columns lying one
    // after another. As the row count is even, no pair straddles two columns.
    double* e = result.GetColumnData(0);
    const std::size_t n = result.GetElementCount();
    for (std::size_t i = 0; i < n; i += 2)
        rule(e[i], e[i + 1]);
    call.result = std::move(result);
    return true;
}

// One value per pair: a column of one per column for 2 rows (a scalar for 2 x 1), else
// m x n.
template <class Rule> bool ReducePairs(const qorNumber& z, qorNumber& out, Rule rule)
{
    if (!IsComplex(z))
        return false;
    const int m = ComplexRows(z);
    const int n = z.GetCols();
    qorNumber result;
    // A 2 x 5 value gives a 5 x 1 column, a 6 x 4 value gives 3 x 4. Both layouts hold the results
    // in the same linear order, so one loop fills either.
    if (!(m == 1 ? result.Allocate(n, 1) : result.Allocate(m, n)))
        return false;
    double* r = result.GetColumnData(0);
    const double* e = z.GetColumnData(0);
    const std::size_t count = static_cast<std::size_t>(m) * n;
    for (std::size_t i = 0; i < count; ++i)
        r[i] = rule(e[2 * i], e[2 * i + 1]);
    out = std::move(result);
    return true;
}

double Modulus(double re, double im)
{
    const double r = std::sqrt(re * re + im * im);
    // The comparison is false for NaN as well, so a NaN modulus comes out as 0.
    return r > 0 ? r : 0.0;
}

// a / b by the reciprocal of b; 0 where b is 0.
Complex Quotient(Complex a, Complex b)
{
    const double d = b.real() * b.real() + b.imag() * b.imag();
    // Written as a negation so that a NaN divisor also gives 0. For (1 + 2i) / (3 + 4i), d is 25,
    // the reciprocal is 0.12 - 0.16i and the result 0.44 + 0.08i.
    if (!(d > 0))
        return 0;
    return a * Complex(b.real() / d, -b.imag() / d);
}

bool IsSingleComplex(const qorNumber& z)
{
    return z.GetRows() == 2 && z.GetCols() == 1;
}

// At least two complex elements are needed: a 2 x 1 value is a complex scalar and is handled by
// IsSingleComplex instead.
bool IsComplexColumn(const qorNumber& z)
{
    return IsComplex(z) && z.GetCols() == 1 && ComplexRows(z) >= 2;
}

bool SameShape(const qorNumber& a, const qorNumber& b)
{
    return a.GetRows() == b.GetRows() && a.GetCols() == b.GetCols();
}

// result = a copy of z with every element e replaced by rule(e, partner(e)).
template <class Partner, class Rule>
bool CombineElements(const qorNumber& z, qorNumber& out, Partner partner, Rule rule)
{
    // Callers must have checked z with IsComplex. The operands are only read while result is
    // filled, and out is replaced after the last read.
    qorNumber result(z);
    for (int j = 0; j < z.GetCols(); ++j)
        for (int i = 0; i < ComplexRows(z); ++i)
            Put(result, i, j, rule(At(z, i, j), partner(i, j)));
    out = std::move(result);
    return true;
}

} // namespace

bool ComplexToPolar(const SBuiltinCall& call)
{
    return MapPairs(call, [](double& a, double& b) {
        // Both polar values are computed before either is stored, because a and b refer to the
        // pair itself. The pair (3, 4) becomes (5, 0.9273); where the modulus is 0 the phase is
        // set to 0.
        const double r = Modulus(a, b);
        const double phi = r > 0 ? std::atan2(b, a) : 0.0;
        a = r;
        b = phi;
    });
}

bool PolarToComplex(const SBuiltinCall& call)
{
    return MapPairs(call, [](double& a, double& b) {
        // The modulus is kept in r because a is overwritten before the imaginary part is computed
        // from it.
        const double r = a;
        a = r * std::cos(b);
        b = r * std::sin(b);
    });
}

bool ComplexModulus(const SBuiltinCall& call)
{
    return ReducePairs(call.Arg(0), call.result, Modulus);
}

// Takes atan2 of the raw pair, so a NaN part gives a NaN phase here, whereas ComplexToPolar turns
// it into 0.
bool ComplexPhase(const SBuiltinCall& call)
{
    return ReducePairs(call.Arg(0), call.result, [](double re, double im) { return std::atan2(im, re); });
}

bool ComplexPart(const SBuiltinCall& call)
{
    double part = 0;
    if (!GetScalarArgument(call, 1, part))
        return false;
    const int which = TruncateToInt(part);
    // Part 0 selects the first number of each pair and part 1 the second; other parts are refused.
    if (which != 0 && which != 1)
        return false;
    return ReducePairs(call.Arg(0), call.result, [which](double re, double im) { return which ? im : re; });
}

// Turns two m x n values into one of 2m x n. It reverses ComplexPart except for a single complex
// row: the parts of a 2 x 5 value are 5 x 1 columns, and these combine to 10 x 1.
bool ComplexFromParts(const SBuiltinCall& call)
{
    const qorNumber& re = call.Arg(0);
    const qorNumber& im = call.Arg(1);
    if (!re.IsValid() || !SameShape(re, im))
        return false;
    qorNumber result;
    if (!AllocateComplex(result, re.GetRows(), re.GetCols()))
        return false;
    for (int j = 0; j < re.GetCols(); ++j)
        for (int i = 0; i < re.GetRows(); ++i)
            Put(result, i, j, { re.GetValue(i, j), im.GetValue(i, j) });
    call.result = std::move(result);
    return true;
}

// Sums products without conjugating either side. With one argument z is paired with itself, so the
// single element 1 + i gives 2i and not its squared modulus 2.
bool ComplexDot(const SBuiltinCall& call)
{
    const qorNumber& z = call.Arg(0);
    const qorNumber& w = call.count > 1 ? call.Arg(1) : z;
    if (!IsComplex(z) || z.GetCols() != 1 || !SameShape(z, w))
        return false;
    Complex sum = 0;
    for (int k = 0; k < ComplexRows(z); ++k)
        sum += At(z, k, 0) * At(w, k, 0);
    const double pair[2] = { sum.real(), sum.imag() };
    return call.result.SetVector(pair, 2);
}

bool ComplexConjugate(const SBuiltinCall& call)
{
    return MapPairs(call, [](double&, double& b) { b = -b; });
}

bool ComplexTranspose(const SBuiltinCall& call)
{
    const qorNumber& z = call.Arg(0);
    // At least two complex rows and two columns are required, so vectors and complex scalars are
    // refused. The elements are moved without conjugation.
    if (!IsComplex(z) || ComplexRows(z) < 2 || z.GetCols() < 2)
        return false;
    const int m = ComplexRows(z);
    const int n = z.GetCols();
    qorNumber result;
    if (!AllocateComplex(result, n, m))
        return false;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i)
            Put(result, j, i, At(z, i, j));
    call.result = std::move(result);
    return true;
}

// The cases are tried from the smallest operand up: real scalar, complex scalar, then equal shapes
// element by element. Real scalars must come first, since a 1 x 1 value has an odd row count and
// would be refused by the IsComplex test below.
bool ComplexMultiply(const SBuiltinCall& call)
{
    const qorNumber& a = call.Arg(0);
    const qorNumber& b = call.Arg(1);
    if (a.IsScalar() && IsComplex(b))
        return CombineElements(
            b, call.result, [&](int, int) { return Complex(a.GetValue(0, 0)); }, std::multiplies<Complex>());
    if (b.IsScalar() && IsComplex(a))
        return CombineElements(
            a, call.result, [&](int, int) { return Complex(b.GetValue(0, 0)); }, std::multiplies<Complex>());
    if (!IsComplex(a) || !IsComplex(b))
        return false;
    if (IsSingleComplex(a))
        return CombineElements(
            b, call.result, [&](int, int) { return At(a, 0, 0); }, std::multiplies<Complex>());
    if (IsSingleComplex(b))
        return CombineElements(
            a, call.result, [&](int, int) { return At(b, 0, 0); }, std::multiplies<Complex>());
    if (!SameShape(a, b))
        return false;
    return CombineElements(
        a, call.result, [&](int i, int j) { return At(b, i, j); }, std::multiplies<Complex>());
}

// One generic sum serves four combinations of shapes. The left and right callbacks translate (row,
// inner) and (inner, column) into positions of the operands, so a column can act as a row vector
// without being transposed first.
bool ComplexMatrixMultiply(const SBuiltinCall& call)
{
    const qorNumber& a = call.Arg(0);
    const qorNumber& b = call.Arg(1);
    if (!IsComplex(a) || !IsComplex(b) || IsSingleComplex(a) || IsSingleComplex(b))
        return false;
    const int am = ComplexRows(a);
    const int bm = ComplexRows(b);
    qorNumber result;
    // The product of a (rows x inner) and b (inner x cols); with outer, the outer product.
    auto product = [&](int rows, int inner, int cols, auto left, auto right) {
        if (!AllocateComplex(result, rows, cols))
            return false;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                Complex sum = 0;
                for (int k = 0; k < inner; ++k)
                    sum += left(i, k) * right(k, j);
                Put(result, i, j, sum);
            }
        call.result = std::move(result);
        return true;
    };
    // Two columns of m elements give an m x m outer product; the inner dimension is 1, so each sum
    // has a single term.
    if (IsComplexColumn(a) && IsComplexColumn(b)) {
        if (am != bm)
            return false;
        return product(
            am, 1, am, [&](int i, int) { return At(a, i, 0); }, [&](int, int j) { return At(b, j, 0); });
    }
    // With 3 elements in a and a 3 x 4 complex matrix B, result element j is the sum over k of
    // B(k, j) a(k), which gives a column of 4 complex numbers.
    if (IsComplexColumn(a) && bm == am && b.GetCols() >= 2) {
        // Row vector a times B: a column of B's columns.
        return product(
            b.GetCols(), am, 1, [&](int j, int k) { return At(b, k, j); },
            [&](int k, int) { return At(a, k, 0); });
    }
    if (IsComplexColumn(b) && a.GetCols() >= 2 && a.GetCols() == bm)
        return product(
            am, bm, 1, [&](int i, int k) { return At(a, i, k); }, [&](int k, int) { return At(b, k, 0); });
    // Besides the matching inner dimension, the result has to be square: 2 x 3 times 3 x 2 is
    // accepted, 2 x 3 times 3 x 4 is refused.
    if (a.GetCols() >= 2 && b.GetCols() >= 2 && a.GetCols() == bm && am == b.GetCols())
        return product(
            am, bm, b.GetCols(), [&](int i, int k) { return At(a, i, k); },
            [&](int k, int j) { return At(b, k, j); });
    return false;
}

bool ComplexDivide(const SBuiltinCall& call)
{
    const qorNumber& z = call.Arg(0);
    if (!IsComplex(z))
        return false;
    // With one argument the result is the reciprocal of each element. The partner value 1 only
    // fills the callback's second place and is ignored.
    if (call.count == 1)
        return CombineElements(
            z, call.result, [](int, int) { return Complex(1); },
            [](Complex e, Complex) { return Quotient(1, e); });
    const qorNumber& w = call.Arg(1);
    // A complex scalar divides each element of z. A real 1 x 1 divisor matches neither this test
    // nor the next and is refused, unlike in ComplexMultiply.
    if (IsSingleComplex(w))
        return CombineElements(
            z, call.result, [&](int, int) { return At(w, 0, 0); }, Quotient);
    if (IsComplex(w) && SameShape(z, w))
        return CombineElements(
            z, call.result, [&](int i, int j) { return At(w, i, j); }, Quotient);
    return false;
}

} // namespace qor
