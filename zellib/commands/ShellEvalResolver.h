// The names of an EVAL expression as a shell sees them: TABLE items, number items and signal
// ports of that shell, and the write-back of a built-in's changed argument into the TABLE
// item it came from. One resolver serves one evaluator on the shell's thread.
#pragma once

#include "eval/EvalNameResolver.h"

namespace qor {

class CShell;

class CShellEvalResolver final : public CEvalNameResolver {
public:
    explicit CShellEvalResolver(CShell& shell)
        : m_shell(shell)
    {
    }

    bool FindTable(std::wstring_view name, qorNumber& value, EvalSource& source) override;
    bool FindNumberItem(std::wstring_view name, const qorNumber*& value) override;
    // A copy of the port's numbers: a VALUE item's output (its name alone), or an item's
    // named output ("item.port").
    bool ReadPort(std::wstring_view name, qorNumber& value) override;
    int ReplaceTable(EvalSource source, const qorNumber& value) override;

private:
    CShell& m_shell;
};

} // namespace qor
