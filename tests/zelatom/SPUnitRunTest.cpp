// Units on their own threads in chains: every step of a driver is exactly one step of each
// unit it drives, with the driver's value of that step (checked by atoms that count their
// steps), over many steps and several runs; a driven unit that ends its run by itself ends
// its driver's run too; terminating reports the end of the chain first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/spu/AtomRegistry.h"
#include "runtime/spu/SPAtom.h"
#include "runtime/spu/SPUnit.h"
#include "tests/support/ShellFixture.h"
#include "zelatom/AtomPrototypes.h"

namespace qor::test {
namespace {

constexpr const wchar_t* kNoPorts[] = { nullptr };
constexpr const wchar_t* kPortsY[] = { L"Y", nullptr };
constexpr const wchar_t* kPortsA[] = { L"A", nullptr };
constexpr const wchar_t* kPortsAN[] = { L"A", L"N", nullptr };

// Y = the number of the step (1, 2, ...), counted over all runs.
class CCountAtom final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kNoPorts, kPortsY };
    bool SecondPass() override { return GetOutput(1)->WaitForConsumers()->SetNumber(0) == SPDATA_NUMBER; }
    EStep Step(InputSpan, OutputSpan out) override
    {
        out[0]->SetNumber(++m_count);
        return EStep::Done;
    }

private:
    int m_count = 0;
};

// Counts its own steps and reports when A is not the count; Y = A. With N above 0 its step N
// (of this atom's life) ends the run: the atom has no more to give.
class CCheckAtom final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kPortsAN, kPortsY };
    bool SecondPass() override
    {
        double n = 0;
        GetInput(2)->GetNumberParam(n, 0);
        m_limit = static_cast<int>(n);
        return GetOutput(1)->WaitForConsumers()->SetNumber(0) == SPDATA_NUMBER;
    }
    EStep Step(InputSpan in, OutputSpan out) override
    {
        const double a = in[0]->GetNumber();
        ++m_count;
        if (a != m_count)
            ReportErrorFmt(false, L"step %d read %d", m_count, static_cast<int>(a));
        out[0]->SetNumber(a);
        return m_limit > 0 && m_count >= m_limit ? EStep::End : EStep::Done;
    }

private:
    int m_count = 0;
    int m_limit = 0;
};

constexpr const wchar_t* kDefinitions = L"[SPU Count X OUT Y]\n"
                                        L"c = TESTCOUNT\n"
                                        L"c\n"
                                        L"Y = c.Y\n"
                                        L"[SPU Check X N=0 OUT Y]\n"
                                        L"k = TESTCHECK\n"
                                        L"k $X $N\n"
                                        L"Y = k.Y\n";

class SPUnitRunTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CAtomPrototypeRegistry& registry = AtomPrototypeRegistry();
        registry.Clear();
        RegisterAtomPrototypes(registry);
        registry.Add(L"TESTCOUNT", CSPAtom::MakePrototype<CCountAtom>());
        registry.Add(L"TESTCHECK", CSPAtom::MakePrototype<CCheckAtom>());
    }
    static void TearDownTestSuite() { AtomPrototypeRegistry().Clear(); }

    // The next event of the shell.
    std::wstring NextEvent()
    {
        CShell& shell = *world.shell;
        while (shell.GetQueuedEventCount() == 0)
            shell.WaitMessageCommand(true);
        shell.SetState(SHELL_MSG_POLL);
        shell.TakeQueuedMessage();
        return shell.GetVariable(L"#MSG");
    }
    std::wstring Attribute(const std::wstring& item, const std::wstring& word)
    {
        std::wstring text;
        const std::wstring words[] = { word };
        world.shell->GetItemAttribute(item, words, text);
        return text;
    }

    SInterpreterWorld world { kDefinitions };
};

