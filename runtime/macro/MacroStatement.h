// The compiled statement format of MACRO and CLASS sections: statements of six kinds whose
// texts are pre-split into literal text, variable references and inline sub-commands. The
// compiler builds them once; the interpreter runs deep copies of them. A statement and its
// operands are plain values owned by whoever holds them (the code item, a macro frame).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/number/SimpleEval.h"

namespace qor {

struct tCOMMAND_EX; // descriptor of a built-in command (the command table)
struct SConditionForm; // a condition's operand layout (Condition.h)

// Statement kinds, bits 0-3 of SMacroStatement::kind.
inline constexpr int MST_COMMAND = 0; // run the command, assign its result to the target
inline constexpr int MST_GOTO = 1; // continue at target
inline constexpr int MST_IF_GOTO = 2; // continue at target when the condition is true
inline constexpr int MST_IFNOT_GOTO = 3; // continue at target when the condition is false
inline constexpr int MST_GOTO_LABEL = 4; // continue at the label named by the expanded text
inline constexpr int MST_EXIT = 5; // leave the macro, returning the expanded text
inline constexpr int MST_KIND_MASK = 0x0f;

// Flag bits of SMacroStatement::kind.
inline constexpr int MSF_ASSIGN_MARKED = 0x10; // a target text holds a tilde or "[" marker
inline constexpr int MSF_COMMAND_MARKED = 0x20; // a command text holds a tilde or "[" marker
inline constexpr int MSF_BUILTIN = 0x40; // SMacroStatement::builtin names the command
// "target := ARG /V /- names": one literal target and plain names only (MarkArgumentBinding).
inline constexpr int MSF_ARGUMENT_BINDING = 0x80;

// Operand types.
inline constexpr int MOP_TEXT = 1; // literal marked text
inline constexpr int MOP_VARIABLE = 2; // variable name
inline constexpr int MOP_INLINE = 3; // inline sub-command, compiled into a nested statement
// Reserved bit of the type value: short texts live in std::wstring's own buffer, so no
// operand carries it.
inline constexpr int MOP_SHORT = 0x10;

struct SMacroStatement;

struct SMacroOperand {
    int type = MOP_TEXT;
    std::wstring text; // MOP_TEXT, MOP_VARIABLE
    std::unique_ptr<SMacroStatement> statement; // MOP_INLINE: a statement of kind MST_COMMAND

    // Fills the operand: types 1 and 2 take the text, type 3 compiles it into a nested
    // statement. On failure appends the reason to error and returns false.
    static bool Set(SMacroOperand& operand, int type, std::wstring_view text, std::wstring& error);

