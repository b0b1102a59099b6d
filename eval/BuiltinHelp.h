// One line of description per built-in function of the evaluator, kept beside the built-in
// table for the reference (tools/qor-reference). Constant data; any thread.
#pragma once

#include <string_view>

namespace qor {

// The description of a built-in function (its name exactly as the built-in table spells it),
// or null when it has none.
const wchar_t* GetBuiltinDescription(std::wstring_view name);

} // namespace qor
