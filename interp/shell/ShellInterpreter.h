// The statement interpreter as the shell's thread calls it. The environment holds one; the
// shell runs its frame stack and the RUN texts it receives while idle through it. Without
// an interpreter a shell still pumps its messages and makes event texts, but executes nothing.
#pragma once

#include <string>

namespace qor {

class CShell;

class CShellInterpreter {
public:
    virtual ~CShellInterpreter() = default;

    // Runs the shell's frame stack until the frame that is current on entry has returned;
    // between statements it hands queued events to "#MSG" when the shell is in a MSG wait or
    // poll and polls the shell's messages. True when the shell's state is 0 afterwards.
    // Called on the shell's thread.
    virtual bool RunUntilReturn(CShell& shell) = 0;

    // Executes text as the command of a fresh statement (a RUN text that arrived while the
    // shell was idle). Called on the shell's thread.
    virtual void ExecuteRunText(CShell& shell, const std::wstring& text) = 0;

    // Enters debug mode for a shell that has a current macro frame and no debugger yet:
    // runs the debugger's start-up macro in the frame and creates the debugger; with
    // breakFlag it then breaks with message and code. False when the debugger cannot start.
    // Called on the shell's thread.
    virtual bool EnterDebugMode(CShell& shell, bool breakFlag, const std::wstring* message, int code) = 0;
};

} // namespace qor
