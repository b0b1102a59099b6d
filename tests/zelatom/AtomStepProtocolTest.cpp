// The protocols of the atom base: the preparation passes and their states, the declared
// signature checks and their texts; the states the base allows a step in, what a step's result
// does to the atom and to the run, the hand-over of the declared ports (also when a step
// fails), and atoms made from their declared ports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "runtime/spu/AtomRegistry.h"
#include "runtime/spu/SPAtom.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPInTarget.h"
#include "runtime/spu/SPOut.h"
#include "runtime/spu/SPUnit.h"
#include "tests/support/ShellFixture.h"
#include "tests/zelatom/AtomHarness.h"

namespace qor::test {
namespace {

constexpr const wchar_t* kPortsA[] = { L"A", nullptr };
constexpr const wchar_t* kPortsY[] = { L"Y", nullptr };

// Y = A + 1, with the result of each step chosen by the test; a text to fail with makes the
// step report it.
class CProbeAtom final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kPortsA, kPortsY };

    EStep result = EStep::Done;
    const wchar_t* failure = nullptr;
    int steps = 0;

protected:
    EStep Step(InputSpan in, OutputSpan out) override
    {
        ++steps;
        if (failure)
            return AbortStep(failure);
        out[0]->SetNumber(in[0]->GetNumber() + 1);
        return result;
    }
};

// An input that only has to count as attached, so that its source can synchronise.
class CQuietTarget final : public CSPInTarget {
public:
    bool PostInputMessage(std::uint32_t, WPARAM, LPARAM) override { return true; }
};

struct SProbe {
    SProbe()
    {
        prototype = CSPAtom::MakePrototype<CProbeAtom>();
        std::unique_ptr<CSPAtom> made = prototype->Create(&owner);
        atom.reset(static_cast<CProbeAtom*>(made.release()));
        atom->GetInput(1)->SetNumber(1);
    }
    bool Prepare() { return atom->Prepare() && atom->Prepare(); }
    // One step as the unit runs it.
    bool Step()
    {
        const bool ok = atom->Evaluate();
        atom->EndStep();
        return ok;
    }
    std::wstring Error() const
    {
        std::wstring text;
        owner.GetLastError(text);
        return text;
    }

    CSPUnit owner;
    std::unique_ptr<CSPAtom> prototype;
    std::unique_ptr<CProbeAtom> atom;
};

TEST(AtomStepProtocolTest, StepsRunOnlyWhileRunningAndOncePerStep)
{
    SProbe p;
    EXPECT_FALSE(p.atom->Evaluate()) << "created, not prepared";
    ASSERT_TRUE(p.Prepare());
    EXPECT_FALSE(p.atom->Evaluate()) << "no step before Start";
    EXPECT_EQ(p.atom->steps, 0);
    ASSERT_TRUE(p.atom->Start());
    EXPECT_TRUE(p.atom->Evaluate());
    EXPECT_EQ(p.atom->GetState(), ATOM_LOCKED);
    EXPECT_TRUE(p.atom->Evaluate()) << "fetched already: goes on without a second step";
    EXPECT_EQ(p.atom->steps, 1);
    EXPECT_TRUE(p.atom->EndStep());
    EXPECT_EQ(p.atom->GetState(), ATOM_RUNNING);
    EXPECT_EQ(p.atom->GetOutput(1)->WaitForConsumers()->GetNumber(), 2.0);
    EXPECT_TRUE(p.atom->Stop());
    EXPECT_FALSE(p.atom->Evaluate()) << "stopped";
    EXPECT_EQ(p.atom->steps, 1);
}

