// Expressions compiled once and run many times. A loop that evaluates "$#i * 0.5 + Sqrt($#i)"
// gives the evaluator a new text at every pass, but always of one shape: the text with each
// number literal replaced by a mark. The shape is compiled into a postfix program of number
// literals, operators and built-in calls, kept by shape in a CEvalProgramCache; each text of
// that shape then only has its literals read and the program run.
//
// A program stands for its shape exactly: a literal is taken out of the text only where it is
// one token that no neighbouring character changes, and a shape that does not parse (or that
// names anything other than built-in functions, or nests too deeply) has no program, so that
// its texts are parsed as before. A program's names are checked against the items at every
// run, before anything is evaluated: one that may name an item leaves the text to the parse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "eval/core/BuiltinTable.h"
#include "eval/core/EvalOperand.h"
#include "eval/core/ExEvalOperators.h"

namespace qor {

// The marks of a number literal in a shape: one that begins with a digit, one that begins
// with a point (the two differ after a "?").
inline constexpr wchar_t kShapeDigitNumber = L'\x01';
inline constexpr wchar_t kShapePointNumber = L'\x02';

enum class EEvalStep : std::uint8_t {
    Number, // pushes the next literal
    Call, // pops count arguments, pushes the call's value
    Binary, // pops the right operand, applies op to the left one
    Negate,
    Not,
    Magnitude,
    Conditional, // pops the false and true branches, chooses by the condition
};

struct SEvalStep {
    EEvalStep kind = EEvalStep::Number;
    bool dot = false; // Binary: "?" was written before the operator
    // The step is part of a call's arguments: a failure without a code of its own is the
    // call's internal failure there.
    bool inCall = false;
    int count = 0; // Call: arguments given
    const SEvalOperator* op = nullptr; // Binary
    const SBuiltinRow* row = nullptr; // Call
    // Call with one argument: what the call computes of one plain scalar (GetScalarForm), or
    // null.
    double (*unary)(double) = nullptr;
};

// An entry of a running program's stack: a plain scalar (a value of its own, without mark)
// held as its number, or the next operand of the operand stack.
struct SEvalSlot {
    double scalar = 0;
    bool plain = false;
};

struct SEvalProgram {
    std::vector<SEvalStep> steps;
    // The distinct names the program calls, each to be checked as no item's.
    std::vector<std::wstring> names;
    int literals = 0;
    // Most operands on the stack at once, call slots included.
    int stackDepth = 0;
    // Every step keeps plain scalars plain (operators and calls with scalar forms, no
    // choice) and the stack fits kMaxScalarDepth: RunScalarProgram runs it on numbers alone.
    bool scalar = false;
    static constexpr int kMaxScalarDepth = 32;
};

// Runs a scalar program over its literals: its value, or false with the code the evaluator
// sets for the failing step (0 where the step has none).
bool RunScalarProgram(const SEvalProgram& program, const double* literals, double& value, int& error);

// An expression written with placeholders for numbers known only when it runs (a statement's
// variables): kExpressionPlaceholder stands where a literal will, each one token of its own.
inline constexpr wchar_t kExpressionPlaceholder = kShapeDigitNumber;
struct SEvalTemplate {
    std::unique_ptr<SEvalProgram> program;
    // The literals of the text in order, each placeholder's as 1.
    std::vector<double> literals;
    // For each placeholder in order, the index of its literal.
    std::vector<std::size_t> placeholders;
};

// The template of text, or null when the text with any literal in place of its placeholders
// does not have one shape whose literals they are, or that shape has no program.
std::unique_ptr<SEvalTemplate> CompileExpressionTemplate(
    std::wstring_view text, const CBuiltinTable& builtins);

// The number of a text that is one literal beginning with a digit and nothing else, as the
// shape of a text with the literal in a placeholder's place reads it; false for any other text.
bool ReadPlaceholderNumber(const std::wstring& text, double& value);

// The shape of text (blanks normalised) and its literals in order; false when text holds a
// character that the shape cannot stand for, or a literal that runs into a name.
bool MakeExpressionShape(const std::wstring& text, std::wstring& shape, std::vector<double>& literals);

// MakeExpressionShape for a text expected to be of shape: true, with the literals, when it is.
bool MatchExpressionShape(const std::wstring& text, std::wstring_view shape, std::vector<double>& literals);

// The program of shape with builtins, or null when the shape does not parse completely, calls
// an unknown function, names anything that is no function or nests too deeply.
std::unique_ptr<SEvalProgram> CompileExpressionShape(std::wstring_view shape, const CBuiltinTable& builtins);

// Programs by shape for one table of built-ins, each compiled at its first request. One cache
// serves one thread.
class CEvalProgramCache {
public:
    CEvalProgramCache() = default;
    CEvalProgramCache(const CEvalProgramCache&) = delete;
    CEvalProgramCache& operator=(const CEvalProgramCache&) = delete;

    // The program of shapeText; null when it has none.
    const SEvalProgram* Find(const std::wstring& shapeText, const CBuiltinTable& builtins);
    // The program of the shape of text, with text's literals in literals; null when it has
    // none.
    const SEvalProgram* FindText(const std::wstring& text, const CBuiltinTable& builtins);
    std::size_t GetCount() const { return m_programs.size(); }
    // The template of text compiled at its first request (CompileExpressionTemplate); null
    // when it has none.
    const SEvalTemplate* FindTemplate(const std::wstring& text, const CBuiltinTable& builtins)
    {
        // A loop runs one statement again and again: its template is the one found last.
        if (m_lastTemplate && m_templateBuiltins == &builtins && m_lastTemplate->first == text)
            return m_lastTemplate->second.get();
        return FindOtherTemplate(text, builtins);
    }

    // The cache of the calling thread, for the evaluators that run on it.
    static CEvalProgramCache& ForThisThread();

    // Buffers of the evaluator for the shape, the literals and the operands, taken and given
    // back by each evaluation so that repeated ones do not allocate.
    std::wstring shape;
    std::vector<double> literals;
    std::vector<SEvalSlot> slots;
    std::vector<CEvalOperand> operands;
    std::vector<CEvalOperand> arguments;
    bool busy = false;

    // Shapes kept at most; beyond, the cache starts over.
    static constexpr std::size_t kMaxPrograms = 256;

private:
    const CBuiltinTable* m_builtins = nullptr;
    using Programs = std::unordered_map<std::wstring, std::unique_ptr<SEvalProgram>>;
    Programs m_programs;
    // The shape and program found last; null after a shape without program.
    const Programs::value_type* m_last = nullptr;
    const SEvalTemplate* FindOtherTemplate(const std::wstring& text, const CBuiltinTable& builtins);
    using Templates = std::unordered_map<std::wstring, std::unique_ptr<SEvalTemplate>>;
    Templates m_templates;
    const Templates::value_type* m_lastTemplate = nullptr;
    const CBuiltinTable* m_templateBuiltins = nullptr;
};

} // namespace qor
