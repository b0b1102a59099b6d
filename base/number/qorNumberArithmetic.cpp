// Arithmetic of qorNumber, in place with this value as the left operand.
#include "base/number/qorNumber.h"

#include "base/number/qorNumberKernels.h"
#include "base/number/qorNumberLinear.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace qor {

using qorNumberDetail::DotProduct;

// Picks the rule for each operation from the shapes of its operands: scalar, column vector or
// matrix. Results that keep their shape element by element are written over the old storage, while
// products, transposes and inverses are built in a separate buffer that replaces the old one only
// when it is complete, so an operand may be the target itself. Matrix division and inversion share
// Inverse, Power hands the exponents -1 and 2 to Invert and Multiply, and PowerBy ends in Power
// unless it can square the base directly. Magnitude and ToDeterminant free the value when no
// result can be formed.
template <class Op> bool qorNumber::Combine(const qorNumber& other, Op op)
{
    if (!IsValid() || !other.IsValid())
        return false;
    const std::size_t n = GetElementCount();
    if (other.IsScalar()) {
        // A copy, because other may be this same value, whose element the loop overwrites.
        const double v = other.m_scalar;
        double* e = Elements();
        for (std::size_t i = 0; i < n; ++i)
            e[i] = op(e[i], v);
        return true;
    }
    if (IsScalar()) {
        // This scalar takes the other's shape, filled with its own value.
        const double v = m_scalar;
        const std::size_t count = other.GetElementCount();
        auto heap = AllocateDoubles(count);
        const double* o = other.Elements();
        // The scalar stays the left operand, which matters for Subtract: 10 minus {1, 2, 3} gives
        // {9, 8, 7}.
        for (std::size_t i = 0; i < count; ++i)
            heap[i] = op(v, o[i]);
        Adopt(std::move(heap), other.m_rows, other.m_cols);
        return true;
    }
    // Only a scalar is stretched to fit: a 3 x 1 vector and a 3 x 2 matrix do not combine.
    if (m_rows != other.m_rows || m_cols != other.m_cols)
        return false;
    double* e = Elements();
    const double* o = other.Elements();
    for (std::size_t i = 0; i < n; ++i)
        e[i] = op(e[i], o[i]);
    return true;
}

bool qorNumber::Add(const qorNumber& other)
{
    return Combine(other, [](double a, double b) { return a + b; });
}

bool qorNumber::Subtract(const qorNumber& other)
{
    return Combine(other, [](double a, double b) { return a - b; });
}

// Callers have already checked that source is valid. The rules passed in hold their factor by
// value, so it survives when this value, from which it may have been read, is overwritten.
template <class Rule> void qorNumber::MapFrom(const qorNumber& source, Rule rule)
{
    if (this == &source) {
        double* e = Elements();
        const std::size_t n = GetElementCount();
        for (std::size_t i = 0; i < n; ++i)
            e[i] = rule(e[i]);
        return;
    }
    // A scalar lives in m_scalar, and Adopt takes only shapes with more than one row, so this case
    // cannot use the buffer path below.
    if (source.IsScalar()) {
        SetScalar(rule(source.m_scalar));
        return;
    }
    const std::size_t n = source.GetElementCount();
    auto heap = AllocateDoubles(n);
    const double* s = source.Elements();
    for (std::size_t i = 0; i < n; ++i)
        heap[i] = rule(s[i]);
    Adopt(std::move(heap), source.m_rows, source.m_cols);
}

bool qorNumber::Multiply(const qorNumber& other)
{
    return Multiply(*this, other);
}

bool qorNumber::Multiply(const qorNumber& left, const qorNumber& right)
{
    if (!left.IsValid() || !right.IsValid())
        return false;
    // Tested before the vector and matrix cases, so two scalars end here as well.
    if (right.IsScalar()) {
        const double v = right.m_scalar;
        MapFrom(left, [v](double e) { return e * v; });
        return true;
    }
    if (left.IsScalar()) {
        // The scalar becomes a copy of the other operand times its value.
        const double v = left.m_scalar;
        MapFrom(right, [v](double e) { return e * v; });
        return true;
    }
    // Two vectors give their dot product, not an outer product: {1, 2, 3} times {4, 5, 6} is the
    // scalar 32. The sum is complete before SetScalar changes this value, which may be either
    // operand.
    if (left.IsColumnVector() && right.IsColumnVector()) {
        if (left.m_rows != right.m_rows)
            return false;
        SetScalar(DotProduct(left.Elements(), right.Elements(), static_cast<std::size_t>(left.m_rows)));
        return true;
    }
    // A stored value with several columns also has several rows, so the product meets the rows > 1
    // rule of Adopt. A 2 x 3 matrix times a 3 x 1 vector gives a 2 x 1 vector; a vector to the
    // left of a matrix fits no case.
    if (left.m_cols > 1 && right.m_rows == left.m_cols) {
        MatrixProduct(left, right);
        return true;
    }
    return false;
}

