// One running macro of a shell: the compiled code it runs and the position of its next
// statement, its local variables ("#" names), the frame below it, the class instance a member
// function runs for ("&" names), its argument words and the options ARG parsed from them, and
// an inline statement compiled at run time (INTERPRET) that runs before the next statement of
// the code. Frames form a stack per shell, owned by the shell; only the shell's thread uses
// them, which is why their locals are kept in an unsynchronised store.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/shell/ShellVar.h"
#include "base/text/TextUtils.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/macro/MacroStatement.h"

namespace qor {

class CFrameVariablePool;
class CMacroCode;
class CShellInstance;

class CMacroFrame final : public CDeferredValues {
public:
    // The frame's own variables set on every call, by their fixed index in its store
    // (CShellVar::SetFixed).
    enum FixedVariable : std::size_t { kVarQargc, kVarQargv, kVarArgv, kVarMac, kVarArgc };
    // The deferred value of #QARGV and #ARGV when the argument words are plain (none empty,
    // no quote marker, no blank or tab at either end): the words joined by single blanks.
    static constexpr std::uint32_t kJoinedPlainWords = 1;

    // A frame for code (may be null: a frame without statements) on top of previous (null for
    // a shell's bottom frame). With both a previous frame and shareVariables set it uses the
    // previous frame's local variables, else its own, taken from pool when one is given (and
    // given back to it when the frame ends: the pool must outlive the frame and belong to the
    // shell that runs it). The frame holds one use of the code.
    CMacroFrame(
        CMacroCode* code, CMacroFrame* previous, bool shareVariables, CFrameVariablePool* pool = nullptr);
    // A frame of a member function: own variables and the instance it runs for.
    CMacroFrame(CMacroCode* code, CShellInstance* instance, CMacroFrame* previous,
        CFrameVariablePool* pool = nullptr);
    // The same without code.
    CMacroFrame(CMacroFrame* previous, bool shareVariables)
        : CMacroFrame(nullptr, previous, shareVariables)
    {
    }
    CMacroFrame(CShellInstance* instance, CMacroFrame* previous)
        : CMacroFrame(nullptr, instance, previous)
    {
    }
    // Lets go of the use of the code, the own variables and the inline statement.
    ~CMacroFrame();
    // A frame's memory comes from the pool its frame is made for, and goes back to it, when
    // one is given (frames come and go with every call).
    static void* operator new(std::size_t size) { return operator new(size, nullptr); }
    static void* operator new(std::size_t size, CFrameVariablePool* pool);
    static void operator delete(void* memory);
    static void operator delete(void* memory, CFrameVariablePool* pool);
    CMacroFrame(const CMacroFrame&) = delete;
    CMacroFrame& operator=(const CMacroFrame&) = delete;

    // A new frame for code on top of frame, sharing frame's variables when share is set.
    static std::unique_ptr<CMacroFrame> NewFrame(
        CMacroFrame* frame, CMacroCode* code, bool share, CFrameVariablePool* pool = nullptr);
    // A frame without a previous frame, with own variables.
    static std::unique_ptr<CMacroFrame> NewRootFrame(CMacroCode* code);
    // A new frame on frame's code, on top of frame, positioned at the plain label; null when
    // the label does not exist.
    static std::unique_ptr<CMacroFrame> NewFrameAtLabel(
        CMacroFrame* frame, std::wstring_view label, bool share, CFrameVariablePool* pool = nullptr);

    CMacroCode* GetCode() const { return m_code; }
    CMacroFrame* GetPrevious() const { return m_previous; }
    bool SharesVariables() const { return m_sharesVariables; }
    CShellVar& GetVariables() { return *m_variables; }
    CShellInstance* GetInstance() const { return m_instance; }
    // Forgets the instance (its item was released while the frame runs).
    void ClearInstance() { m_instance = nullptr; }

