// The round trip of an event between two threads: one thread posts an event to a shell that
// waits in a MSG loop, the shell's thread makes its event text and hands it to "#MSG", and
// tells the poster, which then posts the next one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/shell/MainWindow.h"
#include "base/shell/ShellMessages.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "interp/shell/ShellInterpreter.h"
#include "platform/Sync.h"

namespace qor {
namespace {

class CQuietMainWindow final : public CMainWindow {
public:
    bool PostMessage(Message&&) override { return true; }
};

// Runs the RUN text "LOOP": takes events into #MSG until the event with data 0 arrives,
// signalling every hand-over.
class CLoopInterpreter final : public CShellInterpreter {
public:
    bool RunUntilReturn(CShell& shell) override { return shell.GetState() == SHELL_RUNNING; }
    void ExecuteRunText(CShell& shell, const std::wstring& text) override
    {
        if (text != L"LOOP")
            return;
        m_running.Set();
        for (;;) {
            shell.SetState(SHELL_MSG_WAIT);
            shell.TakeQueuedMessage();
            const bool last = shell.GetVariable(L"#MSG") == L"MAIN MAIN POPUP 0";
            m_taken.Set();
            if (last || shell.GetState() == SHELL_STOPPING)
                return;
        }
    }
    bool EnterDebugMode(CShell&, bool, const std::wstring*, int) override { return false; }

    Event m_running { true, false };
    Event m_taken { false, false };
};

void BM_ShellPostTakeRoundTrip(benchmark::State& state)
{
    CQuietMainWindow window;
    CLoopInterpreter interpreter;
    auto env = std::make_unique<CShellEnv>(&window);
    env->SetInterpreter(&interpreter);
    CShell* shell = env->CreateShell(nullptr, nullptr);
    shell->PostCommand(L"LOOP", nullptr);
    interpreter.m_running.Wait();

    WPARAM data = 1;
    for (auto _ : state) {
        shell->PostShellMessage(0, UWM_SHELL_POPUP, data);
        interpreter.m_taken.Wait();
        data = data % 1000000 + 1;
    }
    shell->PostShellMessage(0, UWM_SHELL_POPUP, 0);
    interpreter.m_taken.Wait();
    env.reset();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShellPostTakeRoundTrip)->UseRealTime();

} // namespace
} // namespace qor
