// CExEval: the expression evaluator of the EVAL and EVALCHECK commands. One evaluator
// serves one command on the calling shell's thread: it is given a text, evaluates it once
// to a qorNumber, and the caller copies the result or reads the error code.
//
// Grammar, from the loosest level to the tightest; every two-operand operator is
// left-associative and both operands are always evaluated:
//   1 c ? a : b   2 ||   3 &&   4 == != <> > < >= <=   5 + -   6 * / %   7 ^
//   8 primaries: ! - ( ) |magnitude| numbers, names and built-in calls.
// A "?" written directly before an operator selects its element-wise form.
//
// Names resolve through the shell's CEvalNameResolver to TABLE items, number items and
// ports, else to the built-in functions of a CBuiltinTable.
//
// Given a CEvalProgramCache, a text of a shape compiled before (its number literals aside) is
// run as that shape's program instead of being parsed again (ExEvalProgram.h), with the same
// result and the same error.
//
// Operands are CEvalOperands: a number item is read in place, an operator computes into a
// temporary operand in place, and element-wise operators and functions over values of one
// shape are chained and computed in one pass when the value is needed (EvalOperand.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/number/qorNumber.h"
#include "base/shell/ShellCallback.h"
#include "eval/core/BuiltinTable.h"
#include "eval/core/EvalNameResolver.h"
#include "eval/core/EvalOperand.h"
#include "eval/core/ExEvalOperators.h"
#include "eval/core/ExEvalProgram.h"

namespace qor {

class CExEval final : public CShellCallback {
public:
    // Names are resolved through resolver (null: only built-ins are known), calls through
    // builtins. Neither is owned; both must outlive the evaluator.
    explicit CExEval(CEvalNameResolver* resolver, const CBuiltinTable& builtins = CBuiltinTable::Standard());
    ~CExEval() override = default;
    CExEval(const CExEval&) = delete;
    CExEval& operator=(const CExEval&) = delete;

    // The evaluator keeps nothing of the shell that could outlive it.
    void OnShellDeath(CShell* shell) override;

    // Clears the result and takes the text with leading and trailing blanks and tabs
    // dropped and every inner run of them made one blank. Null gives an empty text.
    bool SetExpression(const wchar_t* text);
    bool SetExpression(std::wstring_view text);
    // The same with the text's storage taken over (normalised in place).
    bool SetExpression(std::wstring&& text);
    // Hands the expression's storage back (the expression is then empty), so that a caller
    // that evaluates text after text reuses one buffer.
    std::wstring ReleaseExpression();
    const std::wstring& GetExpression() const;

    // Evaluates the text; true when the result is valid. On failure GetError tells why
    // (0 only where no step had a code of its own).
    bool Evaluate();
    // The result of the last evaluation, or null when it is not valid. The caller copies it.
    const qorNumber* GetResult() const { return m_result.IsValid() ? &m_result : nullptr; }
    // The result itself (empty when it is not valid); the evaluator holds none afterwards.
    qorNumber TakeResult() { return std::move(m_result); }
    void ClearResult();
    // Storage the result may take over when it has the result's shape, so that evaluations
    // repeated over values of one size do not allocate (and fault in) a new array each time.
    // Not owned; null for none. Whatever it holds may be overwritten or taken.
    void SetSpareStorage(qorNumber* spare) { m_spare = spare; }
    // Programs compiled from the shapes of expressions evaluated before (not owned; null for
    // none): an expression of a known shape is then run, not parsed again.
    void SetProgramCache(CEvalProgramCache* cache) { m_cache = cache; }
    int GetError() const { return m_error; }
    // What the code alone does not say (a function that is not available, the text of an
    // exception); empty otherwise.
    const std::wstring& GetErrorDetail() const { return m_errorDetail; }

    // Nesting of brackets, bars, signs and calls beyond this fails with code 211.
    static constexpr int kMaxNesting = 256;

private:
    // Grammar (ExEvalGrammar.cpp). Each sets value and its source (the TABLE item an
    // operand is, for write-back) or fails with the code of the failing step.
    bool ParseConditional(CEvalOperand& value, EvalSource& source);
    bool ParseLevel(int level, CEvalOperand& value, EvalSource& source);
    // The operator at the cursor of the tightest level from kPowerLevel down to loosest,
    // with its level and whether "?" was written before it, the cursor moved past it; null
    // (cursor unmoved) when none stands there.
    const SEvalOperator* MatchOperator(int loosest, int& level, bool& dot);
    bool ParsePrimary(CEvalOperand& value, EvalSource& source);
    bool ParseNumber(CEvalOperand& value);
    bool ParseName(CEvalOperand& value, EvalSource& source);
    // left = left op right; false when it does not compute.
    static bool ApplyOperator(const SEvalOperator& op, CEvalOperand& left, CEvalOperand& right, bool dot);

    // Call protocol (ExEvalCall.cpp).
    bool CallBuiltin(const SBuiltinRow& row, CEvalOperand& value);
    bool GatherAndCall(const SBuiltinRow& row, CEvalOperand& value);
    // The call of row with its count arguments gathered in args (row.SlotCount() slots).
    bool FinishCall(const SBuiltinRow& row, int count, CEvalOperand* args, const EvalSource* sources,
        CEvalOperand& value);
    bool WriteBack(CEvalOperand* args, const EvalSource* sources, int count);

    // Compiled programs (ExEvalRun.cpp): the program of the expression's shape when the
    // cache has one and no name of it may name an item; false (nothing evaluated) otherwise.
    bool FindProgram(const SEvalProgram*& program);
    // Runs program over the expression's numbers; the same result and error as the parse.
    bool RunProgram(const SEvalProgram& program, CEvalOperand& value);

    // Sets the error of the failing step; returns false.
    bool Fail(int code);
    bool AtEnd() const { return m_cursor >= m_expression.size(); }
    wchar_t Peek(std::size_t ahead = 0) const
    {
        return m_cursor + ahead < m_expression.size() ? m_expression[m_cursor + ahead] : L'\0';
    }
    void SkipBlank()
    {
        if (Peek() == L' ')
            ++m_cursor;
    }

    CEvalNameResolver* m_resolver;
    const CBuiltinTable& m_builtins;
    // Normalised when first read as text (a compiled program reads it as it was given).
    mutable std::wstring m_expression;
    mutable bool m_normalized = true;
    bool m_hasExpression = false; // false until the first SetExpression
    std::size_t m_cursor = 0;
    qorNumber m_result;
    int m_error = 0;
    std::wstring m_errorDetail;
    int m_nesting = 0;
    qorNumber* m_spare = nullptr;
    CEvalProgramCache* m_cache = nullptr;
};

} // namespace qor
