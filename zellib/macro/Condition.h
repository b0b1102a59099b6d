// Script conditions of IF and IFNOT statements: groups of operand, compare operator, operand,
// joined by logical operators and evaluated strictly from left to right. The words arrive
// already expanded and split by the interpreter, so evaluation needs nothing from the shell.
// Stateless; any thread.
#pragma once

#include <span>
#include <string_view>

#include "zellib/base/TextUtils.h"

namespace qor {

// Number of compare operators; FindConditionCompareOperator returns an index below it.
inline constexpr int kConditionCompareOperatorCount = 24;

// The index of a compare operator (< <= == != >= > =SI !SI =SR !SR =NI !NI =NR !NR =RSI !RSI
// =RSR !RSR =RNI !RNI =RNR !RNR =FN !FN, in that order), matched as a whole word without
// regard to case; -1 for any other word.
int FindConditionCompareOperator(std::wstring_view word);

// Evaluates a condition of 4n - 1 words (n >= 1 groups). Returns 0 with the truth value in
// result, 2 when the words do not form whole groups, 12 for an unknown compare or logical
// operator, or the code of a regular expression that failed (427-437, 1). Every group is
// evaluated, so a failing regular expression is reported even when the result is already
// decided. consumed (may be null) receives the words read: 3 per group plus 1 per logical
// operator, up to the point of failure.
int EvaluateConditionList(std::span<const tARGV_EX> words, bool& result, int* consumed = nullptr);

// The commonest condition, one group of a difference operator (< <= == != >= >) between two
// plain words, read from the marked text of the words in place: true with the truth value
// EvaluateConditionList gives of the text's words; false for any other text, which is then
// left to it.
bool EvaluatePlainComparison(std::wstring_view marked, bool& result);

} // namespace qor
