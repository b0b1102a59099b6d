// One line of description per atom type, kept beside the atom families for the reference
// (tools/qor-reference). Constant data; any thread.
#pragma once

#include <string_view>

namespace qor {

// The description of an atom type (its type name exactly as its family registers it), or
// null when it has none.
const wchar_t* GetAtomDescription(std::wstring_view type);

} // namespace qor
