// The two-operand operators of the expression grammar, as one table per precedence level.
// Within a level the longer tokens come first, so "<=" is found before "<".
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "base/number/qorNumber.h"
#include "eval/core/EvalOperand.h"

namespace qor {

// Levels of the grammar that have operators; kPrimaryLevel has none.
inline constexpr int kOrLevel = 2;
inline constexpr int kPowerLevel = 7;
inline constexpr int kPrimaryLevel = 8;

struct SEvalOperator {
    std::wstring_view token;
    // result = left op right, where result is left itself or an empty value; dot is set when
    // "?" was written before the operator. False when the operation does not compute.
    bool (*apply)(qorNumber& result, const qorNumber& left, const qorNumber& right, bool dot);
    // For operands of which at least one is an array: the element-wise step that gives the
    // same elements as apply, or false when apply has to compute (products, other shapes,
    // failures). Null for an operator without element-wise form.
    bool (*element)(const CEvalOperand& left, const CEvalOperand& right, bool dot, SElementStep& step);
    int failure; // the code when it does not compute
    // left = left op right for two scalars, exactly as apply computes them; false when apply
    // fails for them. Null: two scalars go through apply like any operands.
    bool (*scalar)(double& left, double right, bool dot);
};

// The operators of a level from kOrLevel to kPowerLevel; empty for any other level.
std::span<const SEvalOperator> GetLevelOperators(int level);

// The operator at cursor in text of the tightest level from kPowerLevel down to loosest,
// with its level and whether "?" was written before it, cursor moved past it; null (cursor
// unmoved) when none stands there.
const SEvalOperator* MatchEvalOperator(
    std::wstring_view text, std::size_t& cursor, int loosest, int& level, bool& dot);

// Reads the number literal at start (a digit, or a point before a digit) of a text that ends
// with a null character: its value, and the characters it takes (at least one).
std::size_t ReadEvalNumber(const wchar_t* start, double& value);

} // namespace qor