TEST(AtomStepProtocolTest, TheResultOfAStepEndsTheRunOrTheAtom)
{
    struct SCase {
        EStep result;
        bool first; // Evaluate's result for the step
        EAtomState after; // the state after EndStep
        bool second; // the next step's Evaluate
        bool restarts; // Start after Stop
    };
    const SCase cases[] = {
        { EStep::Done, true, ATOM_RUNNING, true, true },
        { EStep::KeepOutputs, true, ATOM_RUNNING, true, true },
        { EStep::Last, true, ATOM_FINISHED, false, false },
        { EStep::Stop, false, ATOM_RUNNING, true, true },
        { EStep::End, false, ATOM_FINISHED, false, false },
    };
    for (const SCase& c : cases) {
        const int which = static_cast<int>(c.result);
        SProbe p;
        ASSERT_TRUE(p.Prepare());
        ASSERT_TRUE(p.atom->Start());
        p.atom->result = c.result;
        EXPECT_EQ(p.Step(), c.first) << which;
        EXPECT_EQ(p.atom->GetState(), c.after) << which;
        p.atom->result = EStep::Done;
        EXPECT_EQ(p.Step(), c.second) << which;
        EXPECT_TRUE(p.atom->Stop()) << which;
        EXPECT_EQ(p.atom->Start(), c.restarts) << which;
    }
}

// A step that fails still hands its ports over: its producer may write again and its
// reader gets the value of the step, so that neither waits for ever.
TEST(AtomStepProtocolTest, AFailedStepReleasesItsInputAndOutput)
{
    // Ports that were not released would make their destructors wait for ever: on a
    // failure they are left behind.
    auto p = std::make_unique<SProbe>();
    auto target = std::make_unique<CQuietTarget>();
    auto source = std::make_unique<CSPOut>();
    auto reader = std::make_unique<CSPIn>();
    CSPAtom& atom = *p->atom;
    ASSERT_TRUE(atom.GetInput(1)->Connect(source.get()));
    ASSERT_TRUE(atom.GetInput(1)->Attach(target.get(), SPIN_TARGET_SHELL));
    ASSERT_TRUE(reader->Connect(atom.GetOutput(1)));
    ASSERT_TRUE(reader->Attach(target.get(), SPIN_TARGET_SHELL));
    source->WaitForConsumers()->SetNumber(5);
    ASSERT_TRUE(p->Prepare());
    ASSERT_TRUE(atom.Start());
    ASSERT_TRUE(source->SetSynchronized(true));
    ASSERT_TRUE(atom.GetOutput(1)->SetSynchronized(true));

    source->WaitForConsumers()->SetNumber(7);
    source->Release();
    p->atom->failure = L"the probe failed";
    bool released = FinishesOnThread([&] { p->Step(); });
    EXPECT_EQ(p->atom->steps, 1);
    EXPECT_EQ(p->Error(), L"the probe failed");
    released = released && FinishesOnThread([&] { source->WaitForConsumers(); });
    EXPECT_TRUE(released) << "the input was released";
    released = released && FinishesOnThread([&] {
        EXPECT_EQ(reader->GetData()->GetNumber(), 0.0) << "the failed step wrote nothing";
        reader->ReleaseData();
    });
    EXPECT_TRUE(released) << "the output was released";
    if (!released) {
        (void)p.release();
        (void)target.release();
        (void)source.release();
        (void)reader.release();
        return;
    }
    EXPECT_TRUE(source->SetSynchronized(false));
    EXPECT_TRUE(atom.GetOutput(1)->SetSynchronized(false));
}

TEST(AtomStepProtocolTest, AtomsAreMadeFromTheirDeclaredPorts)
{
    SProbe p;
    EXPECT_EQ(p.atom->GetState(), ATOM_CREATED);
    EXPECT_EQ(p.atom->GetOwner(), &p.owner);
    EXPECT_EQ(p.atom->GetInputCount(), 1);
    EXPECT_EQ(p.atom->GetOutputCount(), 1);
    EXPECT_EQ(p.atom->FindInput(L"a"), 1);
    EXPECT_STREQ(p.atom->GetOutputName(1), L"Y");
    EXPECT_TRUE(p.prototype->IsPrototype());
    EXPECT_EQ(p.prototype->GetState(), ATOM_INVALID);
    EXPECT_EQ(p.prototype->GetInputCount(), 0);
    // An atom made otherwise cannot make atoms, and the registry does not take it.
    EXPECT_FALSE(p.atom->IsPrototype());
    EXPECT_EQ(p.atom->Create(&p.owner), nullptr);
    CAtomPrototypeRegistry registry;
    EXPECT_FALSE(registry.Add(L"PROBE", std::make_unique<CProbeAtom>()));
    EXPECT_TRUE(registry.Add(L"PROBE", CSPAtom::MakePrototype<CProbeAtom>()));
    EXPECT_EQ(registry.GetCount(), 1);
}

