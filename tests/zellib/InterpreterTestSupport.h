// Helpers of the interpreter tests: an environment with the real command table and the
// statement interpreter, script sections compiled from text, and a shell whose statements the
// test thread runs itself (its worker thread is never resumed) or whose thread runs a macro
// to its end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ShellTestSupport.h"
#include "SourceTestSupport.h"
#include "platform/UserPrompt.h"
#include "zellib/commands/CommandTable.h"
#include "zellib/core/CommandRegistry.h"
#include "zellib/macro/MacroCode.h"
#include "zellib/macro/MacroStatement.h"
#include "zellib/macro/SourceLoader.h"
#include "zellib/shell/MacroFrame.h"
#include "zellib/shell/Shell.h"
#include "zellib/shell/ShellEnv.h"
#include "zellib/shell/StatementInterpreter.h"

namespace qor::test {

// Installs the real command table in the process-wide registry. Another test of this program
// may have put stand-in descriptors there; they are replaced.
inline void InstallRealCommands()
{
    InstallShellCommandTable();
    RegisterShellCommands();
    const auto rows = GetShellCommandTable();
    for (const SShellCommandRow& row : rows) {
        if (FindShellCommand(row.name) != row.command) {
            GetShellCommandRegistry().RemoveAll();
            RegisterShellCommands();
            break;
        }
    }
}

// Lines of a source text, as a table item's entries hold them.
inline std::vector<std::wstring> SourceLines(std::wstring_view text)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find(L'\n', start);
        lines.emplace_back(text.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start));
        if (end == std::wstring_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Answers every box the code under test shows, and counts them.
class CPromptGuard {
public:
    CPromptGuard() { m_previous = UserPrompt::Install(&prompt); }
    ~CPromptGuard() { UserPrompt::Install(m_previous); }
    CPromptGuard(const CPromptGuard&) = delete;
    CPromptGuard& operator=(const CPromptGuard&) = delete;

    HeadlessPrompt prompt;

private:
    UserPrompt* m_previous = nullptr;
};

struct SInterpreterWorld {
    CRecordingMainWindow window;
    std::unique_ptr<CShellEnv> env;
    CLogRecorder loadLog;
    CShell* shell = nullptr;

    explicit SInterpreterWorld(std::wstring_view source = {})
    {
        InstallRealCommands();
        env = std::make_unique<CShellEnv>(&window);
        env->SetInterpreter(&CStatementInterpreter::Instance());
        if (!source.empty()) {
            EXPECT_TRUE(Load(source)) << Log();
        }
        // The bottom frame runs no code: statements run by Run are those of a frame that
        // stays, and macros they call are ordinary callees above it.
        shell = env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
    }
    ~SInterpreterWorld() { env.reset(); }

    bool Load(std::wstring_view source)
    {
        CriticalSectionLock hold(env->GetLock());
        return LoadSourceCodeFromTable(SourceLines(source), *env->GetCodeList(CODELIST_MACROS),
            *env->GetCodeList(CODELIST_SPUS), nullptr, &loadLog.log, nullptr);
    }
    std::wstring Log() const
    {
        std::wstring text;
        for (const std::wstring& line : loadLog.lines)
            text += line + L"\n";
        return text;
    }

    CMacroCode* Code(std::wstring_view name)
    {
        CriticalSectionLock hold(env->GetLock());
        return dynamic_cast<CMacroCode*>(env->FindMacroCode(name));
    }

    // Runs a script line as a statement of the bottom frame on the test thread, then the
    // frames it pushed. Returns RC.
    std::wstring Run(std::wstring_view line)
    {
        std::wstring marked(line);
        MarkQuotes(marked, false);
        SMacroStatement statement;
        std::wstring error;
        EXPECT_TRUE(ParseStatementText(statement, marked, error)) << error;
        const int frames = shell->GetFrameCount();
        shell->ExecuteStatements(statement, nullptr);
        if (shell->GetFrameCount() > frames)
            shell->RunUntilReturn();
        return shell->GetVariable(L"RC");
    }

    std::wstring Var(std::wstring_view name) const { return shell->GetVariable(name); }
};

} // namespace qor::test
