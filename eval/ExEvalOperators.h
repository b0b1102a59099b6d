// The two-operand operators of the expression grammar, as one table per precedence level.
// Within a level the longer tokens come first, so "<=" is found before "<".
#pragma once

#include <span>
#include <string_view>

#include "zellib/number/qorNumber.h"

namespace qor {

// Levels of the grammar that have operators; kPrimaryLevel has none.
inline constexpr int kOrLevel = 2;
inline constexpr int kPowerLevel = 7;
inline constexpr int kPrimaryLevel = 8;

struct SEvalOperator {
    std::wstring_view token;
    // left = left op right; dot is set when "?" was written before the operator. False
    // when the operation does not compute.
    bool (*apply)(qorNumber& left, const qorNumber& right, bool dot);
    int failure; // the code when it does not compute
};

// The operators of a level from kOrLevel to kPowerLevel; empty for any other level.
std::span<const SEvalOperator> GetLevelOperators(int level);

} // namespace qor
