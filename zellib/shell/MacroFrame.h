// One running macro of a shell: its local variables ("#" names), the frame below it and the
// class instance a member function runs for ("&" names). Frames form a stack per shell, owned
// by the shell; the statement interpreter adds the code, the statement position, the
// arguments and the inline statement that it runs.
#pragma once

#include <memory>

#include "zellib/shell/ShellVar.h"

namespace qor {

class CShellInstance;

class CMacroFrame {
public:
    // A frame on top of previous (null for a shell's bottom frame). With both a previous frame
    // and shareVariables set it uses the previous frame's local variables, else its own.
    CMacroFrame(CMacroFrame* previous, bool shareVariables);
    // A frame of a member function: own variables and the instance it runs for.
    CMacroFrame(CShellInstance* instance, CMacroFrame* previous);
    ~CMacroFrame();
    CMacroFrame(const CMacroFrame&) = delete;
    CMacroFrame& operator=(const CMacroFrame&) = delete;

    CMacroFrame* GetPrevious() const { return m_previous; }
    bool SharesVariables() const { return m_sharesVariables; }
    CShellVar& GetVariables() { return *m_variables; }
    CShellInstance* GetInstance() const { return m_instance; }
    // Forgets the instance (its item was released while the frame runs).
    void ClearInstance() { m_instance = nullptr; }

private:
    CMacroFrame* m_previous;
    bool m_sharesVariables;
    std::unique_ptr<CShellVar> m_ownVariables;
    CShellVar* m_variables;
    CShellInstance* m_instance = nullptr;
};

} // namespace qor
