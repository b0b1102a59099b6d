/*
 * Turns a port value into text by switching on its type. The type name and the summary come back
 * as new strings with "*" as the fallback, while the element function appends to the caller's text
 * and adds nothing when an index is bad. No lock is taken here.
 */
#include "runtime/items/ValueTexts.h"

#include <algorithm>

#include "base/number/SimpleEval.h"
#include "base/text/NamedValues.h"
#include "platform/WideFormat.h"
#include "runtime/spu/SPData.h"

namespace qor {

namespace {

constexpr SNamedValue kTypeNames[] = {
    { SPDATA_STRING, L"String" },
    { SPDATA_NUMBER, L"Number" },
    { SPDATA_VECTOR, L"Vector" },
    { SPDATA_ARRAY, L"Array" },
};

// The word as an integer from 0 to count - 1.
bool ReadIndex(std::wstring_view word, int count, int& index)
{
    // The order matters: index is compared only after the evaluation succeeded. With a count of 0
    // no index passes.
    return EvaluateInteger(word, index) && index >= 0 && index < count;
}

} // namespace

std::wstring GetValueTypeName(const CSPData* value)
{
    const wchar_t* name = value ? FindNameOfValue(kTypeNames, value->GetType()) : nullptr;
    return name ? name : L"*";
}

std::wstring FormatItemValue(const CSPData* value)
{
    switch (value ? value->GetType() : SPDATA_EMPTY) {
    case SPDATA_STRING:
        return value->GetString();
    case SPDATA_NUMBER:
        return FormatW(L"%.20lg", value->GetNumber());
    case SPDATA_VECTOR:
        // Just the size, not the elements: a vector of 5 elements gives "5", an array of 3 rows
        // and 4 columns "3 4".
        return FormatW(L"%d", value->GetLength());
    case SPDATA_ARRAY:
        return FormatW(L"%d %d", value->GetLength(), value->GetColumnCount());
    default:
        return L"*";
    }
}

void GetItemElementText(
    const CSPData* value, std::wstring_view index, std::wstring_view second, std::wstring& text)
{
    if (!value)
        return;
    const int length = value->GetLength();
    int row = 0;
    switch (value->GetType()) {
    case SPDATA_STRING: {
        if (!ReadIndex(index, length, row))
            return;
        int count = 1;
        // Set again because a failed evaluation need not leave count as it was.
        if (!EvaluateInteger(second, count))
            count = 1;
        const std::wstring_view chars(value->GetString(), static_cast<std::size_t>(length));
        // For "hello", index 1 and second 3 append "ell"; second 99 appends "ello", as substr
        // stops at the end. A negative count becomes 0, since cast to size_t it would mean the
        // whole rest.
        text += chars.substr(static_cast<std::size_t>(row), static_cast<std::size_t>(std::max(count, 0)));
        return;
    }
    case SPDATA_VECTOR:
        if (ReadIndex(index, length, row))
            text += FormatW(L"%.20lg", value->GetElement(row, 0));
        return;
    case SPDATA_ARRAY: {
        int col = 0;
        if (ReadIndex(index, length, row) && ReadIndex(second, value->GetColumnCount(), col))
            text += FormatW(L"%.20lg", value->GetElement(row, col));
        return;
    }
    default:
        return;
    }
}

} // namespace qor
