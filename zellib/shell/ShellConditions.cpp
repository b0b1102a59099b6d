// Conditions of IF, IFNOT and loop statements read from their variables: the compiler found
// the layout of the condition's words, so only the variables' texts are read, and the text
// the statement would expand to is put together only when a variable's text does not fit
// the layout.
#include "zellib/macro/Condition.h"
#include "zellib/shell/Shell.h"

namespace qor {

int CShell::RunPreparedCondition(const SMacroStatement& statement, bool& result)
{
    const SConditionForm& form = *statement.condition;
    const SMacroOperandList& operands = statement.command;
    CStatementScratchPool::CLease scratch(m_scratch);
    std::wstring& left = scratch->target;
    std::wstring& right = scratch->command;
    left.clear();
    right.clear();
    // In the order of the operands, as the expansion reads them.
    if (form.left.operand >= 0)
        AppendVariable(operands[static_cast<std::size_t>(form.left.operand)].text, left);
    if (form.right.operand >= 0)
        AppendVariable(operands[static_cast<std::size_t>(form.right.operand)].text, right);
    if (EvaluatePreparedCondition(form, left, right, result))
        return 0;
    // The expanded text: literal texts (without markers) as they are, the variables' texts
    // as read.
    std::wstring& text = scratch->marked;
    text.clear();
    for (std::size_t i = 0; i < operands.size(); ++i) {
        if (static_cast<int>(i) == form.left.operand)
            text += left;
        else if (static_cast<int>(i) == form.right.operand)
            text += right;
        else
            text += operands[i].text;
    }
    if (EvaluatePlainComparison(text, result))
        return 0;
    return EvaluateCondition(scratch->Split(text), result);
}

} // namespace qor
