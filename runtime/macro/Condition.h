// Script conditions of IF and IFNOT statements: groups of operand, compare operator, operand,
// joined by logical operators and evaluated strictly from left to right. The words arrive
// already expanded and split by the interpreter, so evaluation needs nothing from the shell.
// Stateless; any thread.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/text/TextUtils.h"
#include "runtime/macro/MacroStatement.h"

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

// One operand of a prepared condition: a variable of the statement (its operand index) or a
// literal word. A literal that reads no changing state has its numbers read once.
struct SConditionSide {
    int operand = -1; // index of the variable operand; -1: the literal
    std::wstring literal;
    bool known = false; // the numbers below are read
    bool isShort = false; // IsShortInteger
    double shortValue = 0;
    bool isNumber = false; // EvaluateDouble
    double number = 0;
};

// The commonest condition of IF and loop statements as the compiler finds it in the operands
// of the statement: one group of a difference operator between two words, each a whole
// variable or a literal word, with blanks between them and no marker of any kind. The
// interpreter then reads the variables alone, and whatever their texts, it gets the truth
// value the expanded text of the statement would give, or is told to expand the statement.
struct SConditionForm {
    int compare = 0; // index of the difference operator
    SConditionSide left;
    SConditionSide right;
};

// The form of a condition statement's operands (unmarked, of literal texts and variables
// only), or null when they are of no such layout.
std::shared_ptr<const SConditionForm> PrepareCondition(const SMacroOperandList& operands);

// The truth value of a prepared condition whose variable sides expanded to left and right
// (ignored for a literal side): true with the value, or false (nothing a script could see
// done) when a variable's text is not one plain word, so that the statement's expanded text
// must be evaluated instead.
bool EvaluatePreparedCondition(
    const SConditionForm& form, std::wstring_view left, std::wstring_view right, bool& result);

// The truth value of a prepared condition whose two sides are whole numbers (IsShortInteger
// of their texts): what EvaluatePreparedCondition gives for the texts.
bool ComparePreparedShortIntegers(const SConditionForm& form, double left, double right);

} // namespace qor
