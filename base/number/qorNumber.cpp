// Storage, construction, element access and selection of qorNumber.
#include "base/number/qorNumber.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qor {

namespace {

constexpr wchar_t kInvalidObject[] = L"trying to access an invalid qorNumber object";
constexpr wchar_t kRowOutOfBounds[] = L"qorNumber: row index out of bounds";
constexpr wchar_t kColumnOutOfBounds[] = L"qorNumber: column index out of bounds";

} // namespace

qorNumberAccessError::qorNumberAccessError(std::wstring_view text)
    : m_text(text)
    , m_narrow(text.begin(), text.end()) // the texts are plain ASCII
{
}

// A size that Allocate refuses raises no exception here; the object is simply left with 0 rows and
// 0 columns.
qorNumber::qorNumber(int rows, int cols)
{
    Allocate(rows, cols);
}

qorNumber::qorNumber(const qorNumber& other)
{
    Copy(other);
}

qorNumber::qorNumber(qorNumber&& other) noexcept
    : m_scalar(other.m_scalar)
    , m_heap(std::move(other.m_heap))
    , m_rows(other.m_rows)
    , m_cols(other.m_cols)
{
    // The source must lose its dimensions too, or it would still claim elements whose array has
    // moved away.
    other.Free();
}

qorNumber& qorNumber::operator=(const qorNumber& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

qorNumber& qorNumber::operator=(qorNumber&& other) noexcept
{
    if (this != &other) {
        m_scalar = other.m_scalar;
        m_heap = std::move(other.m_heap);
        m_rows = other.m_rows;
        m_cols = other.m_cols;
        other.Free();
    }
    return *this;
}

// Gives the object a shape without setting its elements: after a reuse of the array the old values
// are still there, so callers fill it themselves. On failure the old contents are gone and the
// object is empty.
bool qorNumber::Allocate(int rows, int cols)
{
    // A single row is stored as a column, so a request for 1 by 5 gives 5 by 1. After this, one
    // row means one element, which is kept in m_scalar without an array.
    if (rows == 1) {
        rows = cols;
        cols = 1;
    }
    // An array of the same size is kept: its pages are mapped already.
    if (m_rows > 1 && rows > 1 && rows <= kMaxRows && cols >= 1 && cols <= kMaxCols
        && static_cast<std::int64_t>(m_rows) * m_cols == static_cast<std::int64_t>(rows) * cols) {
        // Only the shape changes, for instance from 6 by 2 to 4 by 3, both 12 elements. The test
        // for more than one current row makes sure that there is an array to keep.
        m_rows = rows;
        m_cols = cols;
        return true;
    }
    Free();
    if (rows < 1 || cols < 1)
        return false;
    if (rows == 1) {
        m_rows = m_cols = 1;
        return true;
    }
    if (rows > kMaxRows || cols > kMaxCols)
        return false;
    try {
        m_heap = AllocateDoubles(static_cast<std::size_t>(rows) * cols);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_rows = rows;
    m_cols = cols;
    return true;
}

void qorNumber::Free() noexcept
{
    m_heap.reset();
    m_scalar = 0;
    m_rows = m_cols = 0;
}

bool qorNumber::SetAll(double x) noexcept
{
    std::fill_n(Elements(), GetElementCount(), x);
    return IsValid();
}

bool qorNumber::SetFilled(double x, int rows, int cols)
{
    if (rows == 1 && cols == 1) {
        SetScalar(x);
        return true;
    }
    return Allocate(rows, cols) && SetAll(x);
}

// Copies n values into a column. They must lie outside this object's own array, which Allocate may
// release before the copy. Bad input also empties the object.
bool qorNumber::SetVector(const double* values, int n)
{
    if (!values || n < 1 || !Allocate(n, 1)) {
        Free();
        return false;
    }
    std::memcpy(Elements(), values, static_cast<std::size_t>(n) * sizeof(double));
    return true;
}

bool qorNumber::SetVector(std::unique_ptr<double[]> values, int n)
{
    Free();
    // Allocate is not involved on this path, so the row limit is checked here. The array belongs
    // to the parameter and is released on a refusal.
    if (!values || n < 1 || n > kMaxRows)
        return false;
    if (n == 1)
        SetScalar(values[0]);
    else
        Adopt(AdoptDoubles(std::move(values)), n, 1);
    return true;
}

bool qorNumber::Copy(const qorNumber& other)
{
    // Copying onto itself has to stop here, because Free would destroy the elements about to be
    // read.
    if (this == &other)
        return IsValid();
    Free();
    if (!other.IsValid())
        return false;
    // One row implies a single element, whose value is in m_scalar and not in an array.
    if (other.m_rows == 1) {
        SetScalar(other.m_scalar);
        return true;
    }
    const std::size_t n = other.GetElementCount();
    auto heap = AllocateDoubles(n);
    std::memcpy(heap.get(), other.m_heap.get(), n * sizeof(double));
    Adopt(std::move(heap), other.m_rows, other.m_cols);
    return true;
}

// Whatever happens, the previous contents are dropped and the other object is destroyed with the
// parameter. A null or invalid one leaves this object empty and gives false.
bool qorNumber::TakeOver(std::unique_ptr<qorNumber> other)
{
    Free();
    if (other && other.get() != this && other->IsValid()) {
        m_scalar = other->m_scalar;
        m_heap = std::move(other->m_heap);
        m_rows = other->m_rows;
        m_cols = other->m_cols;
        other->Free();
    }
    return IsValid();
}

void qorNumber::SetScalar(double v) noexcept
{
    m_heap.reset();
    m_scalar = v;
    m_rows = m_cols = 1;
}

// Checks nothing: the array must hold rows * cols elements, and rows must be above 1, since Copy
// reads a one-row object from m_scalar.
void qorNumber::Adopt(DoubleArray heap, int rows, int cols) noexcept
{
    m_heap = std::move(heap);
    m_scalar = 0;
    m_rows = rows;
    m_cols = cols;
}

double& qorNumber::At(int row, int col)
{
    // Shares the checks of the const overload; casting const away is allowed because this object
    // is not const.
    return const_cast<double&>(static_cast<const qorNumber&>(*this).At(row, col));
}

const double& qorNumber::At(int row, int col) const
{
    if (!IsValid())
        throw qorNumberAccessError(kInvalidObject);
    if (row < 0 || row >= m_rows)
        throw qorNumberAccessError(kRowOutOfBounds);
    if (col < 0 || col >= m_cols)
        throw qorNumberAccessError(kColumnOutOfBounds);
    return *GetElementPtr(row, col);
}

double qorNumber::GetValue(int row, int col) const noexcept
{
    if (!IsValid() || row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return 0;
    return *GetElementPtr(row, col);
}

// Columns are contiguous, so one block copy is enough, whereas GetRow must gather its elements one
// by one. The buffer needs room for m_rows values and stays untouched when the column does not
// exist; out is returned either way.
double* qorNumber::GetColumn(int col, double* out) const noexcept
{
    if (out && IsValid() && col >= 0 && col < m_cols)
        std::memcpy(out, GetColumnData(col), static_cast<std::size_t>(m_rows) * sizeof(double));
    return out;
}

double* qorNumber::GetRow(int row, double* out) const noexcept
{
    if (out && IsValid() && row >= 0 && row < m_rows) {
        for (int j = 0; j < m_cols; ++j)
            out[j] = *GetElementPtr(row, j);
    }
    return out;
}

// Steps through the elements with k as the caller's cursor, starting from 0. At the end it returns
// null and leaves k as it is.
double* qorNumber::NextElement(int& k) noexcept
{
    if (k < 0 || static_cast<std::size_t>(k) >= GetElementCount())
        return nullptr;
    return Elements() + k++;
}

// A negative index stands for the whole dimension. From a 3 by 4 source, row -1 with column 2
// gives 3 by 1, while row 1 with column -1 gives 4 by 1, a row also being stored as a column. An
// index past the end empties this object, even when it is the source.
bool qorNumber::Select(const qorNumber& source, int row, int col)
{
    if (!source.IsValid() || row >= source.m_rows || col >= source.m_cols) {
        Free();
        return false;
    }
    if (row < 0 && col < 0)
        return Copy(source);
    // Allocate may free or reshape the array being read, so selecting from itself works on a
    // temporary copy.
    if (&source == this) {
        qorNumber copy(source);
        return Select(copy, row, col);
    }
    if (row >= 0 && col >= 0)
        return SetFilled(*source.GetElementPtr(row, col), 1, 1);
    if (row < 0) {
        if (!Allocate(source.m_rows, 1))
            return false;
        source.GetColumn(col, Elements());
        return true;
    }
    if (!Allocate(source.m_cols, 1))
        return false;
    source.GetRow(row, Elements());
    return true;
}

} // namespace qor
