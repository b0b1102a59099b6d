// The statement interpreter's loop: nested WHILE loops of conditions, jumps, assignments of
// variable texts, SET commands and macro calls with results, run by a shell on the calling
// thread. One iteration of the benchmark runs the whole macro (about 580 statements). The
// second form runs it under a script debugger that observes without any breakpoint set.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/shell/CommandRegistry.h"
#include "base/shell/MainWindow.h"
#include "interp/commands/CommandTable.h"
#include "interp/debug/ShellDebug.h"
#include "interp/shell/MacroFrame.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "interp/shell/StatementInterpreter.h"
#include "runtime/macro/MacroStatement.h"
#include "runtime/macro/SourceLoader.h"

namespace qor {
namespace {

class CQuietWindow final : public CMainWindow {
public:
    bool PostMessage(Message&&) override { return true; }
};

constexpr const wchar_t* kSource[] = {
    L"[MACRO LOOPS]",
    L"#x := SET x",
    L"#i := SET ''",
    L"WHILE '$#i' != xxxxxxxxxx",
    L"  #i := SET $#i$#x",
    L"  #j := SET ''",
    L"  WHILE '$#j' != xxxxxxxxxx",
    L"    #j := SET $#j$#x",
    L"    #s := $#i:$#j",
    L"    IF $#j == xxxxx THEN",
    L"      #r := PAIR $#i $#j",
    L"    END",
    L"  END",
    L"END",
    L"[MACRO PAIR]",
    L"EXIT 1 SET $#ARGV",
};

// A debugger window that opens and never holds the script.
class CIdleFrontEnd final : public CDebugFrontEnd {
public:
    bool Open(CShellDebug&) override { return true; }
    void Close(CShellDebug&) override { }
    void ShowTrace(CShellDebug&, const std::vector<std::wstring>&) override { }
    void WaitInBreak(CShellDebug& debug) override { debug.RunCommand(CShellDebug::CMD_CONTINUE); }
};

void BM_InterpreterLoops(benchmark::State& state)
{
    const bool observed = state.range(0) != 0;
    InstallShellCommandTable();
    RegisterShellCommands();
    CQuietWindow window;
    auto env = std::make_unique<CShellEnv>(&window);
    env->SetInterpreter(&CStatementInterpreter::Instance());
    {
        CriticalSectionLock hold(env->GetLock());
        const std::vector<std::wstring> lines(std::begin(kSource), std::end(kSource));
        if (!LoadSourceCodeFromTable(lines, *env->GetCodeList(CODELIST_MACROS),
                *env->GetCodeList(CODELIST_SPUS), nullptr, nullptr, nullptr)) {
            state.SkipWithError("the benchmark's macros did not compile");
            return;
        }
    }
    // The shell's worker never runs: this thread runs its statements.
    CShell* shell = env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
    if (observed) {
        InstallShellDebugger([](CShell&) { return std::make_unique<CIdleFrontEnd>(); });
        if (!shell->CreateDebugger() || !shell->GetDebugger()->SetMode(1, L"")) {
            state.SkipWithError("the debugger did not start");
            return;
        }
    }
    SMacroStatement call;
    std::wstring error;
    std::wstring text = L"LOOPS";
    ParseStatementText(call, text, error);
    for (auto _ : state) {
        shell->ExecuteStatements(call, nullptr);
        shell->RunUntilReturn();
    }
    if (shell->GetVariable(L"RC") != L"0")
        state.SkipWithError("the macro failed");
    SetShellDebuggerFactory(nullptr);
}
// 0: no debugger; 1: a debugger observes, no breakpoint set.
BENCHMARK(BM_InterpreterLoops)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qor
