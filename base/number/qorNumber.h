// qorNumber: the numeric value of the script language, the evaluator and the atoms.
//
// A value is empty (0 x 0, invalid), a scalar (1 x 1, held in place without heap storage),
// a column vector (n x 1) or a matrix (n x m), with double elements in column-major order.
// A 1 x n request is stored as n x 1, so a stored value never has one row and several
// columns. All elements of a value with heap storage are one contiguous run: column j
// starts at GetColumnData(0) + j * rows, and the running index k used by whole-value loops
// is the offset from GetColumnData(0).
//
// Operations report "does not compute" by returning false; callers turn that into their
// own codes. A value has no lock: it belongs to one thread at a time (a shell's evaluator,
// an atom's SPU thread, or a port under that port's lock).
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/DoubleArray.h"

namespace qor {

// The wide text that qorNumber::At throws for an invalid value or an index out of range.
class qorNumberAccessError : public std::exception {
public:
    explicit qorNumberAccessError(std::wstring_view text);
    const std::wstring& Text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_narrow.c_str(); }

private:
    std::wstring m_text;
    std::string m_narrow;
};

class qorNumber {
public:
    // Limits above which one storage array counts as a memory failure.
    static constexpr int kMaxRows = (1 << 29) - 1;
    static constexpr int kMaxCols = (1 << 30) - 1;

    qorNumber() noexcept = default;
    // Empty, then Allocate(rows, cols); the contents are not initialised.
    explicit qorNumber(int rows, int cols);
    // Deep copy; the mark is cleared, as by every constructor.
    qorNumber(const qorNumber& other);
    qorNumber(qorNumber&& other) noexcept;
    // Copy and TakeOver semantics: the mark of this value stays as it is.
    qorNumber& operator=(const qorNumber& other);
    qorNumber& operator=(qorNumber&& other) noexcept;
    ~qorNumber() = default;

    // ---- storage ----
    // Sizes the value; 1 x n becomes n x 1, a count below 1 leaves it empty. An array of the
    // same element count is kept (its pages stay mapped), any other storage freed first.
    // Contents are not initialised. A memory failure (also an array of 2^29 or more
    // doubles or 2^30 or more columns) leaves the value empty and returns false.
    bool Allocate(int rows, int cols);
    void Free() noexcept;
    // Every element becomes x; true when the value is valid.
    bool SetAll(double x) noexcept;
    bool SetFilled(double x, int rows, int cols);
    // n values as an n x 1 vector (n = 1 a scalar); n < 1 leaves the value empty.
    bool SetVector(const double* values, int n);
    // As above, adopting the array: it is freed here in every case, and taken over as the
    // storage itself when it becomes a vector.
    bool SetVector(std::unique_ptr<double[]> values, int n);
    // Frees, then a deep copy of other's shape and elements (an invalid other leaves this
    // empty). The mark is not copied.
    bool Copy(const qorNumber& other);
    // Frees, then moves the storage and shape of the heap object other into this value
    // and deletes it.
    bool TakeOver(std::unique_ptr<qorNumber> other);

