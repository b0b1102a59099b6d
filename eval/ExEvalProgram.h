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

#include "eval/BuiltinTable.h"
#include "eval/EvalOperand.h"
#include "eval/ExEvalOperators.h"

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
};

struct SEvalProgram {
    std::vector<SEvalStep> steps;
    // The distinct names the program calls, each to be checked as no item's.
    std::vector<std::wstring> names;
    int literals = 0;
    // Most operands on the stack at once, call slots included.
    int stackDepth = 0;
};

// The shape of text (blanks normalised) and its literals in order; false when text holds a
// character that the shape cannot stand for, or a literal that runs into a name.
bool MakeExpressionShape(const std::wstring& text, std::wstring& shape, std::vector<double>& literals);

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

    // The program of shape; null when it has none.
    const SEvalProgram* Find(const std::wstring& shape, const CBuiltinTable& builtins);
    std::size_t GetCount() const { return m_programs.size(); }

    // The cache of the calling thread, for the evaluators that run on it.
    static CEvalProgramCache& ForThisThread();

    // Buffers of the evaluator for the shape, the literals and the operands, taken and given
    // back by each evaluation so that repeated ones do not allocate.
    std::wstring shape;
    std::vector<double> literals;
    std::vector<CEvalOperand> stack;

    // Shapes kept at most; beyond, the cache starts over.
    static constexpr std::size_t kMaxPrograms = 256;

private:
    const CBuiltinTable* m_builtins = nullptr;
    std::unordered_map<std::wstring, std::unique_ptr<SEvalProgram>> m_programs;
};

} // namespace qor