    // --- Statements ---------------------------------------------------------------------
    // The next statement: a pending inline statement first (moved into inlineHolder, which
    // statement then points to; the pending flag is cleared), else the code's statement at
    // the index, which advances (the current line is taken from it). False when the code is
    // used up; the index is then -1. A code statement stays valid while the code has a use.
    bool NextStatement(const SMacroStatement*& statement, SMacroStatement& inlineHolder);
    // Ignores a negative n (false); else the next statement is n.
    bool SetStatementIndex(int n)
    {
        if (n < 0)
            return false;
        m_statementIndex = n;
        return true;
    }
    int GetStatementIndex() const { return m_statementIndex; }
    // SetStatementIndex of the code's plain label.
    bool GotoLabel(std::wstring_view name);
    // 0-based source line of the statement taken last.
    int GetCurrentLine() const { return m_currentLine; }
    // The running loop counts the frame's statements that execute right now: a frame popped
    // while one of them runs must outlive it.
    void BeginStatement() { ++m_runningStatements; }
    void EndStatement() { --m_runningStatements; }
    bool HasRunningStatement() const { return m_runningStatements > 0; }

    // --- Inline statement ---------------------------------------------------------------
    // A non-empty text becomes the command operand (plain text) of the inline statement of
    // the given kind, which is marked pending. Returns the pending flag.
    bool SetInlineCode(std::wstring_view text, int kind = MST_COMMAND);
    // Parses marked text as a statement into the inline statement; pending = success. On
    // failure the reason is in error.
    bool CompileInline(std::wstring_view marked, std::wstring& error);
    bool IsInlinePending() const { return m_inlinePending; }

    // --- Arguments and options ------------------------------------------------------------
    // The argument words (owned copies): the first GetArgumentCount() words of the argument
    // array. The array may hold words past the count: ARG /R writes there without counting
    // them, and ARG /N then counts the whole array.
    std::span<const tARGV_EX> GetArguments() const { return { m_arguments.data(), m_argumentCount }; }
    // The whole array, for ARG and SHIFT to change in place (they keep the count in step and
    // then may have the argument variables set again, CShell::SetArgumentVariables). It is
    // handed out only after the argument variables deferred from it were made.
    std::vector<tARGV_EX>& GetArgumentArray()
    {
        if (m_ownVariables)
            m_ownVariables->MakeDeferredValues();
        return m_arguments;
    }
    // The argument words become copies of words (kept texts are written over), all counted.
    void AssignArguments(std::span<const tARGV_EX> words);
    // Whether the frame's variables are its own, which can then hold values deferred from
    // the frame.
    bool OwnsVariables() const { return m_ownVariables != nullptr; }
    // kJoinedPlainWords of the current argument words.
    void MakeDeferredValue(std::uint32_t key, std::wstring& text) const override;
    int GetArgumentCount() const { return static_cast<int>(m_argumentCount); }
    // At most the array's length.
    void SetArgumentCount(std::size_t count) { m_argumentCount = std::min(count, m_arguments.size()); }
    // The options ARG /O parsed from the arguments; the count is -1 until they were parsed.
    std::vector<tOPTV_EX>& GetOptions() { return m_options; }
    int GetOptionCount() const { return m_optionCount; }
    void SetOptionCount(int count) { m_optionCount = count; }

private:
    // NextStatement when an inline statement is pending.
    bool TakeInlineStatement(const SMacroStatement*& statement, SMacroStatement& inlineHolder);

    CMacroCode* m_code;
    int m_statementIndex = 0;
    int m_currentLine = 0;
    int m_runningStatements = 0;
    CMacroFrame* m_previous;
    bool m_sharesVariables;
    std::unique_ptr<CShellVar> m_ownVariables;
    CFrameVariablePool* m_pool = nullptr; // where m_ownVariables and m_arguments came from and go back to
    CShellVar* m_variables;
    CShellInstance* m_instance = nullptr;
    bool m_inlinePending = false;
    SMacroStatement m_inlineStatement;
    std::vector<tARGV_EX> m_arguments;
    std::size_t m_argumentCount = 0;
    std::vector<tOPTV_EX> m_options;
    int m_optionCount = -1;
};

// Runs for every statement: inline.
inline bool CMacroFrame::NextStatement(const SMacroStatement*& statement, SMacroStatement& inlineHolder)
{
    if (m_inlinePending)
        return TakeInlineStatement(statement, inlineHolder);
    const SMacroStatement* next = nullptr;
    if (m_statementIndex < 0)
        return false;
    if (!m_code || !m_code->GetStatement(&next, m_statementIndex)) {
        m_statementIndex = -1;
        return false;
    }
    ++m_statementIndex;
    m_currentLine = next->line;
    statement = next;
    return true;
}

} // namespace qor
