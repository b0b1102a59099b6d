/*
 * Stores one value as a type code plus either a text or a qorNumber, and converts between the
 * shapes callers ask for and the shapes that are stored. Setters build the new payload in a local
 * first, then Install or SetString clears the old one and sets the new type; failures go through
 * Refuse, which leaves the value empty. Readers test the type before touching the payload, so a
 * numeric type must always come with a number object. Because a one-row array is stored as a
 * single column, the array readers look at the stored column count as well as the type.
 */
#include "runtime/spu/SPData.h"

#include <algorithm>
#include <cwchar>
#include <new>

namespace qor {

namespace {

// A new number built by fill, or null when it cannot be had or comes out empty.
template <class Fill> std::unique_ptr<qorNumber> MakeNumber(Fill fill)
{
    // Running out of memory becomes a null result here, so the setters can answer with type 0
    // instead of throwing.
    try {
        auto number = std::make_unique<qorNumber>();
        if (!fill(*number) || !number->IsValid())
            return nullptr;
        return number;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The type a number's stored shape stands for; 0 for a shape no value may hold.
int TypeOfShape(const qorNumber& number)
{
    const int rows = number.GetRows();
    const int cols = number.GetCols();
    if (rows < 1 || cols < 1)
        return SPDATA_EMPTY;
    // 1 x 1 gives a number, 3 x 1 a vector and 3 x 2 an array, but 1 x 3 gives 0.
    if (rows == 1)
        return cols == 1 ? SPDATA_NUMBER : SPDATA_EMPTY;
    return cols == 1 ? SPDATA_VECTOR : SPDATA_ARRAY;
}

} // namespace

void CSPData::Clear()
{
    // Swapping with a temporary releases the buffer, whereas clear() could keep its capacity.
    std::wstring().swap(m_text);
    m_pNumber.reset();
    m_nType = SPDATA_EMPTY;
}

int CSPData::Refuse()
{
    Clear();
    return SPDATA_EMPTY;
}

int CSPData::Install(std::unique_ptr<qorNumber> number, int type)
{
    // Clear destroys the current number, so the one passed in must already be a separate object.
    // It also drops a text left by an earlier type.
    Clear();
    m_pNumber = std::move(number);
    m_nType = type;
    return type;
}

int CSPData::SetString(const wchar_t* text)
{
    return SetString(text ? std::wstring_view(text, std::wcslen(text)) : std::wstring_view());
}

int CSPData::SetString(std::wstring_view text)
{
    // The limit also keeps every accepted length within the int that m_nLength holds.
    if (text.size() >= kMaxTextLength)
        return Refuse();
    // The copy is finished before Clear because text may point into m_text, which Clear frees.
    std::wstring copy;
    try {
        copy.assign(text);
    } catch (const std::bad_alloc&) {
        return Refuse();
    }
    Clear();
    m_text = std::move(copy);
    m_nLength = static_cast<int>(m_text.size());
    m_nType = SPDATA_STRING;
    return m_nType;
}

int CSPData::SetNumber(double value)
{
    // A number stays a number: atoms set their numeric outputs every step, and the value
    // that results is the same whether the storage is made anew or written in place.
    if (m_nType == SPDATA_NUMBER && m_pNumber && m_pNumber->IsScalar()) {
        // The number object stays the same, so a pointer obtained from GetNumeric remains valid
        // across this update.
        m_pNumber->SetAll(value);
        return SPDATA_NUMBER;
    }
    auto number = MakeNumber([&](qorNumber& n) { return n.SetFilled(value, 1, 1); });
    return number ? Install(std::move(number), SPDATA_NUMBER) : Refuse();
}

int CSPData::SetVector(int n, const double* values)
{
    if (!values || n < 1)
        return Refuse();
    auto number = MakeNumber([&](qorNumber& v) { return v.SetVector(values, n); });
    return number ? Install(std::move(number), SPDATA_VECTOR) : Refuse();
}

int CSPData::SetVectorFilled(int n, double value)
{
    if (n < 1)
        return Refuse();
    auto number = MakeNumber([&](qorNumber& v) { return v.SetFilled(value, n, 1); });
    return number ? Install(std::move(number), SPDATA_VECTOR) : Refuse();
}

int CSPData::SetArrayColumns(int cols, int rows, const double* const* columns)
{
    if (cols < 1 || rows < 1 || !columns)
        return Refuse();
    for (int c = 0; c < cols; ++c)
        if (!columns[c])
            return Refuse();
    auto number = MakeNumber([&](qorNumber& a) {
        if (!a.Allocate(rows, cols))
            return false;
        // A request for 1 x 4 is stored as four rows in one column, so copying column by column
        // would reach for columns 1 to 3, which do not exist.
        if (rows == 1) {
            // Stored as one column: element c comes from the head of column pointer c.
            double* out = a.GetColumnData(0);
            for (int c = 0; c < cols; ++c)
                out[c] = columns[c][0];
        } else {
            for (int c = 0; c < cols; ++c)
                std::copy_n(columns[c], rows, a.GetColumnData(c));
        }
        return true;
    });
    // The type is given outright because the stored shape cannot tell: a 1 x 4 array looks like a
    // vector and a 1 x 1 array like a number.
    return number ? Install(std::move(number), SPDATA_ARRAY) : Refuse();
}

int CSPData::SetArrayFilled(int cols, int rows, double value)
{
    if (cols < 1 || rows < 1)
        return Refuse();
    auto number = MakeNumber([&](qorNumber& a) { return a.SetFilled(value, rows, cols); });
    return number ? Install(std::move(number), SPDATA_ARRAY) : Refuse();
}

int CSPData::SetNumeric(const qorNumber* number)
{
    if (!number)
        return Refuse();
    const int type = TypeOfShape(*number);
    if (type == SPDATA_EMPTY)
        return Refuse();
    // Copied before Install clears anything, since number may be this value's own payload.
    auto copy = MakeNumber([&](qorNumber& n) { return n.Copy(*number); });
    return copy ? Install(std::move(copy), type) : Refuse();
}

int CSPData::SetNumeric(std::unique_ptr<qorNumber>&& number)
{
    const int type = number ? TypeOfShape(*number) : SPDATA_EMPTY;
    if (type == SPDATA_EMPTY)
        return Refuse();
    return Install(std::move(number), type);
}

int CSPData::ExchangeNumeric(std::unique_ptr<qorNumber>& number)
{
    const int type = number ? TypeOfShape(*number) : SPDATA_EMPTY;
    if (type == SPDATA_EMPTY)
        return Refuse();
    // The old number has to be moved out first, or the Clear inside Install would destroy it. The
    // caller's pointer is free to receive it only after Install has taken the new one.
    std::unique_ptr<qorNumber> previous = std::move(m_pNumber);
    Install(std::move(number), type);
    number = std::move(previous);
    return type;
}

std::unique_ptr<qorNumber> CSPData::TakeNumeric()
{
    if (!IsNumericType())
        return nullptr;
    std::unique_ptr<qorNumber> number = std::move(m_pNumber);
    // Resets the type too, so no numeric type is left behind without its number.
    Clear();
    return number;
}

int CSPData::Assign(const CSPData* source)
{
    if (source == this)
        return m_nType;
    if (!source)
        return Refuse();
    switch (source->m_nType) {
    case SPDATA_STRING:
        return SetString(std::wstring_view(source->m_text));
    case SPDATA_NUMBER:
    case SPDATA_VECTOR:
    case SPDATA_ARRAY:
        // SetNumeric derives the type from the stored shape, which would turn a one-element vector
        // into a number and a one-row array into a vector. The source type is put back, but only
        // after success, so a failed copy stays empty.
        if (SetNumeric(source->m_pNumber.get()) != SPDATA_EMPTY)
            m_nType = source->m_nType;
        return m_nType;
    default:
        return Refuse();
    }
}

double CSPData::UpdateNumber(double value)
{
    if (m_nType == SPDATA_NUMBER)
        SetNumber(value);
    return GetNumber();
}

const wchar_t* CSPData::ReplaceString(const wchar_t* text)
{
    if (m_nType == SPDATA_STRING && text)
        SetString(text);
    return GetString();
}

std::unique_ptr<CSPData> CSPData::Clone() const
{
    if (m_nType == SPDATA_EMPTY)
        return nullptr;
    try {
        auto copy = std::make_unique<CSPData>();
        // Assign reports a failed copy as type 0 rather than throwing; the catch below covers the
        // allocation of the new object itself.
        if (copy->Assign(this) == SPDATA_EMPTY)
            return nullptr;
        return copy;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const wchar_t* CSPData::GetString() const
{
    return m_nType == SPDATA_STRING ? m_text.c_str() : nullptr;
}

double CSPData::GetNumber() const
{
    return m_nType == SPDATA_NUMBER ? m_pNumber->GetValue(0, 0) : 0.0;
}

int CSPData::GetLength() const
{
    switch (m_nType) {
    case SPDATA_STRING:
        return m_nLength;
    case SPDATA_VECTOR:
    case SPDATA_ARRAY:
        // These are stored rows: a 1 x 4 array answers 4 here, and 4 again from GetColumnCount.
        return m_pNumber->GetRows();
    default:
        return 0;
    }
}

int CSPData::GetColumnCount() const
{
    switch (m_nType) {
    case SPDATA_STRING:
    case SPDATA_VECTOR:
        return 1;
    case SPDATA_ARRAY:
        return m_pNumber->GetCols() == 1 ? m_pNumber->GetRows() : m_pNumber->GetCols();
    default:
        return 0;
    }
}

double CSPData::GetElement(int row, int col) const
{
    if (m_nType == SPDATA_NUMBER)
        return row == 0 && col == 0 ? m_pNumber->GetValue(0, 0) : 0.0;
    if (m_nType != SPDATA_VECTOR && m_nType != SPDATA_ARRAY)
        return 0.0;
    const qorNumber& n = *m_pNumber;
    if (row >= 0 && row < n.GetRows() && col >= 0 && col < n.GetCols())
        return n.GetValue(row, col);
    // With four elements in one column, (0, 2) fails the test above because column 2 does not
    // exist, and is answered here with element 2, the same one as (2, 0). (1, 2) still gives 0.
    if (n.GetCols() == 1 && row == 0 && col > 0)
        return n.GetValue(col, 0);
    return 0.0;
}

double* CSPData::GetVector(int c) const
{
    if (m_nType == SPDATA_VECTOR)
        return m_pNumber->GetColumnData(0);
    if (m_nType != SPDATA_ARRAY)
        return nullptr;
    // A const unique_ptr still gives a mutable object, so callers can write elements through the
    // returned pointer even on a const value.
    qorNumber& n = *m_pNumber;
    // Here c counts elements, so only the rest of the column follows the address: with four
    // elements and c = 1, three doubles may be read.
    if (n.GetCols() == 1)
        return c >= 0 && c < n.GetRows() ? n.GetColumnData(0) + c : nullptr;
    return c >= 0 && c < n.GetCols() ? n.GetColumnData(c) : nullptr;
}

CSPData::ColumnPointers CSPData::GetMatrix() const
{
    if (m_nType != SPDATA_ARRAY)
        return {};
    // Passes on the stored shape, unlike GetColumnCount: a 1 x 4 array appears as one column of
    // four rows.
    return ColumnPointers(m_pNumber.get(), m_pNumber->GetCols(), m_pNumber->GetRows());
}

} // namespace qor