    bool IsValid() const noexcept { return m_rows > 0 && m_cols > 0; }
    bool IsScalar() const noexcept { return m_rows == 1 && m_cols == 1; }
    bool IsColumnVector() const noexcept { return m_rows > 1 && m_cols == 1; }
    int GetRows() const noexcept { return m_rows; }
    int GetCols() const noexcept { return m_cols; }
    // rows x cols, 0 for an empty value.
    std::size_t GetElementCount() const noexcept
    {
        return IsValid() ? static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_cols) : 0;
    }

    // The write-back mark of an evaluator argument.
    bool IsMarked() const noexcept { return m_mark; }
    void SetMark(bool mark) noexcept { m_mark = mark; }

    // ---- element access ----
    // Unchecked.
    double* GetElementPtr(int row, int col) noexcept { return Elements() + Offset(row, col); }
    const double* GetElementPtr(int row, int col) const noexcept { return Elements() + Offset(row, col); }
    // Checked; throws qorNumberAccessError.
    double& At(int row, int col);
    const double& At(int row, int col) const;
    // The element, or 0 when the value is invalid or the index out of range.
    double GetValue(int row, int col) const noexcept;
    // First double of column col (the in-place value of a scalar); unchecked.
    double* GetColumnData(int col) noexcept { return Elements() + ColumnOffset(col); }
    const double* GetColumnData(int col) const noexcept { return Elements() + ColumnOffset(col); }
    // Copy column col (rows doubles) or row row (cols doubles) into out when the value is
    // valid, the index in range and out given; return out.
    double* GetColumn(int col, double* out) const noexcept;
    double* GetRow(int row, double* out) const noexcept;
    // The element at running index k, and k + 1 into k; null past the last element.
    double* NextElement(int& k) noexcept;

    // ---- conversions ----
    // Numbers separated by ";" (empty pieces skipped), each a simple numeric expression.
    // Every piece must evaluate; the result is a column vector in order (one piece a
    // scalar). Otherwise the value is left empty and false returned.
    bool Parse(std::wstring_view text);
    // The numeric cells of a table (entries are rows, fields columns): both indexes < 0
    // the whole table, row < 0 one field, col < 0 one entry, both given one cell.
    // Table needs GetNumEntries(), GetNumFields(bool visibleOnly) and
    // GetAddressedNumber(index, field, double&) -> bool, index counting the addressable
    // entries (the tagged ones of a ranged table: CShellTableNumbers; a raw table, whose
    // GetNumber takes stored entries, does not fit); a cell that is not numeric reads as 0.
    template <class Table> bool FromTable(Table& table, int row, int col);
    // The numbers of a tagged port value with the same selection rules, applied to the
    // value's own rows and columns. TaggedValue needs GetNumeric() -> const qorNumber*
    // (null for a value that holds no numbers).
    template <class TaggedValue> bool FromTaggedValue(const TaggedValue& data, int row, int col);
    // The same selection from another value: whole copy, column col, row row as a column
    // vector, or one element.
    bool Select(const qorNumber& source, int row, int col);
    // Samples of a wave item's signal stream into length x channels (channel 0) or
    // length x 1 (channel 1..c). begin may be negative; length 0 reads to the end. The
    // value's array is filled in place when it has that size; a failure leaves it empty.
    template <class Wave> bool ReadSignal(Wave& wave, int channel, int begin, int length);
    // Writes the columns into the wave item's signal stream from frame begin; error gets
    // 0 or a code (63, 163 to 167).
    template <class Wave> bool WriteSignal(Wave& wave, int& error, int channel, int begin);

    // ---- arithmetic, in place ("this" is the left operand) ----
    bool Add(const qorNumber& other);
    bool Subtract(const qorNumber& other);
    bool Multiply(const qorNumber& other);
    bool Divide(const qorNumber& other);
    bool Modulo(const qorNumber& other);
    bool Negate() noexcept;
    bool Power(double x);
    bool PowerBy(const qorNumber& other);
    bool Invert();
    bool LogBase(double x) noexcept;
    bool Transpose();
    bool Magnitude();
    // Determinant of a square matrix (n >= 2); mode 0 plain, 1 the product of the non-zero
    // pivots. 0 when it cannot be formed.
    double GetDeterminant(int mode) const;
    // Replaces a square matrix by its determinant (second mode); on failure the value is
    // freed and false returned.
    bool ToDeterminant();

    // ---- whole-value algorithms ----
    // Statistic modes over all elements, column-major.
    enum EStatistic { kMinimum, kMaximum, kSum, kMean, kVariance, kDeviation, kMinimumIndex, kMaximumIndex };
    // result = the statistic (mode 0..7) as a scalar; false for an invalid value or mode.
    bool Statistic(qorNumber& result, int mode) const;
    // Two column vectors of equal length n > 1: mode 0 their covariance, 1 Pearson's
    // coefficient (false when a variance is not positive), as a scalar in result.
    bool Correlation(const qorNumber& other, int mode, qorNumber& result) const;
    // In place: 1 subtract the overall mean, 2 each column's mean, 3 centre and scale each
    // column to unit length (false for a column of length 0), 4 double centring.
    bool RemoveMean(int mode);
    // result = A^T A (cols x cols).
    bool TransposeTimesSelf(qorNumber& result) const;
    // A = U diag(W) V^T with U rows x cols, W cols x 1 (descending), V cols x cols; needs
    // rows >= cols. false (U, W, V untouched) when the iteration does not converge.
    bool SingularValueDecomposition(qorNumber& U, qorNumber& W, qorNumber& V) const;

    // ---- comparisons: the result replaces this value as the scalar 1 or 0 ----
    bool IsEqual(const qorNumber& other);
    bool IsNotEqual(const qorNumber& other);
    bool IsGreater(const qorNumber& other);
    bool IsGreaterOrEqual(const qorNumber& other);
    bool IsLess(const qorNumber& other);
    bool IsLessOrEqual(const qorNumber& other);

    // ---- truth and logic ----
    bool IsAnyNonZero() const noexcept;
    bool IsAllZero() const noexcept;
    bool LogicalAnd(const qorNumber& other);
    bool LogicalOr(const qorNumber& other);
    bool LogicalNot();

    // ---- the same operations from a left operand that stays as it is ----
    // this = left op right, by the rules of the one-operand forms above, without copying
    // left first. left may be this value itself (then it is the in-place form); right may
    // be this value only when left is too. After a failure this value holds no result.
    bool Multiply(const qorNumber& left, const qorNumber& right);
    bool PowerBy(const qorNumber& base, const qorNumber& exponent);
    bool Magnitude(const qorNumber& value);
    bool IsEqual(const qorNumber& left, const qorNumber& right);
    bool IsNotEqual(const qorNumber& left, const qorNumber& right);
    bool IsGreater(const qorNumber& left, const qorNumber& right);
    bool IsGreaterOrEqual(const qorNumber& left, const qorNumber& right);
    bool IsLess(const qorNumber& left, const qorNumber& right);
    bool IsLessOrEqual(const qorNumber& left, const qorNumber& right);
    bool LogicalAnd(const qorNumber& left, const qorNumber& right);
    bool LogicalOr(const qorNumber& left, const qorNumber& right);
    bool LogicalNot(const qorNumber& value);