// ---------------------------------------------------------------------------------------
// The preparation

// Counts its passes and the states it ran them in; a pass fails (with its text) when told to.
class CPassProbe final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kPortsA, kPortsY };

    bool failFirst = false;
    bool failSecond = false;
    int firstPasses = 0;
    int secondPasses = 0;
    int invalidCalls = 0;
    EAtomState firstState = ATOM_READY;
    EAtomState secondState = ATOM_READY;

protected:
    bool FirstPass() override
    {
        ++firstPasses;
        firstState = GetState();
        return !failFirst || Fail(L"pass 1 refused");
    }
    bool SecondPass() override
    {
        ++secondPasses;
        secondState = GetState();
        return !failSecond || Fail(L"pass 2 refused");
    }
    void InvalidState() override { ++invalidCalls; }
    EStep Step(InputSpan, OutputSpan) override { return EStep::Done; }
};

TEST(AtomStepProtocolTest, ThePassesMoveTheStatesAndAFailureLeavesTheAtomInvalid)
{
    const struct {
        const char* name;
        bool failFirst, failSecond;
        bool first, second; // the results of the unit's two calls
        EAtomState after;
        int secondPasses;
        const wchar_t* error;
    } cases[] = {
        { "both pass", false, false, true, true, ATOM_READY, 1, L"" },
        { "pass 2 fails", false, true, true, false, ATOM_INVALID, 1, L"pass 2 refused" },
        { "pass 1 fails", true, false, false, false, ATOM_INVALID, 0, L"pass 1 refused" },
    };
    for (const auto& c : cases) {
        const std::unique_ptr<CSPAtom> prototype = CSPAtom::MakePrototype<CPassProbe>();
        CAtomHarness h(prototype.get(), { 1.0 });
        auto& probe = static_cast<CPassProbe&>(*h.atom);
        probe.failFirst = c.failFirst;
        probe.failSecond = c.failSecond;
        EXPECT_EQ(probe.Prepare(), c.first) << c.name;
        EXPECT_EQ(probe.firstState, ATOM_CREATED) << c.name;
        EXPECT_EQ(probe.GetState(), c.failFirst ? ATOM_INVALID : ATOM_HALF_PREPARED) << c.name;
        EXPECT_EQ(probe.Prepare(), c.second) << c.name;
        EXPECT_EQ(probe.GetState(), c.after) << c.name;
        EXPECT_EQ(probe.firstPasses, 1) << c.name;
        EXPECT_EQ(probe.secondPasses, c.secondPasses) << c.name;
        if (c.secondPasses > 0) {
            EXPECT_EQ(probe.secondState, ATOM_INVALID) << c.name << ": not Ready before its checks passed";
        }
        EXPECT_EQ(h.Error(), c.error) << c.name;
        // A later call runs no pass: an Invalid atom stays so and answers false, a Ready one true.
        const int invalidCalls = probe.invalidCalls;
        EXPECT_EQ(probe.Prepare(), c.after == ATOM_READY) << c.name;
        EXPECT_EQ(probe.GetState(), c.after) << c.name;
        EXPECT_EQ(probe.invalidCalls, invalidCalls + (c.after == ATOM_INVALID ? 1 : 0)) << c.name;
        EXPECT_EQ(probe.firstPasses, 1) << c.name;
        EXPECT_EQ(probe.secondPasses, c.secondPasses) << c.name;
        EXPECT_EQ(h.Error(), c.error) << c.name << ": the first text stays";
    }
}

