// Writing a VALUE item: a new value from command words (SetValue) and the assignments of
// numbers, texts, tables and port data to the whole value or to a part of it.
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/number/qorNumber.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/ShellValue.h"

namespace qor {

namespace {

// The evaluator's code when it recorded one, else the caller's.
int CodeOr(int evaluatorCode, int fallback)
{
    return evaluatorCode != 0 ? evaluatorCode : fallback;
}

// An integer above 0 from word, else the evaluator's code or fallback.
int ReadCount(const std::wstring& word, int& count, int fallback)
{
    int code = 0;
    if (!EvaluateInteger(word, count, &code))
        return CodeOr(code, fallback);
    // Zero and negative counts are refused with fallback even though they evaluate: "3" gives 0,
    // "0" and "-2" give fallback.
    return count > 0 ? 0 : fallback;
}

int ReadFill(const std::wstring& word, double& fill, int fallback)
{
    int code = 0;
    return EvaluateDouble(word, fill, &code) ? 0 : CodeOr(code, fallback);
}

// An index word: absent or "*" addresses everything (false); otherwise it is read as an
// integer (true, with ok telling whether it was one).
bool ReadIndex(std::span<const std::wstring> index, std::size_t k, int& value, bool& ok)
{
    // ok stays untouched on this path, so callers look at it only after a true return. The words
    // "*" and "2" thus select column 2 in every row.
    if (k >= index.size() || index[k] == L"*")
        return false;
    ok = EvaluateInteger(index[k], value);
    return true;
}

// The elements of a numeric value as rows and columns the way the value reads them: a
// number 1 x 1, a vector n x 1, an array rows x columns; an array stored as one column holds
// one row.
class CElementView {
public:
    // data must already hold a number, vector or array, because GetNumeric is dereferenced
    // unchecked. The view refers into data and must not be used after its content is replaced.
    explicit CElementView(CSPData& data)
        : m_number(*data.GetNumeric())
        , m_oneRow(data.GetType() == SPDATA_ARRAY && m_number.GetCols() == 1)
    {
    }
    int Rows() const { return m_oneRow ? 1 : m_number.GetRows(); }
    int Cols() const { return m_oneRow ? m_number.GetRows() : m_number.GetCols(); }
    // Gives a reference into the value itself, so writing through it changes the value. Callers
    // check the range first. In an array stored as 3 x 1, which reads as one row of three, At(0,
    // 2) reaches stored element (2, 0).
    double& At(int row, int col)
    {
        return *(m_oneRow ? m_number.GetElementPtr(col, 0) : m_number.GetElementPtr(row, col));
    }

private:
    qorNumber& m_number;
    bool m_oneRow;
};

bool IsNumericType(int type)
{
    return type == SPDATA_NUMBER || type == SPDATA_VECTOR || type == SPDATA_ARRAY;
}

} // namespace

// Builds the new value in a local CSPData and copies it to the output last, so a bad word returns
// its code while the old value is still intact.
int CShellValue::SetValue(std::span<const tARGV_EX> words, int type)
{
    if (words.empty())
        return kTooFewArguments;
    // Refused while the output counts consumers, before any word is evaluated.
    if (m_output.CountConsumers(false) != 0)
        return kNotExecuted;

    CSPData data;
    int built = SPDATA_EMPTY;
    switch (type) {
    case VALUE_SET_STRING:
        built = data.SetString(std::wstring_view(words[0].text));
        break;
    case VALUE_SET_NUMBER: {
        double number = 0;
        int code = 0;
        if (!EvaluateDouble(words[0].text, number, &code))
            return CodeOr(code, kBadArgument1);
        built = data.SetNumber(number);
        break;
    }
    case VALUE_SET_VECTOR: {
        int length = 0;
        double fill = 0;
        if (int code = ReadCount(words[0].text, length, kBadArgument1))
            return code;
        // The fill word is optional; without it the elements are 0.
        if (words.size() >= 2) {
            if (int code = ReadFill(words[1].text, fill, kBadArgument2))
                return code;
        }
        built = data.SetVectorFilled(length, fill);
        break;
    }
    case VALUE_SET_ARRAY: {
        if (words.size() < 2)
            return kTooFewArguments;
        int rows = 0;
        int cols = 0;
        double fill = 0;
        if (int code = ReadCount(words[0].text, rows, kBadArgument1))
            return code;
        if (int code = ReadCount(words[1].text, cols, kBadArgument2))
            return code;
        if (words.size() >= 3) {
            if (int code = ReadFill(words[2].text, fill, kBadArgument3))
                return code;
        }
        // The words give rows before columns, but SetArrayFilled takes columns first.
        built = data.SetArrayFilled(cols, rows, fill);
        break;
    }
    default:
        break;
    }
    // An unknown type ends here too, since built then keeps its initial SPDATA_EMPTY.
    if (built == SPDATA_EMPTY)
        return kNotExecuted;

    CSPData* out = m_output.WaitForConsumers();
    // Assign reports the type it stored; anything other than the built type counts as a failed
    // copy.
    const bool copied = out && out->Assign(&data) == built;
    m_output.Release();
    return copied ? 0 : kNotExecuted;
}

// ---------------------------------------------------------------------------------------
// Assignments

int CShellValue::AssignNumericLocked(
    CSPData& data, std::span<const std::wstring> index, const qorNumber& number)
{
    // An empty number can replace nothing; the value keeps what it holds.
    if (!number.IsValid())
        return kInvalidArgument;
    const int type = data.GetType();
    // A text value takes no numbers, with or without an index.
    if (type == SPDATA_STRING)
        return kInvalidArgument;
    // An empty value has no elements to address, so it takes the whole number and the index words
    // are ignored.
    if (type == SPDATA_EMPTY)
        return data.SetNumeric(&number) != SPDATA_EMPTY ? 0 : kInvalidArgument;
    // A single number is likewise replaced without looking at the index. A number with more rows
    // goes on to the index rules below.
    if (type == SPDATA_NUMBER && number.GetRows() == 1)
        return data.SetNumber(number.GetValue(0, 0)) != SPDATA_EMPTY ? 0 : kInvalidArgument;

    int row = 0;
    int col = 0;
    bool rowOk = false;
    bool colOk = false;
    const bool rowGiven = ReadIndex(index, 0, row, rowOk);
    const bool colGiven = ReadIndex(index, 1, col, colOk);
    // Without a row or column the whole value is replaced and takes over the shape of number.
    if (!rowGiven && !colGiven)
        return data.SetNumeric(&number) != SPDATA_EMPTY ? 0 : kInvalidArgument;

    CElementView view(data);
    const int rows = view.Rows();
    const int cols = view.Cols();
    if (rowGiven && !colGiven) {
        // The source is read down its first column and must have exactly one row per target
        // column. For a 2 x 3 array, index "1" needs three rows; for a vector, which has one
        // column, index "4" needs one and sets that single element.
        if (!rowOk || row < 0 || row >= rows || number.GetRows() != cols)
            return kBadArgument1;
        for (int c = 0; c < cols; ++c)
            view.At(row, c) = number.GetValue(c, 0);
        return 0;
    }
    if (!rowGiven) {
        // Unlike a row, a column accepts a longer source and ignores the surplus: in a 2 x 3
        // array, "*" and "1" take the first two of three rows.
        if (!colOk || col < 0 || col >= cols || number.GetRows() < rows)
            return kBadArgument2;
        for (int r = 0; r < rows; ++r)
            view.At(r, col) = number.GetValue(r, 0);
        return 0;
    }
    // With both indexes given one element is set, so the source must be a scalar.
    if (!rowOk || !colOk || row < 0 || row >= rows || col < 0 || col >= cols || !number.IsScalar())
        return kInvalidArgument;
    view.At(row, col) = number.GetValue(0, 0);
    return 0;
}

int CShellValue::AssignNumeric(std::span<const std::wstring> index, const qorNumber& number, bool notify)
{
    CSPData* data = LockData(false);
    if (!data)
        return kNotExecuted;
    // AssignNumericLocked relies on the lock taken here and has no unlocking of its own, so each
    // of its returns comes back through the unlock below.
    const int code = AssignNumericLocked(*data, index, number);
    // True is passed only when the caller asked for it and the assignment succeeded; a refused one
    // never requests notification.
    UnlockData(notify && code == 0);
    return code;
}

int CShellValue::AssignStringLocked(CSPData& data, std::span<const std::wstring> index, const wchar_t* text)
{
    // Any value that is not text, an empty one included, takes the text as a number, so text that
    // does not parse is refused.
    if (data.GetType() != SPDATA_STRING) {
        qorNumber number;
        if (!number.Parse(text))
            return kInvalidArgument;
        return AssignNumericLocked(data, index, number);
    }
    // Without an index the whole text is replaced and may change its length.
    if (index.empty())
        return data.ReplaceString(text) ? 0 : kNotExecuted;
    int position = 0;
    int code = 0;
    // Only the first index word counts, and "*" has no special meaning here, as this path does not
    // go through ReadIndex.
    if (!EvaluateInteger(index[0], position, &code))
        return CodeOr(code, kBadArgument1);
    std::wstring current(data.GetString());
    // An empty text has no valid position, so every index is refused for it.
    if (position < 0 || position >= static_cast<int>(current.size()))
        return kBadArgument1;
    // The value never grows: characters past its end are dropped.
    for (std::size_t i = static_cast<std::size_t>(position), k = 0; i < current.size() && text[k] != 0;
         ++i, ++k)
        current[i] = text[k];
    // The edit is made on a copy and stored back whole: "XYZ" at position 4 of "abcdef" gives
    // "abcdXY".
    return data.SetString(std::wstring_view(current)) == SPDATA_STRING ? 0 : kNotExecuted;
}

int CShellValue::AssignString(std::span<const std::wstring> index, const wchar_t* text, bool notify)
{
    CSPData* data = LockData(false);
    if (!data)
        return kNotExecuted;
    // A null text changes nothing and counts as success, but only once the lock was obtained;
    // without data the result is still kNotExecuted.
    if (!text) {
        UnlockData(false);
        return 0;
    }
    const int code = AssignStringLocked(*data, index, text);
    UnlockData(notify && code == 0);
    return code;
}

int CShellValue::AssignFromTable(std::span<const std::wstring> index, CShellTable& table, bool notify)
{
    qorNumber number;
    {
        // The table is held only while its numbers are copied out. The block ends before
        // AssignNumeric locks the value, so this method never holds both locks together.
        CShellTableLock hold(table);
        CShellTableNumbers cells(table);
        if (!number.FromTable(cells, -1, -1))
            return kInvalidArgument;
    }
    return AssignNumeric(index, number, notify);
}

int CShellValue::AssignFromData(std::span<const std::wstring> index, const CSPData* source, bool notify)
{
    if (!source)
        return kInvalidArgument;
    if (source->GetType() == SPDATA_STRING) {
        // A copy: the source may be this value's own data, which the assignment rewrites.
        const std::wstring text(source->GetString());
        CSPData* data = LockData(false);
        if (!data)
            return kNotExecuted;
        // An empty value is made a text first; otherwise AssignString would try to read the text
        // as a number.
        if (data->IsEmpty())
            data->SetString(std::wstring_view(text));
        const bool isText = data->GetType() == SPDATA_STRING;
        // Given back before AssignString, which takes the lock itself.
        UnlockData(false);
        // A numeric value refuses text from this source, although AssignString alone would parse
        // it as a number.
        if (!isText)
            return kInvalidArgument;
        return AssignString(index, text.c_str(), notify);
    }
    if (IsNumericType(source->GetType())) {
        // A local number for the same reason as the text above: source may belong to the value
        // about to be rewritten.
        const qorNumber number(*source->GetNumeric());
        return AssignNumeric(index, number, notify);
    }
    return kInvalidArgument;
}

} // namespace qor
