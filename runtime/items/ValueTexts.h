// Short texts of a port value (CSPData) for people and scripts: its type name, a one-line
// summary and single elements. Used by the VALUE item's attributes, the tilde form of VALUE
// items and the dialog controls that show values. Pure functions; the caller guards the
// value (its output's lock).
#pragma once

#include <string>
#include <string_view>

namespace qor {

class CSPData;

// "String", "Number", "Vector", "Array", or "*" for an empty value, another type or none.
std::wstring GetValueTypeName(const CSPData* value);
// The text of a text value, "%.20lg" of a number, "%d" of a vector's length, "%d %d" of an
// array's length and column count; "*" otherwise.
std::wstring FormatItemValue(const CSPData* value);
// Appends one element to text. A text value: the characters from the index (0 to length - 1)
// on, as many as the second text says (1 when it is no number), up to the end of the text. A
// vector: the element at the index. An array: the element at row index and column second
// text. Numbers as "%.20lg". An index or column that does not evaluate or lies outside the
// value, and any other value, leave text as it is.
void GetItemElementText(
    const CSPData* value, std::wstring_view index, std::wstring_view second, std::wstring& text);

} // namespace qor