TEST(AtomStepProtocolTest, ALaterPreparationLeavesARunningAtomRunning)
{
    const std::unique_ptr<CSPAtom> prototype = CSPAtom::MakePrototype<CPassProbe>();
    CAtomHarness h(prototype.get(), { 1.0 });
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.atom->Start());
    EXPECT_TRUE(h.atom->Prepare());
    EXPECT_EQ(h.atom->GetState(), ATOM_RUNNING);
    EXPECT_EQ(static_cast<CPassProbe&>(*h.atom).secondPasses, 1);
}

constexpr const wchar_t* kPortsAB[] = { L"A", L"B", nullptr };
constexpr SSignatureTexts kProbeTexts {
    L"probe",
    L"no row matches",
    7,
    L"left invalid",
    9,
    L"input %d is not %d long",
    0,
    L"output %d has code %d",
    0,
    false,
    nullptr,
    nullptr,
};
// The same without a text for a failed match: the text of the state it leaves is the first.
constexpr SSignatureTexts kQuietProbeTexts { L"probe", nullptr, 0, L"left invalid", 9, nullptr, 0, nullptr, 0,
    false, nullptr, nullptr };
// Numbers A, B: a vector of the default length 5; number A, anything B: a number; vector A
// with number B, or with a vector B as long: a vector as long as A.
constexpr int kProbeTable[] = {
    SIG_NUMBER, SIG_NUMBER, SIG_VECTOR, //
    SIG_NUMBER, SIG_ANY, SIG_NUMBER, //
    SIG_VECTOR, SIG_NUMBER, SIG_VECTOR, //
    SIG_VECTOR, SIG_VECTOR, SIG_VECTOR, //
};

// Its second pass records the row the inputs matched.
template <const SSignatureTexts* Texts> class CSignatureProbe final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kPortsAB, kPortsY, kStepAllPorts, { kProbeTable, 4, 5, Texts } };

    int row = -1;

protected:
    bool SecondPass() override
    {
        row = m_nSignature;
        return true;
    }
    EStep Step(InputSpan, OutputSpan) override { return EStep::Done; }
};
using CProbeSignature = CSignatureProbe<&kProbeTexts>;
using CQuietProbeSignature = CSignatureProbe<&kQuietProbeTexts>;

TEST(AtomStepProtocolTest, TheDeclaredSignaturePicksTheRowAndShapesTheOutputs)
{
    const struct {
        const char* name;
        std::vector<Value> inputs;
        int row;
        int type; // of Y
        int length; // of Y (0 for a number)
    } cases[] = {
        { "numbers", { 1.0, 2.0 }, 0, SPDATA_VECTOR, 5 },
        { "a number and nothing", { 1.0, SEmpty {} }, 1, SPDATA_NUMBER, 0 },
        { "a number and a text", { 1.0, std::wstring(L"x") }, 1, SPDATA_NUMBER, 0 },
        { "a vector and a number", { Vector { 1, 2, 3 }, 2.0 }, 2, SPDATA_VECTOR, 3 },
        { "two vectors", { Vector { 1, 2, 3 }, Vector { 4, 5, 6 } }, 3, SPDATA_VECTOR, 3 },
    };
    const std::unique_ptr<CSPAtom> prototype = CSPAtom::MakePrototype<CProbeSignature>();
    for (const auto& c : cases) {
        CAtomHarness h(prototype.get(), c.inputs);
        ASSERT_TRUE(h.Prepare()) << c.name << ": " << h.Error();
        EXPECT_EQ(h.atom->GetState(), ATOM_READY) << c.name;
        EXPECT_EQ(static_cast<CProbeSignature&>(*h.atom).row, c.row) << c.name;
        EXPECT_EQ(h.Y().GetType(), c.type) << c.name;
        EXPECT_EQ(h.Y().GetLength(), c.length) << c.name;
        EXPECT_EQ(h.Error(), L"") << c.name;
    }
}

