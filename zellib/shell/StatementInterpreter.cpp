/*
 * Passes frame-stack runs on to the shell and wraps run text as a statement with one text operand
 * for the shell to execute; entering debug mode is refused with false.
 */
#include "zellib/shell/StatementInterpreter.h"

#include "zellib/base/TextUtils.h"
#include "zellib/macro/MacroStatement.h"
#include "zellib/shell/Shell.h"

namespace qor {

bool CStatementInterpreter::RunUntilReturn(CShell& shell)
{
    return shell.RunFrameStack();
}

void CStatementInterpreter::ExecuteRunText(CShell& shell, const std::wstring& text)
{
    SMacroStatement statement;
    SMacroOperand& operand = statement.command.emplace_back();
    operand.type = MOP_TEXT;
    operand.text = text;
    // Quotes are marked in the operand's own copy, before the shell executes it.
    MarkQuotes(operand.text, true);
    shell.ExecuteStatements(statement, nullptr);
}

bool CStatementInterpreter::EnterDebugMode(CShell&, bool, const std::wstring*, int)
{
    return false;
}

CStatementInterpreter& CStatementInterpreter::Instance()
{
    static CStatementInterpreter interpreter;
    return interpreter;
}

} // namespace qor
