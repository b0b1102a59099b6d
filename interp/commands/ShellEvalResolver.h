// The names of an EVAL expression as a shell sees them: TABLE items, number items and signal
// ports of that shell, and the write-back of a built-in's changed argument into the TABLE
// item it came from. One resolver serves one evaluator on the shell's thread.
//
// A port read in place stays locked (its output's section held) until the resolver ends, so
// that no other thread changes it during the evaluation: the resolver is made for one
// evaluation and ended right after it. A port named twice is locked and read once. The ports
// an expression names are locked together before it is read, in the order of their
// addresses, so that evaluations naming the same ports in other orders cannot wait on each
// other.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "eval/core/EvalNameResolver.h"

namespace qor {

class CShell;
class CSPData;
class CSPOut;

class CShellEvalResolver final : public CEvalNameResolver {
public:
    explicit CShellEvalResolver(CShell& shell)
        : m_shell(shell)
    {
    }

    bool MayNameItem(std::wstring_view name) override;
    // Locks the unsynchronised outputs behind the names, in one order for every evaluation.
    void BeginEvaluation(std::wstring_view text) override;
    bool FindTable(std::wstring_view name, qorNumber& value, EvalSource& source) override;
    // The table's numbers view, taken at its first mention and kept until the resolver ends.
    bool ViewTable(std::wstring_view name, const qorNumber*& value, EvalSource& source) override;
    bool FindNumberItem(std::wstring_view name, const qorNumber*& value) override;
    // A copy of the port's numbers: a VALUE item's output (its name alone), or an item's
    // named output ("item.port").
    bool ReadPort(std::wstring_view name, qorNumber& value) override;
    // The numbers of an unsynchronised output in place, under its lock until the resolver
    // ends. An output not locked at the start is locked only if that needs no wait.
    bool ViewPort(std::wstring_view name, const qorNumber*& value) override;
    int ReplaceTable(EvalSource source, const qorNumber& value) override;

    ~CShellEvalResolver();
    CShellEvalResolver(const CShellEvalResolver&) = delete;
    CShellEvalResolver& operator=(const CShellEvalResolver&) = delete;

private:
    CShell& m_shell;
    // The outputs locked for reading in place, in the order they were locked. Writers lock
    // one output at a time and never wait on another while they hold it.
    std::vector<std::pair<CSPOut*, const CSPData*>> m_locked;
    // The numbers of the tables named so far, by item node and table: each table's numbers
    // view, which the table keeps until it changes. A table replaced by a write-back is read
    // anew at its next mention; its old numbers stay until the end, since operands may still
    // read them.
    struct SGathered {
        const void* node = nullptr;
        const void* table = nullptr;
        std::shared_ptr<const qorNumber> numbers;
    };
    std::vector<SGathered> m_gathered;
};

} // namespace qor