TEST(AtomStepProtocolTest, InputsTheSignatureRefusesFailWithTheFamilyTexts)
{
    const std::unique_ptr<CSPAtom> prototype = CSPAtom::MakePrototype<CProbeSignature>();
    const std::unique_ptr<CSPAtom> quiet = CSPAtom::MakePrototype<CQuietProbeSignature>();
    const struct {
        const char* name;
        const CSPAtom* prototype;
        std::vector<Value> inputs;
        const wchar_t* error;
    } cases[] = {
        { "a text", prototype.get(), { std::wstring(L"x"), 1.0 }, L"no row matches - probe(7)" },
        { "nothing", prototype.get(), { SEmpty {}, 1.0 }, L"no row matches - probe(7)" },
        { "a vector and a text", prototype.get(), { Vector { 1, 2 }, std::wstring(L"x") },
            L"no row matches - probe(7)" },
        { "vectors of two lengths", prototype.get(), { Vector { 1, 2, 3 }, Vector { 1, 2 } },
            L"input 2 is not 3 long" },
        { "without a text of the match", quiet.get(), { std::wstring(L"x"), 1.0 },
            L"left invalid - probe(9)" },
    };
    for (const auto& c : cases) {
        CAtomHarness h(c.prototype, c.inputs);
        EXPECT_TRUE(h.atom->Prepare()) << c.name << ": the first pass only guesses";
        EXPECT_EQ(h.Error(), L"") << c.name << ": the first pass reports nothing";
        EXPECT_FALSE(h.atom->Prepare()) << c.name;
        EXPECT_EQ(h.atom->GetState(), ATOM_INVALID) << c.name;
        EXPECT_EQ(h.Error(), c.error) << c.name;
        EXPECT_FALSE(h.atom->Prepare()) << c.name;
        EXPECT_EQ(h.Error(), c.error) << c.name;
    }
}

TEST(AtomStepProtocolTest, TheFirstPassShapesTheOutputsOfTheRowInputOneCanMatch)
{
    // B does not match yet: the first pass still gives Y the shape the atoms after it read.
    const std::unique_ptr<CSPAtom> prototype = CSPAtom::MakePrototype<CProbeSignature>();
    CAtomHarness h(prototype.get(), { Vector { 1, 2, 3, 4 }, std::wstring(L"x") });
    ASSERT_TRUE(h.atom->Prepare());
    EXPECT_EQ(h.atom->GetState(), ATOM_HALF_PREPARED);
    EXPECT_EQ(h.Y().GetType(), SPDATA_VECTOR);
    EXPECT_EQ(h.Y().GetLength(), 4);
}

// The DSP atoms' declared checks keep the texts with which they refused inputs before.
TEST(AtomStepProtocolTest, DeclaredChecksOfTheDspAtomsKeepTheirTexts)
{
    const struct {
        const wchar_t* type;
        std::vector<Value> inputs;
        const wchar_t* error;
    } cases[] = {
        { L"LPCOEFS", { 1.0, 10.0 }, L"invalid input type - number or vector expected - Lib_spatomDSP(95)" },
        { L"SPECTRUM", { std::wstring(L"x") },
            L"invalid input type - number or vector expected - Lib_spatomDSP(95)" },
        { L"CCONV", { Vector { 1, 2, 3, 4 }, Vector { 1, 2, 3 } },
            L"2. input is not a vector of length 4 - Lib_spatomDSP(121)" },
    };
    for (const auto& c : cases) {
        CAtomHarness h(c.type, c.inputs);
        EXPECT_FALSE(h.Prepare()) << c.type;
        EXPECT_EQ(h.atom->GetState(), ATOM_INVALID) << c.type;
        EXPECT_EQ(h.Error(), c.error) << c.type;
    }
}

} // namespace
} // namespace qor::test