    SMacroOperand Copy() const;
    static std::vector<SMacroOperand> CopyList(const std::vector<SMacroOperand>& list);
};

using SMacroOperandList = std::vector<SMacroOperand>;

// Layouts of command statements that the interpreter runs by a direct path (PlanStatement).
enum class StatementPlan {
    // A built-in with a quick value form (INT) whose command text is [blanks] variable
    // [whole numbers and operators]: the variable's number and the steps give the result.
    quickValue,
    // target := one inline sub-command of the quickValue layout, and nothing else.
    inlineQuickValue,
    // EXIT count QUICK variable [whole numbers, variables and operators]: a literal count,
    // then the quickValue layout whose later operands may also be variables.
    exitQuickValue,
    // target := EVAL (or EVALCHECK) of texts and variables only: the expression's joined
    // text with a placeholder for each variable, whose number is read in its place.
    evalValue,
    // [target :=] NAME words: a command word that no built-in, interpreter keyword or SET
    // takes, then plain literal words and variables that stand as words of their own.
    macroCall,
};

// A word of a macroCall plan: a literal word, or the variable operand whose text is the word.
struct SCallWord {
    static constexpr std::size_t kLiteral = static_cast<std::size_t>(-1);
    std::size_t variable = kLiteral; // index in the command list
    std::wstring text; // the literal word
};

// What the compiler found of a statement's layout, for the direct path of the interpreter.
// Made from the statement's own texts alone, so one code may be run by any shell.
struct SStatementPlan {
    StatementPlan kind = StatementPlan::quickValue;
    // quickValue: the index of the variable operand in the command list, and the steps of
    // the text after it.
    std::size_t variable = 0;
    SShortTail steps;
    // The target is one literal text that its expansion leaves as it is.
    bool plainTarget = false;
    // exitQuickValue: the count word, the command word and its command, and for each step
    // the index of the variable operand that gives its number (kNoStepVariable: its number
    // is in steps).
    static constexpr std::size_t kNoStepVariable = static_cast<std::size_t>(-1);
    std::wstring count;
    std::wstring word;
    const tCOMMAND_EX* command = nullptr;
    std::array<std::size_t, SShortTail::kMaxSteps> stepVariables {};
    // evalValue: the text EVAL is handed, each variable a kEvalPlaceholder where no
    // neighbouring character joins its number to a longer word of the expression, and the
    // index of each variable operand in order.
    std::wstring expression;
    std::vector<std::size_t> variables;
    // For each variable, the index in variables of the first one of the same name (its own
    // index for the first): a name's text is read once.
    std::vector<std::size_t> firstOfName;
    // macroCall: the words, the command word first.
    std::vector<SCallWord> callWords;
};

// The placeholder of an evalValue plan's expression (a marker character, so that no literal
// text holds it).
inline constexpr wchar_t kEvalPlaceholder = L'\x01';

struct SMacroStatement {
    int kind = MST_COMMAND; // kind and flag bits
    int line = 0; // 0-based source line
    // Kinds 1-3: the statement number to jump to (a jump label while compiling).
    int target = 0;
    // Kind 0 with MSF_BUILTIN: the built-in command, whose word was cut off the command text.
    const tCOMMAND_EX* builtin = nullptr;
    SMacroOperandList assign; // assignment target (text before ":="); empty when none
    SMacroOperandList command; // command text, condition, label name or return values
    // The layout for the interpreter's direct path, or null (PlanStatement).
    std::unique_ptr<SStatementPlan> plan;
    // Kinds 2-3: the layout of a condition the interpreter may read without expanding the
    // text (PrepareCondition); null for any other. Shared by the copies, never changed.
    std::shared_ptr<const SConditionForm> condition;

    int Kind() const { return kind & MST_KIND_MASK; }
    bool HasFlag(int flag) const { return (kind & flag) != 0; }

    // A deep copy (nested inline statements included).
    SMacroStatement Copy() const;
    // Drops the operands and resets the statement to an empty command.
    void Clear();
};

// Parses marked text into the statement's target and command lists (replacing what they
// held), normalises both lists, sets the marked flags and, for a statement of kind
// MST_COMMAND, resolves a built-in command word. On failure appends the reason to error
// (which the caller has started with its "line %d: " prefix) and returns false.
bool ParseStatementText(SMacroStatement& statement, std::wstring_view marked, std::wstring& error);

// Trims blanks and tabs at the start of the first and the end of the last text operand and
// drops empty text operands. Returns true when a text operand holds a tilde or "[" marker.
bool NormalizeOperandList(SMacroOperandList& list);

// Cuts a built-in command word off the first command operand (see ParseStatementText).
void ResolveBuiltinCommand(SMacroStatement& statement);

// Sets (or drops) the statement's plan from its kind, flags and operands; inline statements
// are planned when they are parsed, before the statement that holds them. With the plans off
// (PlansOn) no statement has a plan, nor a prepared condition.
void PlanStatement(SMacroStatement& statement);

// The macroCall layout of a command statement (the plan's callWords and kind), or false.
bool PlanMacroCall(const SMacroStatement& statement, SStatementPlan& plan);

// Flags MSF_ARGUMENT_BINDING on a statement that assigns the arguments of its frame to plain
// variable names, as the compiler makes one of a header's names: "target := ARG /V /- names",
// the target one literal text and the names at least one word, none holding a marker, a
// blank or a control character. The interpreter may then bind the arguments without
// expanding, splitting and parsing the statement (ArgumentBindingNames). Not with the plans
// off (PlansOn).
void MarkArgumentBinding(SMacroStatement& statement);
// The names of a statement flagged MSF_ARGUMENT_BINDING: words separated by single blanks.
std::wstring_view ArgumentBindingNames(const SMacroStatement& statement);

} // namespace qor
