// Jumps of the running loop: GOTO, and IF, IFNOT and loop conditions read from their
// variables. The compiler found the layout of the condition's words, so only the variables'
// texts are read, and the text the statement would expand to is put together only when a
// variable's text does not fit the layout.
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"
#include "runtime/macro/Condition.h"

namespace qor {

namespace {

// A variable's text beyond this size is not kept from one condition to the next.
constexpr std::size_t kKeptConditionText = 4096;

void TrimConditionText(std::wstring& text)
{
    if (text.capacity() > kKeptConditionText)
        std::wstring().swap(text);
}

} // namespace

bool CShell::ReadConditionSideNumber(
    const SConditionSide& side, const SMacroOperandList& operands, double& value) const
{
    if (side.operand < 0) {
        value = side.shortValue;
        return side.known && side.isShort;
    }
    return ReadShortInteger(operands[static_cast<std::size_t>(side.operand)].text, value);
}

int CShell::RunPreparedCondition(const SMacroStatement& statement, bool& result)
{
    const SConditionForm& form = *statement.condition;
    const SMacroOperandList& operands = statement.command;
    // Whole numbers on both sides, the commonest loop condition: compared without copying
    // the variables' texts (kept numbers read them without parsing).
    double leftNumber = 0;
    double rightNumber = 0;
    if (ReadConditionSideNumber(form.left, operands, leftNumber)
        && ReadConditionSideNumber(form.right, operands, rightNumber)) {
        result = ComparePreparedShortIntegers(form, leftNumber, rightNumber);
        return 0;
    }
    std::wstring& left = m_conditionTexts[0];
    std::wstring& right = m_conditionTexts[1];
    left.clear();
    right.clear();
    // In the order of the operands, as the expansion reads them.
    if (form.left.operand >= 0)
        AppendVariable(operands[static_cast<std::size_t>(form.left.operand)].text, left);
    if (form.right.operand >= 0)
        AppendVariable(operands[static_cast<std::size_t>(form.right.operand)].text, right);
    if (EvaluatePreparedCondition(form, left, right, result)) {
        TrimConditionText(left);
        TrimConditionText(right);
        return 0;
    }
    // The expanded text: literal texts (without markers) as they are, the variables' texts
    // as read.
    CStatementScratchPool::CLease scratch(m_scratch);
    std::wstring& text = scratch->command;
    text.clear();
    for (std::size_t i = 0; i < operands.size(); ++i) {
        if (static_cast<int>(i) == form.left.operand)
            text += left;
        else if (static_cast<int>(i) == form.right.operand)
            text += right;
        else
            text += operands[i].text;
    }
    TrimConditionText(left);
    TrimConditionText(right);
    if (EvaluatePlainComparison(text, result))
        return 0;
    return EvaluateCondition(scratch->Split(text), result);
}

void CShell::TraceGoto(int target)
{
    if (m_debug && m_debug->IsObserving())
        m_debug->TraceIfActive(FormatW(L"GOTO %d", target));
}

} // namespace qor
