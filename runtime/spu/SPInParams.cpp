// The typed parameter getters of an input, with which atoms read their settings.
#include <climits>
#include <cmath>
#include <cstddef>

#include "base/text/TextUtils.h"
#include "runtime/spu/SPIn.h"

namespace qor {

namespace {

const wchar_t* const kNoYes[] = { L"No", L"Yes", nullptr };

// Truncation toward zero that stays defined for values no int can hold.
int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// Truncation toward zero of a number that an int can hold; false for one it cannot (a setting
// such as a buffer length must never become another number than the script gave).
bool IntOf(double value, int& result)
{
    const double whole = std::trunc(value);
    if (!(whole >= static_cast<double>(INT_MIN) && whole <= static_cast<double>(INT_MAX)))
        return false;
    result = static_cast<int>(whole);
    return true;
}

int CountKeywords(const wchar_t* const* keywords)
{
    int count = 0;
    while (keywords[count])
        ++count;
    return count;
}

// A number gives its value, a vector its element count.
bool NumberOf(const CSPData& data, double& value)
{
    switch (data.GetType()) {
    case SPDATA_NUMBER:
        value = data.GetNumber();
        return true;
    case SPDATA_VECTOR:
        value = data.GetLength();
        return true;
    default:
        return false;
    }
}

bool KeywordOf(const CSPData& data, int& index, const wchar_t* const* keywords)
{
    if (!keywords)
        keywords = kNoYes;
    const int count = CountKeywords(keywords);
    switch (data.GetType()) {
    case SPDATA_NUMBER:
        index = TruncateToInt(data.GetNumber());
        return index >= 0 && index < count;
    case SPDATA_STRING:
        index = FindKeywordN(data.GetString(), KeywordList(keywords, static_cast<std::size_t>(count)), 0, 0);
        return index >= 0;
    default:
        return false;
    }
}

} // namespace

int CSPIn::GetDataType()
{
    const CSPData* data = GetData();
    return data ? data->GetType() : SPDATA_EMPTY;
}

bool CSPIn::HasDataType(int type)
{
    const CSPData* data = GetData();
    return data && data->GetType() == type;
}

bool CSPIn::GetNumber(double& value)
{
    const CSPData* data = GetData();
    return data && NumberOf(*data, value);
}

bool CSPIn::GetNumberParam(double& value, double defaultValue)
{
    const CSPData* data = GetData();
    if (!data)
        return false;
    if (data->IsEmpty()) {
        value = defaultValue;
        return true;
    }
    return NumberOf(*data, value);
}

bool CSPIn::GetInt(int& value)
{
    double number = 0;
    return GetNumber(number) && IntOf(number, value);
}

bool CSPIn::GetIntParam(int& value, int defaultValue)
{
    double number = 0;
    return GetNumberParam(number, defaultValue) && IntOf(number, value);
}

bool CSPIn::GetKeyword(int& index, const wchar_t* const* keywords)
{
    const CSPData* data = GetData();
    return data && KeywordOf(*data, index, keywords);
}

bool CSPIn::GetKeywordParam(int& index, const wchar_t* const* keywords, int defaultIndex)
{
    const CSPData* data = GetData();
    if (!data)
        return false;
    if (data->IsEmpty()) {
        index = defaultIndex;
        return true;
    }
    return KeywordOf(*data, index, keywords);
}

bool CSPIn::GetBoolParam(int& value, int defaultValue)
{
    return GetKeywordParam(value, nullptr, defaultValue);
}

} // namespace qor
