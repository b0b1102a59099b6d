#include "interp/shell/StatementInterpreter.h"

#include "base/text/TextUtils.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "runtime/macro/MacroStatement.h"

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
    MarkQuotes(operand.text, true);
    shell.ExecuteStatements(statement, nullptr);
}

bool CStatementInterpreter::EnterDebugMode(
    CShell& shell, bool breakFlag, const std::wstring* message, int code)
{
    if (!shell.GetDebugger()) {
        if (!shell.GetCurrentFrame())
            return false;
        // The script's DEBUG macro builds the debugger's windows before the debugger exists.
        bool hasDebugMacro = false;
        {
            CShellEnv& env = *shell.GetEnv();
            const CriticalSectionLock hold(env.GetLock());
            hasDebugMacro = env.FindMacroCode(L"DEBUG") != nullptr;
        }
        if (hasDebugMacro) {
            const int state = shell.GetState();
            shell.SetState(SHELL_RUNNING);
            std::vector<tARGV_EX> words(1);
            words[0].text = L"DEBUG";
            if (shell.StartMacro(words, MACRO_CALL) == 0) {
                // One level deeper, as every call: the pop of DEBUG's frame takes a level back,
                // and without this one the script's running calls would end before their end.
                shell.SetDepth(shell.GetDepth() + 1);
                shell.RunUntilReturn();
            }
            // An exit that came while DEBUG ran still ends the shell.
            if (shell.GetState() < SHELL_STOPPING)
                shell.SetState(state);
        }
        if (!shell.CreateDebugger())
            return false;
    }
    if (!breakFlag)
        return true;
    CShellDebugHooks* debugger = shell.GetDebugger();
    debugger->CheckBreakRequest();
    if (code >= 0)
        shell.SetReturnCode(code);
    if (message)
        debugger->Trace(*message);
    return true;
}

CStatementInterpreter& CStatementInterpreter::Instance()
{
    static CStatementInterpreter interpreter;
    return interpreter;
}

} // namespace qor
