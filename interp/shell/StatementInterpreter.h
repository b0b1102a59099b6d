// The statement interpreter as the shells of an environment run it: the shell's frame stack,
// the RUN texts an idle shell receives, and debug mode. It keeps no state of its own (the
// shells and their frames carry it), so one object serves every shell of the process; the
// application installs it in the environment (CShellEnv::SetInterpreter) before shells run.
#pragma once

#include "interp/shell/ShellInterpreter.h"

namespace qor {

class CStatementInterpreter final : public CShellInterpreter {
public:
    bool RunUntilReturn(CShell& shell) override;
    // The text is marked as a script line marks its quotes (apostrophes group words), then
    // run as the command of a fresh statement.
    void ExecuteRunText(CShell& shell, const std::wstring& text) override;
    // Makes the shell's debugger when it has none (running the script's DEBUG macro first,
    // when there is one); with breakFlag, asks it to break and traces the message.
    bool EnterDebugMode(CShell& shell, bool breakFlag, const std::wstring* message, int code) override;

    // The one interpreter of the process.
    static CStatementInterpreter& Instance();
};

} // namespace qor
