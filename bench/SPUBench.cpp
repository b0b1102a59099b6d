// Steps of an SPU of ten MATH atoms, run inline (the runtime's own step loop: the Evaluate and
// EndStep walks and the port protocol of every atom), against a plain C++ loop doing the same
// arithmetic into the same number of buffers. On 1,024-element vectors the arithmetic
// dominates; on single numbers what is left is the runtime's cost per atom and step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/shell/MainWindow.h"
#include "base/shell/ShellMessages.h"
#include "interp/shell/MacroFrame.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellValue.h"
#include "runtime/macro/SourceLoader.h"
#include "runtime/spu/AtomRegistry.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomPrototypes.h"

namespace qor {
namespace {

constexpr int kStepsPerRun = 1000;

class CSilentMainWindow final : public CMainWindow {
public:
    bool PostMessage(Message&&) override { return true; }
};

// y1 = x + 1, y2 = y1 * 0.5, y3 = y2 - 2, y4 = y3 + y1, y5 = y4 * y2, y6 = |y5|, y7 = y6 + 3,
// y8 = y7 * 0.25, y9 = y8 - y6, y10 = y9 + y7.
const std::vector<std::wstring> kDefinition = {
    L"[SPU Ten X OUT Y]",
    L"a1 = ADD",
    L"a2 = MUL",
    L"a3 = SUB",
    L"a4 = ADD",
    L"a5 = MUL",
    L"a6 = ABS",
    L"a7 = ADD",
    L"a8 = MUL",
    L"a9 = SUB",
    L"a10 = ADD",
    L"a1 $X 1",
    L"a2 a1.Y 0.5",
    L"a3 a2.Y 2",
    L"a4 a3.Y a1.Y",
    L"a5 a4.Y a2.Y",
    L"a6 a5.Y",
    L"a7 a6.Y 3",
    L"a8 a7.Y 0.25",
    L"a9 a8.Y a6.Y",
    L"a10 a9.Y a7.Y",
    L"Y = a10.Y",
};

// An environment with the definition, a shell and a VALUE item "x" of n elements (a number
// for n = 1), and a unit of the definition reading it, inline or on its own thread. The
// shell's thread is never resumed: the benchmark's thread takes the shell's messages.
struct SUnitWorld {
    explicit SUnitWorld(int n, bool noThread = true)
    {
        if (AtomPrototypeRegistry().GetCount() == 0)
            RegisterAtomPrototypes(AtomPrototypeRegistry());
        env = std::make_unique<CShellEnv>(&window);
        {
            CriticalSectionLock hold(env->GetLock());
            LoadSourceCodeFromTable(kDefinition, *env->GetCodeList(CODELIST_MACROS),
                *env->GetCodeList(CODELIST_SPUS), nullptr, nullptr, nullptr);
        }
        // With a frame the shell's thread waits to be resumed, which it never is.
        shell = env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
        auto value = std::make_unique<CShellValue>(shell, false, 0, 0, false);
        CSPData* data = value->LockData(false);
        if (n == 1) {
            data->SetNumber(0.75);
        } else {
            std::vector<double> x(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                x[static_cast<std::size_t>(i)] = std::sin(0.01 * i);
            data->SetVector(n, x.data());
        }
        value->UnlockData(false);
        shell->AddItem(L"x", value.release(), MakeItemWord(ITEM_VALUE, 0));
        const tARGV_EX words[] = { tARGV_EX { kPlainWord, L"x" } };
        int code = 0;
        CriticalSectionLock hold(env->GetLock());
        unit = CSPUnit::Create(L"Ten", L"u", words, nullptr, shell, noThread, code);
        if (unit)
            shell->AddItem(L"u", unit.get(), MakeItemWord(ITEM_SPU, 0));
    }

    // Waits for the unit's next event (its STOP at the end of a run).
    void WaitForEvent()
    {
        while (shell->GetQueuedEventCount() == 0)
            shell->WaitMessageCommand(true);
        shell->SetState(SHELL_MSG_POLL);
        shell->TakeQueuedMessage();
    }
    ~SUnitWorld()
    {
        if (unit) {
            int code = 0;
            unit->Control(shell, UWM_UNIT_EXIT, code, 0);
            if (unit->HasThread())
                WaitForEvent();
            unit->GetState(true);
            shell->GetItems().Remove(shell->FindItemNode(L"u", ITEM_SPU));
        }
        unit.reset();
        env.reset();
    }

    CSilentMainWindow window;
    std::unique_ptr<CShellEnv> env;
    CShell* shell = nullptr;
    std::unique_ptr<CSPUnit> unit;
};

void BM_UnitTenAtoms(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    SUnitWorld world(n);
    if (!world.unit) {
        state.SkipWithError("the unit could not be built");
        return;
    }
    for (auto _ : state) {
        int code = 0;
        world.unit->Control(world.shell, UWM_UNIT_RUN, code, kStepsPerRun);
    }
    state.SetItemsProcessed(state.iterations() * kStepsPerRun);
    state.counters["steps/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kStepsPerRun), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UnitTenAtoms)->Arg(1)->Arg(1024);

// The same unit on its own thread: RUN, then the STOP event back at the shell.
void BM_UnitTenAtomsOnItsThread(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    SUnitWorld world(n, false);
    if (!world.unit) {
        state.SkipWithError("the unit could not be built");
        return;
    }
    for (auto _ : state) {
        int code = 0;
        world.unit->Control(world.shell, UWM_UNIT_RUN, code, kStepsPerRun);
        world.WaitForEvent();
    }
    state.SetItemsProcessed(state.iterations() * kStepsPerRun);
    state.counters["steps/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kStepsPerRun), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UnitTenAtomsOnItsThread)->Arg(1)->Arg(1024)->UseRealTime();

// Three units in lock step, each of one MUL on a number: u reads the VALUE item, d reads
// u.Y, e reads d.Y. What a step costs here is the hand-over between the units' threads
// (RUN forwarded down the chain, the synchronised ports, each unit waiting for the one it
// drives to finish the step), with next to no work in the atoms.
const std::vector<std::wstring> kGainDefinition = {
    L"[SPU Gain X K=0.5 OUT Y]",
    L"m = MUL",
    L"m $X $K",
    L"Y = m.Y",
};

void BM_ChainOfThreeUnitsOnTheirThreads(benchmark::State& state)
{
    if (AtomPrototypeRegistry().GetCount() == 0)
        RegisterAtomPrototypes(AtomPrototypeRegistry());
    CSilentMainWindow window;
    auto env = std::make_unique<CShellEnv>(&window);
    {
        CriticalSectionLock hold(env->GetLock());
        LoadSourceCodeFromTable(kGainDefinition, *env->GetCodeList(CODELIST_MACROS),
            *env->GetCodeList(CODELIST_SPUS), nullptr, nullptr, nullptr);
    }
    CShell* shell = env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
    auto value = std::make_unique<CShellValue>(shell, false, 0, 0, false);
    value->LockData(false)->SetNumber(3);
    value->UnlockData(false);
    shell->AddItem(L"v", value.release(), MakeItemWord(ITEM_VALUE, 0));
    std::vector<std::unique_ptr<CSPUnit>> units;
    const wchar_t* const names[] = { L"u", L"d", L"e" };
    const wchar_t* const sources[] = { L"v", L"u.Y", L"d.Y" };
    for (int i = 0; i < 3; ++i) {
        const tARGV_EX words[] = { tARGV_EX { kPlainWord, sources[i] } };
        int code = 0;
        CriticalSectionLock hold(env->GetLock());
        units.push_back(CSPUnit::Create(L"Gain", names[i], words, nullptr, shell, false, code));
        if (!units.back()) {
            state.SkipWithError("a unit could not be built");
            return;
        }
        shell->AddItem(names[i], units.back().get(), MakeItemWord(ITEM_SPU, 0));
    }
    const auto nextEvent = [shell] {
        while (shell->GetQueuedEventCount() == 0)
            shell->WaitMessageCommand(true);
        shell->SetState(SHELL_MSG_POLL);
        shell->TakeQueuedMessage();
    };
    for (auto _ : state) {
        int code = 0;
        units[0]->Control(shell, UWM_UNIT_RUN, code, kStepsPerRun);
        nextEvent(); // u's STOP
    }
    state.SetItemsProcessed(state.iterations() * kStepsPerRun);
    state.counters["steps/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kStepsPerRun), benchmark::Counter::kIsRate);
    // The driver's EXIT ends the chain: the driven units' EXIT events come first.
    int code = 0;
    units[0]->Control(shell, UWM_UNIT_EXIT, code, 0);
    for (int i = 0; i < 3; ++i)
        nextEvent();
    for (int i = 2; i >= 0; --i) {
        units[static_cast<std::size_t>(i)]->GetState(true);
        shell->GetItems().Remove(shell->FindItemNode(names[i], ITEM_SPU));
        units[static_cast<std::size_t>(i)].reset();
    }
    env.reset();
}
BENCHMARK(BM_ChainOfThreeUnitsOnTheirThreads)->UseRealTime();

// The same arithmetic in plain loops, each result into a buffer of its own as the atoms
// keep theirs.
void BM_PlainLoopTenOperations(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = n == 1 ? 0.75 : std::sin(0.01 * static_cast<double>(i));
    std::vector<std::vector<double>> y(11, std::vector<double>(n));
    for (auto _ : state) {
        for (int step = 0; step < kStepsPerRun; ++step) {
            for (std::size_t i = 0; i < n; ++i)
                y[1][i] = x[i] + 1;
            for (std::size_t i = 0; i < n; ++i)
                y[2][i] = y[1][i] * 0.5;
            for (std::size_t i = 0; i < n; ++i)
                y[3][i] = y[2][i] - 2;
            for (std::size_t i = 0; i < n; ++i)
                y[4][i] = y[3][i] + y[1][i];
            for (std::size_t i = 0; i < n; ++i)
                y[5][i] = y[4][i] * y[2][i];
            for (std::size_t i = 0; i < n; ++i)
                y[6][i] = std::fabs(y[5][i]);
            for (std::size_t i = 0; i < n; ++i)
                y[7][i] = y[6][i] + 3;
            for (std::size_t i = 0; i < n; ++i)
                y[8][i] = y[7][i] * 0.25;
            for (std::size_t i = 0; i < n; ++i)
                y[9][i] = y[8][i] - y[6][i];
            for (std::size_t i = 0; i < n; ++i)
                y[10][i] = y[9][i] + y[7][i];
            benchmark::DoNotOptimize(y[10].data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kStepsPerRun);
    state.counters["steps/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kStepsPerRun), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLoopTenOperations)->Arg(1)->Arg(1024);

} // namespace
} // namespace qor
