// Small constant tables that pair numbers with names (sample kinds, key names, value types):
// one row type and one lookup in each direction.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "base/text/TextUtils.h"

namespace qor {

struct SNamedValue {
    int value;
    const wchar_t* name;
};

// The name of the first row with the value, or null.
inline const wchar_t* FindNameOfValue(std::span<const SNamedValue> table, int value)
{
    for (const SNamedValue& row : table)
        if (row.value == value)
            return row.name;
    return nullptr;
}

// The value of the first row whose name is name without regard to case, or none.
inline std::optional<int> FindValueOfName(std::span<const SNamedValue> table, std::wstring_view name)
{
    for (const SNamedValue& row : table)
        if (EqualNoCase(name, row.name))
            return row.value;
    return std::nullopt;
}

} // namespace qor