void qorNumber::MatrixProduct(const qorNumber& left, const qorNumber& right)
{
    // Column j of the product accumulates column k of left times right(k, j) for k in
    // order, so each element is its sum over k in k order.
    const int rows = left.m_rows;
    const int inner = left.m_cols;
    const int cols = right.m_cols;
    auto heap = AllocateDoubles(static_cast<std::size_t>(rows) * cols);
    // The loops below add into the buffer, so it has to start at zero.
    std::fill_n(heap.get(), static_cast<std::size_t>(rows) * cols, 0.0);
    const double* a = left.Elements();
    for (int j = 0; j < cols; ++j) {
        double* out = heap.get() + static_cast<std::ptrdiff_t>(j) * rows;
        const double* b = right.GetColumnData(j);
        for (int k = 0; k < inner; ++k) {
            // With left columns (1, 3) and (2, 4) and right column (5, 6), out becomes (5, 15) and
            // then (17, 39).
            const double factor = b[k];
            const double* column = a + static_cast<std::ptrdiff_t>(k) * rows;
            for (int i = 0; i < rows; ++i)
                out[i] += column[i] * factor;
        }
    }
    Adopt(std::move(heap), rows, cols);
}

qorNumber qorNumber::Inverse() const
{
    qorNumber inverse(m_rows, m_cols);
    // Validity is tested first because a failed allocation leaves no array to write the inverse
    // into.
    if (!inverse.IsValid() || !qorNumberDetail::InvertMatrix(Elements(), m_rows, inverse.Elements()))
        inverse.Free();
    return inverse;
}

bool qorNumber::Divide(const qorNumber& other)
{
    if (!IsValid() || !other.IsValid())
        return false;
    if (other.IsScalar()) {
        const double v = other.m_scalar;
        if (v == 0)
            return false;
        double* e = Elements();
        const std::size_t n = GetElementCount();
        for (std::size_t i = 0; i < n; ++i)
            e[i] /= v;
        return true;
    }
    if (!other.IsSquareMatrix())
        return false;
    // A matrix quotient is this value times the inverse of other, in that order. Both must be
    // square and of one order, unless this value is a scalar.
    if (!IsScalar() && (m_rows != other.m_rows || m_cols != other.m_cols))
        return false;
    // A singular divisor is found before anything is written, so this value is then unchanged.
    qorNumber inverse = other.Inverse();
    if (!inverse.IsValid())
        return false;
    // The inverse is scaled in its own array, which is then handed over: 2 divided by the diagonal
    // matrix (4, 2) gives the diagonal (0.5, 1).
    if (IsScalar()) {
        const double v = m_scalar;
        double* e = inverse.Elements();
        const std::size_t n = inverse.GetElementCount();
        for (std::size_t i = 0; i < n; ++i)
            e[i] *= v;
        Adopt(std::move(inverse.m_heap), inverse.m_rows, inverse.m_cols);
        return true;
    }
    MatrixProduct(*this, inverse);
    return true;
}

bool qorNumber::Modulo(const qorNumber& other)
{
    if (!IsValid() || !other.IsScalar() || other.m_scalar == 0)
        return false;
    const double v = other.m_scalar;
    double* e = Elements();
    const std::size_t n = GetElementCount();
    // fmod takes the sign of the dividend: -7 modulo 3 is -1, not 2.
    for (std::size_t i = 0; i < n; ++i)
        e[i] = std::fmod(e[i], v);
    return true;
}

bool qorNumber::Negate() noexcept
{
    double* e = Elements();
    const std::size_t n = GetElementCount();
    for (std::size_t i = 0; i < n; ++i)
        e[i] = -e[i];
    return IsValid();
}

bool qorNumber::Power(double x)
{
    if (!IsValid())
        return false;
    // A zero element becomes 1 here, while the element rules further down keep 0 as 0.
    if (x == 0)
        return SetAll(1);
    // The exponents -1 and 2 follow the matrix rules: a square matrix is inverted or multiplied by
    // itself, and the square of a vector is its dot product, a scalar. The remaining exponents
    // work on each element alone.
    if (x == -1)
        return Invert();
    if (x == 2)
        return Multiply(*this);
    double* e = Elements();
    const std::size_t n = GetElementCount();
    if (x == 0.5) {
        // The square root, the common case, without a general power per element.
        for (std::size_t i = 0; i < n; ++i)
            e[i] = qorNumberDetail::SquareRootElement(e[i]);
        return true;
    }
    // Decided once for the whole loop: with exponent 3 the element -8 gives -512, with 1.5 it
    // gives NaN.
    const bool integral = std::trunc(x) == x;
    for (std::size_t i = 0; i < n; ++i)
        e[i] = qorNumberDetail::PowerElement(e[i], x, integral);
    return true;
}

