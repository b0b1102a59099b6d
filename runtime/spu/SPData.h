// CSPData: the tagged value that flows through the signal network. It is what an output
// port holds, the constant of an unconnected input, and what atoms, VALUE items, graphs and
// dialog controls read and write.
//
// A value is empty (type 0), a text (2), a number (4), a vector (8) or an array (16). Numbers,
// vectors and arrays are held as a qorNumber, whose storage rule turns a one-row request into
// one column: a one-row array and a one-column array are therefore stored alike, and both are
// read as one row (GetColumnCount, GetElement, GetVector).
//
// The value owns its payload; copies are deep. It has no lock: whoever holds it guards it (an
// output with its section or its synchronisation events, an input with its target lock).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/number/qorNumber.h"

namespace qor {

// Type codes of a CSPData.
inline constexpr int SPDATA_EMPTY = 0;
inline constexpr int SPDATA_STRING = 2;
inline constexpr int SPDATA_NUMBER = 4;
inline constexpr int SPDATA_VECTOR = 8;
inline constexpr int SPDATA_ARRAY = 16;

class CSPData {
public:
    // Texts of this many characters or more are refused.
    static constexpr std::size_t kMaxTextLength = std::size_t { 1 } << 30;

    // The columns of an array as column pointers (GetMatrix). Column c starts at
    // operator[](c) and holds GetRows() doubles. Valid until the value changes.
    class ColumnPointers {
    public:
        ColumnPointers() = default;
        explicit operator bool() const { return m_count > 0; }
        int GetCount() const { return m_count; }
        int GetRows() const { return m_rows; }
        double* operator[](int c) const { return m_number->GetColumnData(c); }

    private:
        friend class CSPData;
        ColumnPointers(qorNumber* number, int count, int rows)
            : m_number(number)
            , m_count(count)
            , m_rows(rows)
        {
        }
        qorNumber* m_number = nullptr;
        int m_count = 0;
        int m_rows = 0;
    };

    CSPData() = default;
    ~CSPData() = default;
    // Copies are made with Assign or Clone, so that a failed copy is seen.
    CSPData(const CSPData&) = delete;
    CSPData& operator=(const CSPData&) = delete;
    CSPData(CSPData&&) noexcept = default;
    CSPData& operator=(CSPData&&) noexcept = default;

    // Frees the payload; the type becomes 0. The text length keeps its value.
    void Clear();

    // --- Setters: each returns the resulting type code; a refusal leaves the value empty
    // and returns 0 (also when storage cannot be had). The new payload is built before the
    // old one goes, so a value may be set from its own contents.

    // A null text counts as "".
    int SetString(const wchar_t* text);
    int SetString(std::wstring_view text);
    int SetNumber(double value);
    // n copies from values; refused for a null array or n < 1. One element is a vector too.
    int SetVector(int n, const double* values);
    int SetVectorFilled(int n, double value);
    // Columns first: a rows x cols array whose column c is copied from columns[c]; type 16
    // also for one column. For one row, element c is columns[c][0].
    int SetArrayColumns(int cols, int rows, const double* const* columns);
    int SetArrayFilled(int cols, int rows, double value);
    // The type follows the number's shape: 1 x 1 a number, n x 1 a vector, n x m an array;
    // an empty number (or one row and several columns) is refused. This one stores a copy.
    int SetNumeric(const qorNumber* number);
    // As above, taking the number itself: number is moved from only when the value accepts
    // it; after a refusal the caller still owns it.
    int SetNumeric(std::unique_ptr<qorNumber>&& number);
    // As the one above; on success number holds the numbers the value held before (null
    // when it held none), which nothing else refers to any more.
    int ExchangeNumeric(std::unique_ptr<qorNumber>& number);
    // The numbers of a number, vector or array, the value left empty; null (the value as it
    // was) for any other value.
    std::unique_ptr<qorNumber> TakeNumeric();
    // Clears, then copies source (null gives 0). A numeric source keeps its type, so that a
    // one-element vector stays a vector and a 1 x 1 or one-row array stays an array.
    int Assign(const CSPData* source);
    // For a number only: SetNumber. Returns GetNumber() afterwards.
    double UpdateNumber(double value);
    // For a text and a non-null text only: SetString. Returns GetString() afterwards.
    const wchar_t* ReplaceString(const wchar_t* text);

    // A new copy, or null for an empty value (or when the copy came out empty).
    std::unique_ptr<CSPData> Clone() const;

    // --- Readers
    int GetType() const { return m_nType; }
    bool IsEmpty() const { return m_nType == SPDATA_EMPTY; }
    // The text of a text value, else null.
    const wchar_t* GetString() const;
    // The value of a number, else 0.
    double GetNumber() const;
    // The number object of a number, vector or array; null otherwise. The value keeps it.
    qorNumber* GetNumeric() { return IsNumericType() ? m_pNumber.get() : nullptr; }
    const qorNumber* GetNumeric() const { return IsNumericType() ? m_pNumber.get() : nullptr; }
    // Characters of a text, rows of the stored number of a vector or array, else 0.
    int GetLength() const;
    // 1 for a text or vector; for an array its columns, or its rows when it is stored as one
    // column of several rows (a one-row array); else 0.
    int GetColumnCount() const;
    // One element, 0 outside the value. A value stored as one column also answers (0, c)
    // with its element c: a one-row array, or a vector read as a row.
    double GetElement(int row, int col) const;
    // A vector's elements (c ignored); for an array stored as one column the address of
    // element c, otherwise the first element of column c; null otherwise.
    double* GetVector(int c) const;
    // For an array only: its columns; empty otherwise.
    ColumnPointers GetMatrix() const;

private:
    bool IsNumericType() const
    {
        return m_nType == SPDATA_NUMBER || m_nType == SPDATA_VECTOR || m_nType == SPDATA_ARRAY;
    }
    // Replaces the payload by number (never empty) with the given type.
    int Install(std::unique_ptr<qorNumber> number, int type);
    // Clears and reports a refusal.
    int Refuse();

    int m_nType = SPDATA_EMPTY;
    std::wstring m_text; // type 2
    std::unique_ptr<qorNumber> m_pNumber; // types 4, 8, 16
    int m_nLength = 0; // characters of the last text
};

} // namespace qor