private:
    double* Elements() noexcept { return m_rows > 1 ? m_heap.get() : &m_scalar; }
    const double* Elements() const noexcept { return m_rows > 1 ? m_heap.get() : &m_scalar; }
    std::ptrdiff_t ColumnOffset(int col) const noexcept
    {
        return m_cols > 1 ? static_cast<std::ptrdiff_t>(col) * m_rows : 0;
    }
    std::ptrdiff_t Offset(int row, int col) const noexcept
    {
        return m_rows > 1 ? ColumnOffset(col) + row : 0;
    }
    // Turns this value into the scalar v.
    void SetScalar(double v) noexcept;
    // Replaces the storage by a buffer of rows x cols (rows > 1) elements; cols = 1 for a
    // vector. The shape must already follow the storage rules.
    void Adopt(DoubleArray heap, int rows, int cols) noexcept;
    // Add and Subtract share one shape rule.
    template <class Op> bool Combine(const qorNumber& other, Op op);
    // this = source with every element e replaced by rule(e), in place when source is this
    // value, else into new storage.
    template <class Rule> void MapFrom(const qorNumber& source, Rule rule);
    // Ordered comparisons: 0 at the first pair for which stops(element, partner) holds.
    template <class Stop> bool CompareOrdered(const qorNumber& left, const qorNumber& right, Stop stops);
    // this = left * right for a matrix left with right's rows equal to left's cols.
    void MatrixProduct(const qorNumber& left, const qorNumber& right);
    // The inverse of a square matrix of order >= 2; an empty value when it is singular.
    qorNumber Inverse() const;
    bool IsSquareMatrix() const noexcept { return m_rows > 1 && m_rows == m_cols; }

    double m_scalar = 0; // the data word of a scalar
    DoubleArray m_heap; // elements of a vector or matrix, column-major
    int m_rows = 0;
    int m_cols = 0;
    bool m_mark = false; // write-back mark of an evaluator argument
};

} // namespace qor

#include "base/number/qorNumberSources.h"