bool qorNumber::PowerBy(const qorNumber& other)
{
    return PowerBy(*this, other);
}

bool qorNumber::PowerBy(const qorNumber& base, const qorNumber& exponent)
{
    if (!exponent.IsScalar())
        return false;
    const double x = exponent.m_scalar;
    if (this != &base) {
        // The square is the product of the base with itself, which needs no copy of it.
        if (x == 2 && base.IsValid())
            return Multiply(base, base);
        if (!Copy(base))
            return false;
    }
    return Power(x);
}

bool qorNumber::Invert()
{
    if (IsScalar()) {
        if (m_scalar == 0)
            return false;
        m_scalar = 1.0 / m_scalar;
        return true;
    }
    if (!IsSquareMatrix())
        return false;
    qorNumber inverse = Inverse();
    if (!inverse.IsValid())
        return false;
    // The inverse has the same order, so only the array changes hands and the shape stays.
    m_heap = std::move(inverse.m_heap);
    return true;
}

bool qorNumber::LogBase(double x) noexcept
{
    // The negated test also refuses a NaN base.
    if (!IsValid() || !(x > 1))
        return false;
    constexpr double smallest = std::numeric_limits<double>::min();
    const bool natural = x == std::numbers::e;
    const double lnx = std::log(x);
    double* e = Elements();
    const std::size_t n = GetElementCount();
    for (std::size_t i = 0; i < n; ++i) {
        // Zero and negative elements are raised to the smallest normal double, so they give a
        // large negative number (about -708.4 for the natural logarithm) instead of -infinity or
        // NaN.
        const double v = std::log(e[i] < smallest ? smallest : e[i]);
        e[i] = natural ? v : v / lnx;
    }
    return true;
}

bool qorNumber::Transpose()
{
    if (!IsValid())
        return false;
    // A row vector is stored as a column, so a vector is its own transpose here, as is a scalar.
    if (m_rows < 2 || m_cols < 2)
        return true;
    const int rows = m_rows;
    const int cols = m_cols;
    auto heap = AllocateDoubles(static_cast<std::size_t>(rows) * cols);
    const double* a = Elements();
    // Element (i, j) moves to (j, i) of the cols x rows result.
    for (int j = 0; j < cols; ++j) {
        const double* column = a + static_cast<std::ptrdiff_t>(j) * rows;
        for (int i = 0; i < rows; ++i)
            heap[static_cast<std::ptrdiff_t>(i) * cols + j] = column[i];
    }
    Adopt(std::move(heap), cols, rows);
    return true;
}

bool qorNumber::Magnitude()
{
    return Magnitude(*this);
}

// Absolute value of a scalar, Euclidean length of a vector ({3, 4} gives 5), signed determinant of
// a square matrix.
bool qorNumber::Magnitude(const qorNumber& value)
{
    if (value.IsScalar()) {
        SetScalar(std::fabs(value.m_scalar));
        return true;
    }
    if (value.IsColumnVector()) {
        const double d
            = DotProduct(value.Elements(), value.Elements(), static_cast<std::size_t>(value.m_rows));
        SetScalar(d > 0 ? std::sqrt(d) : 0);
        return true;
    }
    double determinant = 0;
    if (value.IsSquareMatrix() && qorNumberDetail::Determinant(value.Elements(), value.m_rows, determinant))
        SetScalar(determinant);
    else
        Free();
    return IsValid();
}

double qorNumber::GetDeterminant(int /*mode*/) const
{
    // Every zero pivot already fails the decomposition, so both modes give one value.
    double determinant = 0;
    // A failure and a true determinant of 0 look the same to the caller; ToDeterminant reports the
    // failure separately.
    if (!IsSquareMatrix() || !qorNumberDetail::Determinant(Elements(), m_rows, determinant))
        return 0;
    return determinant;
}

bool qorNumber::ToDeterminant()
{
    double determinant = 0;
    // Order 2 uses a closed formula without pivots, so a singular 2 x 2 matrix becomes the scalar
    // 0. From order 3 on, a pivot that counts as zero ends in the failure branch.
    if (!IsSquareMatrix() || !qorNumberDetail::Determinant(Elements(), m_rows, determinant)) {
        Free();
        return false;
    }
    SetScalar(determinant);
    return true;
}

} // namespace qor
