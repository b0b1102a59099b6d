// Macro compiler throughput: one generated section of about 100,000 code lines of mixed
// control forms, labels, assignments, inline sub-commands and built-in commands.
#include "base/shell/CommandRegistry.h"
#include "base/shell/IdList.h"
#include "base/text/MsgString.h"
#include "runtime/macro/MacroCode.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace qor;

// Gives each command name used in kBlock an entry in the registry. A name that is already
// registered keeps its entry; the others get the address of a static int, which stays valid after
// this function returns. The benchmark compiles the section but never runs it.
void EnsureBuiltins()
{
    RegisterShellCommands();
    static const int standIns[4] = {};
    const wchar_t* names[] = { L"MSG", L"EVAL", L"WRITE", L"READVAR" };
    for (int i = 0; i < 4; ++i)
        if (!FindShellCommand(names[i]))
            GetShellCommandRegistry().Add(names[i], const_cast<int*>(&standIns[i]), 0);
}

// One block of code lines; %d is replaced by the block number to keep labels unique.
const wchar_t* const kBlock[] = {
    L"lab%d:",
    L"x := $(EVAL $i+1)",
    L"IF $x == 1 THEN",
    L"  MSG 'hello world' $x",
    L"ELSE IF $x > 2 THEN",
    L"  y := COND $x < 3 ? a : b",
    L"ELSE",
    L"  WRITE x[1] $y ~tab",
    L"END",
    L"FOR i := 0 TO $i < 10 STEP i := $(EVAL $i+1)",
    L"  IF $i == 5 BREAK",
    L"  MSG $i $(EVAL $i*2)",
    L"END",
    L"WHILE $a != $b && $c =si x*",
    L"  a := $(EVAL $a+1)",
    L"END",
    L"DO FOREVER",
    L"  IF $a >= 3 CONTINUE",
    L"  BREAK",
    L"END",
    L"public_m%d(arg: p q=1): #z := READVAR #ARGV a b",
    L"IF $z == 0 EXIT $z",
    L"GOTO lab%d",
};

// The parsed form of one macro section, as Compile takes it; header points to a node added to
// lines, so the two belong together.
struct GeneratedSection {
    CIdList lines { true };
    const SIdNode* header = nullptr;
    std::vector<tARGV_EX> headerWords;
    int codeLines = 0;
};

const GeneratedSection& Section()
{
    // Built on the first call and never deleted, so later runs of the benchmark reuse the same
    // section.
    static const GeneratedSection* section = [] {
        auto* s = new GeneratedSection;
        s->header = s->lines.Add(L"[MACRO BENCH]", nullptr, 0);
        s->headerWords = { { kPlainWord, L"MACRO" }, { kPlainWord, L"BENCH" } };
        std::uint32_t line = 1;
        // The count is tested only between blocks, so the last block is always whole and its
        // control forms stay closed: 23 lines a block give 4,348 blocks and 100,004 lines.
        for (int block = 0; s->codeLines < 100000; ++block) {
            for (const wchar_t* pattern : kBlock) {
                std::wstring text = pattern;
                const std::size_t mark = text.find(L"%d");
                // Replaces one mark per line, which is enough as no pattern holds two; block 7
                // turns "GOTO lab%d" into "GOTO lab7".
                if (mark != std::wstring::npos)
                    text.replace(mark, 2, std::to_wstring(block));
                s->lines.Add(text.c_str(), nullptr, line++);
                ++s->codeLines;
            }
        }
        return s;
    }();
    return *section;
}

void BM_CompileMacroSection(benchmark::State& state)
{
    // Registration and generation come before the loop, so their time is not measured.
    EnsureBuiltins();
    const GeneratedSection& section = Section();
    CMsgString log;
    for (auto _ : state) {
        // A new object per iteration makes every pass compile from nothing; its construction and
        // destruction are timed too.
        CMacroCode code(false, nullptr);
        log.Text().clear();
        const bool ok = code.Compile(section.headerWords, section.header, nullptr, log);
        if (!ok) {
            state.SkipWithError("compile failed");
            break;
        }
        benchmark::DoNotOptimize(code.GetCount());
    }
    // This flag multiplies the lines of one pass by the iterations before dividing by the time.
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(section.codeLines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["lines"] = section.codeLines;
}
BENCHMARK(BM_CompileMacroSection)->Unit(benchmark::kMillisecond);

} // namespace
