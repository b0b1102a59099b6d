// The on/off words that command arguments share.
#pragma once

#include <string_view>

namespace qor {

// Leaves value unchanged for an empty word or one beginning with "*"; a case-insensitive
// prefix of "Off" or "On" (the shorter first, so "O" is On) stores 0 or 1; otherwise a word
// that evaluates to the integer 0 or 1 stores it; any other word leaves value unchanged.
void ParseOnOffValue(std::wstring_view word, int& value);

} // namespace qor