TEST_F(SPUnitRunTest, DrivenUnitsStepInLockStepOverManyRuns)
{
    ASSERT_EQ(world.Run(L"NEW SPU u Count *"), L"0");
    ASSERT_EQ(world.Run(L"NEW SPU d1 Check u.Y"), L"0");
    ASSERT_EQ(world.Run(L"NEW SPU d2 Check d1.Y"), L"0");
    ASSERT_EQ(world.Run(L"NEW SPU d3 Check u.Y"), L"0");
    const int runs[] = { 3000, 1, 700 };
    int total = 0;
    for (const int steps : runs) {
        total += steps;
        ASSERT_EQ(world.Run(L"u RUN " + std::to_wstring(steps)), L"0");
        EXPECT_EQ(NextEvent(), L"SPU u STOP " + std::to_wstring(steps));
        for (const wchar_t* unit : { L"d1", L"d2", L"d3" }) {
            EXPECT_EQ(Attribute(unit, L"!NRUN"), std::to_wstring(steps)) << unit;
            EXPECT_EQ(Attribute(unit, L"!LASTERROR"), L"") << unit;
        }
    }
    EXPECT_EQ(Attribute(L"u", L"!NRUN"), std::to_wstring(runs[2]));
    ASSERT_EQ(world.Run(L"u EXIT"), L"0");
    // The end of the chain first: d2 before d1, and the driver last.
    const std::vector<std::wstring> ends = { NextEvent(), NextEvent(), NextEvent() };
    EXPECT_EQ(NextEvent(), L"SPU u EXIT " + std::to_wstring(runs[2]));
    const auto position
        = [&ends](const wchar_t* text) { return std::find(ends.begin(), ends.end(), text) - ends.begin(); };
    EXPECT_LT(position(L"SPU d2 EXIT -1"), position(L"SPU d1 EXIT -1"));
    EXPECT_LT(position(L"SPU d1 EXIT -1"), 3);
    EXPECT_LT(position(L"SPU d3 EXIT -1"), 3);
    for (const wchar_t* unit : { L"d2", L"d1", L"d3", L"u" })
        EXPECT_EQ(world.Run(std::wstring(L"DELETE ") + unit), L"0") << unit;
}

TEST_F(SPUnitRunTest, ADrivenUnitThatEndsItsRunEndsItsDriversRun)
{
    ASSERT_EQ(world.Run(L"NEW SPU u Count *"), L"0");
    ASSERT_EQ(world.Run(L"NEW SPU d Check u.Y 25"), L"0");
    ASSERT_EQ(world.Run(L"u RUN 0"), L"0");
    // d ends its run in its step 25: u counts that step and ends its own run.
    EXPECT_EQ(NextEvent(), L"SPU u STOP 25");
    EXPECT_EQ(Attribute(L"d", L"!MODE"), L"STOP");
    EXPECT_EQ(Attribute(L"d", L"!LASTERROR"), L"");
    // Finished atoms end every later run at once.
    ASSERT_EQ(world.Run(L"u RUN 10"), L"0");
    const std::wstring stop = NextEvent();
    EXPECT_TRUE(stop == L"SPU u STOP 1" || stop == L"SPU u STOP 0") << stop;
    ASSERT_EQ(world.Run(L"u EXIT"), L"0");
    EXPECT_EQ(NextEvent(), L"SPU d EXIT -1");
    EXPECT_EQ(NextEvent().rfind(L"SPU u EXIT ", 0), 0u);
}

TEST_F(SPUnitRunTest, DeletingTheShellEndsRunningUnits)
{
    ASSERT_EQ(world.Run(L"NEW SPU u Count *"), L"0");
    ASSERT_EQ(world.Run(L"NEW SPU d Check u.Y"), L"0");
    ASSERT_EQ(world.Run(L"u RUN 0"), L"0");
    // The world's end deletes the shell with both units in a run: their threads must end.
}

