// The step protocol of the atom base: the states it allows a step in, what a step's result
// does to the atom and to the run, the hand-over of the declared ports (also when a step
// fails), and atoms made from their declared ports.
#include <gtest/gtest.h>

#include <functional>
#include <future>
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

// Runs fn on a thread and reports whether it finished; a thread that hangs is left behind
// so that the test fails instead of hanging.
bool FinishesOnThread(std::function<void()> fn)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread worker([fn = std::move(fn), done] {
        fn();
        done->set_value();
    });
    if (finished.wait_for(kHangGuard) != std::future_status::ready) {
        worker.detach();
        return false;
    }
    worker.join();
    return true;
}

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

} // namespace
} // namespace qor::test
