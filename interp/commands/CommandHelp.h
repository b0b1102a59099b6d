// One line of description per built-in command, kept beside the command table for the
// reference (tools/qor-reference) and for anything else that shows commands to users.
// Constant data; any thread.
#pragma once

#include <string_view>

#include "base/text/ArgumentHelp.h"

namespace qor {

// The description of a command word (exact upper-case word of the command table), or null
// when the word has none.
const wchar_t* GetCommandDescription(std::wstring_view word);
// The usage, arguments, options and result codes of a command word, or null.
const SArgumentHelp* GetCommandArgumentHelp(std::wstring_view word);

} // namespace qor