TEST_F(SPUnitRunTest, ADrivenUnitWithAnErrorReportsEveryStepAndGoesOn)
{
    ASSERT_EQ(world.Run(L"NEW SPU u Count *"), L"0");
    ASSERT_EQ(world.Run(L"u RUN 2"), L"0");
    EXPECT_EQ(NextEvent(), L"SPU u STOP 2");
    // d counts from 1 where u goes on from 3: every step of d reports.
    ASSERT_EQ(world.Run(L"NEW SPU d Check u.Y"), L"0");
    ASSERT_EQ(world.Run(L"u RUN 3"), L"0");
    EXPECT_EQ(NextEvent(), L"SPU d STOP 1");
    EXPECT_EQ(NextEvent(), L"SPU d STOP 2");
    EXPECT_EQ(NextEvent(), L"SPU d STOP 3");
    EXPECT_EQ(NextEvent(), L"SPU u STOP 3") << "the driver decides when the run ends";
    EXPECT_EQ(Attribute(L"d", L"!LASTERROR"), L"step 1 read 3");
    EXPECT_EQ(Attribute(L"d", L"!DONE"), L"1");
    EXPECT_EQ(Attribute(L"u", L"!FAILED"), L"0");
}

TEST_F(SPUnitRunTest, AnErrorFailsEveryLaterInlineRun)
{
    // The check atom reads 3 in every step while it counts 1, 2, 3, 4: all but step 3 report.
    ASSERT_EQ(world.Run(L"NEW SPU i Check 3 /N"), L"0");
    EXPECT_EQ(world.Run(L"i RUN 10"), L"0");
    EXPECT_EQ(Attribute(L"i", L"!NRUN"), L"1") << "the error stops the run after its step";
    EXPECT_EQ(Attribute(L"i", L"!LASTERROR"), L"step 1 read 3");
    EXPECT_EQ(world.Run(L"i RUN 10"), L"408") << "no run after an error report";
    EXPECT_EQ(Attribute(L"i", L"!NRUN"), L"1") << "and no step";
    EXPECT_EQ(world.Run(L"i RUN 5"), L"408");
    EXPECT_EQ(Attribute(L"i", L"!LASTERROR"), L"step 1 read 3") << "the first text stays";
}

// A definition of count ADD atoms, each reading input X.
std::wstring ManyInputs(int count)
{
    std::wstring text = L"[SPU Many" + std::to_wstring(count) + L" X OUT Y]\n";
    for (int i = 1; i <= count; ++i)
        text += L"a" + std::to_wstring(i) + L" = ADD\n";
    for (int i = 1; i <= count; ++i)
        text += L"a" + std::to_wstring(i) + L" $X 0\n";
    return text + L"Y = a1.Y\n";
}

TEST_F(SPUnitRunTest, SynchronisedInputsAndDrivenUnitsHaveTheirLimits)
{
    ASSERT_TRUE(world.Load(ManyInputs(kMaxSyncInputs) + ManyInputs(kMaxSyncInputs + 1))) << world.Log();
    ASSERT_EQ(world.Run(L"NEW SPU u Count *"), L"0");
    EXPECT_EQ(world.Run(L"NEW SPU full Many256 u.Y"), L"0");
    // Connections are made in the first prepare pass: 101 with the reason.
    EXPECT_EQ(world.Run(L"NEW SPU over Many257 u.Y"), L"101");
    EXPECT_EQ(world.Var(L"#SPULASTERROR"), L"too many synchronised inputs (at most 256)");
    // "full" is one of the units u drives.
    for (int i = 2; i <= kMaxDownstreamUnits; ++i)
        ASSERT_EQ(world.Run(L"NEW SPU d" + std::to_wstring(i) + L" Check u.Y"), L"0") << i;
    EXPECT_EQ(world.Run(L"NEW SPU extra Check u.Y"), L"101");
    EXPECT_EQ(world.Var(L"#SPULASTERROR"), L"too many SPU instances driven by one instance (at most 100)");
    // The chain still runs.
    ASSERT_EQ(world.Run(L"u RUN 3"), L"0");
    EXPECT_EQ(NextEvent(), L"SPU u STOP 3");
}

} // namespace
} // namespace qor::test
